/*
 * Keeps a table model of device states, one row per device key, and shows it in a dock. addInfo
 * and setJob both find their row through rowOf, which appends a blank one for a new key, so either
 * may come first for a device. The model exists from construction, while the dock and its table
 * appear only once dockWidget and then setupDock have been called; updates before that are kept in
 * the model.
 */
#include "statusview.h"

#include "shelldock.h"
#include "statuswords.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace {
// Device, then the status words, then the job of the device's program.
constexpr int StatusColumns = 12;
// Columns count from 0: the device is at 0, the status words at 1 to 11, the job at 12 and the
// time left at 13.
constexpr int JobColumn = StatusColumns;
constexpr int TimeLeftColumn = StatusColumns + 1;
constexpr int ColumnCount = StatusColumns + 2;
}

StatusView::StatusView(QObject *parent) : QObject(parent), m_model(new QStandardItemModel(0, ColumnCount))
{
    retranslate();
}

void StatusView::retranslate()
{
    m_model->setHorizontalHeaderLabels(
        {QObject::tr("Device"), QObject::tr("LinkStatus"), QObject::tr("DeviceStatus"),
         QObject::tr("XStatus"), QObject::tr("YStatus"), QObject::tr("ZStatus"),
         QObject::tr("XHome"), QObject::tr("YHome"), QObject::tr("ZHome"),
         QObject::tr("XLimit"), QObject::tr("YLimit"), QObject::tr("ZLimit"), QObject::tr("Job"),
         QObject::tr("TimeLeft")});
}

StatusView::~StatusView()
{
    // The view goes with the dock, before the model it displays.
    delete m_dock; // owns the table view
    delete m_model;
}

QDockWidget *StatusView::dockWidget()
{
    return ShellDock::onFirstUse(m_dock);
}

void StatusView::setupDock()
{
    // Does nothing until dockWidget has created the dock; a repeated call returns early because
    // the table already exists.
    if (!m_dock || m_tableView)
        return;
    ShellDock::setFeatures(m_dock);
    m_tableView = new QTableView;
    m_tableView->setModel(m_model);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    m_dock->setWidget(m_tableView);
}

QString StatusView::linkText(int linkStatus)
{
    return StatusWords::link(linkStatus);
}

QString StatusView::deviceText(int deviceStatus)
{
    return StatusWords::device(deviceStatus);
}

QString StatusView::motionText(int axisStatus)
{
    return StatusWords::motion(axisStatus);
}

QString StatusView::homeText(int axisStatus)
{
    return StatusWords::home(axisStatus);
}

QString StatusView::limitText(int axisStatus)
{
    return StatusWords::limit(axisStatus);
}

void StatusView::addInfo(QString device, int linkStatus, int deviceStatus, int xStatus, int yStatus,
                         int zStatus)
{
    // Entry 0 belongs to column 1, since column 0 holds the device key, and the order must match
    // the header labels. Each axis value feeds three columns: motion, home and limit.
    const QString texts[StatusColumns - 1] = {
        linkText(linkStatus), deviceText(deviceStatus),
        motionText(xStatus),  motionText(yStatus),  motionText(zStatus),
        homeText(xStatus),    homeText(yStatus),    homeText(zStatus),
        limitText(xStatus),   limitText(yStatus),   limitText(zStatus)};

    const int row = rowOf(device);
    for (int column = 1; column < StatusColumns; ++column)
        setCell(row, column, texts[column - 1]);
}

void StatusView::setJob(QString device, QString progress, QString timeLeft)
{
    const int row = rowOf(device);
    setCell(row, JobColumn, progress);
    setCell(row, TimeLeftColumn, timeLeft);
}

int StatusView::rowOf(const QString &device)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *keyItem = m_model->item(row, 0);
        if (keyItem && keyItem->text() == device)
            return row;
    }
    QList<QStandardItem *> items;
    items.append(new QStandardItem(device));
    // Each column gets an item up front, since setCell uses the item it finds without testing for
    // null.
    for (int column = 1; column < ColumnCount; ++column)
        items.append(new QStandardItem);
    m_model->appendRow(items);
    return m_model->rowCount() - 1;
}

void StatusView::setCell(int row, int column, const QString &text)
{
    QStandardItem *cell = m_model->item(row, column);
    // Rewriting an unchanged text would repaint the row every cycle.
    if (cell->text() != text)
        cell->setText(text);
}
