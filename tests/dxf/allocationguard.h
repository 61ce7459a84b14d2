#ifndef ALLOCATIONGUARD_H
#define ALLOCATIONGUARD_H

// What the program allocates through operator new while the guard is armed,
// dxflib included (the test executable replaces the global allocation
// functions). A request above the refusal limit throws std::bad_alloc, so a
// read that would take gigabytes fails its test instead of the machine.

#include <cstddef>

namespace allocationguard {

struct Usage
{
    std::size_t largest = 0;  // largest single request
    long long peak = 0;       // highest bytes in use above the level at arm()
};

void arm(std::size_t refuseAbove);
Usage disarm();

}  // namespace allocationguard

#endif
