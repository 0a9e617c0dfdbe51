// The picture list: the view of a picture set (TkxPictureSet), one row per entry, with a
// thumbnail loaded lazily in the background when the row is first painted, the file's type,
// its pixel size, its name and an "Info" button for files with EXIF data.
//
// The set owns the entries and makes them off the main thread: rows appear as their entries
// join the set. Adding keeps only the files that are pictures by name (the codec's types).
// The rows are drawn by a virtualised list view, so a folder of thousands of pictures costs no
// widget per row, and only the rows that get painted ask for a thumbnail.
//
// A file that cannot be read (its header gave no size, or its thumbnail did not decode) is
// marked in its row: a warning sign for the thumbnail and the codec's reason as the row's tooltip.
// The header is read where the entry is made, off the main thread (TkxPictureSet), so the mark
// comes with the row. "Remove unreadable" (RemoveUnreadableAction) takes all of them out.
//
// The list keeps the selection: SelectionChanged(entry) says which picture the user (or the
// list itself, after a removal) selected; the entries that go are announced by the set first,
// to whoever holds them.
//
// Thread affinity: main thread. Thumbnails are decoded on a small pool of idle-priority threads
// owned by the list and handed back on the main thread; a row destroyed meanwhile drops its
// result, and destroying the list waits for the decodes in flight.
#pragma once

#include "picture_entry.h"

#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include <vector>

class QAction;
class QListView;
class QMimeData;
class TkxPictureSet;
class PictureModel;

class TkxPictureList : public QWidget {
    Q_OBJECT
public:
    explicit TkxPictureList(TkxPictureSet& pictures, QWidget* parent = nullptr);
    ~TkxPictureList() override;

    TkxPictureSet& Pictures() const { return FPictures; }

    // Whether a file name has one of the codec's extensions (case-insensitive).
    static bool IsSupported(const QString& fileName);
    // Whether a drag may be dropped: it holds file names, the first is an existing file and it
    // is supported (only the first is looked at). The window's drop target uses it too.
    static bool CanDrop(const QMimeData* data);
    // The local files of a drop, in order (unsupported ones are left to AddFiles to skip).
    static QStringList DroppedFiles(const QMimeData* data);

    // Queues an entry per supported file, in order; returns how many were queued. With select,
    // the first of them is selected when it arrives and nothing is selected by then.
    int AddFiles(const QStringList& files, bool select = false);
    // Queues the pictures of a folder as ListFolderPictures takes them (not hidden files), by
    // name: as the command does. With subfolders, theirs follow, each remembering its folder
    // relative to this one (outputs keep that structure). The folder is listed off the main
    // thread (TkxPictureSet::AddFolder); its rows arrive as they are read.
    void AddFolder(const QString& folder, bool select = false, bool subfolders = false);

    int Count() const;
    TkxPictureEntry* At(int index) const;
    int IndexOf(const TkxPictureEntry* entry) const; // −1 when not in the list
    int SelectedIndex() const;                       // −1 when none
    TkxPictureEntry* Selected() const;
    // −1 clears the selection. Emits SelectionChanged when it changes.
    void SetSelectedIndex(int index);
    // Selects the first picture when none is selected and the list is not empty (the step after
    // adding pictures). Returns whether it selected one.
    bool SelectFirstIfNone();
    // The same, now or, while entries are still being read, when the first of them arrives.
    void SelectFirstOnArrival();

    // Removes the selected entry from the set; the selection stays at its position (or moves
    // to the new last entry), which counts as a selection change.
    void RemoveSelected();
    // Clears the selection, then the set.
    void Clear();

    // Repaints the row of an entry whose angle changed.
    void EntryChanged(const TkxPictureEntry* entry);

    // ---- Unreadable files --------------------------------------------------------------------
    // Why the row's file cannot be read, naming the file; empty for a readable one.
    QString UnreadableReason(int index) const;
    int UnreadableCount() const;
    // Removes every unreadable file from the set; returns how many went. A readable picture that
    // was selected stays selected; otherwise the readable one that followed it is (or the last).
    int RemoveUnreadable();
    // "Remove unreadable", enabled while the list holds an unreadable file; the window puts it
    // beside its other commands of the list.
    QAction* RemoveUnreadableAction() const { return FRemoveUnreadable; }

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
    // Waits for the decodes in flight and hands their results to the rows (for tests); returns
    // false on timeout.
    bool WaitForThumbnails(int msecs = 60000);
    // The most decodes that ever ran at the same time in this process.
    static int PeakThumbnailDecodes();

    QListView* View() const { return FView; }

signals:
    // A picture was selected (null: the selection became empty).
    void SelectionChanged(TkxPictureEntry* entry);
    void CountChanged(int count);
    // The "Info" button of a row.
    void InfoRequested(TkxPictureEntry* entry);
    // Files were dropped on the list (already added).
    void FilesDropped();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class PictureModel;
    friend class PictureRowDelegate;
    void RequestThumbnail(int row);
    void OnUserSelected(int row);
    void SyncView();
    void SelectAndAnnounce(int index);
    void EntriesAdded(int first, int count);
    void EntryRemoved(int index);
    void EntriesCleared();
    void UpdateUnreadable();

    TkxPictureSet& FPictures;
    QThreadPool FPool;
    PictureModel* FModel = nullptr;
    QListView* FView = nullptr;
    QAction* FRemoveUnreadable = nullptr;
    int FSelected = -1;
    bool FUpdating = false;      // the list changes the view's selection itself
    int FRequestOrder = 0;       // later requests (the rows on screen now) are decoded first
    bool FSelectArrival = false; // select the first entry that arrives (when none is)
};
