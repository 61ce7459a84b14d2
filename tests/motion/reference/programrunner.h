#ifndef REFERENCE_PROGRAMRUNNER_H
#define REFERENCE_PROGRAMRUNNER_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The simulator's motion and program execution as they were before the motion
// engine: stepped in fixed steps (1 ms at most), kept as an independent second
// implementation that the engine is checked against. Not used by any product.
namespace reference {

class MotionModel;

// Executes a compiled program (20-byte records: code, row index, P1..P4)
// against the motion model, one record after another, on the model's
// clock. Rows that wait (for axes, for a sleep) hold the program there.
class ProgramRunner
{
public:
    static constexpr size_t RecordSize = 20;
    static constexpr int MaxRowsPerStep = 1000; // a loop without waits cannot stall the clock

    // The controller's inputs and outputs as the program sees them.
    class Io
    {
    public:
        virtual ~Io() = default;
        virtual bool inputSet(int input) const = 0;
        virtual void setOutput(int output, bool on) = 0;
        virtual double homeTimeLimit(int axis) const = 0;
    };

    struct AxisSettings {
        float speed = 20, acc = 200, dec = 200;
    };
    struct HomeSettings {
        float speed = 50, acc = 200;
        int direction = 1;
    };

    ProgramRunner(MotionModel &motion, Io &io);

    void start(const std::string &name, const std::vector<uint8_t> &program);
    void stop();
    bool isRunning() const { return m_running; }
    const std::string &programName() const { return m_name; }
    // Index of the record the program is at (0 when not running).
    size_t currentRecord() const { return m_running ? m_pc : 0; }

    // Executes what is due now; the caller then advances the motion model.
    void step(double seconds);

    const AxisSettings &singleSettings(int axis) const { return m_single[axis]; }
    const AxisSettings &lineSettings() const { return m_line; }
    const AxisSettings &arcSettings() const { return m_arc; }
    unsigned arcPlane() const { return m_arcPlane; }

private:
    struct Record {
        uint16_t code;
        uint16_t row;
        uint8_t p[4][4];
        int32_t i(int n) const;
        float f(int n) const;
    };
    // Result of one record: go on with the next one, or stay on this one.
    enum class Outcome { Next, Hold, Jumped, End };
    Outcome execute(const Record &r);
    bool axesIdle(unsigned mask) const;
    static unsigned axesNamed(const Record &r, bool allowInterpolated, bool *interpolated);
    void jumpTo(int32_t row);

    MotionModel &m_motion;
    Io &m_io;
    std::vector<Record> m_records;
    std::string m_name;
    bool m_running = false;
    size_t m_pc = 0;
    double m_sleep = 0;
    std::map<size_t, int32_t> m_cycles;
    std::array<AxisSettings, 3> m_single{};
    std::array<HomeSettings, 3> m_home{};
    AxisSettings m_line{};
    AxisSettings m_arc{};
    unsigned m_arcPlane = 3;
};

} // namespace reference

#endif
