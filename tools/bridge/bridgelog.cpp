/*
 * Converts the text before taking the lock, then writes and flushes the complete line while
 * holding it.
 */
#include "bridgelog.h"

#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(lcBridge, "trx.bridge", QtWarningMsg)

void BridgeLog::line(const QString &text)
{
    static std::mutex mutex;
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
