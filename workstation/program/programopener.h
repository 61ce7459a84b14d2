#ifndef PROGRAMOPENER_H
#define PROGRAMOPENER_H

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTabWidget;

// Opens program files named from outside (the command line, a file manager)
// in the editor: on the program page of the current device view, or of the
// first one when the current tab has none, which is then brought to the
// front. While no device view is open the files wait and open in the first
// view the operator opens; the Print dock says so.
class ProgramOpener : public QObject
{
    Q_OBJECT
public:
    // deviceTabs: the window's tabs of device views.
    explicit ProgramOpener(QTabWidget *deviceTabs, QObject *parent = nullptr);

    void open(const QStringList &paths);
    QStringList waiting() const { return m_waiting; }

signals:
    void debugMessage(QString text, QColor color);

private:
    void openWaiting();

    QPointer<QTabWidget> m_tabs;
    QStringList m_waiting;
};

#endif
