#include "dxfendindex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {
// Grid spacing. A query box of 1.5 tolerances either side of a point (the
// extra half absorbs rounding of the box edges) spans at most two cells per
// axis, and mostly one. Cells are centred on multiples of the spacing, so
// round coordinates (z = 0 above all) sit in the middle of a cell.
constexpr double kCellSize = 16 * kDxfPointTolerance;
constexpr double kQueryReach = 1.5 * kDxfPointTolerance;
// Cell numbers are clamped here so that huge coordinates cannot overflow;
// clamping keeps neighbouring points in neighbouring (or the same) cells.
constexpr double kCellLimit = 1e15;
// A cell with more sites than this gets a tree.
constexpr uint32_t kTreeFrom = 12;

// The comparison of endMeetsStart(), axis by axis.
inline bool near(double a, double b)
{
    return std::fabs(a - b) < kDxfPointTolerance;
}

inline bool near3(const double a[3], const double b[3])
{
    return near(a[0], b[0]) && near(a[1], b[1]) && near(a[2], b[2]);
}

inline uint64_t mix(uint64_t h)
{
    h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 29)) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}
}  // namespace

uint64_t DxfEndIndex::hashOf(int64_t x, int64_t y, int64_t z)
{
    // Neighbouring cells must not land in neighbouring slots: the sum of
    // odd multiples, then its high bits folded into the low ones.
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull
        + static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full
        + static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 29);
}

uint64_t DxfEndIndex::hashOf(const double p[3])
{
    uint64_t h = 0;
    for (int a = 0; a < 3; ++a) {
        // Zero and negative zero are one point.
        const double v = p[a] == 0 ? 0.0 : p[a];
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = mix(h ^ bits);
    }
    return h;
}

int64_t DxfEndIndex::cellOf(double v)
{
    // Monotonic in v, which is all that finding every neighbour takes.
    const double c = std::floor(v * (1 / kCellSize) + 0.5);
    return static_cast<int64_t>(c < -kCellLimit ? -kCellLimit : (c > kCellLimit ? kCellLimit : c));
}

bool DxfEndIndex::finite(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

void DxfEndIndex::growCells()
{
    std::vector<Cell, DxfLargeAllocator<Cell>> old;
    old.swap(m_cells);
    const size_t size = old.empty() ? 1024 : old.size() * 2;
    m_cells.assign(size, Cell{0, kNone, {0}});
    dxfAdviseLargeBuffer(m_cells.data(), m_cells.size() * sizeof(Cell));
    m_cellMask = size - 1;
    for (const Cell &c : old) {
        if (c.firstSite == kNone)
            continue;
        const double *p = m_sites[c.firstSite].p;
        uint64_t slot = hashOf(cellOf(p[0]), cellOf(p[1]), cellOf(p[2])) & m_cellMask;
        while (m_cells[slot].firstSite != kNone)
            slot = (slot + 1) & m_cellMask;
        m_cells[slot] = c;
    }
}

void DxfEndIndex::growSites()
{
    const size_t size = m_siteSlots.empty() ? 1024 : m_siteSlots.size() * 2;
    m_siteSlots.assign(size, kNone);
    m_siteMask = size - 1;
    for (uint32_t s = 0; s < m_sites.size(); ++s) {
        uint64_t slot = hashOf(m_sites[s].p) & m_siteMask;
        while (m_siteSlots[slot] != kNone)
            slot = (slot + 1) & m_siteMask;
        m_siteSlots[slot] = s;
    }
}

bool DxfEndIndex::isCell(const Cell &c, uint32_t tag, int64_t x, int64_t y, int64_t z) const
{
    if (c.tag != tag)
        return false;
    const double *p = m_sites[c.firstSite].p;
    return cellOf(p[0]) == x && cellOf(p[1]) == y && cellOf(p[2]) == z;
}

void DxfEndIndex::placeInCell(uint32_t site)
{
    if ((m_cellCount + 1) * 2 > m_cells.size())
        growCells();
    const double *p = m_sites[site].p;
    const int64_t x = cellOf(p[0]), y = cellOf(p[1]), z = cellOf(p[2]);
    const uint64_t h = hashOf(x, y, z);
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (uint64_t slot = h & m_cellMask;; slot = (slot + 1) & m_cellMask) {
        Cell &c = m_cells[slot];
        if (c.firstSite == kNone) {
            ++m_cellCount;
            c = Cell{tag, site, {1}};
            return;
        }
        if (isCell(c, tag, x, y, z)) {
            // The order of a cell's sites does not matter.
            m_sites[site].link = c.firstSite;
            c.firstSite = site;
            ++c.sites;
            return;
        }
    }
}

const DxfEndIndex::Cell *DxfEndIndex::findCell(int64_t x, int64_t y, int64_t z) const
{
    if (m_cells.empty())
        return nullptr;
    const uint64_t h = hashOf(x, y, z);
    const uint32_t tag = static_cast<uint32_t>(h >> 32);
    for (uint64_t slot = h & m_cellMask;; slot = (slot + 1) & m_cellMask) {
        const Cell &c = m_cells[slot];
        if (c.firstSite == kNone)
            return nullptr;
        if (isCell(c, tag, x, y, z))
            return &c;
    }
}

uint32_t DxfEndIndex::siteFor(const double p[3], bool *created)
{
    if ((m_sites.size() + 1) * 4 > m_siteSlots.size() * 3)
        growSites();
    for (uint64_t slot = hashOf(p) & m_siteMask;; slot = (slot + 1) & m_siteMask) {
        const uint32_t s = m_siteSlots[slot];
        if (s == kNone) {
            m_siteSlots[slot] = static_cast<uint32_t>(m_sites.size());
            m_sites.push_back(Site{{p[0], p[1], p[2]}, kNone, kNoLink, 1, 0});
            *created = true;
            return m_siteSlots[slot];
        }
        const double *q = m_sites[s].p;
        if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) {
            *created = false;
            return s;
        }
    }
}

template <typename Visit>
void DxfEndIndex::forCellsNear(const double p[3], Visit visit) const
{
    const int64_t x0 = cellOf(p[0] - kQueryReach), x1 = cellOf(p[0] + kQueryReach);
    const int64_t y0 = cellOf(p[1] - kQueryReach), y1 = cellOf(p[1] + kQueryReach);
    const int64_t z0 = cellOf(p[2] - kQueryReach), z1 = cellOf(p[2] + kQueryReach);
    for (int64_t cx = x0; cx <= x1; ++cx) {
        for (int64_t cy = y0; cy <= y1; ++cy) {
            for (int64_t cz = z0; cz <= z1; ++cz) {
                if (const Cell *c = findCell(cx, cy, cz))
                    visit(*c);
            }
        }
    }
}

void DxfEndIndex::meetNeighbours(uint32_t site)
{
    // A crowded cell is not searched site by site: it will get a tree
    // (cells only grow), which takes the flag from all its sites, and a site
    // that may be near one of them loses it here.
    const double *p = m_sites[site].p;
    forCellsNear(p, [&](const Cell &c) {
        if (c.sites >= kTreeFrom) {
            m_sites[site].alone = 0;
            return;
        }
        for (uint32_t s = c.firstSite; s != kNoLink; s = m_sites[s].link) {
            if (near3(p, m_sites[s].p)) {
                m_sites[s].alone = 0;
                m_sites[site].alone = 0;
            }
        }
    });
}

void DxfEndIndex::addEntry(uint32_t entry, double x, double y, double z)
{
    if (!finite(x, y, z))
        return;
    const double p[3] = {x, y, z};
    bool created = false;
    const uint32_t s = siteFor(p, &created);
    if (created) {
        meetNeighbours(s);
        placeInCell(s);
    }
    // Entries come in ascending order; each goes in front of its site's
    // list, and seal() turns the lists round.
    Site &site = m_sites[s];
    m_entries[entry].next = site.front == kNone ? kNoNext : site.front;
    site.front = entry;
    m_entries[entry].site = s;
}

void DxfEndIndex::reserve(int objects)
{
    if (objects <= 0)
        return;
    // Room that is never used is never touched, so it costs no memory.
    const size_t n = static_cast<size_t>(objects);
    m_entries.reserve(2 * n);
    m_sites.reserve(2 * n);
    dxfAdviseLargeBuffer(m_entries.data(), m_entries.capacity() * sizeof(EntryLink));
    dxfAdviseLargeBuffer(m_sites.data(), m_sites.capacity() * sizeof(Site));
}

void DxfEndIndex::add(const DxfObj &object)
{
    DxfObj o = object;
    o.completeEnds();
    const uint32_t number = static_cast<uint32_t>(m_entries.size() / 2);
    m_entries.push_back(EntryLink{kNone, kNoNext, 0});
    m_entries.push_back(EntryLink{kNone, kNoNext, 0});
    addEntry(number * 2, o.x1, o.y1, o.z1);
    addEntry(number * 2 + 1, o.x2, o.y2, o.z2);
}

void DxfEndIndex::seal()
{
    // Each site's entries in ascending order, the smallest in front.
    for (Site &site : m_sites) {
        uint32_t ascending = kNoNext;
        for (uint32_t e = site.front == kNone ? kNoNext : site.front; e != kNoNext;) {
            const uint32_t next = m_entries[e].next;
            m_entries[e].next = ascending;
            ascending = e;
            e = next;
        }
        site.front = ascending == kNoNext ? kNone : ascending;
    }
    std::vector<uint32_t> sites;
    for (Cell &c : m_cells) {
        if (c.firstSite == kNone)
            continue;
        if (c.sites < kTreeFrom) {
            c.root = kNone;
            continue;
        }
        sites.clear();
        for (uint32_t s = c.firstSite; s != kNoLink; s = m_sites[s].link) {
            sites.push_back(s);
            m_sites[s].alone = 0;
        }
        // The cell's list is given up for the tree: each site's link now
        // names its node.
        for (uint32_t s : sites)
            m_sites[s].inTree = 1;
        c.root = build(sites, 0, static_cast<uint32_t>(sites.size()), 0, kNone);
    }
    // The site table is only needed while points are added.
    decltype(m_siteSlots)().swap(m_siteSlots);
}

uint32_t DxfEndIndex::build(std::vector<uint32_t> &sites, uint32_t lo, uint32_t hi, int depth,
                            uint32_t parent)
{
    if (lo >= hi)
        return kNone;
    const uint32_t mid = lo + (hi - lo) / 2;
    const int axis = depth % 3;
    if (hi - lo > 1) {
        std::nth_element(sites.begin() + lo, sites.begin() + mid, sites.begin() + hi,
                         [this, axis](uint32_t a, uint32_t b) {
                             return m_sites[a].p[axis] < m_sites[b].p[axis];
                         });
    }
    const uint32_t node = static_cast<uint32_t>(m_nodes.size());
    m_nodes.push_back(Node{sites[mid], kNone, parent, kNone, kNone});
    m_sites[sites[mid]].link = node;
    const uint32_t left = build(sites, lo, mid, depth + 1, node);
    const uint32_t right = build(sites, mid + 1, hi, depth + 1, node);
    Node &n = m_nodes[node];
    n.left = left;
    n.right = right;
    uint32_t m = ownMin(node);
    if (left != kNone)
        m = std::min(m, m_nodes[left].min);
    if (right != kNone)
        m = std::min(m, m_nodes[right].min);
    n.min = m;
    return node;
}

uint32_t DxfEndIndex::ownMin(uint32_t node) const
{
    return m_sites[m_nodes[node].site].front;
}

void DxfEndIndex::search(uint32_t node, int depth, const double q[3], uint32_t *best) const
{
    while (node != kNone) {
        const Node &n = m_nodes[node];
        if (n.min >= *best)
            return;
        const Site &s = m_sites[n.site];
        if (s.front < *best && near3(q, s.p))
            *best = s.front;
        // The left side holds coordinates up to this site's, the right side
        // those from it on; a side is skipped when the comparison rules out
        // its nearest possible coordinate (the difference only grows beyond
        // it, rounding included).
        const int axis = depth % 3;
        const double d = q[axis] - s.p[axis];
        const bool left = n.left != kNone && d < kDxfPointTolerance;
        const bool right = n.right != kNone && d > -kDxfPointTolerance;
        ++depth;
        if (left && right) {
            search(n.left, depth, q, best);
            node = n.right;
        } else if (left) {
            node = n.left;
        } else if (right) {
            node = n.right;
        } else {
            return;
        }
    }
}

DxfEndIndex::Match DxfEndIndex::firstConnectingAfter(int index, bool reversed) const
{
    const uint32_t s = m_entries[static_cast<size_t>(index) * 2 + (reversed ? 0 : 1)].site;
    if (s == kNone)
        return Match();  // not a finite point
    const Site &site = m_sites[s];
    // The site's point equals the object's end (or differs only in the sign
    // of a zero, which compares the same).
    if (!site.alone)
        return firstConnecting(site.p);
    Match best;
    if (site.front != kNone) {
        best.index = static_cast<int>(site.front >> 1);
        best.reversed = (site.front & 1u) != 0;
    }
    return best;
}

DxfEndIndex::Match DxfEndIndex::firstConnecting(const double q[3]) const
{
    Match best;
    if (!finite(q[0], q[1], q[2]))
        return best;
    uint32_t bestEntry = kNone;
    forCellsNear(q, [&](const Cell &c) {
        if (c.root != kNone) {
            search(c.root, 0, q, &bestEntry);
            return;
        }
        for (uint32_t s = c.firstSite; s != kNoLink; s = m_sites[s].link) {
            const Site &site = m_sites[s];
            if (site.front < bestEntry && near3(q, site.p))
                bestEntry = site.front;
        }
    });
    if (bestEntry != kNone) {
        best.index = static_cast<int>(bestEntry >> 1);
        best.reversed = (bestEntry & 1u) != 0;
    }
    return best;
}

void DxfEndIndex::remove(int index)
{
    const size_t first = static_cast<size_t>(index) * 2;
    m_entries[first].removed = 1;
    m_entries[first + 1].removed = 1;
    for (uint32_t end = 0; end < 2; ++end) {
        const uint32_t entry = static_cast<uint32_t>(first) + end;
        const uint32_t s = m_entries[entry].site;
        if (s == kNone)
            continue;
        Site &site = m_sites[s];
        if (site.front != entry)
            continue;  // a smaller live entry stays first
        // Each removed entry is stepped over once, here.
        uint32_t f = m_entries[entry].next;
        while (f != kNoNext && m_entries[f].removed)
            f = m_entries[f].next;
        site.front = f == kNoNext ? kNone : f;
        const uint32_t leaf = site.inTree ? static_cast<uint32_t>(site.link) : kNone;
        for (uint32_t node = leaf; node != kNone; node = m_nodes[node].parent) {
            Node &n = m_nodes[node];
            uint32_t m = ownMin(node);
            if (n.left != kNone)
                m = std::min(m, m_nodes[n.left].min);
            if (n.right != kNone)
                m = std::min(m, m_nodes[n.right].min);
            if (m == n.min)
                break;
            n.min = m;
        }
    }
}
