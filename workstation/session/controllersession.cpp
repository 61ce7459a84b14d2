#include "controllersession.h"

#include "connectprobe.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcSession, "trx.controllersession", QtWarningMsg)

#define SESSION_TRACE()                                                                     \
    qCDebug(lcSession).noquote().nospace() << "[controllersession:" << __func__ << ":" \
                                           << __LINE__ << "] "

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kDefaultPollMs = 100;
constexpr int kStopMode = 1;
constexpr int kAllAxes = 0x7;
// Pauses between attempts to reopen a lost link.
constexpr int kBackoffMs[] = {500, 1000, 2000, 4000, 5000};
// How long close() lets the worker finish before it cuts a waiting call short.
constexpr int kCloseGraceMs = 300;
// A first open that fails sooner than this was answered (refused, no route)
// rather than left waiting; a second attempt then learns the reason.
constexpr int kAnsweredWithinMs = 900;
constexpr int kProbeWaitMs = 1000;

// -5 and -6 are the library's codes for a request that did not get its whole
// reply (or could not be sent); the library has then shut the connection down.
bool linkFailed(int code)
{
    return code == -5 || code == -6;
}

int axisBit(int axis)
{
    return (axis >= 0 && axis < 3) ? (1 << axis) : 0;
}

int registerMetaTypes()
{
    qRegisterMetaType<ControllerSession::LinkState>("ControllerSession::LinkState");
    qRegisterMetaType<ControllerSession::Command>("ControllerSession::Command");
    qRegisterMetaType<machine_status>("machine_status");
    qRegisterMetaType<device_para>("device_para");
    qRegisterMetaType<version_info>("version_info");
    return 0;
}

} // namespace

struct ControllerSession::Worker
{
    using LinkState = ControllerSession::LinkState;
    using Command = ControllerSession::Command;

    struct Job
    {
        Command command;
        int axes;                          // axes the job sets moving; a stop drops it
        std::function<int(int32_t)> call;  // runs on the worker
        std::function<void(int)> after;    // runs on the worker with the result
    };

    ControllerSession *session;
    const int32_t id;
    const QByteArray address;
    const int32_t port;

    std::mutex mutex;
    std::condition_variable wake;       // the worker waits here
    std::condition_variable idleOrDone; // waitForIdle() and close() wait here
    std::deque<Job> jobs;
    int pendingStopAxes = 0;   // stops waiting for their turn or for the link
    bool pendingProgramStop = false;
    bool programStopRequested = false; // the operator's program Stop: its result is reported
    bool allStopRequested = false;
    int heldJogAxes = 0;       // jogs started by a held button and not yet stopped
    bool statusWanted = false;
    bool quit = false;
    bool leaveOpen = true;
    bool reconnectAt = false;
    bool busy = false;
    bool linkUp = false;
    bool resync = false;
    bool reopenDue = false;      // the link dropped and is reopened at once
    bool transferActive = false;
    bool cancelRequested = false;
    bool libraryOpen = false;
    bool closing = false;        // the worker is closing the library connection itself
    bool closedByOwner = false;  // close() closed it to cut a waiting call short
    bool finished = false;
    int closeResult = 0;
    int pollMs = kDefaultPollMs;
    std::size_t backoff = 0;
    Clock::time_point nextAttempt;
    std::thread thread;

    Worker(ControllerSession *owner, int32_t deviceId, QByteArray addr, int32_t devicePort)
        : session(owner), id(deviceId), address(std::move(addr)), port(devicePort)
    {
    }

    template <typename F>
    void post(F &&fn)
    {
        QMetaObject::invokeMethod(session, std::forward<F>(fn), Qt::QueuedConnection);
    }

    void postState(LinkState state)
    {
        post([s = session, state] { s->deliverLinkState(state); });
    }

    void postFinished(Command command, int code)
    {
        post([s = session, command, code] { emit s->commandFinished(command, code); });
    }

    bool hasStops() const { return pendingStopAxes != 0 || pendingProgramStop; }

    bool idle() const
    {
        return jobs.empty() && !busy && !statusWanted && !reopenDue
            && (!linkUp || (!hasStops() && !resync));
    }

    // ---- requests from the owner's thread -------------------------------------

    void enqueue(Job job)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (linkUp && !quit) {
            jobs.push_back(std::move(job));
            wake.notify_one();
            return;
        }
        // Nothing is queued for a link that is down: a move must never start
        // by itself when the link comes back.
        dropJob(job);
    }

    // A request whose only result is its code.
    void request(Command command, int axes, std::function<int(int32_t)> call)
    {
        enqueue({command, axes, std::move(call), [this, command](int code) { postFinished(command, code); }});
    }

    // A query whose record travels back with its code.
    template <typename Record>
    void query(Command command, int32_t (*call)(int32_t, Record *),
               void (ControllerSession::*signal)(int, const Record &))
    {
        auto record = std::make_shared<Record>();
        enqueue({command, 0, [call, record](int32_t id) { return call(id, record.get()); },
                 [this, command, record, signal](int code) {
                     post([s = session, code, signal, copy = *record] { emit(s->*signal)(code, copy); });
                     postFinished(command, code);
                 }});
    }

    // Queued moves of the stopped axes are dropped before they are sent.
    void dropMovesLocked(int axes)
    {
        const auto dropped = std::remove_if(jobs.begin(), jobs.end(),
                                            [axes](const Job &job) { return (job.axes & axes) != 0; });
        jobs.erase(dropped, jobs.end());
    }

    void requestStops(int axes, bool programToo)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pendingStopAxes |= axes;
        pendingProgramStop = pendingProgramStop || programToo;
        dropMovesLocked(programToo ? kAllAxes : axes);
        wake.notify_one();
    }

    // ---- the worker thread ------------------------------------------------------

    void run()
    {
        const Clock::time_point began = Clock::now();
        int code = TRX7150_Open_Device(id, address.constData(), port);
        // "No connection" well inside the library's one-second wait means the
        // attempt was answered, by a refusal or an unreachable network: one
        // more attempt names which, so the operator reads the reason.
        if (code == TRX7150_ERR_SEND && Clock::now() - began < milliseconds(kAnsweredWithinMs)) {
            const int why = ConnectProbe::failureReason(address, port, kProbeWaitMs);
            if (why > 0 && why != ETIMEDOUT)
                code = why;
        }
        std::unique_lock<std::mutex> lock(mutex);
        // The state first: whoever hears of the opening finds it connected.
        postState(code == 0 ? LinkState::Connected : LinkState::Closed);
        post([s = session, code] { emit s->opened(code); });
        if (code != 0) {
            finish(lock);
            return;
        }
        libraryOpen = true;
        linkUp = true;
        runUntilQuit(lock);
    }

    // After a close that failed: the device stays the session's, and the
    // link is reopened as after a drop.
    void runAgain()
    {
        std::unique_lock<std::mutex> lock(mutex);
        runUntilQuit(lock);
    }

    void runUntilQuit(std::unique_lock<std::mutex> &lock)
    {
        loop(lock);
        // Leaving: pending stops were sent above while the link was up.
        if (!leaveOpen && libraryOpen && !closedByOwner) {
            closing = true;
            lock.unlock();
            const int result = TRX7150_Close_Device(id);
            lock.lock();
            closeResult = result;
            libraryOpen = false;
        }
        finish(lock);
    }

    void finish(std::unique_lock<std::mutex> &lock)
    {
        (void)lock;
        finished = true;
        idleOrDone.notify_all();
    }

    void loop(std::unique_lock<std::mutex> &lock)
    {
        Clock::time_point nextPoll = Clock::now();
        for (;;) {
            if (quit && !(linkUp && hasStops()))
                return;
            if (!linkUp) {
                if (!reconnectAt && Clock::now() < nextAttempt) {
                    idleOrDone.notify_all();
                    wake.wait_until(lock, nextAttempt);
                    continue;
                }
                reconnectAt = false;
                reopen(lock);
                continue;
            }
            if (hasStops()) {
                sendStops(lock);
                continue;
            }
            if (resync) {
                if (readStatus(lock)) {
                    resync = false;
                    backoff = 0;
                    postState(LinkState::Connected);
                }
                nextPoll = Clock::now() + milliseconds(pollMs);
                continue;
            }
            if (!jobs.empty()) {
                runJob(lock);
                continue;
            }
            if (statusWanted || Clock::now() >= nextPoll) {
                statusWanted = false;
                readStatus(lock);
                nextPoll = Clock::now() + milliseconds(pollMs);
                continue;
            }
            idleOrDone.notify_all();
            wake.wait_until(lock, nextPoll);
        }
    }

    // The link has failed under a request (or was given up on purpose).
    // Queued requests are answered as not sent; a held jog gets a pending
    // stop; the first attempt to reopen follows at once.
    void linkDown(std::unique_lock<std::mutex> &lock, bool deliberate)
    {
        (void)lock;
        if (!linkUp)
            return;
        const bool wasResyncing = resync;
        linkUp = false;
        resync = false;
        pendingStopAxes |= heldJogAxes;
        for (const Job &job : jobs)
            dropJob(job);
        jobs.clear();
        statusWanted = false;
        // The first attempt follows at once; a link that failed again while
        // coming back waits, so a flapping link is not hammered.
        nextAttempt = wasResyncing ? Clock::now() + milliseconds(nextPause()) : Clock::now();
        reopenDue = !wasResyncing;
        postState(deliberate ? LinkState::Reconnecting : LinkState::NotAnswering);
        SESSION_TRACE() << "link of " << id << " down, stops pending " << pendingStopAxes;
    }

    void reopen(std::unique_lock<std::mutex> &lock)
    {
        lock.unlock();
        TRX7150_Close_Device(id);
        const int code = quitRequested() ? -1 : TRX7150_Open_Device(id, address.constData(), port);
        lock.lock();
        reopenDue = false;
        if (code == 0) {
            libraryOpen = true;
            linkUp = true;
            resync = true;
            postState(LinkState::Reconnecting);
            SESSION_TRACE() << "link of " << id << " reopened";
            return;
        }
        libraryOpen = false;
        const int pause = nextPause();
        nextAttempt = Clock::now() + milliseconds(pause);
        postState(LinkState::Lost);
        SESSION_TRACE() << "reopening " << id << " failed (" << code << "), next in " << pause << " ms";
    }

    // The growing pause between attempts; a pending stop keeps it short.
    int nextPause()
    {
        const int pause = kBackoffMs[std::min(backoff, std::size(kBackoffMs) - 1)];
        ++backoff;
        return hasStops() ? std::min(pause, kBackoffMs[0]) : pause;
    }

    // A request that will not be sent: its caller hears so.
    void dropJob(const Job &job)
    {
        postFinished(job.command, kNotSent);
        if (job.command == Command::Download) {
            post([s = session] {
                s->m_transferRunning = false;
                emit s->transferFinished(0, kNotSent, false);
            });
        }
    }

    bool quitRequested()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return quit;
    }

    // Program stop first (a running program would issue new moves), then
    // every axis asked for. A stop lost with the link stays pending.
    void sendStops(std::unique_lock<std::mutex> &lock)
    {
        int firstFailure = 0;
        if (pendingProgramStop) {
            busy = true;
            lock.unlock();
            const int code = TRX7150_Stop_Auto_Run(id);
            lock.lock();
            busy = false;
            if (linkFailed(code)) {
                linkDown(lock, false);
                return;
            }
            pendingProgramStop = false;
            if (programStopRequested) {
                programStopRequested = false;
                postFinished(Command::StopProgram, code);
            }
            if (code != 0 && firstFailure == 0)
                firstFailure = code;
        }
        for (int axis = 0; axis < 3; ++axis) {
            if ((pendingStopAxes & (1 << axis)) == 0)
                continue;
            busy = true;
            lock.unlock();
            const int code = TRX7150_Stop_Single_Axis(id, axis, kStopMode);
            lock.lock();
            busy = false;
            if (linkFailed(code)) {
                linkDown(lock, false);
                return;
            }
            // An answer other than the echo still reached the controller; a
            // retry could loop for ever, so the failure is reported instead.
            pendingStopAxes &= ~(1 << axis);
            heldJogAxes &= ~(1 << axis);
            postFinished(Command::Stop, code);
            if (code != 0 && firstFailure == 0)
                firstFailure = code;
        }
        if (allStopRequested && !hasStops()) {
            allStopRequested = false;
            postFinished(Command::AllStop, firstFailure);
        }
        // The status after a stop shows the axes braking.
        statusWanted = true;
    }

    bool readStatus(std::unique_lock<std::mutex> &lock)
    {
        machine_status status;
        busy = true;
        lock.unlock();
        const int code = TRX7150_Get_Machine_Status(id, &status);
        lock.lock();
        busy = false;
        if (code != 0) {
            // A missed or malformed status reply leaves the stream out of step.
            linkDown(lock, false);
            return false;
        }
        post([s = session, status] { s->deliverStatus(status); });
        return true;
    }

    void runJob(std::unique_lock<std::mutex> &lock)
    {
        Job job = std::move(jobs.front());
        jobs.pop_front();
        busy = true;
        const bool transfer = job.command == Command::Download;
        transferActive = transfer;
        cancelRequested = false;
        lock.unlock();
        const int code = job.call(id);
        if (job.after)
            job.after(code);
        lock.lock();
        busy = false;
        transferActive = false;
        const bool cancelled = transfer && cancelRequested;
        if (linkFailed(code))
            linkDown(lock, cancelled || (transfer && hasStops()));
        else
            statusWanted = statusWanted || job.axes != 0;
    }

    // Called by the library between the frames of a transfer.
    static int32_t progress(int32_t, int32_t sent, int32_t total, void *user)
    {
        auto *self = static_cast<Worker *>(user);
        self->post([s = self->session, sent, total] { emit s->transferProgress(sent, total); });
        std::lock_guard<std::mutex> lock(self->mutex);
        // A stop must not wait for a long transfer: the transfer gives way.
        return (self->cancelRequested || self->hasStops() || self->quit) ? 1 : 0;
    }
};

ControllerSession::ControllerSession(int id, const QString &address, int port, QObject *parent)
    : QObject(parent), m_id(id), m_address(address), m_port(port)
{
    static const int registered = registerMetaTypes();
    (void)registered;
    m_worker = std::make_shared<Worker>(this, id, address.toLatin1(), port);
}

ControllerSession::~ControllerSession()
{
    if (m_worker->thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_worker->mutex);
            // A jog still held is stopped on the way out.
            m_worker->pendingStopAxes |= m_worker->heldJogAxes;
            m_worker->quit = true;
            m_worker->leaveOpen = true;
            m_worker->wake.notify_one();
        }
        std::unique_lock<std::mutex> lock(m_worker->mutex);
        if (!m_worker->idleOrDone.wait_for(lock, milliseconds(kCloseGraceMs),
                                           [this] { return m_worker->finished; })) {
            // Waiting on a silent controller: cut the call short.
            lock.unlock();
            TRX7150_Close_Device(m_id);
        } else {
            lock.unlock();
        }
        m_worker->thread.join();
    }
}

void ControllerSession::start()
{
    if (m_worker->thread.joinable())
        return;
    std::shared_ptr<Worker> worker = m_worker;
    worker->thread = std::thread([worker] { worker->run(); });
}

int ControllerSession::close()
{
    if (!m_worker->thread.joinable())
        return 0;
    std::unique_lock<std::mutex> lock(m_worker->mutex);
    m_worker->pendingStopAxes |= m_worker->heldJogAxes;
    m_worker->quit = true;
    m_worker->leaveOpen = false;
    m_worker->wake.notify_one();
    int result = 0;
    bool cutShort = false;
    if (!m_worker->idleOrDone.wait_for(lock, milliseconds(kCloseGraceMs),
                                       [this] { return m_worker->finished; })
        && !m_worker->closing && m_worker->libraryOpen) {
        m_worker->closedByOwner = true;
        cutShort = true;
    }
    lock.unlock();
    if (cutShort)
        result = TRX7150_Close_Device(m_id);
    m_worker->thread.join();
    if (!cutShort)
        result = m_worker->closeResult;
    deliverLinkState(LinkState::Closed);
    SESSION_TRACE() << "session " << m_id << " closed: " << result;
    return result;
}

void ControllerSession::restartAfterFailedClose()
{
    if (m_worker->thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        Worker &w = *m_worker;
        w.quit = false;
        w.leaveOpen = true;
        w.finished = false;
        w.closing = false;
        w.closedByOwner = false;
        w.libraryOpen = false;
        w.linkUp = false;
        w.resync = false;
        w.reopenDue = true;
        w.backoff = 0;
        w.nextAttempt = Clock::now();
        w.closeResult = 0;
    }
    deliverLinkState(LinkState::Lost);
    std::shared_ptr<Worker> worker = m_worker;
    worker->thread = std::thread([worker] { worker->runAgain(); });
}

void ControllerSession::setPollInterval(int ms)
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    m_worker->pollMs = std::max(1, ms);
    m_worker->wake.notify_one();
}

void ControllerSession::requestStatus()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    if (!m_worker->linkUp)
        return;
    m_worker->statusWanted = true;
    m_worker->wake.notify_one();
}

void ControllerSession::jog(int axis, float position, float speed, float acceleration,
                            float deceleration, int mode, bool held)
{
    Worker *worker = m_worker.get();
    const int bit = axisBit(axis);
    m_worker->request(Command::Jog, bit,
                      [=](int32_t id) {
                          if (held) {
                              // Marked before sending: the controller may
                              // take the jog even when its reply is lost.
                              std::lock_guard<std::mutex> lock(worker->mutex);
                              worker->heldJogAxes |= bit;
                          }
                          return TRX7150_Jog_Single_Axis(id, axis, position, speed, acceleration,
                                                         deceleration, mode);
                      });
}

void ControllerSession::home(int axis, float speed, float accDec, float fall, int direction)
{
    m_worker->request(Command::Home, axisBit(axis),
                      [=](int32_t id) {
                          return TRX7150_Home_Single_Axis(id, axis, speed, accDec, fall, direction);
                      });
}

void ControllerSession::stopAxis(int axis)
{
    if (axisBit(axis) == 0)
        return;
    emit stopRequested();
    m_worker->requestStops(axisBit(axis), false);
}

void ControllerSession::stopAxes(int mask)
{
    if ((mask & kAllAxes) == 0)
        return;
    emit stopRequested();
    m_worker->requestStops(mask & kAllAxes, false);
}

void ControllerSession::allStop()
{
    emit stopRequested();
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->allStopRequested = true;
    }
    m_worker->requestStops(kAllAxes, true);
}

void ControllerSession::pause(int axis)
{
    m_worker->request(Command::Pause, 0, [=](int32_t id) { return TRX7150_Pause_Run(id, axis); });
}

void ControllerSession::resume(int axis)
{
    // Resuming sets axes moving again: a stop drops a queued resume.
    const int axes = axis == 7 ? kAllAxes : axisBit(axis);
    m_worker->request(Command::Resume, axes, [=](int32_t id) { return TRX7150_Resume_Run(id, axis); });
}

void ControllerSession::pauseAxes(int mask)
{
    m_worker->request(Command::Pause, 0, [mask](int32_t id) {
        int first = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if ((mask & (1 << axis)) == 0)
                continue;
            const int code = TRX7150_Pause_Run(id, axis);
            if (code != 0 && first == 0)
                first = code;
            if (linkFailed(code))
                break;
        }
        return first;
    });
}

void ControllerSession::resumeAxes(int mask)
{
    m_worker->request(Command::Resume, mask & kAllAxes, [mask](int32_t id) {
        int first = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if ((mask & (1 << axis)) == 0)
                continue;
            const int code = TRX7150_Resume_Run(id, axis);
            if (code != 0 && first == 0)
                first = code;
            if (linkFailed(code))
                break;
        }
        return first;
    });
}

void ControllerSession::line2(int mask, float target1, float target2, float speed,
                              float acceleration, float deceleration)
{
    m_worker->request(Command::Line2, mask & kAllAxes,
                      [=](int32_t id) {
                          return TRX7150_Line_2Axis(id, mask, target1, target2, speed, acceleration,
                                                    deceleration);
                      });
}

void ControllerSession::line3(int mask, float x, float y, float z, float speed, float acceleration,
                              float deceleration)
{
    m_worker->request(Command::Line3, kAllAxes,
                      [=](int32_t id) {
                          return TRX7150_Line_3Axis(id, mask, x, y, z, speed, acceleration,
                                                    deceleration);
                      });
}

void ControllerSession::arc2(int mask, float target1, float target2, float centre1, float centre2,
                             float radius, float speed, float acceleration, float deceleration,
                             int direction)
{
    m_worker->request(Command::Arc2, mask & kAllAxes,
                      [=](int32_t id) {
                          return TRX7150_Arc_2Axis(id, mask, target1, target2, centre1, centre2,
                                                   radius, speed, acceleration, deceleration,
                                                   direction);
                      });
}

void ControllerSession::setOutput(int output, int level)
{
    m_worker->request(Command::Output, 0,
                      [=](int32_t id) { return TRX7150_Set_Output(id, output, level); });
}

void ControllerSession::readParameters()
{
    m_worker->query(Command::ReadParameters, &TRX7150_Get_Device_Para, &ControllerSession::parametersRead);
}

void ControllerSession::writeParameters(const device_para &para)
{
    m_worker->request(Command::WriteParameters, 0,
                      [para](int32_t id) { return TRX7150_Set_Device_Para(id, &para); });
}

void ControllerSession::readVersion()
{
    m_worker->query(Command::ReadVersion, &TRX7150_Get_Version_Info, &ControllerSession::versionRead);
}

void ControllerSession::download(const QString &path, int type)
{
    Worker *worker = m_worker.get();
    const QByteArray localPath = QFile::encodeName(path);
    m_transferRunning = true;
    auto cancelled = std::make_shared<bool>(false);
    m_worker->enqueue({Command::Download, 0,
                       [=](int32_t id) {
                           TRX7150_Set_Progress_Callback(id, &Worker::progress, worker);
                           const int code = TRX7150_Download_File(id, localPath.constData(), type);
                           TRX7150_Set_Progress_Callback(id, nullptr, nullptr);
                           std::lock_guard<std::mutex> lock(worker->mutex);
                           // A cancel that came after the last frame changed nothing.
                           *cancelled = worker->cancelRequested && code != 0;
                           return code;
                       },
                       [=](int code) {
                           worker->post([s = worker->session, type, code, c = *cancelled] {
                               s->m_transferRunning = false;
                               emit s->transferFinished(type, code, c);
                           });
                           worker->postFinished(Command::Download, code);
                       }});
}

void ControllerSession::cancelTransfer()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    // Only the transfer under way; a queued one is taken out.
    if (m_worker->transferActive)
        m_worker->cancelRequested = true;
    const auto queued = std::find_if(m_worker->jobs.begin(), m_worker->jobs.end(), [](const auto &job) {
        return job.command == Command::Download;
    });
    if (queued != m_worker->jobs.end()) {
        m_worker->jobs.erase(queued);
        Worker *worker = m_worker.get();
        worker->post([s = this] {
            s->m_transferRunning = false;
            emit s->transferFinished(0, kNotSent, true);
        });
    }
}

void ControllerSession::startProgram(const QByteArray &name)
{
    // A program sets axes moving: a stop drops a queued start.
    m_worker->request(Command::StartProgram, kAllAxes,
                      [name](int32_t id) { return TRX7150_Start_Auto_Run(id, name.constData()); });
}

void ControllerSession::stopProgram()
{
    emit stopRequested();
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    m_worker->pendingProgramStop = true;
    m_worker->programStopRequested = true;
    // A queued start must not begin after the stop.
    auto &jobs = m_worker->jobs;
    jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                              [](const Worker::Job &job) { return job.command == Command::StartProgram; }),
               jobs.end());
    m_worker->wake.notify_one();
}

void ControllerSession::deleteProgram(const QByteArray &name)
{
    m_worker->request(Command::DeleteProgram, 0,
                      [name](int32_t id) { return TRX7150_Delete_Script_File(id, name.constData()); });
}

void ControllerSession::reconnectNow()
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    if (m_worker->linkUp)
        return;
    m_worker->reconnectAt = true;
    m_worker->wake.notify_one();
}

int ControllerSession::pendingStops() const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->pendingStopAxes;
}

bool ControllerSession::programStopPending() const
{
    std::lock_guard<std::mutex> lock(m_worker->mutex);
    return m_worker->pendingProgramStop;
}

bool ControllerSession::waitForIdle(int timeoutMs)
{
    const auto deadline = Clock::now() + milliseconds(timeoutMs);
    bool idle = false;
    {
        std::unique_lock<std::mutex> lock(m_worker->mutex);
        idle = m_worker->idleOrDone.wait_until(lock, deadline, [this] {
            return m_worker->finished || m_worker->idle();
        });
    }
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    return idle;
}

QString ControllerSession::linkStateText(LinkState state)
{
    switch (state) {
    case LinkState::Connecting:
        return QObject::tr("Connecting");
    case LinkState::Connected:
        return QObject::tr("Connect");
    case LinkState::NotAnswering:
        return QObject::tr("Not answering");
    case LinkState::Lost:
        return QObject::tr("Link lost");
    case LinkState::Reconnecting:
        return QObject::tr("Reconnecting");
    case LinkState::Closed:
        break;
    }
    return QObject::tr("Disconnect");
}

void ControllerSession::deliverLinkState(LinkState state)
{
    if (state == m_linkState)
        return;
    m_linkState = state;
    SESSION_TRACE() << "link of " << m_id << ": " << int(state);
    emit linkStateChanged(state);
}

void ControllerSession::deliverStatus(const machine_status &status)
{
    m_status = status;
    m_hasStatus = true;
    emit statusUpdated(status);
}
