/*
 * trx7150-jog: a short tour of the TRX7150-Dll C interface.
 *
 * Connects to the controller at ADDRESS:PORT, reads its versions and status,
 * jogs one axis for a moment, stops it, waits until it stands still and
 * checks the stopped bit of its state word. Every result code is checked;
 * the first failure ends the program with exit code 1.
 *
 *   trx7150-jog ADDRESS PORT [AXIS]     AXIS: x, y or z (default x)
 *
 * Build against an installed TRX7150-Dll:
 *   cc -std=c11 jog_axis.c $(pkg-config --cflags --libs trx7150dll) -o trx7150-jog
 * or with CMake: find_package(TRX7150Dll) and TRX7150Dll::TRX7150Dll
 * (see CMakeLists.txt beside this file).
 */
#define _POSIX_C_SOURCE 200809L

#include <trx7150dll.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { DEVICE_ID = 0 };

static const char *const axis_names[3] = { "X", "Y", "Z" };

static void pause_ms(long ms)
{
    struct timespec t = { ms / 1000, (ms % 1000) * 1000000L };
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

/* Prints the failed call and its result code; returns 1 for convenience. */
static int failed(const char *call, int32_t code)
{
    fprintf(stderr, "trx7150-jog: %s failed with result %d\n", call, (int)code);
    return 1;
}

static int print_axis(int32_t id, int axis, machine_status *status)
{
    int32_t rc = TRX7150_Get_Machine_Status(id, status);
    if (rc != 0)
        return failed("TRX7150_Get_Machine_Status", rc);
    printf("%s axis: position %.3f, speed %.3f, state word 0x%04x\n", axis_names[axis],
           status->real_pos[axis], status->real_speed[axis], (unsigned)status->axis_status[axis]);
    return 0;
}

/* Runs the tour on an open connection; the caller closes it. */
static int tour(int32_t id, int axis)
{
    version_info version;
    machine_status status;
    int32_t rc;
    int waited;

    rc = TRX7150_Get_Version_Info(id, &version);
    if (rc != 0)
        return failed("TRX7150_Get_Version_Info", rc);
    printf("controller firmware %u, serial number %u, library %u\n", (unsigned)version.firmware_version,
           (unsigned)version.serial_number, (unsigned)version.library_version);

    if (print_axis(id, axis, &status) != 0)
        return 1;
    if (status.device_status & 2u) {
        fprintf(stderr, "trx7150-jog: the controller runs a program; not jogging\n");
        return 1;
    }

    /* Relative move far ahead (mode 1): the axis runs until it is stopped.
     * Speed 20 units/s, acceleration and deceleration 200 units/s^2. */
    rc = TRX7150_Jog_Single_Axis(id, axis, 99999.0f, 20.0f, 200.0f, 200.0f, 1);
    if (rc != 0)
        return failed("TRX7150_Jog_Single_Axis", rc);
    printf("jogging %s axis\n", axis_names[axis]);

    /* Wait (at most 2 s) until the controller reports the axis moving. */
    for (waited = 0; (rc = TRX7150_Check_Axis_Is_Stop(id, axis)) == 1 && waited < 2000; waited += 10)
        pause_ms(10);
    if (rc < 0)
        return failed("TRX7150_Check_Axis_Is_Stop", rc);
    if (rc == 1) {
        fprintf(stderr, "trx7150-jog: %s axis did not start (limit, or an axis busy elsewhere?)\n", axis_names[axis]);
        return 1;
    }
    pause_ms(300); /* let it run for a moment */

    /* Stop mode 1 brakes at the move's deceleration. */
    rc = TRX7150_Stop_Single_Axis(id, axis, 1);
    if (rc != 0)
        return failed("TRX7150_Stop_Single_Axis", rc);
    printf("stopping %s axis\n", axis_names[axis]);

    /* Wait (at most 5 s) until it stands still. */
    for (waited = 0; (rc = TRX7150_Check_Axis_Is_Stop(id, axis)) == 0 && waited < 5000; waited += 10)
        pause_ms(10);
    if (rc < 0)
        return failed("TRX7150_Check_Axis_Is_Stop", rc);
    if (rc == 0) {
        fprintf(stderr, "trx7150-jog: %s axis still moves 5 s after the stop\n", axis_names[axis]);
        return 1;
    }

    if (print_axis(id, axis, &status) != 0)
        return 1;
    if (!(status.axis_status[axis] & TRX7150_AXIS_STOPPED) || (status.axis_status[axis] & TRX7150_AXIS_RUNNING)) {
        fprintf(stderr, "trx7150-jog: %s axis state word 0x%04x does not say stopped\n", axis_names[axis],
                (unsigned)status.axis_status[axis]);
        return 1;
    }
    printf("%s axis stopped at %.3f\n", axis_names[axis], status.real_pos[axis]);
    return 0;
}

int main(int argc, char **argv)
{
    const char *usage = "usage: trx7150-jog ADDRESS PORT [x|y|z]\n";
    char *end = NULL;
    long port;
    int axis = 0;
    int32_t rc;
    int result;

    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc < 3 || argc > 4) {
        fputs(usage, stderr);
        return 2;
    }
    errno = 0;
    port = strtol(argv[2], &end, 10);
    if (errno != 0 || *end != '\0' || port < 1 || port > 65535) {
        fprintf(stderr, "trx7150-jog: bad port '%s' (want 1 to 65535)\n", argv[2]);
        return 2;
    }
    if (argc == 4) {
        const char *a = argv[3];
        if (a[0] != '\0' && a[1] == '\0' && strchr("xyzXYZ", a[0]))
            axis = (a[0] | 0x20) - 'x';
        else {
            fprintf(stderr, "trx7150-jog: bad axis '%s' (want x, y or z)\n", a);
            return 2;
        }
    }

    rc = TRX7150_Open_Device(DEVICE_ID, argv[1], (int32_t)port);
    if (rc != 0) {
        if (rc > 0)
            fprintf(stderr, "trx7150-jog: cannot connect to %s:%ld: %s\n", argv[1], port, strerror((int)rc));
        return failed("TRX7150_Open_Device", rc);
    }
    printf("connected to %s:%ld\n", argv[1], port);

    result = tour(DEVICE_ID, axis);

    rc = TRX7150_Close_Device(DEVICE_ID);
    if (rc != 0)
        return failed("TRX7150_Close_Device", rc);
    printf("closed\n");
    return result;
}
