/*
 * Holds the look's styles (background, resize, mask, shape, bevel, shadow, glow and reflection),
 * each able to clone itself, draw onto a picture, and save and load its settings. Apply takes the
 * bitmap and the chain rectangle, the part of the bitmap the picture occupies, and may change
 * both, so the next style in the chain works from the new size. LoadFrom reads the fields in the
 * order SaveTo writes them, gathers whether any value differs, and calls Changed at most once.
 * Bevel, shadow, glow and reflection share TkxSizedStyle, which turns percent lengths into pixels
 * from the chain rectangle, and EffectComposite, which grows the bitmap to hold the effect.
 */
#include "style_items.h"

#include "brush_stream.h"
#include "canvas.h"
#include "color.h"
#include "data_folders.h"
#include "filter.h"
#include "geometry.h"
#include "render_stop.h"
#include "resample.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <stdexcept>

// The brush is made solid with a fixed starting colour and then given color, so the colour it
// returns is always the argument.
TkxBrush SwatchBrush(TkxColor color)
{
    TkxBrush brush(kxBrushSolid, 0xFFE0E0E0);
    brush.Color = color;
    return brush;
}

namespace {

// Context of this file's texts in the translations (the captions in style_items.h too).
struct StyleItemText {
    Q_DECLARE_TR_FUNCTIONS(StyleItem)
};

// Towards zero: 3.7 gives 3 and -3.7 gives -3. Used wherever a float size becomes a whole number
// of pixels.
float Trunc(float v)
{
    return std::trunc(v);
}

// Loading a brush goes through the same path as the brush designer's OK: the swatch takes the
// brush read; a different brush is a change.
bool LoadBrush(TkxValueReader& reader, TkxBrush& brush)
{
    // The brush is read into a copy that starts as the current brush, so the old and new values
    // can be compared once reading is done.
    TkxBrush read = brush;
    ReadBrushString(reader, read);
    // Only style, colour, gradient, the bitmap pointer and the wrap mode count. A brush differing
    // in any other field is assigned but not reported as a change.
    const bool changed = read.Style != brush.Style || read.Color != brush.Color ||
                         !(read.Gradient == brush.Gradient) ||
                         read.Bitmap.Bitmap != brush.Bitmap.Bitmap ||
                         read.Bitmap.WrapMode != brush.Bitmap.WrapMode;
    brush.Assign(read);
    return changed || read.Style == kxBrushBitmap; // a loaded picture counts as new
}

// Calls Changed once when a load changed anything.
void ChangedIf(TkxLookItem& item, bool changed)
{
    // Callers OR the result of every setter into one flag first, so a load that changes five
    // fields still raises Changed only once.
    if (changed)
        item.Changed();
}

} // namespace

// ---- Background ------------------------------------------------------------------------------

TkxBackgroundItem::TkxBackgroundItem()
{
    // Set in the constructor, so every Background, including one the registry creates in order to
    // load it, starts with SetUnderlay(true).
    SetUnderlay(true);
}

std::unique_ptr<TkxLookItem> TkxBackgroundItem::Clone() const
{
    return std::make_unique<TkxBackgroundItem>(*this);
}

// The whole bitmap is filled, whatever the chain rectangle says, and chainRect is left as it was.
void TkxBackgroundItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect&)
{
    TkxCanvas& canvas = bitmap.Canvas();
    canvas.Fill.Assign(FColor);
    canvas.FillRect({0, 0, float(bitmap.Width()), float(bitmap.Height())}, 0, 0, kxAllCorners, 1,
                    kxCornerRound);
}

void TkxBackgroundItem::ToWorkingSpace(const TkxWorkingSpace& space)
{
    // The brush is replaced by its working-space form, and later Apply calls draw with it.
    FColor = space.Brush(FColor);
}

void TkxBackgroundItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    // The base record comes first, then the brush as a string; LoadFrom reads them back in that
    // order.
    WriteBrushString(writer, FColor);
}

void TkxBackgroundItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    ChangedIf(*this, LoadBrush(reader, FColor));
}

// ---- Resize ----------------------------------------------------------------------------------

std::unique_ptr<TkxLookItem> TkxResizeItem::Clone() const
{
    // The clone keeps no zoom callback, so its Changed cannot call back into whatever listens to
    // the original.
    auto copy = std::make_unique<TkxResizeItem>(*this);
    copy->OnResetZoom = nullptr;
    return copy;
}

void TkxResizeItem::Changed()
{
    // The zoom is reset before the base Changed runs.
    if (OnResetZoom)
        OnResetZoom();
    TkxLookItem::Changed();
}

bool TkxResizeItem::SetSmart(bool value)
{
    // Returns whether the value moved, so the loaders can OR it into their changed flag.
    if (value == FSmart)
        return false;
    FSmart = value;
    return true;
}

bool TkxResizeItem::EditWidth(float value, TkxPoint sourceSize)
{
    bool changed = FWidth.Set(value);
    // With the link on, the height follows the source's proportion. A 1000 × 600 source edited to
    // width 500 gets 600 / 1000 × 500 = 300. A source with no width leaves the height alone.
    if (FLinked && sourceSize.X > 0)
        changed |= FHeight.Set(RoundHalfEven(sourceSize.Y / sourceSize.X * FWidth.Value));
    return changed;
}

bool TkxResizeItem::EditHeight(float value, TkxPoint sourceSize)
{
    bool changed = FHeight.Set(value);
    // The mirror of EditWidth: a 1000 × 600 source edited to height 300 gets width 1000 / 600 ×
    // 300 = 500.
    if (FLinked && sourceSize.Y > 0)
        changed |= FWidth.Set(RoundHalfEven(sourceSize.X / sourceSize.Y * FHeight.Value));
    return changed;
}

bool TkxResizeItem::SetLinked(bool linked, TkxPoint sourceSize)
{
    if (linked == FLinked)
        return false;
    FLinked = linked;
    // Unlinking, or linking with no source width, changes only the flag and reports no change.
    // Linking recomputes the height from the width, never the other way round.
    if (!linked || sourceSize.X <= 0)
        return false;
    FHeight.Set(RoundHalfEven(sourceSize.Y / sourceSize.X * FWidth.Value));
    return true; // checking the link always re-renders
}

namespace {

// Where the Resize style draws a picture that occupies chainRect: letter-boxed, or with Auto
// Fit covering the box (unrounded, centred on whole pixels).
TkxRect ResizeTarget(const TkxRect& chainRect, float W, float H, bool smart)
{
    // Starts from chainRect fitted into the W × H box. With smart it is scaled by the larger of
    // the two axis ratios, so a fitted 400 × 300 in a 400 × 400 box becomes 533.3 × 400, and is
    // then centred on the box truncated to whole pixels.
    TkxRect F = chainRect;
    FitRect(F, {0, 0, W, H});
    if (smart) {
        const float s = std::max(W / F.Width(), H / F.Height());
        F = {0, 0, F.Width() * s, F.Height() * s};
        RectCenter(F, {0, 0, Trunc(W), Trunc(H)});
    }
    return F;
}

} // namespace

bool TkxResizeItem::SetMode(TkxResizeMode mode)
{
    if (mode == FMode)
        return false;
    FMode = mode;
    return true;
}

bool TkxResizeItem::SetLimit(TkxResizeLimit limit)
{
    if (limit == FLimit)
        return false;
    FLimit = limit;
    return true;
}

// W and H are the target width and height. LongEdge and ShortEdge both take the width field as the
// edge length. Canvas returns 1 before the limit is applied. For example, 4000 × 3000 with
// LongEdge 1000 gives 0.25, and OnlyEnlarge then lifts that to 1.
double TkxResizeItem::ScaleFor(double w, double h) const
{
    const double W = FWidth.Value, H = FHeight.Value;
    double s = 1;
    switch (FMode) {
    case TkxResizeMode::Canvas:
        return 1;
    case TkxResizeMode::Fit:
        s = std::min(W / w, H / h);
        break;
    case TkxResizeMode::Cover:
        s = std::max(W / w, H / h);
        break;
    case TkxResizeMode::Width:
        s = W / w;
        break;
    case TkxResizeMode::Height:
        s = H / h;
        break;
    case TkxResizeMode::LongEdge:
        s = W / std::max(w, h);
        break;
    case TkxResizeMode::ShortEdge:
        s = W / std::min(w, h);
        break;
    case TkxResizeMode::Percent:
        s = double(FPercent.Value) / 100;
        break;
    }
    if (FLimit == TkxResizeLimit::OnlyShrink)
        s = std::min(s, 1.0);
    else if (FLimit == TkxResizeLimit::OnlyEnlarge)
        s = std::max(s, 1.0);
    return s;
}

TkxPoint TkxResizeItem::ResultSize(TkxPoint source) const
{
    // Canvas ignores the source and gives the box, truncated.
    if (FMode == TkxResizeMode::Canvas)
        return {Trunc(FWidth.Value), Trunc(FHeight.Value)};
    const double w = source.X, h = source.Y;
    // Written as a negation so that a NaN size is returned unchanged too, together with zero or
    // negative ones.
    if (!(w > 0 && h > 0))
        return source;
    const double s = ScaleFor(w, h);
    // Rounded as a whole-pixel target would be: 1000 × 667 at width 500 is 500 × 334 (333.5).
    return {float(std::max(1.0, std::round(w * s))), float(std::max(1.0, std::round(h * s)))};
}

// How much larger than the chain rectangle this item makes the picture, as the larger of the two
// axis ratios. A 2000 × 1500 rectangle resized to 500 × 375 gives 0.25, and an empty rectangle
// gives 1.
double TkxResizeItem::FirstDrawScale(const TkxRect& chainRect) const
{
    if (!(chainRect.Width() > 0 && chainRect.Height() > 0))
        return 1;
    if (FMode != TkxResizeMode::Canvas) {
        const TkxPoint size = ResultSize({chainRect.Width(), chainRect.Height()});
        return std::max(size.X / chainRect.Width(), size.Y / chainRect.Height());
    }
    const TkxRect F = ResizeTarget(chainRect, FWidth.Value, FHeight.Value, FSmart);
    return std::max(F.Width() / chainRect.Width(), F.Height() / chainRect.Height());
}

void TkxResizeItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect& chainRect)
{
    if (FMode != TkxResizeMode::Canvas) {
        const TkxPoint size = ResultSize({chainRect.Width(), chainRect.Height()});
        // The product is taken in doubles so large sizes cannot overflow. A result over the limit
        // is refused with a message instead of being allocated.
        if (double(size.X) * double(size.Y) > double(MaxImagePixels()))
            throw std::runtime_error(
                StyleItemText::tr("Resize: the result would be too large (%1 × %2 pixels; the "
                                  "limit is %3 megapixels)")
                    .arg(double(size.X), 0, 'f', 0)
                    .arg(double(size.Y), 0, 'f', 0)
                    .arg(MaxImagePixels() / 1'000'000)
                    .toStdString());
        const int w = int(size.X), h = int(size.Y);
        // A picture that keeps its size (the limit held it, or it already had it) keeps its
        // pixels: no filter pass over them.
        if (w == bitmap.Width() && h == bitmap.Height()) {
            // In both non-Canvas paths the chain rectangle becomes the whole bitmap, because the
            // picture now fills it.
            chainRect = {0, 0, float(w), float(h)};
            return;
        }
        TkxBitmap copy;
        copy.Swap(bitmap);
        // The whole bitmap: a reduced decode (FirstDrawScale) hands a smaller one for the same
        // chain rectangle.
        ResampleBitmap(copy, {0, 0, float(copy.Width()), float(copy.Height())}, w, h, bitmap);
        chainRect = {0, 0, float(w), float(h)};
        return;
    }
    const float W = FWidth.Value, H = FHeight.Value;
    // The picture moves into the copy and the bitmap starts afresh at the new size, as it does
    // after a copy and a change of size; only a bitmap already of that size keeps its pixels.
    TkxBitmap copy;
    // Compared against the same truncated sizes that SetSize uses below.
    const bool sameSize = bitmap.Width() == int(Trunc(W)) && bitmap.Height() == int(Trunc(H));
    if (sameSize)
        copy.Assign(bitmap);
    else
        copy.Swap(bitmap);
    // The sizes are read from copy, because after the swap the bitmap itself no longer holds the
    // picture.
    const float w0 = float(copy.Width()), h0 = float(copy.Height());

    const TkxRect F = ResizeTarget(chainRect, W, H, FSmart);
    bitmap.SetSize(int(Trunc(W)), int(Trunc(H)));
    bitmap.Canvas().DrawBitmap(copy, {0, 0, w0, h0}, F, 1, false);
    // With Smart the picture covers the canvas, so the chain is the whole canvas. Otherwise it is
    // the letter-boxed rectangle, so later styles work on the picture only.
    chainRect = FSmart ? TkxRect{0, 0, Trunc(W), Trunc(H)} : F;
}

// The base record has only width, height and smart. Mode, limit and percent go in the extension
// records.
void TkxResizeItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    writer.WriteFloat(FWidth.Value);
    writer.WriteFloat(FHeight.Value);
    writer.WriteBoolean(FSmart);
}

void TkxResizeItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    // Set from code: the proportion link does not act on loaded values.
    bool changed = FWidth.Set(reader.ReadFloat());
    changed |= FHeight.Set(reader.ReadFloat());
    changed |= SetSmart(reader.ReadBoolean());
    // The record is the whole Resize of a look without an extension block.
    changed |= SetMode(TkxResizeMode::Canvas);
    changed |= SetLimit(TkxResizeLimit::Any);
    changed |= SetPercent(50);
    ChangedIf(*this, changed);
}

void TkxResizeItem::SaveExtensions(TkxExtensionRecords& records) const
{
    // Only values that differ from the defaults are written.
    if (FMode != TkxResizeMode::Canvas)
        AddIntegerRecord(records, "mode", int(FMode));
    if (FLimit != TkxResizeLimit::Any)
        AddIntegerRecord(records, "limit", int(FLimit));
    if (FPercent.Value != 50)
        AddFloatRecord(records, "percent", FPercent.Value);
}

bool TkxResizeItem::LoadExtension(const QByteArray& key, TkxValueReader& payload)
{
    // The start of the value is kept so that a refusal points at it rather than at the end of what
    // was read.
    const qsizetype at = payload.Position();
    bool changed = false;
    if (key == "mode") {
        const std::int32_t mode = payload.ReadInteger();
        // An integer outside the enumeration's count fails the payload at that start position.
        if (mode < 0 || mode >= kxResizeModeCount)
            payload.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue), at);
        changed = SetMode(TkxResizeMode(mode));
    } else if (key == "limit") {
        const std::int32_t limit = payload.ReadInteger();
        if (limit < 0 || limit >= kxResizeLimitCount)
            payload.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue), at);
        changed = SetLimit(TkxResizeLimit(limit));
    } else if (key == "percent") {
        changed = SetPercent(payload.ReadFloat());
    } else {
        // An unknown key returns false, so it is left to the caller. A known key returns true even
        // when nothing changed.
        return false;
    }
    ChangedIf(*this, changed);
    return true;
}

// ---- Mask ------------------------------------------------------------------------------------

QString TkxMaskItem::MaskFolder()
{
    return DataFolder(QStringLiteral("masks"));
}

// The mask list is built once, when the item is made, sorted by name with case ignored, so FIndex
// is a position in that order. A suffix "PNG" becomes ".png" and is looked for in the lowered file
// types. Files without a suffix are skipped. FIndex starts at 0, or -1 when no mask is found.
TkxMaskItem::TkxMaskItem(const QString& folder)
{
    // Every file whose extension is one of the codec's, as "*.png" appears in "*.bmp;*.png;…".
    const QString types = CreateDefaultFilter()->GetFileTypes().toLower();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot,
                                                           QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        const QString suffix = file.suffix().toLower();
        if (!suffix.isEmpty() && types.contains(u'.' + suffix))
            FMaskFiles.append(file.absoluteFilePath());
    }
    FIndex = FMaskFiles.isEmpty() ? -1 : 0;
}

std::unique_ptr<TkxLookItem> TkxMaskItem::Clone() const
{
    return std::make_unique<TkxMaskItem>(*this);
}

bool TkxMaskItem::SetIndex(int index)
{
    if (index == FIndex)
        return false;
    FIndex = index;
    return true;
}

void TkxMaskItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect& chainRect)
{
    if (FIndex < 0 || FIndex >= FMaskFiles.size()) {
        // A look made where more masks are installed: the picture goes out unmasked, and says so.
        ReportRenderWarning(
            FMaskFiles.isEmpty()
                ? StyleItemText::tr("Mask: no mask pictures are installed; nothing was drawn")
                : StyleItemText::tr("Mask: the look asks for mask %1, which is not installed; "
                                    "nothing was drawn")
                      .arg(FIndex + 1));
        // The bitmap and the chain rectangle are left as they were.
        return;
    }
    TkxBitmap mask;
    // The mask file is read afresh on every Apply. A failure stops the render with the reader's
    // reason.
    const TkxStatus loaded = mask.LoadFromFile(FMaskFiles[FIndex], 0);
    if (!loaded)
        throw std::runtime_error(StyleItemText::tr("the mask picture cannot be read: %1")
                                     .arg(loaded.Reason())
                                     .toStdString());

    // Dark mask pixels give the full colour, light ones none: alpha 255 − red for an opaque
    // colour. One result per red value.
    const TkxColor c = FColor.EffectiveColor();
    // For example, red 0 gives alpha 1 (the full colour), red 255 gives alpha 0, and red 128 gives
    // about 0.498.
    TkxColor byRed[256];
    for (int r = 0; r < 256; ++r)
        byRed[r] = PremultiplyAlpha(MakeColor(c, static_cast<float>(1 - r / 255.0)));
    TkxColor* p = mask.Bits();
    for (std::int64_t i = 0, n = mask.PixelCount(); i < n; ++i)
        p[i] = byRed[RedOf(p[i])];

    // The coloured mask is stretched over the chain rectangle and drawn on top of the picture.
    bitmap.Canvas().DrawBitmap(mask, {0, 0, float(mask.Width()), float(mask.Height())}, chainRect,
                               1, false);
}

void TkxMaskItem::ToWorkingSpace(const TkxWorkingSpace& space)
{
    FColor = space.Brush(FColor);
}

void TkxMaskItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    WriteBrushString(writer, FColor);
    writer.WriteInteger(FIndex);
}

void TkxMaskItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    bool changed = LoadBrush(reader, FColor);
    // No range check happens here; Apply reports an index that has no mask.
    changed |= SetIndex(reader.ReadInteger());
    ChangedIf(*this, changed);
}

// ---- Shape -----------------------------------------------------------------------------------

std::unique_ptr<TkxLookItem> TkxShapeItem::Clone() const
{
    return std::make_unique<TkxShapeItem>(*this);
}

bool TkxShapeItem::SetIndex(int index)
{
    if (index == FIndex)
        return false;
    FIndex = index;
    return true;
}

void TkxShapeItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect& chainRect)
{
    // s is the outline thickness, used both to inset the shape and as the stroke.
    const float s = FWidth.Value;
    // The chain rectangle's part of the bitmap is copied into a picture of its truncated size and
    // the bitmap is cleared to 0, so only the shape's area is filled again. The picture is shared
    // because the fill brush holds it.
    auto picture =
        std::make_shared<TkxBitmap>(int(Trunc(chainRect.Width())), int(Trunc(chainRect.Height())));
    picture->Canvas().DrawBitmap(
        bitmap, chainRect, {0, 0, float(picture->Width()), float(picture->Height())}, 1, false);
    bitmap.Clear(0);

    TkxCanvas& canvas = bitmap.Canvas();
    canvas.Fill.Style = kxBrushBitmap;
    canvas.Fill.Bitmap.Bitmap = picture;
    canvas.Fill.Bitmap.WrapMode = kxWrapTileOriginal;
    // An index no outline exists for (from a damaged or newer file) draws nothing.
    if (FIndex >= 0 && FIndex < kShapeCount) {
        canvas.StrokeThickness = s;
        TkxRect R = chainRect;
        // Shrunk by half the stroke on each side, so a stroke centred on the outline stays inside
        // chainRect. Width 10 on a 400 × 300 rectangle gives a 390 × 290 one inset by 5.
        InflateRect(R, -s / 2, -s / 2);
        canvas.FillPath(ShapeOutline(FIndex), R, 1);
        // A zero width fills the shape without drawing an outline.
        if (s > 0) {
            canvas.Stroke.Assign(FColor);
            canvas.DrawPath(ShapeOutline(FIndex), R, 1);
        }
    }
    // The fill goes back to solid and drops the picture, so the canvas keeps no reference to it
    // after Apply.
    canvas.Fill.Style = kxBrushSolid;
    canvas.Fill.Bitmap = TkxBrushBitmap();
}

// The outline's colour only: the fill is the picture itself.
void TkxShapeItem::ToWorkingSpace(const TkxWorkingSpace& space)
{
    FColor = space.Brush(FColor);
}

void TkxShapeItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    WriteBrushString(writer, FColor);
    writer.WriteInteger(FIndex);
    writer.WriteFloat(FWidth.Value);
}

void TkxShapeItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    bool changed = LoadBrush(reader, FColor);
    changed |= SetIndex(reader.ReadInteger());
    changed |= FWidth.Set(reader.ReadFloat());
    ChangedIf(*this, changed);
}

// ---- Effect composition ----------------------------------------------------------------------

TkxPoint EffectComposite(TkxBitmap& bitmap, TkxEffect& effect, bool redraw)
{
    // Grows the bitmap to the union of the picture and the effect's rectangle, renders the effect
    // into its own image and places it, then optionally redraws the picture on top. It returns P,
    // the shift of the picture's origin. For an effect reaching from (-10, -10) to (120, 100) on a
    // 100 × 80 picture, U is 130 × 110, P is (10, 10), and E moves to (0, 0)–(130, 110).
    const float W = float(bitmap.Width()), H = float(bitmap.Height());
    TkxRect E = effect.GetRect({0, 0, W, H});
    const TkxRect U = UnionRect(E, {0, 0, W, H});
    const int newWidth = int(Trunc(U.Width())), newHeight = int(Trunc(U.Height()));

    // The picture is kept aside. When the bitmap grows it gets a new, cleared buffer anyway, so
    // the picture's buffer can simply move over instead of being copied.
    TkxBitmap original;
    if (newWidth != bitmap.Width() || newHeight != bitmap.Height())
        original.Swap(bitmap);
    else
        original.Assign(bitmap);

    TkxPoint P{0, 0};
    // A shift is needed only when the effect reaches left of or above the picture; U.Left then
    // equals E.Left.
    if (E.Left < 0)
        P.X = -RoundHalfEven(U.Left);
    if (E.Top < 0)
        P.Y = -RoundHalfEven(U.Top);
    OffsetRect(E, P.X, P.Y);

    TkxBitmap effectImage(int(Trunc(E.Width())), int(Trunc(E.Height())));
    const TkxPoint G = effect.GetOffset();
    // The picture is drawn into the effect image displaced by the effect's own offset before the
    // effect processes it.
    effectImage.Canvas().DrawBitmap(original, {0, 0, W, H}, {G.X, G.Y, W + G.X, H + G.Y}, 1, false);
    effect.ProcessEffect(&effectImage.Canvas(), effectImage, 1);

    bitmap.SetSize(newWidth, newHeight);
    TkxCanvas& canvas = bitmap.Canvas();
    canvas.DrawBitmap(effectImage, {0, 0, float(effectImage.Width()), float(effectImage.Height())},
                      E, 1, false);
    // With redraw, the unaltered picture goes back over the effect at P, unless the effect
    // replaces the source.
    if (redraw && !effect.ReplacesSource())
        canvas.DrawBitmap(original, {0, 0, W, H}, {P.X, P.Y, W + P.X, H + P.Y}, 1, true);
    return P;
}

// ---- Sizes that follow the picture -----------------------------------------------------------

void TkxSizedStyle::SaveExtensions(TkxExtensionRecords& records) const
{
    SavePercentLengths(records, const_cast<TkxSizedStyle*>(this)->Lengths());
}

bool TkxSizedStyle::LoadExtension(const QByteArray& key, TkxValueReader& payload)
{
    bool changed = false;
    // The return value tells whether the key belongs to these lengths. changed is set by
    // LoadPercentLength and raises Changed at most once.
    const bool known = LoadPercentLength(key, payload, Lengths(), changed);
    ChangedIf(*this, changed);
    return known;
}

void TkxSizedStyle::ReportRenderResult(const TkxLookItem& rendered)
{
    // Takes the short edge measured by a rendered copy of this item. Items of any other kind are
    // ignored.
    if (const auto* style = dynamic_cast<const TkxSizedStyle*>(&rendered))
        FShortEdge = style->FShortEdge;
}

bool TkxSizedStyle::SetLengthUnits(TkxLengthUnit unit)
{
    bool changed = false;
    // Every length is switched; the loop does not stop at the first change.
    for (const auto& [key, length] : Lengths())
        changed |= SwitchUnit(*length, unit);
    return changed;
}

namespace {

// A length in percent as the whole pixels an effect takes: rounded, not truncated as the
// pixel values are, so that a switch of unit (which keeps the length, give or take a rounding
// error of the float) never draws a pixel less.
float WholePixels(double pixels)
{
    // The clamp to ±2^24 keeps the value inside the range where a float holds every integer
    // exactly. For example, 2.6 pixels gives 3 here, where truncation would give 2.
    return float(std::clamp(std::nearbyint(pixels), -double(1 << 24), double(1 << 24)));
}

} // namespace

double TkxSizedStyle::TakeShortEdge(const TkxBitmap& bitmap, const TkxRect& chainRect)
{
    const double w = chainRect.Width(), h = chainRect.Height();
    // A chain rectangle without area (no picture drawn into it) leaves the bitmap itself.
    FShortEdge = w > 0 && h > 0 ? ShortEdgeOf(w, h) : ShortEdgeOf(bitmap.Width(), bitmap.Height());
    return FShortEdge;
}

// ---- Bevel -----------------------------------------------------------------------------------

std::unique_ptr<TkxLookItem> TkxBevelItem::Clone() const
{
    return std::make_unique<TkxBevelItem>(*this);
}

void TkxBevelItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect& chainRect)
{
    const double S = TakeShortEdge(bitmap, chainRect);
    TkxBevelEffect effect;
    effect.SetDirection(FDirection.Value);
    // A percentage of a small picture still bevels by a pixel, as the slider's least does.
    effect.SetSize(FSize.Unit == TkxLengthUnit::Percent
                       ? static_cast<std::int32_t>(std::max(1.0f, WholePixels(FSize.InPixels(S))))
                       : static_cast<std::int32_t>(Trunc(FSize.Pixels.Value)));
    EffectComposite(bitmap, effect, false); // the bevelled picture is the result
}

void TkxBevelItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    writer.WriteFloat(FDirection.Value);
    // Only the pixel values go in the base record. The percent form travels in the records
    // SaveExtensions writes.
    writer.WriteFloat(FSize.Pixels.Value);
}

void TkxBevelItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    bool changed = FDirection.Set(reader.ReadFloat());
    // The units go back to pixels before the pixel values are read, because the base record
    // carries only pixels.
    changed |= LengthsToPixels();
    changed |= FSize.Pixels.Set(reader.ReadFloat());
    ChangedIf(*this, changed);
}

// ---- Shadow ----------------------------------------------------------------------------------

std::unique_ptr<TkxLookItem> TkxShadowItem::Clone() const
{
    return std::make_unique<TkxShadowItem>(*this);
}

void TkxShadowItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect& chainRect)
{
    const double S = TakeShortEdge(bitmap, chainRect);
    TkxShadowEffect effect;
    effect.SetDirection(FDirection.Value);
    // The distance is converted from S in either unit. Softness is passed in pixels, and a percent
    // softness adds a reach in whole pixels.
    effect.SetDistance(float(FDistance.InPixels(S)));
    effect.SetShadowColor(FColor.EffectiveColor());
    effect.SetOpacity(FOpacity.Value);
    effect.SetSoftness(FSoftness.Pixels.Value);
    if (FSoftness.Unit == TkxLengthUnit::Percent)
        effect.SetReach(WholePixels(FSoftness.InPixels(S)));
    // With redraw set, the picture ends up on top of its shadow.
    EffectComposite(bitmap, effect, true);
}

void TkxShadowItem::ToWorkingSpace(const TkxWorkingSpace& space)
{
    FColor = space.Brush(FColor);
}

void TkxShadowItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    WriteBrushString(writer, FColor);
    writer.WriteFloat(FDirection.Value);
    writer.WriteFloat(FDistance.Pixels.Value);
    writer.WriteFloat(FSoftness.Pixels.Value);
    writer.WriteFloat(FOpacity.Value);
}

void TkxShadowItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    bool changed = LoadBrush(reader, FColor);
    changed |= FDirection.Set(reader.ReadFloat());
    changed |= LengthsToPixels();
    changed |= FDistance.Pixels.Set(reader.ReadFloat());
    changed |= FSoftness.Pixels.Set(reader.ReadFloat());
    changed |= FOpacity.Set(reader.ReadFloat());
    ChangedIf(*this, changed);
}

// ---- Glow ------------------------------------------------------------------------------------

std::unique_ptr<TkxLookItem> TkxGlowItem::Clone() const
{
    return std::make_unique<TkxGlowItem>(*this);
}

void TkxGlowItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect& chainRect)
{
    const double S = TakeShortEdge(bitmap, chainRect);
    TkxGlowEffect effect;
    effect.SetGlowColor(FColor.EffectiveColor());
    effect.SetOpacity(FOpacity.Value);
    effect.SetSoftness(FSoftness.Pixels.Value);
    if (FSoftness.Unit == TkxLengthUnit::Percent)
        effect.SetReach(WholePixels(FSoftness.InPixels(S)));
    // As with the shadow, the picture is redrawn over its glow.
    EffectComposite(bitmap, effect, true);
}

void TkxGlowItem::ToWorkingSpace(const TkxWorkingSpace& space)
{
    FColor = space.Brush(FColor);
}

void TkxGlowItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    WriteBrushString(writer, FColor);
    writer.WriteFloat(FOpacity.Value);
    writer.WriteFloat(FSoftness.Pixels.Value);
}

void TkxGlowItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    bool changed = LoadBrush(reader, FColor);
    changed |= LengthsToPixels();
    changed |= FOpacity.Set(reader.ReadFloat());
    changed |= FSoftness.Pixels.Set(reader.ReadFloat());
    ChangedIf(*this, changed);
}

// ---- Reflection ------------------------------------------------------------------------------

std::unique_ptr<TkxLookItem> TkxReflectionItem::Clone() const
{
    return std::make_unique<TkxReflectionItem>(*this);
}

void TkxReflectionItem::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect& chainRect)
{
    const double S = TakeShortEdge(bitmap, chainRect);
    TkxReflectionEffect effect;
    effect.SetOpacity(FOpacity.Value);
    // A whole number of pixels: truncated towards zero in pixels, rounded in percent.
    effect.SetOffset(static_cast<std::int32_t>(FOffset.Unit == TkxLengthUnit::Percent
                                                   ? WholePixels(FOffset.InPixels(S))
                                                   : Trunc(FOffset.Pixels.Value)));
    // The picture is redrawn above its reflection.
    EffectComposite(bitmap, effect, true);
}

void TkxReflectionItem::SaveTo(TkxValueWriter& writer) const
{
    TkxLookItem::SaveTo(writer);
    writer.WriteFloat(FOpacity.Value);
    writer.WriteFloat(FOffset.Pixels.Value);
}

void TkxReflectionItem::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    bool changed = LengthsToPixels();
    changed |= FOpacity.Set(reader.ReadFloat());
    changed |= FOffset.Pixels.Set(reader.ReadFloat());
    ChangedIf(*this, changed);
}

// ---- Registry --------------------------------------------------------------------------------

void RegisterStyleClasses()
{
    // call_once makes repeated or concurrent calls register each class only once.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterItemClass(QStringLiteral("TkxBackgroundItem"),
                          [] { return std::make_unique<TkxBackgroundItem>(); });
        RegisterItemClass(QStringLiteral("TkxResizeItem"),
                          [] { return std::make_unique<TkxResizeItem>(); });
        RegisterItemClass(QStringLiteral("TkxMaskItem"),
                          [] { return std::make_unique<TkxMaskItem>(); });
        RegisterItemClass(QStringLiteral("TkxShapeItem"),
                          [] { return std::make_unique<TkxShapeItem>(); });
        RegisterItemClass(QStringLiteral("TkxBevelItem"),
                          [] { return std::make_unique<TkxBevelItem>(); });
        RegisterItemClass(QStringLiteral("TkxShadowItem"),
                          [] { return std::make_unique<TkxShadowItem>(); });
        RegisterItemClass(QStringLiteral("TkxGlowItem"),
                          [] { return std::make_unique<TkxGlowItem>(); });
        RegisterItemClass(QStringLiteral("TkxReflectionItem"),
                          [] { return std::make_unique<TkxReflectionItem>(); });
    });
}
