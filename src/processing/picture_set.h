// TkxPictureSet: the pictures the window works on, in order: one entry (TkxPictureEntry) per
// source file, owned here.
//
// Making an entry reads its file's header and metadata, about a millisecond each: a folder of
// thousands would hold the window for seconds. Entries are therefore made on a worker thread
// of the set's own, in the order the files were given, and join the set in small batches as
// they are ready (Added). Folders are listed on the same worker, in their turn: their pictures
// join where the folder was given, after what was queued before it. Removals are announced before
// they happen (AboutToRemove, per entry), so that whoever holds an entry (the processor, a view)
// lets it go first; nobody has to be told to.
//
// Thread affinity: main thread. Entries are made on the worker and belong to the main thread
// from the moment they join the set.
#pragma once

#include "picture_entry.h"
#include "worker_thread.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TkxPictureSet : public QObject {
    Q_OBJECT
public:
    explicit TkxPictureSet(QObject* parent = nullptr);
    // Drops what is still queued and waits for the entry being made.
    ~TkxPictureSet() override;

    // Queues the files that are pictures by name (HasPictureExtension), to join the set in
    // this order, after any queued before. Returns how many were queued.
    // subFolders, when given, holds beside each file the folder it was found in under a folder
    // added with its subfolders (TkxPictureInfo::SubFolder).
    int Add(const QStringList& files, const QStringList& subFolders = {});
    // Queues the pictures of a folder as ListFolderPictures takes them (with its subfolders'
    // when recursive), to join in their turn; the folder is listed on the worker.
    void AddFolder(const QString& folder, bool recursive = false);
    // Whether files or folders are queued or being read.
    bool Adding() const { return FPending > 0; }

    int Count() const { return int(FEntries.size()); }
    TkxPictureEntry* At(int index) const;
    // −1 when not in the set.
    int IndexOf(const TkxPictureEntry* entry) const;

    // Destroys an entry (announced first).
    void Remove(int index);
    // Destroys every entry (each announced first) and drops what is still queued.
    void Clear();

    // For tests: called on the worker before each file is read or folder listed; a test that
    // blocks in it holds the worker there. Set it before adding.
    std::function<void()> WorkerGate;

signals:
    // Entries first … first + count − 1 joined the set.
    void Added(int first, int count);
    // Every file queued so far has been read (or dropped).
    void AddingFinished();
    // Something was queued while nothing was: adding began.
    void AddingStarted();
    // entry is about to be destroyed: let it go.
    void AboutToRemove(TkxPictureEntry* entry);
    // The entry at index was destroyed.
    void Removed(int index);
    // Every entry was destroyed.
    void Cleared();

private:
    using Batch = std::vector<std::unique_ptr<TkxPictureEntry>>;
    // The worker's job: reads what is queued until the queue runs dry, then ends; the next
    // file queued starts it again.
    void StartReader();
    void Work();
    void ReaderEnded();
    void Deliver(quint64 epoch, std::shared_ptr<Batch> batch, int read, int listed);
    // Lists a folder that was queued and puts its pictures at the head of the queue; how many.
    int ListQueuedFolder(quint64 epoch, const QString& folder, bool recursive);
    void Queued(int count);

    std::vector<std::unique_ptr<TkxPictureEntry>> FEntries;

    // The worker's queue. FEpoch grows with every Clear: what was read for an older one is
    // dropped on arrival.
    std::mutex FLock;
    struct Item {
        QString File; // or the folder to list
        QString SubFolder;
        bool Folder = false;
        bool Recursive = false;
    };
    std::deque<std::pair<quint64, Item>> FQueue;
    std::atomic<quint64> FEpoch{0};
    // Files and folders queued and not yet delivered; a folder counts until it is listed, its
    // pictures from then on (main thread).
    int FPending = 0;
    TkxWorkerThread FWorker;
};
