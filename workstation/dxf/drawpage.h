#ifndef DRAWPAGE_H
#define DRAWPAGE_H

#include "dxfimportjob.h"

#include <QColor>
#include <QObject>
#include <QString>

class DxfPreview;
class QProgressBar;
class QPushButton;
class QWidget;

// The device view's "Draw" page: imports a DXF drawing into a program file
// beside it, off the window's thread, with progress and Cancel, then shows
// the drawing and the program's path and hands the program on.
//
// It works on the page's widgets: the preview takes the place of the
// page's graphics view ("graph"); a fit button, a progress bar and a cancel
// button join the button column under "OpenDXF" (pb_OpenDxf), which is
// disabled while an import runs.
class DrawPage : public QObject
{
    Q_OBJECT
public:
    // graphTab is the view's Draw page; dialogParent parents the questions.
    DrawPage(QWidget *graphTab, QWidget *dialogParent, QObject *parent = nullptr);
    // Cancels a running import and waits for it; the page's widgets belong
    // to the page and may be gone already.
    ~DrawPage() override;

    // The "OpenDXF" button: asks for a drawing and imports it.
    void openDxf();
    // Imports a drawing into the program file beside it, asking before an
    // existing program is replaced. False when nothing was started (an
    // import runs, or the operator declined).
    bool importFile(const QString &dxfPath);
    void cancel();
    bool isBusy() const { return m_job.isRunning(); }

    // Tolerance within which curves are cut as lines (drawing units).
    void setChordTolerance(double tolerance) { m_chordTolerance = tolerance; }
    double chordTolerance() const { return m_chordTolerance; }

    DxfPreview *preview() const { return m_preview; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *fitButton() const { return m_fit; }
    const DxfImportJob::Result &lastResult() const { return m_job.result(); }

signals:
    void debugMessage(QString text, QColor color);
    // The program file was written; the view opens it in its editor.
    void programWritten(QString path);
    // An import ended (written, refused, failed or cancelled).
    void importFinished();

protected:
    // The questions the page asks; tests answer them without dialogs.
    virtual QString askOpenPath();
    virtual bool askOverwrite(const QString &programPath);

private:
    void importDone();
    void setBusy(bool busy);

    QWidget *m_dialogParent;
    DxfPreview *m_preview = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_fit = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    DxfImportJob m_job;
    double m_chordTolerance = DxfImportOptions().chordTolerance;
};

#endif
