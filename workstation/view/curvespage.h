#ifndef CURVESPAGE_H
#define CURVESPAGE_H

#include <QElapsedTimer>
#include <functional>

#include "devicepage.h"
#include "trx7150dll.h"

class SpeedCurve;

namespace Ui {
class CurvesPage;
}

// The "RealtimeCurve" page: the speed chart over time and the X/Y position
// chart, fed by every record, with Pause and CSV export.
class CurvesPage : public DevicePage
{
    Q_OBJECT
public:
    // Where an export goes, given the chart's kind ("speed", "position");
    // an empty answer exports nothing.
    using AskExportPath = std::function<QString(const QString &kind)>;

    explicit CurvesPage(QWidget *parent = nullptr);
    ~CurvesPage() override;

    void createSpeedCurve();
    void createPosCurve();
    SpeedCurve *speedCurve() const { return m_speedCurve; }
    SpeedCurve *posCurve() const { return m_posCurve; }

    void addRecord(const machine_status &info);
    void setPageTitles();
    void setAskExportPath(AskExportPath ask) { m_askExportPath = std::move(ask); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void setCurveTexts();
    void setPaused(bool paused);
    void exportCurve();

    Ui::CurvesPage *ui;
    SpeedCurve *m_speedCurve = nullptr;
    SpeedCurve *m_posCurve = nullptr;
    QElapsedTimer m_clock; // time base of the speed chart, from the first record
    AskExportPath m_askExportPath;
};

#endif
