#ifndef TRX7150_BRIDGE_TOPICNAMES_H
#define TRX7150_BRIDGE_TOPICNAMES_H

#include <QString>

// The MQTT topics of one site:
//   trx7150/<site>/<controller>/status   the status record (JSON, retained)
//   trx7150/<site>/<controller>/link     "up" or "down" (retained)
//   trx7150/<site>/<controller>/job      the last job event (JSON, retained)
//   trx7150/<site>/bridge/link           the bridge's own link, "up" or
//                                        "down" (retained; the broker's
//                                        last will says "down")
class TopicNames
{
public:
    explicit TopicNames(const QString &site);

    QString status(const QString &controller) const;
    QString link(const QString &controller) const;
    QString job(const QString &controller) const;
    QString bridgeLink() const;

    // The controller name that would share its topics with the bridge's own.
    static QString reservedName();

    // Whether text can stand as one topic level (a site or a controller
    // name): not empty, no '/', '+' or '#', no control character, at most
    // maxLevelBytes bytes of UTF-8. False with the reason in *reason.
    static bool validLevel(const QString &text, QString *reason);
    static constexpr int maxLevelBytes = 200;

private:
    QString m_prefix; // "trx7150/<site>/"
};

#endif
