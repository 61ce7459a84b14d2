#ifndef STATUSWORDS_H
#define STATUSWORDS_H

#include <QString>

// The words of a controller's status record as the status dock and the
// fleet page show them. Each word set has its rules; the first rule whose
// bits are all set wins, none gives "Unkown".
namespace StatusWords {

// The link column of a status row (ControllerSession::statusLinkCode());
// any value outside the known states counts as connected.
QString link(int linkStatus);
// Manual or automatic mode of device_status.
QString device(int deviceStatus);
// Of one axis_status word: running, paused or stopped; homing; limits.
QString motion(int axisStatus);
QString home(int axisStatus);
QString limit(int axisStatus);

} // namespace StatusWords

#endif
