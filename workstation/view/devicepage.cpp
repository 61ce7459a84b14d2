/*
 * Holds what the device pages share: the session they send through, the refusal line and the
 * report of a stop that has to wait. setDevice() stores the id and session and then calls
 * sessionChanged(), where a page can make its own connections. A page calls refuse() instead of
 * sending when fields are bad, and stopSent() after it has handed a stop to the session.
 */
#include "devicepage.h"

#include <QAbstractButton>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcDevicePage, "trx.devicepage", QtWarningMsg)

const QColor DevicePage::kBlack(0, 0, 0, 255);
const QColor DevicePage::kRed(255, 0, 0, 255);

DevicePage::DevicePage(QWidget *parent)
    : QWidget(parent)
{
}

void DevicePage::setDevice(int id, ControllerSession *session)
{
    if (m_session == session && m_deviceId == id)
        return;
    m_deviceId = id;
    // Drops all connections from the old session to this page, so a page that connects again in
    // sessionChanged() does not get a signal twice.
    if (m_session)
        QObject::disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    sessionChanged(session);
}

void DevicePage::setLinkUp(bool up, bool transferRunning)
{
    Q_UNUSED(up)
    Q_UNUSED(transferRunning)
}

void DevicePage::keepDisabledLook(QWidget *root)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        const QString style = button->styleSheet().trimmed();
        // Plain declarations apply in every state; rules with selectors are
        // left as their author wrote them.
        if (style.isEmpty() || style.contains(QLatin1Char('{')))
            continue;
        // The result contains a brace, so a second pass over the same button leaves it alone.
        button->setStyleSheet(QStringLiteral("QPushButton { %1 }"
                                             " QPushButton:disabled { color: rgb(150, 150, 150);"
                                             " background-color: rgb(228, 228, 228);"
                                             " border: 1px solid rgb(200, 200, 200); }")
                                  .arg(style));
    }
}

void DevicePage::sessionChanged(ControllerSession *session)
{
    Q_UNUSED(session)
}

void DevicePage::refuse(const QAbstractButton *button, const QStringList &problems)
{
    const QString command = button ? button->accessibleName() : QString();
    const QString list = problems.join(QStringLiteral("; "));
    qCDebug(lcDevicePage).noquote() << "not sent:" << command << list;
    // The two-argument arg() fills %2 and %3 in one pass, so a percent sign in the list is not
    // taken as a placeholder.
    emit debugMessage(QObject::tr("Controller: %1 %2 Not Sent, Check: %3").arg(m_deviceId).arg(command, list),
                      kRed);
}

void DevicePage::stopSent()
{
    if (m_session && !m_session->isLinkUp())
        emit stopKept();
}
