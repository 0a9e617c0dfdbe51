#include "publish.h"

#include "file_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// Context of this file's texts in the translations: the batch's, whose outputs these are.
struct BatchText {
    Q_DECLARE_TR_FUNCTIONS(Batch)
};

QString Named(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Writes the whole of bytes to fd; false with errno set.
bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(std::min<qint64>(left, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Our temporary files are named ".stampora-" + 12 letters and digits + ".part": a name no other
// program makes, so that a later run knows which hidden files it may sweep away, short enough
// that a final name near the file system's limit never fails for its temporary, and random, so
// that runs never meet.
constexpr char kTemporaryStart[] = ".stampora-";
constexpr char kTemporaryEnd[] = ".part";
constexpr qsizetype kTemporaryRandom = 12;
constexpr char kTemporaryLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A new temporary name in the folder of finalPath.
QByteArray TemporaryPath(const QByteArray& finalPath)
{
    QByteArray name = finalPath.left(finalPath.lastIndexOf('/') + 1) + kTemporaryStart;
    for (qsizetype i = 0; i < kTemporaryRandom; ++i)
        name += kTemporaryLetters[QRandomGenerator::global()->bounded(
            int(sizeof kTemporaryLetters) - 1)];
    return name + kTemporaryEnd;
}

bool IsTemporaryName(std::string_view name)
{
    const std::string_view start = kTemporaryStart, end = kTemporaryEnd;
    if (name.size() != start.size() + std::size_t(kTemporaryRandom) + end.size() ||
        name.substr(0, start.size()) != start || name.substr(name.size() - end.size()) != end)
        return false;
    const std::string_view random = name.substr(start.size(), std::size_t(kTemporaryRandom));
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Whether a link or rename failed because the file system cannot do it at all (rather than for
// a reason the user must hear).
bool Unsupported(int code)
{
    return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EINVAL || code == EXDEV;
}

} // namespace

namespace {

// Why a temporary file could not be made: the words and the system's code; What is empty when
// it was made.
struct TemporaryFault {
    QString What;
    int Code = 0;
};

// Whether everything written to fd has reached the file system. Some only report a write that
// failed (NFS, a quota) when a descriptor of the file is closed: a copy is closed, so that fd and
// the lock it holds stay until the file has its name.
bool Flushed(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return copy >= 0 && ::close(copy) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Gives the unnamed file fd (O_TMPFILE) in folder the name path; false with errno set.
bool LinkUnnamed(int fd, const QByteArray& folder, const QByteArray& path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    // linkat fails rather than replaces when the name exists.
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    struct stat folderInfo;
    if (errno == ENOENT && ::stat(folder.constData(), &folderInfo) == 0) // no /proc
        return ::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0;
    return false;
}

// A temporary file of ours beside an output, complete, named, and locked for as long as Fd is
// open: a run sweeping the folder (RemoveStaleTemporaries) takes only temporaries whose lock is
// free, that is those whose writer is gone.
struct Temporary {
    int Fd = -1;
    QByteArray Path;

    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    // Removes the name (unless Keep was called) and lets the lock go, in that order, so that
    // no sweeper ever sees the name unlocked.
    ~Temporary()
    {
        if (!Path.isEmpty())
            ::unlink(Path.constData());
        if (Fd >= 0)
            ::close(Fd);
    }
    // The name is the output's now: nothing to remove.
    void Keep() { Path.clear(); }
};

// Takes the lock of our new temporary fd named path. False when a sweeping run took the file in
// the moment between its creation and this (it removes it); true where the file system has no
// locks, since then no run sweeps it either.
bool LockTemporary(int fd, const QByteArray& path)
{
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0)
        return errno != EWOULDBLOCK;
    struct stat locked, named;
    return ::fstat(fd, &locked) == 0 && ::lstat(path.constData(), &named) == 0 &&
           SameFile(locked, named);
}

// Writes bytes into a new temporary file of ours beside target, complete and locked. With
// unnamedFirst the bytes go into an unnamed file, named only once complete (a run killed while
// it writes leaves nothing); otherwise, or where the folder has no unnamed files, into a named
// one, locked before its first byte. Nothing is left behind when this fails.
TemporaryFault WriteTemporary(const QByteArray& target, const QByteArray& bytes, bool unnamedFirst,
                              Temporary& temporary)
{
    const QByteArray folder = target.left(target.lastIndexOf('/') + 1);
    const QByteArray openable = folder.isEmpty() ? QByteArray(".") : folder;
    // The code is taken before the words: making them may change errno.
    const auto fault = [](int code, const char* what) {
        return TemporaryFault{BatchText::tr(what), code};
    };
    if (unnamedFirst) {
        const int fd = ::open(openable.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fault(errno, QT_TRANSLATE_NOOP("Batch", "cannot create the file"));
        if (fd >= 0) {
            temporary.Fd = fd;
            if (!WriteAll(fd, bytes) || !Flushed(fd))
                return fault(errno, QT_TRANSLATE_NOOP("Batch", "cannot write the file"));
            // Locked before it has a name: there is no moment a sweeper could take it.
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray path = TemporaryPath(target);
                if (LinkUnnamed(fd, openable, path)) {
                    temporary.Path = path;
                    return {};
                }
                const int code = errno;
                if (code == EEXIST)
                    continue;
                if (!Unsupported(code) && code != ENOENT)
                    return fault(code, QT_TRANSLATE_NOOP("Batch", "cannot create the file"));
                // Unnamed files cannot be linked here: a named one.
                ::close(fd);
                temporary.Fd = -1;
                break;
            }
            if (temporary.Fd >= 0)
                return fault(EEXIST, QT_TRANSLATE_NOOP("Batch", "cannot create a temporary file"));
        }
    }
    for (int attempt = 0; attempt < 100 && temporary.Fd < 0; ++attempt) {
        const QByteArray path = TemporaryPath(target);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fault(errno, QT_TRANSLATE_NOOP("Batch", "cannot create the file"));
        }
        if (!LockTemporary(fd, path)) {
            ::close(fd);
            continue;
        }
        temporary.Fd = fd;
        temporary.Path = path;
    }
    if (temporary.Fd < 0)
        return fault(EEXIST, QT_TRANSLATE_NOOP("Batch", "cannot create a temporary file"));
    if (!WriteAll(temporary.Fd, bytes) || !Flushed(temporary.Fd))
        return fault(errno, QT_TRANSLATE_NOOP("Batch", "cannot write the file"));
    return {};
}

} // namespace

void RemoveStaleTemporaries(const QString& folder)
{
    const QByteArray path =
        stampora::EncodeFileName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return; // nothing to sweep that can be seen
    const int at = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        struct stat named;
        if (::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode))
            continue;
        // Opened for writing: over NFS an exclusive lock needs it. O_NONBLOCK and O_NOFOLLOW
        // for what may have taken the name since.
        const int fd =
            ::openat(at, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat locked;
        // Its writer holds the lock while it has the file; a free lock means the writer is gone.
        // The name must still be the file that was locked: a name can be unlinked and made
        // anew between the open and the lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
            ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(locked, named))
            ::unlinkat(at, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

TkxResult<TkxPublishResult> ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = stampora::EncodeFileName(path);
    const auto failed = [&](int code, const QString& what) {
        return TkxStatus::Failed(
            Named(path, QStringLiteral("%1 (%2)").arg(what, stampora::SystemReason(code))));
    };
    Temporary temporary;
    if (const TemporaryFault fault = WriteTemporary(target, bytes, true, temporary);
        !fault.What.isEmpty())
        return failed(fault.Code, fault.What);
    // rename replaces in one step: the name holds the old file or the whole new one.
    if (::rename(temporary.Path.constData(), target.constData()) != 0) {
        const int code = errno;
        return failed(code, BatchText::tr("cannot replace the file"));
    }
    temporary.Keep();
    return TkxPublishResult::Written;
}

TkxResult<TkxPublishResult> PublishFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = stampora::EncodeFileName(path);
    const QByteArray folder = stampora::EncodeFileName(QFileInfo(path).path());
    const auto failed = [&](int code, const QString& what) {
        return TkxStatus::Failed(
            Named(path, QStringLiteral("%1 (%2)").arg(what, stampora::SystemReason(code))));
    };

    // An unnamed file in the folder, given its name once it is complete: killed at any moment,
    // the run leaves nothing behind.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        if (!WriteAll(fd, bytes) || !Flushed(fd)) {
            const int code = errno;
            ::close(fd);
            return failed(code, BatchText::tr("cannot write the file"));
        }
        const bool linked = LinkUnnamed(fd, folder, target);
        const int code = errno;
        ::close(fd);
        if (linked)
            return TkxPublishResult::Written;
        if (code == EEXIST)
            return TkxPublishResult::NameTaken;
        if (!Unsupported(code) && code != ENOENT)
            return failed(code, BatchText::tr("cannot create the file"));
    } else if (const int code = errno; code != EOPNOTSUPP && code != EISDIR && code != EINVAL) {
        return failed(code, BatchText::tr("cannot create the file"));
    }

    // The file system has no unnamed files (or cannot link them): a temporary file of ours,
    // linked or renamed to the name without replacing anything.
    {
        Temporary temporary;
        if (const TemporaryFault fault = WriteTemporary(target, bytes, false, temporary);
            !fault.What.isEmpty())
            return failed(fault.Code, fault.What);
        int rc = ::link(temporary.Path.constData(), target.constData());
        if (rc != 0 && Unsupported(errno)) {
            rc = ::renameat2(AT_FDCWD, temporary.Path.constData(), AT_FDCWD, target.constData(),
                             RENAME_NOREPLACE);
            if (rc == 0)
                temporary.Keep(); // the name is the output's now
        }
        const int code = errno;
        if (rc == 0)
            return TkxPublishResult::Written;
        if (code == EEXIST)
            return TkxPublishResult::NameTaken;
        if (!Unsupported(code))
            return failed(code, BatchText::tr("cannot create the file"));
    }

    // Neither links nor renames that refuse to replace (some removable media): the name itself,
    // created exclusively, written in place; a failure removes what was begun.
    const int nfd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (const int code = errno; nfd < 0) {
        if (code == EEXIST)
            return TkxPublishResult::NameTaken;
        return failed(code, BatchText::tr("cannot create the file"));
    }
    const bool complete = WriteAll(nfd, bytes);
    const int lastCode = errno;
    if (::close(nfd) != 0 || !complete) {
        ::unlink(target.constData());
        return failed(complete ? errno : lastCode, BatchText::tr("cannot write the file"));
    }
    return TkxPublishResult::Written;
}
