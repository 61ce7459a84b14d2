/*
 * Gives the library's device calls bodies that do nothing: each discards its arguments and returns
 * TRX7150_ERR_NOT_SUPPORTED. No connection is opened, no request is built and no result is written
 * through a pointer, so a program can be linked against these calls but gets the same refusal from
 * every one. The calls share no state and may come in any order. Motion.cpp, queries.cpp and
 * rs485.cpp define functions of the same names, so these bodies and those cannot both be linked
 * into one program.
 */
#include "trx7150dll.h"

// Temporary bodies; replaced by the real library.
int32_t TRX7150_Open_Device(int32_t id, const char *address, int32_t port) { (void)id; (void)address; (void)port; return TRX7150_ERR_NOT_SUPPORTED; }
// Refuses like the open call does, so cleanup code that checks this result sees an error even
// though there is nothing to release.
int32_t TRX7150_Close_Device(int32_t id) { (void)id; return TRX7150_ERR_NOT_SUPPORTED; }
// The status is left untouched, so a caller must look at the return code before reading it. A null
// pointer gets this same code, whereas the body in queries.cpp answers -8.
int32_t TRX7150_Get_Machine_Status(int32_t id, machine_status *status) { (void)id; (void)status; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Get_Device_Para(int32_t id, device_para *para) { (void)id; (void)para; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Set_Device_Para(int32_t id, const device_para *para) { (void)id; (void)para; return TRX7150_ERR_NOT_SUPPORTED; }
// The value is not set to zero or anything else; a caller's uninitialised float stays
// uninitialised.
int32_t TRX7150_Get_Axis_Current_Pos(int32_t id, int32_t axis, float *value) { (void)id; (void)axis; (void)value; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Get_Axis_Current_Speed(int32_t id, int32_t axis, float *value) { (void)id; (void)axis; (void)value; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Get_Input(int32_t id, int32_t input, int32_t *value) { (void)id; (void)input; (void)value; return TRX7150_ERR_NOT_SUPPORTED; }
// Neither of the real answers, 1 for stopped and 0 for moving, is given, so a loop that waits for
// 1 without handling other codes would not end.
int32_t TRX7150_Check_Axis_Is_Stop(int32_t id, int32_t axis) { (void)id; (void)axis; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Get_Version_Info(int32_t id, version_info *info) { (void)id; (void)info; return TRX7150_ERR_NOT_SUPPORTED; }
// The motion calls from here on move nothing, and the casts to void only keep the compiler quiet
// about unused parameters.
int32_t TRX7150_Jog_Single_Axis(int32_t id, int32_t axis, float position, float speed, float acceleration, float deceleration, int32_t mode) { (void)id; (void)axis; (void)position; (void)speed; (void)acceleration; (void)deceleration; (void)mode; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Home_Single_Axis(int32_t id, int32_t axis, float speed, float acceleration, float fall, int32_t direction) { (void)id; (void)axis; (void)speed; (void)acceleration; (void)fall; (void)direction; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Stop_Single_Axis(int32_t id, int32_t axis, int32_t mode) { (void)id; (void)axis; (void)mode; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Set_Output(int32_t id, int32_t output, int32_t level) { (void)id; (void)output; (void)level; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Line_2Axis(int32_t id, int32_t mask, float target1, float target2, float speed, float acceleration, float deceleration) { (void)id; (void)mask; (void)target1; (void)target2; (void)speed; (void)acceleration; (void)deceleration; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Line_3Axis(int32_t id, int32_t mask, float x, float y, float z, float speed, float acceleration, float deceleration) { (void)id; (void)mask; (void)x; (void)y; (void)z; (void)speed; (void)acceleration; (void)deceleration; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Arc_2Axis(int32_t id, int32_t mask, float target1, float target2, float centre1, float centre2, float radius, float speed, float acceleration, float deceleration, int32_t direction) { (void)id; (void)mask; (void)target1; (void)target2; (void)centre1; (void)centre2; (void)radius; (void)speed; (void)acceleration; (void)deceleration; (void)direction; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Pause_Run(int32_t id, int32_t axis) { (void)id; (void)axis; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Resume_Run(int32_t id, int32_t axis) { (void)id; (void)axis; return TRX7150_ERR_NOT_SUPPORTED; }
// Same answer as the body in motion.cpp, so callers see no difference for this call.
int32_t TRX7150_Stop_Run(int32_t id) { (void)id; return TRX7150_ERR_NOT_SUPPORTED; }
// The path is not opened or checked, so a file that does not exist gives the same code as one that
// does.
int32_t TRX7150_Download_File(int32_t id, const char *path, int32_t type) { (void)id; (void)path; (void)type; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Start_Auto_Run(int32_t id, const char *name) { (void)id; (void)name; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Stop_Auto_Run(int32_t id) { (void)id; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Delete_Script_File(int32_t id, const char *name) { (void)id; (void)name; return TRX7150_ERR_NOT_SUPPORTED; }
// Neither the pointer nor the length is examined, so the -8 and -10 of rs485.cpp do not occur
// here.
int32_t TRX7150_Write_Data_To_485(int32_t id, const uint8_t *data, int32_t length) { (void)id; (void)data; (void)length; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_Read_Data_From_485(int32_t id, uint8_t *buffer, int32_t *length) { (void)id; (void)buffer; (void)length; return TRX7150_ERR_NOT_SUPPORTED; }
// The register count is not range-checked: 0 and 125 get the same answer, and the result buffer
// and its length stay as they were.
int32_t TRX7150_MB03_Operation(int32_t id, int32_t slave, int32_t start_address, int32_t register_count, uint8_t *result, int32_t *result_length) { (void)id; (void)slave; (void)start_address; (void)register_count; (void)result; (void)result_length; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_MB05_Operation(int32_t id, int32_t slave, int32_t coil_address, int32_t on, uint8_t *result, int32_t *result_length) { (void)id; (void)slave; (void)coil_address; (void)on; (void)result; (void)result_length; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_MB06_Operation(int32_t id, int32_t slave, int32_t register_address, int32_t value, uint8_t *result, int32_t *result_length) { (void)id; (void)slave; (void)register_address; (void)value; (void)result; (void)result_length; return TRX7150_ERR_NOT_SUPPORTED; }
int32_t TRX7150_MB16_Operation(int32_t id, int32_t slave, int32_t start_address, int32_t register_count, const uint16_t *values, uint8_t *result, int32_t *result_length) { (void)id; (void)slave; (void)start_address; (void)register_count; (void)values; (void)result; (void)result_length; return TRX7150_ERR_NOT_SUPPORTED; }
// Matches the body in rs485.cpp, which also refuses without sending.
int32_t TRX7150_MB01_Operation(int32_t id) { (void)id; return TRX7150_ERR_NOT_SUPPORTED; }
