#ifndef SETTINGSINFORCE_H
#define SETTINGSINFORCE_H

#include <QMap>
#include <QVector>

#include <cstdint>

// The rows whose settings are in force after a stretch of a program, fed
// one row at a time: the last "Set Line Para" and "Set Arc Para", the last
// "Set Single Para" and "Set Home Para" of each axis, and the outputs as
// the rows set them (the last "Local Output Op" of each output, the last
// "Ex Output Op" of each module and output). Repeating these rows, in row
// order, in front of a later row gives the controller the same settings
// and outputs a run from the first row would have there.
class SettingsInForce
{
public:
    // row is the row's index; p1 and p2 are its first two parameters read as
    // integers (as the compiler reads them). Rows of other functions are
    // ignored.
    void take(uint16_t code, int p1, int p2, int row);

    // Row indices, each list in row order.
    QVector<int> settingsRows() const;
    QVector<int> outputRows() const;
    // Both lists merged, in row order.
    QVector<int> rows() const;
    int size() const { return m_settings.size() + m_outputs.size(); }

private:
    QMap<int, int> m_settings;      // what the row sets -> its row
    QMap<qint64, int> m_outputs;
};

#endif
