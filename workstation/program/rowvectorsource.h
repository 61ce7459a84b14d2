#ifndef ROWVECTORSOURCE_H
#define ROWVECTORSOURCE_H

#include "programrowsource.h"

#include <QVector>

// The rows of a vector as a row source; the vector must outlive it.
class RowVectorSource : public ProgramRowSource
{
public:
    explicit RowVectorSource(const QVector<ProgramRow> &rows) : m_rows(&rows) {}
    int rowCount() const override { return m_rows->size(); }
    ProgramRow rowAt(int row) const override { return m_rows->at(row); }

private:
    const QVector<ProgramRow> *m_rows;
};

#endif
