// The status topic's message and when a new record makes a new one.
#include "statuspayload.h"

#include "../statusrecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// A controller in the middle of a program: X moving, Y on its positive
// limit, IN1 active (a cleared bit), two stored programs.
machine_status sample()
{
    machine_status s{};
    s.real_pos[0] = 12.5f;
    s.real_pos[1] = -3.25f;
    s.real_pos[2] = 100.0f;
    s.real_speed[0] = 20.0f;
    s.input_status = 0xfu & ~(1u << 1);
    s.limit_pos = 1u << 1;
    s.device_status = 2;
    s.axis_status[0] = TRX7150_AXIS_RUNNING;
    s.axis_status[1] = TRX7150_AXIS_STOPPED | TRX7150_AXIS_POS_LIMIT;
    s.axis_status[2] = TRX7150_AXIS_STOPPED | TRX7150_AXIS_HOME_DONE;
    std::strcpy(s.file_name[0], "part7.elo");
    std::strcpy(s.file_name[3], "frame_p2.elo");
    return s;
}

} // namespace

TEST(StatusPayload, RecordToJson)
{
    const QByteArray bytes = StatusPayload().json(sample(), 1714564800123LL);
    EXPECT_FALSE(bytes.contains('\n')) << "compact";
    QJsonParseError parseError{};
    const QJsonObject o = QJsonDocument::fromJson(bytes, &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << bytes.constData();

    EXPECT_EQ(o.value("time_ms").toDouble(), 1714564800123.0);
    EXPECT_EQ(o.value("positions").toObject().value("X").toDouble(), 12.5);
    EXPECT_EQ(o.value("positions").toObject().value("Y").toDouble(), -3.25);
    EXPECT_EQ(o.value("speeds").toObject().value("X").toDouble(), 20.0);
    EXPECT_EQ(o.value("axis_states").toObject().value("X").toArray(), QJsonArray{"running"});
    EXPECT_EQ(o.value("axis_states").toObject().value("Y").toArray(), (QJsonArray{"stopped", "pos_limit"}));
    EXPECT_EQ(o.value("axis_states").toObject().value("Z").toArray(), (QJsonArray{"stopped", "home_done"}));
    EXPECT_TRUE(o.value("limits").toObject().value("Y").toObject().value("positive").toBool());
    EXPECT_FALSE(o.value("limits").toObject().value("Y").toObject().value("negative").toBool());
    EXPECT_FALSE(o.value("limits").toObject().value("X").toObject().value("positive").toBool());
    const QJsonObject inputs = o.value("inputs").toObject();
    EXPECT_FALSE(inputs.value("IN0").toBool());
    EXPECT_TRUE(inputs.value("IN1").toBool()) << "a cleared bit is an active input";
    EXPECT_TRUE(o.value("automatic_mode").toBool());
    EXPECT_FALSE(o.value("manual_mode").toBool());
    EXPECT_EQ(o.value("programs").toArray(), (QJsonArray{"part7.elo", "frame_p2.elo"}));
}

struct ChangeCase {
    const char *name;
    std::function<void(machine_status &)> change;
    bool same; // the message stays the same
};

class StatusChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(StatusChange, NewMessageOnlyWhenItShows)
{
    const machine_status before = sample();
    machine_status after = before;
    GetParam().change(after);
    EXPECT_EQ(StatusPayload::sameReading(before, after), GetParam().same);
    // Whatever sameReading says must match what the messages show.
    EXPECT_EQ(StatusPayload().json(before, 0) == StatusPayload().json(after, 0), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, StatusChange,
    ::testing::Values(
        ChangeCase{"nothing", [](machine_status &) {}, true},
        ChangeCase{"position", [](machine_status &s) { s.real_pos[2] = 100.001f; }, false},
        ChangeCase{"speed", [](machine_status &s) { s.real_speed[1] = 0.5f; }, false},
        ChangeCase{"input", [](machine_status &s) { s.input_status ^= 1u << 3; }, false},
        ChangeCase{"input_beyond_four", [](machine_status &s) { s.input_status ^= 1u << 4; }, true},
        ChangeCase{"negative_limit", [](machine_status &s) { s.limit_neg |= 1u << 2; }, false},
        ChangeCase{"mode", [](machine_status &s) { s.device_status = 1; }, false},
        ChangeCase{"axis_state", [](machine_status &s) { s.axis_status[0] = TRX7150_AXIS_STOPPED; }, false},
        ChangeCase{"program_added", [](machine_status &s) { std::strcpy(s.file_name[19], "z.elo"); }, false},
        ChangeCase{"program_renamed", [](machine_status &s) { s.file_name[0][4] = '8'; }, false},
        ChangeCase{"uninterpreted_words", [](machine_status &s) { s.word_28 = 7; s.word_56 = 9; }, true},
        ChangeCase{"bytes_after_a_name", [](machine_status &s) { s.file_name[0][25] = 'q'; }, true}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// The message is put together by hand for speed; it must read exactly as
// trx7150-tool's status JSON with the time added, whatever the record holds.
struct FormatCase {
    const char *name;
    std::function<void(machine_status &)> change;
};

class StatusFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StatusFormat, ReadsAsTheToolsJson)
{
    machine_status s = sample();
    GetParam().change(s);
    StatusPayload payload;
    // Twice: the second from what the object kept of the first.
    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray bytes = payload.json(s, 1714564800123LL + pass);
        QJsonParseError parseError{};
        const QJsonObject got = QJsonDocument::fromJson(bytes, &parseError).object();
        ASSERT_EQ(parseError.error, QJsonParseError::NoError) << bytes.constData();
        QJsonObject tool = statusJson(s);
        tool.insert("time_ms", 1714564800123LL + pass);
        const QByteArray toolText = QJsonDocument(tool).toJson(QJsonDocument::Compact);
        EXPECT_EQ(got, QJsonDocument::fromJson(toolText).object()) << bytes.constData() << "\n" << toolText.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, StatusFormat,
    ::testing::Values(
        FormatCase{"sample", [](machine_status &) {}},
        FormatCase{"all_zero", [](machine_status &s) { s = machine_status{}; }},
        FormatCase{"every_bit", [](machine_status &s) {
                       s.input_status = s.limit_neg = s.limit_pos = s.device_status = 0xffffffffu;
                       s.axis_status[0] = s.axis_status[1] = s.axis_status[2] = 0xffffffffu;
                   }},
        FormatCase{"reals", [](machine_status &s) {
                       s.real_pos[0] = 0.1f;
                       s.real_pos[1] = -1e-30f;
                       s.real_pos[2] = 3.4e38f;
                       s.real_speed[0] = -0.0f;
                       s.real_speed[1] = 123456789.0f;
                       s.real_speed[2] = 1e20f;
                   }},
        FormatCase{"not_finite", [](machine_status &s) {
                       s.real_pos[0] = std::nanf("");
                       s.real_speed[1] = HUGE_VALF;
                       s.real_speed[2] = -HUGE_VALF;
                   }},
        FormatCase{"odd_names", [](machine_status &s) {
                       std::strcpy(s.file_name[1], "quote\"back\\slash");
                       std::strcpy(s.file_name[2], "tab\tbell\a");
                       std::strcpy(s.file_name[5], "\xc3\xa4\xe4\xb8\xad.elo");
                       std::strcpy(s.file_name[6], "bad\xff\xfeutf8");
                       std::memset(s.file_name[19], 'n', sizeof s.file_name[19]); // no terminating zero
                   }}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(StatusPayload, KeptTextsFollowTheRecord)
{
    StatusPayload payload;
    machine_status s = sample();
    payload.json(s, 0);
    s.axis_status[0] = TRX7150_AXIS_STOPPED;
    std::strcpy(s.file_name[0], "other.elo");
    const QJsonObject o = QJsonDocument::fromJson(payload.json(s, 0)).object();
    EXPECT_EQ(o.value("axis_states").toObject().value("X").toArray(), QJsonArray{"stopped"});
    EXPECT_EQ(o.value("programs").toArray(), (QJsonArray{"other.elo", "frame_p2.elo"}));
}
