/*
 * Opens, finds and closes the device tabs and ties each view to the rest of the shell. A double
 * entry point leads to openDeviceView(): addDevice() for a row of the device tree, or a direct
 * call with a record. The key made by deviceKey() links everything: it is the tab's text, the
 * view's object name and the device named in jobStatus(). Closing by the tab's button asks about
 * unsaved programs first, while closeTab() and the destructor never ask, so askToSaveAll() has to
 * come before destruction. The registry and job history reach a view only while it is built, so
 * set both before the first device opens.
 */
#include "centerwidget.h"
#include "programjobpanel.h"

#include "connectdevice.h"
#include "devicetreeitem.h"
#include "shelltrace.h"
#include "trx7150.h"
#include "trx7150view.h"

#include <QTabWidget>

Q_LOGGING_CATEGORY(lcCenterWidget, "trx.centerwidget", QtWarningMsg)
#define TRACE SHELL_TRACE(lcCenterWidget, "centerwidget")

CenterWidget::CenterWidget(QObject *parent) : QObject(parent) {}

CenterWidget::~CenterWidget()
{
    TRACE << "closing tabs: " << (m_tabWidget ? m_tabWidget->count() : 0);
    // Closing from the last tab down keeps each index valid while the count shrinks.
    if (m_tabWidget) {
        while (m_tabWidget->count() > 0)
            closeTab(m_tabWidget->count() - 1);
        delete m_tabWidget;
    }
}

// Built on first use, so the shell and openDeviceView() may come in either order and share one
// widget.
QTabWidget *CenterWidget::tabWidget()
{
    if (!m_tabWidget) {
        m_tabWidget = new QTabWidget;
        m_tabWidget->setTabsClosable(true);
        QObject::connect(m_tabWidget, &QTabWidget::tabCloseRequested, this,
                         &CenterWidget::removeTabFromTabWidget);
    }
    return m_tabWidget;
}

void CenterWidget::setRegistry(TRX7150 *registry)
{
    if (!m_registry)
        m_registry = registry;
}

// A record named "TRX7150" with id 2 gives "TRX7150-2".
QString CenterWidget::deviceKey(const DEVICE_RECORD &record)
{
    return record.name + QStringLiteral("-%1").arg(record.id);
}

void CenterWidget::addDevice(QTreeWidgetItem *deviceItem, int index)
{
    Q_UNUSED(index)
    auto *item = dynamic_cast<DeviceTreeItem *>(deviceItem);
    // Null for a missing item and for tree rows of another class, which are ignored.
    if (!item)
        return;
    TRACE << item->text(0);
    if (item->record()->type == TRX7150_DEVICE_TYPE)
        openDeviceView(*item->record());
}

void CenterWidget::openDeviceView(const DEVICE_RECORD &record)
{
    // Opening the device of a lost link also tries to reopen it at once.
    if (ControllerSession *session = m_registry ? m_registry->session(record.id) : nullptr) {
        if (!session->isLinkUp())
            session->reconnectNow();
    }
    const QString key = deviceKey(record);
    QTabWidget *tabs = tabWidget();
    // One tab per key: a device already open is only brought to the front, and no second view is
    // built.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == key) {
            emit debugMessage(QObject::tr("Device Operater Opened"), Qt::black);
            tabs->setCurrentIndex(i);
            return;
        }
    }

    auto *view = new TRX7150View;
    view->initPages();
    view->setJobHistory(m_jobHistory);
    if (m_registry)
        view->setDeviceInfo(record.id, m_registry);
    view->createSpeedCurve();
    view->createPosCurve();
    view->setObjectName(key);
    view->refreshVersionInfo();
    // Connected after the set-up calls above, so whatever the view emits during them is not passed
    // on.
    QObject::connect(view, &TRX7150View::debugMessage, this, &CenterWidget::debugMessage);
    QObject::connect(view, &TRX7150View::status, this, &CenterWidget::status);
    QObject::connect(view->jobPanel(), &ProgramJobPanel::runEnded, this, &CenterWidget::jobRunEnded);
    // The panel's signal does not name its device; the key is captured by value because the record
    // may be gone when the signal comes.
    QObject::connect(view->jobPanel(), &ProgramJobPanel::jobStatus, this,
                     [this, key](const QString &progress, const QString &timeLeft) {
                         emit jobStatus(key, progress, timeLeft);
                     });
    emit debugMessage(QObject::tr("Open TRX7150-%1Device Operater").arg(record.id), Qt::black);
    tabs->addTab(view, key);
    emit jobPanelOpened(record.id, view->jobPanel());
}

// The close button of a device tab: unsaved programs are asked about first.
void CenterWidget::removeTabFromTabWidget(int index)
{
    TRACE << "index " << index;
    if (!m_tabWidget || index < 0 || index >= m_tabWidget->count())
        return;
    QWidget *view = m_tabWidget->widget(index);
    if (auto *deviceView = qobject_cast<TRX7150View *>(view)) {
        // Bring the tab forward so the operator sees which device the question is about.
        m_tabWidget->setCurrentIndex(index);
        if (!deviceView->askToSaveAll())
            return;
        // The question may have let the tab move or close meanwhile.
        index = m_tabWidget->indexOf(view);
        if (index < 0)
            return;
    }
    closeTab(index);
}

bool CenterWidget::askToSaveAll()
{
    // A missing tab widget counts as nothing unsaved. The first cancel ends the loop, so later
    // views are not asked.
    for (int i = 0; m_tabWidget && i < m_tabWidget->count(); ++i) {
        auto *view = qobject_cast<TRX7150View *>(m_tabWidget->widget(i));
        if (view && !view->unsavedPrograms().isEmpty()) {
            m_tabWidget->setCurrentIndex(i);
            if (!view->askToSaveAll())
                return false;
        }
    }
    return true;
}

bool CenterWidget::askToSaveDevice(const QString &key)
{
    for (int i = 0; m_tabWidget && i < m_tabWidget->count(); ++i) {
        auto *view = qobject_cast<TRX7150View *>(m_tabWidget->widget(i));
        if (view && view->objectName() == key && !view->unsavedPrograms().isEmpty()) {
            m_tabWidget->setCurrentIndex(i);
            return view->askToSaveAll();
        }
    }
    // No view with this key, or nothing unsaved in it: the caller may go on.
    return true;
}

// The index must be valid; both callers see to that.
void CenterWidget::closeTab(int index)
{
    QWidget *view = m_tabWidget->widget(index);
    // removeTab() takes the page out without deleting it, hence the delete. The view is fetched
    // first because afterwards the index means the next tab.
    m_tabWidget->removeTab(index);
    delete view;
}
