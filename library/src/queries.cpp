// Status, parameter, position, input, stop-check and version queries.
#include "command.h"
#include "trx7150dll.h"

using namespace trx;

namespace {

// Position and speed: reply bytes 3-6 passed through unchanged.
int32_t axisValue(int32_t id, const frame::Request &request, float *value)
{
    if (value == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, request, reply))
        return rc;
    frame::parseAxisValue(reply.data(), value);
    return 0;
}

} // namespace

extern "C" {

int32_t TRX7150_Get_Machine_Status(int32_t id, machine_status *status)
{
    if (status == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = runReceiveDecides(id, frame::machineStatus(), reply))
        return rc;
    return frame::parseMachineStatus(reply.data(), status);
}

int32_t TRX7150_Get_Device_Para(int32_t id, device_para *para)
{
    if (para == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, frame::getDevicePara(), reply))
        return rc;
    frame::parseDevicePara(reply.data(), para);
    return 0;
}

int32_t TRX7150_Set_Device_Para(int32_t id, const device_para *para)
{
    if (para == nullptr)
        return -8;
    Reply reply{};
    return run(id, frame::setDevicePara(*para), reply);
}

int32_t TRX7150_Get_Axis_Current_Pos(int32_t id, int32_t axis, float *value)
{
    return axisValue(id, frame::axisPosition(axis), value);
}

int32_t TRX7150_Get_Axis_Current_Speed(int32_t id, int32_t axis, float *value)
{
    return axisValue(id, frame::axisSpeed(axis), value);
}

int32_t TRX7150_Get_Input(int32_t id, int32_t input, int32_t *value)
{
    if (value == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, frame::getInput(input), reply))
        return rc;
    return frame::parseInput(reply.data(), input, value);
}

int32_t TRX7150_Check_Axis_Is_Stop(int32_t id, int32_t axis)
{
    Reply reply{};
    if (const int32_t rc = run(id, frame::checkAxisIsStop(axis), reply))
        return rc;
    return frame::parseCheckAxisIsStop(reply.data(), axis);
}

int32_t TRX7150_Get_Version_Info(int32_t id, version_info *info)
{
    if (info == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, frame::versionInfo(), reply))
        return rc;
    frame::parseVersionInfo(reply.data(), info);
    return 0;
}

} // extern "C"
