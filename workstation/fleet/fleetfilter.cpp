/*
 * Lets a source row through when its state fits m_show and, if there is a text, one of six columns
 * contains it. The setters run the filter again only when their value changes; the rows also
 * follow the model's dataChanged signals.
 */
#include "fleetfilter.h"

#include "fleetmodel.h"

FleetFilter::FleetFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(FleetModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
}

void FleetFilter::setText(const QString &text)
{
    // Trimmed first, so a text of blanks counts as empty and hides nothing.
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    invalidateFilter();
}

void FleetFilter::setShow(Show show)
{
    if (show == m_show)
        return;
    m_show = show;
    invalidateFilter();
}

bool FleetFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *model = sourceModel();
    const auto tone = FleetModel::Tone(model->index(sourceRow, 0, sourceParent).data(FleetModel::ToneRole).toInt());
    switch (m_show) {
    case Show::All:
        break;
    case Show::Busy:
        if (!model->index(sourceRow, 0, sourceParent).data(FleetModel::MovingRole).toBool())
            return false;
        break;
    case Show::Alarms:
        if (tone != FleetModel::Tone::Alarm)
            return false;
        break;
    case Show::LinkDown: {
        // The link column's sort value is the link state as a number. Everything but Connected
        // passes, a link still connecting included.
        const int link = model->index(sourceRow, FleetModel::LinkColumn, sourceParent).data(FleetModel::SortRole).toInt();
        if (link == int(ControllerSession::LinkState::Connected))
            return false;
        break;
    }
    }
    if (m_text.isEmpty())
        return true;
    // Matches the displayed words, so the text is searched in the language shown.
    for (int column : {FleetModel::ControllerColumn, FleetModel::AddressColumn, FleetModel::LinkColumn,
                       FleetModel::ModeColumn, FleetModel::ProgramColumn, FleetModel::AlarmsColumn}) {
        if (model->index(sourceRow, column, sourceParent).data().toString().contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
