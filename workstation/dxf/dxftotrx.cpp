#include "dxftotrx.h"

#include "dxfextent.h"
#include "programfunction.h"
#include "programrowstore.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

Q_LOGGING_CATEGORY(lcDxfToTrx, "trx.dxftotrx", QtWarningMsg)

#define DXFTOTRX_TRACE() \
    qCDebug(lcDxfToTrx).noquote() << QStringLiteral("[dxftotrx:%1:%2]").arg(QLatin1String(__func__)).arg(__LINE__)

namespace {
// Program function codes written by the converter.
constexpr int code(ProgramFunction function)
{
    return functionCode(function);
}
constexpr int kSetSinglePara = code(ProgramFunction::SetSinglePara);
constexpr int kSetLinePara = code(ProgramFunction::SetLinePara);
constexpr int kSetArcPara = code(ProgramFunction::SetArcPara);
constexpr int kStartSingleAbs = code(ProgramFunction::StartSingleAbs);
constexpr int kStart2LineInter = code(ProgramFunction::Start2LineInter);
constexpr int kStart2ArcCw = code(ProgramFunction::Start2ArcCW);
constexpr int kStart2ArcCcw = code(ProgramFunction::Start2ArcCCW);
constexpr int kWaitAxisDone = code(ProgramFunction::WaitAxisDone);

// Axis masks of "Start Single Abs": Z alone, or X and Y.
constexpr int kMaskZ = 4;
constexpr int kMaskXY = 3;

inline bool near(float a, float b)
{
    return std::fabs(a - b) < kDxfPointTolerance;
}

void appendInt(QByteArray &out, long long v)
{
    char buf[24];
    char *p = buf + sizeof buf;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v)
                                    : static_cast<unsigned long long>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (negative)
        *--p = '-';
    out.append(p, static_cast<int>(buf + sizeof buf - p));
}

// v (finite, not zero, a float widened) in six-digit general notation,
// exactly as QString::number(v, 'g', 6) writes it: the shorter of fixed and
// exponent form with trailing zeros dropped, at least two exponent digits,
// and a value halfway between two six-digit numbers rounded away from zero
// (the standard library's formatting would round such a tie to even).
void appendGeneral6(QByteArray &out, double v)
{
    const double a = std::fabs(v);
    // Seventeen significant digits, correctly rounded: enough to see where
    // the value lies against the sixth digit, except right at a half.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 16);
    char digits[17];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 16);
    int exponent = 0;
    std::from_chars(sci + 19 + (sci[19] == '+' ? 1 : 0), r.ptr, exponent);

    bool up = digits[6] > '5';
    if (digits[6] == '5') {
        up = std::any_of(digits + 7, digits + 17, [](char c) { return c != '0'; });
        if (!up) {
            // A half within seventeen digits: every digit of the value
            // decides (a float has at most 112 significant decimal digits).
            char exact[160];
            std::to_chars(exact, exact + sizeof exact, a, std::chars_format::scientific, 120);
            up = exact[7] >= '5';
        }
    }
    if (up) {
        int k = 5;
        while (k >= 0 && digits[k] == '9')
            digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    int last = 5;
    while (last > 0 && digits[last] == '0')
        --last;

    char text[32];
    char *p = text;
    if (v < 0)
        *p++ = '-';
    if (exponent < -4 || exponent >= 6) {
        *p++ = digits[0];
        if (last > 0) {
            *p++ = '.';
            for (int k = 1; k <= last; ++k)
                *p++ = digits[k];
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int e = std::abs(exponent);
        if (e < 10)
            *p++ = '0';
        p = std::to_chars(p, text + sizeof text, e).ptr;
    } else if (exponent >= 0) {
        for (int k = 0; k <= exponent; ++k)
            *p++ = digits[k];
        if (last > exponent) {
            *p++ = '.';
            for (int k = exponent + 1; k <= last; ++k)
                *p++ = digits[k];
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int k = exponent; k < -1; ++k)
            *p++ = '0';
        for (int k = 0; k <= last; ++k)
            *p++ = digits[k];
    }
    out.append(text, static_cast<int>(p - text));
}

void appendReal(QByteArray &out, float value);

// Six significant digits move a value by up to half a unit of the sixth
// digit; beyond a magnitude of 1000 that may exceed this, and a coordinate
// then takes more digits.
constexpr double kCoordinateSlack = kDxfPointTolerance / 2;

// Arc ends worked out with the controller's pi leave a remainder where the
// drawing has a zero: up to 1.3 millionths of the radius (at 360 degrees),
// and rotated blocks leave less. A coordinate within this share of the
// drawing's size from zero is written as 0: no more than six significant
// digits already round a coordinate as large as the drawing by. Never one
// further from zero than kCoordinateSlack, which is what the import allows
// any coordinate to move by.
constexpr double kZeroShare = 5e-6;

void appendCoordinate(QByteArray &out, float value)
{
    const double v = value;
    // Below 1000 six significant digits are within 0.0005 of any value.
    if (!(std::fabs(v) >= 1000) || !std::isfinite(v)) {
        appendReal(out, value);
        return;
    }
    const int from = out.size();
    appendReal(out, value);
    if (std::fabs(std::strtod(out.constData() + from, nullptr) - v) <= kCoordinateSlack)
        return;
    for (int digits = 7; digits <= 9; ++digits) {
        const QByteArray text = QByteArray::number(v, 'g', digits);
        if (digits == 9 || std::fabs(text.toDouble() - v) <= kCoordinateSlack) {
            out.truncate(from);
            out.append(text);
            return;
        }
    }
}

void appendReal(QByteArray &out, float value)
{
    const double v = value;
    // Whole numbers below a million print as plain integers in six-digit
    // general notation; they are most of what a program holds, so they skip
    // the general formatter. Negative zero goes the general way.
    if (v == std::trunc(v) && std::fabs(v) < 1e6 && !(v == 0 && std::signbit(v))) {
        appendInt(out, static_cast<long long>(v));
        return;
    }
    if (!std::isfinite(v) || v == 0) {
        out.append(QString::number(v, 'g', 6).toLatin1());
        return;
    }
    appendGeneral6(out, v);
}
}  // namespace

// Collects program rows: "code;p1;p2;p3;p4;p5;" and CR LF each. The bytes
// gather in a buffer that goes out to a file of its own (beside the
// program) whenever it holds a good share; the rows may also be kept as a
// row store for the editor. Every X/Y position the rows move to widens the
// extent.
class DxfToTrx::RowWriter
{
public:
    // Buffered bytes that go to the body file at once.
    static constexpr int kSpillBytes = 256 << 10;

    QByteArray bytes;
    int rows = 0;
    int rowStart = 0;
    // Where the rows beyond the buffer went; none while they all fit.
    std::unique_ptr<QTemporaryFile> body;
    QString bodyFolder;
    bool failed = false;
    // Rows kept for the editor while there are no more than keepLimit.
    std::unique_ptr<ProgramRowStore> kept;
    int keepLimit = 0;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;

    RowWriter &code(int c)
    {
        rowStart = bytes.size();
        appendInt(bytes, c);
        bytes.append(';');
        return *this;
    }
    RowWriter &i(int v)
    {
        appendInt(bytes, v);
        bytes.append(';');
        return *this;
    }
    RowWriter &r(float v)
    {
        appendReal(bytes, v);
        bytes.append(';');
        return *this;
    }
    // A coordinate (see formatCoordinate()).
    RowWriter &c(float v)
    {
        appendCoordinate(bytes, v);
        bytes.append(';');
        return *this;
    }
    // Ends the row after the given number of empty fields.
    void end(int emptyFields)
    {
        bytes.append(emptyFields, ';');
        if (kept)
            keep();
        bytes.append("\r\n", 2);
        ++rows;
    }
    void reach(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }

    void wait() { code(kWaitAxisDone).i(0).i(1).i(2).end(2); }
    void zTo(float z)
    {
        code(kStartSingleAbs).i(kMaskZ).r(0).r(0).r(z).end(1);
        wait();
    }
    void goTo(float x, float y, float z)
    {
        code(kStartSingleAbs).i(kMaskXY).c(x).c(y).c(z).end(1);
        reach(x, y);
        wait();
    }
    // Z alone to the travel height, X and Y alone over the start, Z alone to
    // the work height (whichever of the two heights is the higher).
    void approach(float x, float y, float z, float travel, float work)
    {
        zTo(travel);
        goTo(x, y, z);
        zTo(work);
    }

    // Sends the buffer to the body file once it holds enough.
    void spillIfFull()
    {
        if (bytes.size() >= kSpillBytes)
            spill();
    }
    void spill()
    {
        if (failed || bytes.isEmpty())
            return;
        if (!body) {
            body = std::make_unique<QTemporaryFile>(bodyFolder + QLatin1String("/.dxf-rows-XXXXXX"));
            if (!body->open()) {
                DXFTOTRX_TRACE() << "cannot write rows beside the program" << body->errorString();
                failed = true;
                return;
            }
        }
        if (body->write(bytes) != bytes.size()) {
            DXFTOTRX_TRACE() << "cannot write rows" << body->errorString();
            failed = true;
        }
        bytes.resize(0);
    }

private:
    // The row just ended (from rowStart, without its line end) into the
    // store, split as a program file's reader splits it.
    void keep()
    {
        if (rows >= keepLimit) {
            kept.reset();
            return;
        }
        const char *p = bytes.constData() + rowStart;
        const char *end = bytes.constData() + bytes.size();
        const char *fields[ProgramRow::TextCount + 1] = {};
        int lengths[ProgramRow::TextCount + 1] = {};
        for (int f = 0; f <= ProgramRow::TextCount; ++f) {
            const char *semi = static_cast<const char *>(std::memchr(p, ';', static_cast<size_t>(end - p)));
            const char *fieldEnd = semi ? semi : end;
            fields[f] = p;
            lengths[f] = static_cast<int>(fieldEnd - p);
            p = semi ? semi + 1 : end;
        }
        int code = 0;
        for (int k = 0; k < lengths[0]; ++k)
            code = code * 10 + (fields[0][k] - '0');
        kept->appendUtf8(static_cast<uint16_t>(code), fields + 1, lengths + 1);
    }
};

DxfToTrx::DxfToTrx() = default;
DxfToTrx::~DxfToTrx() = default;

void DxfToTrx::setFilePath(const QString &path)
{
    m_filePath = path;
}

void DxfToTrx::setObjList(const DxfObjList &objs)
{
    m_objList = objs;
}

void DxfToTrx::setAxisPara(int axis, float speed, float acc, float dec)
{
    if (axis < 0 || axis > 2)
        return;
    m_axisSpeed[axis] = speed;
    m_axisAcc[axis] = acc;
    m_axisDec[axis] = dec;
}

void DxfToTrx::setLinePara(float speed, float acc, float dec)
{
    m_lineSpeed = speed;
    m_lineAcc = acc;
    m_lineDec = dec;
}

void DxfToTrx::setArcPara(int axes, float speed, float acc, float dec)
{
    m_arcAxes = static_cast<float>(axes);
    m_arcSpeed = speed;
    m_arcAcc = acc;
    m_arcDec = dec;
}

void DxfToTrx::setFollowPath(bool follow)
{
    m_followPath = follow;
}

void DxfToTrx::setZPara(float travel, float work)
{
    m_zTravel = travel;
    m_zWork = work;
}

QString DxfToTrx::formatCoordinate(float value)
{
    QByteArray out;
    appendCoordinate(out, value);
    return QString::fromLatin1(out);
}

void DxfToTrx::setShift(double dx, double dy)
{
    m_shiftX = dx;
    m_shiftY = dy;
}

void DxfToTrx::setDrawingSize(double size)
{
    // Not a number or nothing at all: a drawing of one unit.
    m_zeroBelow = std::min(kCoordinateSlack, kZeroShare * (size > 1 ? size : 1));
}

float DxfToTrx::coordinate(double v) const
{
    const float f = toSingle(v);
    return std::fabs(f) <= m_zeroBelow ? 0.0f : f;
}

QString DxfToTrx::formatReal(float value)
{
    QByteArray out;
    appendReal(out, value);
    return QString::fromLatin1(out);
}

bool DxfToTrx::isConvertible(const DxfObj &o)
{
    const auto ok = [](double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; };
    switch (o.type) {
    case DxfObjType::Line:
        return ok(o.x1) && ok(o.y1) && ok(o.z1) && ok(o.x2) && ok(o.y2) && ok(o.z2);
    case DxfObjType::Circle:
        return ok(o.cx) && ok(o.cy) && ok(o.cz) && ok(o.radius) && ok(o.cx + o.radius);
    case DxfObjType::Arc: {
        if (!(ok(o.cx) && ok(o.cy) && ok(o.radius) && ok(o.angle1) && ok(o.angle2)))
            return false;
        const QPointF s = pointOnArc(o.cx, o.cy, o.angle1, o.radius);
        const QPointF e = pointOnArc(o.cx, o.cy, o.angle2, o.radius);
        return ok(s.x()) && ok(s.y()) && ok(e.x()) && ok(e.y());
    }
    case DxfObjType::Point:
        return ok(o.x1) && ok(o.y1) && ok(o.z1);
    default:
        return true;  // writes no rows at all
    }
}

void DxfToTrx::writeObject(RowWriter &out, const DxfObj &object, Position &pos) const
{
    DxfObj moved;
    if (m_shiftX != 0 || m_shiftY != 0) {
        moved = object;
        moved.x1 += m_shiftX;
        moved.y1 += m_shiftY;
        moved.x2 += m_shiftX;
        moved.y2 += m_shiftY;
        moved.cx += m_shiftX;
        moved.cy += m_shiftY;
    }
    const DxfObj &o = m_shiftX != 0 || m_shiftY != 0 ? moved : object;
    switch (o.type) {
    case DxfObjType::Line: {
        const float sx = coordinate(o.x1), sy = coordinate(o.y1), sz = coordinate(o.z1);
        const float ex = coordinate(o.x2), ey = coordinate(o.y2), ez = coordinate(o.z2);
        if (!(pos.toolDown && near(sx, pos.x) && near(sy, pos.y) && near(sz, pos.z)))
            out.approach(sx, sy, sz, m_zTravel, m_zWork);
        out.code(kStart2LineInter).i(kMaskXY).c(ex).c(ey).c(ez).end(1);
        out.reach(ex, ey);
        out.wait();
        pos = {ex, ey, ez, true};
        break;
    }
    case DxfObjType::Circle: {
        // The start is the point at angle zero, summed before narrowing.
        const float sx = coordinate(o.cx + o.radius), sy = coordinate(o.cy), sz = coordinate(o.cz);
        const float cx = coordinate(o.cx), cy = coordinate(o.cy);
        const bool meets = pos.toolDown && near(sx, pos.x) && near(sy, pos.y) && near(sz, pos.z);
        if (!meets)
            out.approach(sx, sy, sz, m_zTravel, m_zWork);
        // Following the path, a circle runs the way it was placed; otherwise
        // counter-clockwise when it continues a cut, clockwise when approached.
        const bool cw = m_followPath ? o.runsClockwise() : !meets;
        out.code(cw ? kStart2ArcCw : kStart2ArcCcw).c(sx).c(sy).c(cx).c(cy).end(1);
        const double r = std::hypot(double(sx) - cx, double(sy) - cy);
        out.reach(cx - r, cy - r);
        out.reach(cx + r, cy + r);
        out.wait();
        pos = {sx, sy, sz, true};
        break;
    }
    case DxfObjType::Arc: {
        // An arc is cut in its own direction, approached at its own start
        // when the path arrives at its other end; with the path followed it
        // is cut the way it was placed, clockwise or not.
        const bool cw = m_followPath ? o.runsClockwise() : (o.flags & DxfObj::kArcClockwise) != 0;
        const QPointF s = pointOnArc(o.cx, o.cy, cw ? o.angle2 : o.angle1, o.radius);
        const QPointF e = pointOnArc(o.cx, o.cy, cw ? o.angle1 : o.angle2, o.radius);
        const float sx = coordinate(s.x()), sy = coordinate(s.y());
        const float ex = coordinate(e.x()), ey = coordinate(e.y());
        if (!(pos.toolDown && near(sx, pos.x) && near(sy, pos.y)))
            out.approach(sx, sy, 0, m_zTravel, m_zWork);
        out.code(cw ? kStart2ArcCw : kStart2ArcCcw)
            .c(ex)
            .c(ey)
            .c(coordinate(o.cx))
            .c(coordinate(o.cy))
            .end(1);
        reachArc(out, sx, sy, ex, ey, coordinate(o.cx), coordinate(o.cy), cw);
        out.wait();
        pos = {ex, ey, 0, true};
        break;
    }
    case DxfObjType::Point: {
        const float x = coordinate(o.x1), y = coordinate(o.y1), z = coordinate(o.z1);
        // Approached like every other start (Z alone to the travel height,
        // X and Y alone over the point, Z alone to the work height), then
        // Z alone back to the travel height: the tool never moves sideways
        // at the work height, whichever way the heights say is up.
        out.approach(x, y, z, m_zTravel, m_zWork);
        out.zTo(m_zTravel);
        // Nothing continues from a point: whatever follows is approached anew.
        pos = {x, y, z, false};
        break;
    }
    default:
        break;
    }
}

void DxfToTrx::reachArc(RowWriter &out, float sx, float sy, float ex, float ey, float cx, float cy,
                        bool clockwise)
{
    // The arc's ends and the quarter points of the circle it passes; an arc
    // whose ends coincide runs the whole circle.
    const double r = std::hypot(double(sx) - cx, double(sy) - cy);
    out.reach(sx, sy);
    out.reach(ex, ey);
    double from = std::atan2(double(sy) - cy, double(sx) - cx);
    double to = std::atan2(double(ey) - cy, double(ex) - cx);
    if (clockwise)
        std::swap(from, to);
    double sweep = to - from;
    while (sweep <= 0)
        sweep += 2 * M_PI;
    if (sx == ex && sy == ey)
        sweep = 2 * M_PI;
    for (int k = static_cast<int>(std::ceil(from / (M_PI / 2))); k * (M_PI / 2) <= from + sweep; ++k) {
        const double a = k * (M_PI / 2);
        out.reach(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

int DxfToTrx::runParse()
{
    DxfExtent extent;
    for (const DxfObj &o : qAsConst(m_objList))
        extent.add(o);
    setDrawingSize(extent.size());
    beginRows(m_objList.size());
    appendObjects(m_objList.constData(), m_objList.size());
    const int rows = finishRows();
    if (rows >= 0)
        m_objList.clear();
    return rows;
}

void DxfToTrx::beginRows(int expectedObjects)
{
    m_rows = std::make_unique<RowWriter>();
    m_keptRows.reset();
    RowWriter &out = *m_rows;
    out.bodyFolder = QFileInfo(m_filePath).absolutePath();
    const qint64 bytes = 1024 + 64 * static_cast<qint64>(std::max(0, expectedObjects));
    out.bytes.reserve(static_cast<int>(std::min<qint64>(bytes, RowWriter::kSpillBytes + 4096)));
    if (m_keepRows > 0) {
        out.kept = std::make_unique<ProgramRowStore>();
        out.keepLimit = m_keepRows;
    }
    for (int axis = 0; axis < 3; ++axis) {
        out.code(kSetSinglePara)
            .i(axis)
            .r(m_axisSpeed[axis])
            .r(m_axisAcc[axis])
            .r(m_axisDec[axis])
            .end(1);
    }
    out.code(kSetLinePara).r(m_lineSpeed).r(m_lineAcc).r(m_lineDec).end(2);
    out.code(kSetArcPara)
        .i(static_cast<int>(m_arcAxes))
        .r(m_arcSpeed)
        .r(m_arcAcc)
        .r(m_arcDec)
        .end(1);
    out.zTo(m_zTravel);

    // The opening rows lift the tool, so the first object is always
    // approached, even one that starts where the last conversion ended.
    m_pos = Position{m_lastX, m_lastY, m_lastZ, false};
}

void DxfToTrx::appendObjects(const DxfObj *objs, int count)
{
    if (!m_rows)
        beginRows();
    RowWriter &out = *m_rows;
    for (int k = 0; k < count; ++k) {
        writeObject(out, objs[k], m_pos);
        out.spillIfFull();
    }
}

int DxfToTrx::endRows()
{
    if (!m_rows)
        beginRows();
    RowWriter &out = *m_rows;
    out.zTo(m_zTravel);
    out.goTo(0, 0, 0);
    if (out.body)
        out.spill();
    return out.failed ? -1 : out.rows;
}

QRectF DxfToTrx::movesExtent() const
{
    if (!m_rows || !(m_rows->minX <= m_rows->maxX))
        return QRectF();
    return QRectF(QPointF(m_rows->minX, m_rows->minY), QPointF(m_rows->maxX, m_rows->maxY));
}

bool DxfToTrx::commitRows()
{
    const std::unique_ptr<RowWriter> rows = std::move(m_rows);
    if (!rows || rows->failed)
        return false;
    RowWriter &out = *rows;

    // The header, then the rows that went to the body file, then those
    // still buffered. The program replaces the old file only once it is
    // complete: a failed write leaves no half file.
    QByteArray header = "row;";
    appendInt(header, out.rows);
    header.append(";device;TRX7150\r\n");

    QSaveFile file(m_filePath);
    file.setDirectWriteFallback(true);
    bool ok = file.open(QIODevice::WriteOnly) && file.write(header) == header.size();
    if (ok && out.body) {
        ok = out.body->flush() && out.body->seek(0);
        QByteArray piece;
        while (ok && !out.body->atEnd()) {
            piece = out.body->read(RowWriter::kSpillBytes);
            ok = !piece.isEmpty() && file.write(piece) == piece.size();
        }
        out.body.reset();
    }
    ok = ok && file.write(out.bytes) == out.bytes.size() && file.commit();
    if (!ok) {
        DXFTOTRX_TRACE() << "DxfToTrx Open File Failed" << m_filePath << file.errorString();
        return false;
    }
    DXFTOTRX_TRACE() << "wrote" << out.rows << "rows to" << m_filePath;
    m_keptRows = std::move(out.kept);

    m_lastX = m_pos.x;
    m_lastY = m_pos.y;
    m_lastZ = m_pos.z;
    return true;
}

void DxfToTrx::discardRows()
{
    m_rows.reset();
}

int DxfToTrx::finishRows()
{
    const int rows = endRows();
    if (rows < 0 || !commitRows()) {
        m_rows.reset();
        return -1;
    }
    return rows;
}

void DxfToTrx::setKeepRows(int maxRows)
{
    m_keepRows = std::max(0, maxRows);
}

bool DxfToTrx::hasKeptRows() const
{
    return m_keptRows != nullptr;
}

ProgramRowStore DxfToTrx::takeKeptRows()
{
    ProgramRowStore rows;
    if (m_keptRows) {
        rows = std::move(*m_keptRows);
        m_keptRows.reset();
    }
    return rows;
}
