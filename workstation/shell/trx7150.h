#ifndef TRX7150_H
#define TRX7150_H

#include <QList>
#include <QObject>

#include "trx7150dll.h"

// The single point through which controller connections are opened and
// closed. Keeps the process-wide list of open device ids.
class TRX7150 : public QObject
{
    Q_OBJECT
public:
    explicit TRX7150(QObject *parent = nullptr);
    ~TRX7150() override;

    // The library's result: 0 on success, a negative code or a positive
    // platform error number otherwise.
    int open(int id, const char *addr, int port);
    int close(int id);

    // The ids opened through any registry, in opening order.
    static QList<int> openIds();

signals:
    // Offered for a background status reader; nothing emits it, because
    // every exchange with a controller runs in the user-interface thread.
    void machinePara(int id, machine_status r);

public slots:
    void run();
};

#endif
