#include "dxfextent.h"

#include <algorithm>
#include <cfloat>

namespace {
// Whole right angles exactly: cos(pi / 2) in double precision is not 0, and
// a quarter point would stick out of the box by that remainder.
constexpr double kQuarterCos[4] = {1, 0, -1, 0};
}  // namespace

bool DxfExtent::add(double x, double y)
{
    if (!(std::fabs(x) <= FLT_MAX) || !(std::fabs(y) <= FLT_MAX))
        return false;
    m_x0 = std::min(m_x0, x);
    m_x1 = std::max(m_x1, x);
    m_y0 = std::min(m_y0, y);
    m_y1 = std::max(m_y1, y);
    return true;
}

void DxfExtent::add(const DxfObj &o)
{
    // The object's own box first: it counts only when all of it can be
    // written.
    DxfExtent own;
    bool writable = true;
    const auto at = [&](double x, double y) { writable = own.add(x, y) && writable; };
    const auto onCircle = [&](double degrees) {
        if (std::fmod(degrees, 90) == 0 && std::fabs(degrees) < 1e9) {
            const int q = static_cast<int>(((static_cast<long long>(degrees / 90) % 4) + 4) % 4);
            at(o.cx + o.radius * kQuarterCos[q], o.cy + o.radius * kQuarterCos[(q + 3) % 4]);
            return;
        }
        const double a = degrees * M_PI / 180;
        at(o.cx + o.radius * std::cos(a), o.cy + o.radius * std::sin(a));
    };
    switch (o.type) {
    case DxfObjType::Line:
        at(o.x1, o.y1);
        at(o.x2, o.y2);
        break;
    case DxfObjType::Point:
        at(o.x1, o.y1);
        break;
    case DxfObjType::Circle:
        at(o.cx - o.radius, o.cy - o.radius);
        at(o.cx + o.radius, o.cy + o.radius);
        break;
    case DxfObjType::Arc: {
        if (!(std::fabs(o.angle1) <= FLT_MAX) || !(std::fabs(o.angle2) <= FLT_MAX))
            return;
        double sweep = std::fmod(o.angle2 - o.angle1, 360.0);
        if (sweep <= 0)
            sweep += 360;
        onCircle(o.angle1);
        onCircle(o.angle1 + sweep);
        // The quarter points the arc passes (four at most).
        double q = std::ceil(o.angle1 / 90) * 90;
        for (int k = 0; k < 4 && q < o.angle1 + sweep; ++k, q += 90)
            onCircle(q);
        break;
    }
    default:
        return;
    }
    if (!writable || own.isEmpty())
        return;
    add(own.m_x0, own.m_y0);
    add(own.m_x1, own.m_y1);
}

void DxfExtent::addCovering(const DxfObj &o)
{
    if (o.type != DxfObjType::Arc) {
        add(o);
        return;
    }
    DxfObj circle = o;
    circle.type = DxfObjType::Circle;
    add(circle);
}

QRectF DxfExtent::rect() const
{
    if (isEmpty())
        return QRectF();
    return QRectF(QPointF(m_x0, m_y0), QPointF(m_x1, m_y1));
}

double DxfExtent::size() const
{
    return isEmpty() ? 0 : std::max(m_x1 - m_x0, m_y1 - m_y0);
}
