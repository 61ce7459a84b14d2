/*
 * Table-driven checks of how typed text becomes a number for a given field kind. One table lists
 * texts that must be read together with the value expected, the other lists texts that must be
 * refused with a fragment of the reason. Each row runs as its own test: its text goes through
 * FieldValue::read with its kind, and the resulting ok, value and reason are compared with the
 * row. The rows share no state, so a new case needs only a new row in the right table.
 */
#include <gtest/gtest.h>

#include "fieldvalue.h"

#include <cmath>
#include <ostream>

namespace {

struct Accepted
{
    const char *text;
    FieldKind kind;
    double value;
};

struct Refused
{
    const char *text;
    FieldKind kind;
    const char *reasonPart; // a word the reason must contain
};

// Test names show the text read and its kind, not the row's bytes.
void PrintTo(const Accepted &row, std::ostream *out)
{
    *out << '"' << row.text << "\" as kind " << static_cast<int>(row.kind);
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the row type.
void PrintTo(const Refused &row, std::ostream *out)
{
    *out << '"' << row.text << "\" as kind " << static_cast<int>(row.kind);
}

class FieldAccepted : public testing::TestWithParam<Accepted> {};
class FieldRefused : public testing::TestWithParam<Refused> {};

TEST_P(FieldAccepted, ReadsTheValueShown)
{
    const Accepted row = GetParam();
    const FieldValue field = FieldValue::read(QString::fromUtf8(row.text), row.kind);
    // ASSERT rather than EXPECT: after a refusal the value means nothing to the test, so it stops
    // here and shows the reason instead.
    ASSERT_TRUE(field.ok) << row.text << ": " << field.reason.toStdString();
    // Allows a difference of up to 4 units in the last place, so decimal fractions need not match
    // bit for bit.
    EXPECT_DOUBLE_EQ(field.value, row.value) << row.text;
    EXPECT_TRUE(field.reason.isEmpty());
}

TEST_P(FieldRefused, GivesAReasonAndNoValue)
{
    const Refused row = GetParam();
    const FieldValue field = FieldValue::read(QString::fromUtf8(row.text), row.kind);
    EXPECT_FALSE(field.ok) << row.text << " read as " << field.value;
    // A case-sensitive substring match: the rest of the message can be reworded freely, but
    // changing the fragment itself breaks the rows that use it.
    EXPECT_TRUE(field.reason.contains(QLatin1String(row.reasonPart)))
        << row.text << ": " << field.reason.toStdString();
}

// Limits are tested from both sides across the two tables: 10000000 is read as a Position here,
// while 10000001 is refused below. Zero is fine for Position and Offset but not for Speed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldAccepted,
    testing::Values(Accepted{"12.5", FieldKind::Position, 12.5},
                    // A decimal comma is a decimal point: never 0, never 12.
                    Accepted{"12,5", FieldKind::Position, 12.5},
                    Accepted{" -3.25 ", FieldKind::Position, -3.25},
                    Accepted{"0", FieldKind::Position, 0.0},
                    Accepted{"+7", FieldKind::Position, 7.0},
                    Accepted{".5", FieldKind::Speed, 0.5},
                    Accepted{"10000000", FieldKind::Position, 1.0e7},
                    Accepted{"1000", FieldKind::Acceleration, 1000.0},
                    Accepted{"0", FieldKind::Offset, 0.0},
                    Accepted{"2", FieldKind::HomeDirection, 2.0},
                    Accepted{"-2147483648", FieldKind::Int32, -2147483648.0},
                    Accepted{"4294967295", FieldKind::UInt32, 4294967295.0},
                    Accepted{"8088", FieldKind::Port, 8088.0}));

// The expected reason depends on the kind as well as the text: "1,2.3" is "not a number" for
// Acceleration but fails as a "whole number" for Int32. Integers just past a limit, such as 65536
// for Port, give "outside", whereas the 23-digit text, too big even for 64 bits, gives "out of
// range".
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldRefused,
    testing::Values(Refused{"", FieldKind::Position, "empty"},
                    Refused{"   ", FieldKind::Speed, "empty"},
                    Refused{"-", FieldKind::Position, "not a number"},
                    Refused{"1O", FieldKind::Position, "not a number"},
                    Refused{"abc", FieldKind::Speed, "not a number"},
                    Refused{"1e99", FieldKind::Position, "not a number"},
                    Refused{"1e3", FieldKind::Speed, "not a number"},
                    Refused{"1.2.3", FieldKind::Position, "not a number"},
                    Refused{"1,2.3", FieldKind::Acceleration, "not a number"},
                    Refused{"12 5", FieldKind::Position, "not a number"},
                    Refused{"1O", FieldKind::Port, "whole number"},
                    Refused{"abc", FieldKind::UInt32, "whole number"},
                    Refused{"1,2.3", FieldKind::Int32, "whole number"},
                    Refused{"12 5", FieldKind::HomeDirection, "whole number"},
                    Refused{"12,5,0", FieldKind::Position, "not a number"},
                    Refused{"nan", FieldKind::Position, "not a number"},
                    Refused{"inf", FieldKind::Speed, "not a number"},
                    Refused{"10000001", FieldKind::Position, "outside"},
                    Refused{"0", FieldKind::Speed, "above 0"},
                    Refused{"-5", FieldKind::Acceleration, "above 0"},
                    Refused{"0", FieldKind::Distance, "above 0"},
                    Refused{"-1", FieldKind::Offset, "outside"},
                    Refused{"3", FieldKind::HomeDirection, "1 or 2"},
                    Refused{"0", FieldKind::HomeDirection, "1 or 2"},
                    Refused{"1.5", FieldKind::HomeDirection, "whole number"},
                    Refused{"12,5", FieldKind::Int32, "whole number"},
                    Refused{"2147483648", FieldKind::Int32, "outside"},
                    Refused{"3000000000", FieldKind::Int32, "outside"},
                    Refused{"-1", FieldKind::UInt32, "outside"},
                    Refused{"4294967296", FieldKind::UInt32, "outside"},
                    Refused{"99999999999999999999999", FieldKind::UInt32, "out of range"},
                    Refused{"0", FieldKind::Port, "outside"},
                    Refused{"65536", FieldKind::Port, "outside"}));

} // namespace
