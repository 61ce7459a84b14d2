#ifndef SHELLTRACE_H
#define SHELLTRACE_H

#include <QDebug>
#include <QLoggingCategory>

// Developer trace line "[unit:function:line] text" on a category that is off
// unless QT_LOGGING_RULES enables it (e.g. "trx.*.debug=true"). qCDebug tests
// the category first, so nothing is formatted while tracing is off.
#define SHELL_TRACE(category, unit) \
    qCDebug(category).nospace().noquote() << "[" unit ":" << __func__ << ":" << __LINE__ << "] "

#endif
