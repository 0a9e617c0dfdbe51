// Brushes: how a fill or a stroke is painted. A solid colour, a linear or radial gradient with
// a colour table, a bitmap texture, or a reference to a named brush object.
//
// Brushes are values: copying one copies everything (the texture bitmap is shared, immutable,
// so a copy is cheap), which is what lets a render job take a snapshot of every setting. A
// chain item's setter, not the brush, announces a change.
//
// Thread affinity: none; a brush value may be copied to and read on any thread.
#pragma once

#include "bitmap.h"
#include "geometry.h"
#include "types.h"

#include <QList>
#include <QString>

#include <memory>

enum TkxBrushStyle {
    kxBrushNone = 0,
    kxBrushSolid = 1,
    kxBrushGradient = 2,
    kxBrushBitmap = 3,
    kxBrushResource = 4,
    kxBrushVisual = 5,
};

enum TkxGradientStyle { kxLinearGradient = 0, kxRadialGradient = 1 };

// kxWrapTile repeats the texture; kxWrapTileOriginal repeats it with every other column
// mirrored; kxWrapTileStretch stretches one copy over the filled rectangle.
enum TkxWrapMode { kxWrapTile = 0, kxWrapTileOriginal = 1, kxWrapTileStretch = 2 };

struct TkxGradientPoint {
    TkxColor Color = 0xFF000000; // straight ARGB
    float Offset = 0;            // 0 .. 1
    friend bool operator==(const TkxGradientPoint&, const TkxGradientPoint&) = default;
};

// The transform of a radial gradient. Its matrix is [Scale.X, 0, 0; 0, Scale.Y, 0; Position.X,
// Position.Y, 1], multiplied on the left by the rotation of RotateAngle (degrees) when that is
// not 0; RotateCenter does not enter it.
struct TkxTransform {
    TkxPoint Position{0, 0};
    TkxPoint Scale{1, 1};
    float RotateAngle = 0;
    TkxPoint RotateCenter{0.5f, 0.5f};

    TkxMatrix Matrix() const;
    friend bool operator==(const TkxTransform&, const TkxTransform&) = default;
};

struct TkxGradient {
    // A new gradient runs from opaque black at 0 to opaque white at 1, top to bottom.
    QList<TkxGradientPoint> Points{{0xFF000000, 0}, {0xFFFFFFFF, 1}};
    TkxGradientStyle Style = kxLinearGradient;
    // Fractions of the filled rectangle.
    TkxPoint StartPosition{0, 0};
    TkxPoint StopPosition{0, 1};
    TkxTransform RadialTransform;

    friend bool operator==(const TkxGradient&, const TkxGradient&) = default;
};

struct TkxBrushBitmap {
    // Never null; shared between copies and never changed in place (assign a new one).
    std::shared_ptr<const TkxBitmap> Bitmap = std::make_shared<const TkxBitmap>(1, 1);
    TkxWrapMode WrapMode = kxWrapTile;
};

class TkxBrushObject;

// A reference to a named brush object; the object is owned elsewhere.
struct TkxBrushResource {
    QString ResourceName;
    const TkxBrushObject* Resource = nullptr;
};

class TkxBrush {
public:
    TkxBrush(TkxBrushStyle defaultStyle = kxBrushSolid, TkxColor defaultColor = 0xFFFFFFFF);

    TkxColor Color = 0xFFFFFFFF; // straight ARGB
    TkxBrushStyle Style = kxBrushSolid;
    TkxGradient Gradient;
    TkxBrushBitmap Bitmap;
    TkxBrushResource Resource;

    // Fixed by the creator; the stream form leaves out what equals them.
    TkxBrushStyle DefaultStyle() const { return FDefaultStyle; }
    TkxColor DefaultColor() const { return FDefaultColor; }

    // Color, except that a resource brush takes the colour of the brush it refers to.
    TkxColor EffectiveColor() const;

    // Takes over another brush the way a user's choice is taken over: its defaults, its
    // effective colour and style, and only the part that its style uses (the gradient of a
    // gradient brush, the texture of a bitmap brush, the reference of a resource brush); the
    // other parts of this brush stay as they were.
    void Assign(const TkxBrush& source);

private:
    TkxBrushStyle FDefaultStyle;
    TkxColor FDefaultColor;
};

// A named object that owns one brush: the carrier of a brush's stream form and the target of
// resource references.
class TkxBrushObject {
public:
    QString Name;
    TkxBrush Brush{kxBrushSolid, 0xFFFFFFFF};
};
