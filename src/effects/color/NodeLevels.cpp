/*
 * Applies levels to a source: each channel is stretched between a black point and a white point,
 * then raised to a gamma exponent read from byte tables. When no override input is linked, samples
 * and spans go through m_table, which buildTable fills from the parameters in the constructor and
 * again at each filter start. When any override is linked, each pixel's settings are read from the
 * inputs, and computeDirect or linkedSpan3 stretches the pixel with levelled and one row of the
 * shared GammaBytes table. onConnect, onDisconnect and resolveInputs keep m_input in step with the
 * override terminals, and paramChanged keeps the black point below the white one.
 */
#include "effects/color/NodeLevels.h"

#include "effects/Base1DGenerator.h"
#include "effects/ClassicColor.h"
#include "effects/GeneratorLookup.h"
#include "effects/NodeText.h"
#include "effects/NodeValueUtils.h"
#include "effects/SettingSpan.h"
#include "effects/VyxTerminal.h"
#include "params/GroupBoxParameter.h"
#include "params/NumGroupParameter.h"
#include "params/ParameterCallback.h"
#include "params/ParameterList.h"

#include <QCoreApplication>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KelVyxNodes {

using namespace KelUtils;

// Registers the node under its id string and uuid, with a translatable display name and create as
// its factory.
KelNodes::NodeDescriptor NodeLevels::m_descriptor{
    QStringLiteral("operator.levels"), QUuid(QStringLiteral("262aed10-f3a4-4e4a-b535-de2ed9d10c3d")),
    QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Levels")), QString(), &NodeLevels::create};

namespace {

// Names in the order of the Input enum: inputIndex returns a name's position here, so this order
// must match BlackPoint, WhitePoint, Gamma and the names given to addTerminal.
char const* const levelsInputNames[] = {"black point", "white point", "gamma"};

// The table's rule, per pixel: gamma clamped to -100..100; negative darkens, positive
// brightens, 0 gives 1; -100 gives infinity.
double gammaExponent(int gamma)
{
    const int g = std::clamp(gamma, -100, 100);
    // Example: g = -50 gives 100 / 50 = 2, so a channel at 0.5 falls to 0.25; g = 5 gives 5 / 10 =
    // 0.5, so 0.25 rises to 0.5.
    if (g < 0)
        return 100.0 / (100.0 - std::abs(g));
    if (g > 0)
        return 5.0 / (g + 5.0);
    return 1.0;
}

// The byte a stretched channel byte becomes under the exponent of each gamma -100..100, as the
// classic colour's power gives it: the per-pixel path then needs no power.
class GammaBytes
{
public:
    // Fills 201 rows of 256 bytes by passing each byte through ClassicColor's red channel, so the
    // rounding matches the colour code. The row for gamma g sits at index g + 100.
    GammaBytes()
    {
        for (int g = -100; g <= 100; ++g) {
            const double exponent = gammaExponent(g);
            for (int b = 0; b < 256; ++b) {
                // The byte goes in as red with full alpha, and only the red byte of the result is
                // kept.
                const ClassicColor in(0xFF000000u | unsigned(b) << 16);
                ClassicColor out;
                out.setRedF(std::pow(in.redF(), exponent));
                m_bytes[g + 100][b] = static_cast<unsigned char>((out.rgb() >> 16) & 0xFFu);
            }
        }
    }
    // Clamps first, so any int picks a valid row: a gamma of 255 from an input byte reads the row
    // for 100.
    unsigned char const* forGamma(int gamma) const { return m_bytes[std::clamp(gamma, -100, 100) + 100]; }

private:
    unsigned char m_bytes[201][256];
};

// Built on the first call as a function-local static and shared by all callers after that.
GammaBytes const& gammaBytes()
{
    static const GammaBytes table;
    return table;
}

// Rows are read in pieces of this many pixels, so the inputs' spans fit on the stack.
constexpr int kLevelsPiece = 128;

} // namespace

// Passes the source terminal to the base by name, then adds the three overrides in Input order, so
// m_overrideTerminal, m_input and m_param line up by index.
NodeLevels::NodeLevels(int id)
    : NodeOf(id, QStringLiteral("source"), QString())
    , m_container(m_descriptor.typeId, QString(), this)
{
    m_overrideTerminal[BlackPoint] = addTerminal(QStringLiteral("black point"), 2u, 0u);
    m_overrideTerminal[WhitePoint] = addTerminal(QStringLiteral("white point"), 2u, 0u);
    m_overrideTerminal[Gamma] = addTerminal(QStringLiteral("gamma"), 2u, 0u);
    // The output comes last, after the override inputs.
    m_outputTerminal = addTerminal(QStringLiteral("out"), 0u, 7u);

    // The m_param slots are filled inside the list, so paramChanged and onConnect can find each
    // parameter by its Input index.
    auto* c = &m_container;
    c->paramLists().append(ParameterList{"basic", true, {
        new GroupBoxParameter("basicsBox", tr("Basics"), c, 1),
        m_param[BlackPoint] = new NumGroupParameter<int>("Black point", tr("Black Level:"), c, &m_blackPoint, 1, 0, 254, 0, true, 5),
        m_param[WhitePoint] = new NumGroupParameter<int>("White point", tr("White Level:"), c, &m_whitePoint, 1, 1, 255, 255, true, 5),
        m_param[Gamma] = new NumGroupParameter<int>("Gamma", tr("Gamma:"), c, &m_gamma, 1, -100, 100, 0, true, 5),
    }});
    *c->helpItem() = HelpItem(
        tr(QT_TRANSLATE_NOOP("QObject", "Levels")),
        tr("The node performs image color curve correction by means of dynamic range compression "
           "and gamma adjustment.<br>Pixels darker than <b>Black Level</b> become black, and pixels "
           "brighter than <b>White Level</b> become white. Pixels having brightness between those "
           "two are scaled to fit the new range and then gamma corrected.<br>Fed one channel (a "
           "matte, an alpha), the node corrects that channel and gives it as one channel, or as "
           "gray to a color input; fed color, it gives color only."));

    // Previews may sample before the first render: start from the table of the defaults,
    // which is the identity.
    buildTable();
    c->paramCallbacks().append(ParameterCallback{&paramChangeCallback<NodeLevels>, this});
}

NodeLevels::~NodeLevels() = default;

void NodeLevels::buildTable()
{
    GammaLUT fresh;
    // Passes the larger point before the smaller one, as levelled does, so a swapped pair still
    // gives a valid stretch.
    initGammaLUT(std::max(m_blackPoint, m_whitePoint), std::min(m_blackPoint, m_whitePoint), m_gamma, fresh);
    // Only changed entries are written: a preview may be reading the table.
    m_table.exponent = fresh.exponent;
    for (int i = 0; i < 256; ++i) {
        if (m_table.table[i] != fresh.table[i])
            m_table.table[i] = fresh.table[i];
    }
}

int NodeLevels::onFilterStart(KelUtils::StatusObserver* /*observer*/)
{
    // Runs at the start of each render, so the table follows any parameter change made since the
    // last one.
    buildTable();
    return 0;
}

Base1DGenerator const* NodeLevels::toBase1DGenerator() const
{
    // Offers the one-channel view only while the output terminal's mask has bit 2u set; otherwise
    // readers get null.
    return m_outputTerminal->outputMask() & 2u ? static_cast<Base1DGenerator const*>(this) : nullptr;
}

unsigned int NodeLevels::sourceColour(QPoint const& point) const
{
    // Prefers the colour upstream. A one-channel byte is copied into all three channels, e.g. 0x37
    // becomes 0x373737. Callers must check readsSource() first.
    if (m_upstream3D)
        return m_upstream3D->getSample3(point) & 0xFFFFFFu;
    return (m_upstream1D->getSample(point) & 0xFFu) * 0x010101u;
}

void NodeLevels::sourceSpan3(int y, int x, int count, unsigned int* out) const
{
    if (m_upstream3D) {
        m_upstream3D->getSpan3(y, x, count, out);
        return;
    }
    // A one-channel span is widened to grey in place, in the same buffer.
    m_upstream1D->getSpan(y, x, count, out);
    for (int i = 0; i < count; ++i)
        out[i] = (out[i] & 0xFFu) * 0x010101u;
}

unsigned int NodeLevels::getSample3(QPoint const& point) const
{
    // An unlinked source gives mid-grey 0x808080. With no override linked, each channel is one
    // look-up in m_table; otherwise computeDirect samples the inputs at this point.
    if (!readsSource())
        return 0x808080u;
    const unsigned int c = sourceColour(point);
    if (!m_input[BlackPoint] && !m_input[WhitePoint] && !m_input[Gamma]) {
        unsigned char const* t = m_table.table;
        return unsigned(t[(c >> 16) & 0xFFu]) << 16 | unsigned(t[(c >> 8) & 0xFFu]) << 8 | t[c & 0xFFu];
    }
    return computeDirect(c, point);
}

// A channel is corrected as each channel of a colour is: the grey's blue.
unsigned int NodeLevels::getSample(QPoint const& point) const
{
    return getSample3(point) & 0xFFu;
}

void NodeLevels::getSpan(int y, int x, int count, unsigned int* out) const
{
    // Runs the colour path, then keeps each pixel's blue byte, using out as the only buffer.
    getSpan3(y, x, count, out);
    for (int i = 0; i < count; ++i)
        out[i] &= 0xFFu;
}

void NodeLevels::getSpan3(int y, int x, int count, unsigned int* out) const
{
    if (!readsSource()) {
        std::fill(out, out + count, 0x808080u);
        return;
    }
    // A single linked override sends the whole span down the per-pixel path.
    if (m_input[BlackPoint] || m_input[WhitePoint] || m_input[Gamma]) {
        linkedSpan3(y, x, count, out);
        return;
    }
    // Reads the source straight into out, then maps each channel through m_table in place.
    sourceSpan3(y, x, count, out);
    unsigned char const* t = m_table.table;
    for (int i = 0; i < count; ++i) {
        const unsigned int c = out[i];
        out[i] = unsigned(t[(c >> 16) & 0xFFu]) << 16 | unsigned(t[(c >> 8) & 0xFFu]) << 8 | t[c & 0xFFu];
    }
}

unsigned int NodeLevels::computeDirect(unsigned int colour, QPoint const& point) const
{
    // Reads white, then black, then gamma at this point: from the input's low byte when linked,
    // otherwise from the parameter.
    const int white = m_input[WhitePoint] ? int(m_input[WhitePoint]->getSample(point) & 0xFFu) : m_whitePoint;
    const int black = m_input[BlackPoint] ? int(m_input[BlackPoint]->getSample(point) & 0xFFu) : m_blackPoint;
    // An input byte is taken as a gamma value as it is, so it brightens only.
    const int g = m_input[Gamma] ? int(m_input[Gamma]->getSample(point) & 0xFFu) : m_gamma;
    // Input bytes above 100 are clamped in forGamma, so every byte from 100 to 255 uses the
    // exponent 5 / 105.
    return levelled(colour, white, black, gammaBytes().forGamma(g));
}

unsigned int NodeLevels::levelled(unsigned int colour, int white, int black, unsigned char const* power)
{
    // The points are put in order before the stretch, because linked inputs can give black above
    // white and paramChanged only guards the parameters. For example, white 40 with black 200
    // stretches 40..200.
    const unsigned int c = linearCorrection(colour, unsigned(std::max(white, black)),
                                            unsigned(std::min(white, black)));
    return unsigned(power[(c >> 16) & 0xFFu]) << 16 | unsigned(power[(c >> 8) & 0xFFu]) << 8
         | power[c & 0xFFu];
}

void NodeLevels::linkedSpan3(int y, int x, int count, unsigned int* out) const
{
    GammaBytes const& gamma = gammaBytes();
    auto asInt = [](unsigned int byte) { return int(byte); };
    auto powerOf = [&gamma](unsigned int byte) { return gamma.forGamma(int(byte)); };
    // Buffers of 128 entries keep stack use fixed whatever count is: a count of 300 runs as pieces
    // of 128, 128 and 44.
    int white[kLevelsPiece], black[kLevelsPiece];
    unsigned char const* power[kLevelsPiece];
    for (int start = 0; start < count; start += kLevelsPiece) {
        const int n = std::min(kLevelsPiece, count - start);
        // settingSpan receives the input, the parameter's value and a byte conversion. Gamma is
        // turned straight into its table row, so the inner loop does no clamping.
        settingSpan(m_input[WhitePoint], m_whitePoint, y, x + start, n, white, asInt);
        settingSpan(m_input[BlackPoint], m_blackPoint, y, x + start, n, black, asInt);
        settingSpan(m_input[Gamma], gamma.forGamma(m_gamma), y, x + start, n, power, powerOf);
        unsigned int* colours = out + start;
        // The source is read into out at the piece's offset and levelled in place.
        sourceSpan3(y, x + start, n, colours);
        for (int i = 0; i < n; ++i)
            colours[i] = levelled(colours[i], white[i], black[i], power[i]);
    }
}

void NodeLevels::paramChanged(Parameter* changed)
{
    if (!changed)
        return;
    // Example: setting black to 200 while white is 150 moves white to 201; setting white to 10
    // while black is 30 moves black to 9.
    if (changed == m_param[BlackPoint]) {
        if (m_blackPoint >= m_whitePoint)
            m_param[WhitePoint]->setValue(m_blackPoint + 1, 0);
    } else if (changed == m_param[WhitePoint]) {
        if (m_whitePoint <= m_blackPoint)
            m_param[BlackPoint]->setValue(m_whitePoint - 1, 0);
    }
}

int NodeLevels::inputIndex(QString const& terminalName)
{
    for (int i = 0; i < InputCount; ++i) {
        if (terminalName == QLatin1String(levelsInputNames[i]))
            return i;
    }
    // Returns -1 for source and out, so callers act only on the override terminals.
    return -1;
}

int NodeLevels::onConnect(KelNodes::Terminal const* own, KelNodes::Terminal const* peer)
{
    // Fills m_input from the peer and disables the matching parameter; the source terminal is left
    // to the base call.
    if (const int input = inputIndex(own->name()); input >= 0) {
        getGeneratorInterface(&m_input[input], peer);
        // Disabled even when the peer offers nothing: the link still stands for the setting.
        m_param[input]->setDisplayFlagZero(Parameter::DisplayEnabled);
    }
    return BaseGeneratorNode::onConnect(own, peer);
}

void NodeLevels::onDisconnect(KelNodes::Terminal const* own, KelNodes::Terminal const* peer)
{
    if (const int input = inputIndex(own->name()); input >= 0) {
        // Clearing the pointer sends sampling back to the parameter, which is enabled again.
        m_input[input] = nullptr;
        m_param[input]->setDisplayFlagOne(Parameter::DisplayEnabled);
    }
    BaseGeneratorNode::onDisconnect(own, peer);
}

void NodeLevels::resolveInputs()
{
    // The base resolves first, then each override pointer is read again from its terminal,
    // replacing whatever onConnect set.
    BaseGeneratorNode::resolveInputs();
    for (int i = 0; i < InputCount; ++i)
        m_input[i] = linkedGenerator1D(m_overrideTerminal[i]);
}

int NodeLevels::storeStateSpecific(QDomDocument& document, QDomElement& section, bool embed) const
{
    // Calls Node's version directly, bypassing any BaseGeneratorNode override.
    return KelNodes::Node::storeStateSpecific(document, section, embed);
}

int NodeLevels::loadStateSpecific(QDomElement const& section)
{
    // A file that holds links no kind serves was written before the node's kinds followed its
    // links: then it read colour only and gave colour only, whatever its masks showed.
    StoredKinds before;
    // These assumed kinds are handed to keepStoredKinds before Node reads the section.
    before.known = true;
    before.input = 4u;
    before.output = 5u;
    keepStoredKinds(before);
    return KelNodes::Node::loadStateSpecific(section);
}

} // namespace KelVyxNodes
