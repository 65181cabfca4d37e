#pragma once

// The stand-in reader reads while one lives; when it goes, the share answers and the readers it
// held end.

#include "ReadWatchdog.h"
#include "SoundReadTime.h"
#include "StallingShare.h"

#include "io/picture/PictureReader.h"
#include "io/picture/ReaderReaper.h"

#include <QFileInfo>

#include <chrono>
#include <thread>

class ImageReads
{
public:
    // The baseline is taken before any read, so only readers let go during this object's life are
    // waited for.
    explicit ImageReads(StallingShare& share) : m_share(share), m_letGoBefore(ReaderReaper::waiting())
    {
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        PictureReader::setProgram(QFileInfo(self).absolutePath() + QStringLiteral("/vyx-picture-reader-standin"));
        PictureReader::setTimeLimit(soundReadMs);
    }
    ~ImageReads()
    {
        // Answering first lets readers held in the stalled share end; otherwise the loop below
        // would spin until the watchdog fires.
        m_share.answerAgain();
        ReadWatchdog watchdog([] {}, std::chrono::minutes(5));
        while (ReaderReaper::waiting() > m_letGoBefore && !watchdog.fired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
    }
    ImageReads(const ImageReads&) = delete;
    ImageReads& operator=(const ImageReads&) = delete;

private:
    StallingShare& m_share;
    int m_letGoBefore;
};
