// The picture list: one row per source file (a TkxWatermarkItem entry, owned here) with a
// thumbnail loaded lazily in the background when the row is first painted, the file's type,
// its pixel size, its name and an "Info" button for files with EXIF data.
//
// Adding keeps only supported files (the codec's types); the window stops the render job (the
// processor's Forget/StopJob) before it removes or clears entries.
//
// Thread affinity: main thread (thumbnails are decoded on a small pool of idle-priority threads
// and handed back on the main thread; a row destroyed meanwhile drops its result).
#pragma once

#include "watermark_item.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class TPictureList : public QWidget {
    Q_OBJECT
public:
    explicit TPictureList(QWidget* parent = nullptr);
    ~TPictureList() override;

    // Whether a file name has one of the codec's extensions (case-insensitive).
    static bool IsSupported(const QString& fileName);

    // Appends an entry per supported file, in order; returns how many were added.
    int AddFiles(const QStringList& files);
    // Appends the supported files of a folder (not its subfolders), by name.
    int AddFolder(const QString& folder);

    int Count() const;
    TkxWatermarkItem* At(int index) const;
    int SelectedIndex() const; // −1 when none
    TkxWatermarkItem* Selected() const;
    // −1 clears the selection. Emits SelectionChanged when it changes.
    void SetSelectedIndex(int index);

    // Destroys the selected entry; the selection stays at its position (or moves to the new
    // last entry), which counts as a selection change.
    void RemoveSelected();
    // Clears the selection, then destroys every entry.
    void Clear();

signals:
    // A picture was selected (null: the selection became empty).
    void SelectionChanged(TkxWatermarkItem* entry);
    void CountChanged(int count);
    // The "Info" button of a row.
    void InfoRequested(TkxWatermarkItem* entry);
    // Files were dropped on the list (already added).
    void FilesDropped();
};
