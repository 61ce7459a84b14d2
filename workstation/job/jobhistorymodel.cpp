/*
 * Feeds the run table from an SQL query and turns stored values into what the operator reads.
 * load() runs the filtered query; data() then converts cells by column number, so the query's
 * columns must keep the order of JobHistory::Column.
 */
#include "jobhistorymodel.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString uiText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

JobHistoryModel::JobHistoryModel(QObject *parent) : QSqlQueryModel(parent) {}

void JobHistoryModel::load(const JobHistory &history, const JobHistory::Filter &filter)
{
    setQuery(history.listQuery(filter));
}

QVariant JobHistoryModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlQueryModel::data(index, role);
    // Other roles, such as Qt::EditRole, get the value as stored; only the displayed text is
    // converted.
    if (role != Qt::DisplayRole)
        return value;
    switch (index.column()) {
    case JobHistory::Started:
    case JobHistory::Ended: {
        const QString text = value.toString();
        if (text.isEmpty())
            return text;
        // A run started at 12:00:00.250 UTC shows as 13:00:00 where local time is UTC+1; the
        // milliseconds are dropped.
        return QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case JobHistory::OutcomeColumn: {
        JobHistory::Outcome outcome;
        // A key that outcomeOfKey() does not know is shown as it is stored.
        return JobHistory::outcomeOfKey(value.toString(), &outcome) ? JobHistory::outcomeText(outcome) : value;
    }
    case JobHistory::RowsReached:
        // Stored row 0 shows as 1, and -1 as an empty cell.
        return JobHistory::shownRow(value.toInt());
    default:
        return value;
    }
}

QVariant JobHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QSqlQueryModel::headerData(section, orientation, role);
    switch (section) {
    case JobHistory::Id: return uiText("Run");
    case JobHistory::Program: return uiText("Program");
    case JobHistory::Checksum: return uiText("Checksum");
    case JobHistory::Controller: return uiText("Controller");
    case JobHistory::Started: return uiText("Started");
    case JobHistory::Ended: return uiText("Ended");
    case JobHistory::OutcomeColumn: return uiText("Outcome");
    case JobHistory::Reason: return uiText("Stop Reason");
    case JobHistory::RowsReached: return uiText("Rows Reached");
    default: return QSqlQueryModel::headerData(section, orientation, role);
    }
}
