// The path field names the folder shown, relative to its place, whichever road led there and
// whichever of the browser's file models lists it: a network share in the home folder was listed
// (its folder, and the folder it is mounted in), answering or stopped, and each road comes back
// to a folder that its model had shown before, so that its model's root does not change again.

#include "browser/TestHome.h"

#include "browser/HungShareRoads.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

using HungShareRoads::Road;

class PathFieldTest : public ::testing::TestWithParam<std::tuple<Road, bool>>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STALLING_SHARES();
        QSettings().remove(QStringLiteral("BrowserLocation"));
        home = TestHome::homeFolder();
        ASSERT_TRUE(network.isValid());
        holderName = QFileInfo(network.path()).fileName();
        share = std::make_unique<StallingShare>(network.path(), QStringLiteral("nas"));
        ASSERT_TRUE(share->ready()) << qPrintable(share->whyNot());
        nas = QDir(network.path()).filePath(QStringLiteral("nas"));
        local = QDir(network.path()).filePath(QStringLiteral("local"));
        ASSERT_TRUE(QDir().mkpath(local));
        HungShareRoads::photos(share->backingPath(QString()), 3, qRgb(200, 120, 40));
        start();
    }
    void TearDown() override
    {
        HungShareRoads::closeOnceAnswering(share, browser);
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    void start()
    {
        ASSERT_TRUE(HungShareRoads::shown(browser));
    }

    Road road() const { return std::get<0>(GetParam()); }
    bool hung() const { return std::get<1>(GetParam()); }
    QString field() const { return browser->findChild<QLineEdit*>(QStringLiteral("lePath"))->text(); }
    QComboBox* places() const { return browser->findChild<QComboBox*>(QStringLiteral("comboBox")); }
    QToolButton* button(const char* name) const { return browser->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // A folder of the home folder (the place the share's folders belong to), as the field names it.
    QString underHome(const QString& name) const { return QStringLiteral("/%1/%2").arg(holderName, name); }

    // The views show `folder`, listed by the browser's model of it, and the field names it so.
    void expectField(const QString& folder, const QString& text, const char* what)
    {
        QListView* strip = HungShareRoads::stripOf(browser.get());
        ASSERT_TRUE(HungShareRoads::waitUntil([&] {
            return browser->currentPath() == folder && strip->model() == browser->fileModel()
                && browser->fileModel()->filePath(strip->rootIndex()) == folder && field() == text;
        })) << what << ": the field says \"" << qPrintable(field()) << "\" of " << qPrintable(browser->currentPath())
            << ", not \"" << qPrintable(text) << "\" of " << qPrintable(folder);
    }
    // The folder's names listed (while the share answers: a folder it is in waits after).
    void expectNames(const QString& folder, const QStringList& names, const char* what)
    {
        ASSERT_TRUE(HungShareRoads::waitUntil([&] { return HungShareRoads::namesShown(browser.get(), folder, names); }))
            << what << ": the names of " << qPrintable(folder) << " did not come";
    }

    void choosePlace(const QString& path)
    {
        const int row = places()->findData(path, Qt::UserRole);
        ASSERT_GE(row, 0) << qPrintable(path);
        places()->setCurrentIndex(row);
    }

    // The share's folder shown, then the folder it is mounted in, the share answering or, with
    // `hung`, stopped first.
    void listTheShare()
    {
        browser->navigateTo(nas);
        ASSERT_NO_FATAL_FAILURE(expectField(nas, underHome(QStringLiteral("nas")), "the share"));
        ASSERT_NO_FATAL_FAILURE(expectNames(nas, {QStringLiteral("photo000.png"), QStringLiteral("photo001.png"),
                                                  QStringLiteral("photo002.png")},
                                            "the share"));
        if (hung())
            share->stopAnswering();
        browser->navigateTo(network.path());
        ASSERT_NO_FATAL_FAILURE(expectField(network.path(), QStringLiteral("/") + holderName, "the share's holder"));
        // Its listing never looks into the share: listed whether the share answers or not.
        ASSERT_NO_FATAL_FAILURE(expectNames(network.path(), {nas, local}, "the share's holder"));
    }

    QString home;
    QTemporaryDir network{TestHome::homeFolder() + QStringLiteral("/network-XXXXXX")};
    QString holderName;
    QString nas;
    QString local;
    std::unique_ptr<StallingShare> share;
    std::unique_ptr<ImageBrowser> browser;
};

TEST_P(PathFieldTest, NamesTheFolderShown)
{
    const QString documents = home + QStringLiteral("/Documents");
    // At the start the field names the pictures folder in the home folder.
    ASSERT_NO_FATAL_FAILURE(expectField(TestHome::picturesFolder(), QStringLiteral("/Pictures"), "the start"));
    switch (road()) {
    case Road::Places:
        ASSERT_NO_FATAL_FAILURE(choosePlace(documents));
        ASSERT_NO_FATAL_FAILURE(expectField(documents, QString(), "a place"));
        ASSERT_NO_FATAL_FAILURE(listTheShare());
        ASSERT_NO_FATAL_FAILURE(choosePlace(documents));
        ASSERT_NO_FATAL_FAILURE(expectField(documents, QString(), "the place again"));
        EXPECT_EQ(places()->currentData(Qt::UserRole).toString(), documents);
        ASSERT_NO_FATAL_FAILURE(choosePlace(TestHome::picturesFolder()));
        ASSERT_NO_FATAL_FAILURE(expectField(TestHome::picturesFolder(), QString(), "another place"));
        break;
    case Road::Up:
        ASSERT_NO_FATAL_FAILURE(listTheShare());
        browser->navigateTo(local);
        ASSERT_NO_FATAL_FAILURE(expectField(local, underHome(QStringLiteral("local")), "a local folder"));
        // Up from a local folder to the folder the share is mounted in, as its model showed it.
        button("upButton")->click();
        ASSERT_NO_FATAL_FAILURE(expectField(network.path(), QStringLiteral("/") + holderName, "Up"));
        break;
    case Road::DoubleClick: {
        ASSERT_NO_FATAL_FAILURE(listTheShare());
        browser->navigateTo(home);
        ASSERT_NO_FATAL_FAILURE(expectField(home, QString(), "the home folder"));
        ASSERT_TRUE(HungShareRoads::waitUntil([&] { return browser->fileModel()->index(network.path()).isValid(); }))
            << "the home folder does not list the share's holder";
        // Into the folder the share is mounted in, as its model showed it.
        HungShareRoads::doubleClick(browser.get(), network.path());
        ASSERT_NO_FATAL_FAILURE(expectField(network.path(), QStringLiteral("/") + holderName, "a double-click"));
        break;
    }
    case Road::BackForward:
        browser->navigateTo(local);
        ASSERT_NO_FATAL_FAILURE(expectField(local, underHome(QStringLiteral("local")), "a local folder"));
        ASSERT_NO_FATAL_FAILURE(listTheShare());
        button("btBack")->click();
        ASSERT_NO_FATAL_FAILURE(expectField(nas, underHome(QStringLiteral("nas")), "Back to the share"));
        button("btBack")->click();
        ASSERT_NO_FATAL_FAILURE(expectField(local, underHome(QStringLiteral("local")), "Back to a local folder"));
        button("btForward")->click();
        ASSERT_NO_FATAL_FAILURE(expectField(nas, underHome(QStringLiteral("nas")), "Forward to the share"));
        button("btForward")->click();
        ASSERT_NO_FATAL_FAILURE(expectField(network.path(), QStringLiteral("/") + holderName, "Forward"));
        button("btBack")->click();
        button("btBack")->click();
        ASSERT_NO_FATAL_FAILURE(expectField(local, underHome(QStringLiteral("local")), "Back twice"));
        button("btBack")->click();
        ASSERT_NO_FATAL_FAILURE(expectField(TestHome::picturesFolder(), QStringLiteral("/Pictures"), "Back to the start"));
        break;
    case Road::StartUp: {
        ASSERT_NO_FATAL_FAILURE(listTheShare());
        {
            // Should closing wait for the share, the share answers after a long while, and the
            // test fails instead of hanging.
            ReadWatchdog watchdog([share = share.get()] { share->answerAgain(); }, std::chrono::seconds(60));
            browser.reset();
            ASSERT_FALSE(watchdog.fired()) << "closing the browser waited for the share";
        }
        QSettings().setValue(QStringLiteral("BrowserLocation"), local);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(expectField(local, underHome(QStringLiteral("local")), "the folder remembered"));
        break;
    }
    }
}

// Two shares in the folder of the share: four models (local folders, each share, and the folder
// that holds both, whose listing asks both), each coming back to a folder it showed before.
TEST(PathFieldAcrossModelsTest, NamesTheFolderShownWhicheverModelListsIt)
{
    SKIP_WITHOUT_STALLING_SHARES();
    QSettings().remove(QStringLiteral("BrowserLocation"));
    QTemporaryDir network(TestHome::homeFolder() + QStringLiteral("/network-XXXXXX"));
    ASSERT_TRUE(network.isValid());
    const QString holder = QStringLiteral("/") + QFileInfo(network.path()).fileName();
    StallingShare first(network.path(), QStringLiteral("nas"));
    ASSERT_TRUE(first.ready()) << qPrintable(first.whyNot());
    StallingShare second(network.path(), QStringLiteral("backup"));
    ASSERT_TRUE(second.ready()) << qPrintable(second.whyNot());
    const QString local = QDir(network.path()).filePath(QStringLiteral("local"));
    ASSERT_TRUE(QDir().mkpath(local));
    struct Stop {
        QString folder;
        QString field;
    };
    const QList<Stop> stops{{TestHome::picturesFolder(), QStringLiteral("/Pictures")},
                            {local, holder + QStringLiteral("/local")},
                            {QDir(network.path()).filePath(QStringLiteral("nas")), holder + QStringLiteral("/nas")},
                            {QDir(network.path()).filePath(QStringLiteral("backup")), holder + QStringLiteral("/backup")},
                            {network.path(), holder}};
    {
        ImageBrowser browser;
        browser.resize(1400, 900);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        auto* field = browser.findChild<QLineEdit*>(QStringLiteral("lePath"));
        QListView* strip = HungShareRoads::stripOf(&browser);
        auto expectAt = [&](const Stop& stop, const char* what) {
            ASSERT_TRUE(HungShareRoads::waitUntil([&] {
                return browser.currentPath() == stop.folder && strip->model() == browser.fileModel()
                    && browser.fileModel()->filePath(strip->rootIndex()) == stop.folder && field->text() == stop.field;
            })) << what << ": the field says \"" << qPrintable(field->text()) << "\" of "
                << qPrintable(browser.currentPath()) << ", not \"" << qPrintable(stop.field) << "\"";
        };
        ASSERT_NO_FATAL_FAILURE(expectAt(stops.first(), "the start"));
        for (qsizetype i = 1; i < stops.size(); ++i) {
            browser.navigateTo(stops.at(i).folder);
            ASSERT_NO_FATAL_FAILURE(expectAt(stops.at(i), "a folder opened"));
        }
        auto* back = browser.findChild<QToolButton*>(QStringLiteral("btBack"));
        auto* forward = browser.findChild<QToolButton*>(QStringLiteral("btForward"));
        for (int round = 0; round < 2; ++round) {
            for (qsizetype i = stops.size() - 2; i >= 0; --i) {
                back->click();
                ASSERT_NO_FATAL_FAILURE(expectAt(stops.at(i), "Back"));
            }
            for (qsizetype i = 1; i < stops.size(); ++i) {
                forward->click();
                ASSERT_NO_FATAL_FAILURE(expectAt(stops.at(i), "Forward"));
            }
        }
    }
    QSettings().remove(QStringLiteral("BrowserLocation"));
}

INSTANTIATE_TEST_SUITE_P(Roads, PathFieldTest,
                         ::testing::Combine(HungShareRoads::allRoads, ::testing::Values(false, true)),
                         [](const ::testing::TestParamInfo<std::tuple<Road, bool>>& info) {
                             return std::string(HungShareRoads::nameOf(std::get<0>(info.param)))
                                    + (std::get<1>(info.param) ? "WhileTheShareHangs" : "WhileTheShareAnswers");
                         });

} // namespace
