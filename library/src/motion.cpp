// Single-axis moves, homing, stops, interpolation, pause/resume and outputs.
#include "command.h"
#include "trx7150dll.h"

using namespace trx;

namespace {

// Exchange, then compare the reply's byte 2 with the argument (-7).
int32_t runEchoed(int32_t id, const frame::Request &request, int32_t echoed)
{
    // Starts zeroed and local, so each call judges its own reply and nothing carries over from an
    // earlier one.
    Reply reply{};
    // A non-zero code is passed on before the echo is looked at, so -7 from the next step means
    // that an exchange took place and the reply named something else.
    if (const int32_t rc = run(id, request, reply))
        return rc;
    // The reply byte is read as signed, so just -128..127 can match: axis 3 is echoed as 0x03 and
    // gives 0, while 200 would come back as 0xC8, read as -56, and give -7. The request has been
    // sent by then, so -7 does not mean that the controller ignored it.
    return frame::echoMatches(reply.data(), echoed) ? 0 : -7;
}

// For commands whose reply content is not examined: the reply is received into a local buffer and
// dropped, and the result of run() is the whole answer.
int32_t runUnchecked(int32_t id, const frame::Request &request)
{
    Reply reply{};
    return run(id, request, reply);
}

} // namespace

extern "C" {

// No echo comparison is made here, unlike the interpolated moves; the reply is dropped and
// runReceiveDecides() alone settles the result.
int32_t TRX7150_Jog_Single_Axis(int32_t id, int32_t axis, float position, float speed,
                                float acceleration, float deceleration, int32_t mode)
{
    Reply reply{};
    return runReceiveDecides(id, frame::jog(axis, position, speed, acceleration, deceleration, mode),
                             reply);
}

int32_t TRX7150_Home_Single_Axis(int32_t id, int32_t axis, float speed, float acceleration,
                                 float fall, int32_t direction)
{
    return runUnchecked(id, frame::home(axis, speed, acceleration, fall, direction));
}

// The axis is what the echo is compared with; the mode travels in the request but is not checked
// against the reply.
int32_t TRX7150_Stop_Single_Axis(int32_t id, int32_t axis, int32_t mode)
{
    return runEchoed(id, frame::stopAxis(axis, mode), axis);
}

int32_t TRX7150_Set_Output(int32_t id, int32_t output, int32_t level)
{
    return runEchoed(id, frame::setOutput(output, level), output);
}

// Interpolated moves name their axes by one mask, so the mask, not a single axis number, is the
// value expected back in reply byte 2.
int32_t TRX7150_Line_2Axis(int32_t id, int32_t mask, float target1, float target2, float speed,
                           float acceleration, float deceleration)
{
    return runEchoed(id, frame::line2(mask, target1, target2, speed, acceleration, deceleration),
                     mask);
}

int32_t TRX7150_Line_3Axis(int32_t id, int32_t mask, float x, float y, float z, float speed,
                           float acceleration, float deceleration)
{
    return runEchoed(id, frame::line3(mask, x, y, z, speed, acceleration, deceleration), mask);
}

int32_t TRX7150_Arc_2Axis(int32_t id, int32_t mask, float target1, float target2, float centre1,
                          float centre2, float radius, float speed, float acceleration,
                          float deceleration, int32_t direction)
{
    return runEchoed(id,
                     frame::arc2(mask, target1, target2, centre1, centre2, radius, speed,
                                 acceleration, deceleration, direction),
                     mask);
}

int32_t TRX7150_Pause_Run(int32_t id, int32_t axis)
{
    return runUnchecked(id, frame::pauseRun(axis));
}

int32_t TRX7150_Resume_Run(int32_t id, int32_t axis)
{
    return runUnchecked(id, frame::resumeRun(axis));
}

// The controller has no command for it: nothing is sent, and the caller is
// told so rather than being told that a run stopped.
int32_t TRX7150_Stop_Run(int32_t id)
{
    (void)id;
    return TRX7150_ERR_NOT_SUPPORTED;
}

} // extern "C"
