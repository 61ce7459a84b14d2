#ifndef DXFPROCESS_H
#define DXFPROCESS_H

#include "dxfobj.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class DxfReader;
class DxfToTrx;

// One line for the operator about an import.
struct DxfImportMessage
{
    QString text;
    bool error = false;
};

// Drives one DXF import: read, order, convert, write.
class DxfProcess : public QObject
{
public:
    DxfProcess();
    ~DxfProcess() override;

    // The program file written for a drawing: ".dxf" (any case) replaced by
    // ".trx", any other name gets ".trx" appended.
    static QString outputPathFor(const QString &dxfPath);

    // Reads dxfPath, orders it, converts it with converter into trxPath
    // (overwriting it) and returns what the operator should be told. When the
    // drawing cannot be read nothing is written and the converter is not
    // touched.
    QVector<DxfImportMessage> importDrawing(const QString &dxfPath, const QString &trxPath,
                                            DxfToTrx *converter);

    // Rows of the program written by the last importDrawing(), or -1 when it
    // wrote none.
    int lastRowCount() const { return m_lastRowCount; }

    // Reads a drawing with a new reader (releasing the previous one) and
    // orders what it collected. False when the file could not be read.
    bool openDxf(const QString &path);
    // Why the last openDxf() failed, for the operator; empty when there is
    // nothing more to say than that the file could not be read.
    QString readError() const { return m_readError; }
    // A copy of the ordered objects of the last read; empty before any read.
    DxfObjList getQueue() const;
    // Entity kinds of the last read that were not imported, with their counts.
    QMap<QString, int> skippedKinds() const;
    // Empties the reader's lists.
    void clearLists();

    // The converter settings every import uses.
    static void applyImportSettings(DxfToTrx *converter);

private:
    DxfReader *m_reader = nullptr;
    int m_lastRowCount = -1;
    QString m_readError;
};

#endif
