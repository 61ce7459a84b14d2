#ifndef FLEETMODEL_H
#define FLEETMODEL_H

#include "controllersession.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class TRX7150;

// One row per connected controller: its name and address, link, mode, the
// program it runs with part, progress and time left, the state of each axis,
// and its alarms (limits met, homing time-out, a stale record while the link
// is down, a stop waiting for the link).
//
// The rows follow what the sessions report anyway (status records, link
// changes, stops asked and done); nothing is asked of a controller for them.
// A report only marks its row; the rows marked are compared with what they
// show at most once per flush interval and only the cells that changed are
// repainted, so a hundred controllers read ten times a second cost a few
// comparisons per record.
// The job cells come from outside (setJob()): the device view's job watch
// of a controller, when its view is open.
class FleetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ControllerColumn,
        AddressColumn,
        LinkColumn,
        ModeColumn,
        ProgramColumn,
        PartColumn,
        ProgressColumn,
        TimeLeftColumn,
        XColumn,
        YColumn,
        ZColumn,
        AlarmsColumn,
        ColumnCount
    };

    // How a row is coloured, from quiet to urgent.
    enum class Tone { Idle, Busy, Warning, Alarm };
    Q_ENUM(Tone)

    enum Role {
        SortRole = Qt::UserRole,   // the value a column sorts by
        IdRole,                    // the controller's device id
        ToneRole,                  // int(Tone)
        MovingRole,                // a program runs or an axis moves or homes
    };

    // The job of a controller as its device view watches it.
    struct Job
    {
        QString program;        // the stored program's name
        int part = 0;           // 1-based while a program runs in parts, else 0
        int parts = 0;
        double percent = -1;    // -1: not known
        double secondsLeft = -1;
        QString progress;       // "42% · Running", "Finished", ...
        QString timeLeft;
    };

    static constexpr int DefaultFlushMs = 200;
    // Job cells change with nearly every record of a run; they are
    // repainted at most this often.
    static constexpr int DefaultJobFlushMs = 1000;

    explicit FleetModel(QObject *parent = nullptr);
    ~FleetModel() override;

    // Follows the registry's sessions: those open now and every one added
    // later, until it is removed. Keeps the first registry given.
    void setRegistry(TRX7150 *registry);
    void addSession(ControllerSession *session);
    void removeSession(int id);

    void setJob(int id, const Job &job);
    void clearJob(int id);
    // Whether a device view of the controller is open (it then says the
    // results of the controller's requests itself).
    void setViewOpen(int id, bool open);
    bool viewOpen(int id) const;

    // How long reports are collected before the rows marked are repainted,
    // and the job cells.
    void setFlushIntervals(int stateMs, int jobMs);

    int rowOfId(int id) const;
    int idAt(int row) const;
    QList<int> ids() const;
    ControllerSession *session(int id) const;
    const Job *job(int id) const;

    // All Stop of each controller named (ControllerSession::allStop(): the
    // program stop, then every axis; a stop the link cannot take now is
    // kept and sent first when it returns). Returns the ids whose link was
    // down, whose stops wait for it; ids without a session are skipped.
    QList<int> allStop(const QList<int> &ids, QList<int> *sent = nullptr);

    // Column headers and words again, in the current language.
    void retranslate();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // An All Stop this model sent failed for a controller without an open
    // view (one that has a view says it there).
    void allStopFailed(int id, int code);

private:
    // What a row shows of the session; compared at each flush.
    struct Shown
    {
        ControllerSession::LinkState link = ControllerSession::LinkState::Connecting;
        bool hasStatus = false;
        quint32 device = 0;
        quint32 axis[3] = {0, 0, 0};
        quint32 limitNeg = 0;
        quint32 limitPos = 0;
        bool stopPending = false;
        qint64 lastRecordMs = 0;   // wall clock of the record shown while the link is down

        bool operator==(const Shown &other) const;
        bool operator!=(const Shown &other) const { return !(*this == other); }
    };

    struct Row
    {
        int id = -1;
        QPointer<ControllerSession> session;
        QString name;
        QString address;
        Shown shown;
        Job job;
        bool hasJob = false;
        bool viewOpen = false;
        bool dirty = false;
        int jobColumns = 0;        // bit per job cell changed since it was painted
        qint64 recordMs = 0;       // wall clock of the latest record
        int fleetStops = 0;        // All Stops sent from here, results not yet in
        QList<QMetaObject::Connection> connections;
    };

    void markDirty(Row *row);
    void flush();
    void flushJobs();
    Shown shownOf(const Row &row) const;
    Row *rowFor(int id) const;
    void emitChanged(int row, quint32 columns);
    static quint32 changedColumns(const Shown &before, const Shown &after);
    static QString alarms(const Shown &shown);
    static Tone tone(const Shown &shown);
    static bool moving(const Shown &shown);
    QVariant display(const Row &row, int column) const;
    QVariant sortValue(const Row &row, int column) const;

    TRX7150 *m_registry = nullptr;
    std::vector<std::unique_ptr<Row>> m_rows;
    QSet<int> m_openViews;
    QTimer m_flush;
    QTimer m_jobFlush;
};

Q_DECLARE_METATYPE(FleetModel::Job)

#endif
