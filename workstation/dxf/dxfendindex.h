#ifndef DXFENDINDEX_H
#define DXFENDINDEX_H

#include "dxfobj.h"

#include <cstdint>
#include <vector>

// Spatial index over the start and end points of a list of drawing objects,
// answering "which object, earliest in list order, starts or ends at this
// point?" without walking the whole list.
//
// Objects are numbered in the order they are added. Every object is entered
// twice: by its start point (it continues a path in its own orientation) and
// by its end point (it continues the path when run the other way). Entries
// are numbered number * 2 + (0 for the start, 1 for the end), so the
// smallest matching entry is the earliest object, own orientation first: the
// answer of testing every object in list order.
//
// Points are bucketed on a grid several tolerances wide, so a query looks at
// no more than four cells (eight when the points differ in z). Entries at the
// very same point share one site, which keeps them in ascending order and
// skips removed ones once and for all. A cell lists its sites; a cell that
// holds many sites (points crowded closer than the grid without touching)
// gets a k-d tree of them that knows the smallest live entry below each
// node. A query therefore neither rescans removed entries nor walks sites
// that cannot match, however many points crowd into one cell. Matches are
// decided by endMeetsStart()'s own comparison, and the tree is pruned with
// that same comparison, so the answer is exact.
//
// The index is built by add() (which may run on another thread than the
// one that later queries it), then seal(); firstConnectingAfter() and
// remove() need a sealed index.
class DxfEndIndex
{
public:
    struct Match
    {
        int index = -1;         // number of the object, -1 when nothing matches
        bool reversed = false;  // true when the object connects run the other way
    };

    DxfEndIndex() = default;

    // Makes room for about this many objects at once (a guess; the index
    // grows beyond it as needed).
    void reserve(int objects);
    // Enters the next object by its end points, as DxfObj::completeEnds()
    // gives them. Points with a coordinate that is not finite never connect
    // and are left out.
    void add(const DxfObj &o);
    // Builds the trees of crowded cells; no add() after this.
    void seal();
    // Objects added so far.
    int size() const { return static_cast<int>(m_entries.size() / 2); }

    // The earliest object still in the index whose start point (or, failing
    // that, whose end point) lies within the tolerance of the point where
    // object `index` ends when run in its own orientation, or the other way
    // (where it starts).
    Match firstConnectingAfter(int index, bool reversed) const;

    // Takes an object out of the index.
    void remove(int index);
    // True once an object was taken out.
    bool removed(int index) const { return m_entries[static_cast<size_t>(index) * 2].removed; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    // A cell of the grid, kept small: its key is not stored but taken from
    // its first site's point; `tag`, the high half of the key's hash, rules
    // out most other keys without looking at a site.
    struct Cell
    {
        uint32_t tag;
        uint32_t firstSite;  // kNone for a free slot of the table
        // While points are added, how many sites the cell holds; once the
        // index is sealed, the tree of a crowded cell, else kNone. (One
        // field for both keeps the table of a million cells small.)
        union
        {
            uint32_t sites;
            uint32_t root;
        };
    };
    // One point and the entries found there, linked through m_entries in
    // ascending order once the index is sealed (while points are added, the
    // newest comes first; seal() turns each list round). Kept to 32 bytes:
    // a large drawing has more than a million of them.
    static constexpr uint32_t kNoLink = 0x3FFFFFFF;
    struct Site
    {
        double p[3];
        uint32_t front;  // first live entry, kNone when none is left
        // The next site of the same cell (kNoLink after the last); once the
        // index is sealed, for a site of a crowded cell, its tree node.
        uint32_t link : 30;
        // No other site lies within the tolerance: whatever meets this point
        // starts or ends right here.
        uint32_t alone : 1;
        // Sealed: the site lies in a crowded cell's tree (link is its node).
        uint32_t inTree : 1;
    };
    static_assert(sizeof(Site) == 32, "a site takes 32 bytes");
    struct Node
    {
        uint32_t site;
        uint32_t min;  // smallest live entry in this subtree
        uint32_t parent, left, right;
    };

    static int64_t cellOf(double v);
    static bool finite(double x, double y, double z);
    static uint64_t hashOf(int64_t x, int64_t y, int64_t z);
    static uint64_t hashOf(const double p[3]);

    void addEntry(uint32_t entry, double x, double y, double z);
    // Calls visit(cell) for every cell that may hold a point within the
    // tolerance of p.
    template <typename Visit>
    void forCellsNear(const double p[3], Visit visit) const;
    // The earliest object still in the index that meets the point q.
    Match firstConnecting(const double q[3]) const;
    // Clears the alone flags of a new site and of its neighbours.
    void meetNeighbours(uint32_t site);
    uint32_t siteFor(const double p[3], bool *created);
    // Puts a new site into its cell, making the cell if needed.
    void placeInCell(uint32_t site);
    const Cell *findCell(int64_t x, int64_t y, int64_t z) const;
    bool isCell(const Cell &c, uint32_t tag, int64_t x, int64_t y, int64_t z) const;
    void growCells();
    void growSites();

    uint32_t build(std::vector<uint32_t> &sites, uint32_t lo, uint32_t hi, int depth,
                   uint32_t parent);
    uint32_t ownMin(uint32_t node) const;
    void search(uint32_t node, int depth, const double q[3], uint32_t *best) const;

    // Per entry: its site (kNone when left out), the next entry of that
    // site (kNoNext when none), and whether its object was taken out: all
    // that the ordering needs of an entry, in one place.
    static constexpr uint32_t kNoNext = 0x7FFFFFFF;
    struct EntryLink
    {
        uint32_t site;
        uint32_t next : 31;
        uint32_t removed : 1;
    };
    std::vector<EntryLink, DxfLargeAllocator<EntryLink>> m_entries;
    std::vector<Site, DxfLargeAllocator<Site>> m_sites;
    std::vector<Node, DxfLargeAllocator<Node>> m_nodes;
    // Open-addressing tables, their sizes powers of two: cells by key (kept
    // at least twice their content), and sites by their exact point (kept a
    // third larger than theirs; only needed while points are added).
    std::vector<Cell, DxfLargeAllocator<Cell>> m_cells;
    uint64_t m_cellMask = 0;
    uint32_t m_cellCount = 0;
    std::vector<uint32_t, DxfLargeAllocator<uint32_t>> m_siteSlots;
    uint64_t m_siteMask = 0;
};

#endif
