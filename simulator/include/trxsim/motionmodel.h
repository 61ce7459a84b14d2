#ifndef TRXSIM_MOTIONMODEL_H
#define TRXSIM_MOTIONMODEL_H

#include <trxmotion/machine.h>

namespace trxsim {

// The simulated controller's three axes: the motion engine's machine
// (trapezoidal profiles, lines, arcs, homing, soft limits), event by event.
// The model has its own clock: nothing moves until advance() is called, so
// tests step it by hand and the server advances it in real time.
class MotionModel : public trxmotion::Machine
{
};

} // namespace trxsim

#endif
