#include "dxfendindex.h"

#include <algorithm>
#include <cmath>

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
        if (cell == UINT32_MAX)
            return -1;
        if (m_cellKeys[cell] == k)
            return cell;
    }
}

uint32_t DxfEndIndex::cellFor(const CellKey &k)
{
    for (uint64_t slot = hashOf(k) & m_slotMask;; slot = (slot + 1) & m_slotMask) {
        const uint32_t cell = m_slotCells[slot];
        if (cell == UINT32_MAX) {
            m_slotCells[slot] = static_cast<uint32_t>(m_cells.size());
            m_cells.emplace_back();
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

DxfEndIndex::DxfEndIndex(const DxfObjList &objs, int first)
    : m_objs(objs), m_removed(static_cast<size_t>(objs.size()), 0)
{
    // Points with a coordinate that is not finite never connect (the
    // difference is not a number), so they are left out.
    struct Keyed
    {
        uint32_t cell;
        uint32_t entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(objs.size() - first) * 2);
    // Two points per object at most, so twice that many slots keep the
    // table at most half full.
    uint64_t slots = 16;
    while (slots < static_cast<uint64_t>(objs.size() - first) * 4)
        slots *= 2;
    m_cells.reserve(static_cast<size_t>(objs.size() - first) * 2);
    m_cellKeys.reserve(static_cast<size_t>(objs.size() - first) * 2);
    m_slotCells.assign(slots, UINT32_MAX);
    m_slotMask = slots - 1;
    auto enter = [&](double x, double y, double z, uint32_t entry) {
        if (!finite(x, y, z))
            return;
        const uint32_t cell = cellFor(CellKey{cellOf(x), cellOf(y), cellOf(z)});
        ++m_cells[cell].end;  // count for now
        keyed.push_back({cell, entry});
    };
    for (int i = first; i < objs.size(); ++i) {
        const DxfObj &o = objs[i];
        const uint32_t base = static_cast<uint32_t>(i) * 2;
        enter(o.x1, o.y1, o.z1, base);
        enter(o.x2, o.y2, o.z2, base + 1);
    }
    // Lay the cells out one after the other; entries keep their ascending
    // order inside a cell because they were produced in that order.
    uint32_t offset = 0;
    for (Cell &c : m_cells) {
        const uint32_t count = c.end;
        c.begin = offset;
        c.end = offset;
        offset += count;
    }
    m_entries.resize(offset);
    for (const Keyed &k : keyed)
        m_entries[m_cells[k.cell].end++] = k.entry;
}

DxfEndIndex::Match DxfEndIndex::firstConnecting(const DxfObj &last)
{
    Match best;
    if (!finite(last.x2, last.y2, last.z2))
        return best;
    uint32_t bestEntry = UINT32_MAX;
    const int64_t x0 = cellOf(last.x2 - kQueryReach), x1 = cellOf(last.x2 + kQueryReach);
    const int64_t y0 = cellOf(last.y2 - kQueryReach), y1 = cellOf(last.y2 + kQueryReach);
    const int64_t z0 = cellOf(last.z2 - kQueryReach), z1 = cellOf(last.z2 + kQueryReach);
    for (int64_t cx = x0; cx <= x1; ++cx) {
        for (int64_t cy = y0; cy <= y1; ++cy) {
            for (int64_t cz = z0; cz <= z1; ++cz) {
                const int64_t found = findCell(CellKey{cx, cy, cz});
                if (found < 0)
                    continue;
                Cell &cell = m_cells[static_cast<size_t>(found)];
                for (uint32_t k = cell.begin; k < cell.end; ++k) {
                    const uint32_t entry = m_entries[k];
                    if (entry >= bestEntry)
                        break;
                    const uint32_t index = entry >> 1;
                    if (m_removed[index]) {
                        if (k == cell.begin)
                            ++cell.begin;
                        continue;
                    }
                    const DxfObj &o = m_objs[static_cast<int>(index)];
                    const bool hit = (entry & 1u) ? endMeetsStart(last, o.reversed())
                                                  : endMeetsStart(last, o);
                    if (hit) {
                        bestEntry = entry;
                        break;
                    }
                }
            }
        }
    }
    if (bestEntry != UINT32_MAX) {
        best.index = static_cast<int>(bestEntry >> 1);
        best.reversed = (bestEntry & 1u) != 0;
    }
    return best;
}

void DxfEndIndex::remove(int index)
{
    m_removed[static_cast<size_t>(index)] = 1;
}
