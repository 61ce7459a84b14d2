// Status, parameter, position, input, stop-check and version queries.
#include "command.h"
#include "trx7150dll.h"

using namespace trx;

namespace {

// A query whose reply is copied out without a check: -8 for a null result,
// then the exchange (-5, -6), then the result filled from the reply.
template <typename Out>
int32_t query(int32_t id, const frame::Request &request, Out *out,
              void (*parse)(const uint8_t *, Out *))
{
    // Tested before the exchange, so a null result costs no traffic. The request was already built
    // by the caller, which is harmless because building only fills a buffer.
    if (out == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, request, reply))
        return rc;
    // Reached after a successful exchange only, so on failure the caller's result keeps its old
    // content.
    parse(reply.data(), out);
    return 0;
}

} // namespace

extern "C" {

// Does not go through query() because its parser can fail: a reply with the wrong head gives -1
// and leaves the status untouched.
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
    return query(id, frame::getDevicePara(), para, frame::parseDevicePara);
}

int32_t TRX7150_Set_Device_Para(int32_t id, const device_para *para)
{
    // Must come before the request is built, since setDevicePara() takes a reference and the
    // pointer is dereferenced for it.
    if (para == nullptr)
        return -8;
    Reply reply{};
    // The reply content is not examined, so 0 reports the exchange, not that the parameters were
    // accepted.
    return run(id, frame::setDevicePara(*para), reply);
}

int32_t TRX7150_Get_Axis_Current_Pos(int32_t id, int32_t axis, float *value)
{
    return query(id, frame::axisPosition(axis), value, frame::parseAxisValue);
}

int32_t TRX7150_Get_Axis_Current_Speed(int32_t id, int32_t axis, float *value)
{
    return query(id, frame::axisSpeed(axis), value, frame::parseAxisValue);
}

int32_t TRX7150_Get_Input(int32_t id, int32_t input, int32_t *value)
{
    if (value == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, frame::getInput(input), reply))
        return rc;
    // The level is stored only if the reply echoes the input number: for input 3, reply byte 2
    // must be 3, and then byte 3 becomes the value. Otherwise the result is -7 and the value stays
    // as it was.
    return frame::parseInput(reply.data(), input, value);
}

int32_t TRX7150_Check_Axis_Is_Stop(int32_t id, int32_t axis)
{
    Reply reply{};
    if (const int32_t rc = run(id, frame::checkAxisIsStop(axis), reply))
        return rc;
    // Here 0 is an answer, not plain success: 1 means stopped, 0 still moving, -7 a reply for
    // another axis. Callers that wait for a stop must test for 1.
    return frame::parseCheckAxisIsStop(reply.data(), axis);
}

int32_t TRX7150_Get_Version_Info(int32_t id, version_info *info)
{
    return query(id, frame::versionInfo(), info, frame::parseVersionInfo);
}

} // extern "C"
