/*
 * Fills a dock with named trees of controllers and reports double-clicks on them. The calls build
 * on each other: dockWidget() comes first, setupDock() gives the dock its content, createTree()
 * adds a tree, addTopItem() adds its root, and addDeviceItem() hangs controllers below that root.
 * A call made too early returns without effect. The tree's object name is the key by which the
 * later calls find it.
 */
#include "devicelistdock.h"

#include "connectdevice.h"
#include "devicetreeitem.h"
#include "shelldock.h"

#include <QTreeWidget>
#include <QVBoxLayout>

DeviceListDock::DeviceListDock(QObject *parent) : QObject(parent) {}

DeviceListDock::~DeviceListDock()
{
    delete m_dock;
}

QDockWidget *DeviceListDock::dockWidget()
{
    return ShellDock::onFirstUse(m_dock);
}

void DeviceListDock::setupDock()
{
    if (!m_dock)
        return;
    ShellDock::setFeatures(m_dock);
    auto *content = new QWidget;
    content->setLayout(new QVBoxLayout);
    m_dock->setWidget(content);
}

// Null when the dock, its content or a tree of that name is absent; the callers rely on this
// instead of checking the dock themselves.
QTreeWidget *DeviceListDock::findTree(const QString &name) const
{
    if (!m_dock || !m_dock->widget())
        return nullptr;
    return m_dock->widget()->findChild<QTreeWidget *>(name);
}

void DeviceListDock::createTree(const QString &name)
{
    if (!m_dock || !m_dock->widget() || findTree(name))
        return;
    // The layout made in setupDock() is found as a child of the content widget.
    auto *layout = m_dock->widget()->findChild<QVBoxLayout *>();
    if (!layout)
        return;
    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({name});
    tree->setObjectName(name);
    // Signal to signal: a double-click on the root item is passed on as well.
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, this, &DeviceListDock::deviceSelect);
    layout->addWidget(tree, 1);
}

void DeviceListDock::addTopItem(const QString &treeName, const QString &text)
{
    if (QTreeWidget *tree = findTree(treeName))
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
}

void DeviceListDock::addDeviceItem(const QString &treeName, const DEVICE_RECORD &record)
{
    QTreeWidget *tree = findTree(treeName);
    QTreeWidgetItem *top = tree ? tree->topLevelItem(0) : nullptr;
    if (!top)
        return;
    auto *item = new DeviceTreeItem;
    item->setRecord(record);
    top->addChild(item);
    top->setExpanded(true);
    // The dock keeps the device names readable instead of eliding them.
    const int text = tree->fontMetrics().horizontalAdvance(item->text(0));
    // With a text of 150 pixels, indentation 20 and frame 1 this gives 150 + 40 + 2 + 16 = 208.
    // The minimum grows with the longest name so far, up to 420.
    const int wanted = text + 2 * tree->indentation() + 2 * tree->frameWidth() + 16;
    tree->setMinimumWidth(qMin(qMax(tree->minimumWidth(), wanted), 420));
}

QString DeviceListDock::currentItemText(const QString &treeName) const
{
    QTreeWidget *tree = findTree(treeName);
    if (!tree || !tree->currentItem())
        return QString();
    return tree->currentItem()->text(0);
}

void DeviceListDock::removeCurrentItem(const QString &treeName)
{
    QTreeWidget *tree = findTree(treeName);
    QTreeWidgetItem *top = tree ? tree->topLevelItem(0) : nullptr;
    if (!top || !tree->currentItem() || tree->currentItem()->parent() != top)
        return;
    // The detached item is deleted too; nothing else refers to it.
    delete top->takeChild(top->indexOfChild(tree->currentItem()));
}
