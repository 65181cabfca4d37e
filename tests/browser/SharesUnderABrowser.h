#pragma once

// A browser started and driven over shares of the test's own, seen through its public face only
// (see BrowserAsSeen): local folders are made in the pictures place, shares in a folder of their
// own. Whatever a test leaves stopped answers again before the browser goes.

#include "browser/TestHome.h"

#include "browser/BrowserAsSeen.h"

#include "StallingShare.h"

#include "browser/ImageBrowser.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class SharesUnderABrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("BrowserLocation"));
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(local.isValid());
    }
    void TearDown() override
    {
        for (const auto& share : shares) {
            share->answerQuickly();
            share->answerAgain();
        }
        browser.reset();
        shares.clear();
        // The backing folders of shares mounted over a place of the home folder.
        const QDir home(TestHome::homeFolder());
        for (const QString& left : home.entryList({QStringLiteral(".*-backing-*")}, QDir::Dirs | QDir::Hidden))
            QDir(home.filePath(left)).removeRecursively();
        QSettings().remove(QStringLiteral("BrowserLocation"));
    }

    // A share mounted at `parent`/`name`, ended after the browser.
    StallingShare* mount(const QString& parent, const QString& name, StallingShare::Mounting mounting = {})
    {
        shares.push_back(std::make_unique<StallingShare>(parent, name, std::move(mounting)));
        return shares.back().get();
    }
    void start()
    {
        browser = std::make_unique<ImageBrowser>();
        browser->resize(1400, 900);
        browser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser.get()));
    }
    // A browser started in `folder`, which it shows with `names` in it.
    void startIn(const QString& folder, const QStringList& names)
    {
        QSettings().setValue(QStringLiteral("BrowserLocation"), folder);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(expectShown(folder, names, "the folder started in"));
    }
    void go(const QString& folder, const QStringList& names)
    {
        browser->navigateTo(folder);
        ASSERT_NO_FATAL_FAILURE(expectShown(folder, names, "on the way"));
    }
    void expectShown(const QString& folder, const QStringList& names, const char* what)
    {
        ASSERT_TRUE(BrowserAsSeen::waitUntil([&] { return BrowserAsSeen::shows(browser.get(), folder, names); }))
            << what << ": " << qPrintable(folder) << " with " << qPrintable(names.join(QLatin1Char(' ')))
            << " is not shown, but " << qPrintable(shown());
    }
    // What the browser shows, for a failure's message.
    QString shown() const
    {
        return QStringLiteral("%1 with [%2], words \"%3\"")
            .arg(browser->currentPath(), BrowserAsSeen::rows(browser.get()).join(QLatin1Char(' ')),
                 BrowserAsSeen::words(browser.get()));
    }

    QTemporaryDir dir;
    QTemporaryDir local{TestHome::picturesFolder() + QStringLiteral("/shown-XXXXXX")};
    std::vector<std::unique_ptr<StallingShare>> shares;
    std::unique_ptr<ImageBrowser> browser;
};
