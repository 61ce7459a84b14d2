#ifndef ROWVECTORSOURCE_H
#define ROWVECTORSOURCE_H

#include "programrowsource.h"

#include <QVector>

// The rows of a vector as a row source; the vector must outlive it.
class RowVectorSource : public ProgramRowSource
{
public:
    explicit RowVectorSource(const QVector<ProgramRow> &rows) : m_rows(&rows) {}
    RowVectorSource(const RowVectorSource &) = delete;
    RowVectorSource &operator=(const RowVectorSource &) = delete;

    int rowCount() const override { return m_rows->size(); }
    ProgramRow rowAt(int row) const override { return m_rows->at(row); }
    // A source holding a shared copy of the vector (the rows themselves are
    // copied only when the vector is changed afterwards).
    std::shared_ptr<const ProgramRowSource> frozen() const override
    {
        return std::shared_ptr<const ProgramRowSource>(new RowVectorSource(*m_rows, Owning{}));
    }

private:
    struct Owning
    {
    };
    RowVectorSource(const QVector<ProgramRow> &rows, Owning) : m_own(rows), m_rows(&m_own) {}

    const QVector<ProgramRow> m_own;
    const QVector<ProgramRow> *m_rows;
};

#endif
