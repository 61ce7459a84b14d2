#include "trx7150view.h"

// Temporary bodies; replaced by the device view.
TRX7150View::TRX7150View(QWidget *parent) : QWidget(parent) {}
TRX7150View::~TRX7150View() = default;
void TRX7150View::initPages() {}
void TRX7150View::setDeviceInfo(int id, TRX7150 *registry)
{
    if (!m_registry)
        m_registry = registry;
    m_deviceId = id;
}
void TRX7150View::refreshVersionInfo() {}
void TRX7150View::createSpeedCurve() {}
void TRX7150View::createPosCurve() {}
