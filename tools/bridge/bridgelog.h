#ifndef TRX7150_BRIDGE_BRIDGELOG_H
#define TRX7150_BRIDGE_BRIDGELOG_H

#include <QLoggingCategory>
#include <QString>

// The bridge's own report: one line per event (a link up or down, a
// failure, start and end) on standard output, whole lines from any thread.
// The per-message trace goes to the logging category trx.bridge (off by
// default; QT_LOGGING_RULES="trx.bridge.debug=true").
class BridgeLog
{
public:
    static void line(const QString &text);
};

Q_DECLARE_LOGGING_CATEGORY(lcBridge)

#endif
