#ifndef FLEETFILTER_H
#define FLEETFILTER_H

#include <QSortFilterProxyModel>
#include <QString>

// The fleet's rows as the page lists them: sorted by the column chosen (by
// its value: progress and time left as numbers, controllers by id) and
// filtered by a text (any case, found in the controller's name, address,
// link, mode, program or alarms) and by what the rows show.
class FleetFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum class Show {
        All,
        Busy,       // a program runs or an axis moves
        Alarms,     // a limit, a homing time-out, a stale link, a stop pending
        LinkDown,   // the link is not up
    };
    Q_ENUM(Show)

    explicit FleetFilter(QObject *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setShow(Show show);
    Show show() const { return m_show; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
    Show m_show = Show::All;
};

#endif
