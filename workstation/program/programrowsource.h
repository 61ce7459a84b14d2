#ifndef PROGRAMROWSOURCE_H
#define PROGRAMROWSOURCE_H
#include "programrow.h"

#include <memory>

// Read access to a program's rows without copying them all. rowAt() may be
// called from several threads at once (the compiler shares a long program
// out between the cores) while nothing changes the rows.
class ProgramRowSource
{
public:
    virtual ~ProgramRowSource() = default;
    virtual int rowCount() const = 0;
    virtual ProgramRow rowAt(int row) const = 0;
    // The rows as they stand now, readable on any thread for as long as the
    // result is held, however this source changes meanwhile; null when the
    // source cannot give them so (its rows are then read where they are).
    virtual std::shared_ptr<const ProgramRowSource> frozen() const { return nullptr; }
};
#endif
