#include "dxfendindex.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Grid spacing. A query box of 1.5 tolerances either side of a point (the
// extra half absorbs rounding of the box edges) spans at most two cells per
// axis, and mostly one. Cells are centred on multiples of the spacing, so
// round coordinates (z = 0 above all) sit in the middle of a cell.
constexpr double kCellSize = 8 * kDxfPointTolerance;
constexpr double kQueryReach = 1.5 * kDxfPointTolerance;
// Cell numbers are clamped here so that huge coordinates cannot overflow;
// clamping keeps neighbouring points in neighbouring (or the same) cells.
constexpr double kCellLimit = 1e15;

// The comparison of endMeetsStart(), axis by axis.
inline bool near(double a, double b)
{
    return std::fabs(a - b) < kDxfPointTolerance;
}
}  // namespace

uint64_t DxfEndIndex::hashOf(const CellKey &k)
{
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 31) ^ static_cast<uint64_t>(k.y)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 29) ^ static_cast<uint64_t>(k.z)) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

int64_t DxfEndIndex::findCell(const CellKey &k) const
{
    for (uint64_t slot = hashOf(k) & m_slotMask;; slot = (slot + 1) & m_slotMask) {
        const uint32_t cell = m_slotCells[slot];
        if (cell == kNone)
            return -1;
        if (m_cellKeys[cell] == k)
            return cell;
    }
}

uint32_t DxfEndIndex::cellFor(const CellKey &k)
{
    for (uint64_t slot = hashOf(k) & m_slotMask;; slot = (slot + 1) & m_slotMask) {
        const uint32_t cell = m_slotCells[slot];
        if (cell == kNone) {
            m_slotCells[slot] = static_cast<uint32_t>(m_cellKeys.size());
            m_cellKeys.push_back(k);
            return m_slotCells[slot];
        }
        if (m_cellKeys[cell] == k)
            return cell;
    }
}

int64_t DxfEndIndex::cellOf(double v)
{
    const double c = std::floor(v / kCellSize + 0.5);
    return static_cast<int64_t>(std::max(-kCellLimit, std::min(kCellLimit, c)));
}

bool DxfEndIndex::finite(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

uint32_t DxfEndIndex::ownMin(const Site &s) const
{
    return s.front < s.end ? m_entries[s.front] : kNone;
}

DxfEndIndex::DxfEndIndex(const DxfObjList &objs, int first)
    : m_objs(objs), m_removed(static_cast<size_t>(objs.size()), 0),
      m_siteOfEntry(static_cast<size_t>(objs.size()) * 2, kNone)
{
    const size_t count = static_cast<size_t>(std::max(0, objs.size() - first));
    const auto pointOf = [&](uint32_t entry, double p[3]) {
        const DxfObj &o = objs[static_cast<int>(entry >> 1)];
        if (entry & 1u) {
            p[0] = o.x2, p[1] = o.y2, p[2] = o.z2;
        } else {
            p[0] = o.x1, p[1] = o.y1, p[2] = o.z1;
        }
    };

    // Points with a coordinate that is not finite never connect (the
    // difference is not a number), so they are left out.
    uint64_t slots = 16;
    while (slots < count * 4)
        slots *= 2;
    m_slotCells.assign(slots, kNone);
    m_slotMask = slots - 1;
    m_cellKeys.reserve(count * 2);
    std::vector<uint32_t> cellOfEntry;
    std::vector<uint32_t> entries;
    cellOfEntry.reserve(count * 2);
    entries.reserve(count * 2);
    for (int i = first; i < objs.size(); ++i) {
        for (uint32_t end = 0; end < 2; ++end) {
            const uint32_t entry = static_cast<uint32_t>(i) * 2 + end;
            double p[3];
            pointOf(entry, p);
            if (!finite(p[0], p[1], p[2]))
                continue;
            cellOfEntry.push_back(cellFor(CellKey{cellOf(p[0]), cellOf(p[1]), cellOf(p[2])}));
            entries.push_back(entry);
        }
    }

    // Entries by cell, each cell's in ascending order (a counting sort).
    const size_t cells = m_cellKeys.size();
    std::vector<uint32_t> cellStart(cells + 1, 0);
    for (uint32_t c : cellOfEntry)
        ++cellStart[c + 1];
    for (size_t c = 0; c < cells; ++c)
        cellStart[c + 1] += cellStart[c];
    std::vector<uint32_t> byCell(entries.size());
    {
        std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
        for (size_t k = 0; k < entries.size(); ++k)
            byCell[fill[cellOfEntry[k]]++] = entries[k];
    }
    std::vector<uint32_t>().swap(cellOfEntry);
    std::vector<uint32_t>().swap(entries);

    // Sites: the entries of a cell that share one point.
    m_entries.reserve(byCell.size());
    m_sites.reserve(byCell.size());
    m_cellRoots.assign(cells, kNone);
    for (size_t c = 0; c < cells; ++c) {
        const auto lo = byCell.begin() + cellStart[c];
        const auto hi = byCell.begin() + cellStart[c + 1];
        if (hi - lo > 1) {
            std::sort(lo, hi, [&](uint32_t a, uint32_t b) {
                double pa[3], pb[3];
                pointOf(a, pa);
                pointOf(b, pb);
                if (pa[0] != pb[0])
                    return pa[0] < pb[0];
                if (pa[1] != pb[1])
                    return pa[1] < pb[1];
                if (pa[2] != pb[2])
                    return pa[2] < pb[2];
                return a < b;
            });
        }
        const uint32_t firstSite = static_cast<uint32_t>(m_sites.size());
        for (auto it = lo; it != hi;) {
            Site s;
            pointOf(*it, s.p);
            s.front = static_cast<uint32_t>(m_entries.size());
            for (; it != hi; ++it) {
                double p[3];
                pointOf(*it, p);
                if (p[0] != s.p[0] || p[1] != s.p[1] || p[2] != s.p[2])
                    break;
                m_entries.push_back(*it);
            }
            s.end = static_cast<uint32_t>(m_entries.size());
            s.min = kNone;
            s.parent = s.left = s.right = kNone;
            m_sites.push_back(s);
        }
        m_cellRoots[c] = build(firstSite, static_cast<uint32_t>(m_sites.size()), 0, kNone);
    }
    for (uint32_t s = 0; s < m_sites.size(); ++s) {
        for (uint32_t k = m_sites[s].front; k < m_sites[s].end; ++k)
            m_siteOfEntry[m_entries[k]] = s;
    }
}

uint32_t DxfEndIndex::build(uint32_t lo, uint32_t hi, int depth, uint32_t parent)
{
    if (lo >= hi)
        return kNone;
    const uint32_t mid = lo + (hi - lo) / 2;
    const int axis = depth % 3;
    if (hi - lo > 1) {
        std::nth_element(m_sites.begin() + lo, m_sites.begin() + mid, m_sites.begin() + hi,
                         [axis](const Site &a, const Site &b) { return a.p[axis] < b.p[axis]; });
    }
    Site &s = m_sites[mid];
    s.parent = parent;
    s.left = build(lo, mid, depth + 1, mid);
    s.right = build(mid + 1, hi, depth + 1, mid);
    uint32_t m = ownMin(m_sites[mid]);
    if (m_sites[mid].left != kNone)
        m = std::min(m, m_sites[m_sites[mid].left].min);
    if (m_sites[mid].right != kNone)
        m = std::min(m, m_sites[m_sites[mid].right].min);
    m_sites[mid].min = m;
    return mid;
}

void DxfEndIndex::search(uint32_t node, int depth, const double q[3], uint32_t *best) const
{
    while (node != kNone) {
        const Site &s = m_sites[node];
        if (s.min >= *best)
            return;
        const uint32_t own = ownMin(s);
        if (own < *best && near(q[0], s.p[0]) && near(q[1], s.p[1]) && near(q[2], s.p[2]))
            *best = own;
        // The left side holds coordinates up to this site's, the right side
        // those from it on; a side is skipped when the comparison rules out
        // its nearest possible coordinate (the difference only grows beyond
        // it, rounding included).
        const int axis = depth % 3;
        const double d = q[axis] - s.p[axis];
        const bool left = s.left != kNone && d < kDxfPointTolerance;
        const bool right = s.right != kNone && d > -kDxfPointTolerance;
        ++depth;
        if (left && right) {
            search(s.left, depth, q, best);
            node = s.right;
        } else if (left) {
            node = s.left;
        } else if (right) {
            node = s.right;
        } else {
            return;
        }
    }
}

DxfEndIndex::Match DxfEndIndex::firstConnecting(const DxfObj &last) const
{
    Match best;
    if (!finite(last.x2, last.y2, last.z2))
        return best;
    const double q[3] = {last.x2, last.y2, last.z2};
    uint32_t bestEntry = kNone;
    const int64_t x0 = cellOf(q[0] - kQueryReach), x1 = cellOf(q[0] + kQueryReach);
    const int64_t y0 = cellOf(q[1] - kQueryReach), y1 = cellOf(q[1] + kQueryReach);
    const int64_t z0 = cellOf(q[2] - kQueryReach), z1 = cellOf(q[2] + kQueryReach);
    for (int64_t cx = x0; cx <= x1; ++cx) {
        for (int64_t cy = y0; cy <= y1; ++cy) {
            for (int64_t cz = z0; cz <= z1; ++cz) {
                const int64_t cell = findCell(CellKey{cx, cy, cz});
                if (cell >= 0)
                    search(m_cellRoots[static_cast<size_t>(cell)], 0, q, &bestEntry);
            }
        }
    }
    if (bestEntry != kNone) {
        best.index = static_cast<int>(bestEntry >> 1);
        best.reversed = (bestEntry & 1u) != 0;
    }
    return best;
}

void DxfEndIndex::remove(int index)
{
    m_removed[static_cast<size_t>(index)] = 1;
    for (uint32_t end = 0; end < 2; ++end) {
        const uint32_t entry = static_cast<uint32_t>(index) * 2 + end;
        const uint32_t site = m_siteOfEntry[entry];
        if (site == kNone)
            continue;
        Site &s = m_sites[site];
        if (s.front >= s.end || m_entries[s.front] != entry)
            continue;  // a smaller live entry stays first
        // Each removed entry is stepped over once, here.
        while (s.front < s.end && m_removed[m_entries[s.front] >> 1])
            ++s.front;
        for (uint32_t node = site; node != kNone; node = m_sites[node].parent) {
            Site &n = m_sites[node];
            uint32_t m = ownMin(n);
            if (n.left != kNone)
                m = std::min(m, m_sites[n.left].min);
            if (n.right != kNone)
                m = std::min(m, m_sites[n.right].min);
            if (m == n.min)
                break;
            n.min = m;
        }
    }
}
