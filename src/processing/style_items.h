// The eight styles of the style chain, in chain order: Background (drawn under the picture),
// Resize, Mask, Shape, Bevel, Shadow, Glow, Reflection. Each holds its settings with the rules
// of the control that edits them (number boxes clamp to their range, track bars to
// Min … Max − thumb length), draws itself in Apply and writes its record of the settings file.
//
// Thread affinity: main thread; Apply runs on a render job's clone.
#pragma once

#include "brush.h"
#include "effects.h"
#include "look_item.h"
#include "path.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

// The brushes of colour settings: a swatch brush whose default colour is a light grey, so that
// a colour equal to that grey is the one a settings file does not store.
TkxBrush SwatchBrush(TkxColor color);

class TkxBackgroundItem : public TkxLookItem {
public:
    TkxBackgroundItem();
    QString ClassName() const override { return QStringLiteral("TkxBackgroundItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Background");
    }
    std::unique_ptr<TkxLookItem> Clone() const override;
    // Fills the whole bitmap with the brush, over what is there (the job draws the styled
    // picture back on top).
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    // Solid, gradient or picture; opaque black by default.
    const TkxBrush& Color() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }

private:
    TkxBrush FColor = SwatchBrush(0xFF000000);
};

// How the Resize style sizes the picture. Canvas makes a W × H bitmap, the picture letter-boxed
// in it or, with Auto Fit, covering it and cropped. The other modes scale the picture as a
// whole, keeping its proportions, to a size that follows from its own: within W × H (Fit), over
// W × H (Cover: the short side reaches the box, nothing is cropped), to the width W, to the
// height H, to a long or short edge of W, or by a percentage.
enum class TkxResizeMode : int {
    Canvas = 0,
    Fit = 1,
    Cover = 2,
    Width = 3,
    Height = 4,
    LongEdge = 5,
    ShortEdge = 6,
    Percent = 7,
};
inline constexpr int kxResizeModeCount = 8;

// Which way the proportional modes may go: pictures that would change the other way keep their
// size and their pixels.
enum class TkxResizeLimit : int { Any = 0, OnlyShrink = 1, OnlyEnlarge = 2 };
inline constexpr int kxResizeLimitCount = 3;

class TkxResizeItem : public TkxLookItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxResizeItem"); }
    QString Caption() const override { return QCoreApplication::translate("StyleItem", "Resize"); }
    std::unique_ptr<TkxLookItem> Clone() const override;
    // Canvas: fits the picture into widthValue × heightValue, letter-boxed (never enlarged),
    // or with Auto Fit filling the box and cropping the overflow symmetrically. The other
    // modes resample the picture to ResultSize with the high-quality filter; a picture that
    // keeps its size keeps its pixels.
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    // How much the fit (or fill, or scaling) shrinks the picture.
    double FirstDrawScale(const TkxRect& chainRect) const override;
    // The record holds width, height and Auto Fit; the mode, the limit and the percentage go
    // into the extension block ("mode", "limit", "percent") when they are not the defaults.
    // Loading the record puts them back to the defaults first.
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;
    void SaveExtensions(TkxExtensionRecords& records) const override;
    bool LoadExtension(const QByteArray& key, TkxValueReader& payload) override;
    // Sets the preview zoom back to 1 (OnResetZoom), then tells the owner.
    void Changed() override;
    std::function<void()> OnResetZoom;

    // W and H; Width and Height use one each, LongEdge and ShortEdge take W as the edge.
    float Width() const { return FWidth.Value; }
    float Height() const { return FHeight.Value; }
    bool Smart() const { return FSmart; }
    bool Linked() const { return FLinked; }
    // Program-side setters (loading, linked values): clamp to 1 … 5000; true when changed.
    bool SetWidth(float value) { return FWidth.Set(value); }
    bool SetHeight(float value) { return FHeight.Set(value); }
    bool SetSmart(bool value);
    // A user's edits: with the proportion link on, the other box follows the proportions of
    // the picture shown (sourceSize, width and height). True when anything changed.
    bool EditWidth(float value, TkxPoint sourceSize);
    bool EditHeight(float value, TkxPoint sourceSize);
    // Checking the link sets the height from the width; unchecking changes nothing else.
    bool SetLinked(bool linked, TkxPoint sourceSize);

    TkxResizeMode Mode() const { return FMode; }
    bool SetMode(TkxResizeMode mode);
    // Ignored by Canvas, which never enlarges a letter-boxed picture and always fills with
    // Auto Fit.
    TkxResizeLimit Limit() const { return FLimit; }
    bool SetLimit(TkxResizeLimit limit);
    // Number box 1 … 1000, for Percent.
    float Percent() const { return FPercent.Value; }
    bool SetPercent(float value) { return FPercent.Set(value); }

    // The size of the bitmap the style makes from a picture of that size (its chain
    // rectangle): for Canvas the box, otherwise the scaled picture, each side rounded and at
    // least 1.
    TkxPoint ResultSize(TkxPoint source) const;

private:
    // The scale of the proportional modes, after the limit.
    double ScaleFor(double w, double h) const;

    TkxNumberValue FWidth{1, 5000, 256};
    TkxNumberValue FHeight{1, 5000, 256};
    bool FSmart = true;
    bool FLinked = false; // not stored
    TkxResizeMode FMode = TkxResizeMode::Canvas;
    TkxResizeLimit FLimit = TkxResizeLimit::Any;
    TkxNumberValue FPercent{1, 1000, 50};
};

class TkxMaskItem : public TkxLookItem {
public:
    // Lists the mask pictures of folder (every file whose extension the codec reads, in name
    // order) and selects the first.
    explicit TkxMaskItem(const QString& folder = MaskFolder());
    QString ClassName() const override { return QStringLiteral("TkxMaskItem"); }
    QString Caption() const override { return QCoreApplication::translate("StyleItem", "Mask"); }
    std::unique_ptr<TkxLookItem> Clone() const override;
    // Lays the colour over the picture inside chainRect, its opacity from the selected mask
    // (dark covers, light shows through); nothing when no mask is selected. Throws when the
    // mask file cannot be decoded.
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& Color() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    int Index() const { return FIndex; }
    // Stored as given; an index outside the list selects nothing.
    bool SetIndex(int index);
    const QStringList& MaskFiles() const { return FMaskFiles; }

    // data/masks beside the program (share/stampora/masks when installed).
    static QString MaskFolder();

private:
    TkxBrush FColor = SwatchBrush(0xFFA0A0A0);
    int FIndex = -1;
    QStringList FMaskFiles;
};

// The nine outlines of the Shape style, as path data (each is stretched to the picture).
const TkxPathData& ShapeOutline(int index);
inline constexpr int kShapeCount = 9;

class TkxShapeItem : public TkxLookItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxShapeItem"); }
    QString Caption() const override { return QCoreApplication::translate("StyleItem", "Shape"); }
    std::unique_ptr<TkxLookItem> Clone() const override;
    // Cuts the picture to the selected outline (stretched to chainRect), outlined with the
    // stroke colour when the width is above 0; everything outside becomes transparent.
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& Color() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    int Index() const { return FIndex; }
    bool SetIndex(int index);
    float Width() const { return FWidth.Value; }
    bool SetWidth(float value) { return FWidth.Set(value); } // 0 … 8

private:
    TkxBrush FColor = SwatchBrush(0xFFFFFFFF);
    int FIndex = 0;
    TkxTrackValue FWidth{0, 12, 4, 1};
};

// Runs an effect on the working bitmap: the bitmap grows to the effect's extent, the effect is
// computed from a copy of the picture, and unless redraw is off or the effect replaces its
// source, the untouched picture is drawn back on top. Returns where the picture now lies
// (its shift inside the grown bitmap).
TkxPoint EffectComposite(TkxBitmap& bitmap, TkxEffect& effect, bool redraw);

// The styles whose sizes follow the picture when the user asks: Bevel's size, Shadow's distance
// and softness, Glow's softness and Reflection's offset are lengths with a unit (TkxLengthValue),
// in pixels as the look's records hold them or in percent of the short edge of the picture the
// style works on. That picture is the chain rectangle the style is given, whatever the bitmap
// around it has grown to:
// - with Resize on, the resized picture (in the Canvas mode without Auto Fit, the picture
//   letter-boxed in the canvas; with Auto Fit, the whole canvas);
// - without it, the picture as decoded, turned and cropped;
// - Mask and Shape cut the picture but keep its rectangle;
// - Bevel, Shadow, Glow and Reflection grow the bitmap by their margins (and Reflection by the
//   picture's height) but leave the rectangle, so each of them takes its percentages of the
//   same picture, on or off whichever of the others runs before it.
// The window and the batch render the same chain, so a percentage gives the same proportions
// in the preview and in the written picture. The percentages in force go into the extension
// block ("<class>.<setting>-percent"); the record alone puts every unit back to pixels.
class TkxSizedStyle : public TkxLookItem {
public:
    void SaveExtensions(TkxExtensionRecords& records) const override;
    bool LoadExtension(const QByteArray& key, TkxValueReader& payload) override;
    // Takes the short edge the render found, so that a switch of unit keeps the length shown.
    void ReportRenderResult(const TkxLookItem& rendered) override;
    // The short edge of the picture of the last render; 0 before the first.
    double ShortEdge() const { return FShortEdge; }
    // Switches every length of the item to unit (as each one's own switch does).
    bool SetLengthUnits(TkxLengthUnit unit);

protected:
    // The item's lengths by their keys in the extension block.
    virtual std::vector<TkxKeyedLength> Lengths() = 0;
    // The short edge percentages are taken of, for a render (see above); remembered.
    double TakeShortEdge(const TkxBitmap& bitmap, const TkxRect& chainRect);
    // A switch keeps the length the last render drew, when there was one.
    bool SwitchUnit(TkxLengthValue& length, TkxLengthUnit unit)
    {
        return length.SetUnit(unit, FShortEdge);
    }
    // For LoadFrom: the record alone is the look with every length in pixels.
    bool LengthsToPixels() { return ::LengthsToPixels(Lengths()); }

private:
    double FShortEdge = 0;
};

class TkxBevelItem : public TkxSizedStyle {
public:
    QString ClassName() const override { return QStringLiteral("TkxBevelItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Bevel Effect");
    }
    std::unique_ptr<TkxLookItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    float Direction() const { return FDirection.Value; }
    bool SetDirection(float value) { return FDirection.Set(value); } // 0 … 280
    // 1 … 15 pixels, or 0.1 … 5 % (at least a pixel when drawn).
    float Size() const { return FSize.Value(); }
    bool SetSize(float value) { return FSize.Set(value); }
    const TkxLengthValue& SizeLength() const { return FSize; }
    bool SetSizeUnit(TkxLengthUnit unit) { return SwitchUnit(FSize, unit); }

private:
    std::vector<TkxKeyedLength> Lengths() override { return {{"size-percent", &FSize}}; }

    TkxTrackValue FDirection{0, 360, 80, 45};
    TkxLengthValue FSize{{1, 15, 5}, {0.1f, 5, 1}};
};

class TkxShadowItem : public TkxSizedStyle {
public:
    QString ClassName() const override { return QStringLiteral("TkxShadowItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Shadow Effect");
    }
    std::unique_ptr<TkxLookItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& Color() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    float Direction() const { return FDirection.Value; }
    bool SetDirection(float value) { return FDirection.Set(value); } // 0 … 280
    // 0 … 15 pixels, or 0 … 10 %.
    float Distance() const { return FDistance.Value(); }
    bool SetDistance(float value) { return FDistance.Set(value); }
    const TkxLengthValue& DistanceLength() const { return FDistance; }
    bool SetDistanceUnit(TkxLengthUnit unit) { return SwitchUnit(FDistance, unit); }
    float Opacity() const { return FOpacity.Value; }
    bool SetOpacity(float value) { return FOpacity.Set(value); } // 0 … 0.9
    // The softness 0 … 0.9 (the blur reaches 10 × softness + 5 pixels, its margin is
    // 20 × softness), or how far the blur reaches, 0 … 10 % (its margin the same).
    float Softness() const { return FSoftness.Value(); }
    bool SetSoftness(float value) { return FSoftness.Set(value); }
    const TkxLengthValue& SoftnessLength() const { return FSoftness; }
    bool SetSoftnessUnit(TkxLengthUnit unit) { return SwitchUnit(FSoftness, unit); }

private:
    std::vector<TkxKeyedLength> Lengths() override
    {
        return {{"distance-percent", &FDistance}, {"softness-percent", &FSoftness}};
    }

    TkxBrush FColor = SwatchBrush(0xFF000000);
    TkxTrackValue FDirection{0, 360, 80, 45};
    TkxLengthValue FDistance{{0, 15, 5}, {0, 10, 1}};
    TkxTrackValue FOpacity{0, 1, 0.1f, 0.7f};
    TkxLengthValue FSoftness{{0, 0.9f, 0.3f}, {0, 10, 2}, TkxLengthUnit::Pixels, 10, 5};
};

class TkxGlowItem : public TkxSizedStyle {
public:
    QString ClassName() const override { return QStringLiteral("TkxGlowItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Glow Effect");
    }
    std::unique_ptr<TkxLookItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& Color() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    float Opacity() const { return FOpacity.Value; }
    bool SetOpacity(float value) { return FOpacity.Set(value); }
    // As the shadow's.
    float Softness() const { return FSoftness.Value(); }
    bool SetSoftness(float value) { return FSoftness.Set(value); }
    const TkxLengthValue& SoftnessLength() const { return FSoftness; }
    bool SetSoftnessUnit(TkxLengthUnit unit) { return SwitchUnit(FSoftness, unit); }

private:
    std::vector<TkxKeyedLength> Lengths() override { return {{"softness-percent", &FSoftness}}; }

    TkxBrush FColor = SwatchBrush(0xFFFFD700);
    TkxTrackValue FOpacity{0, 1, 0.1f, 0.8f};
    TkxLengthValue FSoftness{{0, 0.9f, 0.4f}, {0, 10, 2}, TkxLengthUnit::Pixels, 10, 5};
};

class TkxReflectionItem : public TkxSizedStyle {
public:
    QString ClassName() const override { return QStringLiteral("TkxReflectionItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Reflection Effect");
    }
    std::unique_ptr<TkxLookItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    // The gap between the picture and its reflection: −180 … 180 pixels, or −50 … 50 %.
    float Offset() const { return FOffset.Value(); }
    bool SetOffset(float value) { return FOffset.Set(value); }
    const TkxLengthValue& OffsetLength() const { return FOffset; }
    bool SetOffsetUnit(TkxLengthUnit unit) { return SwitchUnit(FOffset, unit); }
    float Opacity() const { return FOpacity.Value; }
    bool SetOpacity(float value) { return FOpacity.Set(value); } // 0 … 0.9

private:
    std::vector<TkxKeyedLength> Lengths() override { return {{"offset-percent", &FOffset}}; }

    TkxLengthValue FOffset{{-180, 180, 0}, {-50, 50, 0}};
    TkxTrackValue FOpacity{0, 1, 0.1f, 0.8f};
};

// Registers the eight style classes (and is idempotent).
void RegisterStyleClasses();
