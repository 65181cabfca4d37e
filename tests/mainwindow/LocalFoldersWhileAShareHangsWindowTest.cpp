// The browser in the main window: a local folder of photos shows its names and thumbnails on
// every road while a share hangs (see browser/HungShareRoads.h), and closing the window does not
// wait for the share. The window's places are folders of the test's own (its user folders named
// in the test's configuration), never the user's.

#include "MainWindowFixture.h"

#include "browser/HungShareRoads.h"
#include "mainwindow/TwMainWindow.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HungShareRoads::Road;
using namespace MainWindowTest;

class LocalFoldersWhileAShareHangsInTheWindowTest : public MainWindowFixture, public ::testing::WithParamInterface<Road>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        pictures = home.filePath(QStringLiteral("Pictures"));
        const QString documents = home.filePath(QStringLiteral("Documents"));
        ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(documents));
        userDirs = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/user-dirs.dirs");
        ASSERT_FALSE(QFile::exists(userDirs)) << "the test's configuration names user folders already";
        QFile dirs(userDirs);
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        const QString named = QStringLiteral("XDG_PICTURES_DIR=\"%1\"\nXDG_DOCUMENTS_DIR=\"%2\"\n");
        dirs.write(named.arg(pictures, documents).toUtf8());
        dirs.close();
        ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures);
        QSettings().setValue(QStringLiteral("BrowserLocation"), pictures);
        MainWindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(showWindow());
        walk = std::make_unique<HungShareRoads::Walk>(
            GetParam(), HungShareRoads::Host{[this] { return window->imageBrowser(); },
                                             [this] {
                                                 settle();
                                                 discardProject();
                                                 window.reset();
                                             },
                                             [this] {
                                                 window = std::make_unique<TwMainWindow>(nullptr);
                                                 settle();
                                                 showWindow();
                                             },
                                             pictures, documents});
    }
    void TearDown() override
    {
        // The share answers before the window goes: nothing of it waits then.
        if (walk)
            walk->answerAgain();
        MainWindowFixture::TearDown();
        walk.reset();
        QFile::remove(userDirs);
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    QTemporaryDir home;
    QString pictures;
    QString userDirs;
    std::unique_ptr<HungShareRoads::Walk> walk;
};

TEST_P(LocalFoldersWhileAShareHangsInTheWindowTest, ShowTheirNamesAndThumbnails)
{
    walk->run(false);
}

TEST_P(LocalFoldersWhileAShareHangsInTheWindowTest, ShowTheirNamesAndThumbnailsOnceAnotherShareIsMountedAtItsFolder)
{
    walk->run(true);
}

INSTANTIATE_TEST_SUITE_P(Roads, LocalFoldersWhileAShareHangsInTheWindowTest, HungShareRoads::allRoads,
                         HungShareRoads::roadName);

} // namespace
