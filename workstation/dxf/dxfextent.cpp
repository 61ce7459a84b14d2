#include "dxfextent.h"

#include <algorithm>

void DxfExtent::add(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    m_x0 = std::min(m_x0, x);
    m_x1 = std::max(m_x1, x);
    m_y0 = std::min(m_y0, y);
    m_y1 = std::max(m_y1, y);
}

void DxfExtent::addOnCircle(const DxfObj &o, double degrees)
{
    // Whole right angles exactly: cos(pi / 2) in double precision is not 0,
    // and a quarter point would stick out of the box by that remainder.
    static const double kCos[4] = {1, 0, -1, 0};
    if (std::fmod(degrees, 90) == 0 && std::fabs(degrees) < 1e9) {
        const int q = static_cast<int>(((static_cast<long long>(degrees / 90) % 4) + 4) % 4);
        add(o.cx + o.radius * kCos[q], o.cy + o.radius * kCos[(q + 3) % 4]);
        return;
    }
    const double a = degrees * M_PI / 180;
    add(o.cx + o.radius * std::cos(a), o.cy + o.radius * std::sin(a));
}

void DxfExtent::add(const DxfObj &o)
{
    switch (o.type) {
    case DxfObjType::Line:
        add(o.x1, o.y1);
        add(o.x2, o.y2);
        break;
    case DxfObjType::Point:
        add(o.x1, o.y1);
        break;
    case DxfObjType::Circle:
        add(o.cx - o.radius, o.cy - o.radius);
        add(o.cx + o.radius, o.cy + o.radius);
        break;
    case DxfObjType::Arc: {
        double sweep = std::fmod(o.angle2 - o.angle1, 360.0);
        if (sweep <= 0)
            sweep += 360;
        addOnCircle(o, o.angle1);
        addOnCircle(o, o.angle1 + sweep);
        // The quarter points the arc passes (four at most).
        double q = std::ceil(o.angle1 / 90) * 90;
        for (int k = 0; k < 4 && q < o.angle1 + sweep; ++k, q += 90)
            addOnCircle(o, q);
        break;
    }
    default:
        break;
    }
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
