/*
 * The animation timeline bar: spin boxes, a ruler and player buttons that move a parameter
 * container between frames, set and remove its keys, and play frames from a player thread.
 * setMasterContainer fixes the frame ranges from the master's frame count.
 * selectedContainerChanged and showFramesOnly choose which container the ruler and key buttons act
 * on, and showCurrentFrame copies that container's frame into the current-frame field. Frame moves
 * go through setCurrentFrame, which clamps, calls NodeEditHooks::beforeWrite before writing and
 * tells the core. Key edits sit between beginKeyframeChange and endKeyframeChange, which compare
 * before and after snapshots and hand the before snapshot to a keyframesChanged receiver.
 */
#include "nodeui/KelTimeline.h"

#include "app/KelCore.h"
#include "nodeui/KelParamSnapshot.h"
#include "nodeui/KelTimelineWidget.h"
#include "nodeui/NodeEditHooks.h"
#include "nodes/NodeGraph.h"
#include "nodes/NodeGraphParameterContainer.h"
#include "params/IParameterContainer.h"
#include "style/KelStyleConfig.h"
#include "ui_KelTimeline.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QEvent>
#include <QMetaMethod>
#include <QPalette>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Upper bound of the end-frame and duration fields; kDefaultDuration is what the duration field is
// reset to whenever a master container is set.
constexpr int kMaxEndFrame = 65565;
constexpr int kDefaultDuration = 1000;
// Depth at which the two graph walks below stop descending into nested graphs, which bounds their
// recursion.
constexpr int kTimelineMaxNesting = 64;

// The frames at which the nodes inside a graph (nested graphs' nodes too) that carry keys stand:
// the frames of the animation the picture and the parameter panels show.
void collectKeyedFrames(KelNodes::NodeGraph const* graph, QSet<int>& frames, int depth = 0)
{
    // Graphs nested deeper than the limit add no frames.
    if (depth > kTimelineMaxNesting)
        return;
    for (KelNodes::Node* member : graph->nodes()) {
        // A nested graph's own frame is not collected, only the frames of the keyed nodes inside
        // it.
        if (KelNodes::NodeGraph const* sub = member->toNodeGraph()) {
            collectKeyedFrames(sub, frames, depth + 1);
            continue;
        }
        KelUtils::IParameterContainer const* container = member->paramContainer();
        // Only containers with at least one key count. Example: nodes keyed and standing at 10 and
        // 10, plus an unkeyed node at 3, give the set {10}.
        if (container && !container->keyframes().isEmpty())
            frames.insert(container->currentFrame());
    }
}

// Whether every container inside the graph stands at `frame`.
bool membersStandAt(KelNodes::NodeGraph const* graph, int frame, int depth = 0)
{
    // Past the depth limit the deeper members count as standing at the frame, so they never block
    // the answer.
    if (depth > kTimelineMaxNesting)
        return true;
    for (KelNodes::Node* member : graph->nodes()) {
        KelUtils::IParameterContainer const* container = member->paramContainer();
        // The member's own container is checked before descending, so a nested graph must stand at
        // the frame as well as its members.
        if (container && container->currentFrame() != frame)
            return false;
        KelNodes::NodeGraph const* sub = member->toNodeGraph();
        if (sub && !membersStandAt(sub, frame, depth + 1))
            return false;
    }
    return true;
}

QPixmap timelinePixmap(const char* key)
{
    return KelStyleConfig::instance()->value<QPixmap>(QLatin1String(key));
}

void dressButton(QAbstractButton* button, const char* pixmapKey, QString const& toolTip)
{
    button->setIcon(QIcon(timelinePixmap(pixmapKey)));
    button->setToolTip(toolTip); // own text
}

} // namespace

KelTimeline::KelTimeline(QWidget* parent)
    : QWidget(parent)
    , m_form(new Ui_KelTimeline)
    , m_player(this)
{
    // setupUi must come first: it creates every m_form widget used below.
    m_form->setupUi(this);
    m_form->timeline->setTimeline(this);

    dressButton(m_form->autoAnimationTB, "timelineAutoAnimation", tr("Auto Animation"));
    dressButton(m_form->addKeyframeTB, "timelineAddKeyframe", tr("Add Keyframe"));
    dressButton(m_form->removeKeyframeTB, "timelineRemoveKeyframe", tr("Remove Keyframe"));
    m_form->durationLabel->setPixmap(timelinePixmap("timelineDuration"));
    m_form->firstFrameSB->setToolTip(tr("First frame"));
    m_form->currentFrameSB->setToolTip(tr("Current frame"));
    m_form->endFrameSB->setToolTip(tr("End frame"));
    m_form->durationSB->setToolTip(tr("Animation Length"));
    dressButton(m_form->gotoFirstFrameTB, "timelineGotoStart", tr("Goto First Frame"));
    dressButton(m_form->gotoPrevKeyframeTB, "timelineGotoPrevKey", tr("Goto Previous Keyframe"));
    dressButton(m_form->playBackwardTB, "timelinePlayBackward", tr("Play Backward"));
    dressButton(m_form->stopTB, "timelineStop", tr("Stop"));
    dressButton(m_form->playForwardTB, "timelinePlayForward", tr("Play Forward"));
    dressButton(m_form->gotoNextKeyframeTB, "timelineGotoNextKey", tr("Goto Next Keyframe"));
    dressButton(m_form->gotoEndFrameTB, "timelineGotoEnd", tr("Goto End Frame"));
    dressButton(m_form->playLoopTB, "timelinePlayLoop", tr("Play Loop"));
    dressButton(m_form->playPingPongTB, "timelinePlayPingPong", tr("Play Ping Pong"));
    dressButton(m_form->playOnceTB, "timelinePlayOnce", tr("Play Once"));

    // The group is exclusive and Loop starts checked, so playMode has a mode from the start.
    m_modeGroup = new QButtonGroup(this);
    m_modeGroup->setExclusive(true);
    for (QToolButton* button : {m_form->playLoopTB, m_form->playPingPongTB, m_form->playOnceTB}) {
        button->setCheckable(true);
        m_modeGroup->addButton(button);
    }
    m_form->playLoopTB->setChecked(true);

    // Refreshes the buttons when the thread ends by itself, as in Once mode.
    connect(&m_player, &QThread::finished, this, &KelTimeline::playbackFinished);
    // The player's frames arrive through this signal. They are ignored while frames are being
    // dropped after a stop. The taking flag is saved and restored with exchange, so a nested call
    // keeps the outer value.
    connect(this, &KelTimeline::setCurrentFrameSignal, this, [this](int frame) {
        if (m_droppingPlayerFrames)
            return;
        const bool taking = std::exchange(m_takingPlayerFrame, true);
        setCurrentFrame(frame);
        m_takingPlayerFrame = taking;
    });
    // eventFilter recolours the current-frame field when it is shown.
    m_form->currentFrameSB->installEventFilter(this);
    adjustUI();
}

KelTimeline::~KelTimeline()
{
    // The thread is stopped and joined before the form and the snapshot are freed.
    m_player.stop();
    m_player.wait();
    delete m_keysBefore;
    delete m_form;
}

void KelTimeline::stopPlayback()
{
    m_player.stop();
    m_player.wait();
    // Frames the thread sent before wait returned may still be queued and would move the frame
    // after the stop. Only one reset is posted while dropping is already on.
    if (!m_droppingPlayerFrames) {
        m_droppingPlayerFrames = true;
        // Posted after every frame the thread sent: delivered after them.
        QMetaObject::invokeMethod(this, [this] { m_droppingPlayerFrames = false; }, Qt::QueuedConnection);
    }
    adjustUI();
}

KelTimelineWidget* KelTimeline::ruler() const
{
    return m_form->timeline;
}

// None is returned only when no mode button is checked.
KelTimelinePlayer::Mode KelTimeline::playMode() const
{
    if (m_form->playLoopTB->isChecked())
        return KelTimelinePlayer::Mode::Loop;
    if (m_form->playPingPongTB->isChecked())
        return KelTimelinePlayer::Mode::PingPong;
    if (m_form->playOnceTB->isChecked())
        return KelTimelinePlayer::Mode::Once;
    return KelTimelinePlayer::Mode::None;
}

// Example: a master with 250 frames gives first and current ranges 0..250, an end frame of 250 and
// a duration of 1000. End frame and duration are set with signals blocked, so their value-change
// receivers do not react to the reset.
void KelTimeline::setMasterContainer(KelUtils::IParameterContainer* container)
{
    m_master = container;
    if (container) {
        const int frames = container->numFrames();
        m_form->firstFrameSB->setRange(0, frames);
        m_form->firstFrameSB->setValue(0);
        m_form->currentFrameSB->setRange(0, frames);
        const bool endBlocked = m_form->endFrameSB->blockSignals(true);
        m_form->endFrameSB->setRange(1, kMaxEndFrame);
        m_form->endFrameSB->setValue(frames);
        m_form->endFrameSB->blockSignals(endBlocked);
        const bool durationBlocked = m_form->durationSB->blockSignals(true);
        m_form->durationSB->setRange(1, kMaxEndFrame);
        m_form->durationSB->setValue(kDefaultDuration);
        m_form->durationSB->blockSignals(durationBlocked);
    }
    // The master becomes the selected container, even when it is null. A key change begun on
    // another container is then dropped.
    m_selected = container;
    dropKeyframeChangeOfAnother();
    updateTimeline();
    showCurrentFrame();
}

void KelTimeline::showFramesOnly(KelUtils::IParameterContainer* master)
{
    setMasterContainer(master);
    // With no selection, adjustUI disables every control and setCurrentFrame does nothing, so only
    // the frames show.
    m_selected = nullptr;
    dropKeyframeChangeOfAnother();
    updateTimeline();
    showCurrentFrame();
}

void KelTimeline::selectedContainerChanged(KelUtils::IParameterContainer* container)
{
    // Null falls back to the master.
    m_selected = container ? container : m_master;
    dropKeyframeChangeOfAnother();
    // Runs before showCurrentFrame, so the field shows the frame the graph was brought to.
    bringSelectedGraphToOneFrame();
    updateTimeline();
    showCurrentFrame();
}

void KelTimeline::bringSelectedGraphToOneFrame()
{
    auto* graphContainer = dynamic_cast<KelNodes::NodeGraphParameterContainer*>(m_selected);
    KelNodes::NodeGraph* graph = graphContainer ? graphContainer->graph() : nullptr;
    // The project's root graph holds effects that each keep a frame of their own.
    if (!graph || !graph->parentGraph())
        return;
    // A node moved alone (picked in the graph view) leaves its effect at another frame: the
    // effect takes the frame its animation shows, or, where its keyed nodes disagree, brings
    // them all to its own.
    QSet<int> keyedFrames;
    collectKeyedFrames(graph, keyedFrames);
    // Example: keyed nodes all at 12 give frame 12. Keyed nodes at 12 and 30, or no keyed nodes at
    // all, give the graph container's own frame.
    const int frame = keyedFrames.size() == 1 ? *keyedFrames.cbegin() : graphContainer->currentFrame();
    // Nothing is written when the graph and all of its members already stand at the frame.
    if (graphContainer->currentFrame() == frame && membersStandAt(graph, frame))
        return;
    // beforeWrite comes before each container write, here as in setCurrentFrame and the key edits.
    NodeEditHooks::beforeWrite();
    // Here the graph container's own setCurrentFrame is called, not the base one that
    // KelParamSnapshot uses to leave members where they are.
    graphContainer->setCurrentFrame(frame);
    if (m_core)
        m_core->currentFrameChanged();
}

void KelTimeline::showCurrentFrame()
{
    // The frame the ruler marks and the parameters show: the selected container's, which a
    // loaded project or an export may have moved, not the master's; without keys to show,
    // the master's, which is the frame rendered.
    if (KelUtils::IParameterContainer* shown = m_selected ? m_selected : m_master) {
        // Signals are blocked so the field's own receivers do not react to this mirroring.
        const bool blocked = m_form->currentFrameSB->blockSignals(true);
        m_form->currentFrameSB->setValue(shown->currentFrame());
        m_form->currentFrameSB->blockSignals(blocked);
        m_form->timeline->update();
    }
    adjustUI();
}

void KelTimeline::setCurrentFrame(int frame)
{
    // Both a master and a selection are needed: the master gives the range and the selection is
    // moved.
    if (!m_master || !m_selected)
        return;
    // The containers hold frames 0 .. count - 1; the end frame the ruler, the field and the
    // player reach (the count itself) stands for the last of them, so that the field never
    // shows a frame the containers refused.
    frame = std::clamp(frame, 0, std::max(0, m_master->numFrames() - 1));
    const bool blocked = m_form->currentFrameSB->blockSignals(true);
    m_form->currentFrameSB->setValue(frame);
    m_form->currentFrameSB->blockSignals(blocked);
    if (m_selected) {
        NodeEditHooks::beforeWrite();
        m_selected->setCurrentFrame(frame);
    }
    if (m_core)
        m_core->currentFrameChanged();
    m_form->timeline->update();
    adjustUI();
}

void KelTimeline::updateTimeline()
{
    KelTimelineWidget* ruler = m_form->timeline;
    // The ruler is reset before its scale is applied.
    ruler->reset();
    ruler->applyScaleRule();
    ruler->update();
}

void KelTimeline::adjustUI()
{
    const bool running = m_player.isRunning();
    Ui_KelTimeline* f = m_form;
    // These widgets are enabled only while nothing plays.
    QList<QWidget*> const idleOnly = {f->gotoFirstFrameTB, f->playBackwardTB, f->playForwardTB,
                                      f->gotoEndFrameTB,   f->playLoopTB,     f->playPingPongTB,
                                      f->playOnceTB,       f->firstFrameSB,   f->endFrameSB,
                                      f->currentFrameSB,   f->durationSB};
    // Without a selection everything is disabled, stop included, even while the player runs.
    if (!m_selected) {
        for (QWidget* widget : idleOnly)
            widget->setEnabled(false);
        for (QWidget* widget : {static_cast<QWidget*>(f->gotoPrevKeyframeTB), static_cast<QWidget*>(f->stopTB),
                                static_cast<QWidget*>(f->gotoNextKeyframeTB), static_cast<QWidget*>(f->addKeyframeTB),
                                static_cast<QWidget*>(f->removeKeyframeTB)})
            widget->setEnabled(false);
        return;
    }
    const int current = f->currentFrameSB->value();
    const QList<int> keys = m_selected->keyframes();
    // Example: keys {5, 20} at frame 10 enable add, previous and next, and disable remove.
    const bool atKey = keys.contains(current);
    const bool earlier = std::any_of(keys.begin(), keys.end(), [&](int k) { return k < current; });
    const bool later = std::any_of(keys.begin(), keys.end(), [&](int k) { return k > current; });
    f->addKeyframeTB->setEnabled(!running && !atKey);
    f->removeKeyframeTB->setEnabled(!running && atKey);
    f->gotoPrevKeyframeTB->setEnabled(!running && earlier);
    f->gotoNextKeyframeTB->setEnabled(!running && later);
    f->stopTB->setEnabled(running);
    for (QWidget* widget : idleOnly)
        widget->setEnabled(!running);
}

void KelTimeline::markEdited()
{
    if (m_core)
        m_core->graphEdited();
}

void KelTimeline::on_addKeyframeTB_clicked()
{
    setKeyAtCurrentFrame(true);
}

void KelTimeline::on_removeKeyframeTB_clicked()
{
    setKeyAtCurrentFrame(false);
}

// Shared by the add and remove buttons. When the key already is as asked, only the ruler and the
// buttons refresh.
void KelTimeline::setKeyAtCurrentFrame(bool keyed)
{
    if (!m_selected)
        return;
    const int frame = m_form->currentFrameSB->value();
    if (m_selected->isKeyframe(frame) != keyed) {
        NodeEditHooks::beforeWrite();
        // The before snapshot is taken after beforeWrite and before the container changes.
        beginKeyframeChange();
        // What the container holds afterwards decides, not the result it reports.
        if (keyed)
            m_selected->setKeyframeAt(frame);
        else
            m_selected->deleteKeyframe(frame);
        // True only when the snapshots differ; keyframesEdited then marks the project edited.
        if (endKeyframeChange()) {
            keyframesEdited();
            return;
        }
    }
    m_form->timeline->update();
    adjustUI();
}

void KelTimeline::keyframesEdited()
{
    markEdited();
    m_form->timeline->update();
    adjustUI();
}

void KelTimeline::beginKeyframeChange()
{
    // Replaces any snapshot left over from an earlier change.
    delete m_keysBefore;
    m_changingKeysOf = m_selected;
    m_keysBefore = KelParamSnapshot::store(m_selected);
}

void KelTimeline::dropKeyframeChangeOfAnother()
{
    // The container a drag began on may be freed with its project by now: never read again.
    if (!m_changingKeysOf || m_changingKeysOf == m_selected)
        return;
    // The snapshot is freed here because no end call will follow for that container.
    delete m_keysBefore;
    m_keysBefore = nullptr;
    m_changingKeysOf = nullptr;
}

bool KelTimeline::endKeyframeChange()
{
    // Members are cleared before anything is emitted, so a call made from a receiver finds no
    // pending change.
    QBuffer* before = m_keysBefore;
    m_keysBefore = nullptr;
    KelUtils::IParameterContainer* container = m_changingKeysOf;
    m_changingKeysOf = nullptr;
    // The after snapshot is always freed here. A null container gives null snapshots, and changed
    // stays false.
    const std::unique_ptr<QBuffer> after(KelParamSnapshot::store(container));
    // The two snapshots are compared byte for byte.
    const bool changed = before && after && before->data() != after->data();
    // Without a receiver nobody would own the snapshot.
    if (changed && isSignalConnected(QMetaMethod::fromSignal(&KelTimeline::keyframesChanged)))
        emit keyframesChanged(container, before);
    else
        delete before;
    // Without a receiver, the before snapshot is deleted here.
    return changed;
}

void KelTimeline::on_gotoFirstFrameTB_clicked()
{
    setCurrentFrame(m_form->firstFrameSB->value());
}

void KelTimeline::on_gotoEndFrameTB_clicked()
{
    // The end field holds the frame count; setCurrentFrame turns it into the last frame.
    setCurrentFrame(m_form->endFrameSB->value());
}

void KelTimeline::on_gotoNextKeyframeTB_clicked()
{
    if (!m_selected)
        return;
    const int current = m_form->currentFrameSB->value();
    // 999999 marks "none found": a key at or above it is never reached.
    int next = 999999;
    for (int key : m_selected->keyframes()) {
        if (key > current && key < next)
            next = key;
    }
    if (next != 999999)
        setCurrentFrame(next);
}

void KelTimeline::on_gotoPrevKeyframeTB_clicked()
{
    if (!m_selected)
        return;
    const int current = m_form->currentFrameSB->value();
    // -1 marks "none found", so key 0 can be picked but a key below 0 never is.
    int previous = -1;
    for (int key : m_selected->keyframes()) {
        if (key < current && key > previous)
            previous = key;
    }
    if (previous != -1)
        setCurrentFrame(previous);
}

void KelTimeline::on_currentFrameSB_editingFinished()
{
    // The core can ask for focus-out edits to be ignored.
    if (m_core && m_core->blockFocusOutEvents())
        return;
    // Through the one road that clamps, moves the selected container and tells the core.
    setCurrentFrame(m_form->currentFrameSB->value());
}

void KelTimeline::on_endFrameSB_editingFinished()
{
    if (m_core && m_core->blockFocusOutEvents())
        return;
    if (!m_master)
        return;
    const int frames = m_form->endFrameSB->value();
    // The master is written only when the count changed, and only then is the project marked
    // edited.
    if (frames != m_master->numFrames()) {
        NodeEditHooks::beforeWrite();
        m_master->setNumFrames(frames);
        markEdited();
    }
    updateTimeline();
    // The ranges follow the count the master holds after the write, not the typed value.
    const int count = m_master->numFrames();
    m_form->firstFrameSB->setRange(0, count);
    m_form->currentFrameSB->setRange(0, count);
}

void KelTimeline::play(bool forwards)
{
    // A press while playing is ignored.
    if (m_player.isRunning())
        return;
    KelTimelinePlayer::Settings settings;
    settings.first = m_form->firstFrameSB->value();
    settings.end = m_form->endFrameSB->value();
    settings.duration = m_form->durationSB->value();
    settings.mode = playMode();
    settings.forwards = forwards;
    m_player.play(settings);
    adjustUI();
}

void KelTimeline::on_playForwardTB_clicked()
{
    play(true);
}

void KelTimeline::on_playBackwardTB_clicked()
{
    play(false);
}

void KelTimeline::on_stopTB_clicked()
{
    // Unlike stopPlayback, this neither waits nor drops queued frames. The buttons may still show
    // a running player until playbackFinished runs.
    m_player.stop();
    adjustUI();
}

void KelTimeline::playbackFinished()
{
    adjustUI();
}

bool KelTimeline::eventFilter(QObject* watched, QEvent* event)
{
    auto* spinBox = qobject_cast<QAbstractSpinBox*>(watched);
    // On Show, the field takes its text colour from the style config. Returning true keeps that
    // Show event from the spin box.
    if (spinBox && event->type() == QEvent::Show) {
        QPalette palette = spinBox->palette();
        palette.setColor(QPalette::Text,
                         KelStyleConfig::instance()->value<QColor>(
                             QStringLiteral("KelTimeline.currentFrameColor")));
        spinBox->setPalette(palette);
        return true;
    }
    // All other events pass on unchanged.
    return false;
}
