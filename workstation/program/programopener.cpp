/*
 * Holds file paths until some tab has a program page, then opens them all there. open() queues and
 * tries at once; each change of the current device tab tries again.
 */
#include "programopener.h"

#include "programpage.h"

#include <QCoreApplication>
#include <QTabWidget>

ProgramOpener::ProgramOpener(QTabWidget *deviceTabs, QObject *parent) : QObject(parent), m_tabs(deviceTabs)
{
    if (m_tabs != nullptr)
        QObject::connect(m_tabs, &QTabWidget::currentChanged, this, &ProgramOpener::openWaiting);
}

void ProgramOpener::open(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    m_waiting += paths;
    openWaiting();
    if (!m_waiting.isEmpty())
        emit debugMessage(QCoreApplication::translate("QObject",
                                                      "%1 program file(s) open when a controller's view is open: %2")
                              .arg(m_waiting.size())
                              .arg(m_waiting.join(QStringLiteral(", "))),
                          QColor(0, 0, 0, 255));
}

void ProgramOpener::openWaiting()
{
    if (m_waiting.isEmpty() || m_tabs == nullptr || m_tabs->count() == 0)
        return;
    int index = m_tabs->currentIndex();
    ProgramPage *page = ProgramPage::pageWithin(m_tabs->widget(index));
    // Stops with index on the tab whose page was found, so that tab can be brought forward.
    for (int i = 0; page == nullptr && i < m_tabs->count(); ++i) {
        index = i;
        page = ProgramPage::pageWithin(m_tabs->widget(i));
    }
    if (page == nullptr)
        return;
    // The queue is emptied before setCurrentIndex(), whose currentChanged calls openWaiting()
    // again; the nested call finds nothing and no file opens twice.
    const QStringList paths = m_waiting;
    m_waiting.clear();
    m_tabs->setCurrentIndex(index);
    for (const QString &path : paths)
        page->openFilePath(path);
    page->reveal();
}
