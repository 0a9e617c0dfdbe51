// Simple dialogs that serve the settings panels until the brush designer, the watermark
// picture editor and the tag picker of their own are in place: a colour chooser for a brush,
// a file picker for a watermark picture, and a list of the selected picture's tags.
//
// Thread affinity: main thread.
#pragma once

#include "kx_bitmap.h"
#include "kx_brush.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QWidget;
class TimgData;

// Colour dialog with alpha on the brush's colour; a confirmed choice makes the brush a solid
// brush of that colour (true). Cancelled: false, the brush as it was.
bool EditBrushColor(QWidget* parent, TkxBrush& brush);

// Asks for a picture file and loads it; null when cancelled, and null after a message naming
// the file and the reason when it cannot be loaded.
std::shared_ptr<const TkxBitmap> PickWatermarkPicture(QWidget* parent);
// The loading step of the above: the picture, or null with the reason in *error.
std::shared_ptr<const TkxBitmap> LoadWatermarkPicture(const QString& fileName, QString* error);

// The tags of a picture's metadata as (description, value): EXIF first, then IPTC.
QList<QPair<QString, QString>> PictureTags(const TimgData& data);
// A list of the tags to choose from; the chosen tag's description, or empty.
QString PickPictureTag(QWidget* parent, const TimgData& data);
