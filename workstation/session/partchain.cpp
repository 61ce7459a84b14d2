/*
 * Runs a program that is split into parts on one controller, downloading, starting and checking
 * the parts one after another through the session's signals. download() sends the first two parts
 * and reaches Ready; start() records the axis positions and starts part 0. From then on, status
 * reads decide when a part has ended and whether it ended where planned, and only then is the next
 * one started. Each successful start after the first deletes the part before and sends the one
 * after. A stop, a link drop or a failed check passes through end(), after which no further part
 * is started.
 */
#include "partchain.h"

#include "controllerresult.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcPartChain, "trx.partchain", QtWarningMsg)
#define TRACE qCDebug(lcPartChain).noquote() << QStringLiteral("[partchain:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {

// Same bit that ControllerSession::standsIdle() tests; statusUpdated() takes it as the sign that a
// program is running.
constexpr uint32_t kAutomaticMode = 0x2;
// Axis state bits that mean the axis is not done: running, paused, homing.
constexpr uint32_t kAxisBusy = 0x1 | 0x2 | 0x80;
// One bit for each of the three axes.
constexpr uint32_t kAxisLimits = 0x7;
constexpr int kProgramFile = 2;

// Packs both limit directions into one word so that they can be compared bit by bit: negative
// limits in bits 0-2, positive ones in bits 3-5. For example limit_neg 1 and limit_pos 2 give 1 |
// 16 = 17.
uint32_t limitBits(const machine_status &status)
{
    return (status.limit_neg & kAxisLimits) | ((status.limit_pos & kAxisLimits) << 3);
}

QString axisPlace(const std::array<double, 3> &p)
{
    return QStringLiteral("X %1 Y %2 Z %3")
        .arg(p[0], 0, 'g', 6)
        .arg(p[1], 0, 'g', 6)
        .arg(p[2], 0, 'g', 6);
}

bool isListed(const machine_status &status, const QByteArray &name)
{
    for (const auto &slot : status.file_name) {
        // The length is bounded by the slot size because a name that fills its slot has no
        // terminating zero. The match is exact, byte for byte.
        if (QByteArray(slot, int(qstrnlen(slot, sizeof slot))) == name)
            return true;
    }
    return false;
}

} // namespace

// Without a session nothing is connected, and download() and start() return without doing
// anything.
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
        // Set before end(), so that whoever reacts to its stateChanged() already finds the flag.
        m_endedByStop = true;
        end(m_current < 0 ? tr("Stopped while the parts were downloading: no part is started")
                          : tr("Stopped during %1: no further part is started").arg(partText(m_current)),
            EndKind::Stopped);
    }, Qt::DirectConnection);
}

// Parts are counted from 0 inside and from 1 in messages: part 0 of three reads "Part 1 of 3".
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

// Relies on the parts being in row order: a last part with firstRow 200 and rowCount 50 gives 250
// rows.
int PartChain::programRows() const
{
    return m_parts.isEmpty() ? 0 : m_parts.last().firstRow + m_parts.last().rowCount;
}

// The first ending wins: once Completed or Ended, later calls change nothing, so the original
// reason stays. The reason and kind are stored before setState() because its signal may lead a
// receiver to read them. A transfer under way is not cancelled here; transferFinished() still
// clears m_transferPart when it reports.
void PartChain::end(const QString &reason, EndKind kind)
{
    if (m_state == State::Completed || m_state == State::Ended)
        return;
    m_reason = reason;
    m_endKind = kind;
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

// May be called whenever a slot or the transfer might have become free; it returns if a transfer
// is running, all parts are sent, or two parts are already there. With part 0 current, parts 0 and
// 1 may go out but part 2 must wait (2 > 0 + 1) until part 1 is current.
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
        // The session reports a deletion without its name, so names are queued in the order of the
        // requests and commandFinished() takes them from the front. Append the name for every
        // deletion requested here, or the messages name the wrong program.
        m_deletesPending.append(part.name);
        m_session->deleteProgram(part.name);
    }
    m_session->download(part.path, kProgramFile);
}

void PartChain::transferFinished(int type, int code, bool cancelled)
{
    // Results that arrive while the chain has no transfer of its own are ignored.
    if (m_transferPart < 0 || (type != 0 && type != kProgramFile))
        return;
    const int part = m_transferPart;
    // Cleared before the state checks, so the record is right even when the chain ended during the
    // transfer, and so downloadNext() below can send again.
    m_transferPart = -1;
    emit storedProgramsChanged();
    if (m_state == State::Completed || m_state == State::Ended)
        return;
    if (cancelled || code != 0) {
        const QString why = cancelled ? tr("the download was cancelled") : ControllerResult::wordsWithCode(code);
        end(tr("%1 could not be downloaded (%2): no further part is started").arg(partText(part), why),
            EndKind::Failed);
        return;
    }
    ++m_downloaded;
    emit message(tr("%1 downloaded: %2").arg(partText(part), QString::fromUtf8(m_parts.at(part).name)), false);
    if (m_state == State::Downloading) {
        // Ready needs two parts on the controller, or one if the program has only one, so that
        // part 1 is normally at hand when part 0 ends.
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
    // The parts' ends are counted from here: the controller's position must
    // be known and every axis standing.
    if (!m_session->hasStatus()) {
        emit message(tr("%1 not started: no status has been read from the controller yet").arg(partText(0)), true);
        return false;
    }
    const machine_status &status = m_session->lastStatus();
    if (!ControllerSession::standsIdle(status)) {
        emit message(tr("%1 not started: the controller is running a program or an axis is moving").arg(partText(0)),
                     true);
        return false;
    }
    // Taken once for the whole chain and not renewed per part: missedEnd() adds the relative end
    // of every part to this position.
    for (size_t axis = 0; axis < 3; ++axis)
        m_origin[axis] = status.real_pos[axis];
    setState(State::Running);
    startPart(0);
    return true;
}

// Resets everything statusUpdated() gathers about a part before the start is requested. While
// m_startPending is set, status reads are ignored, since they may still show the controller idle
// from before the start.
void PartChain::startPart(int part)
{
    m_current = part;
    m_startPending = true;
    m_seenRunning = false;
    m_quietReads = 0;
    m_limitMet = false;
    // Limits already triggered now are remembered, so that a part which moves off a switch is not
    // taken to have run into it.
    m_limitsAtPartStart = m_session && m_session->hasStatus() ? limitBits(m_session->lastStatus()) : 0;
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
    // m_startPending tells the chain's own start from one requested elsewhere on the same session.
    if (command != ControllerSession::Command::StartProgram || !m_startPending || m_state != State::Running)
        return;
    m_startPending = false;
    if (code != 0) {
        end(tr("%1 did not start (%2): no further part is started")
                .arg(partText(m_current), ControllerResult::wordsWithCode(code)),
            EndKind::Failed);
        return;
    }
    emit message(tr("%1 runs").arg(partText(m_current)), false);
    // Only a confirmed start frees the previous part. The deletion is queued before downloadNext()
    // queues the next file, so the slot is empty when that file arrives.
    if (m_current > 0 && m_session) {
        // The part before has ended: its slot is free for the one after.
        m_deletesPending.append(m_parts.at(m_current - 1).name);
        m_session->deleteProgram(m_deletesPending.last());
    }
    downloadNext();
}

// Decides from each status read whether the current part still runs, and if not, how it ended. The
// checks go in order: limits, automatic mode, moving axes, a part never seen running, a limit at
// the end, the end position. Only a part that passes them all reaches partFinished().
void PartChain::statusUpdated(const machine_status &status)
{
    if (m_state != State::Running || m_startPending)
        return;
    // A limit met while the part runs: the part cannot end as planned.
    const uint32_t limits = limitBits(status);
    if (limits & ~m_limitsAtPartStart)
        m_limitMet = true;
    // A limit that was on at the start is forgiven only until it releases. With 1 at the start, a
    // read of 0 clears the mask, and a later 1 counts as met.
    m_limitsAtPartStart &= limits;
    if (m_waitingForNext)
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
    // Idle reads before the first one in automatic mode do not mean the part is done: the program
    // may not have begun yet. After UnseenReads of them the chain gives up.
    if (!m_seenRunning) {
        if (++m_quietReads >= UnseenReads)
            end(tr("%1 was never seen running: no further part is started").arg(partText(m_current)),
                EndKind::Failed);
        return;
    }
    // Stricter than the check above: a limit that was on from the start and is still on when the
    // part stops also ends the chain.
    if (m_limitMet || (status.limit_neg | status.limit_pos) & kAxisLimits) {
        end(tr("%1 ended with a limit switch triggered: no further part is started").arg(partText(m_current)),
            EndKind::Stopped);
        return;
    }
    const QString missed = missedEnd(m_current, status);
    if (!missed.isEmpty()) {
        // The reported row counts from 0, and -1 stands for no row known, which selects the
        // message without a row number.
        const int row = m_rowReporter ? m_rowReporter() : -1;
        const QString next = m_current + 1 < m_parts.size()
            ? tr("%1 not started").arg(partText(m_current + 1))
            : tr("%1 not finished").arg(partText(m_current));
        end(row >= 0 ? tr("%1: the program ended at row %2 of %3 before its end (%4) — stopped from elsewhere?")
                           .arg(next)
                           .arg(row + 1)
                           .arg(programRows())
                           .arg(missed)
                     : tr("%1: %2 ended before its end (%3) — stopped from elsewhere?")
                           .arg(next, partText(m_current), missed),
            m_parts.at(m_current).end.known ? EndKind::Stopped : EndKind::Failed);
        return;
    }
    partFinished(status);
}

// Returns an empty string when the axes stand at the part's planned end, otherwise the words for
// the message. A part whose end is unknown always gives words, so the chain ends after it rather
// than start the next from an unconfirmed position.
QString PartChain::missedEnd(int part, const machine_status &status) const
{
    const End &e = m_parts.at(part).end;
    if (!e.known)
        return tr("where it ends cannot be worked out from its rows");
    std::array<double, 3> planned{};
    std::array<double, 3> there{};
    bool off = false;
    for (size_t axis = 0; axis < 3; ++axis) {
        // With an origin of 10 and a value of 5, the planned end is 5 if the value is absolute and
        // 15 if it is relative.
        planned[axis] = e.absolute[axis] ? e.value[axis] : m_origin[axis] + e.value[axis];
        there[axis] = status.real_pos[axis];
        // Written as a negated <= so that a position that is not a number counts as off; a plain >
        // would let it pass.
        off = off || !(std::abs(there[axis] - planned[axis]) <= EndTolerance);
    }
    if (!off)
        return QString();
    return tr("the axes stand at %1, its end is %2").arg(axisPlace(there), axisPlace(planned));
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
    // m_downloaded is a count and part an index: after part 0, a count of 2 means part 1 is there.
    // The listing is checked as well, because a refused transfer still reads as sent; the name was
    // deleted before the download, so an old copy should not answer for it.
    if (m_downloaded > part + 1) {
        if (!isListed(status, m_parts.at(part + 1).name)) {
            end(tr("%1 is not on the controller after its download: no further part is started")
                    .arg(partText(part + 1)),
                EndKind::Failed);
            return;
        }
        startPart(part + 1);
        return;
    }
    // transferFinished() clears this flag, and the next idle status read then passes through the
    // same checks again and comes back here to start the part. If the transfer is already under
    // way, downloadNext() does nothing.
    m_waitingForNext = true;
    emit message(tr("%1 finished; %2 starts once it is downloaded").arg(partText(part), partText(part + 1)), false);
    downloadNext();
}

// Any state but Connected ends a busy chain, even a brief missed reply, and it does not resume
// when the link returns. Before the first part starts this counts as a failure, afterwards as a
// stop.
void PartChain::linkStateChanged(ControllerSession::LinkState state)
{
    if (state != ControllerSession::LinkState::Connected && isBusy())
        end(m_current < 0 ? tr("The link to the controller is down: the download of the parts ends")
                          : tr("The link to the controller is down during %1: no further part is started")
                                .arg(partText(m_current)),
            m_current < 0 ? EndKind::Failed : EndKind::Stopped);
}
