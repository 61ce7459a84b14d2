/*
 * Builds the topic strings of one site from a prefix fixed in the constructor, and checks names
 * before they become part of a topic. The builders do no checking of their own, so names must have
 * passed validLevel() first.
 */
#include "topicnames.h"

TopicNames::TopicNames(const QString &site)
    : m_prefix(QStringLiteral("trx7150/") + site + QLatin1Char('/'))
{
}

QString TopicNames::status(const QString &controller) const
{
    return m_prefix + controller + QStringLiteral("/status");
}

QString TopicNames::link(const QString &controller) const
{
    return m_prefix + controller + QStringLiteral("/link");
}

QString TopicNames::job(const QString &controller) const
{
    return m_prefix + controller + QStringLiteral("/job");
}

QString TopicNames::bridgeLink() const
{
    // The bridge takes the place of a controller here: site "plant" gives
    // "trx7150/plant/bridge/link". A controller of the same name would write to this very topic.
    return link(reservedName());
}

QString TopicNames::reservedName()
{
    return QStringLiteral("bridge");
}

// The reason is a phrase without a subject, such as "is empty", for the caller to put the name in
// front.
bool TopicNames::validLevel(const QString &text, QString *reason)
{
    if (text.isEmpty()) {
        *reason = QStringLiteral("is empty");
        return false;
    }
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#')) {
            *reason = QStringLiteral("contains '%1' (not allowed in an MQTT topic level)").arg(c);
            return false;
        }
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
            *reason = QStringLiteral("contains a control character");
            return false;
        }
    }
    // Lone surrogates cannot be written as UTF-8 at all.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is two units, high then low; both are stepped over
        // together.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            *reason = QStringLiteral("is not valid UTF-8 text");
            return false;
        }
    }
    // The limit counts bytes, not characters: 100 letters "ä" make 200 bytes and pass, 101 make
    // 202 and fail.
    if (text.toUtf8().size() > maxLevelBytes) {
        *reason = QStringLiteral("is longer than %1 bytes").arg(maxLevelBytes);
        return false;
    }
    return true;
}
