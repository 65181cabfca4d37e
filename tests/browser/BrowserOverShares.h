#pragma once

// A browser started and driven over shares that may stop answering: every step on the window's
// thread returns without waiting for a share (should one wait, the shares answer after a long
// while and the test fails instead of hanging), and the window goes round its loop after it.

#include "browser/AwaitedFolders.h"
#include "browser/HungShareRoads.h"

#include <QComboBox>
#include <QSettings>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class BrowserOverShares : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("BrowserLocation")); }
    void TearDown() override
    {
        for (auto& share : shares)
            share->answerAgain();
        browser.reset();
        shares.clear();
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    // A share mounted at `parent`/`name`, ended after the browser.
    StallingShare* mount(const QString& parent, const QString& name)
    {
        shares.push_back(std::make_unique<StallingShare>(parent, name));
        return shares.back().get();
    }

    void start()
    {
        {
            ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(30));
            browser = std::make_unique<ImageBrowser>();
            browser->resize(1400, 900);
            browser->show();
            ASSERT_FALSE(watchdog.fired()) << "the browser waited for a share as it started";
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    }
    void step(const std::function<void()>& what, const char* name)
    {
        {
            ReadWatchdog watchdog([this] { answerAll(); }, std::chrono::seconds(30));
            what();
            ASSERT_FALSE(watchdog.fired()) << name << " waited for a share";
        }
        ASSERT_TRUE(AwaitedFolders::windowAnswers()) << name;
    }
    void choosePlace(const QString& path)
    {
        auto* places = browser->findChild<QComboBox*>(QStringLiteral("comboBox"));
        const int row = places->findData(path, Qt::UserRole);
        ASSERT_GE(row, 0) << qPrintable(path);
        places->setCurrentIndex(row);
    }
    QToolButton* button(const char* name) const
    {
        return browser->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    QString words() const { return AwaitedFolders::words(browser.get()); }

    // The views list nothing, the words name `folder`, the field too.
    void expectAwaited(const QString& folder, const char* what)
    {
        ASSERT_TRUE(HungShareRoads::waitUntil([&] { return words().contains(folder); }))
            << what << ": the words \"" << qPrintable(words()) << "\" do not name " << qPrintable(folder);
        EXPECT_TRUE(AwaitedFolders::nothingListed(browser.get())) << what;
        EXPECT_EQ(browser->currentPath(), folder) << what;
    }
    // The views list `shown` instead of `gone`; the words name both, the field names `shown`.
    void expectShownInstead(const QString& gone, const QString& shown, const char* what)
    {
        ASSERT_TRUE(HungShareRoads::waitUntil([&] { return AwaitedFolders::listing(browser.get(), shown); }))
            << what << ": showing " << qPrintable(browser->currentPath()) << ", not " << qPrintable(shown);
        ASSERT_TRUE(HungShareRoads::waitUntil([&] { return words().contains(gone) && words().contains(shown); }))
            << what << ": the words \"" << qPrintable(words()) << "\" do not name " << qPrintable(gone) << " and "
            << qPrintable(shown);
        EXPECT_TRUE(AwaitedFolders::fieldNames(browser.get(), shown))
            << what << ": the field says \"" << qPrintable(AwaitedFolders::field(browser.get())) << "\"";
    }
    // The views list `folder` and no words are shown.
    void expectListedQuietly(const QString& folder, const char* what)
    {
        ASSERT_TRUE(HungShareRoads::waitUntil([&] { return AwaitedFolders::listing(browser.get(), folder); }))
            << what << ": showing " << qPrintable(browser->currentPath()) << ", not " << qPrintable(folder);
        ASSERT_TRUE(HungShareRoads::waitUntil([&] { return words().isEmpty(); }))
            << what << ": the words stay: " << qPrintable(words());
        EXPECT_TRUE(AwaitedFolders::fieldNames(browser.get(), folder))
            << what << ": the field says \"" << qPrintable(AwaitedFolders::field(browser.get())) << "\"";
    }

    std::vector<std::unique_ptr<StallingShare>> shares;
    std::unique_ptr<ImageBrowser> browser;

private:
    void answerAll()
    {
        for (auto& share : shares)
            share->answerAgain();
    }
};
