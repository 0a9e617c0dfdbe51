// The eight styles of the style chain, in chain order: Background (drawn under the picture),
// Resize, Mask, Shape, Bevel, Shadow, Glow, Reflection. Each holds its settings with the rules
// of the control that edits them (number boxes clamp to their range, track bars to
// Min … Max − thumb length), draws itself in Apply and writes its record of the settings file.
//
// Thread affinity: main thread; Apply runs on a render job's clone.
#pragma once

#include "action_item.h"
#include "kx_brush.h"
#include "kx_effects.h"
#include "kx_path.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>

// The brushes of colour settings: a swatch brush whose default colour is a light grey, so that
// a colour equal to that grey is the one a settings file does not store.
TkxBrush SwatchBrush(TkxColor color);

class TkxBackgroundItem : public TkxActionItem {
public:
    TkxBackgroundItem();
    QString ClassName() const override { return QStringLiteral("TkxBackgroundItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Background");
    }
    std::unique_ptr<TkxActionItem> Clone() const override;
    // Fills the whole bitmap with the brush, over what is there (the job draws the styled
    // picture back on top).
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    // Solid, gradient or picture; opaque black by default.
    const TkxBrush& colorValue() const { return FColor; }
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

class TkxResizeItem : public TkxActionItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxResizeItem"); }
    QString Caption() const override { return QCoreApplication::translate("StyleItem", "Resize"); }
    std::unique_ptr<TkxActionItem> Clone() const override;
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
    float widthValue() const { return FWidth.Value; }
    float heightValue() const { return FHeight.Value; }
    bool smartValue() const { return FSmart; }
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

    TkxResizeMode modeValue() const { return FMode; }
    bool SetMode(TkxResizeMode mode);
    // Ignored by Canvas, which never enlarges a letter-boxed picture and always fills with
    // Auto Fit.
    TkxResizeLimit limitValue() const { return FLimit; }
    bool SetLimit(TkxResizeLimit limit);
    // Number box 1 … 1000, for Percent.
    float percentValue() const { return FPercent.Value; }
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

class TkxMaskItem : public TkxActionItem {
public:
    // Lists the mask pictures of folder (every file whose extension the codec reads, in name
    // order) and selects the first.
    explicit TkxMaskItem(const QString& folder = MaskFolder());
    QString ClassName() const override { return QStringLiteral("TkxMaskItem"); }
    QString Caption() const override { return QCoreApplication::translate("StyleItem", "Mask"); }
    std::unique_ptr<TkxActionItem> Clone() const override;
    // Lays the colour over the picture inside chainRect, its opacity from the selected mask
    // (dark covers, light shows through); nothing when no mask is selected. Throws when the
    // mask file cannot be decoded.
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& colorValue() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    int indexValue() const { return FIndex; }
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

class TkxShapeItem : public TkxActionItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxShapeItem"); }
    QString Caption() const override { return QCoreApplication::translate("StyleItem", "Shape"); }
    std::unique_ptr<TkxActionItem> Clone() const override;
    // Cuts the picture to the selected outline (stretched to chainRect), outlined with the
    // stroke colour when the width is above 0; everything outside becomes transparent.
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& colorValue() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    int indexValue() const { return FIndex; }
    bool SetIndex(int index);
    float widthValue() const { return FWidth.Value; }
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

class TkxBevelItem : public TkxActionItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxBevelItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Bevel Effect");
    }
    std::unique_ptr<TkxActionItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    float Direction() const { return FDirection.Value; }
    bool SetDirection(float value) { return FDirection.Set(value); } // 0 … 280
    float Size() const { return FSize.Value; }
    bool SetSize(float value) { return FSize.Set(value); } // 1 … 15

private:
    TkxTrackValue FDirection{0, 360, 80, 45};
    TkxTrackValue FSize{1, 20, 5, 5};
};

class TkxShadowItem : public TkxActionItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxShadowItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Shadow Effect");
    }
    std::unique_ptr<TkxActionItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& colorValue() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    float dirValue() const { return FDirection.Value; }
    bool SetDirection(float value) { return FDirection.Set(value); } // 0 … 280
    float distValue() const { return FDistance.Value; }
    bool SetDistance(float value) { return FDistance.Set(value); } // 0 … 15
    float opacValue() const { return FOpacity.Value; }
    bool SetOpacity(float value) { return FOpacity.Set(value); } // 0 … 0.9
    float softValue() const { return FSoftness.Value; }
    bool SetSoftness(float value) { return FSoftness.Set(value); } // 0 … 0.9

private:
    TkxBrush FColor = SwatchBrush(0xFF000000);
    TkxTrackValue FDirection{0, 360, 80, 45};
    TkxTrackValue FDistance{0, 20, 5, 5};
    TkxTrackValue FOpacity{0, 1, 0.1f, 0.7f};
    TkxTrackValue FSoftness{0, 1, 0.1f, 0.3f};
};

class TkxGlowItem : public TkxActionItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxGlowItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Glow Effect");
    }
    std::unique_ptr<TkxActionItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void ToWorkingSpace(const TkxWorkingSpace& space) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    const TkxBrush& colorValue() const { return FColor; }
    void SetColor(const TkxBrush& brush) { FColor.Assign(brush); }
    float Opacity() const { return FOpacity.Value; }
    bool SetOpacity(float value) { return FOpacity.Set(value); }
    float Softness() const { return FSoftness.Value; }
    bool SetSoftness(float value) { return FSoftness.Set(value); }

private:
    TkxBrush FColor = SwatchBrush(0xFFFFD700);
    TkxTrackValue FOpacity{0, 1, 0.1f, 0.8f};
    TkxTrackValue FSoftness{0, 1, 0.1f, 0.4f};
};

class TkxReflectionItem : public TkxActionItem {
public:
    QString ClassName() const override { return QStringLiteral("TkxReflectionItem"); }
    QString Caption() const override
    {
        return QCoreApplication::translate("StyleItem", "Reflection Effect");
    }
    std::unique_ptr<TkxActionItem> Clone() const override;
    void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) override;
    void SaveTo(TkxValueWriter& writer) const override;
    void LoadFrom(TkxValueReader& reader) override;

    float Offset() const { return FOffset.Value; }
    bool SetOffset(float value) { return FOffset.Set(value); } // −180 … 180
    float Opacity() const { return FOpacity.Value; }
    bool SetOpacity(float value) { return FOpacity.Set(value); } // 0 … 0.9

private:
    TkxTrackValue FOffset{-180, 180, 0, 0};
    TkxTrackValue FOpacity{0, 1, 0.1f, 0.8f};
};

// Registers the eight style classes (and is idempotent).
void RegisterStyleClasses();
