#include "statusview.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace {
constexpr int ColumnCount = 12;
}

StatusView::StatusView(QObject *parent) : QObject(parent), m_model(new QStandardItemModel(0, ColumnCount))
{
    m_model->setHorizontalHeaderLabels(
        {QObject::tr("Device"), QObject::tr("LinkStatus"), QObject::tr("DeviceStatus"),
         QObject::tr("XStatus"), QObject::tr("YStatus"), QObject::tr("ZStatus"),
         QObject::tr("XHome"), QObject::tr("YHome"), QObject::tr("ZHome"),
         QObject::tr("XLimit"), QObject::tr("YLimit"), QObject::tr("ZLimit")});
}

StatusView::~StatusView()
{
    delete m_dock; // owns the table view
    delete m_model;
}

QDockWidget *StatusView::dockWidget()
{
    if (!m_dock)
        m_dock = new QDockWidget;
    return m_dock;
}

void StatusView::setupDock()
{
    if (!m_dock || m_tableView)
        return;
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                        | QDockWidget::DockWidgetFloatable);
    m_tableView = new QTableView;
    m_tableView->setModel(m_model);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    m_dock->setWidget(m_tableView);
}

QString StatusView::linkText(int linkStatus)
{
    return linkStatus != 0 ? QObject::tr("Connect") : QObject::tr("Disconnect");
}

QString StatusView::deviceText(int deviceStatus)
{
    if (deviceStatus & 0x1)
        return QObject::tr("Manual");
    if (deviceStatus & 0x2)
        return QObject::tr("Auto");
    return QObject::tr("Unkown");
}

QString StatusView::motionText(int axisStatus)
{
    if (axisStatus & 0x1)
        return QObject::tr("Running");
    if (axisStatus & 0x2)
        return QObject::tr("Pause");
    if (axisStatus & 0x8)
        return QObject::tr("Stop");
    return QObject::tr("Unkown");
}

QString StatusView::homeText(int axisStatus)
{
    if (axisStatus & 0x80)
        return QObject::tr("Home");
    if (axisStatus & 0x40)
        return QObject::tr("Home Done");
    if (axisStatus & 0x800)
        return QObject::tr("No Home");
    if (axisStatus & 0x1000)
        return QObject::tr("Home Overtime");
    return QObject::tr("Unkown");
}

QString StatusView::limitText(int axisStatus)
{
    if ((axisStatus & 0x600) == 0x600)
        return QObject::tr("No Limit");
    if ((axisStatus & 0x30) == 0x30)
        return QObject::tr("Limit +&- Trigger");
    if (axisStatus & 0x10)
        return QObject::tr("Limit- Trigger");
    if (axisStatus & 0x20)
        return QObject::tr("Limit+ Trigger");
    if (axisStatus & 0x400)
        return QObject::tr("Limit+ No Trigger");
    if (axisStatus & 0x200)
        return QObject::tr("Limit- No Trigger");
    return QObject::tr("Unkown");
}

void StatusView::addInfo(QString device, int linkStatus, int deviceStatus, int xStatus, int yStatus,
                         int zStatus)
{
    const QString texts[ColumnCount - 1] = {
        linkText(linkStatus), deviceText(deviceStatus),
        motionText(xStatus),  motionText(yStatus),  motionText(zStatus),
        homeText(xStatus),    homeText(yStatus),    homeText(zStatus),
        limitText(xStatus),   limitText(yStatus),   limitText(zStatus)};

    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *keyItem = m_model->item(row, 0);
        if (keyItem && keyItem->text() == device) {
            for (int column = 1; column < ColumnCount; ++column) {
                QStandardItem *cell = m_model->item(row, column);
                // Rewriting an unchanged text would repaint the row every cycle.
                if (cell->text() != texts[column - 1])
                    cell->setText(texts[column - 1]);
            }
            return;
        }
    }

    QList<QStandardItem *> items;
    items.append(new QStandardItem(device));
    for (const QString &text : texts)
        items.append(new QStandardItem(text));
    m_model->appendRow(items);
}
