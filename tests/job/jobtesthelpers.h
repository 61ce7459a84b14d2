/*
 * Builds program rows and runs them on a simulated controller inside the test's own process.
 * SimRun's constructor compiles the rows and starts them at once, so a test then only repeats
 * advance() and looks at sample() or idle(). The controller and the time counter are shared by
 * these methods, and they stay in step only while the clock is moved through advance().
 */
#ifndef JOBTESTHELPERS_H
#define JOBTESTHELPERS_H

// Program rows and an in-process simulated controller for the job tests.
#include "jobpath.h"
#include "jobsample.h"
#include "programcompiler.h"
#include "programrow.h"

#include <trxsim/controller.h>
#include <trxsim/wireformat.h>

#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <vector>

namespace jobtest {

inline ProgramRow row(uint16_t code, const QStringList &params = {})
{
    ProgramRow r;
    r.code = code;
    // A row holds four texts; further parameters are dropped.
    for (int i = 0; i < params.size() && i < 4; ++i)
        r.texts[i] = params.at(i);
    return r;
}

// Four lines of 40 units at 40 units/s (about four seconds), back to the
// start.
inline QVector<ProgramRow> square()
{
    return {row(0x101, {"40", "400", "400"}), row(0x203, {"3", "40", "0"}), row(0x203, {"3", "40", "40"}),
            row(0x203, {"3", "0", "40"}), row(0x203, {"3", "0", "0"}), row(0x209, {"0", "1", "2"})};
}

// A controller of the simulator's core without soft limits, its axes at
// `start`, running `rows`.
struct SimRun
{
    trxsim::Controller controller;
    double time = 0;

    SimRun(const QVector<ProgramRow> &rows, const JobPath::Point &start, int softLimit = 0)
    {
        // The limit goes in as a pair per axis, softLimit at byte 56 + 4a and its negative at 68 +
        // 4a: for axis 2, bytes 64 and 76. The default 0 writes zero to both.
        std::array<uint8_t, 92> para = controller.paraRecord();
        for (int a = 0; a < 3; ++a) {
            trxsim::WireFormat::putU32(&para[size_t(56 + 4 * a)], uint32_t(softLimit));
            trxsim::WireFormat::putU32(&para[size_t(68 + 4 * a)], uint32_t(-softLimit));
        }
        controller.setParaRecord(para);
        for (int a = 0; a < 3; ++a)
            controller.motion().setPosition(a, start[a]);
        QByteArray records;
        QString error;
        ProgramCompiler::compile(rows, records, &error);
        controller.runner().start("job", std::vector<uint8_t>(records.begin(), records.end()));
    }

    JobSample sample() const
    {
        const auto record = controller.statusRecord();
        return JobSample::fromStatusRecord(record.data(), time);
    }

    void advance(double seconds)
    {
        controller.advance(seconds);
        time += seconds;
    }

    bool idle() const
    {
        // An axis may still be moving once the program has stopped running, so both are asked.
        if (controller.programRunning())
            return false;
        for (int a = 0; a < 3; ++a) {
            if (!controller.motion().isIdle(a))
                return false;
        }
        return true;
    }
};

} // namespace jobtest

#endif
