#include "commands.h"

#include "modelledprogram.h"

#include <trxmotion/model.h>


#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kSampleSeconds = 0.01;

// A number as the CSV holds it: six decimals at most, no trailing zeros.
void appendNumber(std::string &line, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    line += s;
}

} // namespace

// path PROGRAM.trx [--from X,Y,Z]: the tool path the motion model gives, as
// CSV on standard output: "t,x,y,z,row", t in seconds of modelled time from
// the start, a line every 10 ms and whenever anything starts, ends or
// changes phase; row is the program row (from 1) of the motion started
// last, empty before any. A program that repeats itself for ever, or waits
// for axes that stay paused, is followed up to where the model finds it so
// (rehearse names it).
int pathCommand(const QStringList &args)
{
    ModelledProgram::Arguments arguments;
    ModelledProgram program;
    if (const int code = program.open("path", args, &arguments))
        return code;
    trxmotion::Model model(arguments.settings);
    model.start(program.recordBytes());
    std::string out = "t,x,y,z,row\n";
    double lastTime = -1;
    auto sample = [&]() {
        // An event a hair after a 10 ms mark is that line again.
        const double t = model.time();
        if (t - lastTime < 1e-9)
            return;
        lastTime = t;
        const trxmotion::Point p = model.position();
        appendNumber(out, t);
        for (const double v : p) {
            out += ',';
            appendNumber(out, v);
        }
        out += ',';
        if (model.row() >= 0)
            out += std::to_string(model.row() + 1);
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    };
    sample();
    long mark = 1;
    while (!model.finished()) {
        const double next = model.nextEventTime();
        // The 10 ms marks before the next event, then the event itself.
        while (next != trxmotion::Profile::Forever && double(mark) * kSampleSeconds < next - 1e-9 && !model.finished()) {
            model.advanceTo(double(mark) * kSampleSeconds);
            sample();
            ++mark;
        }
        if (model.finished() || !model.step())
            break;
        sample();
        while (double(mark) * kSampleSeconds <= model.time() + 1e-9)
            ++mark;
    }
    sample();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}
