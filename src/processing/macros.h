// The text macros of the text watermark: "%" + name + "%" in a watermark's text stands for
// something of the picture being rendered. Names compare without regard to case for the
// letters A–Z only ("%FileName%" is "%filename%"; no other letter is folded).
//
//   %filename%      the file's name after its last "\", "/" or ":", extension kept
//   %shortdate%     the picture's date (TkxPictureInfo::FileDate) in the user's short and long
//   %longdate%      date formats (QLocale().toString(date, ShortFormat / LongFormat)). The
//                   "no date" value TkxPictureMetadata::ZeroDateTime() is a real date, 1899-12-30,
//                   and prints as such; a date that is not valid at all prints as nothing
//   %imagesize%     the file's pixel size as the codec reports it, "3000x2000"; asked of the
//   %imagewidth%    codec afresh at every expansion (and only when the text holds one of
//   %imageheight%   these three), each number truncated; a file the codec cannot read gives 0
//   %EXIF_<desc>%   the value of the picture's first tag line "<desc>=value"; the macro of a
//                   known EXIF or GPS tag the picture does not have vanishes, and a macro no
//                   one knows stays as typed
//
// A value that is put in is never expanded again, neither by the macro that put it in nor by
// a later one: a file named "%longdate%.jpg" prints its name.
//
// Thread affinity: any thread (the render job expands on its own).
#pragma once

#include <QString>
#include <QStringList>

struct TkxPictureInfo;

// Replaces every "%" + name + "%" (A–Z without regard to case), scanning from the start and
// going on just after each value put in.
QString ReplaceMacro(const QString& text, const QString& name, const QString& value);

// Expands every macro of text for the picture: the file, date and size macros, then one tag
// line after the other in order (the first line of a description wins), then every known EXIF
// and GPS tag name the picture lacks is removed. A text without "%" comes back as it is.
QString ExpandMacros(const QString& text, const TkxPictureInfo& entry);

// A tag name as its description reads: a blank before every capital that follows a
// non-capital ("DateTimeOriginal" -> "Date Time Original", "GPSLatitude" -> "GPSLatitude").
// The same words the metadata reader gives its tag lines: this is
// TkxPictureMetadata::DescriptionOf, which also never doubles a blank already there and counts any
// capital letter, not only A–Z; neither makes a difference for tag names.
QString SplitTagName(const QString& name);

// The entries of the text panel's macro picker, in menu order: "©", "®", "File Name",
// "Short Date", "Long Date", "Image Size", "Image Width", "Image Height", "EXIF or IPTC Tag".
const QStringList& MacroPickerEntries();
// What the picker shows for an entry: its name in the user's language ("Dateiname" for "File
// Name"); the signs as they are. The entry itself stays the key MacroForPickerEntry knows.
QString MacroPickerCaption(const QString& entry);
// What a picker entry inserts into the text: "%filename%" for "File Name" and so on, the sign
// itself for "©" and "®"; nothing for "EXIF or IPTC Tag" (the window asks the information dialog
// for the tag) and for a text that is no entry.
QString MacroForPickerEntry(const QString& entry);
