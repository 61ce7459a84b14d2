#include "statuspayload.h"

#include "../statusrecord.h"

#include <QJsonDocument>

#include <cstring>

QByteArray StatusPayload::json(const machine_status &status, qint64 timeMs)
{
    QJsonObject object = statusJson(status);
    object.insert(QStringLiteral("time_ms"), timeMs);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool StatusPayload::sameReading(const machine_status &a, const machine_status &b)
{
    // The message shows inputs 0-3 and the limits of the three axes only.
    constexpr uint32_t inputBits = 0xfu, axisBits = 0x7u;
    if (std::memcmp(a.real_pos, b.real_pos, sizeof a.real_pos) != 0
        || std::memcmp(a.real_speed, b.real_speed, sizeof a.real_speed) != 0
        || (a.input_status & inputBits) != (b.input_status & inputBits)
        || (a.limit_neg & axisBits) != (b.limit_neg & axisBits)
        || (a.limit_pos & axisBits) != (b.limit_pos & axisBits) || a.device_status != b.device_status
        || std::memcmp(a.axis_status, b.axis_status, sizeof a.axis_status) != 0)
        return false;
    for (size_t i = 0; i < sizeof a.file_name / sizeof a.file_name[0]; ++i) {
        if (std::strncmp(a.file_name[i], b.file_name[i], sizeof a.file_name[i]) != 0)
            return false;
    }
    return true;
}
