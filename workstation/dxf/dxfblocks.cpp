/*
 * Turns block references into placed objects. A reference's block is found by its upper-cased
 * name, its shape count is estimated recursively, and the object limit is checked before anything
 * of that reference is appended. Then each cell of its array gets a transform of its own, through
 * which the block's shapes are flattened. A nested reference goes back through the public
 * expansion with the cell's transform as its placement, so the two expansion methods call each
 * other. The estimates and the record of blocks whose left-out entities were counted stay in the
 * table between calls.
 */
#include "dxfblocks.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// A count of zero or less still places one cell, so a reference without an array multiplies by 1.
int cellCount(int n)
{
    return n > 0 ? n : 1;
}

bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}
}  // namespace

QString dxfShapeKindName(const DxfShape &shape)
{
    switch (shape.kind) {
    case DxfShape::Line:
        return QStringLiteral("LINE");
    case DxfShape::Arc:
        return QStringLiteral("ARC");
    case DxfShape::Circle:
        return QStringLiteral("CIRCLE");
    case DxfShape::Point:
        return QStringLiteral("POINT");
    case DxfShape::Polyline:
        return QStringLiteral("POLYLINE");
    case DxfShape::Ellipse:
        return QStringLiteral("ELLIPSE");
    case DxfShape::Spline:
        return QStringLiteral("SPLINE");
    default:
        return QStringLiteral("INSERT");
    }
}

DxfBlockTable::Block *DxfBlockTable::add(const QString &name, const DxfTransform::Vec &base)
{
    const QString key = name.toUpper();
    auto it = m_byName.constFind(key);
    int index;
    // A repeated name empties and reuses its slot, so pointers handed out earlier stay valid but
    // see the new definition.
    if (it != m_byName.constEnd()) {
        index = it.value();
        *m_blocks[static_cast<size_t>(index)] = Block();
    } else {
        index = static_cast<int>(m_blocks.size());
        m_blocks.push_back(std::make_unique<Block>());
        m_byName.insert(key, index);
    }
    Block &b = *m_blocks[static_cast<size_t>(index)];
    b.name = name;
    b.base = base;
    return &b;
}

const DxfBlockTable::Block *DxfBlockTable::find(const QString &name) const
{
    auto it = m_byName.constFind(name.toUpper());
    return it == m_byName.constEnd() ? nullptr : m_blocks[static_cast<size_t>(it.value())].get();
}

double DxfBlockTable::estimate(const Block *block, std::vector<const Block *> &stack,
                               QString *error)
{
    auto known = m_estimates.constFind(block);
    if (known != m_estimates.constEnd())
        return known.value();
    // The stack holds the chain of blocks now being walked, so meeting one of them again is a
    // cycle. The same block placed twice side by side is not, as it was popped in between.
    if (std::find(stack.begin(), stack.end(), block) != stack.end()) {
        *error = tr("DXF block %1 refers to itself").arg(block->name);
        return -1;
    }
    if (static_cast<int>(stack.size()) >= kMaxDepth) {
        *error = tr("DXF block references nested deeper than %1 levels (block %2)")
                     .arg(kMaxDepth)
                     .arg(block->name);
        return -1;
    }
    stack.push_back(block);
    double total = 0;
    for (const DxfShape &s : block->shapes) {
        if (s.kind != DxfShape::Insert) {
            total += 1;
            continue;
        }
        const Block *child = find(s.name);
        // An undefined block adds nothing here; expand counts it as skipped when it reaches the
        // reference.
        if (!child)
            continue;
        const double n = estimate(child, stack, error);
        if (n < 0) {
            stack.pop_back();
            return -1;
        }
        // Three lines and a 2 by 4 array of a five-shape block give 3 + 5 * 2 * 4 = 43. The
        // product runs in double, so huge counts cannot overflow an int.
        total += n * cellCount(s.cols) * cellCount(s.rows);
    }
    stack.pop_back();
    m_estimates.insert(block, total);
    return total;
}

bool DxfBlockTable::expand(const DxfShape &insert, const DxfTransform &place,
                           const DxfFlattener &flattener, DxfObjList &out,
                           QMap<QString, int> *skipped, QString *error,
                           const std::atomic<bool> *cancel)
{
    const Block *block = find(insert.name);
    if (!block) {
        ++(*skipped)[QStringLiteral("INSERT")];
        return true;
    }
    std::vector<const Block *> stack;
    const double each = estimate(block, stack, error);
    if (each < 0)
        return false;
    const double cells = static_cast<double>(cellCount(insert.cols)) * cellCount(insert.rows);
    if (out.size() + each * cells > kMaxObjects) {
        *error = tr("DXF block references expand to more than %1 objects (block %2)")
                     .arg(kMaxObjects, 0, 'g', 6)
                     .arg(block->name);
        return false;
    }
    if (each == 0)
        return true;
    // The same for all cells, so built once. The cell's own transform stands on the right and
    // applies first, then the extrusion, then the outer placement.
    const DxfTransform ocs = place * DxfTransform::fromExtrusion(insert.nx, insert.ny, insert.nz);
    for (int row = 0; row < cellCount(insert.rows); ++row) {
        for (int col = 0; col < cellCount(insert.cols); ++col) {
            const DxfTransform cell = ocs
                * DxfTransform::forInsert(block->base, {insert.sx, insert.sy, insert.sz}, insert.a1,
                                          {insert.p[0], insert.p[1], insert.p[2]},
                                          col * insert.colSpacing, row * insert.rowSpacing);
            if (!expandBlock(block, cell, flattener, out, skipped, error, cancel))
                return false;
        }
    }
    return true;
}

bool DxfBlockTable::expandBlock(const Block *block, const DxfTransform &place,
                                const DxfFlattener &flattener, DxfObjList &out,
                                QMap<QString, int> *skipped, QString *error,
                                const std::atomic<bool> *cancel)
{
    // Counted at the first placement only, however many cells or references place the block.
    if (!m_skippedCounted.value(block)) {
        m_skippedCounted.insert(block, true);
        for (auto it = block->skipped.constBegin(); it != block->skipped.constEnd(); ++it)
            (*skipped)[it.key()] += it.value();
    }
    for (const DxfShape &s : block->shapes) {
        if (s.kind == DxfShape::Insert) {
            if (!expand(s, place, flattener, out, skipped, error, cancel))
                return false;
            continue;
        }
        if (!flattener.append(s, place, out))
            ++(*skipped)[dxfShapeKindName(s)];
    }
    // The estimate takes a polyline or curve as one shape, though it may give more objects, so the
    // real number is checked again after each placed block.
    if (out.size() > kMaxObjects) {
        *error = tr("DXF block references expand to more than %1 objects (block %2)")
                     .arg(kMaxObjects, 0, 'g', 6)
                     .arg(block->name);
        return false;
    }
    // Cancelling is looked at once per placed block and leaves error untouched, which tells it
    // apart from a failure.
    return !cancelled(cancel);
}
