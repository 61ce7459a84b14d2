#ifndef PROGRAMNUMBER_H
#define PROGRAMNUMBER_H

#include <QString>

// The numbers of program texts, read exactly as QString::toFloat(),
// QString::toDouble() and QString::toInt(ok, 10) read them (the same value, bit for bit, and the
// same ok), but without their cost for the plain spellings that fill
// programs: "12", "-3", "0.0375", "120.5". Every other spelling (spaces,
// "+", exponents, more than 15 digits, "inf") is handed to QString.
class ProgramNumber
{
public:
    static float toFloat(const QString &text, bool *ok);
    static double toDouble(const QString &text, bool *ok);
    static int toInt(const QString &text, bool *ok);
};

#endif
