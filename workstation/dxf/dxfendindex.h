#ifndef DXFENDINDEX_H
#define DXFENDINDEX_H

#include "dxfobj.h"

#include <cstdint>
#include <vector>

// Spatial index over the start and end points of a list of drawing objects,
// answering "which object, earliest in list order, starts or ends at this
// point?" without walking the whole list.
//
// Every object is entered twice: by its start point (it continues a path in
// its own orientation) and by its end point (it continues the path when run
// the other way). Points are bucketed on a grid a few tolerances wide, so a
// query looks at no more than eight buckets and checks each candidate with
// endMeetsStart() itself; the answer is therefore exactly that of testing
// every object in list order, own orientation first.
class DxfEndIndex
{
public:
    struct Match
    {
        int index = -1;         // position in the list, -1 when nothing matches
        bool reversed = false;  // true when the object connects run the other way
    };

    // Indexes objs[first] and all that follow. The objects must outlive the
    // index and must not change while it is in use.
    DxfEndIndex(const DxfObjList &objs, int first);

    // The earliest object still in the index whose start point (or, failing
    // that, whose end point) lies within the tolerance of `last`'s end point.
    Match firstConnecting(const DxfObj &last);

    // Takes an object out of the index.
    void remove(int index);

private:
    struct CellKey
    {
        int64_t x, y, z;
        bool operator==(const CellKey &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Cell
    {
        uint32_t begin = 0;  // first entry in m_entries not yet known to be removed
        uint32_t end = 0;
    };

    static int64_t cellOf(double v);
    static bool finite(double x, double y, double z);
    static uint64_t hashOf(const CellKey &k);

    // Cell number of a key, or -1; and the same, creating the cell if needed.
    int64_t findCell(const CellKey &k) const;
    uint32_t cellFor(const CellKey &k);

    const DxfObjList &m_objs;
    std::vector<uint8_t> m_removed;
    // Entries are index * 2 + (0 for the start point, 1 for the end point);
    // each cell's entries are contiguous and ascending, so the first match in
    // a cell is the earliest object, own orientation first.
    std::vector<uint32_t> m_entries;
    std::vector<Cell> m_cells;
    std::vector<CellKey> m_cellKeys;
    // Open-addressing table from cell key to cell number; slots with
    // UINT32_MAX are free. Its size is a power of two, kept at least twice the
    // number of cells.
    std::vector<uint32_t> m_slotCells;
    uint64_t m_slotMask = 0;
};

#endif
