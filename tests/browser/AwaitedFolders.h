#pragma once

// What the browser shows while it waits for a folder whose file system may not answer: its words
// (none while it waits for nothing), the path field, and whether the window's thread answers.

#include "browser/HungShareRoads.h"

#include "browser/DeviceBrowserModel.h"
#include "browser/ImageBrowser.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <memory>

namespace AwaitedFolders {

// The words above the views, empty where there are none or they are hidden.
inline QString words(ImageBrowser* browser)
{
    auto* label = browser->findChild<QLabel*>(QStringLiteral("waitWords"));
    return label && !label->isHidden() ? label->text() : QString();
}

inline QString field(ImageBrowser* browser)
{
    return browser->findChild<QLineEdit*>(QStringLiteral("lePath"))->text();
}

// The field names `folder` relative to the browser's place, or to another of the places (whole
// where no place holds it).
inline bool fieldNames(ImageBrowser* browser, const QString& folder)
{
    const QString text = field(browser);
    if (text == folder)
        return true;
    if (!folder.endsWith(text))
        return false;
    const QString place = folder.left(folder.size() - text.size());
    if (place == browser->placePath())
        return true;
    const DeviceBrowserModel* places = browser->placesModel();
    for (int row = 0; row < places->rowCount(); ++row) {
        if (places->data(places->index(row), Qt::UserRole).toString() == place)
            return true;
    }
    return false;
}

// The views list nothing (the folder is awaited).
inline bool nothingListed(ImageBrowser* browser)
{
    QListView* strip = HungShareRoads::stripOf(browser);
    return strip->model()->rowCount(strip->rootIndex()) == 0;
}

// The views list `folder` with the browser's model of it.
inline bool listing(ImageBrowser* browser, const QString& folder)
{
    QListView* strip = HungShareRoads::stripOf(browser);
    return browser->currentPath() == folder && strip->model() == browser->fileModel()
           && browser->fileModel()->filePath(strip->rootIndex()) == folder;
}

// An event posted now is handled: the window's thread goes round its loop.
inline bool windowAnswers()
{
    auto handled = std::make_shared<bool>(false);
    QTimer::singleShot(0, [handled] { *handled = true; });
    return HungShareRoads::waitUntil([handled] { return *handled; });
}

} // namespace AwaitedFolders
