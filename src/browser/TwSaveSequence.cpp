/*
 * Exports a range of the root graph's frames as numbered PNG files, one render at a time, and
 * lists a thumbnail of each frame written. The render button saves the user's frames in
 * m_usersFrames, moves to the first frame and starts the core. Each render the core finishes
 * reaches renderingHasFinished, which writes the file, steps the frame and schedules the next
 * start through the event loop. Cancel only clears m_rendering, so the export ends when the render
 * under way reports back. finishExport and the destructor both put the user's frames back through
 * restoreUsersFrame.
 */
#include "browser/TwSaveSequence.h"

#include "ui_SaveSequence.h"

#include "app/PlainTextWidgets.h"
#include "app/Renderer.h"
#include "app/ShownText.h"
#include "app/TwCore.h"
#include "app/UserFileWriter.h"
#include "effects/VyxNodeGraph.h"
#include "nodes/NodeGraph.h"

#include <QDir>
#include <QFileDialog>
#include <QImageWriter>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The folder is stored on every edit and whenever one is chosen in the dialog; the name is stored
// on every edit.
const QString sequenceLocationKey = QStringLiteral("lastSequenceLocation");
const QString fileNameKey = QStringLiteral("lastSequenceFilename");

} // namespace

TwSaveSequence::TwSaveSequence(QWidget* parent, TwCore* core)
    : QDialog(parent), m_ui(new Ui::SaveSequence), m_core(core)
{
    m_ui->setupUi(this);
    QSettings settings;
    // An empty field would write into the working folder: start from the pictures folder.
    QString folder = settings.value(sequenceLocationKey).toString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    m_ui->directoryEdit->setText(folder); // plain field
    // plain field
    m_ui->fileNameEdit->setText(settings.contains(fileNameKey) ? settings.value(fileNameKey).toString()
                                                               : tr("Sequence_"));

    // The spin boxes count from 1 and the container from 0, so the export starts at container
    // frame from - 1 and the label shows currentFrame() + 1. With 48 frames both boxes run 1..48,
    // and the whole animation is the default range.
    const int frames = m_core->rootGraph()->paramContainer()->numFrames();
    m_ui->fromSpinBox->setRange(1, frames);
    m_ui->fromSpinBox->setValue(1);
    m_ui->toSpinBox->setRange(1, frames);
    m_ui->toSpinBox->setValue(frames);

    m_ui->listWidget->setViewMode(QListView::IconMode);
    m_ui->listWidget->setIconSize(QSize(120, 80));
    m_ui->listWidget->setSpacing(5);
    m_ui->listWidget->setWrapping(false);

    adjustUI();
    // Every render the core finishes arrives here, including the one restoreUsersFrame starts;
    // with m_rendering false it goes to finishExport, which finds no saved frames and returns.
    connect(m_core, &TwCore::finished, this, &TwSaveSequence::renderingHasFinished);
}

TwSaveSequence::~TwSaveSequence()
{
    // Closed in the middle of an export: the user's frame comes back all the same.
    restoreUsersFrame();
    delete m_ui;
}

void TwSaveSequence::adjustUI()
{
    // While rendering, the folder, name and range fields are disabled, so the values framePath
    // reads stay the same for the whole export.
    m_ui->renderButton->setEnabled(!m_rendering);
    m_ui->renderingText->show();
    m_ui->renderingLabel->setVisible(m_rendering);
    for (QWidget* widget : {static_cast<QWidget*>(m_ui->directoryLabel), static_cast<QWidget*>(m_ui->directoryEdit),
                            static_cast<QWidget*>(m_ui->directoryPushButton), static_cast<QWidget*>(m_ui->fileNameLabel),
                            static_cast<QWidget*>(m_ui->fileNameEdit), static_cast<QWidget*>(m_ui->frameRangeLabel),
                            static_cast<QWidget*>(m_ui->fromSpinBox), static_cast<QWidget*>(m_ui->toSpinBox)})
        widget->setEnabled(!m_rendering);
}

int TwSaveSequence::currentFrame() const
{
    return m_core->rootGraph()->paramContainer()->currentFrame();
}

void TwSaveSequence::setCurrentFrame(int frame)
{
    // The render thread reads the frame.
    m_core->cancelRender();
    m_core->rootGraph()->paramContainer()->setCurrentFrame(frame);
}

QString TwSaveSequence::framePath(int counter) const
{
    // The counter is the number of frames written plus one, not the frame number, so files are
    // numbered from 1 whatever the range starts at. For example, "/tmp/out", "Sequence_" and 7
    // give "/tmp/out/Sequence_00007.png". The width of 5 is a minimum, so 100000 gets six digits.
    const QString folder = QDir(m_ui->directoryEdit->text()).absolutePath();
    return QDir(folder).filePath(m_ui->fileNameEdit->text() + QStringLiteral("%1").arg(counter, 5, 10, QLatin1Char('0'))
                                 + QStringLiteral(".png"));
}

void TwSaveSequence::on_renderButton_clicked()
{
    const int from = m_ui->fromSpinBox->value();
    const int to = m_ui->toSpinBox->value();
    // m_usersFrames still set means an export's frames are not yet restored; in that case, and for
    // an inverted range or an export under way, nothing happens.
    if (from > to || m_rendering || m_usersFrames)
        return;
    // A relative folder would count from the program's working folder.
    const QString folder = m_ui->directoryEdit->text();
    if (folder.trimmed().isEmpty() || !QDir::isAbsolutePath(folder)) {
        PlainTextWidgets::showMessage(QMessageBox::Warning, this, windowTitle(),
                                      folder.trimmed().isEmpty()
                                          ? tr("Choose the directory the frames are saved in.")
                                          : tr("The directory \"%1\" is not a full path. Choose the "
                                               "directory the frames are saved in.")
                                                .arg(folder));
        return;
    }
    // The user's frames are saved before any frame is changed. m_usersFrames stays set until
    // restoreUsersFrame, and finishExport uses it to tell an export that really began.
    m_usersFrames.emplace(m_core->rootGraph());
    m_ui->summaryLabel->clear();
    m_ui->cancelButton->setText(tr("Cancel"));
    m_rendering = true;
    m_framesToRender = to - from + 1;
    m_framesDone = 0;
    m_ui->progressBar->setMaximum(m_framesToRender);
    m_ui->progressBar->setValue(0);
    m_ui->listWidget->clear();
    // Container frame from - 1 is the frame the user numbered `from`: a range starting at 3
    // renders container frame 2 first, labelled 3.
    setCurrentFrame(from - 1);
    adjustUI();
    renderNextFrame();
}

void TwSaveSequence::renderNextFrame()
{
    // Cancelled while this start waited in the event loop.
    if (!m_rendering) {
        finishExport();
        return;
    }
    m_ui->renderingLabel->setText(QString::number(currentFrame() + 1));
    m_core->start();
}

void TwSaveSequence::stopWithWarning(QString const& text)
{
    finishExport();
    PlainTextWidgets::showMessage(QMessageBox::Warning, this, windowTitle(), text);
}

void TwSaveSequence::finishExport()
{
    m_rendering = false;
    // m_framesDone counts files actually written, so an export that was stopped or cancelled
    // reports only those.
    const bool exported = m_usersFrames.has_value();
    restoreUsersFrame();
    adjustUI();
    if (!exported)
        return;
    const QString folder = QDir::toNativeSeparators(QDir(m_ui->directoryEdit->text()).absolutePath());
    const QString summary = m_framesDone == 1 ? tr("1 frame written to %1").arg(folder)
                                              : tr("%1 frames written to %2").arg(m_framesDone).arg(folder);
    PlainTextWidgets::setText(m_ui->summaryLabel, summary, ShownText::charsNamingPaths(1));
    m_ui->cancelButton->setText(tr("Close"));
}

void TwSaveSequence::restoreUsersFrame()
{
    // After a restore there is nothing left to do, so the destructor's call after finishExport
    // does nothing.
    if (!m_usersFrames)
        return;
    // The render thread reads the frames.
    m_core->cancelRender();
    m_usersFrames->restore(m_core->rootGraph());
    m_usersFrames.reset();
    // The result and the preview show the user's frame again (Save Image saves it).
    m_core->start();
}

void TwSaveSequence::renderingHasFinished()
{
    if (!m_rendering) {
        // A cancelled export ends with the frame that was still on its way.
        finishExport();
        return;
    }
    // This is taken before m_framesDone is incremented: the first frame written gets counter 1.
    const QString path = framePath(m_framesDone + 1);
    const int frame = currentFrame() + 1;
    if (!m_core->renderer()->completedSucceeded()) {
        QString reason = m_core->renderer()->failureReason();
        // An empty failure reason is reported as a cancelled render.
        if (reason.isEmpty())
            reason = tr("the render was canceled");
        stopWithWarning(tr("Frame %1 could not be rendered; %2 was not written.\n%3")
                            .arg(QString::number(frame), QDir::toNativeSeparators(path), ShownText::bounded(reason)));
        return;
    }
    QImage const& result = *m_core->resultImage();

    QString reason;
    if (!UserFileWriter::writeImage(path, result, "png", -1, &reason)) {
        stopWithWarning(tr("Could not save %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }

    // Aspect is ignored so each icon fills the 120 x 80 icon size set on the list.
    const QImage thumbnail = result.scaled(120, 80, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), tr("Frame") + QLatin1Char(' ') + QString::number(frame));
    item->setTextAlignment(Qt::AlignCenter);
    // Items are only enabled, so frames in the list can't be selected.
    item->setFlags(Qt::ItemIsEnabled);
    m_ui->listWidget->addItem(item);

    ++m_framesDone;
    m_ui->progressBar->setValue(m_framesDone);
    // A range of 3..5 sets m_framesToRender to 3; after the third write m_framesDone is 3 and the
    // export finishes.
    if (m_framesDone < m_framesToRender) {
        setCurrentFrame(currentFrame() + 1);
        // From the event loop: a cancel of the export that came meanwhile is seen first.
        QTimer::singleShot(0, this, &TwSaveSequence::renderNextFrame);
    } else {
        finishExport();
    }
}

void TwSaveSequence::on_cancelButton_clicked()
{
    // The render under way still finishes; renderingHasFinished or renderNextFrame then sees the
    // cleared flag and calls finishExport.
    if (m_rendering) {
        m_rendering = false;
        return;
    }
    close();
}

void TwSaveSequence::on_directoryEdit_textEdited(QString text)
{
    // textEdited fires only for the user's edits, not for setText, so filling the fields in the
    // constructor stores nothing.
    QSettings().setValue(sequenceLocationKey, text);
}

void TwSaveSequence::on_fileNameEdit_textEdited(QString text)
{
    QSettings().setValue(fileNameKey, text);
}

void TwSaveSequence::on_directoryPushButton_clicked()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Choose Export Directory"), m_ui->directoryEdit->text(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty string means the dialog was cancelled; the field keeps its text.
    if (folder.isEmpty())
        return;
    QSettings().setValue(sequenceLocationKey, folder);
    m_ui->directoryEdit->setText(folder); // plain field
}
