/*
 * Joins the Draw page's widgets to a single DxfImportJob and turns the job's results into pictures
 * and signals. An import goes from openDxf() through importFile(), which settles the program's
 * name, to startImport(), and importDone() publishes what came of it. The options dialog runs its
 * previews on the same job, and m_previewRun tells the two kinds of run apart when the job calls
 * back. As there is one job, no import starts while it runs, and a newer preview waits until the
 * cancelled one has reported its end.
 */
#include "drawpage.h"

#include "dxfoptionsdialog.h"
#include "dxfpreview.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

#include <cmath>

// The threshold is warning, so the debug traces appear only when a logging rule enables this
// category.
Q_LOGGING_CATEGORY(lcDrawPage, "trx.drawpage", QtWarningMsg)

#define DRAWPAGE_TRACE() \
    qCDebug(lcDrawPage).noquote() << QStringLiteral("[drawpage:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {
const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);

// Where the cutting options are remembered.
const QLatin1String kSettingsGroup("DxfImport");

// Treats the stored values as unchecked input. The enums are clamped to 0..2 before the cast, so a
// stored direction of 7 loads as 2, and a missing key gives the default passed beside it.
DxfImportOptions loadOptions()
{
    QSettings settings;
    settings.beginGroup(kSettingsGroup);
    DxfImportOptions o;
    o.parts = settings.value(QStringLiteral("parts"), false).toBool();
    o.direction = static_cast<DxfContours::Direction>(
        qBound(0, settings.value(QStringLiteral("direction"), 0).toInt(), 2));
    const auto length = [&](const char *key) {
        // NaN fails v > 0 and infinity fails isfinite(), so both load as 0, as does a negative
        // length.
        const double v = settings.value(QLatin1String(key), 0.0).toDouble();
        return v > 0 && std::isfinite(v) ? v : 0.0;
    };
    o.kerf = length("kerf");
    o.leadIn = length("leadIn");
    o.leadOut = length("leadOut");
    o.leadArc = settings.value(QStringLiteral("leadArc"), false).toBool();
    o.tabs = qBound(0, settings.value(QStringLiteral("tabs"), 0).toInt(), 1000);
    o.tabWidth = length("tabWidth");
    // Tabs need both a count and a width: 4 tabs of width 0 load as no tabs at all.
    if (o.tabs == 0 || o.tabWidth == 0)
        o.tabs = 0, o.tabWidth = 0;
    o.placement = static_cast<DxfImportOptions::Placement>(
        qBound(0, settings.value(QStringLiteral("placement"), 0).toInt(), 2));
    const auto offset = [&](const char *key) {
        // An offset may be negative, unlike a length, so only values that are not finite are
        // replaced.
        const double v = settings.value(QLatin1String(key), 0.0).toDouble();
        return std::isfinite(v) ? v : 0.0;
    };
    o.offsetX = offset("offsetX");
    o.offsetY = offset("offsetY");
    return o;
}

// Writes the keys that loadOptions() reads; a key renamed in one place only would load as its
// default. The enums are stored as integers, so renumbering them changes what existing settings
// mean.
void saveOptions(const DxfImportOptions &o)
{
    QSettings settings;
    settings.beginGroup(kSettingsGroup);
    settings.setValue(QStringLiteral("parts"), o.parts);
    settings.setValue(QStringLiteral("direction"), static_cast<int>(o.direction));
    settings.setValue(QStringLiteral("kerf"), o.kerf);
    settings.setValue(QStringLiteral("leadIn"), o.leadIn);
    settings.setValue(QStringLiteral("leadOut"), o.leadOut);
    settings.setValue(QStringLiteral("leadArc"), o.leadArc);
    settings.setValue(QStringLiteral("tabs"), o.tabs);
    settings.setValue(QStringLiteral("tabWidth"), o.tabWidth);
    settings.setValue(QStringLiteral("placement"), static_cast<int>(o.placement));
    settings.setValue(QStringLiteral("offsetX"), o.offsetX);
    settings.setValue(QStringLiteral("offsetY"), o.offsetY);
}
}  // namespace

// Without a graphTab the constructor stops before it creates a widget, and the widget pointers
// stay null; the methods that can run then test them before use.
DrawPage::DrawPage(QWidget *graphTab, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_dialogParent(dialogParent)
    , m_options(loadOptions())
{
    if (!graphTab)
        return;
    QBoxLayout *pageLayout = qobject_cast<QBoxLayout *>(graphTab->layout());
    if (!pageLayout)
        pageLayout = new QHBoxLayout(graphTab);

    m_preview = new DxfPreview(graphTab);
    if (auto *graph = graphTab->findChild<QGraphicsView *>(QStringLiteral("graph"))) {
        // replaceWidget() hands back the layout item of the old widget, which the caller must
        // delete. The graph itself is not deleted: it stays a child of the tab and so has to be
        // hidden.
        delete pageLayout->replaceWidget(graph, m_preview);
        graph->hide();
    } else {
        pageLayout->insertWidget(0, m_preview);
    }
    pageLayout->setStretchFactor(m_preview, 1);

    m_open = graphTab->findChild<QPushButton *>(QStringLiteral("pb_OpenDxf"));
    QBoxLayout *column = graphTab->findChild<QBoxLayout *>(QStringLiteral("verticalLayoutDrawButtons"));
    if (!column) {
        column = new QVBoxLayout;
        pageLayout->addLayout(column);
    }
    // indexOf() gives -1 when the open button is not in this column, which makes at 0 and sends
    // the new widgets to the end. With the button at index 2 they take places 3 to 6.
    int at = m_open ? column->indexOf(m_open) + 1 : column->count();
    if (at <= 0)
        at = column->count();

    m_fit = new QPushButton(QObject::tr("Fit"), graphTab);
    m_fit->setObjectName(QStringLiteral("pbFitDxf"));
    m_optionsButton = new QPushButton(QObject::tr("Options"), graphTab);
    m_optionsButton->setObjectName(QStringLiteral("pbDxfOptions"));
    m_optionsButton->setAccessibleName(QObject::tr("DXF cutting options"));
    m_progress = new QProgressBar(graphTab);
    m_progress->setObjectName(QStringLiteral("pbarDxfImport"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_cancel = new QPushButton(QObject::tr("Cancel"), graphTab);
    m_cancel->setObjectName(QStringLiteral("pbCancelDxf"));
    m_cancel->hide();
    column->insertWidget(at, m_fit);
    column->insertWidget(at + 1, m_optionsButton);
    column->insertWidget(at + 2, m_progress);
    column->insertWidget(at + 3, m_cancel);

    connect(m_fit, &QPushButton::clicked, m_preview, &DxfPreview::fitToWindow);
    connect(m_optionsButton, &QPushButton::clicked, this, &DrawPage::openOptions);
    connect(m_cancel, &QPushButton::clicked, this, &DrawPage::cancel);
    connect(&m_job, &DxfImportJob::progress, m_progress, &QProgressBar::setValue);
    connect(&m_job, &DxfImportJob::finished, this, &DrawPage::importDone);
    connect(&m_job, &DxfImportJob::writeConfirmationNeeded, this, &DrawPage::confirmWrite);
}

// Passes the answer back to the job. The || keeps the question from opening during a preview run.
void DrawPage::confirmWrite(const QStringList &warnings)
{
    // A preview writes into a folder of its own: nothing to ask.
    m_job.confirmWrite(m_previewRun || askWriteAnyway(warnings));
}

// m_job is destroyed after this body, when a call to importDone() would reach a page already half
// torn down.
DrawPage::~DrawPage()
{
    // The job's destructor cancels and waits; its signals reach nothing now.
    disconnect(&m_job, nullptr, this, nullptr);
}

QString DrawPage::askOpenPath()
{
    return QFileDialog::getOpenFileName(m_dialogParent, QObject::tr("打开dxf文件"), QString(),
                                        QObject::tr("图形文件(*.dxf)"));
}

bool DrawPage::askOverwrite(const QString &programPath)
{
    const auto answer = QMessageBox::question(
        m_dialogParent, QObject::tr("OpenDXF"),
        QObject::tr("%1 already exists. Overwrite it?").arg(QDir::toNativeSeparators(programPath)));
    return answer == QMessageBox::Yes;
}

// Yes is the default button. Closing the box counts as Cancel, on which importFile() starts
// nothing.
QMessageBox::StandardButton DrawPage::askShorterName(const QString &problem, const QString &shorterPath)
{
    return QMessageBox::question(
        m_dialogParent, QObject::tr("OpenDXF"),
        QObject::tr("%1\nWrite the program as %2 instead?").arg(problem, QDir::toNativeSeparators(shorterPath)),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

bool DrawPage::askWriteAnyway(const QStringList &warnings)
{
    // No is the default button, so a stray Enter does not write the program.
    const auto answer = QMessageBox::warning(
        m_dialogParent, QObject::tr("OpenDXF"),
        QObject::tr("%1\nWrite the program all the same?").arg(warnings.join(QLatin1Char('\n'))),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

// Runs the dialog while its changes drive previews. exec() keeps processing events, so
// importDone() can run, and start the next preview, before this method returns.
bool DrawPage::askOptions(DxfImportOptions *options)
{
    DxfOptionsDialog dialog(m_dialogParent);
    dialog.setOptions(*options);
    // The previews start from this copy; *options itself changes only once the dialog is accepted.
    const DxfImportOptions base = *options;
    connect(&dialog, &DxfOptionsDialog::optionsChanged, this,
            [this, &dialog, base]() { previewOptions(dialog.options(base)); });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A preview may still be running when the dialog closes. The pending flag is cleared so that
    // importDone() does not start another one after the cancel.
    if (m_previewRun) {
        m_previewPending = false;
        m_job.cancel();
    }
    if (!accepted) {
        if (m_preview && m_writtenPicture)
            m_preview->setPicture(m_writtenPicture);
        return false;
    }
    *options = dialog.options(*options);
    return true;
}

// Does nothing until an import has succeeded, because m_lastDrawing is set only then. While a
// preview runs, only the newest options are kept: three quick changes lead to one new run, with
// the third set of options.
void DrawPage::previewOptions(const DxfImportOptions &options)
{
    if (m_lastDrawing.isEmpty())
        return;
    m_previewOptions = options;
    if (isBusy()) {
        // A preview under way gives way to the newer options; an import
        // that writes a program is left alone.
        if (m_previewRun) {
            m_previewPending = true;
            m_job.cancel();
        }
        return;
    }
    // The folder is made at the first preview and kept as long as the page, and each preview uses
    // the same file name in it. QTemporaryDir removes the folder when it is destroyed.
    if (!m_previewDir)
        m_previewDir = std::make_unique<QTemporaryDir>();
    if (!m_previewDir->isValid())
        return;
    // The limits are left null, which stands for limits that are not known, whatever the page
    // holds in m_softLimits.
    DxfImportOptions o = options;
    o.chordTolerance = m_chordTolerance;
    o.softLimits = QRectF();
    // No rows are kept, since importDone() hands none on after a preview.
    m_job.setKeepRows(0);
    if (m_job.start(m_lastDrawing, m_previewDir->filePath(QStringLiteral("preview.trx")), o))
        m_previewRun = true;
}

void DrawPage::setCuttingOptions(const DxfImportOptions &options)
{
    m_options = options;
    // Both members serve a single run, so they are not carried over into later imports.
    m_options.cancel = nullptr;
    m_options.progress = nullptr;
    saveOptions(m_options);
}

void DrawPage::openOptions()
{
    // Edits a copy, so that Cancel leaves both m_options and the stored settings as they were.
    DxfImportOptions chosen = m_options;
    if (!askOptions(&chosen))
        return;
    setCuttingOptions(chosen);
}

// The heights are only stored here. startImport() copies them into its options, so they count from
// the next import on.
void DrawPage::setHeights(double travelHeight, double workHeight)
{
    m_travelHeight = travelHeight;
    m_workHeight = workHeight;
}

void DrawPage::setSoftLimits(const QRectF &limits)
{
    // normalized() makes a negative width or height positive over the same area: x 300 with width
    // -300 becomes x 0 with width 300.
    m_softLimits = limits.normalized();
    if (m_preview)
        m_preview->setSoftLimits(m_softLimits);
}

void DrawPage::openDxf()
{
    if (isBusy())
        return;
    const QString path = askOpenPath();
    if (path.isEmpty())
        return;
    DRAWPAGE_TRACE() << "Dxf FilePath: " << path;
    importFile(path);
}

bool DrawPage::importFile(const QString &dxfPath)
{
    if (isBusy())
        return false;
    QString output = DxfProcess::outputPathFor(dxfPath);
    // A name the controller cannot store would only fail at Download.
    QString shorter;
    const QString problem = DxfProcess::programNameProblem(output, &shorter);
    if (!problem.isEmpty()) {
        const QMessageBox::StandardButton answer = askShorterName(problem, shorter);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes)
            output = shorter;
    }
    // Asked after the name is settled, so that the question is about the file that will be
    // written, shortened or not.
    if (QFileInfo::exists(output) && !askOverwrite(output))
        return false;
    return startImport(dxfPath, output);
}

// Adds the tolerance, limits and heights, which are not among the saved options, to the cutting
// options. The page turns busy only after the job has accepted the start, so a refused start
// leaves the buttons as they were.
bool DrawPage::startImport(const QString &dxfPath, const QString &programPath)
{
    DxfImportOptions options = m_options;
    options.chordTolerance = m_chordTolerance;
    options.softLimits = m_softLimits;
    options.travelHeight = m_travelHeight;
    options.workHeight = m_workHeight;
    m_job.setKeepRows(kHandOverRows);
    if (!m_job.start(dxfPath, programPath, options))
        return false;
    setBusy(true);
    return true;
}

void DrawPage::cancel()
{
    if (!isBusy())
        return;
    // This only asks the job to stop. The cancel button stays disabled until importDone() puts the
    // page back in its idle state.
    m_job.cancel();
    if (m_cancel)
        m_cancel->setEnabled(false);
}

// Used for imports, not for previews. The bar goes back to 0 both ways, so that the next import
// does not open with the old value.
void DrawPage::setBusy(bool busy)
{
    if (m_open)
        m_open->setEnabled(!busy);
    if (m_progress) {
        m_progress->setValue(0);
        m_progress->setVisible(busy);
    }
    if (m_cancel) {
        m_cancel->setEnabled(busy);
        m_cancel->setVisible(busy);
    }
}

// Ends both kinds of run. A negative row count means there is no program, and the picture on view
// then stays.
void DrawPage::importDone()
{
    const DxfImportJob::Result &result = m_job.result();
    if (m_previewRun) {
        // Cleared before a pending preview starts, as previewOptions() sets it again for the new
        // run. The job must no longer count as running by now, or previewOptions() would return
        // without starting.
        m_previewRun = false;
        if (result.rows >= 0 && m_preview) {
            m_preview->setPicture(result.preview);
            emit previewUpdated();
        }
        if (m_previewPending) {
            m_previewPending = false;
            previewOptions(m_previewOptions);
        }
        return;
    }
    setBusy(false);
    for (const DxfImportMessage &message : result.messages)
        emit debugMessage(message.text, message.error ? kRed : kBlack);
    // Only a successful import changes the drawing used for previews and the picture that Cancel
    // in the dialog brings back.
    if (result.rows >= 0) {
        m_lastDrawing = result.dxfPath;
        m_writtenPicture = result.preview;
        if (m_preview)
            m_preview->setPicture(result.preview);
        emit programReady(result.trxPath, m_job.takeProgramRows());
        emit programWritten(result.trxPath);
    }
    // Sent last and for failed imports too, but not after a preview.
    emit importFinished();
}
