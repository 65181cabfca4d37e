/*
 * Gives a generator node an optional input and output whose kind, one channel (2) or colour (4),
 * follows its links. A proposed link is weighed by a KindGroup built with a Change. After links
 * change, the group is settled, and each member takes its kind, masks and feeding output through
 * takeSettledKinds, which also picks the upstream generator read. Masks are saved as termflags,
 * and the loaded ones stay as stored kinds until a consistent settling.
 */
#include "effects/BaseGeneratorNode.h"

#include "effects/GeneratorLookup.h"
#include "effects/KindGroup.h"
#include "effects/VyxTerminal.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>

#include <atomic>

namespace KelVyxNodes {

namespace {

// Masks of an unlinked node, as KindGroup::settle gives an unlinked group: input 6 (2|4), output
// 7.
constexpr unsigned int kInputBoth = 6;
constexpr unsigned int kOutputBoth = 7;

std::atomic<quint64> settledNodes{0};

} // namespace

// A terminal exists only for a non-empty name, so either pointer may be null.
BaseGeneratorNode::BaseGeneratorNode(int id, QString const& inputName, QString const& outputName)
    : VyxNode(id)
{
    if (!inputName.isEmpty())
        m_inputTerminal = addTerminal(inputName, kInputBoth, 0);
    if (!outputName.isEmpty())
        m_outputTerminal = addTerminal(outputName, 0, kOutputBoth);
}

BaseGeneratorNode::~BaseGeneratorNode()
{
    // The links go while this is still a generator node, marked dying: its neighbours settle
    // without it, and none settles it again.
    m_dying = true;
    KelNodes::KindSettling::forget(this);
    // With m_dying set, weighLink admits any link, linksChanged, openKinds and settleKinds return
    // at once, and KindGroup leaves this node out.
    removeAllTerminals();
}

Base1DGenerator const* BaseGeneratorNode::toBase1DGenerator() const
{
    // One channel only when bit 2 is in both masks, a missing input counting as 2 and a missing
    // output as all bits. Unlinked, (6 & 2) & 7 = 2; fed and settled to colour, (6 & 2) & 5 = 0.
    const unsigned int in = m_inputTerminal ? m_inputTerminal->inputMask() : 2u;
    const unsigned int out = m_outputTerminal ? m_outputTerminal->outputMask() : ~0u;
    return ((in & 2u) & out) ? static_cast<Base1DGenerator const*>(this) : nullptr;
}

Base3DGenerator const* BaseGeneratorNode::toBase3DGenerator() const
{
    const unsigned int in = m_inputTerminal ? m_inputTerminal->inputMask() : 4u;
    const unsigned int out = m_outputTerminal ? m_outputTerminal->outputMask() : ~0u;
    return ((in & 4u) & out) ? static_cast<Base3DGenerator const*>(this) : nullptr;
}

int BaseGeneratorNode::onConnect(KelNodes::Terminal const* own, KelNodes::Terminal const* peer)
{
    if (KelNodes::Node::onConnect(own, peer) < 0)
        return -1;
    if (own && own == m_inputTerminal) {
        // An input that finds nothing to read behind its peer is refused; the kind read is
        // settled once the link stands.
        Base1DGenerator const* g1 = nullptr;
        Base3DGenerator const* g3 = nullptr;
        // Colour wins when the peer offers both; takeSettledKinds later rereads both pointers by
        // the settled kind.
        getGeneratorInterfaces(peer, &g1, &g3);
        if (!g1 && !g3)
            return -1;
        m_upstream3D = g3;
        m_upstream1D = g3 ? nullptr : g1;
    }
    return 0;
}

void BaseGeneratorNode::onDisconnect(KelNodes::Terminal const* own, KelNodes::Terminal const* peer)
{
    if (own && own == m_inputTerminal) {
        m_upstream1D = nullptr;
        m_upstream3D = nullptr;
    }
    KelNodes::Node::onDisconnect(own, peer);
}

unsigned int BaseGeneratorNode::kindsOffered(KelNodes::Terminal const* own, KelNodes::Terminal const* peer) const
{
    if (own && own == m_inputTerminal)
        return KindGroup::offeredKinds(peer);
    return VyxNode::kindsOffered(own, peer);
}

bool BaseGeneratorNode::admitsLink(KelNodes::Terminal const* own, KelNodes::Terminal const* peer) const
{
    return weighLink(own, peer, nullptr);
}

QString BaseGeneratorNode::linkRefusal(KelNodes::Terminal const* own, KelNodes::Terminal const* peer) const
{
    QString refusal;
    // The group's explanation when it refuses the link, else VyxNode's answer.
    if (weighLink(own, peer, &refusal))
        return VyxNode::linkRefusal(own, peer);
    return refusal;
}

bool BaseGeneratorNode::weighLink(KelNodes::Terminal const* own, KelNodes::Terminal const* peer, QString* refusal) const
{
    // Links made again are settled together afterwards; a link a user draws must leave a kind
    // that serves every link of the nodes it joins, the links it replaces gone.
    if (m_dying || !own || !peer || (own != m_inputTerminal && own != m_outputTerminal)
        || KelNodes::KindSettling::active())
        return true;
    // own is the output side when it is this node's output terminal; otherwise it is the input and
    // peer is the output.
    KindGroup::Change change;
    change.output = own == m_outputTerminal ? own : peer;
    change.input = own == m_outputTerminal ? peer : own;
    // An end that takes one link only loses its links to the new one, so each is marked gone as an
    // (output, input) pair.
    for (KelNodes::Terminal const* end : {own, peer}) {
        if (end->allowsManyLinks())
            continue;
        for (KelNodes::Terminal const* other : end->connections()) {
            const bool endIsOutput = end == change.output;
            change.gone.insert(endIsOutput ? qMakePair(end, other) : qMakePair(other, end));
        }
    }
    // With a Change the group only gathers and decides; settle, which writes to nodes, is not
    // called.
    const KindGroup group(const_cast<BaseGeneratorNode*>(this), &change);
    // A link into this input is also refused when the group's source offers no kind.
    if (group.consistent() && !(own == m_inputTerminal && group.hasSource() && group.sourceKinds() == 0))
        return true;
    if (refusal)
        *refusal = group.refusal();
    return false;
}

void BaseGeneratorNode::linksChanged(KelNodes::Terminal const* own)
{
    if (m_dying || (own != m_inputTerminal && own != m_outputTerminal))
        return;
    // During a settling the node is handed to KindSettling to be settled with the rest.
    if (KelNodes::KindSettling::active()) {
        KelNodes::KindSettling::takeIn(this, false);
        return;
    }
    KelNodes::KindSettling::Round round;
    settleKinds(round);
    // Links no kind serves are only logged here.
    for (auto const& [output, input] : std::as_const(round.unserved))
        qDebug() << "BaseGeneratorNode: a link no kind serves stands:" << output->name() << "->" << input->name();
}

void BaseGeneratorNode::openKinds()
{
    if (m_dying)
        return;
    if (m_inputTerminal)
        m_inputTerminal->setInputMask(kInputBoth);
    if (m_outputTerminal)
        m_outputTerminal->setOutputMask(kOutputBoth);
}

void BaseGeneratorNode::settleKinds(KelNodes::KindSettling::Round& round)
{
    // KindGroup::settle adds every member to round.settled, so a group settles once per round
    // however many members ask.
    if (m_dying || round.settled.contains(this))
        return;
    KindGroup(this).settle(round);
}

quint64 BaseGeneratorNode::kindSettlings()
{
    return settledNodes.load(std::memory_order_relaxed);
}

void BaseGeneratorNode::takeSettledKinds(SettledKinds const& settled)
{
    settledNodes.fetch_add(1, std::memory_order_relaxed);
    // Compared before writing, so kindsSettled runs only when the kind or a mask moved;
    // readUpstream still follows a new feeding output.
    const bool changed = m_kind != settled.kind
                         || (m_inputTerminal && m_inputTerminal->inputMask() != settled.input)
                         || (m_outputTerminal && m_outputTerminal->outputMask() != settled.output);
    m_kind = settled.kind;
    // Kept while not final, so later rounds can still weigh broken links by what was read when the
    // file was written.
    if (settled.final)
        m_stored = StoredKinds();
    if (m_inputTerminal)
        m_inputTerminal->setInputMask(settled.input);
    if (m_outputTerminal)
        m_outputTerminal->setOutputMask(settled.output);
    readUpstream(settled.feeding);
    if (changed)
        kindsSettled();
}

void BaseGeneratorNode::kindsSettled()
{
}

void BaseGeneratorNode::readUpstream(KelNodes::Terminal const* feeding)
{
    m_upstream1D = nullptr;
    m_upstream3D = nullptr;
    if (!feeding)
        return;
    // With m_kind 0 both pointers stay null even when an output feeds the input.
    if (m_kind == 4u)
        m_upstream3D = findGenerator3D(feeding);
    else if (m_kind == 2u)
        m_upstream1D = findGenerator1D(feeding);
}

void BaseGeneratorNode::resolveInputs()
{
    // An unconnected input returns early and leaves the pointers as they are.
    if (!m_inputTerminal || m_inputTerminal->numConnections() == 0)
        return;
    readUpstream(m_inputTerminal->connections().first());
}

int BaseGeneratorNode::storeStateSpecific(QDomDocument& document, QDomElement& section,
                                          bool /*embed*/) const
{
    if (!m_inputTerminal && !m_outputTerminal)
        return 0;
    // A fed node settled to colour, for example, writes in="6" out="5".
    QDomElement flags = document.createElement(QStringLiteral("termflags"));
    if (m_inputTerminal)
        flags.setAttribute(QStringLiteral("in"), QString::number(m_inputTerminal->inputMask()));
    if (m_outputTerminal)
        flags.setAttribute(QStringLiteral("out"), QString::number(m_outputTerminal->outputMask()));
    section.appendChild(flags);
    return 0;
}

int BaseGeneratorNode::loadStateSpecific(QDomElement const& section)
{
    // The kinds stored stand until the node's links are made again and settle them.
    // They are kept beside, for the links no kind serves, until the links settled.
    m_stored = StoredKinds();
    const QDomElement flags = section.firstChildElement(QStringLiteral("termflags"));
    if (flags.isNull())
        return 0;
    bool ok = false;
    const QString in = flags.attribute(QStringLiteral("in"));
    if (m_inputTerminal && !in.isEmpty()) {
        const unsigned int mask = in.toUInt(&ok);
        if (ok)
            m_inputTerminal->setInputMask(mask);
    }
    const QString out = flags.attribute(QStringLiteral("out"));
    if (m_outputTerminal && !out.isEmpty()) {
        const unsigned int mask = out.toUInt(&ok);
        if (ok)
            m_outputTerminal->setOutputMask(mask);
    }
    // A missing terminal counts as open (6 or 7), so only the other mask limits what
    // readWhenWritten finds read.
    m_stored.known = true;
    m_stored.input = m_inputTerminal ? m_inputTerminal->inputMask() : 6u;
    m_stored.output = m_outputTerminal ? m_outputTerminal->outputMask() : 7u;
    return 0;
}

} // namespace KelVyxNodes
