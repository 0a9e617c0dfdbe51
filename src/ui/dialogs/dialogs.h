// The three dialogs of the program: the picture information dialog, the watermark picture
// editor and the brush designer. Each is modal and changes nothing unless the user confirms.
//
// Thread affinity: main thread.
#pragma once

#include "bitmap.h"
#include "brush.h"
#include "picture_entry.h"
#include "settings_panels.h"

#include <QString>

#include <memory>

class QWidget;

// The "Info" button of a picture row: the picture's EXIF and IPTC tags, to read.
void ShowPictureInfo(QWidget* parent, TkxPictureEntry& entry);

// The "EXIF or IPTC Tag" entry of the text watermark's macro picker: the same list in selection
// mode; the chosen row's description (the text between "%EXIF_" and "%"), or empty when the
// user cancelled.
QString SelectPictureTag(QWidget* parent, TkxPictureEntry& entry);

// The watermark picture editor opened on picture (may be null or 1 × 1: nothing chosen yet);
// the picture the user confirmed, or null when cancelled.
std::shared_ptr<const TkxBitmap> EditWatermarkPicture(QWidget* parent,
                                                      std::shared_ptr<const TkxBitmap> picture);

// The brush designer on brush, offering the kinds given (one tab per kind); brush changes, in
// one assignment, only when the user confirms (true).
bool ShowBrushDialog(QWidget* parent, TkxBrush& brush, TkxBrushKinds kinds);
