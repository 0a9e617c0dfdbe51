/*
 * Holds the base of the look items: setters that clamp an edit and report whether the stored value
 * changed, the switch of a length's unit, helpers that build and read extension-block records, the
 * eye's record, and a registry of item factories by class name. A setter's true result lets a
 * caller gather changes and call Changed once, and Changed reaches OnChange only while ChangeLock
 * is clear. Each extension record is one key with the tagged values that a lambda writes into its
 * own buffer. The registry is shared by all threads behind one mutex.
 */
#include "look_item.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// A value above high comes back as high: Clamp(5, 0, 1) gives 1.
float Clamp(float value, float low, float high)
{
    // A NaN from a damaged file becomes the low end rather than slipping through.
    if (!(value >= low))
        return low;
    return std::min(value, high);
}

} // namespace

bool TkxTrackValue::Set(float value)
{
    // The top is Max − Thumb, never below Min: with Min 0, Max 100 and Thumb 10, Set(95) stores
    // 90.
    const float clamped = Clamp(value, Min, std::max(Min, Max - Thumb));
    // A value that clamps to the one already stored counts as no change.
    if (clamped == Value)
        return false;
    Value = clamped;
    return true;
}

bool TkxNumberValue::Set(float value)
{
    const float clamped = Clamp(value, Min, Max);
    if (clamped == Value)
        return false;
    Value = clamped;
    return true;
}

bool TkxLengthValue::Set(float value)
{
    return Unit == TkxLengthUnit::Percent ? Percent.Set(value) : Pixels.Set(value);
}

bool TkxLengthValue::SetUnit(TkxLengthUnit unit, double shortEdge)
{
    if (unit == Unit)
        return false;
    // With no short edge known, only the unit flips and both stored values stay. Otherwise, with
    // PixelsPerValue 10, PixelsAtZero 5 and a short edge of 1000, 5 percent is 50 pixels and
    // becomes (50 − 5) / 10 = 4.5 in the box, clamped by Set.
    if (shortEdge > 0) {
        if (unit == TkxLengthUnit::Percent)
            Percent.Set(float(InPixels(shortEdge) / shortEdge * 100));
        else
            Pixels.Set(
                float((double(Percent.Value) * shortEdge / 100 - PixelsAtZero) / PixelsPerValue));
    }
    Unit = unit;
    return true;
}

double TkxLengthValue::InPixels(double shortEdge) const
{
    return Unit == TkxLengthUnit::Percent ? double(Percent.Value) * shortEdge / 100
                                          : double(Pixels.Value) * PixelsPerValue + PixelsAtZero;
}

namespace {

template <typename Write> void AddRecord(TkxExtensionRecords& records, const char* key, Write write)
{
    // A fresh buffer per record keeps each payload to just the values that write puts in it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    write(writer);
    records.push_back({QByteArray(key), buffer.data()});
}

} // namespace

void AddIntegerRecord(TkxExtensionRecords& records, const char* key, std::int32_t value)
{
    AddRecord(records, key, [value](TkxValueWriter& w) { w.WriteInteger(value); });
}

void AddFloatRecord(TkxExtensionRecords& records, const char* key, float value)
{
    AddRecord(records, key, [value](TkxValueWriter& w) { w.WriteFloat(value); });
}

void SavePercentLengths(TkxExtensionRecords& records, std::span<const TkxKeyedLength> lengths)
{
    for (const auto& [key, length] : lengths) {
        // Lengths in pixels add no record, so a look without percentages writes no block.
        if (length->Unit == TkxLengthUnit::Percent)
            AddFloatRecord(records, key, length->Percent.Value);
    }
}

bool LoadPercentLength(const QByteArray& key, TkxValueReader& payload,
                       std::span<const TkxKeyedLength> lengths, bool& changed)
{
    for (const auto& [name, length] : lengths) {
        if (key != name)
            continue;
        // The payload is read only for a matching key, so a payload that is not a float throws
        // here. changed is only ever raised, never cleared.
        const float percent = payload.ReadFloat();
        changed |= length->Unit != TkxLengthUnit::Percent;
        length->Unit = TkxLengthUnit::Percent;
        changed |= length->Percent.Set(percent);
        return true;
    }
    return false;
}

bool LengthsToPixels(std::span<const TkxKeyedLength> lengths)
{
    bool changed = false;
    for (const auto& [key, length] : lengths) {
        // The percent values stay as they were, so switching the unit back later still finds them.
        changed |= length->Unit != TkxLengthUnit::Pixels;
        length->Unit = TkxLengthUnit::Pixels;
    }
    return changed;
}

TkxLookItem::~TkxLookItem() = default;

// OnChange and ChangeLock are not copied, so a clone reports nothing to the look.
TkxLookItem::TkxLookItem(const TkxLookItem& other)
    : FActive(other.FActive)
    , FUnderlay(other.FUnderlay)
{
}

void TkxLookItem::SaveTo(TkxValueWriter& writer) const
{
    // Kinds without an eye write nothing here, and LoadFrom matches this so that the records line
    // up.
    if (HasEye())
        writer.WriteBoolean(FActive);
}

void TkxLookItem::LoadFrom(TkxValueReader& reader)
{
    if (HasEye())
        SetActive(reader.ReadBoolean());
}

void TkxLookItem::SaveExtensions(TkxExtensionRecords&) const {}

bool TkxLookItem::LoadExtension(const QByteArray&, TkxValueReader&)
{
    return false;
}

void TkxLookItem::SetActive(bool active)
{
    if (active == FActive)
        return;
    FActive = active;
    Changed();
}

void TkxLookItem::Changed()
{
    if (!ChangeLock && OnChange)
        OnChange(this);
}

void TkxLookItem::ReportRenderResult(const TkxLookItem&) {}

double TkxLookItem::FirstDrawScale(const TkxRect&) const
{
    return 1;
}

void TkxLookItem::ToWorkingSpace(const TkxWorkingSpace&) {}

namespace {

struct Registry {
    std::mutex Lock;
    QHash<QString, TkxItemFactory> Factories;
};

Registry& TheRegistry()
{
    // A function-local static is built on first use, whichever file registers first.
    static Registry registry;
    return registry;
}

} // namespace

void RegisterItemClass(const QString& className, TkxItemFactory factory)
{
    Registry& r = TheRegistry();
    const std::lock_guard lock(r.Lock);
    // A second registration under the same name replaces the first.
    r.Factories.insert(className, std::move(factory));
}

std::unique_ptr<TkxLookItem> CreateItemOfClass(const QString& className)
{
    Registry& r = TheRegistry();
    TkxItemFactory factory;
    {
        const std::lock_guard lock(r.Lock);
        // The factory is copied out and called after the lock is released; an unknown name gives
        // an empty function and so nullptr.
        factory = r.Factories.value(className);
    }
    return factory ? factory() : nullptr;
}

bool IsItemClassRegistered(const QString& className)
{
    Registry& r = TheRegistry();
    const std::lock_guard lock(r.Lock);
    return r.Factories.contains(className);
}

TkxItemList CloneItems(const TkxItemList& items)
{
    TkxItemList clones;
    clones.reserve(items.size());
    for (const auto& item : items)
        clones.push_back(item->Clone());
    return clones;
}
