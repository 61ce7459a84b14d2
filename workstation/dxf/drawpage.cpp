#include "drawpage.h"

#include "dxfpreview.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcDrawPage, "trx.drawpage", QtWarningMsg)

#define DRAWPAGE_TRACE() \
    qCDebug(lcDrawPage).noquote() << QStringLiteral("[drawpage:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {
const QColor kBlack(Qt::black);
const QColor kRed(Qt::red);
}  // namespace

DrawPage::DrawPage(QWidget *graphTab, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_dialogParent(dialogParent)
{
    if (!graphTab)
        return;
    QBoxLayout *pageLayout = qobject_cast<QBoxLayout *>(graphTab->layout());
    if (!pageLayout)
        pageLayout = new QHBoxLayout(graphTab);

    m_preview = new DxfPreview(graphTab);
    if (auto *graph = graphTab->findChild<QGraphicsView *>(QStringLiteral("graph"))) {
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
    int at = m_open ? column->indexOf(m_open) + 1 : column->count();
    if (at <= 0)
        at = column->count();

    m_fit = new QPushButton(QObject::tr("Fit"), graphTab);
    m_fit->setObjectName(QStringLiteral("pbFitDxf"));
    m_progress = new QProgressBar(graphTab);
    m_progress->setObjectName(QStringLiteral("pbarDxfImport"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    m_cancel = new QPushButton(QObject::tr("Cancel"), graphTab);
    m_cancel->setObjectName(QStringLiteral("pbCancelDxf"));
    m_cancel->hide();
    column->insertWidget(at, m_fit);
    column->insertWidget(at + 1, m_progress);
    column->insertWidget(at + 2, m_cancel);

    connect(m_fit, &QPushButton::clicked, m_preview, &DxfPreview::fitToWindow);
    connect(m_cancel, &QPushButton::clicked, this, &DrawPage::cancel);
    connect(&m_job, &DxfImportJob::progress, m_progress, &QProgressBar::setValue);
    connect(&m_job, &DxfImportJob::finished, this, &DrawPage::importDone);
}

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
    const QString output = DxfProcess::outputPathFor(dxfPath);
    if (QFileInfo::exists(output) && !askOverwrite(output))
        return false;
    if (!m_job.start(dxfPath, output, m_chordTolerance))
        return false;
    setBusy(true);
    return true;
}

void DrawPage::cancel()
{
    if (!isBusy())
        return;
    m_job.cancel();
    if (m_cancel)
        m_cancel->setEnabled(false);
}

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

void DrawPage::importDone()
{
    setBusy(false);
    const DxfImportJob::Result &result = m_job.result();
    for (const DxfImportMessage &message : result.messages)
        emit debugMessage(message.text, message.error ? kRed : kBlack);
    if (result.rows >= 0) {
        if (m_preview)
            m_preview->setPicture(result.preview);
        emit programWritten(result.trxPath);
    }
    emit importFinished();
}
