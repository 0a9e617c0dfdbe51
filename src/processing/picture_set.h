// TkxPictureSet: the pictures the window works on, in order: one entry (TkxWatermarkItem) per
// source file, owned here.
//
// Making an entry reads its file's header and metadata, about a millisecond each: a folder of
// thousands would hold the window for seconds. Entries are therefore made on a worker thread
// of the set's own, in the order the files were given, and join the set in small batches as
// they are ready (Added). Removals are announced before they happen (AboutToRemove, per entry),
// so that whoever holds an entry (the processor, a view) lets it go first; nobody has to be
// told to.
//
// Thread affinity: main thread. Entries are made on the worker and belong to the main thread
// from the moment they join the set.
#pragma once

#include "watermark_item.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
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
    // Whether files are queued or being read.
    bool Adding() const { return FPending > 0; }

    int Count() const { return int(FEntries.size()); }
    TkxWatermarkItem* At(int index) const;
    // −1 when not in the set.
    int IndexOf(const TkxWatermarkItem* entry) const;

    // Destroys an entry (announced first).
    void Remove(int index);
    // Destroys every entry (each announced first) and drops what is still queued.
    void Clear();

signals:
    // Entries first … first + count − 1 joined the set.
    void Added(int first, int count);
    // Every file queued so far has been read (or dropped).
    void AddingFinished();
    // entry is about to be destroyed: let it go.
    void AboutToRemove(TkxWatermarkItem* entry);
    // The entry at index was destroyed.
    void Removed(int index);
    // Every entry was destroyed.
    void Cleared();

private:
    using Batch = std::vector<std::unique_ptr<TkxWatermarkItem>>;
    void Work();
    void Deliver(quint64 epoch, std::shared_ptr<Batch> batch, int read);

    std::vector<std::unique_ptr<TkxWatermarkItem>> FEntries;

    // The worker's queue. FEpoch grows with every Clear: what was read for an older one is
    // dropped on arrival.
    std::mutex FLock;
    std::condition_variable FWake;
    struct Queued {
        QString File;
        QString SubFolder;
    };
    std::deque<std::pair<quint64, Queued>> FQueue;
    bool FQuit = false;
    std::atomic<quint64> FEpoch{0};
    int FPending = 0; // files queued and not yet delivered (main thread)
    std::thread FWorker;
};
