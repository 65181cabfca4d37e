/*
 * Holds what every effect node shares. The constructor fills the virtual Node base, and
 * `sharedOutput` keeps one memo per output and kind of read, restarted each render at the
 * picture's size. Previews take one of two paths. Sampled nodes keep an image that
 * `makeRenderPreview` makes on the render thread under `m_previewMutex`, stamped with the render
 * serial, and `shownPreview` hands out a copy of it. Other nodes answer `getPreview` directly. All
 * sampling runs through `samplePreview` over the graph's render rectangle.
 */
#include "effects/VyxNode.h"

#include "effects/Base1DGenerator.h"
#include "effects/Base3DGenerator.h"
#include "effects/KindWords.h"
#include "effects/NodeOriginalImage.h"
#include "effects/RenderStack.h"
#include "effects/SharedOutputMemo.h"
#include "effects/VyxNodeGraph.h"
#include "effects/VyxTerminal.h"
#include "params/StatusObserver.h"

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <new>

namespace KelVyxNodes {

VyxNode::VyxNode(int id, QString const& name, VyxNodeGraph* graph)
    : m_graph(graph)
{
    // Node is a virtual base built by the most derived class; set its fields here so that node
    // classes need not name it.
    m_uid = id;
    m_name = name;
    m_parentGraph = graph;
}

VyxNode::~VyxNode() = default;

SharedOutputMemo const* VyxNode::sharedOutput(KelNodes::Terminal const* output, Base1DGenerator const* channel,
                                              Base3DGenerator const* colour) const
{
    SharedOutputMemo* memo = nullptr;
    // A memo is matched by output and by which sources are set, not by which generators they are.
    // One output read both as a channel and as colour therefore holds two memos.
    for (SharedOutput& shared : m_sharedOutputs) {
        if (shared.output != output || (shared.memo->channelSource() == nullptr) != (channel == nullptr)
            || (shared.memo->colourSource() == nullptr) != (colour == nullptr))
            continue;
        // An output of the same kinds read from other generators (an effect's input after the
        // stack was rechained): the old memo is no longer read, and would pile up with every
        // rechaining.
        if (shared.memo->channelSource() != channel || shared.memo->colourSource() != colour)
            shared.memo = std::make_unique<SharedOutputMemo>(channel, colour);
        memo = shared.memo.get();
        break;
    }
    // The first read of this output in this kind appends a new memo, which `sharedOutputCount`
    // then counts.
    if (!memo) {
        m_sharedOutputs.push_back({output, std::make_unique<SharedOutputMemo>(channel, colour)});
        memo = m_sharedOutputs.back().memo.get();
    }
    // Without a graph or picture the memo is started at 0 by 0.
    QImage const* image = m_graph ? m_graph->originalImage() : nullptr;
    memo->startRender(image ? image->width() : 0, image ? image->height() : 0);
    return memo;
}

int VyxNode::sharedOutputCount() const
{
    return int(m_sharedOutputs.size());
}

Base1DGenerator const* VyxNode::toBase1DGenerator() const
{
    return nullptr;
}

Base3DGenerator const* VyxNode::toBase3DGenerator() const
{
    return nullptr;
}

int VyxNode::onFilterStart(KelUtils::StatusObserver* /*observer*/)
{
    return 0;
}

void VyxNode::onFilterStop(KelUtils::StatusObserver* /*observer*/)
{
}

void VyxNode::resolveInputs()
{
}

void VyxNode::setParentGraph(KelNodes::NodeGraph* graph)
{
    KelNodes::Node::setParentGraph(graph);
    // `m_graph` follows the base parent and is null when that graph is not a VyxNodeGraph.
    m_graph = graph ? dynamic_cast<VyxNodeGraph*>(graph) : nullptr;
}

Base3DGenerator const* VyxNode::rgbGenerator() const
{
    return toBase3DGenerator();
}

Base1DGenerator const* VyxNode::grayscaleGenerator() const
{
    return toBase1DGenerator();
}

// Alpha is the graph's source node's channel, not this node's own, so every node in one graph
// previews with the same alpha.
Base1DGenerator const* VyxNode::alphaGenerator() const
{
    if (!m_parentGraph)
        return nullptr;
    KelNodes::Node* source = m_parentGraph->findFirstNode(NodeOriginalImage::m_descriptor.typeUuid, true);
    auto* effect = dynamic_cast<VyxNode*>(source);
    return effect ? effect->toBase1DGenerator() : nullptr;
}

QString VyxNode::linkRefusal(KelNodes::Terminal const* own, KelNodes::Terminal const* peer) const
{
    // Kind words take precedence; the base Node decides only when the kinds meet.
    const QString words = KindWords::mismatch(own, peer);
    return words.isEmpty() ? KelNodes::Node::linkRefusal(own, peer) : words;
}

VyxTerminal* VyxNode::addTerminal(QString const& name, unsigned int inputMask,
                                  unsigned int outputMask, KelUtils::HelpItem const& help)
{
    auto* terminal = new VyxTerminal(this, name, inputMask, outputMask, help);
    KelNodes::Node::addTerminal(terminal);
    return terminal;
}

int VyxNode::getPreview(QImage* image) const
{
    return samplePreview(image, nullptr);
}

void VyxNode::setPreviewWanted(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_previewMutex);
    // Negative sizes become 0, which `previewWanted` and `makeRenderPreview` read as no wish.
    m_previewWidth = std::max(width, 0);
    m_previewHeight = std::max(height, 0);
}

bool VyxNode::previewWanted() const
{
    std::lock_guard<std::mutex> lock(m_previewMutex);
    return m_previewWidth > 0 && m_previewHeight > 0 && previewIsSampled();
}

int VyxNode::shownPreview(QImage* image) const
{
    if (!previewIsSampled())
        return getPreview(image);
    // With a null image this only probes whether a preview exists: `samplePreview` returns 0 or -1
    // without sampling.
    if (!image)
        return getPreview(nullptr);
    std::lock_guard<std::mutex> lock(m_previewMutex);
    // No render has kept a preview yet.
    if (m_keptPreview.isNull())
        return -1;
    *image = m_keptPreview;
    return 0;
}

bool VyxNode::offersPreview() const
{
    if (!previewIsSampled())
        return getPreview(nullptr) >= 0;
    // Picture and rectangle are set up on the window's thread.
    if (!m_graph || !m_graph->originalImage() || m_graph->renderRect().isEmpty())
        return false;
    return rgbGenerator() || grayscaleGenerator() || alphaGenerator();
}

bool VyxNode::shownPreviewIsCurrent() const
{
    if (!previewIsSampled())
        return true;
    const unsigned long long serial = m_graph ? m_graph->renderSerial() : 0;
    std::lock_guard<std::mutex> lock(m_previewMutex);
    return !m_keptPreview.isNull() && m_keptPreviewSerial == serial;
}

bool VyxNode::makeRenderPreview(KelUtils::StatusObserver* observer) const
{
    // The wish is copied and the lock released, so the GUI thread is not blocked for the whole
    // sampling.
    int width = 0;
    int height = 0;
    {
        std::lock_guard<std::mutex> lock(m_previewMutex);
        width = m_previewWidth;
        height = m_previewHeight;
    }
    if (width <= 0 || height <= 0 || !previewIsSampled())
        return false;
    // As the view would have asked for it: a transparent picture of the wanted size.
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    // On cancellation or failure the previously kept preview stands.
    if (samplePreview(&image, observer) < 0)
        return false;
    const unsigned long long serial = m_graph ? m_graph->renderSerial() : 0;
    std::lock_guard<std::mutex> lock(m_previewMutex);
    m_keptPreview = image;
    m_keptPreviewSerial = serial;
    return true;
}

int VyxNode::samplePreview(QImage* image, KelUtils::StatusObserver* observer) const
{
    if (!m_graph || !m_graph->originalImage())
        return -1;
    const QRect rect = m_graph->renderRect();
    // A rectangle with no width or height gives nothing to sample.
    if (rect.left() > rect.right() || rect.top() > rect.bottom())
        return -1;

    Base3DGenerator const* rgb = rgbGenerator();
    Base1DGenerator const* gray = grayscaleGenerator();
    Base1DGenerator const* alpha = alphaGenerator();
    if (!rgb && !gray && !alpha)
        return -1;
    if (!image)
        return 0;
    // A node with only alpha shows it as grey, and also as its transparency.
    if (!rgb && !gray)
        gray = alpha;

    const int w = rect.width();
    const int h = rect.height();
    // Start from the smaller of each side, then shrink one side to the rectangle's ratio. For
    // example, a 400 by 200 rectangle into a 100 by 100 image: 100×400 is greater than 100×200, so
    // ph becomes 100×200/400 = 50, giving 100 by 50.
    int pw = std::min(w, image->width());
    int ph = std::min(h, image->height());
    // Keep the rectangle's aspect ratio (64-bit products: big pictures must not overflow).
    if (qint64(ph) * w > qint64(pw) * h)
        ph = int(qint64(pw) * h / w);
    else if (qint64(pw) * h > qint64(ph) * w)
        pw = int(qint64(ph) * w / h);
    if (pw <= 0 || ph <= 0)
        return -1;
    // The caller's image is replaced at the fitted size, keeping its format.
    if (image->width() != pw || image->height() != ph) {
        QImage::Format format = image->format();
        if (format == QImage::Format_Invalid)
            format = QImage::Format_ARGB32;
        *image = QImage(pw, ph, format);
        if (image->isNull())
            return -1;
    }

    QImage const* original = m_graph->originalImage();
    unsigned char const* mask = m_graph->selectionMask();
    const int imageWidth = original->width();
    // Each preview pixel samples near the centre of its span. With w 400 and pw 100, stepX is 4
    // and column 0 reads sx = int(0.5×4+0.5) = 2; the clamp keeps the last column inside w−1.
    const float stepY = float(h) / float(ph);
    const float stepX = float(w) / float(pw);
    QPoint point;
    // A graph too deep for the thread's stack gives no preview rather than overflowing it.
    try {
        RenderStack::Guard guard;
        for (int r = 0; r < ph; ++r) {
            // Cancellation is asked before every row after the first, and a cancelled sample
            // returns -1 without touching the kept preview.
            if (observer && r > 0 && observer->cancelationRequested())
                return -1;
            int sy = int((float(r) + 0.5f) * stepY + 0.5f);
            sy = std::clamp(sy, 0, h - 1);
            point.setY(rect.top() + sy);
            for (int c = 0; c < pw; ++c) {
                int sx = int((float(c) + 0.5f) * stepX + 0.5f);
                sx = std::clamp(sx, 0, w - 1);
                point.setX(rect.left() + sx);
                // Colour uses the low 24 bits; grey is copied into all three channels, so 0x80
                // becomes 0x808080.
                unsigned int colour = rgb ? (rgb->getSample3(point) & 0xFFFFFFu)
                                          : (gray->getSample(point) & 0xFFu) * 0x010101u;
                const unsigned int a = alpha ? (alpha->getSample(point) & 0xFFu) : 255u;
                if (mask) {
                    // The mask is indexed by image coordinates with the picture's width.
                    const unsigned int m = mask[qsizetype(point.y()) * imageWidth + point.x()];
                    // Unselected parts fade towards a checkerboard of 4-pixel squares, 128 or 255.
                    const unsigned int bg = ((c / 4) % 2 == (r / 4) % 2) ? 128u : 255u;
                    unsigned int blended = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const unsigned int ch = (colour >> shift) & 0xFFu;
                        // Rounded blend per channel, with m as weight. For example, channel 200
                        // with m 255 gives (200×255+128)/255 = 200, and with m 0 it gives bg.
                        blended |= ((ch * m + bg * (255u - m) + 128u) / 255u) << shift;
                    }
                    colour = blended;
                }
                // Alpha goes in the top byte, as ARGB32 lays it out.
                image->setPixel(c, r, (a << 24) | colour);
            }
        }
    } catch (RenderStack::TooDeep const&) {
        // A graph too deep for the thread's stack ends in no preview.
        return -1;
    } catch (std::bad_alloc const&) {
        // Running out of memory while sampling also ends in no preview.
        return -1;
    }
    return 0;
}

} // namespace KelVyxNodes
