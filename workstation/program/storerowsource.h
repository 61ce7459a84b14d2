#ifndef STORAGEROWSOURCE_H
#define STORAGEROWSOURCE_H

#include "programrowsource.h"
#include "programrowstore.h"

// The rows of a store (a frozen copy, say) as a row source; the store must
// outlive it.
class StoreRowSource : public ProgramRowSource
{
public:
    explicit StoreRowSource(const ProgramRowStore &store) : m_store(&store) {}
    int rowCount() const override { return m_store->size(); }
    ProgramRow rowAt(int row) const override { return m_store->row(row); }

private:
    const ProgramRowStore *m_store;
};

#endif
