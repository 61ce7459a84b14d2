#ifndef PROGRAMROW_H
#define PROGRAMROW_H

#include <QString>

#include <cstdint>

// One program row as it is stored and compiled: the function code (0 = no
// function) and the texts of Para1-Para4 and the remark, exactly as typed.
struct ProgramRow
{
    static constexpr int TextCount = 5;   // Para1, Para2, Para3, Para4, remark
    static constexpr int RemarkIndex = 4;

    uint16_t code = 0;
    QString texts[TextCount];

    bool operator==(const ProgramRow &other) const
    {
        if (code != other.code)
            return false;
        for (int i = 0; i < TextCount; ++i) {
            if (texts[i] != other.texts[i])
                return false;
        }
        return true;
    }
    bool operator!=(const ProgramRow &other) const { return !(*this == other); }
};

#endif
