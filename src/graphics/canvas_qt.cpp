// The canvas on QPainter. A painter is opened on the bitmap's own memory for each drawing call
// and closed at its end, so that nothing else painting on the bitmap (a preview, a test) ever
// meets a second active painter; the drawing state lives in the canvas, not in the painter.
#include "bitmap.h"
#include "canvas.h"
#include "color.h"
#include "resample.h"

#include <QFontDatabase>
#include <QGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

QColor ToQColor(TkxColor c)
{
    return QColor::fromRgba(c); // straight ARGB
}

// How a fill or a stroke paints: a QBrush, and for textures the painter opacity and, for a
// stretched texture, the area outside which nothing is painted.
struct Paint {
    QBrush Brush = Qt::NoBrush;
    qreal Opacity = 1;
    bool Clipped = false;
    QRectF Clip; // world coordinates
};

// The colour table of a gradient brush: the points with the opacity applied, plus an entry of
// the first colour at 0 and of the last at 1 when the points do not reach the ends.
QGradientStops ColourTable(const TkxGradient& gradient, float opacity, bool withEnds)
{
    QList<TkxGradientPoint> points = gradient.Points;
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.Offset < b.Offset; });
    QGradientStops stops;
    const auto add = [&](TkxColor color, qreal position) {
        position = std::clamp<qreal>(position, 0, 1);
        // Two stops at one position make a hard edge; Qt would keep only one of them.
        if (!stops.isEmpty() && position <= stops.last().first)
            position = std::min<qreal>(1, stops.last().first + 1e-6);
        stops.append({position, ToQColor(MakeColor(color, opacity))});
    };
    if (withEnds && points.first().Offset > 0)
        add(points.first().Color, 0);
    for (const TkxGradientPoint& p : points)
        add(p.Color, p.Offset);
    if (withEnds && points.last().Offset < 1)
        add(points.last().Color, 1);
    return stops;
}

// Maps the unit square onto R.
QTransform UnitToRect(const TkxRect& R)
{
    return QTransform(R.Width(), 0, 0, R.Height(), R.Left, R.Top);
}

// A linear gradient from the start to the stop position (fractions of R), mirrored beyond.
std::optional<QBrush> LinearBrush(const TkxGradient& gradient, const TkxRect& R, float opacity,
                                  bool withEnds)
{
    const QPointF start(R.Left + gradient.StartPosition.X * R.Width(),
                        R.Top + gradient.StartPosition.Y * R.Height());
    const QPointF stop(R.Left + gradient.StopPosition.X * R.Width(),
                       R.Top + gradient.StopPosition.Y * R.Height());
    if (start == stop)
        return std::nullopt; // no direction: nothing can be painted
    QLinearGradient linear(start, stop);
    linear.setSpread(QGradient::ReflectSpread);
    linear.setStops(ColourTable(gradient, opacity, withEnds));
    return QBrush(linear);
}

// A radial gradient on the ellipse inscribed in R, under the gradient's own transform: offset
// 0 is the ellipse's edge, 1 its centre. Outside the ellipse nothing is painted, so a
// rectangle filled with it keeps its corners.
QBrush RadialBrush(const TkxGradient& gradient, const TkxRect& R, float opacity)
{
    QRadialGradient radial(QPointF(0.5, 0.5), 0.5);
    radial.setSpread(QGradient::PadSpread);
    const QGradientStops table = ColourTable(gradient, opacity, true);
    QGradientStops stops;
    for (auto it = table.crbegin(); it != table.crend(); ++it)
        stops.append({1 - it->first, it->second});
    // Just past the edge the gradient ends: pad with transparency.
    stops.last().first = std::min<qreal>(stops.last().first, 1 - 1e-4);
    stops.append({1, Qt::transparent});
    radial.setStops(stops);
    QBrush brush(radial);
    brush.setTransform(UnitToRect(R) * gradient.RadialTransform.Matrix().ToTransform());
    return brush;
}

// The texture of a bitmap brush: tiled, tiled with every other column mirrored, or one copy
// stretched over R (plus half the stroke width) and nothing beyond it. Anchored at the
// canvas origin, not at R.
Paint TexturePaint(const TkxBrushBitmap& brushBitmap, const TkxRect& R, float opacity,
                   float stretchExtra)
{
    Paint paint;
    paint.Opacity = opacity;
    const QImage& image = brushBitmap.Bitmap->Image();
    switch (brushBitmap.WrapMode) {
    case kxWrapTile:
        paint.Brush = QBrush(image);
        break;
    case kxWrapTileOriginal: {
        QImage pair(image.width() * 2, image.height(), QImage::Format_ARGB32_Premultiplied);
        pair.fill(Qt::transparent);
        QPainter p(&pair);
        p.drawImage(0, 0, image);
        p.drawImage(image.width(), 0, image.mirrored(true, false));
        p.end();
        paint.Brush = QBrush(pair);
        break;
    }
    case kxWrapTileStretch: {
        const qreal sx = (R.Width() + stretchExtra) / image.width();
        const qreal sy = (R.Height() + stretchExtra) / image.height();
        paint.Brush = QBrush(image);
        paint.Brush.setTransform(QTransform::fromScale(sx, sy));
        paint.Clipped = true;
        paint.Clip = QRectF(0, 0, image.width() * sx, image.height() * sy);
        break;
    }
    }
    return paint;
}

// Dash patterns of the preset styles, in stroke widths, used when no dash array is set.
QList<qreal> PresetDashes(TkxStrokeDash dash)
{
    switch (dash) {
    case kxDashDash:
        return {3, 1};
    case kxDashDot:
        return {1, 1};
    case kxDashDashDot:
        return {3, 1, 1, 1};
    case kxDashDashDotDot:
        return {3, 1, 1, 1, 1, 1};
    default:
        return {};
    }
}

// Resolves a font family and style: a family that is not installed becomes the generic
// sans-serif family; a style the family does not have becomes the first it has of regular,
// bold, italic, bold italic, underline, strikeout.
QFont ResolveFont(const TkxFont& font)
{
    QString family = font.Family;
    if (family.isEmpty() || !QFontDatabase::hasFamily(family))
        family = QStringLiteral("sans-serif");

    bool regular = false, bold = false, italic = false, boldItalic = false;
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& style : styles) {
        const bool b = QFontDatabase::bold(family, style);
        const bool i = QFontDatabase::italic(family, style);
        regular |= !b && !i;
        bold |= b && !i;
        italic |= !b && i;
        boldItalic |= b && i;
    }
    if (styles.isEmpty()) // an alias such as sans-serif: everything is there
        regular = bold = italic = boldItalic = true;
    const auto available = [&](TkxFontStyle s) {
        switch (s) {
        case kxFontBold:
            return bold;
        case kxFontItalic:
            return italic;
        case kxFontBoldItalic:
            return boldItalic;
        default: // regular, and the decorations drawn on the regular face
            return regular;
        }
    };
    TkxFontStyle style = font.Style;
    if (!available(style)) {
        for (TkxFontStyle s : {kxFontRegular, kxFontBold, kxFontItalic, kxFontBoldItalic,
                               kxFontUnderline, kxFontStrikeout}) {
            if (available(s)) {
                style = s;
                break;
            }
        }
    }

    QFont result(family);
    // Size is the em size in pixels: 0.75 of it in points at the bitmaps' 96 dots per inch.
    result.setPointSizeF(std::max(0.01, 0.75 * double(font.Size)));
    result.setBold(style == kxFontBold || style == kxFontBoldItalic);
    result.setItalic(style == kxFontItalic || style == kxFontBoldItalic);
    result.setUnderline(style == kxFontUnderline);
    result.setStrikeOut(style == kxFontStrikeout);
    result.setHintingPreference(QFont::PreferNoHinting); // the same shapes at every size
    return result;
}

// Text laid out in R: lines wrapped at R's width when asked, aligned horizontally in R's
// width and as a block vertically in R's height. FillText and MeasureText share it, so the
// measured box is the drawn text's box.
struct TextBlock {
    std::unique_ptr<QTextLayout> Layout;
    QPointF Origin; // where the layout is drawn
    QRectF Bounds;  // union of the lines' boxes, trailing spaces included
};

TextBlock LayOutText(const QString& text, const QFont& font, const TkxRect& R, bool wordWrap,
                     TkxTextAlign hAlign, TkxTextAlign vAlign, QPaintDevice* device)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(u'\r', u'\n');
    body.replace(u'\n', QChar::LineSeparator);

    TextBlock block;
    block.Layout = std::make_unique<QTextLayout>(body, font, device);
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    block.Layout->setTextOption(option);

    const qreal width = std::max<qreal>(0, R.Width());
    const bool limited = wordWrap && width > 0;
    qreal y = 0;
    block.Layout->beginLayout();
    for (QTextLine line = block.Layout->createLine(); line.isValid();
         line = block.Layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(limited ? width : 1e7);
        const qreal natural = line.naturalTextWidth();
        qreal x = 0;
        if (hAlign == kxTextAlignCenter)
            x = (width - natural) / 2;
        else if (hAlign == kxTextAlignFar)
            x = width - natural;
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    block.Layout->endLayout();

    const qreal height = y;
    qreal top = 0;
    if (vAlign == kxTextAlignCenter)
        top = (R.Height() - height) / 2;
    else if (vAlign == kxTextAlignFar)
        top = R.Height() - height;
    block.Origin = QPointF(R.Left, R.Top + top);

    for (int i = 0; i < block.Layout->lineCount(); ++i) {
        const QTextLine line = block.Layout->lineAt(i);
        const QRectF box(line.position() + block.Origin,
                         QSizeF(line.naturalTextWidth(), line.height()));
        block.Bounds = i == 0 ? box : block.Bounds.united(box);
    }
    return block;
}

// A painter on the bitmap with the canvas's transformation and quality settings.
class CanvasPainter : public QPainter {
public:
    CanvasPainter(TkxBitmap& bitmap, const TkxMatrix& matrix, bool smoothPictures)
        : QPainter(&bitmap.Image())
    {
        setRenderHint(QPainter::Antialiasing);
        setRenderHint(QPainter::TextAntialiasing);
        setRenderHint(QPainter::SmoothPixmapTransform, smoothPictures);
        setTransform(matrix.ToTransform());
    }
};

} // namespace

TkxCanvasQt::TkxCanvasQt(TkxBitmap& bitmap)
    : TkxCanvas(bitmap)
{
}

TkxCanvasQt::~TkxCanvasQt() = default;

// The paint of the Fill brush for filling R at an opacity. A resource brush first takes over
// the brush it refers to.
static Paint FillPaint(TkxBrush& fill, const TkxRect& R, float opacity, float strokeThickness)
{
    if (fill.Style == kxBrushResource && fill.Resource.Resource)
        fill.Assign(fill.Resource.Resource->Brush);
    Paint paint;
    switch (fill.Style) {
    case kxBrushSolid:
        paint.Brush = QBrush(ToQColor(MakeColor(fill.EffectiveColor(), opacity)));
        return paint;
    case kxBrushGradient:
        if (fill.Gradient.Points.size() < 2) {
            paint.Brush = QBrush(ToQColor(MakeColor(fill.EffectiveColor(), opacity)));
            return paint;
        }
        if (fill.Gradient.Style == kxRadialGradient) {
            paint.Brush = RadialBrush(fill.Gradient, R, opacity);
        } else if (auto brush = LinearBrush(fill.Gradient, R, opacity, true)) {
            paint.Brush = *brush;
        }
        return paint;
    case kxBrushBitmap:
        return TexturePaint(fill.Bitmap, R, opacity, strokeThickness / 2);
    default:
        return paint; // nothing to paint
    }
}

template <typename Draw> void TkxCanvasQt::WithFill(const TkxRect& R, float opacity, Draw draw)
{
    const Paint paint = FillPaint(Fill, R, opacity, StrokeThickness);
    if (paint.Brush.style() == Qt::NoBrush)
        return; // nothing to paint with
    CanvasPainter painter(Bitmap(), Matrix(), FSmoothPictures);
    painter.setOpacity(paint.Opacity);
    if (paint.Clipped)
        painter.setClipRect(paint.Clip);
    draw(painter, paint.Brush);
}

// The pen of the Stroke brush for a path whose own bounds are B.
static QPen StrokePen(TkxBrush& stroke, const TkxCanvas& canvas, const TkxRect& B, float opacity,
                      qreal* textureOpacity)
{
    if (stroke.Style == kxBrushResource && stroke.Resource.Resource)
        stroke.Assign(stroke.Resource.Resource->Brush);
    QBrush brush(Qt::transparent);
    *textureOpacity = 1;
    switch (stroke.Style) {
    case kxBrushSolid:
        brush = QBrush(ToQColor(MakeColor(stroke.EffectiveColor(), opacity)));
        break;
    case kxBrushGradient:
        if (stroke.Gradient.Points.size() >= 2) {
            if (auto linear = LinearBrush(stroke.Gradient, B, opacity, false))
                brush = *linear;
        } else {
            brush = QBrush(ToQColor(MakeColor(stroke.EffectiveColor(), opacity)));
        }
        break;
    case kxBrushBitmap: {
        const Paint texture = TexturePaint(stroke.Bitmap, B, opacity, 0);
        brush = texture.Brush;
        *textureOpacity = texture.Opacity;
        break;
    }
    default:
        break;
    }
    QPen pen(brush, canvas.StrokeThickness);
    pen.setCapStyle(canvas.StrokeCap == kxCapRound ? Qt::RoundCap : Qt::FlatCap);
    switch (canvas.StrokeJoin) {
    case kxJoinRound:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    case kxJoinBevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    default:
        pen.setJoinStyle(Qt::MiterJoin);
        // The miter limit of the drawing platform outlines were designed on (Qt's default is
        // 2, which blunts a star's tips).
        pen.setMiterLimit(10);
        break;
    }
    QList<qreal> dashes;
    for (float d : canvas.StrokeDashArray)
        dashes.append(std::max<qreal>(d, 1e-3));
    if (dashes.isEmpty())
        dashes = PresetDashes(canvas.StrokeDash);
    if (dashes.size() % 2 == 1)
        dashes.append(dashes.last()); // Qt needs dash and gap pairs
    if (!dashes.isEmpty()) {
        pen.setDashPattern(dashes);
        pen.setDashOffset(canvas.StrokeDashOffset);
    }
    return pen;
}

void TkxCanvasQt::FillRect(const TkxRect& R, float rx, float ry, TkxCorners corners, float opacity,
                           TkxCornerType cornerType)
{
    if (Fill.Style == kxBrushNone)
        return;
    QPainterPath path;
    if ((rx == 0 && ry == 0) || corners == 0) {
        path.addRect(QRectF(R.Left, R.Top, R.Width(), R.Height()));
    } else {
        if (R.Width() - 2 * rx < 0)
            rx = R.Width() / 2;
        if (R.Height() - 2 * ry < 0)
            ry = R.Height() / 2;
        const qreal L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
        // One corner from its first point `from` to its last point `to`. `corner` is the
        // rectangle's own corner point and `inner` the point rx, ry inside it, so that every
        // corner type is described once for all four corners.
        const auto addCorner = [&](TkxCorners which, QPointF from, QPointF to, QPointF corner,
                                   QPointF inner) {
            if (path.elementCount() == 0)
                path.moveTo(from);
            else
                path.lineTo(from);
            if (!(corners & which)) {
                path.lineTo(corner);
                path.lineTo(to);
                return;
            }
            switch (cornerType) {
            case kxCornerBevel:
                path.lineTo(to);
                break;
            case kxCornerInnerRound:
                // Control points halfway along the edges from the ends to the inner point.
                path.cubicTo((from + inner) / 2, (to + inner) / 2, to);
                break;
            case kxCornerInnerLine:
                path.lineTo((from + inner) / 2);
                path.lineTo((to + inner) / 2);
                path.lineTo(to);
                break;
            default: // round: control points halfway along the edges towards the corner
                path.cubicTo((from + corner) / 2, (to + corner) / 2, to);
                break;
            }
        };
        addCorner(kxCornerTopLeft, {L, T + ry}, {L + rx, T}, {L, T}, {L + rx, T + ry});
        addCorner(kxCornerTopRight, {Rt - rx, T}, {Rt, T + ry}, {Rt, T}, {Rt - rx, T + ry});
        addCorner(kxCornerBottomRight, {Rt, B - ry}, {Rt - rx, B}, {Rt, B}, {Rt - rx, B - ry});
        addCorner(kxCornerBottomLeft, {L + rx, B}, {L, B - ry}, {L, B}, {L + rx, B - ry});
        path.closeSubpath();
    }
    WithFill(R, opacity,
             [&](QPainter& painter, const QBrush& brush) { painter.fillPath(path, brush); });
}

// The path's points mapped so that its bounds fill R; empty when there is nothing to draw.
static QPainterPath StretchedPath(const TkxPathData& data, const TkxRect& R, TkxRect* bounds)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (data.IsEmpty())
        return path;
    const TkxRect B = data.Bounds();
    *bounds = B;
    if (B.Width() * B.Height() == 0)
        return path;
    const auto map = [&](TkxPoint p) {
        return QPointF(R.Left + (p.X - B.Left) / B.Width() * R.Width(),
                       R.Top + (p.Y - B.Top) / B.Height() * R.Height());
    };
    const auto& entries = data.Entries;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TkxPathEntry& e = entries[i];
        switch (e.Kind) {
        case kxPathMoveTo:
            path.moveTo(map(e.Point));
            break;
        case kxPathLineTo:
            path.lineTo(map(e.Point));
            break;
        case kxPathCurveTo:
            if (i + 2 < entries.size() && entries[i + 1].Kind == kxPathCurveTo &&
                entries[i + 2].Kind == kxPathCurveTo) {
                path.cubicTo(map(e.Point), map(entries[i + 1].Point), map(entries[i + 2].Point));
                i += 2;
            } else {
                path.lineTo(map(e.Point)); // an incomplete curve from a damaged file
            }
            break;
        case kxPathClose:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

void TkxCanvasQt::FillPath(const TkxPathData& path, const TkxRect& R, float opacity)
{
    if (Fill.Style == kxBrushNone)
        return;
    TkxRect bounds;
    const QPainterPath shape = StretchedPath(path, R, &bounds);
    if (shape.isEmpty())
        return;
    WithFill(R, opacity,
             [&](QPainter& painter, const QBrush& brush) { painter.fillPath(shape, brush); });
}

void TkxCanvasQt::DrawPath(const TkxPathData& path, const TkxRect& R, float opacity)
{
    if (Stroke.Style == kxBrushNone)
        return;
    TkxRect bounds;
    const QPainterPath shape = StretchedPath(path, R, &bounds);
    if (shape.isEmpty())
        return;
    qreal textureOpacity = 1;
    const QPen pen = StrokePen(Stroke, *this, bounds, opacity, &textureOpacity);
    CanvasPainter painter(Bitmap(), Matrix(), FSmoothPictures);
    painter.setOpacity(textureOpacity);
    painter.strokePath(shape, pen);
}

void TkxCanvasQt::DrawBitmap(const TkxBitmap& bitmap, const TkxRect& src, const TkxRect& dst,
                             float opacity, bool highSpeed)
{
    FSmoothPictures = !highSpeed;
    if (opacity == 0)
        return;
    CanvasPainter painter(Bitmap(), Matrix(), FSmoothPictures);
    if (opacity < 1)
        painter.setOpacity(opacity); // scales every drawn alpha; below 0 draws nothing
    if (FSmoothPictures && DrawReduced(painter, bitmap, src, dst))
        return;
    painter.drawImage(QRectF(dst.Left, dst.Top, dst.Width(), dst.Height()), bitmap.Image(),
                      QRectF(src.Left, src.Top, src.Width(), src.Height()));
}

bool TkxCanvasQt::DrawReduced(QPainter& painter, const TkxBitmap& bitmap, const TkxRect& src,
                              const TkxRect& dst)
{
    // Only a source that lies on the picture: anything else is drawn as the painter draws it.
    if (!(src.Width() > 0 && src.Height() > 0 && dst.Width() > 0 && dst.Height() > 0) ||
        src.Left < 0 || src.Top < 0 || src.Right > bitmap.Width() || src.Bottom > bitmap.Height())
        return false;
    const QTransform t = painter.transform();
    if (t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0) {
        // Upright: the filter computes the device pixels themselves, and the result is copied
        // onto them. The picture is laid on whole pixels (its edges move by half a pixel at
        // most), so that nothing is resampled twice.
        const QRectF device = t.mapRect(QRectF(dst.Left, dst.Top, dst.Width(), dst.Height()));
        if (device.width() / src.Width() >= kxFilteredReductionBelow &&
            device.height() / src.Height() >= kxFilteredReductionBelow)
            return false;
        const auto grid = [](double from, double to, int limit, double srcFrom, double srcSize,
                             int& begin, int& end, double& windowFrom, double& windowSize) {
            const double g0 = std::nearbyint(from);
            const double g1 = std::max(g0 + 1, std::nearbyint(to));
            begin = int(std::clamp<double>(g0, 0, limit));
            end = int(std::clamp<double>(g1, 0, limit));
            const double perPixel = srcSize / (g1 - g0);
            windowFrom = srcFrom + (begin - g0) * perPixel;
            windowSize = (end - begin) * perPixel;
        };
        int x0, x1, y0, y1;
        double wx, ww, wy, wh;
        grid(device.left(), device.right(), Width(), src.Left, src.Width(), x0, x1, wx, ww);
        grid(device.top(), device.bottom(), Height(), src.Top, src.Height(), y0, y1, wy, wh);
        if (x1 <= x0 || y1 <= y0)
            return true; // wholly outside the bitmap
        TkxBitmap reduced;
        ResampleBitmap(bitmap, {float(wx), float(wy), float(wx + ww), float(wy + wh)}, x1 - x0,
                       y1 - y0, reduced);
        painter.resetTransform();
        painter.drawImage(QPoint(x0, y0), reduced.Image());
        return true;
    }
    // Turned, slanted or mirrored: the picture is filtered down to about the size it is drawn
    // at, and the painter's smooth sampling does the rest at a scale near 1.
    const double sx = dst.Width() / src.Width() * std::hypot(t.m11(), t.m12());
    const double sy = dst.Height() / src.Height() * std::hypot(t.m21(), t.m22());
    if (sx >= kxFilteredReductionBelow && sy >= kxFilteredReductionBelow)
        return false;
    const int w = std::max(1, int(std::lround(src.Width() * std::min(1.0, sx))));
    const int h = std::max(1, int(std::lround(src.Height() * std::min(1.0, sy))));
    TkxBitmap reduced;
    ResampleBitmap(bitmap, src, w, h, reduced);
    painter.drawImage(QRectF(dst.Left, dst.Top, dst.Width(), dst.Height()), reduced.Image(),
                      QRectF(0, 0, w, h));
    return true;
}

void TkxCanvasQt::FillText(const TkxRect& R, const TkxRect&, const QString& text, bool wordWrap,
                           float opacity, TkxTextAlign hAlign, TkxTextAlign vAlign)
{
    if (Fill.Style == kxBrushNone || text.isEmpty())
        return;
    const TextBlock block =
        LayOutText(text, ResolveFont(Font), R, wordWrap, hAlign, vAlign, &Bitmap().Image());
    WithFill(R, opacity, [&](QPainter& painter, const QBrush& brush) {
        painter.setPen(QPen(brush, 0));
        block.Layout->draw(&painter, block.Origin);
    });
}

void TkxCanvasQt::MeasureText(TkxRect& R, const TkxRect&, const QString& text, bool wordWrap,
                              TkxTextAlign hAlign, TkxTextAlign vAlign)
{
    if (!wordWrap)
        R.Right = R.Left;
    if (text.isEmpty())
        return;
    const TextBlock block =
        LayOutText(text, ResolveFont(Font), R, wordWrap, hAlign, vAlign, &Bitmap().Image());
    R = {float(block.Bounds.left()), float(block.Bounds.top()), float(block.Bounds.right()),
         float(block.Bounds.bottom())};
}
