// Where a watermark goes on the picture: the placement settings both watermark kinds share, and
// PlaceWatermark, which works out the rectangle(s) of a watermark box on a bitmap and has the
// kind draw its copy there.
//
// Three modes place a box of w × h pixels on a W × H bitmap (lengths given in percent are taken
// of the bitmap's short edge, min(W, H)):
// - Position: one copy at one of nine anchors (row × 3 + column: 0 top left … 8 bottom right),
//   moved by the offsets towards the picture's inside (away from the anchor's edges) and
//   turned by the angle about its centre.
// - Tile: copies in a grid, spaced by hspace × vspace, the grid centred on the bitmap.
// - Fit: one copy scaled to fit the central area of the picture (the area setting).
//
// Every placement, whatever the mode, first sets the upper limits of the offset boxes to
// W − w and H − h (for an offset in percent, their share of the short edge): the offsets that
// still keep the box on the picture. A render works on a
// clone, so the limits it finds reach the real item through ReportRenderResult (watermarks.h).
//
// Choices where the rules leave room:
// - A box without area (w ≤ 0 or h ≤ 0) draws nothing in any mode: nothing could show, and a
//   Fit of it would divide by zero. The offset limits are still updated.
// - Tile: a pitch below one pixel (w + hspace < 1 or h + vspace < 1, a zero pitch included)
//   draws nothing. Since the pitch is never below the box, such a grid could only hold
//   sub-pixel boxes, and a pitch near zero would ask for an unbounded number of copies.
//   Otherwise the grid is at most (W + 1) × (H + 1) copies, linear in the bitmap's pixels and
//   never more. Copies that miss the bitmap by more than their own size are skipped (a kind
//   may draw a little beyond its box: a text's letters below its shifted box, an italic
//   overhang). Each copy is drawn exactly, one after the other: a one-pixel picture tiled
//   without spacing over 24 megapixels is 24 million small drawings (about half a minute),
//   a text copy costs far more than a picture copy.
// - Fit: an area setting of 0.5 and below makes an empty or inverted area (its left edge at or
//   right of its right edge) and draws nothing. The area track bar reaches down to 0.1, so the
//   lower part of its travel shows no watermark; a mirrored or upside-down copy from the
//   inverted area would be no better.
// - An angle that is not finite (only a damaged file gives one) draws the copy unturned.
// - A new offset limit may lie below the lower limit −1000 (a box more than 1000 pixels wider
//   or higher than the picture); it is kept as found, and the number box then holds its upper
//   limit whatever it is given.
//
// Thread affinity: the settings belong to their item (main thread, or a render's clone);
// PlaceWatermark runs on the thread that draws the bitmap.
#pragma once

#include "canvas.h"
#include "look_item.h"

#include <array>
#include <functional>
#include <utility>

enum TkxPlacementMode { kxPlacePosition = 0, kxPlaceTile = 1, kxPlaceFit = 2 };

// How the pivot of a turned copy is found from the box size: the half sizes are made whole,
// rounded half to even (picture watermarks) or truncated (text watermarks).
enum class TkxPivotHalving { RoundHalfEven, Truncate };

// The placement settings, each with the rule of the control that edits it. The setters return
// true when the value changed; they do not call Changed (the settings panel or the loader
// does, once).
//
// The offsets and the tile spacing are lengths with a unit (TkxLengthValue): pixels, or a
// percentage of the short edge of the bitmap the watermark is drawn on. Their getters and
// setters work on the value in force; the record of a look file holds the pixel values, the
// extension block the percentages in force.
class TkxPlacement {
public:
    // 0 Position, 1 Tile, 2 Fit; stored as given (another value draws nothing).
    int Mode() const { return FMode; }
    bool SetMode(int mode);
    // Anchor 0 … 8 (row × 3 + column); stored as given (another value draws nothing).
    int Align() const { return FAlign; }
    bool SetAlign(int align);
    // Number boxes from −1000 pixels (−100 %) to an upper limit that each render sets (1000
    // pixels, 100 %, until the first); a new limit leaves the value held as it is and only
    // clamps the next one given.
    float OffsetX() const { return FOffsetX.Value(); }
    float OffsetY() const { return FOffsetY.Value(); }
    bool SetOffsetX(float value) { return FOffsetX.Set(value); }
    bool SetOffsetY(float value) { return FOffsetY.Set(value); }
    const TkxNumberValue& OffsetXRange() const { return FOffsetX.Box(); }
    const TkxNumberValue& OffsetYRange() const { return FOffsetY.Box(); }
    const TkxLengthValue& OffsetXLength() const { return FOffsetX; }
    const TkxLengthValue& OffsetYLength() const { return FOffsetY; }
    // Degrees, counter-clockwise on screen; stored unchanged (the dial wraps it).
    float Angle() const { return FAngle; }
    bool SetAngle(float degrees);
    // Tile spacing, number boxes 0 … 200 pixels (0 … 100 %).
    float HSpace() const { return FHSpace.Value(); }
    float VSpace() const { return FVSpace.Value(); }
    bool SetHSpace(float value) { return FHSpace.Set(value); }
    bool SetVSpace(float value) { return FVSpace.Set(value); }
    const TkxLengthValue& HSpaceLength() const { return FHSpace; }
    const TkxLengthValue& VSpaceLength() const { return FVSpace; }
    // The units of the four lengths. A switch keeps the length the last render drew, when
    // there was one (TkxLengthValue::SetUnit).
    bool SetOffsetXUnit(TkxLengthUnit unit) { return FOffsetX.SetUnit(unit, FShortEdge); }
    bool SetOffsetYUnit(TkxLengthUnit unit) { return FOffsetY.SetUnit(unit, FShortEdge); }
    bool SetHSpaceUnit(TkxLengthUnit unit) { return FHSpace.SetUnit(unit, FShortEdge); }
    bool SetVSpaceUnit(TkxLengthUnit unit) { return FVSpace.SetUnit(unit, FShortEdge); }
    // Fit area, a track bar 0.1 … 0.6 (see above for 0.5 and below).
    float Area() const { return FArea.Value; }
    bool SetArea(float value) { return FArea.Set(value); }
    // Track bar 0 … 0.9.
    float Opacity() const { return FOpacity.Value; }
    bool SetOpacity(float value) { return FOpacity.Set(value); }

    // The short edge of the bitmap the last render drew on; 0 before the first.
    double ShortEdge() const { return FShortEdge; }
    // The upper limits of the offset boxes (the lower ones stay put), in pixels, and the short
    // edge that turns them into percentages. PlaceWatermark sets them; TakeOffsetLimits copies
    // those a render's clone found.
    void SetOffsetLimits(float maxX, float maxY, double shortEdge = 0);
    void TakeOffsetLimits(const TkxPlacement& rendered);

    // The pixel values, as the look file's record holds them. The percentages in force go into
    // the extension block; loading the record puts every unit back to pixels.
    void SavePixelLengths(float& offsetX, float& offsetY, float& hspace, float& vspace) const;
    bool LoadPixelLengths(float offsetX, float offsetY, float hspace, float vspace);
    void SaveLengthExtensions(TkxExtensionRecords& records) const;
    // An "offset-x-percent", "offset-y-percent", "spacing-x-percent" or "spacing-y-percent"
    // record: that length, in percent.
    // False for another key.
    bool LoadLengthExtension(const QByteArray& key, TkxValueReader& payload, bool& changed);

private:
    // The four lengths by their keys in the extension block.
    std::array<TkxKeyedLength, 4> KeyedLengths();

    int FMode = kxPlacePosition;
    int FAlign = 0;
    TkxLengthValue FOffsetX{{-1000, 1000, 10}, {-100, 100, 1}};
    TkxLengthValue FOffsetY{{-1000, 1000, 10}, {-100, 100, 1}};
    float FAngle = 0;
    TkxLengthValue FHSpace{{0, 200, 10}, {0, 100, 2}};
    TkxLengthValue FVSpace{{0, 200, 10}, {0, 100, 2}};
    TkxTrackValue FArea{0.1f, 1.0f, 0.4f, 0.6f};
    TkxTrackValue FOpacity{0, 1, 0.1f, 0.9f};
    double FShortEdge = 0;
};

// Places a w × h box on a W × H bitmap by the settings and calls drawCopy with the rectangle of
// each copy, in world coordinates of the canvas, whose matrix it sets for the copy (a rotation
// in Position mode, a scaling in Fit mode) and leaves at the identity afterwards. Updates the
// offset limits of placement first, in every mode.
void PlaceWatermark(TkxPlacement& placement, TkxCanvas& canvas, float W, float H, float w, float h,
                    TkxPivotHalving halving, const std::function<void(const TkxRect&)>& drawCopy);
