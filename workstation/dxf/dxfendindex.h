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
// the other way). Entries are numbered index * 2 + (0 for the start, 1 for the
// end), so the smallest matching number is the earliest object, own
// orientation first: the answer of testing every object in list order.
//
// Points are bucketed on a grid a few tolerances wide, so a query looks at no
// more than eight cells. Within a cell, entries at the very same point share
// one site, which keeps its entries in ascending order and skips removed ones
// once and for all; the sites of a cell form a k-d tree that knows the
// smallest live entry below each node. A query therefore neither rescans
// removed entries nor walks sites that cannot match, however many points
// crowd into one cell. Matches are decided by endMeetsStart()'s own
// comparison, and the tree is pruned with that same comparison, so the
// answer is exact.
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
    Match firstConnecting(const DxfObj &last) const;

    // Takes an object out of the index.
    void remove(int index);

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct CellKey
    {
        int64_t x, y, z;
        bool operator==(const CellKey &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    // One point and the entries found there.
    struct Site
    {
        double p[3];
        uint32_t front;  // first live entry in m_entries (== end when none)
        uint32_t end;
        uint32_t min;    // smallest live entry in this site's subtree
        uint32_t parent, left, right;
    };

    static int64_t cellOf(double v);
    static bool finite(double x, double y, double z);
    static uint64_t hashOf(const CellKey &k);

    // Cell number of a key, or -1; and the same, creating the cell if needed.
    int64_t findCell(const CellKey &k) const;
    uint32_t cellFor(const CellKey &k);

    uint32_t build(uint32_t lo, uint32_t hi, int depth, uint32_t parent);
    uint32_t ownMin(const Site &s) const;
    void search(uint32_t node, int depth, const double q[3], uint32_t *best) const;

    const DxfObjList &m_objs;
    std::vector<uint8_t> m_removed;
    // Entries grouped by site, ascending within a site.
    std::vector<uint32_t> m_entries;
    // Sites grouped by cell; each cell's sites form one tree.
    std::vector<Site> m_sites;
    std::vector<uint32_t> m_siteOfEntry;
    std::vector<uint32_t> m_cellRoots;
    std::vector<CellKey> m_cellKeys;
    // Open-addressing table from cell key to cell number; slots with kNone
    // are free. Its size is a power of two, kept at least twice the number of
    // cells.
    std::vector<uint32_t> m_slotCells;
    uint64_t m_slotMask = 0;
};

#endif
