#ifndef FROZENROWSOURCE_H
#define FROZENROWSOURCE_H

#include "programrowsource.h"
#include "programrowstore.h"

// The rows of a frozen copy of a row store (ProgramRowStore::frozenCopy()):
// they stay as they were when it was taken, and may be read on any thread.
class FrozenRowSource : public ProgramRowSource
{
public:
    explicit FrozenRowSource(ProgramRowStore &&store) : m_store(std::move(store)) {}
    int rowCount() const override { return m_store.size(); }
    ProgramRow rowAt(int row) const override { return m_store.row(row); }

private:
    const ProgramRowStore m_store;
};

#endif
