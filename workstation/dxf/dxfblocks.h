#ifndef DXFBLOCKS_H
#define DXFBLOCKS_H

#include "dxfflattener.h"
#include "dxfobj.h"
#include "dxfshape.h"
#include "dxftransform.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// The block definitions of a drawing, and the expansion of the references
// (INSERT) that place them: each reference places its block's shapes
// (minus the base point, scaled, rotated, moved to the insertion point, for
// every cell of its column/row array, in the reference's object coordinate
// system), nested references included.
class DxfBlockTable
{
public:
    // Limits against drawings that would expand without end or beyond any
    // machine's use.
    static constexpr int kMaxDepth = 32;
    static constexpr double kMaxObjects = 5e6;

    struct Block
    {
        QString name;
        DxfTransform::Vec base;
        std::vector<DxfShape> shapes;
        // Entities of the definition that are never cut, by kind; they count
        // as left out once the block is placed.
        QMap<QString, int> skipped;
    };

    // A new, empty definition; a later definition of the same name (names
    // compare without case) replaces an earlier one.
    Block *add(const QString &name, const DxfTransform::Vec &base);
    const Block *find(const QString &name) const;

    // Appends the objects that `insert` places, its own coordinates taken to
    // the world by `place`. Kinds left out are counted in skipped (a
    // reference to an undefined block as "INSERT"). False, with a message
    // for the operator in error, when a block refers to itself, references
    // nest deeper than kMaxDepth or out would grow beyond kMaxObjects; also
    // false, without message, when cancel is set. out may then hold part of
    // the expansion.
    bool expand(const DxfShape &insert, const DxfTransform &place, const DxfFlattener &flattener,
                DxfObjList &out, QMap<QString, int> *skipped, QString *error,
                const std::atomic<bool> *cancel = nullptr);

private:
    // Number of shapes (each counted once; polylines and curves give more
    // objects) that one placement of the block expands to; -1 with error set
    // on a reference cycle or too deep a nesting.
    double estimate(const Block *block, std::vector<const Block *> &stack, QString *error);
    bool expandBlock(const Block *block, const DxfTransform &place, const DxfFlattener &flattener,
                     DxfObjList &out, QMap<QString, int> *skipped, QString *error,
                     const std::atomic<bool> *cancel);

    std::vector<std::unique_ptr<Block>> m_blocks;  // stable addresses
    QHash<QString, int> m_byName;  // upper-case name -> index in m_blocks
    QHash<const Block *, double> m_estimates;
    QHash<const Block *, bool> m_skippedCounted;
};

// The DXF kind name of a shape, as the operator's messages list it.
QString dxfShapeKindName(const DxfShape &shape);

#endif
