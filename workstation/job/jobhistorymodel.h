#ifndef JOBHISTORYMODEL_H
#define JOBHISTORYMODEL_H

#include "jobhistory.h"

#include <QSqlQueryModel>

// The runs of the history for a table: rows are fetched from the database
// as the view scrolls (QSqlQueryModel's fetchMore), outcomes shown in the
// operator's words and times in local time.
class JobHistoryModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit JobHistoryModel(QObject *parent = nullptr);

    void load(const JobHistory &history, const JobHistory::Filter &filter);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

#endif
