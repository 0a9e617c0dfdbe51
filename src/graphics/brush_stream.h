// The brush stream form: how a brush is stored in a settings file. A brush travels as the
// component stream of a TkxBrushObject that holds it ("TPF0", the class name "TkxBrushObject",
// an empty object name, property entries by path, two end marks), and that stream travels as
// one string value of the settings file.
//
// Only what the brush's style uses is written, and of that only what differs from the
// defaults, so a solid brush of its own default colour stores no colour at all. Reading starts
// from a fresh TkxBrushObject (a white solid brush) and hands the result to the target with
// TkxBrush::Assign: afterwards the target's defaults are (kxBrushSolid, 0xFFFFFFFF).
//
// Choices where the form leaves room:
// - Bytes after the end-of-children mark are ignored: the stream is held in a string value
//   that has its own length, so they cannot upset what follows, and a later writer may add
//   there.
// - An identifier that names no value of its property, a point text that does not convert to
//   two finite numbers (read as (0, 0)), a brush bitmap that does not decode: the first and
//   the last are errors, the point text is not.
// - A brush bitmap above MaxImagePixels() (filter.h) is refused after decoding as well:
//   some picture readers cannot tell the size before they decode, and a brush we would refuse
//   to read back once written must not be taken in the first place.
// - Gradient points are taken as stored: the list may be empty, offsets need not be sorted nor
//   lie in 0 .. 1 (they are never NaN). Whoever paints a gradient has to cope with that.
// - "Brush.Resource.ResourceName" is stored as UTF-8.
// - "Brush.Visual.VisualObject" is read (an identifier) and ignored; it is never written.
//
// Thread affinity: none. Reading decodes a brush bitmap through the default codec.
#pragma once

#include "brush.h"
#include "stream.h"

#include <QByteArray>

// The component stream of a TkxBrushObject holding the brush. Throws TkxStreamError only when
// the brush bitmap cannot be encoded or a style, wrap mode or gradient style holds a value
// outside its enumeration.
QByteArray BrushToComponentStream(const TkxBrush& brush);

// Reads a component stream into brush. Throws TkxStreamError ("Invalid stream format",
// "Property X does not exist", "Invalid value for property", "Unexpected end of data", ...)
// with the offset inside data; brush is then unchanged.
void BrushFromComponentStream(const QByteArray& data, TkxBrush& brush);

// The component stream as one string value (tag 6, or 12 from 256 bytes on).
void WriteBrushString(TkxValueWriter& writer, const TkxBrush& brush);
// Reads a string value and the brush from it. Errors inside the component stream carry their
// offset in the reader's data when the string was stored as bytes (tags 6 and 12). On an error
// brush is unchanged; the reader has moved past the string value when the string itself was
// read and only its content was wrong.
void ReadBrushString(TkxValueReader& reader, TkxBrush& brush);

// The point text "(X,Y)": each number with three decimals when it has a fractional part
// ("0.500"), otherwise as a plain integer ("(0,1)").
QString PointToString(TkxPoint point);
// Splits at "(", "," and ")" and converts with "." as the decimal separator; text that does not
// give two finite numbers is (0, 0).
TkxPoint StringToPoint(const QString& text);
