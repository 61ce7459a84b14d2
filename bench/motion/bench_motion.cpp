// The motion engine on a program as a drawing's import writes it, 2,000,000
// rows: the whole run modelled (time and memory), the same program run by
// the simulator through the library with its clock advanced by the caller,
// and a 20,000-row part of it on the former 1 ms stepping code
// (tests/motion/reference).
//
// Run: build/bin/bench_motion
// Targets: the 2,000,000-row model <= 2 s and <= 100 MiB (the program's
// records included); the simulator's run time within 0.5 % of the model's.
//
// Counters: modelled_s the run time the model gives; records_MiB the
// compiled program; engine_peak_MiB the growth of the peak resident set
// while the model runs (besides the records, which it takes over);
// segments the stretches of motion it reported; sim_s the simulator's run
// time (its clock advanced 0.1 s at a time, the status read every 10 s of
// simulated time, so within 10 s); diff_percent the difference to the
// model's.
#include "motionmodel.h"
#include "processmeasure.h"
#include "programrunner.h"

#include <trx7150dll.h>
#include <trxmotion/functioncode.h>
#include <trxmotion/model.h>
#include <trxsim/simulatorserver.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace code = trxmotion::code;

constexpr size_t kLargeRows = 2000000;
constexpr size_t kReferenceRows = 20000;

uint32_t real(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

void put(std::vector<uint8_t> &out, uint16_t code, std::array<uint32_t, 4> p)
{
    const uint16_t row = uint16_t(out.size() / 20);
    out.push_back(uint8_t(code));
    out.push_back(uint8_t(code >> 8));
    out.push_back(uint8_t(row));
    out.push_back(uint8_t(row >> 8));
    for (const uint32_t v : p) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    }
}

// The compiled rows of a drawing's import: line and arc settings, then per
// short line or arc a rapid to its start, Z down, the cut, a wait, Z up, a
// wait; the pieces row by row across the sheet, each row back the other
// way (as bench_preview's programs).
std::vector<uint8_t> drawingProgram(size_t rows)
{
    std::vector<uint8_t> p;
    p.reserve(rows * 20 + 120);
    put(p, code::SetLinePara, {real(50), real(500), real(500), 0});
    put(p, code::SetArcPara, {3, real(50), real(500), real(500)});
    constexpr int kPerRow = 500;
    for (int e = 0; p.size() < rows * 20; ++e) {
        const int line = e / kPerRow;
        const int column = line % 2 ? kPerRow - 1 - e % kPerRow : e % kPerRow;
        const float x = float(column * 0.8), y = float(line * 0.9);
        put(p, code::StartSingleAbs, {3, real(x), real(y), 0});
        put(p, code::StartSingleAbs, {4, 0, 0, real(0)});
        if (e % 3 == 0)
            put(p, code::Start2ArcCcw, {real(x + 0.6f), real(y), real(x + 0.3f), real(y)});
        else
            put(p, code::Start2Line, {3, real(x + 0.6f), real(y + 0.5f), 0});
        put(p, code::WaitAxisDone, {0, 1, 2, 0});
        put(p, code::StartSingleAbs, {4, 0, 0, real(5)});
        put(p, code::WaitAxisDone, {0, 1, 2, 0});
    }
    p.resize(rows * 20);
    return p;
}

const std::vector<uint8_t> &largeProgram()
{
    static const std::vector<uint8_t> program = drawingProgram(kLargeRows);
    return program;
}

double modelledSeconds(std::vector<uint8_t> records, size_t *segments = nullptr)
{
    trxmotion::Model model;
    size_t count = 0;
    model.setSegmentSink([&count](const trxmotion::Segment &) { ++count; });
    model.start(std::move(records));
    model.runToEnd();
    if (segments)
        *segments = count;
    return model.ended() ? model.runSeconds() : -1;
}

void BM_ModelLargeProgram(benchmark::State &state)
{
    const std::vector<uint8_t> &program = largeProgram();
    double seconds = 0;
    size_t segments = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<uint8_t> records = program;
        const double before = procStatusMiB("VmRSS");
        state.ResumeTiming();
        seconds = modelledSeconds(std::move(records), &segments);
        state.PauseTiming();
        peak = std::max(peak, procStatusMiB("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(kLargeRows);
    state.counters["modelled_s"] = seconds;
    state.counters["segments"] = double(segments);
    state.counters["records_MiB"] = double(program.size()) / (1 << 20);
    state.counters["engine_peak_MiB"] = peak;
}
BENCHMARK(BM_ModelLargeProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

// The simulator's own run of the program: downloaded and started through
// the library, its clock advanced by the caller.
void BM_SimulatorRun(benchmark::State &state)
{
    const std::vector<uint8_t> &program = largeProgram();
    const double model = modelledSeconds(program);
    char dir[] = "/tmp/bench_motion_XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(dir) + "/bench.elo";
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(program.data(), 1, program.size(), f) != program.size()) {
        state.SkipWithError("cannot write the program");
        return;
    }
    std::fclose(f);

    double simulated = 0;
    for (auto _ : state) {
        trxsim::SimulatorServer sim;
        std::string error;
        if (!sim.start("127.0.0.1", 0, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        sim.setRequestLogging(false);
        sim.setClockRunning(false);
        const int id = 0;
        if (TRX7150_Open_Device(id, "127.0.0.1", sim.port()) != 0
            || TRX7150_Download_File(id, file.c_str(), 2) != 0 || TRX7150_Start_Auto_Run(id, "bench.elo") != 0) {
            state.SkipWithError("download or start failed");
            break;
        }
        constexpr double kStep = 0.1;
        constexpr int kStepsPerStatus = 100;
        long steps = 0;
        for (;;) {
            for (int i = 0; i < kStepsPerStatus; ++i)
                sim.advanceClock(kStep);
            steps += kStepsPerStatus;
            machine_status status;
            if (TRX7150_Get_Machine_Status(id, &status) != 0) {
                state.SkipWithError("status failed");
                break;
            }
            bool still = true;
            for (const uint32_t axis : status.axis_status)
                still = still && (axis & TRX7150_AXIS_STOPPED);
            if ((status.device_status & 2u) == 0 && still)
                break;
        }
        simulated = double(steps) * kStep;
        TRX7150_Close_Device(id);
    }
    std::remove(file.c_str());
    ::rmdir(dir);
    state.counters["modelled_s"] = model;
    state.counters["sim_s"] = simulated;
    state.counters["diff_percent"] = 100 * std::fabs(simulated - model) / model;
}
BENCHMARK(BM_SimulatorRun)->Unit(benchmark::kSecond)->Iterations(1);

class NoInputs : public reference::ProgramRunner::Io
{
public:
    bool inputSet(int) const override { return false; }
    void setOutput(int, bool) override {}
    double homeTimeLimit(int) const override { return 60; }
};

// The former 1 ms stepping code on the first 20,000 rows: every braking it
// ends about 5 ms early, and each next row waits for the next step.
void BM_ReferenceRun(benchmark::State &state)
{
    const std::vector<uint8_t> program = drawingProgram(kReferenceRows);
    const double model = modelledSeconds(program);
    double stepped = 0;
    for (auto _ : state) {
        reference::MotionModel motion;
        NoInputs io;
        reference::ProgramRunner runner(motion, io);
        runner.start("reference", program);
        long steps = 0;
        while (runner.isRunning() || !(motion.isIdle(0) && motion.isIdle(1) && motion.isIdle(2))) {
            runner.step(reference::MotionModel::MaxStep);
            motion.advance(reference::MotionModel::MaxStep);
            ++steps;
        }
        stepped = double(steps) * reference::MotionModel::MaxStep;
    }
    state.counters["rows"] = double(kReferenceRows);
    state.counters["modelled_s"] = model;
    state.counters["stepped_s"] = stepped;
    state.counters["diff_percent"] = 100 * std::fabs(stepped - model) / model;
}
BENCHMARK(BM_ReferenceRun)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
