#pragma once

// The browser as its user sees it, through its public face only: the rows its views show of the
// folder shown, the folder it names, the words above the views, the path field, the places; and
// the user's own steps (a place chosen, a row double-clicked). Waits never bound what they check
// by the clock: a limit only ends a wait that would never end.

#include "browser/ImageBrowser.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace BrowserAsSeen {

// Until `done`, the events flowing; `meanwhile` is called at each turn (to note what is shown on
// the way). False only if it never came in a very long while.
inline bool waitUntil(const std::function<bool()>& done, const std::function<void()>& meanwhile = {})
{
    QDeadlineTimer never(120000);
    while (!done() && !never.hasExpired()) {
        if (meanwhile)
            meanwhile();
        QTest::qWait(10);
    }
    if (meanwhile)
        meanwhile();
    return done();
}

// The events flow for up to `ms` milliseconds, or until `seen`: what a fault would do in that
// while is given the time to show. Never what a test checks.
inline void letItHappen(int ms, const std::function<bool()>& seen)
{
    QDeadlineTimer enough(ms);
    while (!seen() && !enough.hasExpired())
        QTest::qWait(10);
}

// The view the user looks at (the others list the same).
inline QAbstractItemView* shownView(ImageBrowser* browser)
{
    for (QAbstractItemView* view : browser->views()) {
        if (view->isVisible())
            return view;
    }
    return browser->views().first();
}

// The names the views show, sorted.
inline QStringList rows(ImageBrowser* browser)
{
    const QAbstractItemView* view = browser->views().first();
    const QAbstractItemModel* model = view->model();
    QStringList names;
    if (!model)
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    names.sort();
    return names;
}

// The browser names `folder` as the one shown and its views show exactly `names` in it.
inline bool shows(ImageBrowser* browser, const QString& folder, QStringList names)
{
    names.sort();
    return browser->currentPath() == folder && rows(browser) == names;
}

inline QString words(ImageBrowser* browser)
{
    return browser->waitWords();
}

// The words name `folder` whole (as the user's system writes paths), not as the start of a path
// below it.
inline bool wordsName(const QString& words, const QString& folder)
{
    const QRegularExpression named(QRegularExpression::escape(QDir::toNativeSeparators(folder))
                                   + QStringLiteral("(?![/\\\\\\w])"));
    return named.match(words).hasMatch();
}

inline QString field(ImageBrowser* browser)
{
    return browser->findChild<QLineEdit*>(QStringLiteral("lePath"))->text();
}

// The field names `folder`: whole, or the part of it below a place, down to its own name.
inline bool fieldNames(ImageBrowser* browser, const QString& folder)
{
    const QString text = field(browser);
    return !text.isEmpty()
           && (text == folder || (folder.endsWith(text) && (text.startsWith(QLatin1Char('/'))
                                                             || folder.endsWith(QLatin1Char('/') + text))));
}

// An event posted now is handled: the window's thread goes round its loop.
inline bool windowAnswers()
{
    auto handled = std::make_shared<bool>(false);
    QTimer::singleShot(0, [handled] { *handled = true; });
    return waitUntil([handled] { return *handled; });
}

// `count` small photos written into `folder` (made if need be), named `prefix`000.png on; their
// names.
inline QStringList photos(const QString& folder, int count, QRgb colour,
                          const QString& prefix = QStringLiteral("photo"))
{
    QDir().mkpath(folder);
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(colour);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("%1%2.png").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
        if (!photo.save(QDir(folder).filePath(names.last())))
            return {};
    }
    return names;
}

// The place of that path chosen in the places list, once it is listed there; false where it
// never is.
inline bool choosePlace(ImageBrowser* browser, const QString& path)
{
    auto* places = browser->findChild<QComboBox*>(QStringLiteral("comboBox"));
    if (!waitUntil([&] { return places->findData(path, Qt::UserRole) >= 0; }))
        return false;
    places->setCurrentIndex(places->findData(path, Qt::UserRole));
    return true;
}

// The row named `name` double-clicked in the view shown, as the system sends it: a click, then its
// second press as a double-click. False where no such row is shown.
inline bool doubleClickRow(ImageBrowser* browser, const QString& name)
{
    QAbstractItemView* view = shownView(browser);
    const QAbstractItemModel* model = view->model();
    if (!model)
        return false;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex at = model->index(row, 0, root);
        if (at.data().toString() != name)
            continue;
        view->scrollTo(at);
        const QPoint centre = view->visualRect(at).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        return true;
    }
    return false;
}

} // namespace BrowserAsSeen
