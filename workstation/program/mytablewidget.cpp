#include "mytablewidget.h"

#include "mytablewidgetitem.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcMyTableWidget, "trx.mytablewidget", QtWarningMsg)
#define TRACE qCDebug(lcMyTableWidget).noquote() << QStringLiteral("[mytablewidget:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

MyTableWidget::MyTableWidget(const QString &name, QWidget *parent)
    : QTableWidget(parent), m_program(name)
{
    setColumnCount(ColumnCount);
    setColumnWidth(0, 180);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setObjectName(name);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setStretchLastSection(true);
    static const char *const labels[ColumnCount] = {"Func", "Para1", "Para2", "Para3", "Para4", "Remarks"};
    for (int c = 0; c < ColumnCount; ++c) {
        auto *header = new QTableWidgetItem(QCoreApplication::translate("QObject", labels[c]));
        header->setTextAlignment(Qt::AlignHCenter);
        setHorizontalHeaderItem(c, header);
    }

    QAbstractItemModel *m = model();
    QObject::connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl) {
        if (tl.isValid())
            noteEdited();
    });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, this, &MyTableWidget::noteEdited);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, this, &MyTableWidget::noteEdited);
    QObject::connect(m, &QAbstractItemModel::rowsMoved, this, &MyTableWidget::noteEdited);
}

MyTableWidget::~MyTableWidget() = default;

void MyTableWidget::noteEdited()
{
    if (!m_quiet)
        m_program.noteEdited();
}

MyTableWidgetItem *MyTableWidget::newCell(int column)
{
    auto *cell = new MyTableWidgetItem;
    cell->setColumn(static_cast<uint16_t>(column));
    return cell;
}

QVector<ProgramRow> MyTableWidget::rows() const
{
    const int n = rowCount();
    QVector<ProgramRow> result(n);
    for (int r = 0; r < n; ++r) {
        ProgramRow &row = result[r];
        if (auto *f = dynamic_cast<MyTableWidgetItem *>(item(r, 0)))
            row.code = f->funcCode();
        for (int c = 0; c < ProgramRow::TextCount; ++c) {
            if (const QTableWidgetItem *cell = item(r, c + 1))
                row.texts[c] = cell->text();
        }
    }
    return result;
}

void MyTableWidget::loadRows(const QVector<ProgramRow> &rows)
{
    m_quiet = true;
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    setRowCount(0);
    setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const ProgramRow &row = rows.at(r);
        MyTableWidgetItem *f = newCell(0);
        f->setFuncCode(row.code);
        f->showCodeName(row.code);
        setItem(r, 0, f);
        for (int c = 0; c < ProgramRow::TextCount; ++c) {
            MyTableWidgetItem *cell = newCell(c + 1);
            // Taken as read, even a text the editor would refuse: the reader
            // has named it, and saving refuses it until it is mended, so
            // nothing of the file is dropped on the way.
            cell->QTableWidgetItem::setData(Qt::DisplayRole, row.texts[c]);
            setItem(r, c + 1, cell);
        }
    }
    setUpdatesEnabled(updates);
    m_quiet = false;
    TRACE << objectName() << rows.size() << "rows";
}

void MyTableWidget::insertEmptyRow(int row)
{
    insertRow(row);
    m_quiet = true;
    for (int c = 0; c < ColumnCount; ++c)
        setItem(row, c, newCell(c));
    m_quiet = false;
}

void MyTableWidget::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= rowCount() || b >= rowCount())
        return;
    m_quiet = true;
    for (int c = 0; c < ColumnCount; ++c) {
        QTableWidgetItem *ia = takeItem(a, c);
        QTableWidgetItem *ib = takeItem(b, c);
        setItem(a, c, ib);
        setItem(b, c, ia);
    }
    m_quiet = false;
    noteEdited();
}

void MyTableWidget::reportRefusedText(MyTableWidgetItem *item, const QString &hint)
{
    emit textRefused(item, hint);
}

void MyTableWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QTableWidgetItem *current = currentItem();
    if (current == nullptr)
        return;
    if (!(current->flags() & Qt::ItemIsEditable))
        current->setFlags(current->flags() | Qt::ItemIsEditable);
    TRACE << "double click" << current->row() << current->column();
    emit itemInfo(current, event->globalPos());
}
