/*
 * Builds the fleet table and turns clicks on it into All Stops, view requests and dock lines. Rows
 * flow from the FleetModel through the FleetFilter to the table, and the FleetJobFeed works on the
 * same model. The page passes on device ids taken from IdRole, not row numbers, because sorting
 * and filtering move the rows. Both stop buttons end in stop(), which hands the ids to the model
 * and reports through debugMessage() which stops went out and which wait for a link. Row changes
 * in model or filter refresh the count and the buttons.
 */
#include "fleetpage.h"
#include "ui_fleetpage.h"

#include "controllerresult.h"
#include "fleetdelegate.h"
#include "fleetfilter.h"
#include "fleetjobfeed.h"
#include "fleetmodel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace {
QString names(const QList<int> &ids)
{
    QStringList names;
    for (int id : ids)
        names << QStringLiteral("TRX7150-%1").arg(id);
    return names.join(QStringLiteral(", "));
}
} // namespace

// Members are built in the order the header declares them, so m_model exists when m_feed receives
// it; keep it declared first.
FleetPage::FleetPage(QWidget *parent)
    : QWidget(parent), ui(new Ui::FleetPage), m_model(new FleetModel(this)), m_filter(new FleetFilter(this)),
      m_feed(new FleetJobFeed(m_model, this))
{
    ui->setupUi(this);
    m_filter->setSourceModel(m_model);
    QTableView *table = ui->tvFleet;
    // The table gets its selection model with this call, so the connection to selectionChanged
    // further down must come after it.
    table->setModel(m_filter);
    table->setItemDelegate(new FleetDelegate(table));
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    // Columns keep the width they are given: measuring every row's texts at
    // each repaint would cost more than the rows themselves.
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    const int letter = table->fontMetrics().averageCharWidth();
    // One width per FleetModel column in enum order, counted in average letters: with letters 7
    // pixels wide the first column gets 12 * 7 = 84. A new column needs its entry here, or its
    // width is 0.
    const int widths[FleetModel::ColumnCount] = {12, 20, 14, 9, 22, 9, 18, 9, 12, 12, 12, 30};
    for (int column = 0; column < FleetModel::ColumnCount; ++column)
        header->resizeSection(column, widths[column] * letter);
    table->sortByColumn(FleetModel::ControllerColumn, Qt::AscendingOrder);

    const QString red = QStringLiteral(
        "QPushButton { color: white; background-color: rgb(200, 20, 20); font-weight: bold;"
        " border: 2px solid rgb(120, 0, 0); border-radius: 4px; padding: 3px 10px; }"
        "QPushButton:pressed { background-color: rgb(140, 0, 0); }"
        "QPushButton:disabled { color: rgb(150, 150, 150); background-color: rgb(215, 215, 215);"
        " border-color: rgb(180, 180, 180); }");
    ui->pbStopSelected->setStyleSheet(red);
    ui->pbStopAll->setStyleSheet(red);

    connect(ui->pbStopSelected, &QPushButton::clicked, this, &FleetPage::stopSelected);
    connect(ui->pbStopAll, &QPushButton::clicked, this, &FleetPage::stopAll);
    connect(ui->leFilter, &QLineEdit::textChanged, m_filter, &FleetFilter::setText);
    // A combo box without a current entry reports -1, which is taken as the first choice.
    connect(ui->cbShow, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { m_filter->setShow(FleetFilter::Show(qMax(0, index))); });
    connect(table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit openRequested(index.data(FleetModel::IdRole).toInt());
    });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FleetPage::updateButtons);
    // The count text needs both: a new row that the filter hides changes the model's total alone,
    // while a new filter text changes just the number listed.
    for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(m_model), static_cast<QAbstractItemModel *>(m_filter)}) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &FleetPage::updateCount);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &FleetPage::updateCount);
        connect(model, &QAbstractItemModel::modelReset, this, &FleetPage::updateCount);
    }
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &FleetPage::updateCount);
    connect(m_model, &FleetModel::allStopFailed, this, [this](int id, int code) {
        emit debugMessage(ControllerResult::failure(id, ControllerSession::Command::AllStop, code), Qt::red);
    });
    updateCount();
    updateButtons();
}

FleetPage::~FleetPage()
{
    delete ui;
}

void FleetPage::setRegistry(TRX7150 *registry)
{
    m_model->setRegistry(registry);
}

void FleetPage::setJobHistory(JobHistory *history)
{
    m_feed->setHistory(history);
}

void FleetPage::watchJobPanel(int id, ProgramJobPanel *panel)
{
    m_feed->watch(id, panel);
}

QTableView *FleetPage::table() const
{
    return ui->tvFleet;
}

QList<int> FleetPage::selectedIds() const
{
    QModelIndexList rows = ui->tvFleet->selectionModel()->selectedRows();
    // The selection promises no order of its rows; sorted by view row, the ids follow the list on
    // screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<int> ids;
    for (const QModelIndex &row : qAsConst(rows))
        ids << row.data(FleetModel::IdRole).toInt();
    return ids;
}

void FleetPage::stopSelected()
{
    stop(selectedIds());
}

// Every controller connected, whether the filter lists it or not.
void FleetPage::stopAll()
{
    stop(m_model->ids());
}

void FleetPage::stop(const QList<int> &ids)
{
    QList<int> sent;
    const QList<int> pending = m_model->allStop(ids, &sent);
    if (!sent.isEmpty())
        emit debugMessage(tr("All Stop from the fleet sent to %1").arg(names(sent)), Qt::black);
    if (!pending.isEmpty())
        emit debugMessage(tr("All Stop from the fleet waits for the link of %1 (stop pending)").arg(names(pending)),
                          Qt::red);
}

void FleetPage::updateCount()
{
    ui->lbCount->setText(tr("%1 of %2 controllers listed").arg(m_filter->rowCount()).arg(m_model->rowCount()));
    // This button follows the model's rows, not the filter's, so a filter that lists nothing
    // leaves it usable.
    ui->pbStopAll->setEnabled(m_model->rowCount() > 0);
    updateButtons();
}

void FleetPage::updateButtons()
{
    ui->pbStopSelected->setEnabled(ui->tvFleet->selectionModel()->hasSelection());
}

void FleetPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The chosen entry is kept across the renewal of the texts. The count is composed at run
        // time, so updateCount() has to build it again in the new language.
        const int show = ui->cbShow->currentIndex();
        ui->retranslateUi(this);
        ui->cbShow->setCurrentIndex(show);
        m_model->retranslate();
        updateCount();
    }
}
