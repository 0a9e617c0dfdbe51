// The picture list: one row per source file (a TkxWatermarkItem entry, owned here) with a
// thumbnail loaded lazily in the background when the row is first painted, the file's type,
// its pixel size, its name and an "Info" button for files with EXIF data.
//
// Adding keeps only supported files (the codec's types). The rows are drawn by a virtualised
// list view, so a folder of thousands of pictures costs no widget per row, and only the rows
// that get painted ask for a thumbnail.
//
// What the caller (the window) must do around the list:
// - on SelectionChanged(entry) with an entry: processor.Select(entry) after resetting the
//   preview's pan (as selecting does); with null: nothing.
// - before RemoveSelected(): processor.Forget(Selected()) (stops and awaits the render job,
//   which reads the entry). RemoveSelected() then emits SelectionChanged for the picture that
//   takes the selected place (or null when the list became empty).
// - before Clear(): processor.StopJob() and processor.Forget(Selected()). The toolbar's "Clear"
//   does nothing while no picture is selected: check SelectedIndex() first.
// - after adding by folder, file dialog or the window's drop target: SelectFirstIfNone().
//   Files dropped on the list itself are added here and announced with FilesDropped, without
//   selecting anything.
// - after turning a picture: EntryChanged(entry), so that its row shows the new angle.
//
// Thread affinity: main thread. Thumbnails are decoded on a small pool of idle-priority threads
// owned by the list and handed back on the main thread; a row destroyed meanwhile drops its
// result, and destroying the list waits for the decodes in flight.
#pragma once

#include "watermark_item.h"

#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include <vector>

class QListView;
class QMimeData;
class TPictureModel;

class TPictureList : public QWidget {
    Q_OBJECT
public:
    explicit TPictureList(QWidget* parent = nullptr);
    ~TPictureList() override;

    // Whether a file name has one of the codec's extensions (case-insensitive).
    static bool IsSupported(const QString& fileName);
    // Whether a drag may be dropped: it holds file names, the first is an existing file and it
    // is supported (only the first is looked at). The window's drop target uses it too.
    static bool CanDrop(const QMimeData* data);
    // The local files of a drop, in order (unsupported ones are left to AddFiles to skip).
    static QStringList DroppedFiles(const QMimeData* data);

    // Appends an entry per supported file, in order; returns how many were added.
    int AddFiles(const QStringList& files);
    // Appends the pictures of a folder as ListFolderPictures takes them (not its subfolders, not
    // hidden files), by name: as the command does.
    int AddFolder(const QString& folder);

    int Count() const;
    TkxWatermarkItem* At(int index) const;
    int IndexOf(const TkxWatermarkItem* entry) const; // −1 when not in the list
    int SelectedIndex() const;                        // −1 when none
    TkxWatermarkItem* Selected() const;
    // −1 clears the selection. Emits SelectionChanged when it changes.
    void SetSelectedIndex(int index);
    // Selects the first picture when none is selected and the list is not empty (the step after
    // adding pictures). Returns whether it selected one.
    bool SelectFirstIfNone();

    // Destroys the selected entry; the selection stays at its position (or moves to the new
    // last entry), which counts as a selection change.
    void RemoveSelected();
    // Clears the selection, then destroys every entry.
    void Clear();

    // Repaints the row of an entry whose angle changed.
    void EntryChanged(const TkxWatermarkItem* entry);

    // ---- Thumbnails --------------------------------------------------------------------------
    // The most thumbnail decodes that run at once.
    int ThumbnailThreadLimit() const { return FPool.maxThreadCount(); }
    // Whether the row's thumbnail has arrived (false while pending or loading, or when the file
    // could not be decoded).
    bool HasThumbnail(int index) const;
    // The row's thumbnail as decoded (null until it arrived).
    QImage Thumbnail(int index) const;
    // The same as the row shows it: mirrored and turned as the picture will be rendered.
    QImage ShownThumbnail(int index) const;
    // Waits for the decodes in flight and hands their results to the rows (for tests and
    // shutdown); returns false on timeout.
    bool WaitForThumbnails(int msecs = 60000);
    // The most decodes that ever ran at the same time in this process.
    static int PeakThumbnailDecodes();

    QListView* View() const { return FView; }

signals:
    // A picture was selected (null: the selection became empty).
    void SelectionChanged(TkxWatermarkItem* entry);
    void CountChanged(int count);
    // The "Info" button of a row.
    void InfoRequested(TkxWatermarkItem* entry);
    // Files were dropped on the list (already added).
    void FilesDropped();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TPictureModel;
    friend class TPictureRowDelegate;
    void RequestThumbnail(int row);
    void OnUserSelected(int row);
    void SyncView();
    void SelectAndAnnounce(int index);

    QThreadPool FPool;
    TPictureModel* FModel = nullptr;
    QListView* FView = nullptr;
    int FSelected = -1;
    bool FUpdating = false; // the list changes the view's selection itself
    int FRequestOrder = 0;  // later requests (the rows on screen now) are decoded first
};
