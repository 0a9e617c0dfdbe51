#include "batch_cli.h"

#include "batch_cli_parts.h"
#include "kx_color.h"
#include "look.h"
#include "style_items.h"
#include "watermarks.h"

#include <QFileInfo>
#include <QTextStream>

#include <iterator>

using namespace batch_cli;

namespace {

QString Number(float value)
{
    return QString::number(double(value), 'g', 6);
}

QString OnOff(bool on)
{
    return on ? BatchText::tr("on", "switched on") : BatchText::tr("off", "switched off");
}

QString DescribeBrush(const TkxBrush& brush)
{
    switch (brush.Style) {
    case kxBrushNone:
        return BatchText::tr("none");
    case kxBrushSolid:
        return ColorToString(brush.Color);
    case kxBrushGradient: {
        const TkxGradient& g = brush.Gradient;
        QStringList stops;
        for (const TkxGradientPoint& p : g.Points)
            stops << BatchText::tr("%1 at %2").arg(ColorToString(p.Color), Number(p.Offset));
        const QString kind = g.Style == kxRadialGradient ? BatchText::tr("radial gradient")
                                                         : BatchText::tr("linear gradient");
        return QStringLiteral("%1 (%2)").arg(kind, stops.join(QStringLiteral(", ")));
    }
    case kxBrushBitmap: {
        const TkxBitmap& b = *brush.Bitmap.Bitmap;
        const QString wrap = brush.Bitmap.WrapMode == kxWrapTileStretch ? BatchText::tr("stretched")
                             : brush.Bitmap.WrapMode == kxWrapTileOriginal
                                 ? BatchText::tr("tiled, mirrored")
                                 : BatchText::tr("tiled");
        return BatchText::tr("picture %1 x %2, %3").arg(b.Width()).arg(b.Height()).arg(wrap);
    }
    case kxBrushResource:
        return BatchText::tr("brush \"%1\"").arg(brush.Resource.ResourceName);
    case kxBrushVisual:
        return BatchText::tr("visual");
    }
    return BatchText::tr("unknown");
}

// A length with its unit.
QString Length(const TkxLengthValue& length)
{
    return length.Unit == TkxLengthUnit::Percent ? QStringLiteral("%1 %").arg(Number(length.Value()))
                                                 : QStringLiteral("%1 px").arg(Number(length.Value()));
}

// A softness: its value 0 … 0.9 (no unit: it is no length), or the reach of its blur in percent.
QString Softness(const TkxLengthValue& softness)
{
    return softness.Unit == TkxLengthUnit::Percent ? Length(softness) : Number(softness.Value());
}

QString DescribeResize(const TkxResizeItem& s)
{
    const QString W = Number(s.widthValue()), H = Number(s.heightValue());
    QString what;
    switch (s.modeValue()) {
    case TkxResizeMode::Canvas:
        return BatchText::tr("%1 x %2, Auto Fit %3").arg(W, H, OnOff(s.smartValue()));
    case TkxResizeMode::Fit:
        what = BatchText::tr("fit within %1 x %2").arg(W, H);
        break;
    case TkxResizeMode::Cover:
        what = BatchText::tr("cover %1 x %2").arg(W, H);
        break;
    case TkxResizeMode::Width:
        what = BatchText::tr("width %1").arg(W);
        break;
    case TkxResizeMode::Height:
        what = BatchText::tr("height %1").arg(H);
        break;
    case TkxResizeMode::LongEdge:
        what = BatchText::tr("long edge %1").arg(W);
        break;
    case TkxResizeMode::ShortEdge:
        what = BatchText::tr("short edge %1").arg(W);
        break;
    case TkxResizeMode::Percent:
        what = QStringLiteral("%1 %").arg(Number(s.percentValue()));
        break;
    }
    if (s.limitValue() == TkxResizeLimit::OnlyShrink)
        what = BatchText::tr("%1, only shrink").arg(what);
    else if (s.limitValue() == TkxResizeLimit::OnlyEnlarge)
        what = BatchText::tr("%1, only enlarge").arg(what);
    return what;
}

// The settings of a style, as its panel shows them.
QString DescribeStyleSettings(const TkxActionItem& item)
{
    if (const auto* s = dynamic_cast<const TkxBackgroundItem*>(&item))
        return BatchText::tr("colour %1").arg(DescribeBrush(s->colorValue()));
    if (const auto* s = dynamic_cast<const TkxResizeItem*>(&item))
        return DescribeResize(*s);
    if (const auto* s = dynamic_cast<const TkxMaskItem*>(&item)) {
        const int i = s->indexValue();
        const QString mask = i >= 0 && i < s->MaskFiles().size()
                                 ? QFileInfo(s->MaskFiles()[i]).fileName()
                                 : BatchText::tr("none");
        return BatchText::tr("colour %1, mask %2 (index %3)")
            .arg(DescribeBrush(s->colorValue()), mask, QString::number(i));
    }
    if (const auto* s = dynamic_cast<const TkxShapeItem*>(&item))
        return BatchText::tr("outline %1, stroke %2 width %3")
            .arg(s->indexValue())
            .arg(DescribeBrush(s->colorValue()), Number(s->widthValue()));
    if (const auto* s = dynamic_cast<const TkxBevelItem*>(&item))
        return BatchText::tr("direction %1, size %2")
            .arg(Number(s->Direction()), Length(s->SizeLength()));
    if (const auto* s = dynamic_cast<const TkxShadowItem*>(&item))
        return BatchText::tr("colour %1, direction %2, distance %3, opacity %4, softness %5")
            .arg(DescribeBrush(s->colorValue()), Number(s->dirValue()), Length(s->DistanceLength()),
                 Number(s->opacValue()), Softness(s->SoftnessLength()));
    if (const auto* s = dynamic_cast<const TkxGlowItem*>(&item))
        return BatchText::tr("colour %1, opacity %2, softness %3")
            .arg(DescribeBrush(s->colorValue()), Number(s->Opacity()),
                 Softness(s->SoftnessLength()));
    if (const auto* s = dynamic_cast<const TkxReflectionItem*>(&item))
        return BatchText::tr("offset %1, opacity %2")
            .arg(Length(s->OffsetLength()), Number(s->Opacity()));
    return {};
}

// The anchors as a description shows them, in kAnchorNames' order (those are the words
// --anchor takes, which stay English).
const struct {
    const char* Text;
    const char* Comment;
} kAnchorCaptions[] = {
    QT_TRANSLATE_NOOP3("BatchCommand", "top-left", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "top", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "top-right", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "left", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "center", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "right", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "bottom-left", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "bottom", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "bottom-right", "position"),
};

QString AnchorCaption(int anchor)
{
    if (anchor < 0 || anchor >= int(std::size(kAnchorCaptions)))
        return BatchText::tr("anchor %1").arg(anchor);
    return BatchText::tr(kAnchorCaptions[anchor].Text, kAnchorCaptions[anchor].Comment);
}

QString DescribePlacement(const TkxPlacement& p)
{
    QString where;
    switch (p.modeValue()) {
    case kxPlacePosition: {
        where = BatchText::tr("at %1, offset %2, %3, angle %4")
                    .arg(AnchorCaption(p.alignValue()), Length(p.OffsetX()), Length(p.OffsetY()),
                         Number(p.angleValue()));
        break;
    }
    case kxPlaceTile:
        where = BatchText::tr("tiled, spacing %1 x %2").arg(Length(p.HSpace()), Length(p.VSpace()));
        break;
    case kxPlaceFit:
        where = BatchText::tr("fitted to the area %1").arg(Number(p.areaValue()));
        break;
    default:
        where = BatchText::tr("mode %1 (draws nothing)").arg(p.modeValue());
        break;
    }
    return BatchText::tr("%1, opacity %2").arg(where, Number(p.opacityValue()));
}

QString DescribeWatermarkSettings(const TkxActionItem& item)
{
    if (const auto* t = dynamic_cast<const TkxTextWatermark*>(&item)) {
        QString font = QStringLiteral("%1 %2").arg(t->fontValue(), Length(t->Size()));
        if (t->boldValue())
            font = BatchText::tr("%1 bold").arg(font);
        if (t->italicValue())
            font = BatchText::tr("%1 italic").arg(font);
        QString text = t->textValue();
        text.replace(u'\n', QStringLiteral("\\n"));
        const QString back = t->backVisibleValue()
                                 ? BatchText::tr("background %1, margin %2, radius %3")
                                       .arg(DescribeBrush(t->backValue()), Number(t->marginValue()),
                                            Number(t->radiusValue()))
                                 : BatchText::tr("no background");
        return BatchText::tr("\"%1\", %2, colour %3, %4; %5")
            .arg(text, font, DescribeBrush(t->fillValue()), back, DescribePlacement(*t));
    }
    if (const auto* i = dynamic_cast<const TkxImageWatermark*>(&item)) {
        const TkxBitmap& picture = *i->pictureValue();
        const QString size = i->sizeUnit() == TkxPictureSizeUnit::Scale
                                 ? BatchText::tr("scale %1").arg(Number(i->scaleValue()))
                                 : BatchText::tr("long side %1").arg(Length(i->LongSide()));
        return BatchText::tr("picture %1 x %2, %3; %4")
            .arg(picture.Width())
            .arg(picture.Height())
            .arg(size, DescribePlacement(*i));
    }
    return QStringLiteral("(%1)").arg(item.ClassName());
}

} // namespace

QString DescribeLook(const TkxLook& look)
{
    QString text;
    QTextStream out(&text);
    out << BatchText::tr("Styles:") << '\n';
    for (const auto& style : look.Styles()) {
        out << "  " << style->Caption().leftJustified(18) << ' '
            << OnOff(style->Active()).leftJustified(5) << DescribeStyleSettings(*style) << '\n';
    }
    out << BatchText::tr("Watermarks:");
    if (look.Watermarks().empty())
        out << ' ' << BatchText::tr("none");
    out << '\n';
    int n = 0;
    for (const auto& watermark : look.Watermarks()) {
        out << "  " << ++n << ". " << watermark->Caption() << ": "
            << DescribeWatermarkSettings(*watermark) << '\n';
    }
    out.flush();
    return text;
}
