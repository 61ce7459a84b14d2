#ifndef PROGRAMROWSOURCE_H
#define PROGRAMROWSOURCE_H
#include "programrow.h"
// Read access to a program's rows without copying them all. rowAt() may be
// called from several threads at once (the compiler shares a long program
// out between the cores) while nothing changes the rows.
class ProgramRowSource
{
public:
    virtual ~ProgramRowSource() = default;
    virtual int rowCount() const = 0;
    virtual ProgramRow rowAt(int row) const = 0;
};
#endif
