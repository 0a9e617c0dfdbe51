#include "placement.h"

#include "geometry.h"
#include "render_stop.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

bool TkxPlacement::SetMode(int mode)
{
    if (mode == FMode)
        return false;
    FMode = mode;
    return true;
}

bool TkxPlacement::SetAlign(int align)
{
    if (align == FAlign)
        return false;
    FAlign = align;
    return true;
}

bool TkxPlacement::SetAngle(float degrees)
{
    // Compared bit for bit in effect: a NaN never equals itself, but the reader refuses NaNs.
    if (degrees == FAngle)
        return false;
    FAngle = degrees;
    return true;
}

void TkxPlacement::SetOffsetLimits(float maxX, float maxY, double shortEdge)
{
    // The value held stays: the box only clamps what it is given next.
    FOffsetX.Pixels.Max = maxX;
    FOffsetY.Pixels.Max = maxY;
    if (shortEdge > 0) {
        FShortEdge = shortEdge;
        FOffsetX.Percent.Max = float(double(maxX) / shortEdge * 100);
        FOffsetY.Percent.Max = float(double(maxY) / shortEdge * 100);
    }
}

void TkxPlacement::TakeOffsetLimits(const TkxPlacement& rendered)
{
    FOffsetX.Pixels.Max = rendered.FOffsetX.Pixels.Max;
    FOffsetY.Pixels.Max = rendered.FOffsetY.Pixels.Max;
    FOffsetX.Percent.Max = rendered.FOffsetX.Percent.Max;
    FOffsetY.Percent.Max = rendered.FOffsetY.Percent.Max;
    FShortEdge = rendered.FShortEdge;
}

void TkxPlacement::SavePixelLengths(float& offsetX, float& offsetY, float& hspace,
                                    float& vspace) const
{
    offsetX = FOffsetX.Pixels.Value;
    offsetY = FOffsetY.Pixels.Value;
    hspace = FHSpace.Pixels.Value;
    vspace = FVSpace.Pixels.Value;
}

bool TkxPlacement::LoadPixelLengths(float offsetX, float offsetY, float hspace, float vspace)
{
    bool changed = LengthsToPixels(KeyedLengths());
    changed |= FOffsetX.Pixels.Set(offsetX);
    changed |= FOffsetY.Pixels.Set(offsetY);
    changed |= FHSpace.Pixels.Set(hspace);
    changed |= FVSpace.Pixels.Set(vspace);
    return changed;
}

std::array<TkxKeyedLength, 4> TkxPlacement::KeyedLengths()
{
    return {{{"offset-x-percent", &FOffsetX},
             {"offset-y-percent", &FOffsetY},
             {"spacing-x-percent", &FHSpace},
             {"spacing-y-percent", &FVSpace}}};
}

void TkxPlacement::SaveLengthExtensions(TkxExtensionRecords& records) const
{
    SavePercentLengths(records, const_cast<TkxPlacement*>(this)->KeyedLengths());
}

bool TkxPlacement::LoadLengthExtension(const QByteArray& key, TkxValueReader& payload,
                                       bool& changed)
{
    return LoadPercentLength(key, payload, KeyedLengths(), changed);
}

namespace {

TkxRect MakeRect(double left, double top, double right, double bottom)
{
    return {float(left), float(top), float(right), float(bottom)};
}

double HalfMadeWhole(double size, TkxPivotHalving halving)
{
    return halving == TkxPivotHalving::RoundHalfEven ? std::nearbyint(size / 2)
                                                     : std::trunc(size / 2);
}

// T(−pivot) · R(−θ) · T(pivot) in the row-vector convention, worked out in double: the copy
// turns counter-clockwise on screen about the pivot for a positive angle.
TkxMatrix TurnAbout(double px, double py, double degrees)
{
    const double theta = -degrees * std::numbers::pi / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    TkxMatrix m;
    m.m11 = float(c);
    m.m12 = float(s);
    m.m21 = float(-s);
    m.m22 = float(c);
    m.m31 = float(-px * c + py * s + px);
    m.m32 = float(-px * s - py * c + py);
    return m;
}

void PlaceAtAnchor(const TkxPlacement& p, TkxCanvas& canvas, double W, double H, double w, double h,
                   TkxPivotHalving halving, const std::function<void(const TkxRect&)>& drawCopy)
{
    const int anchor = p.Align();
    if (anchor < 0 || anchor > 8)
        return;
    const double S = ShortEdgeOf(W, H);
    const double x = p.OffsetXLength().InPixels(S), y = p.OffsetYLength().InPixels(S);
    double left = x, top = y;
    switch (anchor % 3) {
    case 1:
        left = (W - w) / 2 + x;
        break;
    case 2:
        left = W - w - x;
        break;
    default:
        break;
    }
    switch (anchor / 3) {
    case 1:
        top = (H - h) / 2 + y;
        break;
    case 2:
        top = H - h - y;
        break;
    default:
        break;
    }
    const double angle = p.Angle();
    if (angle != 0 && std::isfinite(angle))
        canvas.SetMatrix(
            TurnAbout(left + HalfMadeWhole(w, halving), top + HalfMadeWhole(h, halving), angle));
    else
        canvas.SetMatrix(TkxMatrix::Identity());
    drawCopy(MakeRect(left, top, left + w, top + h));
    canvas.SetMatrix(TkxMatrix::Identity());
}

void PlaceInGrid(const TkxPlacement& p, TkxCanvas& canvas, double W, double H, double w, double h,
                 const std::function<void(const TkxRect&)>& drawCopy)
{
    const double S = ShortEdgeOf(W, H);
    const double px = w + p.HSpaceLength().InPixels(S);
    const double py = h + p.VSpaceLength().InPixels(S);
    // A pitch of at least one pixel bounds the grid by the bitmap's own size.
    if (!(px >= 1) || !(py >= 1))
        return;
    const std::int64_t nx = std::int64_t(std::trunc(W / px)) + 1;
    const std::int64_t ny = std::int64_t(std::trunc(H / py)) + 1;
    const double ox = (W - px * double(nx)) / 2;
    const double oy = (H - py * double(ny)) / 2;
    // A kind may draw a little beyond its box (a text's ink below its shifted box, an italic
    // overhang), so only copies that miss the bitmap by more than their own size are skipped.
    const auto misses = [](double at, double size, double extent) {
        return at + 2 * size <= 0 || at - size >= extent;
    };
    canvas.SetMatrix(TkxMatrix::Identity());
    std::int64_t drawn = 0;
    for (std::int64_t i = 0; i < nx; ++i) {
        const double x = ox + double(i) * px;
        if (misses(x, w, W))
            continue;
        for (std::int64_t j = 0; j < ny; ++j) {
            const double y = oy + double(j) * py;
            if (misses(y, h, H))
                continue;
            drawCopy(MakeRect(x, y, x + w, y + h));
            // A stopped render is thrown away: the rest of the grid is not worth drawing.
            if (++drawn % 256 == 0 && RenderStopRequested())
                return;
        }
    }
}

void PlaceInArea(const TkxPlacement& p, TkxCanvas& canvas, double W, double H, double w, double h,
                 const std::function<void(const TkxRect&)>& drawCopy)
{
    const double a = p.Area();
    if (!(a > 0.5))
        return; // the area is empty or inverted
    const TkxRect area = MakeRect((1 - a) * W, (1 - a) * H, a * W, a * H);
    if (area.Width() <= 0 || area.Height() <= 0)
        return; // an area just above 0.5 that vanishes in single precision
    TkxRect box = MakeRect(0, 0, w, h);
    const double ratio = FitRect(box, area);
    if (!(ratio > 0))
        return;
    const double s = 1 / ratio;
    canvas.SetMatrix(TkxMatrix::Scaling(float(s), float(s)));
    // The area again, in the scaled coordinates: the fit there keeps the box's own size and
    // only centres it, so the copy is drawn at its full resolution under the scaling.
    const TkxRect scaledArea = MakeRect((1 - a) * W / s, (1 - a) * H / s, W / s - (1 - a) * W / s,
                                        H / s - (1 - a) * H / s);
    box = MakeRect(0, 0, w, h);
    FitRect(box, scaledArea);
    drawCopy(box);
    canvas.SetMatrix(TkxMatrix::Identity());
}

} // namespace

void PlaceWatermark(TkxPlacement& placement, TkxCanvas& canvas, float W, float H, float w, float h,
                    TkxPivotHalving halving, const std::function<void(const TkxRect&)>& drawCopy)
{
    placement.SetOffsetLimits(float(double(W) - w), float(double(H) - h), ShortEdgeOf(W, H));
    if (!(w > 0) || !(h > 0))
        return; // nothing could show
    switch (placement.Mode()) {
    case kxPlacePosition:
        PlaceAtAnchor(placement, canvas, W, H, w, h, halving, drawCopy);
        break;
    case kxPlaceTile:
        PlaceInGrid(placement, canvas, W, H, w, h, drawCopy);
        break;
    case kxPlaceFit:
        PlaceInArea(placement, canvas, W, H, w, h, drawCopy);
        break;
    default:
        break;
    }
}
