/*
 * Turns SIGINT and SIGTERM into a flag for polling, which stays set for the rest of the process
 * once raised.
 */
#include "interruption.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t requested = 0;

void onSignal(int)
{
    requested = 1;
}

} // namespace

void watchInterruptions()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted()
{
    return requested != 0;
}
