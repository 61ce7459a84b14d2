#ifndef DEVICETREEITEM_H
#define DEVICETREEITEM_H

#include <QTreeWidgetItem>

struct DEVICE_RECORD;

// Tree item of one connected controller; holds its own copy of the record.
class DeviceTreeItem : public QTreeWidgetItem
{
public:
    DeviceTreeItem();
    ~DeviceTreeItem() override;

    DeviceTreeItem(const DeviceTreeItem &) = delete;
    DeviceTreeItem &operator=(const DeviceTreeItem &) = delete;

    DEVICE_RECORD *record() const { return m_record; }
    // Copies the record and sets the text "name-id-addr-port".
    void setRecord(const DEVICE_RECORD &record);

private:
    DEVICE_RECORD *m_record;
};

#endif
