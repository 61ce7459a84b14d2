/*
 * Keeps a table row for each controller session and announces only the cells that changed. Session
 * signals mark a row dirty and start m_flush; flush takes a fresh snapshot of the session,
 * compares it with the row's Shown and stores it, and the state cells, colours and alarms are
 * drawn from that stored snapshot. Job cells go their own way: setJob and clearJob gather column
 * bits, which flushJobs sends at its own interval. Callers name controllers by id, because row
 * numbers shift when a session leaves.
 */
#include "fleetmodel.h"

#include "statuswords.h"
#include "trx7150.h"

#include <QColor>
#include <QDateTime>
#include <QLoggingCategory>

// Debug messages of this category are off by default, so joining and leaving controllers are
// logged only once it is enabled.
Q_LOGGING_CATEGORY(lcFleet, "trx.fleet", QtWarningMsg)

namespace {
using LinkState = ControllerSession::LinkState;

constexpr quint32 kAutomaticMode = 0x2;
constexpr quint32 kLimitBits = TRX7150_AXIS_NEG_LIMIT | TRX7150_AXIS_POS_LIMIT;
const char *const kAxisNames[3] = {"X", "Y", "Z"};

// The job cells that show something else (bit per column from the
// program's); the numbers count where they are sorted by.
int changedJobColumns(const FleetModel::Job &a, const FleetModel::Job &b)
{
    auto bit = [](int column) { return 1 << (column - FleetModel::ProgramColumn); };
    int columns = 0;
    if (a.program != b.program)
        columns |= bit(FleetModel::ProgramColumn);
    if (a.part != b.part || a.parts != b.parts)
        columns |= bit(FleetModel::PartColumn);
    if (a.progress != b.progress || a.percent != b.percent)
        columns |= bit(FleetModel::ProgressColumn);
    if (a.timeLeft != b.timeLeft || a.secondsLeft != b.secondsLeft)
        columns |= bit(FleetModel::TimeLeftColumn);
    return columns;
}

// Covers every column from the program to the time left, so these two have to stay the first and
// last of the job columns. A span of four columns gives (1 << 4) - 1 = 15.
constexpr int kAllJobColumns = (1 << (FleetModel::TimeLeftColumn - FleetModel::ProgramColumn + 1)) - 1;
// Holds a bit per column in 32 bits, so ColumnCount must stay below 32; a shift by 32 would be
// undefined. Twelve columns give 4095.
constexpr quint32 kAllColumns = (1u << FleetModel::ColumnCount) - 1;

// The limit bits of an axis' word, with the limit words of the record
// (limit_neg, limit_pos) folded in.
quint32 limitWord(quint32 axisWord, quint32 limitNeg, quint32 limitPos, int axis)
{
    // Either source is enough to report a limit. For axis 1, a limitNeg of 2 has bit 1 set and
    // adds the negative limit even if the axis word lacks it.
    quint32 bits = axisWord & kLimitBits;
    if (limitNeg & (1u << axis))
        bits |= TRX7150_AXIS_NEG_LIMIT;
    if (limitPos & (1u << axis))
        bits |= TRX7150_AXIS_POS_LIMIT;
    return bits;
}
} // namespace

bool FleetModel::Shown::operator==(const Shown &other) const
{
    // Each field that a state cell is drawn from has to be compared here. With one left out,
    // changedColumns would return 0 on its change and the cell would keep its old text.
    return link == other.link && hasStatus == other.hasStatus && device == other.device
           && axis[0] == other.axis[0] && axis[1] == other.axis[1] && axis[2] == other.axis[2]
           && limitNeg == other.limitNeg && limitPos == other.limitPos && stopPending == other.stopPending
           && lastRecordMs == other.lastRecordMs;
}

FleetModel::FleetModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The first change starts the timer and later ones leave it running, so all changes within the
    // interval go out in one flush and a steady stream of records can't put it off. m_jobFlush
    // works the same way.
    m_flush.setSingleShot(true);
    m_flush.setInterval(DefaultFlushMs);
    connect(&m_flush, &QTimer::timeout, this, &FleetModel::flush);
    m_jobFlush.setSingleShot(true);
    m_jobFlush.setInterval(DefaultJobFlushMs);
    connect(&m_jobFlush, &QTimer::timeout, this, &FleetModel::flushJobs);
}

FleetModel::~FleetModel()
{
    // The handlers hold raw Row pointers, and QObject's own destructor would cut the connections
    // only after m_rows is destroyed, so they are cut here first.
    for (const auto &row : m_rows) {
        for (const QMetaObject::Connection &connection : qAsConst(row->connections))
            disconnect(connection);
    }
}

void FleetModel::setRegistry(TRX7150 *registry)
{
    // Only the first registry is taken; later calls do nothing. Sessions already open are added at
    // once, later ones by signal, and addSession ignores an id that already has a row.
    if (m_registry || !registry)
        return;
    m_registry = registry;
    for (int id : TRX7150::openIds()) {
        if (ControllerSession *session = registry->session(id))
            addSession(session);
    }
    connect(registry, &TRX7150::sessionAdded, this,
            [this](int, ControllerSession *session) { addSession(session); });
    connect(registry, &TRX7150::sessionRemoved, this, &FleetModel::removeSession);
}

// The row gets its snapshot and connections before it is inserted, so a view that reads it on
// insertion finds it complete.
void FleetModel::addSession(ControllerSession *session)
{
    if (!session || rowFor(session->id()))
        return;
    auto row = std::make_unique<Row>();
    // The unique_ptr keeps the Row at one address while m_rows grows or shrinks, so the handlers
    // below may hold r for as long as their connections exist.
    Row *r = row.get();
    r->id = session->id();
    r->session = session;
    r->name = QStringLiteral("TRX7150-%1").arg(r->id);
    r->address = QStringLiteral("%1:%2").arg(session->address()).arg(session->port());
    // A record received before the session joined counts as received now, so a link lost before
    // the next record still has a time to show.
    if (session->hasStatus())
        r->recordMs = QDateTime::currentMSecsSinceEpoch();
    r->shown = shownOf(*r);

    // A record marks its row only when it changes a word the row shows:
    // positions and speeds are not shown, so a controller at rest or on a
    // long move costs a comparison per record.
    r->connections << connect(session, &ControllerSession::statusUpdated, this,
                              [this, r](const machine_status &status) {
                                  // Taken for every record, also one that changes no cell: if the
                                  // link drops later, the alarm text names the time of the last
                                  // record, not of the last change.
                                  r->recordMs = QDateTime::currentMSecsSinceEpoch();
                                  const Shown &shown = r->shown;
                                  if (!shown.hasStatus || status.device_status != shown.device
                                      || status.axis_status[0] != shown.axis[0]
                                      || status.axis_status[1] != shown.axis[1]
                                      || status.axis_status[2] != shown.axis[2]
                                      || status.limit_neg != shown.limitNeg || status.limit_pos != shown.limitPos)
                                      markDirty(r);
                              });
    // No comparison is made here or in the next handler; flush finds out whether a cell really
    // differs.
    r->connections << connect(session, &ControllerSession::linkStateChanged, this, [this, r] { markDirty(r); });
    r->connections << connect(session, &ControllerSession::stopRequested, this, [this, r] { markDirty(r); });
    r->connections << connect(session, &ControllerSession::commandFinished, this,
                              [this, r](ControllerSession::Command command, int code) {
                                  using C = ControllerSession::Command;
                                  // Other commands don't touch the pending stops that the row
                                  // shows. A finished stop may end "Stop pending", so it marks the
                                  // row.
                                  if (command != C::Stop && command != C::AllStop && command != C::StopProgram)
                                      return;
                                  markDirty(r);
                                  // allStop() raises fleetStops, and a finished AllStop lowers it
                                  // while it is above zero. A non-zero code is then passed on only
                                  // for a controller without an open device view.
                                  if (command == C::AllStop && r->fleetStops > 0) {
                                      --r->fleetStops;
                                      if (code != 0 && !r->viewOpen)
                                          emit allStopFailed(r->id, code);
                                  }
                              });
    const int id = r->id;
    // Captures the id rather than the session, which is no longer usable when destroyed arrives.
    r->connections << connect(session, &QObject::destroyed, this, [this, id] { removeSession(id); });
    // The view may have been announced before the controller had a row, so its state is fetched
    // from m_openViews.
    r->viewOpen = m_openViews.contains(id);

    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
    qCDebug(lcFleet) << "controller" << id << "joins the fleet";
}

void FleetModel::removeSession(int id)
{
    // An id without a row is ignored, so a removal announced twice does no harm.
    const int at = rowOfId(id);
    if (at < 0)
        return;
    // The handlers hold a pointer to this Row, so they must be cut before the erase frees it.
    for (const QMetaObject::Connection &connection : qAsConst(m_rows[at]->connections))
        disconnect(connection);
    beginRemoveRows(QModelIndex(), at, at);
    m_rows.erase(m_rows.begin() + at);
    endRemoveRows();
    qCDebug(lcFleet) << "controller" << id << "leaves the fleet";
}

void FleetModel::setJob(int id, const Job &job)
{
    Row *row = rowFor(id);
    if (!row)
        return;
    // The first job after none marks all job columns, as hasJob also changes the sort values;
    // later jobs mark only what differs. The bits add up until flushJobs, so a new progress and a
    // new time left within one interval go out together.
    const int columns = row->hasJob ? changedJobColumns(row->job, job) : kAllJobColumns;
    if (columns == 0)
        return;
    row->job = job;
    row->hasJob = true;
    row->jobColumns |= columns;
    if (!m_jobFlush.isActive())
        m_jobFlush.start();
}

void FleetModel::clearJob(int id)
{
    Row *row = rowFor(id);
    if (!row || !row->hasJob)
        return;
    // An empty Job blanks the texts, and with hasJob off sortValue stops using its numbers. All
    // job columns are marked, which includes whatever bits were still waiting.
    row->job = Job();
    row->hasJob = false;
    row->jobColumns = kAllJobColumns;
    if (!m_jobFlush.isActive())
        m_jobFlush.start();
}

void FleetModel::setViewOpen(int id, bool open)
{
    // The set is kept apart from the rows because a view can be open while its controller has no
    // row. The row's flag is a copy for the command handler.
    if (open)
        m_openViews.insert(id);
    else
        m_openViews.remove(id);
    if (Row *row = rowFor(id))
        row->viewOpen = open;
}

bool FleetModel::viewOpen(int id) const
{
    return m_openViews.contains(id);
}

void FleetModel::setFlushIntervals(int stateMs, int jobMs)
{
    // A negative interval counts as 0, which fires as soon as the event loop gets to it.
    m_flush.setInterval(qMax(0, stateMs));
    m_jobFlush.setInterval(qMax(0, jobMs));
}

int FleetModel::rowOfId(int id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->id == id)
            return int(i);
    }
    return -1;
}

int FleetModel::idAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)]->id : -1;
}

QList<int> FleetModel::ids() const
{
    QList<int> ids;
    for (const auto &row : m_rows)
        ids << row->id;
    return ids;
}

ControllerSession *FleetModel::session(int id) const
{
    const Row *row = rowFor(id);
    return row ? row->session.data() : nullptr;
}

const FleetModel::Job *FleetModel::job(int id) const
{
    const Row *row = rowFor(id);
    // Points into the row: setJob and clearJob change what it shows, and it dangles once the
    // session is removed. Copy the Job to keep it.
    return row && row->hasJob ? &row->job : nullptr;
}

// Issues an all-stop to each listed controller, whether its link is up or not. Those with the link
// up go to sent, if given, and the others are returned as pending; ids without a row or session
// appear in neither list.
QList<int> FleetModel::allStop(const QList<int> &ids, QList<int> *sent)
{
    QList<int> pending;
    for (int id : ids) {
        Row *row = rowFor(id);
        if (!row || !row->session)
            continue;
        // Read before the stop is issued, so the sorting below reflects the link at that moment
        // even if the call changes it.
        const bool up = row->session->isLinkUp();
        // Counted before the call, so that a commandFinished emitted during allStop() already
        // finds it.
        ++row->fleetStops;
        row->session->allStop();
        if (up) {
            if (sent)
                *sent << id;
        } else {
            pending << id;
        }
    }
    return pending;
}

void FleetModel::retranslate()
{
    // The words this model supplies are looked up whenever a cell is read, so announcing the
    // headers and all cells is enough. An empty table has no valid corner cells to announce.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int FleetModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children in a table, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FleetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FleetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return QVariant();
    const Row &row = *m_rows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::ToolTipRole:
        return column == AlarmsColumn ? display(row, column) : QVariant();
    case SortRole:
        return sortValue(row, column);
    case IdRole:
        return row.id;
    case ToneRole:
        // Passed as a plain int; FleetFilter casts it back to Tone.
        return int(tone(row.shown));
    case MovingRole:
        return moving(row.shown);
    case Qt::BackgroundRole:
        switch (tone(row.shown)) {
        case Tone::Alarm:
            return QColor(248, 200, 196);
        case Tone::Warning:
            return QColor(255, 234, 170);
        case Tone::Busy:
            return QColor(206, 238, 212);
        case Tone::Idle:
            break;
        }
        return QVariant();
    case Qt::ForegroundRole:
        // A record the link no longer renews is greyed, as in the device view.
        if (row.shown.link != LinkState::Connected
            && (column == ModeColumn || (column >= XColumn && column <= ZColumn)))
            return QColor(Qt::darkGray);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == ProgressColumn || column == TimeLeftColumn || column == PartColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant FleetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ControllerColumn: return tr("Controller");
    case AddressColumn: return tr("Address");
    case LinkColumn: return tr("Link");
    case ModeColumn: return tr("Mode");
    case ProgramColumn: return tr("Program");
    case PartColumn: return tr("Part");
    case ProgressColumn: return tr("Progress");
    case TimeLeftColumn: return tr("Time Left");
    case XColumn: return QStringLiteral("X");
    case YColumn: return QStringLiteral("Y");
    case ZColumn: return QStringLiteral("Z");
    case AlarmsColumn: return tr("Alarms");
    default: return QVariant();
    }
}

void FleetModel::markDirty(Row *row)
{
    row->dirty = true;
    if (!m_flush.isActive())
        m_flush.start();
}

// The rows marked since the last flush that show something else now: the
// cells that changed are repainted, the whole row when its colour changed.
void FleetModel::flush()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row &row = *m_rows[i];
        if (!row.dirty)
            continue;
        row.dirty = false;
        const Shown now = shownOf(row);
        const quint32 columns = changedColumns(row.shown, now);
        // Stored before anything is emitted, because views and the sorting proxy may read data()
        // during dataChanged and must get the new state. A dirty row whose cells read the same
        // emits nothing.
        row.shown = now;
        if (columns == kAllColumns)
            row.jobColumns = 0;   // painted with the row
        emitChanged(int(i), columns);
    }
}

// The job cells that changed since they were painted.
void FleetModel::flushJobs()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row &row = *m_rows[i];
        // Moves the job bits to their table columns: with ProgramColumn at 4, bit 2 becomes bit 6.
        // The field is cleared before emitting, so a job set in response waits for the next flush.
        const quint32 columns = quint32(row.jobColumns) << ProgramColumn;
        row.jobColumns = 0;
        emitChanged(int(i), columns);
    }
}

// Cell by cell: an item view repaints the one cell of a one-cell change,
// but its whole viewport for any larger one.
void FleetModel::emitChanged(int row, quint32 columns)
{
    // Takes the lowest bit each round and ends when none is left: 9 (binary 1001) announces
    // columns 0 and 3.
    for (int column = 0; columns != 0; ++column, columns >>= 1) {
        if (columns & 1) {
            const QModelIndex cell = index(row, column);
            emit dataChanged(cell, cell);
        }
    }
}

// The cells (bit per column) that read otherwise in `after`: all of them
// when the row's colour changes.
quint32 FleetModel::changedColumns(const Shown &before, const Shown &after)
{
    if (before == after)
        return 0;
    // The tone colours the background of every cell, and a first record fills the mode and axis
    // cells together, so both cases repaint the whole row.
    if (tone(before) != tone(after) || before.hasStatus != after.hasStatus)
        return kAllColumns;
    // The axis cells are repainted only for these bits. If an axis cell is to show another bit,
    // add it here, or the cell will keep its old words.
    constexpr quint32 shownMotion = TRX7150_AXIS_RUNNING | TRX7150_AXIS_PAUSED | TRX7150_AXIS_STOPPED
                                    | TRX7150_AXIS_HOMING | TRX7150_AXIS_HOME_DONE | TRX7150_AXIS_NOT_HOMED
                                    | TRX7150_AXIS_HOME_TIMEOUT;
    constexpr quint32 alarmBits = kLimitBits | TRX7150_AXIS_HOME_TIMEOUT;
    quint32 columns = 0;
    if (before.link != after.link)   // the link's words, the stale record, the grey of the state words
        columns |= 1u << LinkColumn | 1u << ModeColumn | 1u << XColumn | 1u << YColumn | 1u << ZColumn
                   | 1u << AlarmsColumn;
    if (before.device != after.device)
        columns |= 1u << ModeColumn;
    for (int axis = 0; axis < 3; ++axis) {
        // The XOR leaves the bits that differ: going from running to stopped sets both and marks
        // the axis column. A homing time-out is in both masks, so it marks the axis column and the
        // alarms.
        const quint32 changed = before.axis[axis] ^ after.axis[axis];
        if (changed & shownMotion)
            columns |= 1u << (XColumn + axis);
        if (changed & alarmBits)
            columns |= 1u << AlarmsColumn;
    }
    if (before.limitNeg != after.limitNeg || before.limitPos != after.limitPos
        || before.stopPending != after.stopPending || before.lastRecordMs != after.lastRecordMs)
        columns |= 1u << AlarmsColumn;
    return columns;
}

FleetModel::Shown FleetModel::shownOf(const Row &row) const
{
    Shown shown;
    ControllerSession *session = row.session.data();
    if (!session) {
        // A row without a session reads as a closed link with no record, which tone() makes an
        // alarm.
        shown.link = LinkState::Closed;
        return shown;
    }
    shown.link = session->linkState();
    shown.hasStatus = session->hasStatus();
    if (shown.hasStatus) {
        const machine_status &status = session->lastStatus();
        shown.device = status.device_status;
        for (int axis = 0; axis < 3; ++axis)
            shown.axis[axis] = status.axis_status[axis];
        shown.limitNeg = status.limit_neg;
        shown.limitPos = status.limit_pos;
    }
    // Either kind of stop still waiting is enough for the alarm.
    shown.stopPending = session->pendingStops() != 0 || session->programStopPending();
    // While the link is up the record is current; the time is only shown
    // (and compared) once it no longer is.
    if (shown.link != LinkState::Connected)
        shown.lastRecordMs = shown.hasStatus ? row.recordMs : 0;
    return shown;
}

FleetModel::Row *FleetModel::rowFor(int id) const
{
    for (const auto &row : m_rows) {
        if (row->id == id)
            return row.get();
    }
    return nullptr;
}

QString FleetModel::alarms(const Shown &shown)
{
    QStringList alarms;
    if (shown.stopPending)
        alarms << tr("Stop pending");
    if (shown.link != LinkState::Connected && shown.link != LinkState::Connecting) {
        // A time of 0 means that no record ever came. A link still connecting is left out here,
        // just as tone() gives it no alarm for the link alone. QObject::tr looks the text up in
        // the QObject context, not this class's.
        alarms << (shown.lastRecordMs > 0
                       ? QObject::tr("Stale: last record %1")
                             .arg(QDateTime::fromMSecsSinceEpoch(shown.lastRecordMs).toString(QStringLiteral("hh:mm:ss")))
                       : QObject::tr("No record yet"));
    }
    if (shown.hasStatus) {
        for (int axis = 0; axis < 3; ++axis) {
            // Merging both sources first lists a limit once, even if the axis word and the
            // record's limit words both report it.
            const quint32 limits = limitWord(shown.axis[axis], shown.limitNeg, shown.limitPos, axis);
            if (limits != 0)
                alarms << QStringLiteral("%1 %2").arg(QLatin1String(kAxisNames[axis]), StatusWords::limit(int(limits)));
            if (shown.axis[axis] & TRX7150_AXIS_HOME_TIMEOUT)
                alarms << QStringLiteral("%1 %2").arg(QLatin1String(kAxisNames[axis]), QObject::tr("Home Overtime"));
        }
    }
    return alarms.join(QStringLiteral("; "));
}

FleetModel::Tone FleetModel::tone(const Shown &shown)
{
    // The order of the tests is the precedence: alarm, warning, busy, idle. A connecting link
    // passes here, yet a limit or homing time-out in its last record still makes an alarm below;
    // otherwise it ends as a warning.
    if (shown.stopPending || (shown.link != LinkState::Connected && shown.link != LinkState::Connecting))
        return Tone::Alarm;
    if (shown.hasStatus) {
        for (int axis = 0; axis < 3; ++axis) {
            if (limitWord(shown.axis[axis], shown.limitNeg, shown.limitPos, axis) != 0
                || (shown.axis[axis] & TRX7150_AXIS_HOME_TIMEOUT))
                return Tone::Alarm;
        }
    }
    if (shown.link != LinkState::Connected)
        return Tone::Warning;
    // A paused axis outranks motion: with X paused and Y running the row is a warning, not busy.
    for (int axis = 0; axis < 3; ++axis) {
        if (shown.axis[axis] & TRX7150_AXIS_PAUSED)
            return Tone::Warning;
    }
    return moving(shown) ? Tone::Busy : Tone::Idle;
}

bool FleetModel::moving(const Shown &shown)
{
    if (!shown.hasStatus)
        return false;
    // The automatic mode bit alone counts as moving, even with all axes at rest. The Busy filter
    // asks for this value and not for the tone, so it also lists moving rows coloured as alarm or
    // warning.
    bool moving = (shown.device & kAutomaticMode) != 0;
    for (int axis = 0; axis < 3; ++axis)
        moving = moving || (shown.axis[axis] & (TRX7150_AXIS_RUNNING | TRX7150_AXIS_HOMING));
    return moving;
}

QVariant FleetModel::display(const Row &row, int column) const
{
    const Shown &shown = row.shown;
    switch (column) {
    case ControllerColumn:
        return row.name;
    case AddressColumn:
        return row.address;
    case LinkColumn:
        return ControllerSession::linkStateText(shown.link);
    case ModeColumn:
        return shown.hasStatus ? StatusWords::device(int(shown.device)) : QString();
    case ProgramColumn:
        return row.job.program;
    case PartColumn:
        // A program in one piece leaves the cell empty.
        return row.job.parts > 1 ? tr("%1 of %2").arg(row.job.part).arg(row.job.parts) : QString();
    case ProgressColumn:
        return row.job.progress;
    case TimeLeftColumn:
        return row.job.timeLeft;
    case XColumn:
    case YColumn:
    case ZColumn: {
        if (!shown.hasStatus)
            return QString();
        // The three axis columns must follow one another in X, Y, Z order for this index to run
        // from 0 to 2.
        const quint32 word = shown.axis[column - XColumn];
        const QString motion = StatusWords::motion(int(word));
        return (word & TRX7150_AXIS_HOMING) ? motion + QStringLiteral(" · ") + StatusWords::home(int(word)) : motion;
    }
    case AlarmsColumn:
        return alarms(shown);
    default:
        return QVariant();
    }
}

QVariant FleetModel::sortValue(const Row &row, int column) const
{
    switch (column) {
    case ControllerColumn:
        // Sorts by number, so controller 9 comes before 10; as text, "TRX7150-10" would come
        // first.
        return row.id;
    case LinkColumn:
        // FleetFilter reads this number to find links that are down, so it has to remain the
        // LinkState value.
        return int(row.shown.link);
    case PartColumn:
        return row.job.part;
    case ProgressColumn:
        // Below any real percentage, so in ascending order rows without a job come before one at 0
        // percent; the time left uses the same value.
        return row.hasJob ? row.job.percent : -2.0;
    case TimeLeftColumn:
        return row.hasJob ? row.job.secondsLeft : -2.0;
    case AlarmsColumn:
        return int(tone(row.shown));
    default:
        return display(row, column);
    }
}
