#include "effects/KindGroup.h"

#include "effects/BaseGeneratorNode.h"
#include "effects/KindWords.h"
#include "effects/NodeFilteredImage.h"
#include "effects/VyxTerminal.h"
#include "nodes/NodeNames.h"

#include <QCoreApplication>
#include <QSet>

#include <array>
#include <limits>

namespace KelVyxNodes {

namespace {

constexpr unsigned int kGroupChannel = 2;
constexpr unsigned int kGroupColour = 4;
constexpr unsigned int kGroupBoth = kGroupChannel | kGroupColour;

// A generator node that is not on its way out: a dying one's links are going, one by one.
BaseGeneratorNode* liveGeneratorOf(KelNodes::Node* node)
{
    auto* generator = dynamic_cast<BaseGeneratorNode*>(node);
    return generator && !generator->isDying() ? generator : nullptr;
}

// What breaking a link costs: the effect's picture most, its colour before its alpha (without
// its colour the effect does not render, without its alpha it does), then a link whose reader
// read something when the file was written, then any other: each far more than all those below
// it together.
constexpr qint64 kPictureColourCost = qint64(1) << 54;
constexpr qint64 kPictureCost = qint64(1) << 40;
constexpr qint64 kReadCost = qint64(1) << 20;
constexpr qint64 kOtherCost = 1;

// The kinds of the generators a peer output terminal has of its own.
unsigned int ownKinds(KelNodes::Terminal const* peer)
{
    auto const* terminal = dynamic_cast<VyxTerminal const*>(peer);
    return terminal ? (terminal->toBase3DGenerator() ? kGroupColour : 0u)
                          | (terminal->toBase1DGenerator() ? kGroupChannel : 0u)
                    : 0u;
}

// The kinds a peer output's generators give a reader, whatever its mask shows.
unsigned int lookedUpKinds(KelNodes::Terminal const* peer)
{
    if (const unsigned int own = ownKinds(peer))
        return own;
    auto const* host = peer ? dynamic_cast<VyxNode const*>(peer->hostNode()) : nullptr;
    if (!host)
        return 0;
    return (host->toBase3DGenerator() ? kGroupColour : 0u) | (host->toBase1DGenerator() ? kGroupChannel : 0u);
}

} // namespace

KindGroup::KindGroup(BaseGeneratorNode* start, Change const* change) : m_change(change)
{
    gather(start);
    decide();
}

unsigned int KindGroup::offeredKinds(KelNodes::Terminal const* peer)
{
    if (!peer || !peer->isOutput())
        return 0u;
    // A plain terminal is read through its host, which may give a kind the terminal does not
    // offer (the source's alpha behind its colour terminal): only what the mask shows counts.
    unsigned int shown = peer->outputMask() & kGroupBoth;
    // But a host's colour that no other output of it shows is this terminal's value as a colour
    // (a channel taken out of a colour, offered as both), which a reader takes first.
    if (!(shown & kGroupColour) && !ownKinds(peer)) {
        bool shownElsewhere = false;
        if (KelNodes::Node const* host = peer->hostNode()) {
            for (KelNodes::Terminal const* other : host->terminalList())
                shownElsewhere = shownElsewhere || (other != peer && (other->outputMask() & kGroupColour));
        }
        if (!shownElsewhere)
            shown |= kGroupColour;
    }
    return lookedUpKinds(peer) & shown;
}

QList<KelNodes::Terminal const*> KindGroup::peersOf(KelNodes::Terminal const* own) const
{
    QList<KelNodes::Terminal const*> peers;
    if (!own)
        return peers;
    for (KelNodes::Terminal const* peer : own->connections()) {
        if (!peer)
            continue;
        if (auto* generator = dynamic_cast<BaseGeneratorNode*>(peer->hostNode());
            generator && generator->isDying())
            continue;
        if (m_change) {
            const bool ownIsOutput = !own->isInput() || (own->isOutput() && peer->isInput());
            const auto link = ownIsOutput ? qMakePair(own, peer) : qMakePair(peer, own);
            if (m_change->gone.contains(link))
                continue;
        }
        peers.append(peer);
    }
    if (m_change && m_change->output && m_change->input) {
        if (own == m_change->output && !peers.contains(m_change->input))
            peers.append(m_change->input);
        else if (own == m_change->input && !peers.contains(m_change->output))
            peers.append(m_change->output);
    }
    return peers;
}

void KindGroup::gather(BaseGeneratorNode* start)
{
    if (!start || start->isDying())
        return;
    auto add = [this](BaseGeneratorNode* node) {
        if (!m_index.contains(node)) {
            m_index.insert(node, int(m_members.size()));
            Member member;
            member.node = node;
            m_members.append(member);
        }
    };
    add(start);
    // The output each member's input reads, found once.
    QList<KelNodes::Terminal const*> upstream;
    for (int i = 0; i < m_members.size(); ++i) {
        BaseGeneratorNode* node = m_members[i].node;
        const QList<KelNodes::Terminal const*> feeding = peersOf(node->inputTerminal());
        upstream.append(feeding.isEmpty() ? nullptr : feeding.first());
        if (KelNodes::Terminal const* peer = upstream.last()) {
            m_linked = true;
            BaseGeneratorNode* generator = liveGeneratorOf(peer->hostNode());
            if (generator && peer == generator->outputTerminal())
                add(generator);
        }
        for (KelNodes::Terminal const* peer : peersOf(node->outputTerminal())) {
            m_linked = true;
            BaseGeneratorNode* reader = liveGeneratorOf(peer->hostNode());
            if (reader && peer == reader->inputTerminal())
                add(reader);
            else
                m_members[i].readers.append(peer);
        }
    }
    for (int i = 0; i < m_members.size(); ++i) {
        KelNodes::Terminal const* peer = upstream.at(i);
        BaseGeneratorNode* generator = peer ? liveGeneratorOf(peer->hostNode()) : nullptr;
        if (generator && peer == generator->outputTerminal()) {
            m_members[i].parent = m_index.value(generator);
            m_members[m_members[i].parent].children.append(i);
        } else if (m_root < 0) {
            // Every member reads one input at most, so a group met through links has one first
            // member, the one fed from outside the group or not at all.
            m_root = i;
            m_source = peer;
        }
    }
}

void KindGroup::decide()
{
    if (m_members.isEmpty() || !m_linked)
        return;
    if (m_root < 0) {
        // A ring of members, which links never close: nothing to decide.
        m_consistent = false;
        m_linked = false;
        return;
    }
    m_order = {m_root};
    for (int i = 0; i < m_order.size(); ++i)
        m_order.append(m_members.at(m_order.at(i)).children);
    m_sourceKinds = m_source ? offeredKinds(m_source) : kGroupBoth;
    const QList<unsigned int> kinds = feasible(servable([](KelNodes::Terminal const*) { return true; }));
    for (int i = 0; i < m_members.size(); ++i)
        m_members[i].kinds = kinds.at(i);
    m_consistent = kinds.at(m_root) != 0;
    if (m_consistent)
        chooseKinds();
    else if (!m_change) // a link weighed before it is made needs only the verdict
        chooseBroken();
}

unsigned int KindGroup::given(int member, unsigned int kind) const
{
    return m_members.at(member).node->kindsGivenReading(kind) & kGroupBoth;
}

template <typename Counted>
QList<unsigned int> KindGroup::servable(Counted counted) const
{
    QList<unsigned int> kinds(m_members.size(), 0u);
    for (qsizetype o = m_order.size() - 1; o >= 0; --o) {
        const int i = m_order.at(o);
        Member const& member = m_members.at(i);
        for (unsigned int kind : {kGroupChannel, kGroupColour}) {
            const unsigned int gives = given(i, kind);
            bool served = true;
            for (KelNodes::Terminal const* reader : member.readers)
                served = served && (!counted(reader) || (reader->inputMask() & gives) != 0);
            for (int child : member.children)
                served = served && (kinds.at(child) & gives) != 0;
            if (served)
                kinds[i] |= kind;
        }
    }
    return kinds;
}

QList<unsigned int> KindGroup::feasible(QList<unsigned int> const& servable) const
{
    QList<unsigned int> kinds(m_members.size(), 0u);
    kinds[m_root] = servable.at(m_root) & m_sourceKinds;
    for (int i : m_order) {
        for (int child : m_members.at(i).children) {
            unsigned int reaching = 0;
            for (unsigned int kind : {kGroupChannel, kGroupColour}) {
                if (kinds.at(i) & kind)
                    reaching |= given(i, kind);
            }
            kinds[child] = servable.at(child) & reaching;
        }
    }
    return kinds;
}

void KindGroup::chooseKinds()
{
    // Open to both, a member reads colour where its source offers it, and the first reads
    // nothing without a source; one fed by a member reads what that one carries where it may,
    // and colour, which a reader of either kind finds first, from one that reads nothing.
    for (int i : std::as_const(m_order)) {
        Member& member = m_members[i];
        if (i == m_root) {
            member.kind = member.kinds == kGroupBoth ? (m_source ? kGroupColour : 0u) : member.kinds;
            continue;
        }
        const unsigned int fed = m_members.at(member.parent).kind;
        const unsigned int may = member.kinds & (fed ? given(member.parent, fed) : kGroupBoth);
        member.kind = may != kGroupBoth ? may : fed ? fed : kGroupColour;
    }
}

qint64 KindGroup::costOf(KelNodes::Terminal const* output, KelNodes::Terminal const* input) const
{
    const bool picture = dynamic_cast<NodeFilteredImage const*>(input->hostNode()) != nullptr;
    if (picture && (input->inputMask() & kGroupColour))
        return kPictureColourCost;
    // A link whose reader read nothing when the file was written changed nothing then: breaking
    // it keeps the picture its writer saw, even where it reaches the picture's alpha (unread, the
    // alpha was the picture's own, as it is unlinked).
    if (!readWhenWritten(output, input))
        return kOtherCost;
    return picture ? kPictureCost : kReadCost;
}

bool KindGroup::readWhenWritten(KelNodes::Terminal const* output, KelNodes::Terminal const* input)
{
    // What the reader took, by the kinds the file stored for it where it is a node of ours.
    unsigned int takes = input->inputMask() & kGroupBoth;
    auto* reader = liveGeneratorOf(input->hostNode());
    if (reader && input == reader->inputTerminal()) {
        BaseGeneratorNode::StoredKinds const stored = reader->storedKinds();
        takes = stored.known ? stored.input & kGroupBoth : kGroupBoth;
    }
    auto* writer = liveGeneratorOf(output->hostNode());
    if (!writer || output != writer->outputTerminal())
        return (lookedUpKinds(output) & takes) != 0;
    BaseGeneratorNode::StoredKinds const stored = writer->storedKinds();
    if (!stored.known)
        return true;
    return (stored.input & stored.output & takes) != 0;
}

void KindGroup::chooseBroken()
{
    // Members are linked as a tree from the root: for each member and each kind it may carry,
    // the least cost of its part of the tree, a link to a member breakable to let that one
    // carry a kind it is not given.
    constexpr std::array<unsigned int, 2> kinds{kGroupColour, kGroupChannel};
    QList<std::array<qint64, 2>> cost(m_members.size(), {0, 0});
    auto best = [&cost](int member) { return std::min(cost[member][0], cost[member][1]); };
    // The least cost of `child` reading what its parent gives, and the kind that costs it.
    auto cheapest = [&](int child, unsigned int gives) {
        std::pair<qint64, int> least{std::numeric_limits<qint64>::max(), -1};
        for (int k = 0; k < 2; ++k) {
            if ((gives & kinds[k]) && cost[child][k] < least.first)
                least = {cost[child][k], k};
        }
        return least;
    };
    for (qsizetype o = m_order.size() - 1; o >= 0; --o) {
        const int i = m_order.at(o);
        Member const& member = m_members.at(i);
        for (int k = 0; k < 2; ++k) {
            const unsigned int gives = given(i, kinds[k]);
            qint64 sum = 0;
            for (KelNodes::Terminal const* reader : member.readers) {
                if ((reader->inputMask() & gives) == 0)
                    sum += costOf(member.node->outputTerminal(), reader);
            }
            for (int child : member.children) {
                const qint64 cut = best(child) + costOf(member.node->outputTerminal(),
                                                        m_members.at(child).node->inputTerminal());
                sum += std::min(cheapest(child, gives).first, cut);
            }
            cost[i][k] = sum;
        }
    }
    qint64 total[2];
    for (int k = 0; k < 2; ++k) {
        total[k] = cost[m_root][k];
        if (m_source && (m_sourceKinds & kinds[k]) == 0)
            total[k] += costOf(m_source, m_members.at(m_root).node->inputTerminal());
    }
    // Even, the source's kind and then colour keep the most of what was read.
    int rootKind = total[0] < total[1] ? 0 : total[1] < total[0] ? 1 : (m_sourceKinds & kinds[1]) && !(m_sourceKinds & kinds[0]) ? 1 : 0;
    if (m_source && (m_sourceKinds & kinds[rootKind]) == 0)
        m_broken.append({const_cast<KelNodes::Terminal*>(m_source), m_members.at(m_root).node->inputTerminal()});
    QHash<int, int> kindOf{{m_root, rootKind}};
    for (int i : std::as_const(m_order)) {
        Member& member = m_members[i];
        const int k = kindOf.value(i);
        member.kind = kinds[k];
        member.kinds = kinds[k];
        const unsigned int gives = given(i, kinds[k]);
        for (KelNodes::Terminal const* reader : member.readers) {
            if ((reader->inputMask() & gives) == 0)
                m_broken.append({member.node->outputTerminal(), const_cast<KelNodes::Terminal*>(reader)});
        }
        for (int child : member.children) {
            KelNodes::Terminal* input = m_members.at(child).node->inputTerminal();
            const qint64 cut = best(child) + costOf(member.node->outputTerminal(), input);
            // A child reads the parent's own kind where that costs no more.
            auto least = cheapest(child, gives);
            if ((gives & kinds[k]) && cost[child][k] <= least.first)
                least = {cost[child][k], k};
            if (least.first <= cut) {
                kindOf.insert(child, least.second);
            } else {
                kindOf.insert(child, cost[child][0] <= cost[child][1] ? 0 : 1);
                m_broken.append({member.node->outputTerminal(), input});
            }
        }
    }
}

QList<KindGroup::Reader> KindGroup::readers() const
{
    QList<Reader> all;
    for (int i : m_order) {
        for (KelNodes::Terminal const* reader : m_members.at(i).readers)
            all.append({i, reader});
    }
    return all;
}

int KindGroup::meeting(int a, int b) const
{
    QSet<int> above;
    for (int i = a; i >= 0; i = m_members.at(i).parent)
        above.insert(i);
    int i = b;
    while (i >= 0 && !above.contains(i))
        i = m_members.at(i).parent;
    return i >= 0 ? i : m_root;
}

QString KindGroup::refusal() const
{
    if (m_consistent || m_root < 0)
        return QString();
    BaseGeneratorNode const* first = m_members.at(m_root).node;
    if (m_source && m_sourceKinds == 0)
        return QCoreApplication::translate("KindGroup", "%1 offers nothing %2 can read.")
            .arg(KindWords::end(m_source), KelNodes::NodeNames::quoted(first));
    // Two kinds and links that each pass a kind on or offer more: what no kind serves, one
    // reader alone with the source or two readers together do not.
    const QList<Reader> all = readers();
    for (Reader const& reader : all) {
        auto alone = [&reader](KelNodes::Terminal const* t) { return t == reader.second; };
        if (feasible(servable(alone)).at(m_root) == 0)
            return QCoreApplication::translate("KindGroup", "%1 gives %2, and %3, which would read it through %4, takes %5.")
                .arg(KindWords::end(m_source), KindWords::of(m_sourceKinds), KindWords::end(reader.second),
                     KelNodes::NodeNames::quoted(m_members.at(reader.first).node), KindWords::of(reader.second->inputMask()));
    }
    for (int a = 0; a < all.size(); ++a) {
        for (int b = a + 1; b < all.size(); ++b) {
            auto pair = [&](KelNodes::Terminal const* t) { return t == all.at(a).second || t == all.at(b).second; };
            if (feasible(servable(pair)).at(m_root) != 0)
                continue;
            return QCoreApplication::translate("KindGroup", "%1 takes %2 and %3 takes %4, and %5 can give only one of them.")
                .arg(KindWords::end(all.at(a).second), KindWords::of(all.at(a).second->inputMask()),
                     KindWords::end(all.at(b).second), KindWords::of(all.at(b).second->inputMask()),
                     KelNodes::NodeNames::quoted(m_members.at(meeting(all.at(a).first, all.at(b).first)).node));
        }
    }
    return QCoreApplication::translate("KindGroup", "No kind serves every link of %1, fed by %2.")
        .arg(KelNodes::NodeNames::quoted(first), m_source ? KindWords::end(m_source) : QCoreApplication::translate("KindGroup", "nothing"));
}

void KindGroup::settle(KelNodes::KindSettling::Round& round) const
{
    for (int i = 0; i < m_members.size(); ++i) {
        Member const& member = m_members.at(i);
        BaseGeneratorNode::SettledKinds settled;
        settled.kind = m_linked ? member.kind : 0u;
        KelNodes::Terminal const* feeding = nullptr;
        if (member.parent >= 0)
            feeding = m_members.at(member.parent).node->outputTerminal();
        else if (i == m_root)
            feeding = m_source;
        if (!m_linked) {
            settled.input = kGroupBoth;
            settled.output = kGroupBoth | 1u;
        } else {
            // A linked input takes either kind, as when it was linked first: a wire dropped on
            // it in place of its link is weighed by the group (BaseGeneratorNode::admitsLink).
            settled.input = feeding ? kGroupBoth : member.kinds;
            settled.output = 1u;
            for (unsigned int kind : {kGroupChannel, kGroupColour}) {
                if (member.kinds & kind)
                    settled.output |= given(i, kind);
            }
        }
        settled.feeding = feeding;
        settled.final = m_consistent;
        member.node->takeSettledKinds(settled);
        round.settled.insert(member.node);
    }
    round.unserved.append(m_broken);
}

} // namespace KelVyxNodes
