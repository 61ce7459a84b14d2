#include "drawhostpage.h"
#include "ui_drawhostpage.h"

#include <QEvent>
#include <QPushButton>

#include "drawpage.h"

DrawHostPage::DrawHostPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::DrawHostPage)
{
    ui->setupUi(this);
    ui->graph->setAccessibleName(QStringLiteral("Draw preview"));
    ui->pbLine->setAccessibleName(QStringLiteral("Draw line"));
    ui->pbArc->setAccessibleName(QStringLiteral("Draw arc"));
    ui->pb_OpenDxf->setAccessibleName(QStringLiteral("Draw open DXF"));

    // The import runs off the window's thread; it adds its own buttons.
    m_drawPage = new DrawPage(this, this, this);
    QObject::connect(m_drawPage, &DrawPage::debugMessage, this, &DevicePage::debugMessage);
    QObject::connect(ui->pb_OpenDxf, &QAbstractButton::clicked, m_drawPage, [this] { m_drawPage->openDxf(); });
    if (auto *fit = findChild<QPushButton *>(QStringLiteral("pbFitDxf")))
        fit->setAccessibleName(QStringLiteral("Draw fit"));
    if (auto *cancel = findChild<QPushButton *>(QStringLiteral("pbCancelDxf")))
        cancel->setAccessibleName(QStringLiteral("Draw cancel"));
}

DrawHostPage::~DrawHostPage()
{
    // The import is cancelled and waited for while its widgets still exist.
    delete m_drawPage;
    delete ui;
}

void DrawHostPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    // The buttons the import adds in code.
    if (auto *fit = findChild<QPushButton *>(QStringLiteral("pbFitDxf")))
        fit->setText(QObject::tr("Fit"));
    if (auto *cancel = findChild<QPushButton *>(QStringLiteral("pbCancelDxf")))
        cancel->setText(QObject::tr("Cancel"));
}
