// The two watermark kinds: a picture (TkxImageWatermark) and a text (TkxTextWatermark), drawn
// over the finished picture in list order. Both share the placement settings of placement.h
// through TkxWatermarkBase; each measures its own box and draws its own copy.
//
// Watermarks have no eye: they are active from creation until removed, and their record in a
// settings file has no base part. The offset limits a render finds (placement.h) come back
// from the render's clone through ReportRenderResult.
//
// Thread affinity: main thread; Apply runs on a render job's clone.
#pragma once

#include "brush.h"
#include "look_item.h"
#include "placement.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>

// What the two kinds share: the placement settings, no eye, and the offset limits taken over
// from a finished render.
class TkxWatermarkBase : public TkxLookItem, public TkxPlacement {
public:
    bool HasEye() const override { return false; }
    // Takes the offset limits the rendered clone found. No Changed: the picture the render
    // produced already shows them, and a restart here would render for ever.
    void ReportRenderResult(const TkxLookItem& rendered) override;

protected:
    TkxWatermarkBase() { SetActiveQuietly(true); }
    TkxWatermarkBase(const TkxWatermarkBase&) = default;

    // The placement part of both records, in the order both kinds write it; LoadPlacement
    // returns true when anything changed.
    void SavePlacement(TkxValueWriter& writer) const;
    bool LoadPlacement(TkxValueReader& reader);
    // The lengths in percent, for the extension block.
    void SaveExtensions(TkxExtensionRecords& records) const override;
    bool LoadExtension(const QByteArray& key, TkxValueReader& payload) override;
    // A kind's own records; the placement's come first. changed is set when the value read
    // differs from the one held.
    virtual void SaveOwnExtensions(TkxExtensionRecords& records) const;
    virtual bool LoadOwnExtension(const QByteArray& key, TkxValueReader& payload, bool& changed);
};

// How a picture watermark's size is given: the classic scale of the picture's own size, or the
// length of its long side in pixels or in percent of the short edge of the bitmap drawn on.
enum class TkxPictureSizeUnit : int { Scale = 0, Pixels = 1, Percent = 2 };

class TkxImageWatermark : public TkxWatermarkBase {
public:
    TkxImageWatermark();
    QString ClassName() const override { return QStringLiteral("TkxImageWatermark"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("Watermark", "Image Watermark");
    }
    std::unique_ptr<TkxLookItem> Clone() const override;
    // Draws the picture, scaled, at the placement's rectangle(s) with the opacity, smoothly.
    // The entry and chainRect are not used.
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    // The picture's pixels (sRGB, as every watermark picture is loaded) into the space.
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    // The picture (as a picture string, below), mode, offsets, spacing, anchor, area, scale and
    // opacity. The angle is not part of the record: a loaded item keeps its own.
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    // Never null and at least 1 × 1; one transparent pixel until a picture is chosen. Shared
    // and never changed in place, so a clone costs nothing and a render never sees a picture
    // half replaced.
    const std::shared_ptr<const TkxBitmap>& Picture() const { return FPicture; }
    // A null or empty picture puts the transparent pixel back. True when the picture is
    // another object than before.
    bool SetPicture(std::shared_ptr<const TkxBitmap> picture);
    // Track bar 0.1 … 0.9: the size as a scale of the picture's own (the unit Scale).
    float Scale() const { return FScale.Value; }
    bool SetScale(float value) { return FScale.Set(value); }
    // The size unit. A switch keeps the size the last render drew, when there was one.
    TkxPictureSizeUnit SizeUnit() const;
    bool SetSizeUnit(TkxPictureSizeUnit unit);
    // The long side in the units Pixels (number box 1 … 10000) and Percent (1 … 100).
    const TkxLengthValue& LongSide() const { return FLongSide; }
    bool SetLongSide(float value) { return FLongSide.Set(value); }

    // The box the picture occupies on a bitmap of that short edge: with the unit Scale its
    // size times the scale, each truncated; otherwise its proportions with the long side given,
    // each side rounded.
    TkxPoint BoxSize(double shortEdge) const;

private:
    void SaveOwnExtensions(TkxExtensionRecords& records) const override;
    bool LoadOwnExtension(const QByteArray& key, TkxValueReader& payload, bool& changed) override;

    std::shared_ptr<const TkxBitmap> FPicture;
    TkxTrackValue FScale{0.1f, 1.0f, 0.1f, 0.9f};
    bool FByLongSide = false; // the unit is Pixels or Percent (FLongSide's unit)
    TkxLengthValue FLongSide{{1, 10000, 200}, {1, 100, 20}};
};

class TkxTextWatermark : public TkxWatermarkBase {
public:
    TkxTextWatermark();
    QString ClassName() const override { return QStringLiteral("TkxTextWatermark"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("Watermark", "Text Watermark");
    }
    std::unique_ptr<TkxLookItem> Clone() const override;
    // Draws the text, its macros expanded for the entry (as typed without one), on its rounded
    // background box at the placement's rectangle(s). An empty text draws nothing and leaves
    // the offset limits as they were.
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    // The text's colour and the background's brush into the space.
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    // Text, mode, offsets, spacing, anchor, area, font, size, bold, italic, margin, radius,
    // opacity, angle, background and fill brushes. Whether the background shows is not stored:
    // a loaded item keeps its own.
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    // Lines separated by "\n"; "Watermark" by default.
    const QString& Text() const { return FText; }
    bool SetText(const QString& text);
    // The font family; "Tahoma" by default (a family that is not installed falls back to the
    // generic sans-serif one when drawn).
    const QString& Font() const { return FFont; }
    bool SetFont(const QString& family);
    // Number box 6 … 256 pixels, or 0.1 … 100 % of the short edge of the bitmap drawn on. In
    // percent, the margin and the radius grow and shrink with the text: they keep their
    // proportion to the size in pixels, so the whole label scales as one.
    float Size() const { return FSize.Value(); }
    bool SetSize(float value) { return FSize.Set(value); }
    const TkxLengthValue& SizeLength() const { return FSize; }
    // A switch keeps the size the last render drew, when there was one.
    bool SetSizeUnit(TkxLengthUnit unit) { return FSize.SetUnit(unit, ShortEdge()); }
    bool Bold() const { return FBold; }
    bool SetBold(bool value);
    bool Italic() const { return FItalic; }
    bool SetItalic(bool value);
    // The text's colour: a solid brush only; any other brush given is taken as the solid
    // brush of its colour. Opaque white by default.
    const TkxBrush& Fill() const { return FFill; }
    bool SetFill(const TkxBrush& brush);
    // The background box: solid, gradient or picture; translucent black by default. Both
    // brushes are taken over as TkxBrush::Assign does, except that their default style stays
    // solid (a style equal to the default is not stored, and a missing one reads as solid).
    const TkxBrush& Back() const { return FBack; }
    bool SetBack(const TkxBrush& brush);
    bool BackVisible() const { return FBackVisible; }
    bool SetBackVisible(bool value);
    // Number boxes 0 … 100: the space around the text (twice this left and right) and the
    // corner radius of the background.
    float Margin() const { return FMargin.Value; }
    bool SetMargin(float value) { return FMargin.Set(value); }
    float Radius() const { return FRadius.Value; }
    bool SetRadius(float value) { return FRadius.Set(value); }

private:
    void SaveOwnExtensions(TkxExtensionRecords& records) const override;
    bool LoadOwnExtension(const QByteArray& key, TkxValueReader& payload, bool& changed) override;

    QString FText = QStringLiteral("Watermark");
    QString FFont = QStringLiteral("Tahoma");
    TkxLengthValue FSize{{6, 256, 24}, {0.1f, 100, 4}};
    bool FBold = false;
    bool FItalic = false;
    TkxBrush FFill;           // SwatchBrush(opaque white)
    TkxBrush FBack;           // SwatchBrush(0x80000000)
    bool FBackVisible = true; // not stored
    TkxNumberValue FMargin{0, 100, 10};
    TkxNumberValue FRadius{0, 100, 8};
};

// The picture string: how a watermark picture is stored in a settings file. The picture is
// encoded whole (TkxBitmap::SaveToStream: PNG when any pixel is not opaque, else JPEG at
// quality 100) and every byte becomes one UTF-16 code unit by the Windows-1252 table (0x80 is
// U+20AC, …; the five bytes that table leaves unassigned, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, stand
// for themselves), written as a wide string value.
QString PictureBytesToString(const QByteArray& bytes);
// The bytes back; nothing when a code unit is not in the table.
std::optional<QByteArray> PictureStringToBytes(const QString& text);
// Throws TkxStreamError when the picture cannot be encoded.
void WritePictureString(TkxValueWriter& writer, const TkxBitmap& picture);
// Throws TkxStreamError ("Invalid value for property" for a code unit outside the table, the
// decoder's reason for bytes that are no picture).
std::shared_ptr<const TkxBitmap> ReadPictureString(TkxValueReader& reader);

// Registers TkxImageWatermark and TkxTextWatermark by class name (idempotent).
void RegisterWatermarkClasses();
