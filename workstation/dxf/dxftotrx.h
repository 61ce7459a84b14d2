#ifndef DXFTOTRX_H
#define DXFTOTRX_H

#include "dxfobj.h"

#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>

class ProgramRowStore;
class QByteArray;

// Writes ordered drawing objects as a motion program file: the parameter rows,
// then each object, then a lift and a return to the X/Y origin. An object is
// approached (Z alone to the travel height, X and Y alone over its start, Z
// alone to the work height) unless the tool is down at its start already; a
// point is approached and the tool lifted again. The heights are the
// converter's inputs (setZPara()); the travel height may lie below the work
// height where +Z points down.
class DxfToTrx : public QObject
{
public:
    DxfToTrx();
    ~DxfToTrx() override;

    void setFilePath(const QString &path);
    void setObjList(const DxfObjList &objs);
    void setAxisPara(int axis, float speed, float acc, float dec);
    void setLinePara(float speed, float acc, float dec);
    void setArcPara(int axes, float speed, float acc, float dec);
    // The heights the tool travels at (clear of the work) and cuts at.
    void setZPara(float travel, float work);
    // Off (the default): an arc is cut in its own direction, so one that
    // the ordering placed the other way round is approached at its own
    // start. On: arcs are cut the way they were placed, clockwise ones as
    // "Start 2Arc CW", so a contour runs round without a lift.
    void setFollowPath(bool follow);
    // Moves every object by (dx, dy) as it is written (the placement).
    void setShift(double dx, double dy);
    // The size of the drawing (the larger side of the box its path covers).
    // A coordinate no further from zero than 5e-6 times the size (a size
    // below 1 counts as 1), and never further than half the point
    // tolerance, is written as 0: such a value is what rounding leaves of a
    // zero (arc ends worked out with the controller's pi, rotated blocks).
    // Until it is set a drawing counts as one unit in size; runParse()
    // takes the size of its object list.
    void setDrawingSize(double size);

    // Writes the program file for the object list, replacing any file at the
    // path. Returns the number of program rows written, or -1 when the file
    // could not be written; then the file, the object list and the tool
    // position are left as they were.
    int runParse();

    // The same conversion in pieces, for objects that arrive while they are
    // still being ordered: beginRows(), appendObjects() as often as needed
    // (the objects in cutting order), then finishRows(), which writes the
    // file and returns what runParse() returns. The object list is not used.
    // expectedObjects, when known, sizes the first buffer.
    //
    // Rows do not pile up in memory: beyond a megabyte they go to a file of
    // their own in the program's folder, removed again once the program is
    // written or given up.
    void beginRows(int expectedObjects = 0);
    void appendObjects(const DxfObj *objs, int count);
    int finishRows();
    // finishRows() in two steps, so that the program can be looked at
    // before it replaces anything: endRows() adds the closing rows and
    // returns how many rows the program has (-1 when its rows could not be
    // written aside), movesExtent() then tells where it moves the tool;
    // commitRows() writes the file (false when it could not), discardRows()
    // drops the rows and leaves the file as it was.
    int endRows();
    QRectF movesExtent() const;
    bool commitRows();
    void discardRows();

    // Keeps the rows of the next conversions, as long as there are no more
    // than maxRows of them, for takeKeptRows() (0, the default: none kept).
    void setKeepRows(int maxRows);
    // True when the last program written had its rows kept.
    bool hasKeptRows() const;
    // The rows of the last program written, as its file holds them; empty
    // when they were not kept. They are handed over once.
    ProgramRowStore takeKeptRows();

    // True when every number the object's rows carry is a finite float; an
    // object with a coordinate that is not a number, infinite or beyond the
    // float range would give rows no controller can run.
    static bool isConvertible(const DxfObj &o);

    // A real value as program files carry it: the float widened to double,
    // six significant digits (as QString::number(v, 'g', 6)).
    static QString formatReal(float value);
    // A coordinate as the import writes it: six significant digits where
    // they keep the value within half the point tolerance, otherwise the
    // fewest of seven to nine that do (nine give back the float itself).
    static QString formatCoordinate(float value);

private:
    // Where the rows written so far leave the tool; an object continues the
    // path without an approach only while the tool is down (after a plunge
    // or a cut) at its start.
    struct Position
    {
        float x = 0, y = 0, z = 0;
        bool toolDown = false;
    };
    class RowWriter;

    void writeObject(RowWriter &out, const DxfObj &o, Position &pos) const;
    // A coordinate as written: narrowed to float, 0 when it is within the
    // drawing's rounding of zero (see setDrawingSize()).
    float coordinate(double v) const;
    static void reachArc(RowWriter &out, float sx, float sy, float ex, float ey, float cx, float cy,
                         bool clockwise);

    // Rows of the conversion under way, and where they leave the tool.
    std::unique_ptr<RowWriter> m_rows;
    int m_keepRows = 0;
    std::unique_ptr<ProgramRowStore> m_keptRows;
    Position m_pos;

    DxfObjList m_objList;
    float m_axisSpeed[3] = {0, 0, 0};
    float m_axisAcc[3] = {0, 0, 0};
    float m_axisDec[3] = {0, 0, 0};
    float m_lineSpeed = 0, m_lineAcc = 0, m_lineDec = 0;
    float m_arcAxes = 0;
    float m_arcSpeed = 0, m_arcAcc = 0, m_arcDec = 0;
    float m_zTravel = 0;
    float m_zWork = 0;
    QString m_filePath;
    float m_lastX = 0, m_lastY = 0, m_lastZ = 0;
    bool m_followPath = false;
    double m_shiftX = 0, m_shiftY = 0;
    double m_zeroBelow = 1e-6;
};

#endif
