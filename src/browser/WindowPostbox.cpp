/*
 * Work posted from any thread is queued to one QObject that prepare makes and nothing deletes, so
 * it runs on that object's thread; before prepare, work is dropped.
 */
#include "browser/WindowPostbox.h"

#include <QMetaObject>
#include <QObject>

#include <atomic>

namespace {

std::atomic<QObject*> s_postbox{nullptr};

} // namespace

void WindowPostbox::prepare()
{
    if (!s_postbox.load())
        s_postbox.store(new QObject);
}

void WindowPostbox::post(std::function<void()> work)
{
    if (QObject* postbox = s_postbox.load())
        QMetaObject::invokeMethod(postbox, std::move(work), Qt::QueuedConnection);
}
