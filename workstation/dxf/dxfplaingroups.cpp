#include "dxfplaingroups.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <sstream>

DxfPlainGroups::Kind DxfPlainGroups::kindOf(const char *name, size_t size)
{
    const auto is = [&](const char *kind, size_t n) { return size == n && std::memcmp(name, kind, n) == 0; };
    if (is("LINE", 4))
        return Kind::Line;
    if (is("ARC", 3))
        return Kind::Arc;
    if (is("CIRCLE", 6))
        return Kind::Circle;
    if (is("POINT", 5))
        return Kind::Point;
    return Kind::None;
}

namespace {
// A plain decimal with nothing around it: an optional sign, digits with at
// most one point between or around them, an optional exponent with digits.
bool plainDecimal(const char *p, const char *e)
{
    if (p < e && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    while (p < e && *p >= '0' && *p <= '9') {
        ++p;
        ++digits;
    }
    if (p < e && *p == '.') {
        ++p;
        while (p < e && *p >= '0' && *p <= '9') {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < e && (*p == '+' || *p == '-'))
            ++p;
        const char *const exponent = p;
        while (p < e && *p >= '0' && *p <= '9')
            ++p;
        if (p == exponent)
            return false;
    }
    return p == e;
}
}  // namespace

double DxfPlainGroups::real(const char *text, size_t size)
{
    const char *const end = text + size;
    if (plainDecimal(text, end)) {
        // Correctly rounded, as the stream's own conversion is.
        const char *from = *text == '+' ? text + 1 : text;
        double value = 0;
        const auto r = std::from_chars(from, end, value, std::chars_format::general);
        if (r.ec == std::errc() && r.ptr == end)
            return value;
    }
    // Anything else (commas, blanks, words, hexadecimal, a value out of
    // range) is read exactly as dxflib reads it.
    std::string s(text, size);
    std::replace(s.begin(), s.end(), ',', '.');
    std::istringstream in(s);
    double value = 0;
    in >> value;
    return value;
}
