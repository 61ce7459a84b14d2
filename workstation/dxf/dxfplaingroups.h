#ifndef DXFPLAINGROUPS_H
#define DXFPLAINGROUPS_H

#include <cstddef>
#include <string>

// The coordinates of the plain entities (LINE, ARC, CIRCLE, POINT) read
// straight from their groups, the way dxflib reads them, so that dxflib need
// not be given those groups at all: reading reals is most of what dxflib
// spends on a drawing of lines.
//
// Each kind's values sit in dxflib's own order (the order of the fields of
// DL_LineData, DL_ArcData, DL_CircleData and DL_PointData), 0 where the
// entity has no such group, the last one winning where it has two.
class DxfPlainGroups
{
public:
    enum class Kind
    {
        None,
        Line,    // 10 20 30 11 21 31: start and end
        Arc,     // 10 20 30 40 50 51: centre, radius, start and end angle
        Circle,  // 10 20 30 40: centre, radius
        Point,   // 10 20 30
    };
    static constexpr int kValues = 6;

    // The kind an entity's first group (code 0) names.
    static Kind kindOf(const char *name, size_t size);
    static Kind kindOf(const std::string &name) { return kindOf(name.data(), name.size()); }

    // Where a group's value goes for this kind, or -1 for a group that is
    // not one of its coordinates.
    static int slot(Kind kind, unsigned code)
    {
        switch (code) {
        case 10:
            return kind == Kind::None ? -1 : 0;
        case 20:
            return kind == Kind::None ? -1 : 1;
        case 30:
            return kind == Kind::None ? -1 : 2;
        case 11:
            return kind == Kind::Line ? 3 : -1;
        case 40:
            return kind == Kind::Arc || kind == Kind::Circle ? 3 : -1;
        case 21:
            return kind == Kind::Line ? 4 : -1;
        case 50:
            return kind == Kind::Arc ? 4 : -1;
        case 31:
            return kind == Kind::Line ? 5 : -1;
        case 51:
            return kind == Kind::Arc ? 5 : -1;
        default:
            return -1;
        }
    }

    // A group's value as dxflib reads a real: a comma stands for the decimal
    // point; the longest number at the front is taken, as C++ streams read
    // it; 0 when there is none (or nothing at all); beyond the largest
    // finite value, that value with its sign. Exactly dxflib's figure,
    // bit for bit, only without building a stream for the plain decimals
    // that drawings hold.
    static double real(const char *text, size_t size);
    static double real(const std::string &text) { return real(text.data(), text.size()); }
};

#endif
