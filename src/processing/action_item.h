// TkxActionItem: the common base of the chain items, the eight styles of the style chain and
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

#include "kx_bitmap.h"
#include "kx_stream.h"
#include "kx_types.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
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

class TkxActionItem {
public:
    virtual ~TkxActionItem();

    // The class name settings files store for watermark kinds ("TkxTextWatermark").
    virtual QString ClassName() const = 0;
    // The caption of the item's header: "Background", "Shadow Effect", "Text Watermark"...
    virtual QString Caption() const = 0;
    // Style kinds have an eye (a check box that switches them on and off) and start inactive;
    // watermark kinds have none and stay active until removed.
    virtual bool HasEye() const { return true; }

    // A copy of the item with all its settings, for a render job. Callbacks are not copied.
    virtual std::unique_ptr<TkxActionItem> Clone() const = 0;

    // Draws the item onto bitmap in place. entry is the picture being rendered (may be null for
    // watermarks drawn without a picture); chainRect is the part of the bitmap the picture
    // occupies, which a kind may change for later items. Throws on failure (a mask file that
    // does not decode): the render job reports it.
    virtual void Apply(const TkxPictureInfo* entry, TkxBitmap& bitmap, TkxRect& chainRect) = 0;

    // For the first item a render applies: the largest scale at which it draws a picture that
    // occupies chainRect, so that the render may decode the file reduced (kx_filter.h). 1, the
    // default, means that the item needs every pixel. A kind that answers below 1 must draw the
    // whole bitmap it is given into the place it computes from chainRect alone: the render then
    // hands it a reduced bitmap with the chain rectangle of the whole picture, and the result
    // is the same picture.
    virtual double FirstDrawScale(const TkxRect& chainRect) const;

    // Records of the settings file. The base part is the eye's state (style kinds only); kinds
    // write their own values after it. LoadFrom reads exactly what SaveTo writes, through the
    // same setters a user's edit goes through (clamped), and calls Changed once when anything
    // changed. Both throw TkxStreamError.
    virtual void SaveTo(TkxValueWriter& writer) const;
    virtual void LoadFrom(TkxValueReader& reader);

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
    std::function<void(TkxActionItem*)> OnChange;

    // Called on the main thread with the clone a finished render used, so that what the render
    // learned reaches this item. The base does nothing.
    virtual void ReportRenderResult(const TkxActionItem& rendered);

protected:
    TkxActionItem() = default;
    TkxActionItem(const TkxActionItem& other);
    TkxActionItem& operator=(const TkxActionItem&) = delete;

    void SetUnderlay(bool underlay) { FUnderlay = underlay; }
    void SetActiveQuietly(bool active) { FActive = active; }

private:
    bool FActive = false;
    bool FUnderlay = false;
};

// The item classes by class name, for settings files. Every kind registers itself once.
using TkxItemFactory = std::function<std::unique_ptr<TkxActionItem>()>;
void RegisterItemClass(const QString& className, TkxItemFactory factory);
// nullptr for a name that is not registered.
std::unique_ptr<TkxActionItem> CreateItemOfClass(const QString& className);
bool IsItemClassRegistered(const QString& className);

// A list of items, as the look and a render hold them.
using TkxItemList = std::vector<std::unique_ptr<TkxActionItem>>;

// Clones of items for a render (any thread may then use them).
TkxItemList CloneItems(const TkxItemList& items);
