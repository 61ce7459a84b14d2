/*
 * Keeps a heap copy of a controller's record for as long as the tree item lives and builds the
 * item's text from it, so the caller may drop its own record.
 */
#include "devicetreeitem.h"

#include "connectdevice.h"

#include <cstring>

DeviceTreeItem::DeviceTreeItem() : QTreeWidgetItem(0), m_record(new DEVICE_RECORD) {}

DeviceTreeItem::~DeviceTreeItem()
{
    delete m_record;
}

void DeviceTreeItem::setRecord(const DEVICE_RECORD &record)
{
    m_record->text = record.text;
    m_record->type = record.type;
    m_record->name = record.name;
    m_record->id = record.id;
    // Clearing the whole field first supplies the terminating zero, since the copy below takes at
    // most the field's size less one.
    std::memset(m_record->addr, 0, sizeof m_record->addr);
    // strnlen: a record whose field lacks the terminating zero is not overrun.
    std::memcpy(m_record->addr, record.addr, strnlen(record.addr, sizeof record.addr - 1));
    m_record->port = record.port;
    setText(0, m_record->name + QStringLiteral("-%1-%2-%3")
                                    .arg(m_record->id)
                                    .arg(QString::fromLocal8Bit(m_record->addr))
                                    .arg(m_record->port));
}
