/*
 * Records each listed top-level effect's "disable" parameter as XML keyed by node uid. It later
 * loads a copy from that record and compares it with the live parameter at the same frame, then
 * writes back the values found to differ. record(), switchedSince() and putBack() all go through
 * eyeSettingOf(), so each of them skips a node that is nested, is not an effect graph, or lacks
 * the parameter.
 */
#include "nodeui/EffectEyes.h"

#include "effects/VyxNodeGraph.h"
#include "io/XmlDocumentWriter.h"
#include "nodes/Node.h"
#include "nodes/NodeGraph.h"
#include "params/IParameterContainer.h"
#include "params/NumGroupParameter.h"

#include <QDomDocument>

#include <memory>

namespace {

using EyeSetting = KelUtils::NumGroupParameter<int>;

const QString kEyeSettingName = QStringLiteral("disable");

// Only the effects a top-level graph holds directly show an eye; a nested effect's setting is
// edited in panels, with undo steps.
EyeSetting* eyeSettingOf(KelNodes::NodeGraph* top, KelNodes::Node* node)
{
    if (!top || !node || node->parentGraph() != top || !dynamic_cast<KelVyxNodes::VyxNodeGraph*>(node)
        || !node->paramContainer())
        return nullptr;
    return dynamic_cast<EyeSetting*>(node->paramContainer()->getParamByName(kEyeSettingName));
}

} // namespace

void EffectEyes::record(KelNodes::NodeGraph* top, QList<KelNodes::Node*> const& nodes)
{
    for (KelNodes::Node* node : nodes) {
        EyeSetting const* eye = eyeSettingOf(top, node);
        if (!eye)
            continue;
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("param"));
        document.appendChild(element);
        eye->store(element, document);
        // A later record() of the same uid replaces the earlier form; uids not among `nodes` keep
        // theirs.
        m_recorded.insert(node->uid(), KelUtils::XmlDocumentWriter::toBytes(document, 1));
    }
}

QHash<int, int> EffectEyes::switchedSince(KelNodes::NodeGraph* top, QList<KelNodes::Node*> const& nodes) const
{
    QHash<int, int> switched;
    for (KelNodes::Node* node : nodes) {
        EyeSetting const* eye = eyeSettingOf(top, node);
        const auto recorded = m_recorded.constFind(node ? node->uid() : -1);
        if (!eye || recorded == m_recorded.cend())
            continue;
        // The recorded state read apart, at the frame the effect is on now: keys give the eye
        // another value at another frame without anybody switching it.
        QDomDocument document;
        document.setContent(*recorded);
        // A clone loads the recorded form, so the live parameter is never touched; a clone of
        // another type or a failed load skips the node.
        const std::unique_ptr<KelUtils::Parameter> copy(eye->clone());
        auto* was = dynamic_cast<EyeSetting*>(copy.get());
        if (!was || was->load(document.documentElement()) != 0)
            continue;
        // Without this the copy could answer at another frame, and a keyed value would read as a
        // switch.
        was->setCurrentFrame(eye->currentFrame());
        const int shown = eye->value(0);
        if (was->value(0) != shown)
            switched.insert(node->uid(), shown);
    }
    return switched;
}

void EffectEyes::putBack(KelNodes::NodeGraph* top, QList<KelNodes::Node*> const& nodes, QHash<int, int> const& switched)
{
    for (KelNodes::Node* node : nodes) {
        const auto it = switched.constFind(node ? node->uid() : -1);
        if (it != switched.cend() && eyeSettingOf(top, node))
            node->paramContainer()->setIntParam(kEyeSettingName, *it, 0);
    }
}
