#include "dxfprocess.h"
#include "dxftotrx.h"

// Temporary bodies; replaced by the DXF import implementation.
DxfProcess::DxfProcess() = default;
DxfProcess::~DxfProcess() = default;
QString DxfProcess::outputPathFor(const QString &dxfPath) { return dxfPath + ".trx"; }
QVector<DxfImportMessage> DxfProcess::importDrawing(const QString &, const QString &, DxfToTrx *)
{
    return {};
}
DxfToTrx::DxfToTrx() = default;
DxfToTrx::~DxfToTrx() = default;
