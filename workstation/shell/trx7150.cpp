/*
 * Wraps the library's open and close calls and records the open ids in one static list shared by
 * all TRX7150 instances. Constructing an instance empties that list.
 */
#include "trx7150.h"

#include "shelltrace.h"

Q_LOGGING_CATEGORY(lcRegistry, "trx.trx7150", QtWarningMsg)
#define TRACE SHELL_TRACE(lcRegistry, "trx7150")

namespace {
// Touched only from the user-interface thread.
QList<int> &openIdList()
{
    static QList<int> ids;
    return ids;
}
} // namespace

TRX7150::TRX7150(QObject *parent) : QObject(parent)
{
    openIdList().clear();
}

TRX7150::~TRX7150()
{
    TRACE << "ids still open: " << openIdList().size();
}

int TRX7150::open(int id, const char *addr, int port)
{
    const int result = TRX7150_Open_Device(id, addr, port);
    if (result == 0) {
        openIdList().append(id);
        TRACE << "open ids: " << openIdList().size();
    }
    return result;
}

int TRX7150::close(int id)
{
    const int result = TRX7150_Close_Device(id);
    // The id leaves the list only when the library reports success, so a failed close keeps it
    // listed.
    if (result == 0)
        openIdList().removeOne(id);
    return result;
}

QList<int> TRX7150::openIds()
{
    return openIdList();
}

void TRX7150::run() {}
