#ifndef DRAWPAGE_H
#define DRAWPAGE_H

#include "dxfimportjob.h"

#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class DxfPreview;
class ProgramRowStore;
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

    // Programs of at most this many rows are handed to the editor in memory
    // (some 40 bytes a row; a few per cent of what the import of a drawing
    // that large holds anyway).
    static constexpr int kHandOverRows = 262144;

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

    // The cutting options (parts, direction, leads, tabs, placement) every
    // import uses; remembered from one session to the next.
    DxfImportOptions cuttingOptions() const { return m_options; }
    void setCuttingOptions(const DxfImportOptions &options);
    // The "Options" button: the options dialog. While it is open the
    // preview shows what the drawing imported last would give with the
    // options chosen so far (nothing is written); Cancel brings back the
    // picture of the program written last.
    void openOptions();
    // Shows in the preview what the drawing imported last would give with
    // these options, without writing its program (previewUpdated() then).
    void previewOptions(const DxfImportOptions &options);

    // The machine's soft limits in X and Y, from the controller's
    // parameters (a null rectangle when they are not known): shown in the
    // preview, and a program that would leave them is written only when
    // the operator agrees.
    void setSoftLimits(const QRectF &limits);
    // The heights the import travels and cuts at (the machine profile's).
    void setHeights(double travelHeight, double workHeight);
    double travelHeight() const { return m_travelHeight; }
    double workHeight() const { return m_workHeight; }
    QRectF softLimits() const { return m_softLimits; }

    DxfPreview *preview() const { return m_preview; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *fitButton() const { return m_fit; }
    QPushButton *optionsButton() const { return m_optionsButton; }
    const DxfImportJob::Result &lastResult() const { return m_job.result(); }

signals:
    void debugMessage(QString text, QColor color);
    // The program file was written; the view opens it in its editor.
    void programWritten(QString path);
    // The same moment, with the program's rows as the file holds them, so
    // that the editor need not read the file again; rows is null for a
    // program too large to keep in memory beside the import
    // (kHandOverRows), which the editor then reads from the file. Comes
    // just before programWritten(); a receiver takes the rows (moves them
    // out) or leaves them.
    void programReady(const QString &path, const std::shared_ptr<ProgramRowStore> &rows);
    // An import ended (written, refused, failed or cancelled).
    void importFinished();
    // A preview of other options was drawn (previewOptions()).
    void previewUpdated();

protected:
    // The questions the page asks; tests answer them without dialogs.
    virtual QString askOpenPath();
    virtual bool askOverwrite(const QString &programPath);
    // Yes: take the shorter name; No: keep the name; Cancel: import nothing.
    virtual QMessageBox::StandardButton askShorterName(const QString &problem,
                                                       const QString &shorterPath);
    // The program is complete but the operator should know something first
    // (more rows than one compiled program holds, moves beyond the soft
    // limits): true writes it all the same.
    virtual bool askWriteAnyway(const QStringList &warnings);
    // Shows the options dialog; false when the operator cancelled it.
    virtual bool askOptions(DxfImportOptions *options);

private:
    void importDone();
    void setBusy(bool busy);
    bool startImport(const QString &dxfPath, const QString &programPath);
    void confirmWrite(const QStringList &warnings);

    QWidget *m_dialogParent;
    DxfPreview *m_preview = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_fit = nullptr;
    QPushButton *m_optionsButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    DxfImportJob m_job;
    double m_chordTolerance = DxfImportOptions().chordTolerance;
    DxfImportOptions m_options;
    QRectF m_softLimits;
    double m_travelHeight = MachineProfile::DefaultTravelHeight;
    double m_workHeight = MachineProfile::DefaultWorkHeight;
    // The drawing imported last and its program's picture; the preview of
    // other options runs into a folder of its own.
    QString m_lastDrawing;
    std::shared_ptr<const DxfPreviewGeometry> m_writtenPicture;
    std::unique_ptr<QTemporaryDir> m_previewDir;
    bool m_previewRun = false;
    bool m_previewPending = false;
    DxfImportOptions m_previewOptions;
};

#endif
