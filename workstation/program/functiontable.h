#ifndef FUNCTIONTABLE_H
#define FUNCTIONTABLE_H

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The program language: one entry per function with its chooser position,
// display name, 16-bit code and the kinds of its four parameters. The table
// is static; every lookup goes through it, never through arithmetic on
// positions or codes.
class FunctionTable
{
public:
    enum class ParamKind { None, Integer, Real };
    using Kinds = std::array<ParamKind, 4>;

    // Positions 0-25 are offered by the chooser; 26 and 27 exist only here.
    static constexpr int ChooserCount = 26;
    static constexpr int PositionCount = 28;

    // Code of a chooser position. Returns false and leaves code unchanged
    // for a position outside 0-27.
    static bool codeOfPosition(int position, uint16_t &code);
    // Display name of a code (translated, context "QObject"); empty for a
    // code without a name.
    static QString nameOfCode(uint16_t code);
    // The 26 chooser texts of positions 0-25, "---" first.
    static QStringList chooserList();
    // Kinds of Para1-Para4. Returns false (and all None) for a code that is
    // not in the table.
    static bool kindsOfCode(uint16_t code, Kinds &kinds);

    // The chooser text of a position with its code in hexadecimal and
    // decimal, "Set Line Para (0x101, 257)"; what type-ahead matches against.
    static QString labelOfPosition(int position);
    // The chooser position of a code, or -1 for a code the chooser does not
    // offer.
    static int positionOfCode(uint16_t code);
    // The function an operator means by text: a name (any case), a label of
    // labelOfPosition(), a code in hexadecimal ("0x101") or decimal ("257"),
    // or a part of exactly one name ("sleep", "home para"). Blank text is
    // the empty function. Only functions the chooser offers are found.
    static bool codeOfText(const QString &text, uint16_t &code);
};

#endif
