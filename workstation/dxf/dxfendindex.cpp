#include "dxfendindex.h"

#include <algorithm>
#include <cmath>

namespace {
// Grid spacing. Four tolerances wide: a query box of 1.5 tolerances either
// side of a point (the extra half absorbs rounding of the box edges) then
// spans at most two cells per axis.
constexpr double kCellSize = 4 * kDxfPointTolerance;
constexpr double kQueryReach = 1.5 * kDxfPointTolerance;
// Cell numbers are clamped here so that huge coordinates cannot overflow;
// clamping keeps neighbouring points in neighbouring (or the same) cells.
constexpr double kCellLimit = 1e15;
}  // namespace

size_t DxfEndIndex::CellKeyHash::operator()(const CellKey &k) const
{
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.z) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 29));
}

int64_t DxfEndIndex::cellOf(double v)
{
    const double c = std::floor(v / kCellSize);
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
    m_cellOfKey.reserve(static_cast<size_t>(objs.size() - first) * 2);
    auto enter = [&](double x, double y, double z, uint32_t entry) {
        if (!finite(x, y, z))
            return;
        const CellKey key{cellOf(x), cellOf(y), cellOf(z)};
        auto it = m_cellOfKey.emplace(key, static_cast<uint32_t>(m_cells.size())).first;
        if (it->second == m_cells.size())
            m_cells.emplace_back();
        ++m_cells[it->second].end;  // count for now
        keyed.push_back({it->second, entry});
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
                const auto it = m_cellOfKey.find(CellKey{cx, cy, cz});
                if (it == m_cellOfKey.end())
                    continue;
                Cell &cell = m_cells[it->second];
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
