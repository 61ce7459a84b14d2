/*
 * Turns a status record into the JSON text of the status topic and tells whether two records would
 * read alike. json() writes into one string that is kept between calls and takes the axis states
 * and the program list from caches, which are filled when a new value turns up. Because of this
 * shared state an object must not be used by two threads at once. A field added to json() must be
 * added to sameReading() as well, or a change in it goes unnoticed there.
 */
#include "statuspayload.h"

#include "../statusrecord.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// A real as QJsonDocument writes it: the shortest text that reads back as
// the same double, an integral value without a fraction, null when it is
// not finite.
void appendNumber(std::string &out, float value)
{
    // The float is widened first, so the digits are those of the double: 0.1f comes out as
    // 0.10000000149011612.
    const double d = double(value);
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buffer[32];
    // Negative zero also equals 0 and is replaced, so it is written "0" and not "-0". The shortest
    // form of a double has at most 24 characters, so the buffer suffices; to_chars() adds no
    // terminating zero, and result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d == 0 ? 0.0 : d);
    out.append(buffer, result.ptr);
}

void appendInteger(std::string &out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendBool(std::string &out, bool value)
{
    out += value ? "true" : "false";
}

const char kAxes[3] = {'X', 'Y', 'Z'};

// ,"name":{"X":x,"Y":y,"Z":z}
void appendAxes(std::string &out, const char *name, const float (&values)[3])
{
    out += ",\"";
    out += name;
    out += "\":{";
    for (int a = 0; a < 3; ++a) {
        out += a ? ",\"" : "\"";
        out += kAxes[a];
        out += "\":";
        appendNumber(out, values[a]);
    }
    out += '}';
}

} // namespace

const std::string &StatusPayload::axisStates(uint32_t word)
{
    // One entry is kept for each distinct word seen, and none is removed. The reference returned
    // stays valid when later words are added, as an unordered_map does not move its elements.
    auto it = m_axisStates.find(word);
    if (it == m_axisStates.end()) {
        const QByteArray text =
            QJsonDocument(QJsonArray::fromStringList(axisStateNames(word))).toJson(QJsonDocument::Compact);
        it = m_axisStates.emplace(word, std::string(text.constData(), size_t(text.size()))).first;
    }
    return it->second;
}

const std::string &StatusPayload::programs(const machine_status &status)
{
    static_assert(sizeof m_programNames == sizeof status.file_name, "the program slots");
    // Before the first record the stored names are all zero bytes, just like a record without
    // programs. Without the flag such a record would match, and the empty m_programs would leave
    // no value after "programs" in the JSON.
    if (!m_haveProgramNames || std::memcmp(m_programNames.data(), status.file_name, sizeof status.file_name) != 0) {
        std::memcpy(m_programNames.data(), status.file_name, sizeof status.file_name);
        m_haveProgramNames = true;
        const QByteArray text = QJsonDocument(QJsonArray::fromStringList(programNames(status))).toJson(QJsonDocument::Compact);
        m_programs.assign(text.constData(), size_t(text.size()));
    }
    return m_programs;
}

QByteArray StatusPayload::json(const machine_status &s, qint64 timeMs)
{
    // The keys in the order QJsonDocument writes them (sorted).
    std::string &o = m_text;
    // The string keeps its memory when cleared, so later records seldom need a new allocation. A
    // new key has to be put at its alphabetical place below.
    o.clear();
    o += "{\"automatic_mode\":";
    // Bit 1 of device_status is the automatic mode and bit 0, further down, the manual one.
    appendBool(o, s.device_status & 2u);
    o += ",\"axis_states\":{";
    for (int a = 0; a < 3; ++a) {
        o += a ? ",\"" : "\"";
        o += kAxes[a];
        o += "\":";
        o += axisStates(s.axis_status[a]);
    }
    o += "},\"device_status\":";
    appendInteger(o, s.device_status);
    o += ",\"inputs\":{";
    for (int i = 0; i < 4; ++i) {
        o += i ? ",\"IN" : "\"IN";
        o += char('0' + i);
        o += "\":";
        // With input_status 0xd (binary 1101) only bit 1 is clear, so IN1 is true and the other
        // three are false.
        appendBool(o, (s.input_status >> i & 1u) == 0); // an active input reads as a cleared bit
    }
    o += "},\"limits\":{";
    for (int a = 0; a < 3; ++a) {
        o += a ? ",\"" : "\"";
        o += kAxes[a];
        o += "\":{\"negative\":";
        appendBool(o, s.limit_neg >> a & 1u);
        o += ",\"positive\":";
        appendBool(o, s.limit_pos >> a & 1u);
        o += '}';
    }
    o += "},\"manual_mode\":";
    appendBool(o, s.device_status & 1u);
    appendAxes(o, "positions", s.real_pos);
    o += ",\"programs\":";
    o += programs(s);
    appendAxes(o, "speeds", s.real_speed);
    o += ",\"time_ms\":";
    appendInteger(o, timeMs);
    o += '}';
    return QByteArray(o.data(), int(o.size()));
}

bool StatusPayload::sameReading(const machine_status &a, const machine_status &b)
{
    // The message shows inputs 0-3 and the limits of the three axes only.
    constexpr uint32_t inputBits = 0xfu, axisBits = 0x7u;
    // Floats are compared by their bytes because a NaN never equals itself: with != a record
    // holding one would look changed each time.
    if (std::memcmp(a.real_pos, b.real_pos, sizeof a.real_pos) != 0
        || std::memcmp(a.real_speed, b.real_speed, sizeof a.real_speed) != 0
        || (a.input_status & inputBits) != (b.input_status & inputBits)
        || (a.limit_neg & axisBits) != (b.limit_neg & axisBits)
        || (a.limit_pos & axisBits) != (b.limit_pos & axisBits) || a.device_status != b.device_status
        || std::memcmp(a.axis_status, b.axis_status, sizeof a.axis_status) != 0)
        return false;
    // The names are compared only up to their terminating zero, since what follows it does not
    // show in the message. The length bound covers a name that fills its slot.
    for (size_t i = 0; i < sizeof a.file_name / sizeof a.file_name[0]; ++i) {
        if (std::strncmp(a.file_name[i], b.file_name[i], sizeof a.file_name[i]) != 0)
            return false;
    }
    return true;
}
