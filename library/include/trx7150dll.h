/*
 * TRX7150-Dll: client library for the TRX7150 three-axis motion controller.
 *
 * One TCP connection per controller, named by a device id the caller chooses.
 * Every command sends one fixed-size little-endian request and reads one
 * fixed-size reply.
 *
 * Threads: every export may be called from any thread at any time.
 *  - Calls on different device ids run in parallel; none waits for another,
 *    not even for a connection attempt (up to 1 s) or a reply wait on
 *    another id.
 *  - Calls on the same id are serialised inside the library: each holds
 *    the id's connection from its request to the end of its reply (a
 *    download from its start frame to its last reply), and a second call
 *    waits for that, so frames are never interleaved. The order in which
 *    waiting calls then run is not defined; a caller that needs an order
 *    makes the calls from one thread.
 *  - TRX7150_Open_Device takes the id and the address before it connects:
 *    of two threads opening the same id (or the same address and port) at
 *    once, exactly one can succeed, the other gets -4 (-5). Until the
 *    connection is made, the id is not open for the other exports (a
 *    command gets -5 / -6, Close -1 / -2).
 *  - TRX7150_Close_Device removes the id at once and shuts its socket
 *    down: a call in progress on it ends promptly with its failure code
 *    (-5 / -6) instead of waiting for the reply, every call waiting for its
 *    turn on the id fails at once (-5, or -6 for Get_Machine_Status and
 *    Jog_Single_Axis) whatever the call holding the id is doing (a reply
 *    wait, a transfer, a progress callback that has not returned), and the
 *    socket's descriptor is released only when the last such call has
 *    returned. The id can be opened again straight away; the new connection
 *    is unaffected by the old calls.
 *  - Nothing is serialised across ids: the caller decides what runs where.
 *  - A progress callback (TRX7150_Set_Progress_Callback) runs on the thread
 *    that called TRX7150_Download_File while that id's connection is held.
 *    A library call made from inside any progress callback never waits for
 *    a connection held by a transfer (the transfer may itself be waiting
 *    for a callback, so the wait could never end): it returns at once with
 *    TRX7150_ERR_BUSY (-13) and sends nothing. That is always the answer
 *    for the callback's own id (its transfer holds it), and for another id
 *    while a download runs on it. A call on an id that is free, or held by
 *    an ordinary exchange, runs normally (it may wait for the exchanges
 *    ahead of it, each bounded by the reply wait). Close_Device and
 *    Set_Progress_Callback never wait, so they work from a callback on any
 *    id; closing the callback's own id ends its transfer after the
 *    callback (-5). A callback should be short: its transfer, and every
 *    call waiting for that id, waits for it.
 *  - A failed or abandoned download and the controller's stored programs:
 *    the controller stores a program (installs an image) only when the
 *    last frame has arrived, and drops an incomplete transfer when the
 *    connection ends. TRX7150_Download_File returns -5, -9 or -13 only
 *    before the last frame has left in full: nothing was stored, a program
 *    stored earlier under that name is as it was. It returns -6 when a
 *    reply did not arrive, which after the last frame was sent (for
 *    example Close landing while the last frame is in flight, or a reply
 *    lost on the way back) means the program may have been stored: read
 *    the stored-program list (Get_Machine_Status, file_name) before
 *    saying what the controller holds.
 *
 * Result codes (every export returns a 32-bit signed integer):
 *    0   success
 *    1   TRX7150_Check_Axis_Is_Stop only: the axis stands still (0: it moves)
 *   >0   TRX7150_Open_Device only: the connection attempt failed at once;
 *        the value is the platform's error number (errno): ENETUNREACH and
 *        the like, EMFILE when no socket can be created, EINVAL when the
 *        address text is not a dotted IPv4 address. A refusal that arrives
 *        during the connection wait (on loopback it always does) is -5.
 *   -1   Open: socket layer start-up failed (never on Linux)
 *        Close: no connection is open at all
 *        Get_Machine_Status: the status reply has a wrong head
 *   -2   Open: socket layer version mismatch (never on Linux)
 *        Close: the device id is not in the list
 *   -3   Open: switching the socket to non-blocking mode failed
 *   -4   Open: the id is already open, the wait for the connection failed,
 *        or switching the socket back to blocking mode failed
 *   -5   Open: no connection within 1 s, the socket became ready without a
 *        completed connection (refused or unreachable during the wait), or
 *        the same address and port are already open
 *        Commands: the id is not open, its entry is not connected (also after
 *        an earlier -6, see there), or the request could not be sent
 *        (sending never raises SIGPIPE; a failed send shuts the connection
 *        down like a failed receive)
 *        Download_File: also when the progress callback abandoned the
 *        transfer
 *        Set_Progress_Callback: the id is not open
 *   -6   the reply did not arrive complete: the peer closed the connection,
 *        a receive failed, or the reply wait ran out (the whole reply must
 *        arrive within TRX7150_REPLY_TIMEOUT_MS milliseconds, read from the
 *        environment at each call, default 3000; receives interrupted by a
 *        signal are resumed). After any such failure the library shuts the
 *        connection down, so a late reply can never be read as the answer
 *        to the next command; the id stays in the list and every later
 *        command on it fails at once (-5, or -6 for Get_Machine_Status and
 *        Jog_Single_Axis) until TRX7150_Close_Device. Also: a reply that
 *        announces more data than it carries (RS-485 read length above 1018,
 *        Modbus byte count past the end of the reply): nothing is copied,
 *        and as the reply was read in full the connection stays usable.
 *        Get_Machine_Status and Jog_Single_Axis report an unknown id as -6.
 *   -7   the reply's echo of request byte 2 does not match the argument
 *   -8   a required pointer argument is null
 *   -9   the file cannot be opened, is not a regular file, or cannot be
 *        read in full during the transfer (the transfer stops there)
 *   -10  RS-485 raw write length negative or above 1018
 *   -11  an argument does not fit the frame; nothing is sent: address text
 *        of 16 characters or more, file type other than 1 or 2, program
 *        file name (after the last '/') of 30 characters or more, file
 *        larger than 2^31-1 bytes, program name longer than 1022
 *        characters, Modbus register count outside 1..125 (function 03) or
 *        1..123 (function 16), the limits of the Modbus protocol;
 *        Set_Diagnostics: a target other than TRX7150_DIAGNOSTICS_*
 *   -12  not supported by the controller (Stop_Run, MB01): nothing is sent
 *   -13  TRX7150_ERR_BUSY: called from inside a progress callback while a
 *        transfer holds the id (see Threads); nothing is sent. Every export
 *        that exchanges frames with the controller can return it.
 *
 * Checks happen in this order: null pointers (-8), argument bounds (-10,
 * -11), the file (-9), the turn on the id (-13), then the exchange (-5,
 * -6), then the reply (-1, -7).
 * Diagnostic lines (Open only): "Select Success", "Select Fail",
 * "Connect Timeout", "Socket Set FIONBIO Fail", and on any connection
 * failure "add device failed" (nothing else open) or
 * "add device failed: <code>". They go to standard output unless the caller
 * sends them to standard error or switches them off with
 * TRX7150_Set_Diagnostics.
 */
#ifndef TRX7150DLL_H
#define TRX7150DLL_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(TRX7150_DLL_BUILD)
#    define TRX7150_API __declspec(dllexport)
#  else
#    define TRX7150_API __declspec(dllimport)
#  endif
#else
#  define TRX7150_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes by name. A code can mean slightly different things for
 * different exports (the table above and each export's comment say what);
 * the name gives its common sense. -11 and -12 were added to the
 * controller's original set; -13 belongs to the threads rules above. The
 * exports' comments below write a code as its value and its name without
 * the TRX7150_ prefix (-5 ERR_SEND). */
#define TRX7150_OK                     0
#define TRX7150_AXIS_IS_STOPPED        1     /* Check_Axis_Is_Stop's answer */
#define TRX7150_ERR_SOCKET_STARTUP     (-1)  /* also: Close with nothing open,
                                                status reply with a wrong head */
#define TRX7150_ERR_SOCKET_VERSION     (-2)  /* also: Close of an id not in the list */
#define TRX7150_ERR_SOCKET_MODE        (-3)
#define TRX7150_ERR_OPEN               (-4)  /* id already open, or the wait failed */
#define TRX7150_ERR_SEND               (-5)  /* not open, not connected, not sent */
#define TRX7150_ERR_REPLY              (-6)  /* reply incomplete or missing */
#define TRX7150_ERR_ECHO               (-7)
#define TRX7150_ERR_NULL_POINTER       (-8)
#define TRX7150_ERR_FILE               (-9)
#define TRX7150_ERR_RS485_LENGTH       (-10)
#define TRX7150_ERR_ARGUMENT_TOO_LARGE (-11)
#define TRX7150_ERR_NOT_SUPPORTED      (-12)
#define TRX7150_ERR_BUSY               (-13) /* called from a progress callback
                                                while a transfer holds the id */

/* The library's own version, reported in version_info.library_version. */
#define TRX7150_LIBRARY_VERSION 20220329u

#pragma pack(push, 1)

/* Controller status, bytes 4 to 663 of the status reply (660 bytes). */
typedef struct machine_status {
    float    real_pos[3];       /* actual position of X, Y, Z */
    float    real_speed[3];     /* actual speed of X, Y, Z */
    uint32_t input_status;      /* bits 0-3: IN0-IN3 (0 = active) */
    uint32_t word_28;           /* not interpreted */
    uint32_t limit_neg;         /* bits 0-2: negative limit of X, Y, Z */
    uint32_t limit_pos;         /* bits 0-2: positive limit of X, Y, Z */
    uint32_t device_status;     /* bit 0 manual mode, bit 1 automatic mode */
    uint32_t axis_status[3];    /* state word of X, Y, Z (TRX7150_AXIS_*) */
    uint32_t word_56;           /* not interpreted */
    char     file_name[20][30]; /* stored programs; empty slot = unused */
} machine_status;

/* Controller parameters (92 bytes); same layout in both directions. */
typedef struct device_para {
    uint32_t id;
    uint32_t rs232_baud;
    uint32_t rs485_baud;
    char     ip[16];            /* dotted IPv4 text, zero-padded */
    int32_t  port;
    int32_t  div[3];
    int32_t  lead[3];
    int32_t  soft_limit_max[3];
    int32_t  soft_limit_min[3];
    int32_t  home_time[3];
} device_para;

typedef struct version_info {
    uint32_t firmware_version;
    uint32_t library_version;   /* always TRX7150_LIBRARY_VERSION */
    uint32_t serial_number;
} version_info;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(machine_status) == 660, "machine_status must be 660 bytes");
static_assert(sizeof(device_para) == 92, "device_para must be 92 bytes");
static_assert(sizeof(version_info) == 12, "version_info must be 12 bytes");
#else
_Static_assert(sizeof(machine_status) == 660, "machine_status must be 660 bytes");
_Static_assert(sizeof(device_para) == 92, "device_para must be 92 bytes");
_Static_assert(sizeof(version_info) == 12, "version_info must be 12 bytes");
#endif

/* Bits of machine_status.axis_status[]. */
#define TRX7150_AXIS_RUNNING        0x0001u
#define TRX7150_AXIS_PAUSED         0x0002u
#define TRX7150_AXIS_STOPPED        0x0008u
#define TRX7150_AXIS_NEG_LIMIT      0x0010u
#define TRX7150_AXIS_POS_LIMIT      0x0020u
#define TRX7150_AXIS_HOME_DONE      0x0040u
#define TRX7150_AXIS_HOMING         0x0080u
#define TRX7150_AXIS_NEG_LIMIT_OFF  0x0200u
#define TRX7150_AXIS_POS_LIMIT_OFF  0x0400u
#define TRX7150_AXIS_NOT_HOMED      0x0800u
#define TRX7150_AXIS_HOME_TIMEOUT   0x1000u

/* ---- Connection (open / close) ---------------------------------------- */

/* Connects to address:port (IPv4 dotted text; 1 s connect wait) and
 * registers it under id, at the tail of the list.
 * Returns 0 (TRX7150_OK); -8 ERR_NULL_POINTER null address;
 * -11 ERR_ARGUMENT_TOO_LARGE address of 16 characters or more; -4 ERR_OPEN
 * id already open (nothing else happens); -5 ERR_SEND same address text and
 * port already open (not connected again), no connection within 1 s, or
 * refused or unreachable during that wait; -3 ERR_SOCKET_MODE, -4 ERR_OPEN
 * a socket mode switch or the wait failed; a positive errno when the
 * attempt failed at once (no wait). Never TRX7150_ERR_BUSY. */
TRX7150_API int32_t TRX7150_Open_Device(int32_t id, const char *address, int32_t port);
/* Shuts down and closes the connection and removes the id. A call running
 * or waiting on the id in another thread ends at once with its failure
 * code, whatever the call holding the id is doing; the descriptor is freed
 * when the last of them has returned. Never waits, so it may be called from
 * a progress callback.
 * Returns 0 (TRX7150_OK), -1 (nothing open), -2 (id not in the list). */
TRX7150_API int32_t TRX7150_Close_Device(int32_t id);

/* ---- Queries ----------------------------------------------------------- */

/* Returns 0, -1 (wrong head; record untouched), -6 ERR_REPLY (also: unknown
 * id), -8 ERR_NULL_POINTER, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Get_Machine_Status(int32_t id, machine_status *status);
/* Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -8 ERR_NULL_POINTER, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Get_Device_Para(int32_t id, device_para *para);
/* Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -8 ERR_NULL_POINTER, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Set_Device_Para(int32_t id, const device_para *para);
/* Reply bytes 3-6 stored unchanged (a float). Returns 0, -5 ERR_SEND, -6
 * ERR_REPLY, -8 ERR_NULL_POINTER, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Get_Axis_Current_Pos(int32_t id, int32_t axis, float *value);
/* Reply bytes 3-6 stored unchanged (a float). Returns 0, -5 ERR_SEND, -6
 * ERR_REPLY, -8 ERR_NULL_POINTER, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Get_Axis_Current_Speed(int32_t id, int32_t axis, float *value);
/* Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -7 ERR_ECHO, -8 ERR_NULL_POINTER,
 * -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Get_Input(int32_t id, int32_t input, int32_t *value);
/* Returns 1 stopped, 0 moving (both are answers, not errors), -5 ERR_SEND,
 * -6 ERR_REPLY, -7 ERR_ECHO, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Check_Axis_Is_Stop(int32_t id, int32_t axis);
/* library_version is always TRX7150_LIBRARY_VERSION. Returns 0, -5 ERR_SEND,
 * -6 ERR_REPLY, -8 ERR_NULL_POINTER, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Get_Version_Info(int32_t id, version_info *info);

/* ---- Motion and outputs ------------------------------------------------ */

/* mode 1 relative, 2 absolute. Reply not checked.
 * Returns 0, -6 ERR_REPLY (also: unknown id or failed send), -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Jog_Single_Axis(int32_t id, int32_t axis, float position, float speed,
                                            float acceleration, float deceleration, int32_t mode);
/* direction 1 or 2. Reply not checked. Returns 0, -5 ERR_SEND, -6 ERR_REPLY,
 * -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Home_Single_Axis(int32_t id, int32_t axis, float speed,
                                             float acceleration, float fall, int32_t direction);
/* -7 ERR_ECHO: reply byte 2 is not the axis. Returns 0, -5 ERR_SEND, -6
 * ERR_REPLY, -7 ERR_ECHO, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Stop_Single_Axis(int32_t id, int32_t axis, int32_t mode);
/* level 1 on, 0 off. -7 ERR_ECHO: reply byte 2 is not the output.
 * Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -7 ERR_ECHO, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Set_Output(int32_t id, int32_t output, int32_t level);
/* mask 3 (XY), 5 (XZ), 6 (YZ). -7 ERR_ECHO: reply byte 2 is not the mask.
 * Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -7 ERR_ECHO, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Line_2Axis(int32_t id, int32_t mask, float target1, float target2,
                                       float speed, float acceleration, float deceleration);
/* -7 ERR_ECHO: reply byte 2 is not the mask. Returns 0, -5 ERR_SEND, -6
 * ERR_REPLY, -7 ERR_ECHO, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Line_3Axis(int32_t id, int32_t mask, float x, float y, float z,
                                       float speed, float acceleration, float deceleration);
/* direction 1 or 2. -7 ERR_ECHO: reply byte 2 is not the mask.
 * Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -7 ERR_ECHO, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Arc_2Axis(int32_t id, int32_t mask, float target1, float target2,
                                      float centre1, float centre2, float radius, float speed,
                                      float acceleration, float deceleration, int32_t direction);
/* axis 0-2, or 7 for the interpolated move. Returns 0, -5 ERR_SEND, -6
 * ERR_REPLY, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Pause_Run(int32_t id, int32_t axis);
/* axis 0-2, or 7 for the interpolated move. Returns 0, -5 ERR_SEND, -6
 * ERR_REPLY, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Resume_Run(int32_t id, int32_t axis);
/* Not supported by the controller protocol: sends nothing, returns -12
 * ERR_NOT_SUPPORTED. */
TRX7150_API int32_t TRX7150_Stop_Run(int32_t id);

/* ---- Files and stored programs ----------------------------------------- */

/* type 1 firmware image, 2 compiled program (sent with its file name, the
 * part of the path after the last '/', at most 29 characters). Frames go
 * one after another: start, data of 1000 bytes, last data of 1 to 1000.
 * Returns 0 (TRX7150_OK: stored); -8 ERR_NULL_POINTER null path;
 * -11 ERR_ARGUMENT_TOO_LARGE bad type, name too long, file above 2^31-1
 * bytes; -9 ERR_FILE file not openable, not a regular file, or a read
 * failed mid-transfer; -5 ERR_SEND / -6 ERR_REPLY on any frame (the
 * transfer stops there); -5 also when the progress callback abandons the
 * transfer or the id is closed between frames; -13 ERR_BUSY called from a
 * progress callback while a transfer holds the id.
 * For the stored programs: -5, -9, -11, -13 mean nothing was stored; -6
 * means it may have been (the last frame may have arrived): read the
 * stored-program list before saying what is stored (see Threads). */
TRX7150_API int32_t TRX7150_Download_File(int32_t id, const char *path, int32_t type);
/* Starts the stored program of that name. Reply not checked. Returns 0, -5
 * ERR_SEND, -6 ERR_REPLY, -8 ERR_NULL_POINTER null name, -11
 * ERR_ARGUMENT_TOO_LARGE name above 1022 characters, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Start_Auto_Run(int32_t id, const char *name);
/* Reply not checked. Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Stop_Auto_Run(int32_t id);
/* Deletes the stored program of that name. Reply not checked. Returns 0, -5
 * ERR_SEND, -6 ERR_REPLY, -8 ERR_NULL_POINTER null name, -11
 * ERR_ARGUMENT_TOO_LARGE name above 1022 characters, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Delete_Script_File(int32_t id, const char *name);

/* Progress of a download (TRX7150_Download_File), called on the thread that
 * runs the transfer: once after the start frame's reply with sent = 0, then
 * after each data frame's reply with the number of file bytes sent so far;
 * total is the file size. Return 0 to go on. Any other value abandons the
 * transfer: no further frame is sent, the connection is shut down and marked
 * broken exactly as after a failed exchange (later commands on the id fail
 * at once until it is closed and opened again; the controller drops the
 * incomplete file when the connection ends), and TRX7150_Download_File
 * returns -5 (nothing stored). When sent equals total the whole file has
 * already been delivered: the return value is then ignored and the download
 * returns 0. A library call made from inside the callback never waits for a
 * transfer: on its own id, or on an id another download holds, it returns
 * -13 (TRX7150_ERR_BUSY) at once (see Threads). */
typedef int32_t (*TRX7150_Progress_Callback)(int32_t id, int32_t sent, int32_t total, void *user);
/* Sets the progress callback of the downloads on id, with a pointer handed
 * back to it unchanged; a null callback clears it (user is then ignored).
 * The setting belongs to the id's open connection until it is changed or
 * the id is closed (a new connection of the same id starts without one). A
 * download uses the callback and user pointer set when it starts; a change
 * made during a transfer applies from the next one, so user must stay valid
 * until a transfer started with it has returned. Does not wait for a
 * transfer in progress, so it may be called from a progress callback.
 * Returns 0, or -5 ERR_SEND when no connection with that id is open (a
 * broken connection is still open until closed). */
TRX7150_API int32_t TRX7150_Set_Progress_Callback(int32_t id, TRX7150_Progress_Callback callback,
                                                  void *user);

/* ---- RS-485 and Modbus pass-through ------------------------------------- */

/* Sends length bytes (0 to 1018) out of the RS-485 port. Returns 0, -5
 * ERR_SEND, -6 ERR_REPLY, -8 ERR_NULL_POINTER null data, -10
 * ERR_RS485_LENGTH length negative or above 1018, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Write_Data_To_485(int32_t id, const uint8_t *data, int32_t length);
/* Fetches what arrived on the RS-485 port: n bytes into buffer followed by a
 * zero byte, n into *length. buffer must hold n + 1 bytes (1019 always
 * suffice). Returns 0, -5 ERR_SEND, -6 ERR_REPLY (also: the reply announces
 * more than 1018 bytes; nothing is written), -8 ERR_NULL_POINTER a null
 * pointer, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_Read_Data_From_485(int32_t id, uint8_t *buffer, int32_t *length);
/* Modbus RTU requests passed to the RS-485 bus (CRC added by the library).
 * result and result_length are optional: when both are given, the reply's
 * byte count m (reply byte 2) goes to *result_length and the m data bytes
 * from reply byte 3 to result (256 bytes always suffice); otherwise the
 * reply is read and discarded. A byte count running past the end of the
 * reply gives -6 ERR_REPLY and copies nothing. Neither the reply's CRC nor
 * its function code is checked. MB03 (read holding registers):
 * register_count 1..125. Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -11
 * ERR_ARGUMENT_TOO_LARGE, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_MB03_Operation(int32_t id, int32_t slave, int32_t start_address,
                                           int32_t register_count, uint8_t *result,
                                           int32_t *result_length);
/* MB05 (write single coil): on nonzero in its low 16 bits sends 0xFF00.
 * Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_MB05_Operation(int32_t id, int32_t slave, int32_t coil_address,
                                           int32_t on, uint8_t *result, int32_t *result_length);
/* MB06 (write single register): low 16 bits of value. Returns 0, -5
 * ERR_SEND, -6 ERR_REPLY, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_MB06_Operation(int32_t id, int32_t slave, int32_t register_address,
                                           int32_t value, uint8_t *result, int32_t *result_length);
/* MB16 (write multiple registers): register_count 1..123 values in host
 * order, sent high byte first. Returns 0, -5 ERR_SEND, -6 ERR_REPLY, -8
 * ERR_NULL_POINTER null values, -11 ERR_ARGUMENT_TOO_LARGE, -13 ERR_BUSY. */
TRX7150_API int32_t TRX7150_MB16_Operation(int32_t id, int32_t slave, int32_t start_address,
                                           int32_t register_count, const uint16_t *values,
                                           uint8_t *result, int32_t *result_length);
/* Not supported by the controller protocol: sends nothing, returns -12
 * ERR_NOT_SUPPORTED. */
TRX7150_API int32_t TRX7150_MB01_Operation(int32_t id);

/* ---- Diagnostics ---------------------------------------------------------- */

/* Where the diagnostic lines of TRX7150_Open_Device go (see the top of this
 * header). */
#define TRX7150_DIAGNOSTICS_OFF     0  /* not written at all */
#define TRX7150_DIAGNOSTICS_STDOUT  1  /* standard output (the default) */
#define TRX7150_DIAGNOSTICS_STDERR  2  /* standard error */

/* Sets where the diagnostic lines go, for the whole process and every id,
 * from the next line written on. A program whose standard output is its
 * own report (JSON, a table) calls it once, before the first
 * TRX7150_Open_Device. Never waits and sends nothing; may be called from any
 * thread at any time.
 * Returns 0 (TRX7150_OK), or -11 ERR_ARGUMENT_TOO_LARGE when where is not
 * one of the three TRX7150_DIAGNOSTICS_* values (the setting is then
 * unchanged). */
TRX7150_API int32_t TRX7150_Set_Diagnostics(int32_t where);

#ifdef __cplusplus
}
#endif

#endif /* TRX7150DLL_H */
