#ifndef PROGRAMROWSOURCE_H
#define PROGRAMROWSOURCE_H

#include "programrow.h"

// Read access to the rows of a program, whatever holds them.
class ProgramRowSource
{
public:
    virtual ~ProgramRowSource() = default;
    virtual int rowCount() const = 0;
    virtual ProgramRow rowAt(int row) const = 0;
};

#endif
