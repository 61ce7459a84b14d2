#ifndef FLEETTESTHELPERS_H
#define FLEETTESTHELPERS_H

#include "trx7150.h"

#include <trxsim/controller.h>
#include <trxsim/simulatorserver.h>

#include <QSignalSpy>
#include <QString>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace FleetTest {

constexpr int kWaitMs = 20000;
constexpr quint8 kProgramStop = 0x16;
constexpr quint8 kAxisStop = 0x07;

// Simulated controllers on loopback ports, each connected through one
// registry under the device id of its place.
class Controllers
{
public:
    ~Controllers()
    {
        for (size_t id = 0; id < servers.size(); ++id)
            registry.close(int(id));
        for (auto &server : servers)
            server->stop();
    }

    // Starts count simulators and opens a session to each; false with the
    // reason when one cannot be had.
    bool open(int count, QString *error)
    {
        QSignalSpy opened(&registry, &TRX7150::opened);
        for (int id = 0; id < count; ++id) {
            servers.push_back(std::make_unique<trxsim::SimulatorServer>());
            std::string why;
            if (!servers.back()->start("127.0.0.1", 0, &why)) {
                *error = QString::fromStdString(why);
                return false;
            }
            if (registry.open(id, "127.0.0.1", servers.back()->port()) != 0) {
                *error = QStringLiteral("open %1 refused").arg(id);
                return false;
            }
        }
        QElapsedTimer waited;
        waited.start();
        while (opened.size() < count && waited.elapsed() < kWaitMs)
            opened.wait(kWaitMs - int(waited.elapsed()));
        for (const QList<QVariant> &result : qAsConst(opened)) {
            if (result.at(1).toInt() != 0) {
                *error = QStringLiteral("controller %1 did not open: %2").arg(result.at(0).toInt()).arg(result.at(1).toInt());
                return false;
            }
        }
        if (opened.size() < count) {
            *error = QStringLiteral("%1 of %2 controllers opened").arg(opened.size()).arg(count);
            return false;
        }
        return true;
    }

    trxsim::SimulatorServer &server(int id) { return *servers.at(size_t(id)); }
    ControllerSession *session(int id) const { return registry.session(id); }
    void withController(int id, const std::function<void(trxsim::Controller &)> &fn) { server(id).withController(fn); }

    // The stop frames among them: the program stop, then each axis stop
    // with its axis ("16", "07:0", "07:1", "07:2").
    QStringList stops(int id)
    {
        QStringList stops;
        for (const auto &request : server(id).requests()) {
            if (request.size() >= 2 && request[1] == kProgramStop)
                stops << QStringLiteral("16");
            else if (request.size() >= 3 && request[1] == kAxisStop)
                stops << QStringLiteral("07:%1").arg(request[2]);
        }
        return stops;
    }

    void clearRequests()
    {
        for (auto &server : servers)
            server->clearRequests();
    }

    // Every session has run what was asked of it.
    bool waitForIdle()
    {
        for (size_t id = 0; id < servers.size(); ++id) {
            ControllerSession *s = session(int(id));
            if (s && !s->waitForIdle(kWaitMs))
                return false;
        }
        return true;
    }

    std::vector<std::unique_ptr<trxsim::SimulatorServer>> servers;
    TRX7150 registry;
};

// The control within `within` that a screen reader announces so.
template <typename T>
T *byName(QWidget *within, const char *accessibleName)
{
    for (T *widget : within->findChildren<T *>()) {
        if (widget->accessibleName() == QLatin1String(accessibleName))
            return widget;
    }
    return nullptr;
}

// What a full All Stop sends: the program stop, then X, Y and Z.
inline QStringList allStopFrames()
{
    return {QStringLiteral("16"), QStringLiteral("07:0"), QStringLiteral("07:1"), QStringLiteral("07:2")};
}

} // namespace FleetTest

#endif
