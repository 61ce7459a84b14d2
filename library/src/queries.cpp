// Status, parameter, position, input, stop-check and version queries.
#include "command.h"
#include "trx7150dll.h"

using namespace trx;

extern "C" {

int32_t TRX7150_Get_Machine_Status(int32_t id, machine_status *status)
{
    if (status == nullptr)
        return -8;
    const frame::Request request = frame::machineStatus();
    // An unknown or unconnected id sends nothing and fails in the receive;
    // a send error shows up the same way.
    if (device_node *node = connected_device(id))
        send_on(node, request.bytes.data(), request.length);
    Reply reply{};
    if (recv_from_device(id, reply.data(), request.replyLength)
        != static_cast<int32_t>(request.replyLength))
        return -6;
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
    if (value == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, frame::axisPosition(axis), reply))
        return rc;
    frame::parseAxisValue(reply.data(), value);
    return 0;
}

int32_t TRX7150_Get_Axis_Current_Speed(int32_t id, int32_t axis, float *value)
{
    if (value == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, frame::axisSpeed(axis), reply))
        return rc;
    frame::parseAxisValue(reply.data(), value);
    return 0;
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
