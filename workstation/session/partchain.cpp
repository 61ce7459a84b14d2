#include "partchain.h"

#include "controllerresult.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPartChain, "trx.partchain", QtWarningMsg)
#define TRACE qCDebug(lcPartChain).noquote() << QStringLiteral("[partchain:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

constexpr uint32_t kAutomaticMode = 0x2;
// Axis state bits that mean the axis is not done: running, paused, homing.
constexpr uint32_t kAxisBusy = 0x1 | 0x2 | 0x80;
constexpr uint32_t kAxisLimits = 0x7;
constexpr int kProgramFile = 2;

bool isListed(const machine_status &status, const QByteArray &name)
{
    for (const auto &slot : status.file_name) {
        if (QByteArray(slot, int(qstrnlen(slot, sizeof slot))) == name)
            return true;
    }
    return false;
}

} // namespace

PartChain::PartChain(ControllerSession *session, const QVector<Part> &parts, QObject *parent)
    : QObject(parent), m_session(session), m_parts(parts)
{
    if (session == nullptr)
        return;
    connect(session, &ControllerSession::transferFinished, this, &PartChain::transferFinished);
    connect(session, &ControllerSession::commandFinished, this, &PartChain::commandFinished);
    connect(session, &ControllerSession::statusUpdated, this, &PartChain::statusUpdated);
    connect(session, &ControllerSession::linkStateChanged, this, &PartChain::linkStateChanged);
    // Direct: the chain has ended before the stop is even queued.
    connect(session, &ControllerSession::stopRequested, this, [this] {
        if (!isBusy())
            return;
        m_endedByStop = true;
        end(m_current < 0 ? tr("Stopped while the parts were downloading: no part is started")
                          : tr("Stopped during %1: no further part is started").arg(partText(m_current)));
    }, Qt::DirectConnection);
}

QString PartChain::partText(int part) const
{
    return tr("Part %1 of %2").arg(part + 1).arg(m_parts.size());
}

void PartChain::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    TRACE << "state" << int(state) << "part" << m_current;
    emit stateChanged(state);
}

void PartChain::end(const QString &reason)
{
    if (m_state == State::Completed || m_state == State::Ended)
        return;
    m_reason = reason;
    m_startPending = false;
    m_waitingForNext = false;
    setState(State::Ended);
    emit message(reason, true);
}

void PartChain::download()
{
    if (m_state != State::Idle || m_session == nullptr || m_parts.isEmpty())
        return;
    setState(State::Downloading);
    downloadNext();
}

void PartChain::downloadNext()
{
    if (m_transferPart >= 0 || m_downloaded >= m_parts.size() || m_session == nullptr)
        return;
    // Two parts at a time on the controller: the one that runs and the next.
    if (m_downloaded > std::max(m_current, 0) + 1)
        return;
    m_transferPart = m_downloaded;
    const Part &part = m_parts.at(m_transferPart);
    TRACE << "download" << part.path;
    // A transfer the controller refuses still reads as sent: an older
    // program of the same name must not be there to be started instead.
    if (m_transferPart > 0) {
        m_deletesPending.append(part.name);
        m_session->deleteProgram(part.name);
    }
    m_session->download(part.path, kProgramFile);
}

void PartChain::transferFinished(int type, int code, bool cancelled)
{
    if (m_transferPart < 0 || (type != 0 && type != kProgramFile))
        return;
    const int part = m_transferPart;
    m_transferPart = -1;
    emit storedProgramsChanged();
    if (m_state == State::Completed || m_state == State::Ended)
        return;
    if (cancelled || code != 0) {
        const QString why = cancelled ? tr("the download was cancelled") : ControllerResult::wordsWithCode(code);
        end(tr("%1 could not be downloaded (%2): no further part is started").arg(partText(part), why));
        return;
    }
    ++m_downloaded;
    emit message(tr("%1 downloaded: %2").arg(partText(part), QString::fromUtf8(m_parts.at(part).name)), false);
    if (m_state == State::Downloading) {
        if (m_downloaded >= std::min(2, int(m_parts.size())))
            setState(State::Ready);
        else
            downloadNext();
        return;
    }
    // The next status read (the part ended, the axes stand still) starts it.
    if (m_waitingForNext && m_downloaded > m_current + 1)
        m_waitingForNext = false;
}

bool PartChain::start()
{
    if (m_state != State::Ready || m_session == nullptr)
        return false;
    setState(State::Running);
    startPart(0);
    return true;
}

void PartChain::startPart(int part)
{
    m_current = part;
    m_startPending = true;
    m_seenRunning = false;
    m_quietReads = 0;
    const Part &p = m_parts.at(part);
    emit message(tr("%1 starts: %2, rows %3 to %4 of the program")
                     .arg(partText(part), QString::fromUtf8(p.name))
                     .arg(p.firstRow + 1)
                     .arg(p.firstRow + p.rowCount),
                 false);
    m_session->startProgram(p.name);
}

void PartChain::commandFinished(ControllerSession::Command command, int code)
{
    if (command == ControllerSession::Command::DeleteProgram && !m_deletesPending.isEmpty()) {
        const QByteArray name = m_deletesPending.takeFirst();
        emit storedProgramsChanged();
        if (code != 0)
            emit message(tr("Program %1 could not be deleted from the controller: %2")
                             .arg(QString::fromUtf8(name), ControllerResult::wordsWithCode(code)),
                         true);
        return;
    }
    if (command != ControllerSession::Command::StartProgram || !m_startPending || m_state != State::Running)
        return;
    m_startPending = false;
    if (code != 0) {
        end(tr("%1 did not start (%2): no further part is started")
                .arg(partText(m_current), ControllerResult::wordsWithCode(code)));
        return;
    }
    emit message(tr("%1 runs").arg(partText(m_current)), false);
    if (m_current > 0 && m_session) {
        // The part before has ended: its slot is free for the one after.
        m_deletesPending.append(m_parts.at(m_current - 1).name);
        m_session->deleteProgram(m_deletesPending.last());
    }
    downloadNext();
}

void PartChain::statusUpdated(const machine_status &status)
{
    if (m_state != State::Running || m_startPending || m_waitingForNext)
        return;
    if (status.device_status & kAutomaticMode) {
        m_seenRunning = true;
        m_quietReads = 0;
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (status.axis_status[axis] & kAxisBusy)
            return;
    }
    if (!m_seenRunning) {
        if (++m_quietReads >= UnseenReads)
            end(tr("%1 was never seen running: no further part is started").arg(partText(m_current)));
        return;
    }
    if ((status.limit_neg | status.limit_pos) & kAxisLimits) {
        end(tr("%1 ended with a limit switch triggered: no further part is started").arg(partText(m_current)));
        return;
    }
    partFinished(status);
}

void PartChain::partFinished(const machine_status &status)
{
    const int part = m_current;
    if (part + 1 >= m_parts.size()) {
        m_reason.clear();
        setState(State::Completed);
        emit message(tr("%1 finished: the program ran to its end").arg(partText(part)), false);
        return;
    }
    if (m_downloaded > part + 1) {
        if (!isListed(status, m_parts.at(part + 1).name)) {
            end(tr("%1 is not on the controller after its download: no further part is started")
                    .arg(partText(part + 1)));
            return;
        }
        startPart(part + 1);
        return;
    }
    m_waitingForNext = true;
    emit message(tr("%1 finished; %2 starts once it is downloaded").arg(partText(part), partText(part + 1)), false);
    downloadNext();
}

void PartChain::linkStateChanged(ControllerSession::LinkState state)
{
    if (state != ControllerSession::LinkState::Connected && isBusy())
        end(m_current < 0 ? tr("The link to the controller is down: the download of the parts ends")
                          : tr("The link to the controller is down during %1: no further part is started")
                                .arg(partText(m_current)));
}
