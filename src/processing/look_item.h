// TkxLookItem: the common base of the chain items, the eight styles of the style chain and
// the two watermark kinds. An item is a model object: typed settings with setters that apply
// the rules of the control that edits them, an on/off state, and Apply, which draws the item
// onto the render job's bitmap. Its settings panel (src/ui) binds to it; nothing here knows a
// widget.
//
// The render job never reads an item the window may change: it works on Clone()s taken on the
// main thread when it starts. What a render learns that the window must see (a watermark's
// offset limits) flows back through ReportRenderResult on the main thread.
//
// Thread affinity: main thread, except Apply on a clone (render thread, one at a time).
#pragma once

#include "bitmap.h"
#include "colour_space.h"
#include "stream.h"
#include "types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

struct TkxPictureInfo;

// A track bar's value: within Min … Max − Thumb, whatever it is given.
struct TkxTrackValue {
    float Min = 0;
    float Max = 1;
    float Thumb = 0;
    float Value = 0;

    // Stores the clamped value; true when it changed.
    bool Set(float value);
};

// A number box's value: within Min … Max, whatever it is given.
struct TkxNumberValue {
    float Min = 0;
    float Max = 1;
    float Value = 0;

    bool Set(float value);
};

// What a length setting is given in: pixels, or a percentage of the short edge of the bitmap it
// is drawn on, so that one look gives the same proportions on a 640-pixel picture and on a
// 24-megapixel one.
enum class TkxLengthUnit : int { Pixels = 0, Percent = 1 };

// The short edge of a W × H bitmap: what percentage lengths are taken of.
inline double ShortEdgeOf(double W, double H)
{
    return W < H ? W : H;
}

// A length setting with a unit choice beside its box: a value in pixels and one in percent, each
// with its own range, and the unit that says which is in force. Both are kept, so that switching
// the unit back and forth loses nothing, and the item's record in a look file (which knows only
// pixels) keeps the pixel value; the percentage goes into the file's extension block.
// A few settings in the pixel box are not lengths themselves but give one: a softness of s
// blurs 10 × s + 5 pixels far. PixelsPerValue and PixelsAtZero say how, so that a switch of
// unit keeps the length drawn.
struct TkxLengthValue {
    TkxNumberValue Pixels;
    TkxNumberValue Percent;
    TkxLengthUnit Unit = TkxLengthUnit::Pixels;
    double PixelsPerValue = 1;
    double PixelsAtZero = 0;

    // The value in force, with its range.
    const TkxNumberValue& Box() const { return Unit == TkxLengthUnit::Percent ? Percent : Pixels; }
    float Value() const { return Box().Value; }
    // Sets the value in force; true when it changed.
    bool Set(float value);
    // Switches the unit. With a short edge known (above 0) the value coming into force is set to
    // the length the other one gives on it, so that the picture shown does not change.
    bool SetUnit(TkxLengthUnit unit, double shortEdge);
    // The length in pixels on a bitmap whose short edge is shortEdge.
    double InPixels(double shortEdge) const;
};

// The keyed records an item adds to the extension block of a look file (look.h): settings that
// the look file's own records have no room for. A key names one setting of the item ("mode");
// the payload is tagged values (stream.h).
struct TkxExtensionRecord {
    QByteArray Key;
    QByteArray Payload;
};
using TkxExtensionRecords = std::vector<TkxExtensionRecord>;
void AddIntegerRecord(TkxExtensionRecords& records, const char* key, std::int32_t value);
void AddFloatRecord(TkxExtensionRecords& records, const char* key, float value);

// The length settings of an item by their keys in the extension block ("size-percent"): a
// length in percent is written there as a float record, one in pixels is not (the item's record
// holds its pixel value).
using TkxKeyedLength = std::pair<const char*, TkxLengthValue*>;
void SavePercentLengths(TkxExtensionRecords& records, std::span<const TkxKeyedLength> lengths);
// Reads the record of one of the lengths: that length, in percent. False for another key.
bool LoadPercentLength(const QByteArray& key, TkxValueReader& payload,
                       std::span<const TkxKeyedLength> lengths, bool& changed);
// Puts the lengths back to pixels, as the item's record alone gives them; true when any was not.
bool LengthsToPixels(std::span<const TkxKeyedLength> lengths);

class TkxLookItem {
public:
    virtual ~TkxLookItem();

    // The class name settings files store for watermark kinds ("TkxTextWatermark").
    virtual QString ClassName() const = 0;
    // The caption of the item's header: "Background", "Shadow Effect", "Text Watermark"...
    virtual QString Caption() const = 0;
    // Style kinds have an eye (a check box that switches them on and off) and start inactive;
    // watermark kinds have none and stay active until removed.
    virtual bool HasEye() const { return true; }

    // A copy of the item with all its settings, for a render job. Callbacks are not copied.
    virtual std::unique_ptr<TkxLookItem> Clone() const = 0;

    // Draws the item onto bitmap in place. entry is the picture being rendered (may be null for
    // watermarks drawn without a picture); chainRect is the part of the bitmap the picture
    // occupies, which a kind may change for later items. Throws on failure (a mask file that
    // does not decode): the render job reports it.
    virtual void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) = 0;

    // For the first item a render applies: the largest scale at which it draws a picture that
    // occupies chainRect, so that the render may decode the file reduced (filter.h). 1, the
    // default, means that the item needs every pixel. A kind that answers below 1 must draw the
    // whole bitmap it is given into the place it computes from chainRect alone: the render then
    // hands it a reduced bitmap with the chain rectangle of the whole picture, and the result
    // is the same picture.
    virtual double FirstDrawScale(const TkxRect& chainRect) const;

    // Takes the item's own colours, which are sRGB values, into the render's working space
    // (colour_space.h): every colour, gradient, texture and picture the item draws with that
    // does not come from the picture itself. A render in another space than sRGB calls it on
    // its clones once, before the first Apply; a kind that draws a colour of its own must
    // override it, or that colour would come out as other numbers' colour. The base has none.
    virtual void ToWorkingSpace(const TkxWorkingSpace& space);

    // Records of the settings file. The base part is the eye's state (style kinds only); kinds
    // write their own values after it. LoadFrom reads exactly what SaveTo writes, through the
    // same setters a user's edit goes through (clamped), and calls Changed once when anything
    // changed. Both throw TkxStreamError.
    virtual void SaveTo(TkxValueWriter& writer) const;
    virtual void LoadFrom(TkxValueReader& reader);
    // The item's records of the extension block: only settings that differ from their
    // defaults, so that a look using none of them is written exactly as before. The base has
    // none.
    virtual void SaveExtensions(TkxExtensionRecords& records) const;
    // Reads the payload of one of the item's keys through the setters and calls Changed when
    // anything changed; false for a key the kind does not know (the look skips it). Throws
    // TkxStreamError for a payload that is not what the key holds. A kind's LoadFrom puts these
    // settings back to their defaults first: a record read without the block is the look
    // without them.
    virtual bool LoadExtension(const QByteArray& key, TkxValueReader& payload);

    bool Active() const { return FActive; }
    // The eye: a different value flips Active and calls Changed; the same value does nothing.
    void SetActive(bool active);
    void ToggleActive() { SetActive(!FActive); }
    // Background is drawn under the picture, after every other style.
    bool Underlay() const { return FUnderlay; }

    // Tells the owner that a setting changed (the window restarts its preview), unless
    // ChangeLock is set.
    virtual void Changed();
    bool ChangeLock = false;
    std::function<void(TkxLookItem*)> OnChange;

    // Called on the main thread with the clone a finished render used, so that what the render
    // learned reaches this item. The base does nothing.
    virtual void ReportRenderResult(const TkxLookItem& rendered);

protected:
    TkxLookItem() = default;
    TkxLookItem(const TkxLookItem& other);
    TkxLookItem& operator=(const TkxLookItem&) = delete;

    void SetUnderlay(bool underlay) { FUnderlay = underlay; }
    void SetActiveQuietly(bool active) { FActive = active; }

private:
    bool FActive = false;
    bool FUnderlay = false;
};

// The item classes by class name, for settings files. Every kind registers itself once.
using TkxItemFactory = std::function<std::unique_ptr<TkxLookItem>()>;
void RegisterItemClass(const QString& className, TkxItemFactory factory);
// nullptr for a name that is not registered.
std::unique_ptr<TkxLookItem> CreateItemOfClass(const QString& className);
bool IsItemClassRegistered(const QString& className);

// A list of items, as the look and a render hold them.
using TkxItemList = std::vector<std::unique_ptr<TkxLookItem>>;

// Clones of items for a render (any thread may then use them).
TkxItemList CloneItems(const TkxItemList& items);
