#include "programnumber.h"

#include <cstdint>

namespace {

// Powers of ten a double holds exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "[-]digits[.digits]" with at most 15 digits in all: the digits make an
// integer a double holds exactly, and dividing it by an exact power of ten
// rounds once, to the nearest double, as any correct reading of the text
// does. False for every other spelling.
bool plainDecimal(const QString &text, double *value)
{
    const QChar *p = text.constData();
    const int n = text.size();
    int i = 0;
    const bool negative = n > 0 && p[0] == QLatin1Char('-');
    if (negative)
        ++i;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1;   // digits after the point; -1 without a point
    for (; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0 && digits > 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15 || fraction == 0)
        return false;
    const double magnitude = fraction > 0 ? double(mantissa) / kExactTens[fraction] : double(mantissa);
    *value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

float ProgramNumber::toFloat(const QString &text, bool *ok)
{
    double value = 0;
    if (!plainDecimal(text, &value))
        return text.toFloat(ok);
    // At most 15 digits: never beyond a float's range, and never so small
    // (1e-15 at least) that it would become 0.
    if (ok)
        *ok = true;
    return float(value);
}

double ProgramNumber::toDouble(const QString &text, bool *ok)
{
    double value = 0;
    if (!plainDecimal(text, &value))
        return text.toDouble(ok);
    if (ok)
        *ok = true;
    return value;
}

int ProgramNumber::toInt(const QString &text, bool *ok)
{
    const QChar *p = text.constData();
    const int n = text.size();
    const int first = n > 0 && p[0] == QLatin1Char('-') ? 1 : 0;
    // Nine digits always fit an int.
    if (n - first < 1 || n - first > 9)
        return text.toInt(ok, 10);
    int value = 0;
    for (int i = first; i < n; ++i) {
        const ushort c = p[i].unicode();
        if (c < '0' || c > '9')
            return text.toInt(ok, 10);
        value = value * 10 + (c - '0');
    }
    if (ok)
        *ok = true;
    return first ? -value : value;
}
