#include "picture_set.h"

#include "folder_listing.h"
#include "thread_handoff.h"

#include <QMetaObject>

#include <chrono>
#include <new>

namespace {

// A batch goes to the window after this many entries or this long, whichever comes first: rows
// appear while the rest is read, and the window is not woken for every single one.
constexpr std::size_t kBatchEntries = 64;
constexpr auto kBatchTime = std::chrono::milliseconds(40);

} // namespace

TkxPictureSet::TkxPictureSet(QObject* parent)
    : QObject(parent)
    , FWorker([this] { Work(); })
{
}

TkxPictureSet::~TkxPictureSet()
{
    {
        const std::lock_guard lock(FLock);
        FQuit = true;
        FQueue.clear();
    }
    FWake.notify_all();
    FWorker.join();
}

int TkxPictureSet::Add(const QStringList& files, const QStringList& subFolders)
{
    int queued = 0;
    {
        const std::lock_guard lock(FLock);
        const quint64 epoch = FEpoch.load();
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!HasPictureExtension(files[i]))
                continue;
            FQueue.emplace_back(epoch, Queued{files[i], subFolders.value(i)});
            ++queued;
        }
    }
    FPending += queued;
    if (queued > 0)
        FWake.notify_all();
    return queued;
}

TkxWatermarkItem* TkxPictureSet::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FEntries[std::size_t(index)].get();
}

int TkxPictureSet::IndexOf(const TkxWatermarkItem* entry) const
{
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].get() == entry)
            return int(i);
    }
    return -1;
}

void TkxPictureSet::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    emit AboutToRemove(FEntries[std::size_t(index)].get());
    FEntries.erase(FEntries.begin() + index);
    emit Removed(index);
}

void TkxPictureSet::Clear()
{
    {
        // What is queued, or being read now, belongs to the set as it was: dropped.
        const std::lock_guard lock(FLock);
        FQueue.clear();
        ++FEpoch;
    }
    const bool wasAdding = FPending > 0;
    FPending = 0;
    for (const auto& entry : FEntries)
        emit AboutToRemove(entry.get());
    FEntries.clear();
    emit Cleared();
    if (wasAdding)
        emit AddingFinished();
}

void TkxPictureSet::Work()
{
    for (;;) {
        auto batch = std::make_shared<Batch>();
        int read = 0;
        quint64 epoch = 0;
        auto started = std::chrono::steady_clock::now();
        for (;;) {
            std::pair<quint64, Queued> next;
            {
                std::unique_lock lock(FLock);
                if (read == 0) {
                    FWake.wait(lock, [this] { return FQuit || !FQueue.empty(); });
                    started = std::chrono::steady_clock::now();
                }
                if (FQuit)
                    return;
                // A batch holds one epoch's files only, and goes when the queue runs dry.
                if (FQueue.empty() || (read > 0 && FQueue.front().first != epoch))
                    break;
                next = std::move(FQueue.front());
                FQueue.pop_front();
            }
            epoch = next.first;
            ++read;
            if (epoch == FEpoch.load()) {
                try {
                    batch->push_back(std::make_unique<TkxWatermarkItem>(next.second.File));
                    batch->back()->SubFolder = next.second.SubFolder;
                } catch (const std::bad_alloc&) {
                    // Left out: the window shows what it could read.
                }
            }
            if (batch->size() >= kBatchEntries ||
                std::chrono::steady_clock::now() - started >= kBatchTime)
                break;
        }
        if (read == 0)
            continue;
        stampora::PostTo(this, [this, epoch, batch, read] { Deliver(epoch, batch, read); });
    }
}

void TkxPictureSet::Deliver(quint64 epoch, std::shared_ptr<Batch> batch, int read)
{
    if (epoch != FEpoch.load())
        return; // read for a set that has been cleared since
    const int first = Count();
    for (auto& entry : *batch)
        FEntries.push_back(std::move(entry));
    FPending -= read;
    if (Count() > first)
        emit Added(first, Count() - first);
    if (FPending <= 0) {
        FPending = 0;
        emit AddingFinished();
    }
}
