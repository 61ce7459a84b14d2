// Topic names of a site and the check of one topic level.
#include "topicnames.h"

#include <gtest/gtest.h>

// A space inside a name is kept as it stands, and the bridge's own link topic puts the fixed level
// "bridge" where a device's name stands in the others.
TEST(TopicNames, TopicsOfASite)
{
    const TopicNames topics(QStringLiteral("plant-1"));
    EXPECT_EQ(topics.status(QStringLiteral("press 2")), QStringLiteral("trx7150/plant-1/press 2/status"));
    EXPECT_EQ(topics.link(QStringLiteral("press 2")), QStringLiteral("trx7150/plant-1/press 2/link"));
    EXPECT_EQ(topics.job(QStringLiteral("press 2")), QStringLiteral("trx7150/plant-1/press 2/job"));
    EXPECT_EQ(topics.bridgeLink(), QStringLiteral("trx7150/plant-1/bridge/link"));
}

// The name becomes the last part of the test's name, so gtest needs it unique and made of letters,
// digits and underscores.
struct LevelCase {
    const char *name;
    QString level;
    bool valid;
};

class TopicLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(TopicLevel, ValidOrWithReason)
{
    const LevelCase &c = GetParam();
    QString reason;
    EXPECT_EQ(TopicNames::validLevel(c.level, &reason), c.valid) << reason.toStdString();
    // The reason is checked in both directions: a refused level must give one, and an accepted
    // level must leave the string empty.
    EXPECT_EQ(reason.isEmpty(), c.valid);
}

// The length limit counts UTF-8 bytes, not characters: 200 times 'x' is 200 bytes and passes,
// while 67 characters of 3 bytes each make 201 and fail. The "nul" level is a string of one
// character, so it is a different case from "empty".
INSTANTIATE_TEST_SUITE_P(
    Bridge, TopicLevel,
    ::testing::Values(LevelCase{"plain", QStringLiteral("press-2"), true},
                      LevelCase{"spaces_and_dots", QStringLiteral("Hall 3.press"), true},
                      LevelCase{"unicode", QString::fromUtf8("压机-2"), true},
                      LevelCase{"dollar_inside", QStringLiteral("a$b"), true},
                      LevelCase{"longest", QString(200, QLatin1Char('x')), true},
                      LevelCase{"too_long_in_utf8", QString(67, QChar(0x4e2d)), false}, // 201 bytes
                      LevelCase{"empty", QString(), false},
                      LevelCase{"slash", QStringLiteral("a/b"), false},
                      LevelCase{"plus", QStringLiteral("+"), false},
                      LevelCase{"hash", QStringLiteral("press#1"), false},
                      LevelCase{"nul", QString(QChar(0)), false},
                      LevelCase{"newline", QStringLiteral("a\nb"), false},
                      LevelCase{"c1_control", QString(QChar(0x85)), false},
                      LevelCase{"lone_surrogate", QString(QChar(0xd800)), false}),
    [](const ::testing::TestParamInfo<LevelCase> &info) { return std::string(info.param.name); });
