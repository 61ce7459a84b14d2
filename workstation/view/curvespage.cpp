/*
 * Feeds controller records to two charts and keeps their texts, pause state and export in step
 * with the page's buttons and tabs. Neither chart exists at first: createSpeedCurve() and
 * createPosCurve() build them on request, and the methods that use a chart check for it before
 * they touch it. addRecord() is the entry for data, giving speed against time and Y against X.
 * Texts set in code are applied again after a language change.
 */
#include "curvespage.h"
#include "ui_curvespage.h"

#include <QEvent>
#include <QVBoxLayout>

#include "speedcurve.h"

CurvesPage::CurvesPage(QWidget *parent)
    : DevicePage(parent)
    , ui(new Ui::CurvesPage)
{
    ui->setupUi(this);
    ui->pbCurvePause->setAccessibleName(QStringLiteral("Curves pause"));
    ui->pbCurveExport->setAccessibleName(QStringLiteral("Curves export"));
    ui->tbCurve->setAccessibleName(QStringLiteral("Curves pages"));
    QObject::connect(ui->pbCurvePause, &QAbstractButton::toggled, this, &CurvesPage::setPaused);
    QObject::connect(ui->pbCurveExport, &QAbstractButton::clicked, this, &CurvesPage::exportCurve);
}

CurvesPage::~CurvesPage()
{
    // The charts go first, while the form's widgets that hold their views still exist; the base
    // class destroys those widgets later.
    delete m_speedCurve;
    delete m_posCurve;
    delete ui;
}

void CurvesPage::createSpeedCurve()
{
    // A repeated call keeps the chart as it is; a widget can take only one layout.
    if (m_speedCurve)
        return;
    m_speedCurve = new SpeedCurve;
    m_speedCurve->buildChart(QObject::tr("X Y ZSpeed Curve"), SpeedCurve::Kind::Speed);
    auto *layout = new QVBoxLayout(ui->widgetX);
    layout->addWidget(m_speedCurve->chartView());
    setCurveTexts();
}

void CurvesPage::createPosCurve()
{
    if (m_posCurve)
        return;
    m_posCurve = new SpeedCurve;
    m_posCurve->buildChart(QObject::tr("X Y ZPos Curve"), SpeedCurve::Kind::Position);
    auto *layout = new QVBoxLayout(ui->widgetPos);
    layout->addWidget(m_posCurve->chartView());
    setCurveTexts();
}

void CurvesPage::addRecord(const machine_status &info)
{
    // The first record starts the clock even without a speed chart, so a chart created later
    // begins at the time already elapsed, not at 0. A record 2500 ms after the first is plotted at
    // 2.5 s.
    if (!m_clock.isValid())
        m_clock.start();
    if (m_speedCurve) {
        const double seconds = double(m_clock.elapsed()) / 1000.0;
        for (int axis = 0; axis < 3; ++axis)
            m_speedCurve->addSpeedPoint(axis, seconds, info.real_speed[axis]);
    }
    if (m_posCurve)
        m_posCurve->addPosPoint(info.real_pos[0], info.real_pos[1]);
}

void CurvesPage::setPageTitles()
{
    ui->tbCurve->setTabText(0, QObject::tr("SpeedCurve"));
    ui->tbCurve->setTabText(1, QObject::tr("PosCurve"));
}

void CurvesPage::setCurveTexts()
{
    if (m_speedCurve)
        m_speedCurve->setTexts(QObject::tr("X Y ZSpeed Curve"), QObject::tr("Time (s)"), QObject::tr("Speed"));
    if (m_posCurve)
        m_posCurve->setTexts(QObject::tr("X Y ZPos Curve"), QObject::tr("X Position"), QObject::tr("Y Position"));
}

void CurvesPage::changeEvent(QEvent *event)
{
    DevicePage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // This writes the form's own texts back, so the titles, the chart texts and the pause text
        // for the current state have to follow it.
        ui->retranslateUi(this);
        setPageTitles();
        setCurveTexts();
        ui->pbCurvePause->setText(ui->pbCurvePause->isChecked() ? QObject::tr("Resume Curves")
                                                                : QObject::tr("Pause Curves"));
    }
}

void CurvesPage::setPaused(bool paused)
{
    for (SpeedCurve *curve : {m_speedCurve, m_posCurve}) {
        if (curve)
            curve->setPaused(paused);
    }
    ui->pbCurvePause->setText(paused ? QObject::tr("Resume Curves") : QObject::tr("Pause Curves"));
}

// Writes the chart on screen (speed or position) as CSV.
void CurvesPage::exportCurve()
{
    // Tab 1 is the position chart and any other index the speed chart, in the order
    // setPageTitles() names them.
    SpeedCurve *curve = ui->tbCurve->currentIndex() == 1 ? m_posCurve : m_speedCurve;
    if (!curve || !m_askExportPath)
        return;
    const QString path =
        m_askExportPath(curve == m_posCurve ? QStringLiteral("position") : QStringLiteral("speed"));
    if (path.isEmpty())
        return;
    QString error;
    if (curve->exportCsv(path, &error))
        emit debugMessage(QObject::tr("Curve Exported, File Path：%1").arg(path), kBlack);
    else
        emit debugMessage(QObject::tr("Curve Export Fail, File Path：%1 (%2)").arg(path, error), kRed);
}
