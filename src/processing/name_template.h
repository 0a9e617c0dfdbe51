// Output names from a template: text with fields in braces, expanded for each picture.
//
//   {name}               the source's file name without its extension
//   {folder}             the name of the source's folder
//   {n} or {n:W}         the picture's position in the list (from 0, as index names count),
//                        zero-padded to W digits (1 to 9)
//   {date} {date:P}      the file's modification time, in the Qt date-time pattern P
//                        (default yyyy-MM-dd)
//   {exif:Tag} {exif:Tag:P}  the value of an EXIF tag by name ("Model", "DateTimeOriginal");
//                        with P, a date tag is written in that pattern; nothing when the
//                        picture lacks the tag
//   {width} {height}     the picture's size as it is shown (its orientation applied)
//
// A field's value is outside input (a tag written by any camera or editor, a folder's name):
// it never makes a name leave its folder, hide the file or fail the run. "/", "\", ":",
// control characters and the like become "_", ".." becomes "_", a leading "." becomes "_", and
// each value is cut to 64 characters; the whole name is cut to the file system's limit by the
// caller. The template itself is the user's, but it makes one file name: it may not hold "/".
//
// Thread affinity: any thread.
#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

#include <functional>

// What a template's fields read for one picture. Exif and Size are asked only when the template
// holds such a field (reading them costs a look into the file).
struct TkxNameSource {
    QString File;
    int Position = 0;
    std::function<QDateTime()> Modified;
    std::function<QString(const QString& tag)> Exif;
    std::function<QSize()> Size;
};

// Why text is no usable template ("unknown field {foo}", "a "{" is not closed"); empty when it
// is one.
QString CheckNameTemplate(const QString& text);

// Whether the template reads the picture's metadata or size.
bool NameTemplateReadsPicture(const QString& text);

// The base of an output name (without folder and extension) for one picture. A template that
// expands to nothing gives the source's own name. The template must have passed
// CheckNameTemplate; a field it does not know is left as typed.
QString ExpandNameTemplate(const QString& text, const TkxNameSource& source);

// A value made safe to stand in a file name (see above).
QString SafeNameText(const QString& value);
