/*
 * Serializes and draws the picture and text watermarks. A picture is kept in the settings record
 * as a wide string whose code units match the encoded file's bytes one for one, so
 * WritePictureString and ReadPictureString give back the same bytes. TkxWatermarkBase writes the
 * shared placement fields in a fixed order and passes each extension key first to the length
 * extensions, then to the subclass's own hook. Each Apply works out the watermark's box from the
 * short edge of the bitmap and gives PlaceWatermark a callback that draws one copy into the
 * rectangle it is handed. LoadFrom sets each size unit back to what the record alone can hold, and
 * the extension records can then switch it to percent or to a long side.
 */
#include "watermarks.h"

#include "brush_stream.h"
#include "canvas.h"
#include "filter.h"
#include "macros.h"
#include "resample.h"
#include "style_items.h"

#include <QBuffer>

#include <array>
#include <cmath>
#include <mutex>

namespace {

// Context of this file's texts in the translations (the captions in watermarks.h too).
struct WatermarkText {
    // Gives the struct a static tr() with the context "Watermark", used for the error texts below.
    Q_DECLARE_TR_FUNCTIONS(Watermark)
};

// Lets a load call its setters and raise the change notice once at the end, not once per setter.
void ChangedIf(TkxLookItem& item, bool changed)
{
    if (changed)
        item.Changed();
}

bool SameBrush(const TkxBrush& a, const TkxBrush& b)
{
    // Only these fields are compared, so brushes that differ only in Resource or in their defaults
    // count as the same and their setters report no change.
    return a.Style == b.Style && a.Color == b.Color && a.Gradient == b.Gradient &&
           a.Bitmap.Bitmap == b.Bitmap.Bitmap && a.Bitmap.WrapMode == b.Bitmap.WrapMode;
}

// A brush read the way the brush designer's OK takes one: into a copy, then through the
// setter; a brush with a picture counts as new, as its picture was decoded anew.
template <typename Setter>
bool LoadBrush(TkxValueReader& reader, const TkxBrush& current, Setter set)
{
    // The read starts from a copy of the current brush, and the setter then decides whether
    // anything changed.
    TkxBrush read = current;
    ReadBrushString(reader, read);
    const bool changed = set(read);
    // A bitmap brush counts as changed even when the setter saw an equal brush.
    return changed || read.Style == kxBrushBitmap;
}

// Takes a brush over as TkxBrush::Assign does, but always with a solid default style: the
// brush stream leaves out a style equal to the default and reads a missing one as solid, so a
// brush handed over with a gradient default would come back from a settings file solid.
TkxBrush TakenOver(const TkxBrush& current, const TkxBrush& source)
{
    TkxBrush assigned = current;
    assigned.Assign(source);
    // When the default style is already solid, the assigned brush is returned as it is.
    if (assigned.DefaultStyle() == kxBrushSolid)
        return assigned;
    // Otherwise a brush with a solid default and the same default colour is built, and the visible
    // fields are copied over one by one, so only the default style differs.
    TkxBrush brush(kxBrushSolid, assigned.DefaultColor());
    brush.Color = assigned.Color;
    brush.Style = assigned.Style;
    brush.Gradient = assigned.Gradient;
    brush.Bitmap = assigned.Bitmap;
    brush.Resource = assigned.Resource;
    return brush;
}

std::shared_ptr<const TkxBitmap> TransparentPixel()
{
    // One for all new items: it is never changed, so sharing it is free.
    static const std::shared_ptr<const TkxBitmap> pixel = std::make_shared<const TkxBitmap>(1, 1);
    // Items without a picture hold this 1 × 1 bitmap, so their picture is never null and both its
    // sides are at least 1 (BoxSize divides by the long side).
    return pixel;
}

// Windows-1252 for 0x80 … 0x9F; the five bytes it leaves unassigned stand for themselves.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t CodeUnitOf(unsigned char byte)
{
    // Bytes 0x80 … 0x9F are looked up in the table; any other byte becomes the code unit of the
    // same value, e.g. 0x41 gives 0x0041.
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t(byte);
}

// -1 for a code unit no byte gives.
int ByteOf(char16_t unit)
{
    // These units come straight from their own byte value.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    // Any other unit is searched for in the 32 table entries; its position plus 0x80 is the byte.
    // A unit such as 0x0100 is not there and gives -1.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

// ---- Picture string --------------------------------------------------------------------------

QString PictureBytesToString(const QByteArray& bytes)
{
    // One code unit per byte, so both have the same length; leaving the string uninitialized is
    // fine because the loop writes every position.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(CodeUnitOf(static_cast<unsigned char>(bytes[i])));
    return text;
}

std::optional<QByteArray> PictureStringToBytes(const QString& text)
{
    // A single unit with no byte fails the whole conversion rather than being dropped.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = ByteOf(text[i].unicode());
        if (byte < 0)
            return std::nullopt;
        bytes[i] = static_cast<char>(byte);
    }
    return bytes;
}

void WritePictureString(TkxValueWriter& writer, const TkxBitmap& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const TkxStatus saved = picture.SaveToStream(buffer);
    // An encoding failure throws with the writer's position, so the error points at where the
    // record stopped.
    if (!saved)
        throw TkxStreamError(
            WatermarkText::tr("The watermark picture cannot be encoded (%1)").arg(saved.Reason()),
            writer.Written());
    writer.WriteWideString(PictureBytesToString(bytes));
}

std::shared_ptr<const TkxBitmap> ReadPictureString(TkxValueReader& reader)
{
    // The position is taken before the string is read, so a failure points at where the string
    // starts.
    const qsizetype at = reader.Position();
    const std::optional<QByteArray> bytes = PictureStringToBytes(reader.ReadWideString());
    if (!bytes)
        reader.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue), at);
    QByteArray data = *bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TkxStatus status = TkxStatus::Done();
    std::unique_ptr<TkxBitmap> picture = TkxBitmap::CreateFromStream(buffer, &status);
    // The decoder's message, replaced below by the size reason when the picture is too large.
    QString error = status.Message();
    // Not every picture reader can tell the size before decoding; a picture above the limit is
    // refused here as a brush picture would be.
    if (picture && picture->PixelCount() > MaxImagePixels()) {
        error = TooLargeReason(picture->Width(), picture->Height());
        picture.reset();
    }
    // A missing, refused or zero-sized picture fails the read with the decoder's or the size
    // limit's reason.
    if (!picture || picture->Width() < 1 || picture->Height() < 1)
        reader.Fail(WatermarkText::tr("Invalid watermark picture (%1)").arg(error), at);
    return picture;
}

// ---- Shared part -----------------------------------------------------------------------------

void TkxWatermarkBase::ReportRenderResult(const TkxLookItem& rendered)
{
    // Only a watermark brings offset limits; a rendered item of any other kind is ignored.
    if (const auto* watermark = dynamic_cast<const TkxWatermarkBase*>(&rendered))
        TakeOffsetLimits(*watermark);
}

void TkxWatermarkBase::SavePlacement(TkxValueWriter& writer) const
{
    float offsetX, offsetY, hspace, vspace;
    // The four lengths are written as pixels whatever their unit. The order here (mode, four
    // lengths, align, area) must match LoadPlacement field for field.
    SavePixelLengths(offsetX, offsetY, hspace, vspace);
    writer.WriteInteger(Mode());
    writer.WriteFloat(offsetX);
    writer.WriteFloat(offsetY);
    writer.WriteFloat(hspace);
    writer.WriteFloat(vspace);
    writer.WriteInteger(Align());
    writer.WriteFloat(Area());
}

bool TkxWatermarkBase::LoadPlacement(TkxValueReader& reader)
{
    // Fields are read in SavePlacement's order; |= lets every setter run, so a change early on
    // does not skip the later ones.
    bool changed = SetMode(reader.ReadInteger());
    const float offsetX = reader.ReadFloat();
    const float offsetY = reader.ReadFloat();
    const float hspace = reader.ReadFloat();
    const float vspace = reader.ReadFloat();
    // All four lengths are read before they are set, since LoadPixelLengths takes them together.
    changed |= LoadPixelLengths(offsetX, offsetY, hspace, vspace);
    changed |= SetAlign(reader.ReadInteger());
    changed |= SetArea(reader.ReadFloat());
    return changed;
}

void TkxWatermarkBase::SaveExtensions(TkxExtensionRecords& records) const
{
    SaveLengthExtensions(records);
    SaveOwnExtensions(records);
}

bool TkxWatermarkBase::LoadExtension(const QByteArray& key, TkxValueReader& payload)
{
    bool changed = false;
    // || stops at the first handler that knows the key, so a key taken as a length never reaches
    // the subclass's hook.
    const bool known =
        LoadLengthExtension(key, payload, changed) || LoadOwnExtension(key, payload, changed);
    // One change notice per extension record that changed something.
    ChangedIf(*this, changed);
    return known;
}

// By default a watermark adds no records of its own and knows no keys of its own; both watermark
// classes override these.
void TkxWatermarkBase::SaveOwnExtensions(TkxExtensionRecords&) const {}

bool TkxWatermarkBase::LoadOwnExtension(const QByteArray&, TkxValueReader&, bool&)
{
    return false;
}

// ---- Picture watermark -----------------------------------------------------------------------

TkxImageWatermark::TkxImageWatermark()
    : FPicture(TransparentPixel())
{
}

std::unique_ptr<TkxLookItem> TkxImageWatermark::Clone() const
{
    return std::make_unique<TkxImageWatermark>(*this);
}

bool TkxImageWatermark::SetPicture(std::shared_ptr<const TkxBitmap> picture)
{
    // A null or empty picture becomes the shared transparent pixel.
    if (!picture || picture->Width() < 1 || picture->Height() < 1)
        picture = TransparentPixel();
    // Compared by pointer: a different bitmap with the same pixels still counts as a change.
    if (picture == FPicture)
        return false;
    FPicture = std::move(picture);
    return true;
}

TkxPictureSizeUnit TkxImageWatermark::SizeUnit() const
{
    // The unit follows from two fields: the scale when FByLongSide is off, otherwise the long
    // side's pixel or percent unit.
    if (!FByLongSide)
        return TkxPictureSizeUnit::Scale;
    return FLongSide.Unit == TkxLengthUnit::Percent ? TkxPictureSizeUnit::Percent
                                                    : TkxPictureSizeUnit::Pixels;
}

bool TkxImageWatermark::SetSizeUnit(TkxPictureSizeUnit unit)
{
    if (unit == SizeUnit())
        return false;
    // The long side the picture was last drawn with, in pixels, carried into the new unit.
    const double S = ShortEdge();
    const TkxPoint box = BoxSize(S);
    const double drawn = std::max(box.X, box.Y);
    const double own = std::max(Picture()->Width(), Picture()->Height());
    const TkxLengthUnit length =
        unit == TkxPictureSizeUnit::Percent ? TkxLengthUnit::Percent : TkxLengthUnit::Pixels;
    if (unit == TkxPictureSizeUnit::Scale) {
        // With no render yet, the stored values stay as they are and only the unit changes.
        if (S > 0)
            FScale.Set(float(drawn / own));
    } else if (S > 0) {
        FLongSide.Unit = length;
        FLongSide.Set(float(length == TkxLengthUnit::Percent ? drawn / S * 100 : drawn));
    }
    FByLongSide = unit != TkxPictureSizeUnit::Scale;
    // The length unit is set in every case; switching to Scale leaves it at Pixels.
    FLongSide.Unit = length;
    return true;
}

TkxPoint TkxImageWatermark::BoxSize(double shortEdge) const
{
    const std::shared_ptr<const TkxBitmap> picture = Picture();
    // Scale mode truncates, long-side mode rounds. Example: 301 × 150 at scale 0.5 gives 150 × 75;
    // a long side of 100 px gives f = 100 / 301, so 100 × 50 (49.83 rounded).
    if (!FByLongSide) {
        const double scale = FScale.Value;
        return {float(std::trunc(picture->Width() * scale)),
                float(std::trunc(picture->Height() * scale))};
    }
    const double f =
        FLongSide.InPixels(shortEdge) / double(std::max(picture->Width(), picture->Height()));
    return {float(std::round(picture->Width() * f)), float(std::round(picture->Height() * f))};
}

void TkxImageWatermark::SaveOwnExtensions(TkxExtensionRecords& records) const
{
    // Scale needs no record, as the record's own scale field holds it; each long-side unit writes
    // one.
    switch (SizeUnit()) {
    case TkxPictureSizeUnit::Scale:
        break;
    case TkxPictureSizeUnit::Pixels:
        AddFloatRecord(records, "size-pixels", FLongSide.Pixels.Value);
        break;
    case TkxPictureSizeUnit::Percent:
        AddFloatRecord(records, "size-percent", FLongSide.Percent.Value);
        break;
    }
}

bool TkxImageWatermark::LoadOwnExtension(const QByteArray& key, TkxValueReader& payload,
                                         bool& changed)
{
    TkxLengthUnit unit;
    // Either key switches the item to sizing by the long side in that unit; of two such keys the
    // later one decides.
    if (key == "size-pixels")
        unit = TkxLengthUnit::Pixels;
    else if (key == "size-percent")
        unit = TkxLengthUnit::Percent;
    else
        return false;
    const float value = payload.ReadFloat();
    changed |= !FByLongSide || FLongSide.Unit != unit;
    FByLongSide = true;
    FLongSide.Unit = unit;
    changed |= FLongSide.Set(value);
    return true;
}

void TkxImageWatermark::Apply(const TkxPictureInfo*, TkxBitmap& bitmap, TkxRect&)
{
    const std::shared_ptr<const TkxBitmap> picture = Picture();
    // The short edge is that of the whole bitmap as it is when the watermark runs.
    const TkxPoint box = BoxSize(ShortEdgeOf(bitmap.Width(), bitmap.Height()));
    const TkxRect whole{0, 0, float(picture->Width()), float(picture->Height())};
    const float opacity = Opacity();
    TkxCanvas& canvas = bitmap.Canvas();
    // The copies of a tiled watermark all have one size: a picture shown much smaller is
    // filtered down to it once, rather than by the canvas for every copy.
    TkxBitmap reduced;
    bool haveReduced = false;
    // Gives nullptr when both sides of B are at least kxFilteredReductionBelow times the
    // picture's, so the canvas scales the full picture; otherwise a reduced copy is resampled and
    // reused as long as B rounds to the same size.
    const auto reducedTo = [&](const TkxRect& B) -> const TkxBitmap* {
        const int w = std::max(1, int(std::lround(B.Width())));
        const int h = std::max(1, int(std::lround(B.Height())));
        if (w >= picture->Width() * kxFilteredReductionBelow &&
            h >= picture->Height() * kxFilteredReductionBelow)
            return nullptr;
        if (!haveReduced || reduced.Width() != w || reduced.Height() != h) {
            ResampleBitmap(*picture, whole, w, h, reduced);
            haveReduced = true;
        }
        return &reduced;
    };
    PlaceWatermark(*this, canvas, float(bitmap.Width()), float(bitmap.Height()), box.X, box.Y,
                   TkxPivotHalving::RoundHalfEven, [&](const TkxRect& B) {
                       if (const TkxBitmap* small = reducedTo(B))
                           canvas.DrawBitmap(*small,
                                             {0, 0, float(small->Width()), float(small->Height())},
                                             B, opacity, false);
                       else
                           canvas.DrawBitmap(*picture, whole, B, opacity, false);
                   });
}

void TkxImageWatermark::ToWorkingSpace(const TkxWorkingSpace& space)
{
    // The picture is converted into the render's working space.
    FPicture = space.Picture(FPicture);
}

void TkxImageWatermark::SaveTo(TkxValueWriter& writer) const
{
    // Field order that LoadFrom reads back: base record, picture, placement, scale, opacity.
    TkxLookItem::SaveTo(writer);
    WritePictureString(writer, *Picture());
    SavePlacement(writer);
    writer.WriteFloat(FScale.Value);
    writer.WriteFloat(Opacity());
}

void TkxImageWatermark::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    // A picture read is a new picture, whatever it looks like.
    bool changed = SetPicture(ReadPictureString(reader));
    changed |= LoadPlacement(reader);
    // The record knows only the scale: a size by the long side comes from the extension block.
    changed |= FByLongSide;
    // Back to scale sizing; it counts as a change when the item was sized by its long side.
    FByLongSide = false;
    changed |= SetScale(reader.ReadFloat());
    changed |= SetOpacity(reader.ReadFloat());
    ChangedIf(*this, changed);
}

// ---- Text watermark --------------------------------------------------------------------------

TkxTextWatermark::TkxTextWatermark()
    : FFill(SwatchBrush(0xFFFFFFFF))
    , FBack(SwatchBrush(0x80000000))
{
}

std::unique_ptr<TkxLookItem> TkxTextWatermark::Clone() const
{
    return std::make_unique<TkxTextWatermark>(*this);
}

bool TkxTextWatermark::SetText(const QString& text)
{
    // Each setter returns true only on an actual change, which the loads gather into one notice.
    if (text == FText)
        return false;
    FText = text;
    return true;
}

bool TkxTextWatermark::SetFont(const QString& family)
{
    if (family == FFont)
        return false;
    FFont = family;
    return true;
}

bool TkxTextWatermark::SetBold(bool value)
{
    if (value == FBold)
        return false;
    FBold = value;
    return true;
}

bool TkxTextWatermark::SetItalic(bool value)
{
    if (value == FItalic)
        return false;
    FItalic = value;
    return true;
}

bool TkxTextWatermark::SetFill(const TkxBrush& brush)
{
    // Only the colour of the fill is drawn: whatever style arrives, it is stored as solid, so a
    // gradient or picture passed in is drawn as its Color.
    TkxBrush next = TakenOver(FFill, brush);
    if (next.Style != kxBrushSolid)
        next.Style = kxBrushSolid; // Color already holds the effective colour
    const bool changed = !SameBrush(next, FFill);
    FFill = next;
    return changed;
}

bool TkxTextWatermark::SetBack(const TkxBrush& brush)
{
    // The background keeps its style, gradient and picture.
    const TkxBrush next = TakenOver(FBack, brush);
    const bool changed = !SameBrush(next, FBack);
    FBack = next;
    return changed;
}

bool TkxTextWatermark::SetBackVisible(bool value)
{
    if (value == FBackVisible)
        return false;
    FBackVisible = value;
    return true;
}

void TkxTextWatermark::Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect&)
{
    // Without picture info the text is drawn with its macros unexpanded; an empty result draws
    // nothing.
    const QString text = entry ? ExpandMacros(FText, *entry) : FText;
    if (text.isEmpty())
        return;
    // In percent the whole label scales: the margin and radius keep their proportion to the
    // size in pixels.
    const double S = ShortEdgeOf(bitmap.Width(), bitmap.Height());
    const float size = float(FSize.InPixels(S));
    // label is the factor between the size in pixels and the record's pixel size; in pixels it is
    // 1, so margin and radius are used as stored.
    const double label =
        FSize.Unit == TkxLengthUnit::Percent ? double(size) / double(FSize.Pixels.Value) : 1;
    const double margin = FMargin.Value * label;
    const float radius = float(FRadius.Value * label);
    const float opacity = Opacity();

    TkxCanvas& canvas = bitmap.Canvas();
    canvas.Font.Size = size;
    canvas.Font.Family = FFont;
    canvas.Font.Style = FBold ? (FItalic ? kxFontBoldItalic : kxFontBold)
                              : (FItalic ? kxFontItalic : kxFontRegular);
    TkxRect R{0, 0, 5000, 5000};
    // Measured from a 5000 × 5000 box at the origin; R then holds the text's extent.
    canvas.MeasureText(R, R, text, true, kxTextAlignNear, kxTextAlignNear);
    // Two margins on each side across, one above and below. Example: text 100 × 20 with margin 4
    // gives a 116 × 28 label.
    const double w = (double(R.Right) + 2 * margin) - (double(R.Left) - 2 * margin);
    const double h = (double(R.Bottom) + margin) - (double(R.Top) - margin);

    PlaceWatermark(*this, canvas, float(bitmap.Width()), float(bitmap.Height()), float(w), float(h),
                   TkxPivotHalving::Truncate, [&](const TkxRect& B) {
                       // The background goes under the text in every copy.
                       if (FBackVisible) {
                           canvas.Fill = FBack;
                           canvas.FillRect(B, radius, radius, kxAllCorners, opacity, kxCornerRound);
                       }
                       canvas.Fill = FFill;
                       canvas.Font.Size = size;
                       // The line's box holds the descent and leading below the letters; moving
                       // the top down sets the letters in the middle of the background.
                       TkxRect T = B;
                       // Example: at size 20 the top moves down by 6.
                       T.Top = float(double(B.Top) + 0.3 * size);
                       canvas.FillText(T, T, text, false, opacity, kxTextAlignCenter,
                                       kxTextAlignCenter);
                   });
}

void TkxTextWatermark::ToWorkingSpace(const TkxWorkingSpace& space)
{
    // Both brushes are converted into the render's working space.
    FFill = space.Brush(FFill);
    FBack = space.Brush(FBack);
}

void TkxTextWatermark::SaveTo(TkxValueWriter& writer) const
{
    // LoadFrom reads this order back; the size goes out in pixels even when it is set in percent,
    // and the background comes before the fill.
    TkxLookItem::SaveTo(writer);
    writer.WriteWideString(FText);
    SavePlacement(writer);
    writer.WriteWideString(FFont);
    writer.WriteFloat(FSize.Pixels.Value);
    writer.WriteBoolean(FBold);
    writer.WriteBoolean(FItalic);
    writer.WriteFloat(FMargin.Value);
    writer.WriteFloat(FRadius.Value);
    writer.WriteFloat(Opacity());
    writer.WriteFloat(Angle());
    WriteBrushString(writer, FBack);
    WriteBrushString(writer, FFill);
}

void TkxTextWatermark::LoadFrom(TkxValueReader& reader)
{
    TkxLookItem::LoadFrom(reader);
    bool changed = SetText(reader.ReadWideString());
    changed |= LoadPlacement(reader);
    changed |= SetFont(reader.ReadWideString());
    // The record knows only pixels: a size in percent comes from the extension block.
    changed |= FSize.Unit != TkxLengthUnit::Pixels;
    FSize.Unit = TkxLengthUnit::Pixels;
    changed |= SetSize(reader.ReadFloat());
    changed |= SetBold(reader.ReadBoolean());
    changed |= SetItalic(reader.ReadBoolean());
    changed |= SetMargin(reader.ReadFloat());
    changed |= SetRadius(reader.ReadFloat());
    changed |= SetOpacity(reader.ReadFloat());
    changed |= SetAngle(reader.ReadFloat());
    // Background before fill, as SaveTo writes them.
    changed |= LoadBrush(reader, FBack, [this](const TkxBrush& b) { return SetBack(b); });
    changed |= LoadBrush(reader, FFill, [this](const TkxBrush& b) { return SetFill(b); });
    ChangedIf(*this, changed);
}

void TkxTextWatermark::SaveOwnExtensions(TkxExtensionRecords& records) const
{
    // Pixels live in the record; only a percent size adds a record.
    if (FSize.Unit == TkxLengthUnit::Percent)
        AddFloatRecord(records, "size-percent", FSize.Percent.Value);
}

bool TkxTextWatermark::LoadOwnExtension(const QByteArray& key, TkxValueReader& payload,
                                        bool& changed)
{
    // The key switches the size to percent; it counts as a change when the unit or the value
    // changes.
    if (key != "size-percent")
        return false;
    const float value = payload.ReadFloat();
    changed |= FSize.Unit != TkxLengthUnit::Percent;
    FSize.Unit = TkxLengthUnit::Percent;
    changed |= FSize.Set(value);
    return true;
}

// ---- Registry --------------------------------------------------------------------------------

void RegisterWatermarkClasses()
{
    static std::once_flag once;
    // call_once registers both classes once, however many times this is called and from whichever
    // threads.
    std::call_once(once, [] {
        RegisterItemClass(QStringLiteral("TkxImageWatermark"),
                          [] { return std::make_unique<TkxImageWatermark>(); });
        RegisterItemClass(QStringLiteral("TkxTextWatermark"),
                          [] { return std::make_unique<TkxTextWatermark>(); });
    });
}
