// What else a user does in the browser while a share hangs: opening a folder of the share (its
// listing waits, the window does not) or one with a link into it, and working in a local
// folder's details list, which the browser lists with another file model than the share's: the
// views show that model with all they keep (the view chosen, the current file, the file picked
// announced once, the dimensions).

#include "browser/TestHome.h"

#include "browser/HungShareRoads.h"

#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace roads = HungShareRoads;

class BrowserWhileAShareHangsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STALLING_SHARES();
        ASSERT_TRUE(dir.isValid());
        QSettings().remove(QStringLiteral("BrowserLocation"));
        holder = dir.filePath(QStringLiteral("network"));
        share = std::make_unique<StallingShare>(holder, QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        for (const QString& file : roads::photos(share->backingPath(QString()), 12, qRgb(200, 120, 40)))
            onShare << share->filePath(QFileInfo(file).fileName());
        ASSERT_TRUE(QDir().mkpath(share->backingPath(QStringLiteral("sub"))));
        browser = std::make_unique<ImageBrowser>();
        browser->resize(1400, 900);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    }
    void TearDown() override
    {
        // The share answers before the browser goes: nothing of it waits then.
        if (share)
            share->answerAgain();
        browser.reset();
        share.reset();
        for (const QString& name : QDir(documents()).entryList({QStringLiteral("photo*.png")}))
            QFile::remove(QDir(documents()).filePath(name));
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    static QString documents() { return TestHome::homeFolder() + QStringLiteral("/Documents"); }
    void go(const QString& folder) { browser->navigateTo(folder); }
    // The share's folder, listed with its thumbnails while it answers.
    void showShare()
    {
        go(share->folder());
        roads::expectShown(browser.get(), share->folder(), onShare, "the share", {share->filePath("sub")});
    }
    void openDocuments()
    {
        auto* places = browser->findChild<QComboBox*>(QStringLiteral("comboBox"));
        places->setCurrentIndex(places->findData(documents(), Qt::UserRole));
    }
    QTreeView* details() const { return browser->findChild<QTreeView*>(QStringLiteral("imageDetailsView")); }
    QToolButton* button(const char* name) const { return browser->findChild<QToolButton*>(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString holder;
    std::unique_ptr<StallingShare> share;
    QStringList onShare;
    std::unique_ptr<ImageBrowser> browser;
};

TEST_F(BrowserWhileAShareHangsTest, AFolderOfTheShareOpenedHoldsNeitherTheWindowNorALocalFolder)
{
    ASSERT_NO_FATAL_FAILURE(showShare());
    share->stopAnswering();
    const QStringList local = roads::photos(documents(), 30, qRgb(40, 120, 200));
    {
        // Should the window wait for the share, the share answers after a long while, and the
        // test fails instead of hanging.
        ReadWatchdog watchdog([share = share.get()] { share->answerAgain(); }, std::chrono::seconds(60));
        // The share's sub-folder, listed before: shown, its listing waiting for the share.
        roads::doubleClick(browser.get(), share->filePath(QStringLiteral("sub")));
        EXPECT_EQ(browser->currentPath(), share->filePath(QStringLiteral("sub")));
        // Back to the share's folder, its names as they were listed.
        button("btBack")->click();
        EXPECT_EQ(browser->currentPath(), share->folder());
        EXPECT_TRUE(roads::namesShown(browser.get(), share->folder(), onShare + QStringList{share->filePath("sub")}));
        ASSERT_FALSE(watchdog.fired()) << "the window waited for the share";
        openDocuments();
        ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), documents(), local, "a place"));
        ASSERT_FALSE(watchdog.fired()) << "the window waited for the share";
    }
}

// A folder with a link to the share in it (as users reach their NAS from their home): its
// listing looks where the link leads, and waits; other local folders do not.
TEST_F(BrowserWhileAShareHangsTest, AFolderWithALinkIntoTheShareHoldsNoOtherLocalFolder)
{
    const QString linking = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(linking));
    ASSERT_TRUE(QFile::link(share->folder(), QDir(linking).filePath(QStringLiteral("nas"))));
    ASSERT_NO_FATAL_FAILURE(showShare());
    share->stopAnswering();
    go(linking);
    const QStringList local = roads::photos(documents(), 30, qRgb(40, 120, 200));
    openDocuments();
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), documents(), local, "a place"));
}

TEST_F(BrowserWhileAShareHangsTest, TheViewsShowTheModelOfTheFolderShownWithWhatTheyKeep)
{
    button("btDetails")->click();
    ASSERT_TRUE(details()->isVisible());
    ASSERT_NO_FATAL_FAILURE(showShare());
    share->stopAnswering();
    go(holder);
    const QStringList local = roads::photos(documents(), 30, qRgb(40, 120, 200));
    openDocuments();
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(browser.get(), documents(), local, "a place"));

    // The details list is still the view shown, on the model of the folder shown.
    VyxBrowserFileSystemModel* model = browser->fileModel();
    EXPECT_TRUE(details()->isVisible());
    EXPECT_FALSE(roads::stripOf(browser.get())->isVisible());
    ASSERT_EQ(details()->model(), model);
    EXPECT_EQ(model->filePath(details()->rootIndex()), documents());
    // Its dimensions come with the thumbnails.
    const QModelIndex picked = model->index(local[7]);
    ASSERT_TRUE(roads::waitUntil([&] {
        details()->viewport()->repaint();
        return picked.siblingAtColumn(2).data().toString() == QStringLiteral("64 x 48");
    })) << "the details list shows no dimensions";

    // A photo picked is announced once; leaving for the share's holder and coming back keeps it
    // current without announcing it again.
    QSignalSpy announced(browser.get(), &ImageBrowser::currentImageChanged);
    details()->scrollTo(picked);
    QTest::mouseClick(details()->viewport(), Qt::LeftButton, {}, details()->visualRect(picked).center());
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.first().first().toString(), local[7]);
    button("btBack")->click();
    EXPECT_EQ(browser->currentPath(), holder);
    button("btForward")->click();
    ASSERT_EQ(browser->currentPath(), documents());
    EXPECT_EQ(browser->fileModel(), model);
    EXPECT_EQ(details()->currentIndex(), picked);
    EXPECT_EQ(announced.count(), 1);
    const QModelIndex next = model->index(local[8]);
    QTest::mouseClick(details()->viewport(), Qt::LeftButton, {}, details()->visualRect(next).center());
    ASSERT_EQ(announced.count(), 2);
    EXPECT_EQ(announced.last().first().toString(), local[8]);
}

} // namespace
