#ifndef FIELDVALUE_H
#define FIELDVALUE_H

#include <QString>

#include <cstdint>

// What a numeric field of the device view holds, and so which texts it
// accepts. Every field of the view is read through FieldValue::read(); a
// text it refuses is never sent, and never as 0.
enum class FieldKind {
    Position,      // a target or centre position (any sign, may be 0)
    Distance,      // a length that must be above 0 (arc radius)
    Speed,         // above 0
    Acceleration,  // above 0 (acceleration, deceleration)
    Offset,        // homing back-off distance, 0 or more
    HomeDirection, // 1 or 2
    Int32,         // a signed 32-bit parameter
    UInt32,        // an unsigned 32-bit parameter
    Port,          // 1 to 65535
};

// The result of reading one field: the value when ok, otherwise the reason
// in operator words (already translated).
struct FieldValue
{
    bool ok = false;
    double value = 0.0;
    QString reason;

    // Reads `text` as a value of `kind`. The C locale's "12.5" is read; a
    // decimal comma ("12,5") is taken as a decimal point. Blanks around the
    // number are ignored. Refused: empty text, a sign alone, letters,
    // exponents, several separators, values outside the kind's range, and
    // reals beyond what a 32-bit float carries.
    static FieldValue read(const QString &text, FieldKind kind);

    // The largest magnitude accepted for a real field: far beyond any
    // machine's travel, well inside a 32-bit float.
    static constexpr double kRealLimit = 1.0e7;

    float toFloat() const { return float(value); }
    int32_t toInt32() const { return int32_t(value); }
    uint32_t toUInt32() const { return uint32_t(value); }
};

#endif
