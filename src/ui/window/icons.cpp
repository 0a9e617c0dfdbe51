/*
 * Draws every symbol with QPainter paths on a fixed 32-unit grid and turns it into an icon on
 * demand. Symbols() maps each name to a drawing function. StamporaIcon wraps the chosen function
 * in a DrawnIconEngine. That engine calls Render for every paint or pixmap request, so each size
 * and pixel ratio is drawn afresh rather than scaled from a stored bitmap. Render centres the
 * square grid in the requested box and greys the result for the Disabled mode. DrawPhoto,
 * DrawBadge and DrawFolder are shared by several symbols, and AppIconImage goes through the same
 * Render path for "app".
 */
#include "icons.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Every symbol is drawn on a 32 × 32 grid; the engine scales it to the requested box.
using DrawSymbol = std::function<void(QPainter&)>;

// The palette the symbols share. Outlines and shading come from darker() or lighter() of these, so
// changing one recolours every symbol that uses it.
const QColor kInk(0x45, 0x4E, 0x5C);
const QColor kBlue(0x2F, 0x7B, 0xD8);
const QColor kGreen(0x2E, 0x9E, 0x5B);
const QColor kRed(0xD9, 0x47, 0x3F);
const QColor kAmber(0xF2, 0xB4, 0x3C);

// Round caps and joins keep short strokes soft at small sizes. The width is in grid units and is
// scaled by Render: 1.6 becomes 0.8 px in a 16 px icon and 3.2 px in a 64 px one.
QPen InkPen(const QColor& color, qreal width = 1.6)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A photograph: a white card with a frame, hills and a sun.
void DrawPhoto(QPainter& p, const QRectF& r)
{
    p.setPen(InkPen(kInk, 1.4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 2, 2);
    // The scene sits 2.5 units inside the card on every side, so a 20 × 16 card gives a 15 × 11
    // scene.
    const QRectF inner = r.adjusted(2.5, 2.5, -2.5, -2.5);
    // save and restore bracket the clip and the pens. Without them, whatever the caller draws
    // after the card would stay clipped to this card's inside.
    p.save();
    p.setClipRect(inner);
    p.setPen(Qt::NoPen);
    QLinearGradient sky(inner.topLeft(), inner.bottomLeft());
    sky.setColorAt(0, QColor(0xCF, 0xE6, 0xFB));
    sky.setColorAt(1, QColor(0xEE, 0xF6, 0xFE));
    p.setBrush(sky);
    p.drawRect(inner);
    p.setBrush(kAmber);
    // The sun's radius comes from the width on both axes so it stays round whatever the card's
    // proportions. Its centre lies 28% of the width in from the right and 30% of the height down.
    p.drawEllipse(QPointF(inner.right() - inner.width() * 0.28, inner.top() + inner.height() * 0.3),
                  inner.width() * 0.11, inner.width() * 0.11);
    QPainterPath hills;
    // The ridge starts and ends at the scene's bottom corners, so closing the path fills
    // everything below the ridge line.
    hills.moveTo(inner.bottomLeft());
    hills.lineTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.45);
    hills.lineTo(inner.left() + inner.width() * 0.6, inner.top() + inner.height() * 0.75);
    hills.lineTo(inner.left() + inner.width() * 0.75, inner.top() + inner.height() * 0.6);
    hills.lineTo(inner.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(0x4C, 0xA8, 0x6A));
    p.drawPath(hills);
    p.restore();
}

// A round badge in the lower right corner with a white mark drawn by mark.
void DrawBadge(QPainter& p, const QColor& color, const std::function<void(QPainter&)>& mark)
{
    // The badge always sits at (24, 24) with radius 7, covering the grid from 17 to 31 in both
    // directions. The marks stay within about 3.5 units of this centre. Its white outline sets it
    // off from the symbol drawn before it.
    const QPointF centre(24, 24);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(color);
    p.drawEllipse(centre, 7, 7);
    // The mark gets a thick round white pen and a white brush, so a mark may be drawn with lines
    // or with filled shapes.
    p.setPen(InkPen(Qt::white, 2.2));
    p.setBrush(Qt::white);
    mark(p);
}

// The back panel with its tab is the same for both states. Open adds a white sheet and a front
// that leans out to the right; closed adds a flat rounded front.
void DrawFolder(QPainter& p, bool open)
{
    p.setPen(InkPen(kAmber.darker(135), 1.4));
    p.setBrush(kAmber.darker(112));
    QPainterPath back;
    back.moveTo(3, 9);
    back.lineTo(3, 6.5);
    back.quadTo(3, 5, 4.5, 5);
    back.lineTo(11, 5);
    back.lineTo(13.5, 8);
    back.lineTo(27.5, 8);
    back.quadTo(29, 8, 29, 9.5);
    back.lineTo(29, 25);
    back.lineTo(3, 25);
    back.closeSubpath();
    p.drawPath(back);
    // The sheet is drawn after the back but before the front, so the front hides its lower part
    // and the sheet seems to stand out of the folder.
    if (open) {
        p.setPen(InkPen(kInk, 1.0));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 10, 18, 12));
        p.setPen(InkPen(kAmber.darker(135), 1.4));
        p.setBrush(kAmber);
        QPainterPath front;
        front.moveTo(5, 14);
        front.lineTo(31, 14);
        front.lineTo(28, 27);
        front.lineTo(3, 27);
        front.closeSubpath();
        p.drawPath(front);
    } else {
        p.setBrush(kAmber);
        p.drawRoundedRect(QRectF(3, 11, 26, 15), 1.5, 1.5);
    }
}

// A function-local static, so the map is built once, on the first call. By the language's rules
// that holds even when the first calls come from two threads at once. Names not in the map are
// handled by StamporaIcon.
const std::map<QString, DrawSymbol>& Symbols()
{
    static const std::map<QString, DrawSymbol> symbols = {
        {QStringLiteral("folder"),
         [](QPainter& p) {
             DrawFolder(p, false);
             DrawBadge(p, kGreen, [](QPainter& q) {
                 q.drawLine(QPointF(24, 20.5), QPointF(24, 27.5));
                 q.drawLine(QPointF(20.5, 24), QPointF(27.5, 24));
             });
         }},
        {QStringLiteral("files"),
         [](QPainter& p) {
             // Later drawings lie on top: the second photo covers the lower left of the first, and
             // the badge covers both.
             DrawPhoto(p, QRectF(8, 3, 20, 16));
             DrawPhoto(p, QRectF(3, 9, 20, 16));
             DrawBadge(p, kGreen, [](QPainter& q) {
                 q.drawLine(QPointF(24, 20.5), QPointF(24, 27.5));
                 q.drawLine(QPointF(20.5, 24), QPointF(27.5, 24));
             });
         }},
        {QStringLiteral("remove"),
         [](QPainter& p) {
             DrawPhoto(p, QRectF(3, 5, 22, 18));
             DrawBadge(p, kRed,
                       [](QPainter& q) { q.drawLine(QPointF(20.5, 24), QPointF(27.5, 24)); });
         }},
        {QStringLiteral("clear"),
         [](QPainter& p) {
             DrawPhoto(p, QRectF(9, 2, 19, 14));
             DrawPhoto(p, QRectF(6, 6, 19, 14));
             DrawPhoto(p, QRectF(3, 10, 19, 14));
             DrawBadge(p, kRed, [](QPainter& q) {
                 q.drawLine(QPointF(21.5, 21.5), QPointF(26.5, 26.5));
                 q.drawLine(QPointF(26.5, 21.5), QPointF(21.5, 26.5));
             });
         }},
        {QStringLiteral("generate"),
         [](QPainter& p) {
             DrawPhoto(p, QRectF(10, 2, 18, 14));
             DrawPhoto(p, QRectF(6, 6, 18, 14));
             DrawPhoto(p, QRectF(2, 10, 18, 14));
             // "generate" draws its own larger circle (radius 8 at 23, 23) instead of DrawBadge,
             // so that the play triangle has room.
             p.setPen(QPen(Qt::white, 1.5));
             p.setBrush(kGreen);
             p.drawEllipse(QPointF(23, 23), 8, 8);
             QPainterPath play;
             play.moveTo(20.5, 18.8);
             play.lineTo(27.5, 23);
             play.lineTo(20.5, 27.2);
             play.closeSubpath();
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawPath(play);
         }},
        {QStringLiteral("load"),
         [](QPainter& p) {
             DrawFolder(p, true);
         }},
        {QStringLiteral("save"),
         [](QPainter& p) {
             p.setPen(InkPen(kBlue.darker(140), 1.4));
             p.setBrush(kBlue);
             QPainterPath disk;
             disk.moveTo(5, 4);
             disk.lineTo(23, 4);
             disk.lineTo(28, 9);
             disk.lineTo(28, 28);
             disk.lineTo(5, 28);
             disk.closeSubpath();
             p.drawPath(disk);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0xE8, 0xF0, 0xFA));
             p.drawRect(QRectF(9, 4.7, 12, 7.5));
             p.setBrush(kBlue.darker(140));
             p.drawRect(QRectF(16.5, 5.8, 3, 5.3));
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(8.5, 16, 16, 10.5), 1, 1);
             p.setPen(InkPen(QColor(0xA8, 0xB4, 0xC4), 1.0));
             p.drawLine(QPointF(11, 19.5), QPointF(22, 19.5));
             p.drawLine(QPointF(11, 22.5), QPointF(22, 22.5));
         }},
        {QStringLiteral("manual"),
         [](QPainter& p) {
             p.setPen(InkPen(kInk, 1.4));
             p.setBrush(Qt::white);
             QPainterPath left;
             left.moveTo(16, 8);
             left.quadTo(10, 4.5, 3, 6);
             left.lineTo(3, 26);
             left.quadTo(10, 24.5, 16, 28);
             left.closeSubpath();
             QPainterPath right;
             right.moveTo(16, 8);
             right.quadTo(22, 4.5, 29, 6);
             right.lineTo(29, 26);
             right.quadTo(22, 24.5, 16, 28);
             right.closeSubpath();
             p.setBrush(QColor(0xEE, 0xF4, 0xFB));
             p.drawPath(left);
             p.drawPath(right);
             p.setPen(InkPen(kBlue, 1.2));
             // Three pairs of text lines. Each line slants 1 unit lower toward the spine at 16,
             // following the pages' curve.
             for (qreal y : {11.0, 15.0, 19.0}) {
                 p.drawLine(QPointF(6, y), QPointF(13, y + 1));
                 p.drawLine(QPointF(19, y + 1), QPointF(26, y));
             }
         }},
        {QStringLiteral("about"),
         [](QPainter& p) {
             p.setPen(Qt::NoPen);
             QLinearGradient fill(QPointF(0, 3), QPointF(0, 29));
             fill.setColorAt(0, kBlue.lighter(118));
             fill.setColorAt(1, kBlue.darker(115));
             p.setBrush(fill);
             p.drawEllipse(QPointF(16, 16), 13, 13);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(16, 9.5), 2.1, 2.1);
             p.drawRoundedRect(QRectF(14.2, 13.5, 3.6, 11), 1.2, 1.2);
         }},
        {QStringLiteral("app"),
         [](QPainter& p) {
             // A blue tile, a photograph on it and a round seal: pictures, stamped.
             QLinearGradient tile(QPointF(0, 1), QPointF(0, 31));
             tile.setColorAt(0, QColor(0x3D, 0x8B, 0xE6));
             tile.setColorAt(1, QColor(0x1F, 0x5F, 0xB8));
             p.setPen(Qt::NoPen);
             p.setBrush(tile);
             p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
             p.save();
             // The photo is drawn about its own centre, turned by −6 degrees. The shadow lies 0.3
             // units right of and 0.8 units below the photo, so it shows at the photo's lower
             // edge. restore undoes the turn before the seal is drawn.
             p.translate(15, 14);
             p.rotate(-6);
             p.setBrush(QColor(0, 0, 0, 60));
             p.drawRoundedRect(QRectF(-10.2, -8.2, 21, 17), 1.5, 1.5);
             DrawPhoto(p, QRectF(-10.5, -9, 21, 17));
             p.restore();
             p.setPen(QPen(Qt::white, 1.4));
             p.setBrush(QColor(0xF2, 0x8C, 0x28));
             p.drawEllipse(QPointF(23.5, 23.5), 5.6, 5.6);
             p.setPen(QPen(Qt::white, 1.0, Qt::DotLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(23.5, 23.5), 3.6, 3.6);
         }},
    };
    return symbols;
}

QImage Render(const DrawSymbol& draw, const QSize& size, qreal scale, QIcon::Mode mode)
{
    // The image holds physical pixels: a 16 × 16 request at scale 2 gives 32 × 32. The pixel ratio
    // set at the end makes it report 16 × 16 logical pixels again.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are rewritten through scanLine.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The grid is fitted to the shorter side and centred. For a 40 × 32 image, side is 32, the
        // drawing moves 4 pixels right, the scale is 1, and 4-pixel transparent bars stay at each
        // side.
        const qreal side = std::min(image.width(), image.height());
        p.translate((image.width() - side) / 2.0, (image.height() - side) / 2.0);
        p.scale(side / 32.0, side / 32.0);
        draw(p);
    }
    if (mode == QIcon::Disabled) {
        // Grey and faint, as a disabled button is expected to look.
        for (int y = 0; y < image.height(); ++y) {
            // The pixels are premultiplied. Scaling both the grey and the alpha by 2/5 keeps the
            // grey no greater than the alpha, so the result stays a valid premultiplied pixel.
            // Opaque white 255/255/255/255 becomes 102/102/102/102.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                const int a = qAlpha(c) * 2 / 5;
                const int g = qGray(c) * 2 / 5;
                line[x] = qRgba(g, g, g, a);
            }
        }
    }
    image.setDevicePixelRatio(scale);
    return image;
}

// Holds only the drawing function and caches nothing, so every request paints the symbol again at
// the size asked for.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(DrawSymbol draw)
        : FDraw(std::move(draw))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The target device's pixel ratio gives a high-density screen a full-resolution image; a
        // painter with no device gets ratio 1.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawImage(rect, Render(FDraw, rect.size(), scale, mode));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return QPixmap::fromImage(Render(FDraw, size, scale, mode));
    }
    // The copy shares the same drawing function; the symbols' lambdas capture nothing.
    QIconEngine* clone() const override { return new DrawnIconEngine(FDraw); }

private:
    DrawSymbol FDraw;
};

} // namespace

// A null icon for an unknown name. The QIcon takes ownership of the engine it is given.
QIcon StamporaIcon(const QString& name)
{
    const auto found = Symbols().find(name);
    if (found == Symbols().end())
        return {};
    return QIcon(new DrawnIconEngine(found->second));
}

QImage AppIconImage(int size)
{
    // The "app" tile spans 1 to 31 on the grid with corners of radius 7, so the edge pixels and
    // the rounded corners stay transparent at any size.
    QImage image =
        Render(Symbols().at(QStringLiteral("app")), QSize(size, size), 1.0, QIcon::Normal);
    image.setDevicePixelRatio(1.0);
    return image;
}
