// Folders of more links than a folder change once walked on the window's thread (a photo archive
// whose every file is a link), as a user goes through them: those visited cost a later change
// between plain folders nothing, such a folder shown lists the photos saved into it, and links
// whose targets are paths of thousands of steps cost a change no more than a listing.

#include "browser/TestHome.h"

#include "browser/AwaitedFolders.h"
#include "browser/ListingLane.h"
#include "browser/HungShareRoads.h"

#include <QPointer>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

namespace roads = HungShareRoads;
namespace awaited = AwaitedFolders;

// More links than a folder change once walked on the window's thread.
constexpr int linksWalked = 64;

class LinkFoldersVisitedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("BrowserLocation"));
        ASSERT_TRUE(m_dir.isValid());
        m_objects = m_dir.filePath(QStringLiteral("objects"));
        m_target = roads::photos(m_objects, 1, qRgb(200, 120, 40)).first();
    }
    void TearDown() override { QSettings().remove(QStringLiteral("BrowserLocation")); }

    // A folder of `count` links to a photo.
    QString linkFolder(const QString& name, int count)
    {
        const QString folder = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(QFile::link(m_target, QDir(folder).filePath(QStringLiteral("p%1.png").arg(i))));
        return folder;
    }

    void startBrowser()
    {
        m_browser = std::make_unique<ImageBrowser>();
        m_browser->resize(1400, 900);
        m_browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_browser.get()));
    }

    // Goes to the folder and waits until the views list it; the listings begun on the way.
    quint64 go(const QString& folder)
    {
        const quint64 before = ListingLane::listingsBegun();
        m_browser->navigateTo(folder);
        EXPECT_TRUE(awaited::windowAnswers());
        EXPECT_TRUE(roads::waitUntil([&] {
            return awaited::listing(m_browser.get(), folder)
                   && m_browser->fileModel()->state() == VyxBrowserFileSystemModel::State::Listed;
        })) << qPrintable(folder);
        return ListingLane::listingsBegun() - before;
    }

    QTemporaryDir m_dir;
    QString m_objects;
    QString m_target;
    std::unique_ptr<ImageBrowser> m_browser;
};

TEST_F(LinkFoldersVisitedTest, ThirtyFoldersOfLinksVisitedAddNothingToAChangeBetweenPlainFolders)
{
    const QString a = m_dir.filePath(QStringLiteral("a"));
    const QString b = m_dir.filePath(QStringLiteral("b"));
    const QStringList inA = roads::photos(a, 2, qRgb(40, 120, 200));
    const QStringList inB = roads::photos(b, 2, qRgb(120, 200, 40));
    QStringList archives;
    for (int i = 0; i < 30; ++i)
        archives << linkFolder(QStringLiteral("archive%1").arg(i), linksWalked + 1);
    ASSERT_NO_FATAL_FAILURE(startBrowser());

    go(a);
    go(b);
    const quint64 plain = go(a);
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(m_browser.get(), a, inA, "a plain folder"));
    for (const QString& archive : std::as_const(archives))
        go(archive);
    go(b);
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(m_browser.get(), b, inB, "a plain folder after the archives"));

    EXPECT_LE(go(a), plain) << "from one plain folder to another";
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(m_browser.get(), a, inA, "a plain folder after the archives"));
    EXPECT_LE(go(b), plain) << "and back";
}

// Nothing of a folder of links is kept once it is left: the one model lists the folder shown.
TEST_F(LinkFoldersVisitedTest, TheModelOfAFolderOfLinksIsLetGoOfOnceLeft)
{
    const QString archive = linkFolder(QStringLiteral("archive"), linksWalked + 1);
    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    const QStringList inPlain = roads::photos(plain, 2, qRgb(40, 120, 200));
    ASSERT_NO_FATAL_FAILURE(startBrowser());
    const QPointer<VyxBrowserFileSystemModel> model = m_browser->fileModel();

    go(archive);
    go(plain);
    EXPECT_EQ(m_browser->fileModel(), model.data());
    EXPECT_EQ(model->rootPath(), plain);
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(m_browser.get(), plain, inPlain, "the folder left to"));
    EXPECT_EQ(model->rowCount(model->index(plain)), inPlain.size());
}

TEST_F(LinkFoldersVisitedTest, PhotosSavedIntoAFolderOfLinksShownAppear)
{
    const QString archive = linkFolder(QStringLiteral("archive"), linksWalked + 1);
    const QString other = m_dir.filePath(QStringLiteral("other"));
    roads::photos(other, 1, qRgb(40, 120, 200));
    ASSERT_NO_FATAL_FAILURE(startBrowser());

    go(archive);
    // Whatever the browser looks at before it shows the folder has come back.
    ASSERT_TRUE(roads::waitUntil([&] { return m_browser->waitWords().isEmpty(); }));
    ASSERT_TRUE(roads::namesShown(m_browser.get(), archive, {}));
    const QStringList saved = roads::photos(archive, 3, qRgb(90, 200, 40));
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(m_browser.get(), archive, saved, "photos saved while it is shown"));

    // Left and come back to, it shows what was saved while it was not.
    go(other);
    const QStringList later = roads::photos(archive, 5, qRgb(200, 40, 90));
    go(archive);
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(m_browser.get(), archive, later, "photos saved while it was left"));
}

TEST_F(LinkFoldersVisitedTest, AChangeIntoAFolderOfLinksWithTargetsOfThousandsOfStepsWalksFewSteps)
{
    // "step" leads back to its own folder: every link's target names it thousands of times before
    // the photo, as far as a link's text may (more links than the kernel follows for one name).
    const QString step = QDir(m_objects).filePath(QStringLiteral("step"));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), step));
    QString target = step;
    while (target.size() + 6 + QFileInfo(m_target).fileName().size() < 4000)
        target += QStringLiteral("/step");
    target += QLatin1Char('/') + QFileInfo(m_target).fileName();
    const QString archive = m_dir.filePath(QStringLiteral("archive"));
    ASSERT_TRUE(QDir().mkpath(archive));
    for (int i = 0; i < linksWalked; ++i)
        ASSERT_TRUE(QFile::link(target, QDir(archive).filePath(QStringLiteral("p%1.png").arg(i))));
    const QString other = m_dir.filePath(QStringLiteral("other"));
    const QStringList inOther = roads::photos(other, 2, qRgb(40, 120, 200));
    ASSERT_NO_FATAL_FAILURE(startBrowser());

    // A listing or so a change: far fewer than the links' steps.
    constexpr quint64 bound = linksWalked * 64;
    quint64 before = ListingLane::listingsBegun();
    go(archive);
    EXPECT_LT(ListingLane::listingsBegun() - before, bound) << "going in";
    before = ListingLane::listingsBegun();
    go(other);
    EXPECT_LT(ListingLane::listingsBegun() - before, bound) << "going out";
    ASSERT_NO_FATAL_FAILURE(roads::expectShown(m_browser.get(), other, inOther, "the folder left to"));
}

} // namespace
