#ifndef PROGRAMROWSOURCE_H
#define PROGRAMROWSOURCE_H
#include "programrow.h"
// Read access to a program's rows without copying them all.
class ProgramRowSource
{
public:
    virtual ~ProgramRowSource() = default;
    virtual int rowCount() const = 0;
    virtual ProgramRow rowAt(int row) const = 0;
};
#endif
