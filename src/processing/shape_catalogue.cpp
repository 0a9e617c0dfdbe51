// The nine outlines of the Shape style. Each is stretched so that its bounds fill the picture,
// so only proportions matter: the rectangles are 356.525 × 350.771 path units with corners of
// 9 or 18, the star, the saw-edged disc and the seal are built from their vertices' radii and
// angles (measured anticlockwise with y pointing up, hence the minus sign on y).
#include "style_items.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// The rectangles, in the frame of the first outline's path text.
constexpr float kLeft = 123.20265f, kTop = 193.01963f, kRight = 479.728f, kBottom = 543.79076f;

// A quarter circle as a cubic Bézier: the control points lie this fraction of the radius from
// the ends (the value the first outline's path text uses).
constexpr float kArc = 4.96764f / 9.0f;

// The corners in outline order, each as (corner point, unit vector along the edge the outline
// arrives on, unit vector along the edge it leaves on): top-left, bottom-left, bottom-right,
// top-right (the outline runs anticlockwise on screen, as the path text does).
struct Corner {
    TkxPoint At;
    TkxPoint In;  // from the corner back along the arriving edge
    TkxPoint Out; // from the corner along the leaving edge
};

constexpr std::array<Corner, 4> kCorners{{
    {{kLeft, kTop}, {1, 0}, {0, 1}},
    {{kLeft, kBottom}, {0, -1}, {1, 0}},
    {{kRight, kBottom}, {-1, 0}, {0, -1}},
    {{kRight, kTop}, {0, 1}, {-1, 0}},
}};

TkxPoint Along(const Corner& c, float in, float out)
{
    return {c.At.X + c.In.X * in + c.Out.X * out, c.At.Y + c.In.Y * in + c.Out.Y * out};
}

enum class CornerKind { Round, Chamfer, Notch };

// A rectangle whose corners are rounded, cut, or notched at size r. The path text of the first
// outline is reproduced exactly by Round with r = 9.
TkxPathData Rectangle(CornerKind kind, float r)
{
    TkxPathData path;
    bool first = true;
    for (const Corner& c : kCorners) {
        const TkxPoint start = Along(c, r, 0);
        if (first)
            path.MoveTo(start);
        else
            path.LineTo(start);
        first = false;
        switch (kind) {
        case CornerKind::Round:
            path.CurveTo(Along(c, r - r * kArc, 0), Along(c, 0, r - r * kArc), Along(c, 0, r));
            break;
        case CornerKind::Chamfer:
            path.LineTo(Along(c, r / 2, r / 2));
            path.LineTo(Along(c, 0, r));
            break;
        case CornerKind::Notch:
            // Leave the edge r from the corner, go r/2 inward, cut the notch's inner corner
            // diagonally, and reach the other edge r from the corner.
            path.LineTo(Along(c, r, r / 2));
            path.LineTo(Along(c, r / 2, r));
            path.LineTo(Along(c, 0, r));
            break;
        }
    }
    path.LineTo(Along(kCorners[0], r, 0));
    path.ClosePath();
    return path;
}

TkxPoint Polar(double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return {float(radius * std::cos(a)), float(-radius * std::sin(a))};
}

// A closed outline alternating between two radii.
TkxPathData Star(int count, double outer, double outerStart, double inner, double innerStart)
{
    TkxPathData path;
    const double step = 360.0 / count;
    for (int k = 0; k < count; ++k) {
        const TkxPoint o = Polar(outer, outerStart + k * step);
        if (k == 0)
            path.MoveTo(o);
        else
            path.LineTo(o);
        path.LineTo(Polar(inner, innerStart + k * step));
    }
    path.ClosePath();
    return path;
}

std::array<TkxPathData, kShapeCount> BuildCatalogue()
{
    std::array<TkxPathData, kShapeCount> shapes;
    shapes[0].SetData(QStringLiteral(
        "M 132.2025,193.01963 C 127.23486,193.01963 123.20265,197.04831 123.20265,202.01949 "
        "L 123.20265,534.7909 C 123.20265,539.76208 127.23486,543.79076 132.2025,543.79076 "
        "L 470.72815,543.79076 C 475.69933,543.79076 479.728,539.76208 479.728,534.7909 "
        "L 479.728,202.01949 C 479.728,197.04831 475.69933,193.01963 470.72815,193.01963 "
        "L 132.2025,193.01963 z"));
    shapes[1] = Rectangle(CornerKind::Chamfer, 9);
    shapes[2] = Rectangle(CornerKind::Notch, 9);
    shapes[3] = Rectangle(CornerKind::Round, 18);
    shapes[4] = Rectangle(CornerKind::Chamfer, 18);
    shapes[5] = Rectangle(CornerKind::Notch, 18);
    shapes[6] = Star(6, 311.62, 0, 180.74, 30);
    shapes[7] = Star(24, 311.62, 0, 296.04, -0.5);
    shapes[8] = Star(12, 234.65, -22.76, 199.68, -8.56);
    return shapes;
}

} // namespace

const TkxPathData& ShapeOutline(int index)
{
    static const std::array<TkxPathData, kShapeCount> catalogue = BuildCatalogue();
    static const TkxPathData none;
    return index >= 0 && index < kShapeCount ? catalogue[std::size_t(index)] : none;
}
