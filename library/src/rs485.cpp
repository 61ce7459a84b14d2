// Raw RS-485 pass-through and Modbus RTU requests carried to the bus.
#include "command.h"
#include "trx7150dll.h"

using namespace trx;

namespace {

// Shared tail of the Modbus calls: sends the built request, then hands the reply to the parser.
// Either result pointer may be null, in which case the parser copies nothing.
int32_t modbusExchange(int32_t id, const frame::Request &request, uint8_t *result,
                       int32_t *resultLength)
{
    Reply reply{};
    if (const int32_t rc = run(id, request, reply))
        return rc;
    // The length the request asked for bounds the byte count found in the reply. Data starts at
    // byte 3, so an 11-byte reply has 8 bytes from there on, and a count running past the end
    // gives -6 with nothing copied.
    return frame::parseModbusReply(reply.data(), request.replyLength, result, resultLength);
}

} // namespace

extern "C" {

int32_t TRX7150_Write_Data_To_485(int32_t id, const uint8_t *data, int32_t length)
{
    // Refused even when the length is 0.
    if (data == nullptr)
        return -8;
    // Accepts 0..1018 bytes, because 6 header bytes plus 1018 fill the 1024-byte frame exactly. A
    // length of 1019 or a negative one yields no request, hence -10 with nothing sent.
    const std::optional<frame::Request> request = frame::rs485Write(data, length);
    if (!request)
        return -10;
    Reply reply{};
    return run(id, *request, reply);
}

int32_t TRX7150_Read_Data_From_485(int32_t id, uint8_t *buffer, int32_t *length)
{
    if (buffer == nullptr || length == nullptr)
        return -8;
    Reply reply{};
    if (const int32_t rc = run(id, frame::rs485Read(), reply))
        return rc;
    // The buffer's size is not passed in, so the caller must provide room for the largest reply:
    // 1018 data bytes plus the zero written after them, 1019 in all.
    return frame::parseRs485Read(reply.data(), buffer, length);
}

int32_t TRX7150_MB03_Operation(int32_t id, int32_t slave, int32_t start_address,
                               int32_t register_count, uint8_t *result, int32_t *result_length)
{
    // The count must be 1..125; 0 or 126 is turned away here, before anything is sent.
    const std::optional<frame::Request> request = frame::mb03(slave, start_address, register_count);
    if (!request)
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;
    return modbusExchange(id, *request, result, result_length);
}

int32_t TRX7150_MB05_Operation(int32_t id, int32_t slave, int32_t coil_address, int32_t on,
                               uint8_t *result, int32_t *result_length)
{
    return modbusExchange(id, frame::mb05(slave, coil_address, on), result, result_length);
}

int32_t TRX7150_MB06_Operation(int32_t id, int32_t slave, int32_t register_address, int32_t value,
                               uint8_t *result, int32_t *result_length)
{
    return modbusExchange(id, frame::mb06(slave, register_address, value), result, result_length);
}

int32_t TRX7150_MB16_Operation(int32_t id, int32_t slave, int32_t start_address,
                               int32_t register_count, const uint16_t *values, uint8_t *result,
                               int32_t *result_length)
{
    // Checked first because mb16() reads the registers through this pointer while it builds the
    // frame.
    if (values == nullptr)
        return -8;
    // The count must be 1..123, and the caller's array must hold that many values.
    const std::optional<frame::Request> request =
        frame::mb16(slave, start_address, register_count, values);
    if (!request)
        return TRX7150_ERR_ARGUMENT_TOO_LARGE;
    return modbusExchange(id, *request, result, result_length);
}

// Reading coils is not carried by the controller: nothing is sent, and the
// caller is told so rather than being handed an empty success.
int32_t TRX7150_MB01_Operation(int32_t id)
{
    (void)id;
    return TRX7150_ERR_NOT_SUPPORTED;
}

} // extern "C"
