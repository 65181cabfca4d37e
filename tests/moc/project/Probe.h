#pragma once

#include <QObject>

// Folders of the target's own, though their names match a compiler folder's as a glob or by
// prefix: moc reads them.
#include "kept_glob.h"
#include "kept_prefix.h"

// The compiler's folders of odd names hold these: moc must not read them. Only moc looks for them,
// as the build runs without CPLUS_INCLUDE_PATH (moc reads it itself).
#ifdef Q_MOC_RUN
#include "only_blank.h"
#include "only_single_quote.h"
#include "only_double_quote.h"
#include "only_glob.h"
#include "only_backslash.h"
#include "only_dollar.h"
#include "only_unicode.h"
#include "only_listed.h"
#endif

class Probe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void poked(int times);
};
