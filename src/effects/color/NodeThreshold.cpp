/*
 * Turns each source colour into a mix of a low and a high colour, chosen by the pixel's mean
 * brightness against a threshold; smooth widens the band where the two colours blend. Threshold
 * and smooth come from their parameters or from linked one-channel inputs read as percentages, and
 * low and high come from colour parameters or linked colour inputs. When only the source is
 * linked, spans read m_byBrightness, which onFilterStart fills for every brightness; otherwise
 * each pixel goes through mixByBrightness. onConnect, onDisconnect and resolveInputs keep the
 * input pointers in step with the terminals.
 */
#include "effects/color/NodeThreshold.h"

#include "effects/Base1DGenerator.h"
#include "effects/GeneratorLookup.h"
#include "effects/LinearColorBytes.h"
#include "effects/NodeText.h"
#include "effects/NodeValueUtils.h"
#include "effects/SettingSpan.h"
#include "effects/VyxTerminal.h"
#include "params/ColorParameter.h"
#include "params/GroupBoxParameter.h"
#include "params/NumGroupParameter.h"
#include "params/ParameterList.h"

#include <QCoreApplication>
#include <QPoint>

#include <algorithm>

namespace KelVyxNodes {

using namespace KelUtils;

// Registers the node's id string, uuid, translatable name and create factory.
KelNodes::NodeDescriptor NodeThreshold::m_descriptor{
    QStringLiteral("operator.threshold"), QUuid(QStringLiteral("5b766fd3-d3e0-4fa2-87f9-5a07989c1756")),
    QStringLiteral(QT_TRANSLATE_NOOP("QObject", "Threshold")), QString(), &NodeThreshold::create};

namespace {

// Names in the order of the input enum, so inputIndex's result indexes m_inputTerminal and
// m_param; source is not among them.
char const* const thresholdInputNames[] = {"threshold", "smooth", "low", "high"};

// The percentage an input byte stands for, for every byte.
struct PercentOfByte
{
    // Converts every byte onto 0..100 once with transformToNewBounds, so each per-pixel read is a
    // single look-up.
    PercentOfByte()
    {
        for (int b = 0; b < 256; ++b)
            percent[b] = transformToNewBounds(b, 0, 255, 0, 100);
    }
    int percent[256];
};

// Built on first use and shared by all callers.
PercentOfByte const& percentTable()
{
    static const PercentOfByte table;
    return table;
}

// Requires a non-null input; only the low byte of the sample is used.
int percentOf(Base1DGenerator const* input, QPoint const& point)
{
    return percentTable().percent[input->getSample(point) & 0xFFu];
}

// Rows are read in pieces of this many pixels, so the inputs' spans fit on the stack.
constexpr int kThresholdPiece = 128;

} // namespace

NodeThreshold::NodeThreshold(int id)
    : NodeOf(id)
    , m_container(m_descriptor.typeId, QString(), this)
{
    // Adds source, then the four setting inputs in enum order, then out. Threshold and smooth take
    // mask 2u, while source, low and high take 4u.
    m_sourceTerminal = addTerminal(QStringLiteral("source"), 4u, 0u);
    m_inputTerminal[ThresholdInput] = addTerminal(QStringLiteral("threshold"), 2u, 0u);
    m_inputTerminal[SmoothInput] = addTerminal(QStringLiteral("smooth"), 2u, 0u);
    m_inputTerminal[LowInput] = addTerminal(QStringLiteral("low"), 4u, 0u);
    m_inputTerminal[HighInput] = addTerminal(QStringLiteral("high"), 4u, 0u);
    // Colour only: the two colours are what it gives, so no one-channel reader is promised one.
    addTerminal(QStringLiteral("out"), 0u, 5u);

    // m_param is filled inside the list in enum order, so a terminal's index finds its parameter.
    auto* c = &m_container;
    c->paramLists().append(ParameterList{"basic", true, {
        new GroupBoxParameter("basicsBox", tr("Basics"), c, 1),
        m_param[ThresholdInput] = new NumGroupParameter<int>("Threshold", tr("Threshold:"), c, &m_threshold, 1, 0, 100, 50, true, 5),
        m_param[SmoothInput] = new NumGroupParameter<int>("Smooth", tr("Smooth:"), c, &m_smooth, 1, 0, 100, 0, true, 5),
        m_param[LowInput] = new ColorParameter("Low", tr("Low Color:"), c, &m_low, 5),
        m_param[HighInput] = new ColorParameter("High", tr("High Color:"), c, &m_high, 5),
    }});
    *c->helpItem() = HelpItem(
        tr(QT_TRANSLATE_NOOP("QObject", "Threshold")),
        tr("The node generates a two-color posterized image based on brightness of pixels of the "
           "original image. Pixels with brightness below <b>Threshold</b> yield <b>Low Color</b>, "
           "and others yield <b>High Color</b>. Borders between those two can be softened with "
           "<b>Smooth</b>.<br>The node reads and gives color only: to threshold one channel, feed "
           "it through <b>Convert 1D to 3D</b> (<b>Input value:</b> Value), which makes it a grey, "
           "and take the result's brightness with <b>Convert 3D to 1D</b> (<b>Output value:</b> "
           "Value). With <b>Red</b>, as the converters come, the channel becomes red only and "
           "never reaches half brightness."));
}

NodeThreshold::~NodeThreshold() = default;

unsigned int NodeThreshold::getSample3(QPoint const& point) const
{
    // Without a source the result is mid-grey 0x808080, whatever else is linked.
    if (!m_source)
        return 0x808080u;
    // Inputs are asked in this order: threshold, smooth, low, high, then the source.
    const int threshold = m_threshold1D ? percentOf(m_threshold1D, point) : m_threshold;
    const int smooth = m_smooth1D ? percentOf(m_smooth1D, point) : m_smooth;
    // Colour parameters go through linearColorToRgb on every sample; linked colours are used as
    // they arrive.
    const unsigned int low = m_low3D ? m_low3D->getSample3(point) : linearColorToRgb(m_low);
    const unsigned int high = m_high3D ? m_high3D->getSample3(point) : linearColorToRgb(m_high);
    // Unlike getSpan3, this path never uses m_byBrightness. The mix sets alpha to 0xFF, and the
    // mask returns 24-bit colour.
    return applySmooth(point, smooth, threshold, low, high) & 0xFFFFFFu;
}

void NodeThreshold::getSpan3(int y, int x, int count, unsigned int* out) const
{
    if (!m_source) {
        std::fill(out, out + count, 0x808080u);
        return;
    }
    // Any linked setting sends the span down the per-pixel path, because the table holds only the
    // parameter settings.
    if (m_threshold1D || m_smooth1D || m_low3D || m_high3D) {
        linkedSpan3(y, x, count, out);
        return;
    }
    // This path needs onFilterStart to have filled m_byBrightness with the current parameters.
    // Brightness is the integer mean of the channels, as in mixByBrightness: for example 0x804020
    // gives (128 + 64 + 32) / 3 = 74.
    m_source->getSpan3(y, x, count, out);
    for (int i = 0; i < count; ++i) {
        const unsigned int c = out[i];
        out[i] = m_byBrightness[(((c >> 16) & 0xFFu) + ((c >> 8) & 0xFFu) + (c & 0xFFu)) / 3];
    }
}

void NodeThreshold::linkedSpan3(int y, int x, int count, unsigned int* out) const
{
    int const* percent = percentTable().percent;
    auto percentOfByte = [percent](unsigned int byte) { return percent[byte]; };
    // The parameter colours are converted once per span rather than once per pixel.
    const unsigned int low = linearColorToRgb(m_low);
    const unsigned int high = linearColorToRgb(m_high);
    int threshold[kThresholdPiece], smooth[kThresholdPiece];
    unsigned int lows[kThresholdPiece], highs[kThresholdPiece];
    for (int start = 0; start < count; start += kThresholdPiece) {
        // Each piece reads threshold, smooth, low, high and then the source, the same order
        // getSample3 uses.
        const int n = std::min(kThresholdPiece, count - start);
        settingSpan(m_threshold1D, m_threshold, y, x + start, n, threshold, percentOfByte);
        settingSpan(m_smooth1D, m_smooth, y, x + start, n, smooth, percentOfByte);
        // Linked colours are read as spans; otherwise the converted parameter colour is repeated
        // across the piece.
        if (m_low3D)
            m_low3D->getSpan3(y, x + start, n, lows);
        else
            std::fill(lows, lows + n, low);
        if (m_high3D)
            m_high3D->getSpan3(y, x + start, n, highs);
        else
            std::fill(highs, highs + n, high);
        unsigned int* colours = out + start;
        m_source->getSpan3(y, x + start, n, colours);
        for (int i = 0; i < n; ++i)
            colours[i] = mixByBrightness(colours[i], smooth[i], threshold[i], lows[i], highs[i]) & 0xFFFFFFu;
    }
}

int NodeThreshold::onFilterStart(KelUtils::StatusObserver* /*observer*/)
{
    // Without inputs feeding the settings, the result depends on the brightness alone.
    const unsigned int low = linearColorToRgb(m_low);
    const unsigned int high = linearColorToRgb(m_high);
    // Entry b is the grey b * 0x010101, whose mean is b, so it equals the result for any pixel of
    // that mean brightness.
    for (unsigned int b = 0; b < 256; ++b)
        m_byBrightness[b] = mixByBrightness(b * 0x010101u, m_smooth, m_threshold, low, high) & 0xFFFFFFu;
    return 0;
}

unsigned int NodeThreshold::applySmooth(QPoint const& point, int smooth, int threshold,
                                        unsigned int low, unsigned int high) const
{
    // Requires m_source to be non-null; callers check it first.
    return mixByBrightness(m_source->getSample3(point), smooth, threshold, low, high);
}

unsigned int NodeThreshold::mixByBrightness(unsigned int c, int smooth, int threshold,
                                            unsigned int low, unsigned int high)
{
    // Threshold, brightness and smooth are put on the 0..1 scale the tests below use.
    const double t = transformToRealOne(threshold, 0, 100);
    const int brightness = int(((c >> 16) & 0xFFu) + ((c >> 8) & 0xFFu) + (c & 0xFFu)) / 3;
    const double b = transformToRealOne(brightness, 0, 255);
    // s is half the smooth, capped at t and at 1 - t, so the blend band stays inside 0..1.
    double s = std::min(transformToRealOne(smooth, 0, 100) * 0.5, t);
    s = std::min(s, 1.0 - t);

    // With s = 0 both sides reduce to the hard test without dividing by zero.
    double weight;
    // Below the threshold, b maps onto u in 0..0.5 and the weight climbs from 0 to 0.5 across the
    // band. Example: threshold 50, smooth 40 and brightness 0.4 give t 0.5, s 0.2, w 0.4, u 0.4
    // and a weight of (0.4 + 0.4 - 0.5) * 0.5 / 0.4 = 0.375.
    if (t > b) {
        const double w = std::min(s / t, 0.5);
        const double u = b * 0.5 / t;
        weight = u > 0.5 - w ? (u + w - 0.5) * 0.5 / w : 0.0;
    } else if (t == 1.0) {
        weight = 1.0;
    } else {
        // At or above the threshold, u runs from 0.5 to 1 and the weight climbs from 0.5 to 1
        // across the band.
        const double w = std::min(s / (1.0 - t), 0.5);
        const double u = (b - t) * 0.5 / (1.0 - t) + 0.5;
        weight = w + 0.5 > u ? (u - 0.5) * 0.5 / w + 0.5 : 1.0;
    }

    // Alpha is set to 0xFF, and every caller masks it off.
    unsigned int result = 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int lo = int((low >> shift) & 0xFFu);
        const int hi = int((high >> shift) & 0xFFu);
        // Each channel is interpolated, then truncated: low 0, high 255 and weight 0.375 give
        // 95.625, which becomes 95.
        const int mixed = int(double(lo) + double(hi - lo) * weight);
        result |= unsigned(mixed) << shift;
    }
    return result;
}

int NodeThreshold::inputIndex(QString const& terminalName)
{
    for (int i = 0; i < InputCount; ++i) {
        if (terminalName == QLatin1String(thresholdInputNames[i]))
            return i;
    }
    // Returns -1 for source and out; onConnect and onDisconnect test for source by name before
    // using the index.
    return -1;
}

int NodeThreshold::onConnect(KelNodes::Terminal const* own, KelNodes::Terminal const* peer)
{
    const int input = inputIndex(own->name());
    if (own->name() == QLatin1String("source")) {
        getGeneratorInterface(&m_source, peer);
    } else if (input >= 0) {
        switch (input) {
        case ThresholdInput: getGeneratorInterface(&m_threshold1D, peer); break;
        case SmoothInput: getGeneratorInterface(&m_smooth1D, peer); break;
        case LowInput: getGeneratorInterface(&m_low3D, peer); break;
        // The default case takes HighInput, the only index left.
        default: getGeneratorInterface(&m_high3D, peer); break;
        }
        // Disabled even when the peer offers nothing: the link still stands for the setting.
        m_param[input]->setDisplayFlagZero(Parameter::DisplayEnabled);
    }
    // Node's handler is called directly.
    return KelNodes::Node::onConnect(own, peer);
}

void NodeThreshold::onDisconnect(KelNodes::Terminal const* own, KelNodes::Terminal const* peer)
{
    const int input = inputIndex(own->name());
    if (own->name() == QLatin1String("source")) {
        m_source = nullptr;
    } else if (input >= 0) {
        switch (input) {
        case ThresholdInput: m_threshold1D = nullptr; break;
        case SmoothInput: m_smooth1D = nullptr; break;
        case LowInput: m_low3D = nullptr; break;
        default: m_high3D = nullptr; break;
        }
        m_param[input]->setDisplayFlagOne(Parameter::DisplayEnabled);
    }
    // Node's handler is called directly here too, after the pointer is cleared and the parameter
    // is enabled again.
    KelNodes::Node::onDisconnect(own, peer);
}

void NodeThreshold::resolveInputs()
{
    // Reads all five pointers again from their terminals, overriding whatever onConnect set; no
    // base resolveInputs is called.
    m_source = linkedGenerator3D(m_sourceTerminal);
    m_threshold1D = linkedGenerator1D(m_inputTerminal[ThresholdInput]);
    m_smooth1D = linkedGenerator1D(m_inputTerminal[SmoothInput]);
    m_low3D = linkedGenerator3D(m_inputTerminal[LowInput]);
    m_high3D = linkedGenerator3D(m_inputTerminal[HighInput]);
}

} // namespace KelVyxNodes
