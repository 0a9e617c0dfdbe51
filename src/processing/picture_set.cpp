#include "picture_set.h"

#include "folder_listing.h"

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
    , FWorker(this)
{
}

TkxPictureSet::~TkxPictureSet()
{
    {
        const std::lock_guard lock(FLock);
        FQueue.clear();
    }
    FWorker.Stop();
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
            FQueue.emplace_back(epoch, Item{files[i], subFolders.value(i)});
            ++queued;
        }
    }
    Queued(queued);
    return queued;
}

void TkxPictureSet::AddFolder(const QString& folder, bool recursive)
{
    {
        const std::lock_guard lock(FLock);
        FQueue.emplace_back(FEpoch.load(), Item{folder, QString(), true, recursive});
    }
    Queued(1);
}

void TkxPictureSet::Queued(int count)
{
    if (count <= 0)
        return;
    const bool started = FPending == 0;
    FPending += count;
    // A reader under way takes what was queued; one that has run dry and not yet ended leaves
    // it to ReaderEnded.
    if (!FWorker.Running())
        StartReader();
    if (started)
        emit AddingStarted();
}

void TkxPictureSet::StartReader()
{
    FWorker.Start([this] { Work(); }, [this] { ReaderEnded(); });
}

void TkxPictureSet::ReaderEnded()
{
    bool more;
    {
        const std::lock_guard lock(FLock);
        more = !FQueue.empty();
    }
    if (more)
        StartReader(); // queued after the reader found the queue empty
}

int TkxPictureSet::ListQueuedFolder(quint64 epoch, const QString& folder, bool recursive)
{
    // A Clear, or the set going, ends the listing: what it found would be dropped anyway.
    const auto stop = [this, epoch] {
        return epoch != FEpoch.load() || FWorker.StopRequested();
    };
    const TkxFolderPictures listing = ListFolderPictures(folder, recursive, stop);
    const std::lock_guard lock(FLock);
    if (epoch != FEpoch.load() || FWorker.StopRequested())
        return 0;
    // At the head of the queue, in order: they stand where the folder was given.
    int listed = 0;
    for (qsizetype i = listing.Files.size() - 1; i >= 0; --i) {
        if (!HasPictureExtension(listing.Files[i]))
            continue;
        FQueue.emplace_front(epoch, Item{listing.Files[i], listing.SubFolders.value(i)});
        ++listed;
    }
    return listed;
}

TkxPictureEntry* TkxPictureSet::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FEntries[std::size_t(index)].get();
}

int TkxPictureSet::IndexOf(const TkxPictureEntry* entry) const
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
        int listed = 0;
        quint64 epoch = 0;
        const auto started = std::chrono::steady_clock::now();
        for (;;) {
            std::pair<quint64, Item> next;
            {
                const std::lock_guard lock(FLock);
                if (FWorker.StopRequested())
                    return;
                // A batch holds one epoch's files only, and goes when the queue runs dry.
                if (FQueue.empty() || (read > 0 && FQueue.front().first != epoch))
                    break;
                next = std::move(FQueue.front());
                FQueue.pop_front();
            }
            epoch = next.first;
            ++read;
            if (WorkerGate)
                WorkerGate();
            if (next.second.Folder) {
                if (epoch == FEpoch.load())
                    listed += ListQueuedFolder(epoch, next.second.File, next.second.Recursive);
                // The folder's pictures follow in a batch of their own: what is shown so far goes
                // now, and a long listing is not kept from the window.
                break;
            }
            if (epoch == FEpoch.load()) {
                try {
                    batch->push_back(std::make_unique<TkxPictureEntry>(next.second.File));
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
            return; // the queue ran dry
        FWorker.Post([this, epoch, batch, read, listed] { Deliver(epoch, batch, read, listed); });
    }
}

void TkxPictureSet::Deliver(quint64 epoch, std::shared_ptr<Batch> batch, int read, int listed)
{
    if (epoch != FEpoch.load())
        return; // read for a set that has been cleared since
    const int first = Count();
    for (auto& entry : *batch)
        FEntries.push_back(std::move(entry));
    FPending += listed - read;
    if (Count() > first)
        emit Added(first, Count() - first);
    if (FPending <= 0) {
        FPending = 0;
        emit AddingFinished();
    }
}
