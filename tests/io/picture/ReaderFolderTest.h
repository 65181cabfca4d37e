#pragma once

#include "io/picture/ImageLibrary.h"
#include "io/picture/PictureReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Pictures written into a folder of the test's own, read through the reader beside the tests with
// its own time limit, and through the image library in the test's process.
class ReaderFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PictureReader::setProgram(QString());
        PictureReader::setTimeLimit(0);
        ImageLibrary::initialise();
    }
    void TearDown() override { ImageLibrary::exit(); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};
