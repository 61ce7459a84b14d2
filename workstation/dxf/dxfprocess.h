#ifndef DXFPROCESS_H
#define DXFPROCESS_H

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
    // (overwriting it) and returns what the operator should be told.
    QVector<DxfImportMessage> importDrawing(const QString &dxfPath, const QString &trxPath,
                                            DxfToTrx *converter);

private:
    DxfReader *m_reader = nullptr;
};

#endif
