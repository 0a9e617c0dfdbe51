/*
 * Converts a TkxBrush to a component stream and back, and carries that stream as one string value
 * of a value writer or reader. Writing copies the brush into a fresh TkxBrushObject. It then emits
 * the signature, the class name, an empty object name, one entry per property path the style uses,
 * and two end marks. Reading checks the signature and class, then looks up each path in a table of
 * handlers that fill a scratch object's brush. Only after both end marks does it assign that brush
 * to the target. The three enum tables map identifiers to values in both directions.
 */
#include "brush_stream.h"

#include "color.h"
#include "filter.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

// Context of this file's texts in the translations.
struct BrushText {
    Q_DECLARE_TR_FUNCTIONS(Brush)
};

const QByteArray kSignature = QByteArrayLiteral("TPF0");
const QByteArray kClassName = QByteArrayLiteral("TkxBrushObject");

// Pairs an identifier as it appears in the stream with its enumeration value. The tables are
// searched linearly in both directions, so a value listed twice would be written under its first
// name.
template <typename E> struct NamedValue {
    std::string_view Name;
    E Value;
};

constexpr NamedValue<TkxBrushStyle> kBrushStyles[] = {
    {"kxBrushNone", kxBrushNone},         {"kxBrushSolid", kxBrushSolid},
    {"kxBrushGradient", kxBrushGradient}, {"kxBrushBitmap", kxBrushBitmap},
    {"kxBrushResource", kxBrushResource}, {"kxBrushVisual", kxBrushVisual},
};
constexpr NamedValue<TkxWrapMode> kWrapModes[] = {
    {"kxWrapTile", kxWrapTile},
    {"kxWrapTileOriginal", kxWrapTileOriginal},
    {"kxWrapTileStretch", kxWrapTileStretch},
};
constexpr NamedValue<TkxGradientStyle> kGradientStyles[] = {
    {"kxLinearGradient", kxLinearGradient},
    {"kxRadialGradient", kxRadialGradient},
};

// A gradient point equal to its constant here is not written, so reading leaves the fresh object's
// own value in place.
const TkxPoint kStartPosition{0, 0};
const TkxPoint kStopPosition{0, 1};
const TkxPoint kRadialPosition{0, 0};
const TkxPoint kRadialScale{1, 1};
const TkxPoint kRotateCenter{0.5f, 0.5f};

template <typename E, std::size_t N>
void WriteEnum(TkxValueWriter& writer, const NamedValue<E> (&table)[N], E value)
{
    // The first entry holding the value wins. The name is copied with its explicit size, because a
    // string_view need not end with a zero.
    for (const auto& entry : table) {
        if (entry.Value == value) {
            writer.WriteIdentifier(QByteArray(entry.Name.data(), qsizetype(entry.Name.size())));
            return;
        }
    }
    // Only a value forced into the enumeration by a cast gets here; writing some other name
    // would store a different brush than the one we were given.
    throw TkxStreamError(kxStreamMessage::Text(kxStreamMessage::InvalidValue), writer.Written());
}

template <typename E, std::size_t N>
E ReadEnum(TkxValueReader& reader, const NamedValue<E> (&table)[N])
{
    // The position is taken before the identifier, so an unknown name is reported at its start
    // rather than after it.
    const qsizetype at = reader.Position();
    const QByteArray name = reader.ReadIdentifier();
    for (const auto& entry : table) {
        if (std::string_view(name.constData(), std::size_t(name.size())) == entry.Name)
            return entry.Value;
    }
    reader.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidValue), at);
}

QString NumberText(float value)
{
    if (value == 0)
        return QStringLiteral("0"); // -0 included
    // Example: 0.5 gives "0.500" and 1.25 gives "1.250", while 2 has no fractional part and gives
    // "2", and -3 gives "-3".
    if (value != std::trunc(value))
        return QString::number(double(value), 'f', 3);
    return QString::number(double(value), 'f', 0);
}

void WriteEntry(TkxValueWriter& writer, const char* path)
{
    writer.WriteShortString(QByteArray(path));
}

void WriteText(TkxValueWriter& writer, const QString& text)
{
    // Latin-1 matches ReadColor and ReadPoint, which decode with fromLatin1.
    writer.WriteString(text.toLatin1());
}

// --- reading: one handler per property path, applied to the reading object's brush ---------

TkxColor ReadColor(TkxValueReader& reader)
{
    return StringToColor(QString::fromLatin1(reader.ReadString()));
}

TkxPoint ReadPoint(TkxValueReader& reader)
{
    return StringToPoint(QString::fromLatin1(reader.ReadString()));
}

[[noreturn]] void NoSuchProperty(const TkxValueReader& reader, const QByteArray& path, qsizetype at)
{
    // Used both for unknown top-level paths and for unknown names inside a gradient point; at is
    // where the name starts.
    reader.Fail(BrushText::tr("Property %1 does not exist").arg(QString::fromLatin1(path)), at);
}

void ReadBitmap(TkxValueReader& reader, TkxBrush& brush)
{
    const qsizetype at = reader.Position();
    QByteArray bytes = reader.ReadBinary();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TkxStatus status = TkxStatus::Done();
    std::unique_ptr<TkxBitmap> bitmap = TkxBitmap::CreateFromStream(buffer, &status);
    // The codec's message is kept before the size check, so a failed decode reports the codec's
    // reason, while an oversized picture replaces it with TooLargeReason.
    QString error = status.Message();
    // Not every picture reader can tell the size before decoding, so the codec's own limit
    // may let a larger picture through; a brush we would refuse to read back is refused now.
    if (bitmap && bitmap->PixelCount() > MaxImagePixels()) {
        error = TooLargeReason(bitmap->Width(), bitmap->Height());
        // Dropping the picture sends the oversized case into the same failure as a decode error.
        bitmap.reset();
    }
    if (!bitmap)
        reader.Fail(BrushText::tr("Invalid brush bitmap (%1)").arg(error), at);
    // Fail does not return, so only a decoded picture within the limit is stored.
    brush.Bitmap.Bitmap = std::move(bitmap);
}

void ReadGradientPoints(TkxValueReader& reader, TkxBrush& brush)
{
    reader.ReadCollectionBegin();
    QList<TkxGradientPoint> points;
    // Each point is its own list of name and value pairs. A point without Color or Offset keeps
    // TkxGradientPoint's defaults, and a name seen twice keeps its last value.
    while (!reader.NextIsEndOfList()) {
        reader.ReadListBegin();
        TkxGradientPoint point;
        while (!reader.NextIsEndOfList()) {
            const qsizetype at = reader.Position();
            const QByteArray name = reader.ReadShortString();
            if (name == "Color")
                point.Color = ReadColor(reader);
            else if (name == "Offset")
                point.Offset = reader.ReadFloat();
            else
                NoSuchProperty(reader, name, at);
        }
        reader.ReadListEnd();
        points.append(point);
    }
    reader.ReadListEnd();
    // The list replaces any points read earlier, so a repeated Gradient.Points entry keeps only
    // its last list.
    brush.Gradient.Points = std::move(points);
}

struct PropertyHandler {
    std::string_view Path;
    void (*Read)(TkxValueReader&, TkxBrush&);
};

// Paths are matched exactly and may come in any order. Every handler assigns, so a path that
// occurs twice keeps the later value.
const PropertyHandler kProperties[] = {
    {"Brush.Color",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Color = ReadColor(r);
     }},
    {"Brush.Bitmap.Bitmap.PNG", ReadBitmap},
    {"Brush.Bitmap.WrapMode",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Bitmap.WrapMode = ReadEnum(r, kWrapModes);
     }},
    {"Brush.Style",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Style = ReadEnum(r, kBrushStyles);
     }},
    {"Brush.Gradient.Points", ReadGradientPoints},
    {"Brush.Gradient.Style",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Gradient.Style = ReadEnum(r, kGradientStyles);
     }},
    {"Brush.Gradient.StartPosition.Point",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Gradient.StartPosition = ReadPoint(r);
     }},
    {"Brush.Gradient.StopPosition.Point",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Gradient.StopPosition = ReadPoint(r);
     }},
    {"Brush.Gradient.RadialTransform.Position.Point",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Gradient.RadialTransform.Position = ReadPoint(r);
     }},
    {"Brush.Gradient.RadialTransform.Scale.Point",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Gradient.RadialTransform.Scale = ReadPoint(r);
     }},
    {"Brush.Gradient.RadialTransform.RotateAngle",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Gradient.RadialTransform.RotateAngle = r.ReadFloat();
     }},
    {"Brush.Gradient.RadialTransform.RotateCenter.Point",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Gradient.RadialTransform.RotateCenter = ReadPoint(r);
     }},
    {"Brush.Resource.ResourceName",
     [](TkxValueReader& r, TkxBrush& b) {
         b.Resource.ResourceName = QString::fromUtf8(r.ReadString());
     }},
    // We have no visual objects to refer to; the reference of another writer is skipped.
    {"Brush.Visual.VisualObject",
     [](TkxValueReader& r, TkxBrush&) {
         // The identifier is consumed so that the next read lands on a path; the brush is not
         // touched.
         r.ReadIdentifier();
     }},
};

// The end of the properties and the end of the children: a child object (which a brush object
// never has) is a damaged or foreign stream.
void ReadEndMark(TkxValueReader& reader)
{
    // Checked first, so a truncated stream reports missing data instead of a format error.
    if (reader.AtEnd())
        reader.Fail(kxStreamMessage::Text(kxStreamMessage::EndOfData));
    if (!reader.NextIsEndOfList())
        reader.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidFormat));
    reader.ReadListEnd();
}

} // namespace

QString PointToString(TkxPoint point)
{
    return QStringLiteral("(%1,%2)").arg(NumberText(point.X), NumberText(point.Y));
}

TkxPoint StringToPoint(const QString& text)
{
    // Example: "(0.5,1)" becomes ",0.5,1," and splits into "0.5" and "1", giving (0.5, 1). "1,2"
    // without brackets works too, while "(1,2,3)" gives three parts and so (0, 0).
    QString separated = text;
    separated.replace(QLatin1Char('('), QLatin1Char(','));
    separated.replace(QLatin1Char(')'), QLatin1Char(','));
    const QStringList parts = separated.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    bool okX = false;
    bool okY = false;
    // QString's conversion always reads "." as the separator, whatever the user's locale.
    const float x = parts[0].toFloat(&okX);
    const float y = parts[1].toFloat(&okY);
    // Infinite or NaN results are refused as well as text that does not convert.
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return {};
    return {x, y};
}

QByteArray BrushToComponentStream(const TkxBrush& brush)
{
    // Writing from the copy held by a TkxBrushObject makes DefaultColor and DefaultStyle those of
    // the object that reading starts from, so an omitted value reads back the same.
    TkxBrushObject object;
    object.Brush.Assign(brush);
    const TkxBrush& b = object.Brush;

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TkxValueWriter writer(buffer);
    writer.WriteBytes(kSignature);
    writer.WriteShortString(kClassName);
    writer.WriteShortString({}); // object name

    // A colour is written only for a solid brush, and only when it differs from the default.
    if (b.Style == kxBrushSolid && b.Color != b.DefaultColor()) {
        WriteEntry(writer, "Brush.Color");
        WriteText(writer, ColorToString(b.Color));
    }
    if (b.Style == kxBrushBitmap) {
        QByteArray encoded;
        QBuffer encodedBuffer(&encoded);
        encodedBuffer.open(QIODevice::WriteOnly);
        // The picture is encoded before its path is written, so a failing encoder throws before
        // the entry begins; Written() gives the offset reached so far.
        const TkxStatus saved = b.Bitmap.Bitmap->SaveToStream(encodedBuffer);
        if (!saved) {
            throw TkxStreamError(
                BrushText::tr("Cannot encode the brush bitmap (%1)").arg(saved.Reason()),
                writer.Written());
        }
        WriteEntry(writer, "Brush.Bitmap.Bitmap.PNG");
        writer.WriteBinary(encoded);
        WriteEntry(writer, "Brush.Bitmap.WrapMode");
        WriteEnum(writer, kWrapModes, b.Bitmap.WrapMode);
    }
    // Style follows the bitmap entries and is left out when it equals the default style.
    if (b.Style != b.DefaultStyle()) {
        WriteEntry(writer, "Brush.Style");
        WriteEnum(writer, kBrushStyles, b.Style);
    }
    // A gradient brush always writes its points and gradient style. A radial one also writes
    // RotateAngle every time, but Position, Scale and RotateCenter only when they differ from the
    // constants above.
    if (b.Style == kxBrushGradient) {
        const TkxGradient& g = b.Gradient;
        WriteEntry(writer, "Brush.Gradient.Points");
        writer.WriteCollectionBegin();
        for (const TkxGradientPoint& point : g.Points) {
            writer.WriteListBegin();
            WriteEntry(writer, "Color");
            WriteText(writer, ColorToString(point.Color));
            WriteEntry(writer, "Offset");
            writer.WriteFloat(point.Offset);
            writer.WriteListEnd();
        }
        writer.WriteListEnd();
        WriteEntry(writer, "Brush.Gradient.Style");
        WriteEnum(writer, kGradientStyles, g.Style);
        if (g.Style == kxLinearGradient) {
            if (g.StartPosition != kStartPosition) {
                WriteEntry(writer, "Brush.Gradient.StartPosition.Point");
                WriteText(writer, PointToString(g.StartPosition));
            }
            if (g.StopPosition != kStopPosition) {
                WriteEntry(writer, "Brush.Gradient.StopPosition.Point");
                WriteText(writer, PointToString(g.StopPosition));
            }
        } else {
            const TkxTransform& t = g.RadialTransform;
            if (t.Position != kRadialPosition) {
                WriteEntry(writer, "Brush.Gradient.RadialTransform.Position.Point");
                WriteText(writer, PointToString(t.Position));
            }
            if (t.Scale != kRadialScale) {
                WriteEntry(writer, "Brush.Gradient.RadialTransform.Scale.Point");
                WriteText(writer, PointToString(t.Scale));
            }
            WriteEntry(writer, "Brush.Gradient.RadialTransform.RotateAngle");
            writer.WriteFloat(t.RotateAngle);
            if (t.RotateCenter != kRotateCenter) {
                WriteEntry(writer, "Brush.Gradient.RadialTransform.RotateCenter.Point");
                WriteText(writer, PointToString(t.RotateCenter));
            }
        }
    }
    // An empty resource name is not written, and reading then keeps the fresh object's value.
    if (b.Style == kxBrushResource && !b.Resource.ResourceName.isEmpty()) {
        WriteEntry(writer, "Brush.Resource.ResourceName");
        writer.WriteString(b.Resource.ResourceName.toUtf8());
    }
    writer.WriteListEnd(); // end of the properties
    writer.WriteListEnd(); // end of the children
    return data;
}

void BrushFromComponentStream(const QByteArray& data, TkxBrush& brush)
{
    TkxValueReader reader(data);
    // The signature is tested on the raw bytes, so a wrong or too short start fails at offset 0
    // before anything is read.
    if (!data.startsWith(kSignature))
        reader.Fail(kxStreamMessage::Text(kxStreamMessage::InvalidFormat), 0);
    reader.ReadBytes(kSignature.size());

    const qsizetype classAt = reader.Position();
    const QByteArray className = reader.ReadShortString();
    if (className != kClassName) {
        reader.Fail(
            BrushText::tr("Class %1 is not a brush object").arg(QString::fromLatin1(className)),
            classAt);
    }
    reader.ReadShortString(); // object name: a brush object read here is never looked up

    // Everything goes into a fresh object first, so that the target is untouched until the
    // whole stream has been read.
    TkxBrushObject object;
    // Properties are read until the end-of-list mark. Each handler consumes exactly its value, so
    // the next read lands on a path.
    while (!reader.NextIsEndOfList()) {
        const qsizetype at = reader.Position();
        const QByteArray path = reader.ReadShortString();
        const std::string_view key(path.constData(), std::size_t(path.size()));
        const auto* handler = std::find_if(std::begin(kProperties), std::end(kProperties),
                                           [&](const PropertyHandler& h) { return h.Path == key; });
        // NoSuchProperty does not return, so the end iterator is never dereferenced.
        if (handler == std::end(kProperties))
            NoSuchProperty(reader, path, at);
        handler->Read(reader, object.Brush);
    }
    // The first mark closes the properties and the second the children.
    ReadEndMark(reader);
    ReadEndMark(reader);
    brush.Assign(object.Brush);
}

void WriteBrushString(TkxValueWriter& writer, const TkxBrush& brush)
{
    writer.WriteString(BrushToComponentStream(brush));
}

void ReadBrushString(TkxValueReader& reader, TkxBrush& brush)
{
    const qsizetype start = reader.Position();
    // The tag is peeked before ReadString consumes it, because the content's offset inside the
    // value depends on it.
    const TkxValueTag tag = reader.PeekTag();
    const QByteArray data = reader.ReadString();
    try {
        BrushFromComponentStream(data, brush);
    } catch (const TkxStreamError& error) {
        // Point into the caller's data where the bytes are stored as they are; a converted
        // string has no byte-for-byte position, so the string value's own offset has to do.
        qsizetype offset = start;
        // Example: for a String value starting at offset 100, the content begins two bytes
        // further, at 102, so an error at offset 7 of the stream is reported at 109. A
        // LongString's content starts at 105, which puts the same error at 112.
        if (tag == TkxValueTag::String)
            offset = start + 2 + error.Offset();
        else if (tag == TkxValueTag::LongString)
            offset = start + 5 + error.Offset();
        throw TkxStreamError(error.Message(), offset);
    }
}
