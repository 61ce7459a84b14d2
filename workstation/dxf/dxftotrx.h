#ifndef DXFTOTRX_H
#define DXFTOTRX_H

#include <QObject>

// Writes ordered drawing objects as a motion program file.
class DxfToTrx : public QObject
{
public:
    DxfToTrx();
    ~DxfToTrx() override;
};

#endif
