// Job events read from a controller's status records.
#include "jobwatch.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One record: the mode and what the axes do, in a letter each.
//   'i' idle (manual mode, at rest)     'a' automatic mode, at rest
//   'm' automatic mode, X moving        'e' manual mode, X still moving
//   'l' manual mode, at rest, X on its positive limit switch
//   'L' automatic mode, X on its positive limit switch
//   'd' the link goes down
machine_status record(char kind)
{
    machine_status s{};
    s.device_status = (kind == 'a' || kind == 'm' || kind == 'L') ? 2u : 1u;
    for (uint32_t &word : s.axis_status)
        word = TRX7150_AXIS_STOPPED;
    if (kind == 'm' || kind == 'e')
        s.axis_status[0] = TRX7150_AXIS_RUNNING;
    if (kind == 'l' || kind == 'L')
        s.limit_pos = 1u;
    return s;
}

// The events of a sequence as "event[:reason]" words, one record a second.
std::vector<std::string> run(const std::string &kinds)
{
    JobWatch watch;
    std::vector<std::string> out;
    qint64 t = 1000;
    for (char kind : kinds) {
        const QVector<QByteArray> events = kind == 'd' ? watch.linkDown(t) : watch.feed(record(kind), t);
        for (const QByteArray &json : events) {
            const QJsonObject o = QJsonDocument::fromJson(json).object();
            EXPECT_EQ(o.value("time_ms").toDouble(), double(t)) << json.constData();
            std::string word = o.value("event").toString().toStdString();
            if (o.contains("reason"))
                word += ":" + o.value("reason").toString().toStdString();
            out.push_back(word);
        }
        t += 1000;
    }
    return out;
}

struct JobCase {
    const char *name;
    const char *records;
    std::vector<std::string> events;
};

class JobEvents : public ::testing::TestWithParam<JobCase> {};

TEST_P(JobEvents, FromRecords)
{
    EXPECT_EQ(run(GetParam().records), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, JobEvents,
    ::testing::Values(
        JobCase{"idle", "iii", {}},
        JobCase{"started_finished", "iamai", {"started", "finished"}},
        JobCase{"ends_when_the_axes_rest", "imeeei", {"started", "finished"}},
        JobCase{"found_running", "mmi", {"running", "finished"}},
        JobCase{"limit_met", "imLl", {"started", "stopped:limit switch X positive"}},
        JobCase{"limit_seen_while_ending", "imel", {"started", "stopped:limit switch X positive"}},
        JobCase{"limit_there_before_the_start", "lLl", {"started", "finished"}},
        JobCase{"next_before_rest", "imema", {"started", "finished", "started"}},
        JobCase{"link_lost", "imdi", {"started", "lost:the controller's link went down while the job ran"}},
        JobCase{"link_lost_while_idle", "idi", {}},
        JobCase{"back_running", "imdmi", {"started", "lost:the controller's link went down while the job ran", "running", "finished"}},
        JobCase{"two_jobs", "iaiai", {"started", "finished", "started", "finished"}}),
    [](const ::testing::TestParamInfo<JobCase> &info) { return std::string(info.param.name); });

TEST(JobWatch, DurationOfAJobSeenStarting)
{
    JobWatch watch;
    watch.feed(record('i'), 1000);
    watch.feed(record('m'), 2000);
    const QVector<QByteArray> end = watch.feed(record('i'), 14500);
    ASSERT_EQ(end.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(end[0]).object().value("duration_s").toDouble(), 12.5);

    // Found running: when it began is not known, so no duration.
    JobWatch found;
    found.feed(record('m'), 1000);
    const QVector<QByteArray> foundEnd = found.feed(record('i'), 2000);
    ASSERT_EQ(foundEnd.size(), 1);
    EXPECT_FALSE(QJsonDocument::fromJson(foundEnd[0]).object().contains("duration_s"));
}

} // namespace
