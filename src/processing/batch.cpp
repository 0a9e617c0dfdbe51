#include "batch.h"

#include "file_system.h"
#include "img_data.h"
#include "kx_filter.h"
#include "kx_resample.h"
#include "name_template.h"
#include "style_items.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRandomGenerator>

#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Context of this file's texts in the translations.
struct BatchText {
    Q_DECLARE_TR_FUNCTIONS(Batch)
};

// Far more alternatives than any folder holds; past this something is wrong (a file system
// that reports every name as taken), and the picture fails instead of looping.
constexpr int kMaxNameAlternatives = 1000000;

QString Named(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Where the extension of a path starts (its last "."), or -1 when its file name has none.
qsizetype ExtensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? dot : -1;
}

TkxBatchResult::Status StatusOf(TkxSaveOutcome::Status status)
{
    switch (status) {
    case TkxSaveOutcome::Status::Written:
        return TkxBatchResult::Status::Written;
    case TkxSaveOutcome::Status::MetadataLost:
        return TkxBatchResult::Status::MetadataLost;
    case TkxSaveOutcome::Status::Failed:
        break;
    }
    return TkxBatchResult::Status::Failed;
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

// The largest file name most file systems take, in bytes.
constexpr qsizetype kMaxNameBytes = 255;

// The bytes a name is written with.
qsizetype NameBytes(const QString& name)
{
    return stampora::EncodeFileName(name).size();
}

// The longest start of text that is written in at most maxBytes bytes, cut between characters:
// a pair of surrogates is one character, a byte kept from a name that is not UTF-8 is another
// (file_system.h).
QString CutToBytes(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        bytes += NameBytes(text.mid(i, length));
        if (bytes > maxBytes)
            return text.left(i);
        i += length;
    }
    return text;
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

// ---- Naming ------------------------------------------------------------------------------------

QString ValidateBatchOptions(const TkxBatchOptions& options)
{
    if (!options.SameFolder && options.DestFolder.isEmpty())
        return BatchText::tr("Please select destination folder.");
    // The outputs would take the sources' own names beside them: only the counter would keep
    // them apart, which is not what anyone asking for "the same folder" means.
    if (options.SameFolder && options.Prefix.isEmpty() && options.Suffix.isEmpty() &&
        options.Naming == TkxNaming::OriginalName)
        return BatchText::tr("Please type prefix or suffix.");
    if (options.Format == TkxOutputFormat::None)
        return BatchText::tr("Please select output format.");
    // Pixels in another space than sRGB, in a file that cannot say so, would be shown wrong.
    if (!OutputHoldsProfile(options.Format) &&
        (options.ColourProfile != TkxColourProfile::Srgb || options.EmbedProfile))
        return BatchText::tr("BMP and GIF hold no colour profile: choose sRGB without an embedded "
                             "profile, or another format.");
    if (options.Naming == TkxNaming::Template)
        return CheckNameTemplate(options.NameTemplate);
    return {};
}

QString OutputExtension(TkxOutputFormat format)
{
    const TkxFormatInfo* row = FindOutputFormat(format);
    return row != nullptr ? row->Extension() : QString();
}

TkxSaveParams OutputSaveParams(const TkxBatchOptions& options)
{
    const TkxFormatInfo* row = FindOutputFormat(options.Format);
    return row != nullptr ? row->Params(options.Quality, options.Progressive, options.Chroma444,
                                        options.Lossless)
                          : TkxSaveParams{};
}

TkxMetadataKinds OutputMetadataKinds(TkxOutputFormat format)
{
    const TkxFormatInfo* row = FindOutputFormat(format);
    return row != nullptr ? row->Holds : TkxMetadataKinds{};
}

bool OutputKeepsMetadata(TkxOutputFormat format)
{
    return OutputMetadataKinds(format).Any();
}

TkxMetadataKinds MetadataKindsOf(const TimgData& metadata)
{
    return {metadata.HasExif(), metadata.HasIptc(), metadata.HasXmp(),
            !metadata.Comment().isEmpty()};
}

bool OutputHoldsProfile(TkxOutputFormat format)
{
    const TkxFormatInfo* row = FindOutputFormat(format);
    return row != nullptr && row->HoldsProfile;
}

QByteArray OutputProfile(const TkxBatchOptions& options, const QByteArray& pixelsProfile)
{
    if (!pixelsProfile.isEmpty())
        return pixelsProfile;
    if (options.ColourProfile != TkxColourProfile::Srgb || options.EmbedProfile)
        return CompactSrgbProfile();
    return {};
}

QString WithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString OutputFolder(const TkxBatchOptions& options, const QString& sourceFile)
{
    if (options.SameFolder)
        return WithTrailingSlash(QFileInfo(sourceFile).absolutePath());
    return WithTrailingSlash(options.DestFolder);
}

QString OutputBaseName(TkxNaming naming, const QString& sourceFile, int index,
                       const QString& dateFormat, const QDateTime& modified)
{
    switch (naming) {
    case TkxNaming::OriginalName: {
        const QString name = QFileInfo(sourceFile).fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        return dot < 0 ? name : name.left(dot);
    }
    case TkxNaming::ImageIndex:
        return QString::number(index);
    case TkxNaming::Date: {
        QString text = QLocale().toString(modified, dateFormat);
        // Quotes and commas trip up the shells and lists the names end up in; slashes would
        // make folders.
        for (QChar& c : text) {
            if (c == u'"' || c == u'\'' || c == u',' || c == u'/' || c == u'\\')
                c = u'-';
        }
        return text;
    }
    case TkxNaming::Template:
        break; // OutputName expands templates, which read more of the picture
    }
    return {};
}

TkxOutputName OutputName(const TkxBatchOptions& options, const QString& sourceFile, int index,
                         const QString& subFolder)
{
    TkxOutputName name;
    if (options.Naming == TkxNaming::Template) {
        TkxNameSource source;
        source.File = sourceFile;
        source.Position = index;
        source.Modified = [&] { return stampora::FileModified(sourceFile); };
        // The metadata is read once, and only when a field asks for it.
        std::unique_ptr<TimgData> metadata;
        const auto read = [&]() -> const TimgData& {
            if (!metadata) {
                metadata = std::make_unique<TimgData>();
                (void)metadata->ReadFile(sourceFile); // a picture without metadata: no values
            }
            return *metadata;
        };
        source.Exif = [&](const QString& tag) { return read().ExifTagByName(tag); };
        // The codec's header read, which opens regular files only (a FIFO never blocks the
        // run), then the turn the picture is shown with: orientations 5 to 8 swap the sides.
        source.Size = [&] {
            const TkxPoint stored = CreateDefaultFilter()->GetImageSize(sourceFile).ValueOr({});
            QSize size(int(stored.X), int(stored.Y));
            if (read().Orientation() >= 5)
                size.transpose();
            return size;
        };
        name.Base = ExpandNameTemplate(options.NameTemplate, source);
    } else {
        QDateTime modified;
        if (options.Naming == TkxNaming::Date)
            modified = stampora::FileModified(sourceFile);
        name.Base = OutputBaseName(options.Naming, sourceFile, index, options.DateFormat, modified);
    }
    name.Folder = OutputFolder(options, sourceFile);
    if (!subFolder.isEmpty() && !options.SameFolder)
        name.Folder += WithTrailingSlash(subFolder);
    name.Prefix = options.Prefix;
    name.Suffix = options.Suffix;
    name.Extension = OutputExtension(options.Format);
    return name;
}

QString FirstOutputName(const TkxBatchOptions& options, const QString& sourceFile, int index,
                        const QString& subFolder)
{
    return OutputName(options, sourceFile, index, subFolder).Path();
}

TkxOutputName TkxOutputName::FromPath(const QString& path)
{
    TkxOutputName name;
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = ExtensionStart(path);
    name.Folder = path.left(nameStart);
    name.Base = dot < 0 ? path.mid(nameStart) : path.mid(nameStart, dot - nameStart);
    name.Extension = dot < 0 ? QString() : path.mid(dot);
    return name;
}

QString TkxOutputName::Path(int n) const
{
    const QString counter = n > 0 ? u'-' + QString::number(n) : QString();
    const QString tail = Suffix + counter + Extension;
    if (NameBytes(Prefix + Base + tail) <= kMaxNameBytes)
        return Folder + Prefix + Base + tail;
    // The base gives way, and the hash of all of it keeps apart the bases that were cut alike.
    const QString tag =
        u'~' + QString::fromLatin1(QCryptographicHash::hash(stampora::EncodeFileName(Base),
                                                            QCryptographicHash::Sha256)
                                       .toHex()
                                       .left(8));
    const qsizetype room = kMaxNameBytes - NameBytes(Prefix + tag + tail);
    if (room >= 0)
        return Folder + Prefix + CutToBytes(Base, room) + tag + tail;
    // A prefix and suffix that fill the name on their own: they give way too.
    const qsizetype prefixRoom = kMaxNameBytes - NameBytes(tag + tail);
    if (prefixRoom >= 0)
        return Folder + CutToBytes(Prefix, prefixRoom) + tag + tail;
    return Folder + tag + CutToBytes(Suffix, kMaxNameBytes - NameBytes(tag + counter + Extension)) +
           counter + Extension;
}

QString NumberedOutputName(const QString& firstName, int n)
{
    return TkxOutputName::FromPath(firstName).Path(n);
}

QString TkxOutputNames::ClaimUnseen(const TkxOutputName& firstName)
{
    const std::lock_guard lock(FLock);
    QString name = firstName.Path();
    for (int n = 1; FClaimed.count(name) != 0 && n <= kMaxNameAlternatives; ++n)
        name = firstName.Path(n);
    FClaimed.insert(name);
    return name;
}

QString TkxOutputNames::Claim(const TkxOutputName& firstName, QString* error)
{
    const std::lock_guard lock(FLock);
    QString name = firstName.Path();
    for (int n = 1; n <= kMaxNameAlternatives; ++n) {
        if (FClaimed.count(name) == 0) {
            // lstat: a link that points nowhere is a name in use, and is never followed.
            struct stat info;
            if (::lstat(stampora::EncodeFileName(name).constData(), &info) == 0) {
                // taken: try the next
            } else if (errno == ENOENT) {
                FClaimed.insert(name);
                return name;
            } else if (errno != ENAMETOOLONG) {
                // A folder that cannot be read or is not a folder: no name will do.
                if (error)
                    *error = Named(name, BatchText::tr("cannot use this name (%1)")
                                             .arg(stampora::SystemReason(errno)));
                return {};
            } else if (n == 1) {
                if (error)
                    *error = Named(name, BatchText::tr("cannot use this name (%1)")
                                             .arg(stampora::SystemReason(ENAMETOOLONG)));
                return {};
            }
        }
        name = firstName.Path(n);
    }
    if (error)
        *error = Named(firstName.Path(), BatchText::tr("no free name is left for the output"));
    return {};
}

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

TkxPublishResult ReplaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray target = stampora::EncodeFileName(path);
    const auto failed = [&](int code, const QString& what) {
        if (error)
            *error = Named(path, QStringLiteral("%1 (%2)").arg(what, stampora::SystemReason(code)));
        return TkxPublishResult::Failed;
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

TkxPublishResult PublishFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray target = stampora::EncodeFileName(path);
    const QByteArray folder = stampora::EncodeFileName(QFileInfo(path).path());
    const auto failed = [&](int code, const QString& what) {
        if (error)
            *error = Named(path, QStringLiteral("%1 (%2)").arg(what, stampora::SystemReason(code)));
        return TkxPublishResult::Failed;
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
    if (const int code = errno; nfd < 0)
        return code == EEXIST ? TkxPublishResult::NameTaken
                              : failed(code, BatchText::tr("cannot create the file"));
    const bool complete = WriteAll(nfd, bytes);
    const int lastCode = errno;
    if (::close(nfd) != 0 || !complete) {
        ::unlink(target.constData());
        return failed(complete ? errno : lastCode, BatchText::tr("cannot write the file"));
    }
    return TkxPublishResult::Written;
}

// ---- Saving ------------------------------------------------------------------------------------

QByteArray MakeExifThumbnail(const TkxBitmap& picture)
{
    const QImage& image = picture.Image();
    if (image.isNull() || picture.Width() < 1 || picture.Height() < 1)
        return {};
    QSize size = image.size();
    if (size.width() > 160 || size.height() > 120)
        size = size.scaled(160, 120, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Filtered, not sampled: viewers show this thumbnail, and a sampled one of fine detail
    // shows patterns the picture does not have.
    TkxBitmap thumb;
    ResampleBitmap(picture, {0, 0, float(picture.Width()), float(picture.Height())}, size.width(),
                   size.height(), thumb);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxSaveParams params;
    params.Quality = 75;
    if (!CreateDefaultFilter()->SaveToStream(buffer, thumb, QStringLiteral("jpg"), params))
        return {};
    return buffer.data();
}

namespace {

// What an output's metadata says of its pixels (their size, and whether they are sRGB), and
// what the options keep of its source's.
TimgData::OutputRequest MetadataRequest(const TkxBitmap& picture, const TkxBatchOptions& options,
                                        bool srgb)
{
    TimgData::OutputRequest request;
    request.Width = picture.Width();
    request.Height = picture.Height();
    request.Scope = options.Metadata;
    request.Location = options.Location;
    request.ColourSpace = srgb ? TkxOutputColourSpace::Srgb : TkxOutputColourSpace::Other;
    return request;
}

// The formats whose encoders write the metadata themselves (PNG, AVIF): the blocks are made
// first (when there is a request: metadata to copy) and the picture is encoded once, with them.
void EncodeWithBlocks(const TkxBitmap& picture, TkxWatermarkItem& entry, const QString& name,
                      const TkxFormatInfo& format, TkxSaveParams params,
                      const TimgData::OutputRequest* request, TkxMetadataScope scope,
                      TkxEncodedPicture& encoded)
{
    TkxSaveOutcome& outcome = encoded.Outcome;
    TimgData& metadata = entry.ExifData();
    TkxStatus blocks = TkxStatus::Done();
    if (request != nullptr) {
        blocks = metadata.OutputBlocks(name, *request, params.ExifTiff, params.XmpPacket);
        if (!blocks) {
            params.ExifTiff.clear();
            params.XmpPacket.clear();
        } else if (format.Holds.Comment && scope == TkxMetadataScope::All) {
            params.Comment = metadata.Comment();
        }
    }
    const auto encode = [&](QString& error) {
        encoded.Bytes.clear();
        QBuffer buffer(&encoded.Bytes);
        buffer.open(QIODevice::WriteOnly);
        const std::unique_ptr<TkxFilter> codec = CreateDefaultFilter();
        const TkxStatus saved = codec->SaveToStream(buffer, picture, format.Name, params);
        error = saved.Reason();
        return saved.Ok();
    };
    QString error;
    bool written = encode(error);
    if (!written &&
        (!params.ExifTiff.isEmpty() || !params.XmpPacket.isEmpty() || !params.Comment.isEmpty())) {
        // What the encoder refused may be the metadata alone: the picture goes out without it.
        const QString refused = Named(name, error);
        params.ExifTiff.clear();
        params.XmpPacket.clear();
        params.Comment.clear();
        written = encode(error);
        if (written)
            blocks = TkxStatus::Failed(refused);
    }
    if (!written) {
        encoded.Bytes.clear();
        outcome.Message = Named(name, error);
        return;
    }
    if (blocks) {
        outcome.Result = TkxSaveOutcome::Status::Written;
        outcome.Message = blocks.Warning();
        return;
    }
    outcome.Result = TkxSaveOutcome::Status::MetadataLost;
    outcome.Message =
        BatchText::tr("%1 (the picture was written without its metadata)").arg(blocks.Reason());
}

} // namespace

TkxEncodedPicture EncodeBatchPicture(TkxBitmap& picture, TkxWatermarkItem& entry,
                                     const QString& name, const TkxBatchOptions& options,
                                     const QByteArray& pixelsProfile, TkxRenderFacts facts)
{
    TkxEncodedPicture encoded;
    TkxSaveOutcome& outcome = encoded.Outcome;
    const TkxFormatInfo* format = FindOutputFormat(options.Format);
    if (format == nullptr) {
        outcome.Message = Named(name, BatchText::tr("Please select output format."));
        return encoded;
    }
    TimgData& metadata = entry.ExifData();
    // IPTC and the comment count too: a caption or a by-line without any EXIF beside it is
    // still the author's, and dropping it was a fault of the old generation. What the format
    // cannot hold is told, never dropped in silence.
    TkxMetadataKinds had =
        options.Metadata != TkxMetadataScope::None ? MetadataKindsOf(metadata) : TkxMetadataKinds{};
    // The rights alone keep no comment.
    had.Comment = had.Comment && options.Metadata == TkxMetadataScope::All;
    encoded.NotHeld = had.Without(format->Holds);
    const bool copyMetadata = had.Without(encoded.NotHeld).Any();
    // Only a picture that names its software already gets ours; one without the tag keeps its
    // EXIF as it is, so a failure here is no loss.
    if (copyMetadata)
        (void)metadata.SetExifText(QStringLiteral("Software"), QStringLiteral("Dravolen Stampora"));
    // The source's density goes with the picture: what a print shop lays out at 300 dpi must
    // not come back as a picture of no size.
    TkxSaveParams params = OutputSaveParams(options);
    params.Resolution = entry.Resolution;
    params.Profile = OutputProfile(options, pixelsProfile);
    // What the output's EXIF says of its colour space (ColorSpace, InteropIndex) follows this:
    // sRGB pixels, or pixels in another space that the profile names.
    TimgData::OutputRequest request =
        MetadataRequest(picture, options, IsSrgbProfile(pixelsProfile));
    if (format->Writing == TkxMetadataWriting::Encoder) {
        EncodeWithBlocks(picture, entry, name, *format, std::move(params),
                         copyMetadata ? &request : nullptr, options.Metadata, encoded);
        return encoded;
    }
    if (const TkxStatus density = CheckResolution(params.Resolution); !density) {
        outcome.Message = Named(name, density.Reason());
        return encoded;
    }
    // On white in place for the formats without transparency: the encoder would otherwise make
    // a second whole copy of it to do that, and look at every pixel again to find out.
    if (!format->Transparency) {
        if (!facts.Opaque)
            picture.LayOnWhite();
        params.Opaque = true;
    }
    const auto withProfile = [&](TkxEncodedPicture& done) -> TkxEncodedPicture& {
        const TkxStatus embedded = !params.Profile.isEmpty() && format->ProfileAfterMetadata
                                       ? EmbedColourProfile(done.Bytes, params.Profile)
                                       : TkxStatus::Done();
        if (!embedded) {
            done.Bytes.clear();
            done.Outcome.Result = TkxSaveOutcome::Status::Failed;
            done.Outcome.Message = Named(name, embedded.Reason());
        }
        return done;
    };
    // The whole file is made in memory and written once, when it is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<TkxFilter> codec = CreateDefaultFilter();
    if (const TkxStatus saved = codec->SaveToStream(buffer, picture, format->Name, params);
        !saved) {
        outcome.Message = Named(name, saved.Reason());
        return encoded;
    }
    if (!copyMetadata) {
        encoded.Bytes = buffer.data();
        outcome.Result = TkxSaveOutcome::Status::Written;
        return encoded;
    }
    if (format->Writing == TkxMetadataWriting::Rewrite) {
        const TkxStatus embedded =
            metadata.EmbedInPicture(buffer.data(), encoded.Bytes, name, request);
        if (embedded) {
            outcome.Result = TkxSaveOutcome::Status::Written;
            outcome.Message = embedded.Warning();
            return withProfile(encoded);
        }
        encoded.Bytes = buffer.data();
        outcome.Result = TkxSaveOutcome::Status::MetadataLost;
        outcome.Message = BatchText::tr("%1 (the picture was written without its metadata)")
                              .arg(embedded.Reason());
        return encoded;
    }

    const QByteArray& jpeg = buffer.data();
    // Never the source's own thumbnail where it shows the picture before the styles and
    // watermarks, a turn, a cut or a colour conversion: viewers that show thumbnails would show
    // that. A new one is made only where the source had one, as only there does the write take
    // it; a picture that left the render as its file holds it keeps the file's own.
    if (options.Metadata == TkxMetadataScope::All && metadata.HasExifThumbnail()) {
        if (facts.AsStored)
            request.KeepSourceThumbnail = true;
        else
            request.Thumbnail = MakeExifThumbnail(picture);
    }
    const TkxStatus embedded = metadata.EmbedInJpeg(jpeg, encoded.Bytes, name, request);
    if (embedded) {
        outcome.Result = TkxSaveOutcome::Status::Written;
        outcome.Message = embedded.Warning();
        return withProfile(encoded);
    }
    // The picture itself is fine: it goes out, and the loss of its metadata is reported.
    const QString& reason = embedded.Reason();
    encoded.Bytes = jpeg;
    outcome.Result = TkxSaveOutcome::Status::MetadataLost;
    outcome.Message =
        BatchText::tr("%1 (the picture was written without its metadata)")
            .arg(reason.isEmpty() ? Named(name, BatchText::tr("cannot write metadata")) : reason);
    return encoded;
}

// ---- Memory ------------------------------------------------------------------------------------

namespace {

// A number a system file holds ("12345", "max"); -1 when there is none.
qint64 ReadNumber(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 value = file.readLine(64).trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

// A field of a /proc file in kB ("MemAvailable:", "VmSize:"), in bytes; -1 when there is none.
qint64 ReadKilobytesField(const char* path, const QByteArray& field)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 DefaultMemoryBudget()
{
    qint64 available = ReadKilobytesField("/proc/meminfo", "MemAvailable:");
    const auto lower = [&](qint64 bound) {
        if (bound > 0 && (available < 0 || bound < available))
            available = bound;
    };
    // A container's limit is the machine a server's run really has.
    const qint64 limit = ReadNumber("/sys/fs/cgroup/memory.max");
    if (limit > 0)
        lower(limit - std::max<qint64>(0, ReadNumber("/sys/fs/cgroup/memory.current")));
    // A limit on the address space (ulimit -v) counts what the program has mapped already.
    struct rlimit space;
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        const qint64 mapped =
            std::max<qint64>(0, ReadKilobytesField("/proc/self/status", "VmSize:"));
        // Half of what is left: each worker's allocator and stack, and the encoders' buffers
        // made for the worst case, reserve address space that the pictures' sizes do not show.
        lower(std::max<qint64>(1, (qint64(space.rlim_cur) - mapped) / 2));
    }
    constexpr qint64 kFloor = 256LL << 20;
    if (available < 0)
        return 4LL << 30; // a system that says nothing: what a small machine has
    return std::max(kFloor, available / 4 * 3);
}

qint64 EstimateRenderBytes(TkxPoint stored, const TkxItemList& styles)
{
    const double source = std::max(0.0, double(stored.X)) * std::max(0.0, double(stored.Y));
    double work = source;
    bool resized = false;
    int around = 0;
    for (const auto& style : styles) {
        if (!style->Active())
            continue;
        if (const auto* resize = dynamic_cast<const TkxResizeItem*>(style.get())) {
            // The box of a fit does not know which way the picture will be turned.
            const TkxPoint a = resize->ResultSize(stored);
            const TkxPoint b = resize->ResultSize({stored.Y, stored.X});
            work = std::max(double(a.X) * double(a.Y), double(b.X) * double(b.Y));
            resized = true;
        } else if (dynamic_cast<const TkxBevelItem*>(style.get()) ||
                   dynamic_cast<const TkxShadowItem*>(style.get()) ||
                   dynamic_cast<const TkxGlowItem*>(style.get()) ||
                   dynamic_cast<const TkxReflectionItem*>(style.get())) {
            ++around;
        }
    }
    const double pixels = source + (resized ? work : 0) + 2.0 * around * work;
    // The encoder's buffer is made for the worst case of its format, about 2 bytes a pixel.
    return qint64(std::min(4.0 * pixels + 2.0 * work, 1e18));
}

bool TkxBatchGenerator::AcquireMemory(qint64 bytes)
{
    std::unique_lock lock(FMemoryLock);
    // Alone, a picture always starts (the ones larger than the whole budget never get here);
    // beside others it starts only when it fits.
    while (FMemoryInUse > 0 && FMemoryInUse + bytes > FMemoryLimit) {
        if (FCancel.load())
            return false;
        // Woken when a picture ends; a cancel comes from a signal handler, which cannot wake
        // anyone, so the wait looks again now and then.
        FMemoryFreed.wait_for(lock, std::chrono::milliseconds(100));
    }
    FMemoryInUse += bytes;
    return true;
}

void TkxBatchGenerator::ReleaseMemory(qint64 bytes)
{
    {
        const std::lock_guard lock(FMemoryLock);
        FMemoryInUse -= bytes;
    }
    FMemoryFreed.notify_all();
}

// ---- Runs
// ----------------------------------------------------------------------------------------

QString TkxBatchRun::Summary() const
{
    QStringList parts;
    parts << BatchText::tr("%1 written").arg(Written);
    if (MetadataLost)
        parts << BatchText::tr("%1 without metadata").arg(MetadataLost);
    if (Failed)
        parts << BatchText::tr("%1 failed").arg(Failed);
    if (Skipped)
        parts << BatchText::tr("%1 skipped (already there)").arg(Skipped);
    if (Cancelled)
        parts << BatchText::tr("%1 cancelled").arg(Cancelled);
    return parts.join(QStringLiteral(", "));
}

TkxBatchPicture TkxBatchPicture::From(const TkxPictureInfo& entry)
{
    TkxBatchPicture picture;
    picture.FileName = entry.FileName;
    picture.SubFolder = entry.SubFolder;
    picture.Adjusted = true;
    picture.Angle = entry.Angle;
    picture.Flip = entry.Flip;
    picture.CropEnabled = entry.CropEnabled;
    picture.CropRect = entry.CropRect;
    return picture;
}

TkxBatchRender RenderWithClones(TkxWatermarkItem& entry, const TkxItemList& styles,
                                const TkxItemList& watermarks, const std::atomic<bool>& stop,
                                TkxColourProfile colour)
{
    TkxRenderInput input;
    input.Colour = colour;
    input.Entry = entry;
    input.ReloadSource = true;
    input.KeepSource = false; // each picture is rendered once
    input.Styles = CloneItems(styles);
    input.Watermarks = CloneItems(watermarks);
    TkxRenderOutput out = RenderPicture(input, stop);
    TkxBatchRender render;
    render.Result = out.Result;
    render.Error = out.Error;
    render.Warning = out.Warning;
    render.Picture = std::move(out.Work);
    render.Profile = out.Profile;
    render.Facts = {out.Opaque, out.AsStored};
    return render;
}

TkxBatchGenerator::TkxBatchGenerator(TkxBatchOptions options)
    : FOptions(std::move(options))
{
    FOptions.DestFolder = WithTrailingSlash(FOptions.DestFolder);
}

QString TkxBatchGenerator::Prepare()
{
    const QString invalid = ValidateBatchOptions(FOptions);
    if (!invalid.isEmpty())
        return invalid;
    FCreatedFrom.clear();
    if (FOptions.SameFolder)
        return {};
    // The first folder of the destination that is not there yet: a run that writes nothing
    // leaves no folder behind.
    QString missing;
    for (QString folder = QDir::cleanPath(FOptions.DestFolder);
         !folder.isEmpty() && !QFileInfo::exists(folder);) {
        missing = folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    const TkxStatus made = stampora::MakeFolders(FOptions.DestFolder);
    if (!made)
        return Named(FOptions.DestFolder,
                     BatchText::tr("cannot create the folder (%1)").arg(made.Reason()));
    FCreatedFrom = missing;
    return {};
}

bool TkxBatchGenerator::Reserve(TkxBatchResult& result, const TkxBatchPicture& picture)
{
    const TkxOutputName first =
        OutputName(FOptions, result.Source, PositionOf(picture, result), picture.SubFolder);
    if (FOptions.IfExists == TkxIfExists::Rename) {
        QString error;
        result.Output = FNames.Claim(first, &error);
        if (result.Output.isEmpty()) {
            result.Result = TkxBatchResult::Status::Failed;
            result.Message = error;
            return false;
        }
        result.Renamed = result.Output != first.Path();
        return true;
    }
    // Skip and overwrite give each picture the name one run gives it whatever is on disk (the
    // run's own collisions still count on), so that running again, or running one share of a
    // list again, meets the same names: skipped where they are there, or replaced.
    result.Output = FNames.ClaimUnseen(first);
    result.Renamed = result.Output != first.Path();
    struct stat info;
    if (::lstat(stampora::EncodeFileName(result.Output).constData(), &info) != 0)
        return true; // free (or a folder that is not there yet)
    if (FOptions.IfExists == TkxIfExists::Skip) {
        result.Result = TkxBatchResult::Status::Skipped;
        result.Message = Named(result.Output, BatchText::tr("already there: left as it is"));
        return false;
    }
    if (const QString refusal = ReplaceRefusal(info); !refusal.isEmpty()) {
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = Named(result.Output, refusal);
        result.Output.clear();
        return false;
    }
    result.Replaces = true;
    return true;
}

QString TkxBatchGenerator::ReplaceRefusal(const struct stat& info) const
{
    if (FSources.count({info.st_dev, info.st_ino}) != 0)
        return BatchText::tr("is a source picture of this run: never replaced");
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return BatchText::tr("cannot be replaced (%1)")
            .arg(stampora::NotRegularReason(info.st_mode));
    return {};
}

void TkxBatchGenerator::SweepFolderOf(const QString& output)
{
    const QString folder = QFileInfo(output).path();
    {
        const std::lock_guard lock(FSweptLock);
        if (!FSwept.insert(folder).second)
            return;
    }
    RemoveStaleTemporaries(folder);
}

void TkxBatchGenerator::RemoveEmptyFolders(const QString& folder, const QString& upTo)
{
    // Folders of a tree made for pictures that did not come out, then the destination and the
    // parents this run made for it; rmdir leaves any that holds something.
    QDir dir(folder);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        RemoveEmptyFolders(dir.filePath(sub), QString());
    if (upTo.isEmpty()) {
        QDir().rmdir(folder);
        return;
    }
    for (QString at = folder;; at = QFileInfo(at).path()) {
        if (!QDir().rmdir(at) || at == upTo || QFileInfo(at).path() == at)
            break;
    }
}

int TkxBatchGenerator::PositionOf(const TkxBatchPicture& picture, const TkxBatchResult& result)
{
    return picture.Position >= 0 ? picture.Position : result.Index;
}

void TkxBatchGenerator::NoteSources(const std::vector<TkxBatchPicture>& pictures)
{
    FSources.clear();
    if (FOptions.IfExists != TkxIfExists::Overwrite)
        return;
    for (const TkxBatchPicture& picture : pictures) {
        struct stat info;
        if (::stat(stampora::EncodeFileName(picture.FileName).constData(), &info) == 0)
            FSources.insert({info.st_dev, info.st_ino});
    }
}

std::vector<TkxBatchResult>
TkxBatchGenerator::Plan(const std::vector<TkxBatchPicture>& pictures,
                        const std::function<void(int done, int total)>& step)
{
    std::vector<TkxBatchResult> planned;
    if (!ValidateBatchOptions(FOptions).isEmpty())
        return planned;
    NoteSources(pictures);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (step)
            step(int(i), int(pictures.size()));
        if (CancelRequested())
            break;
        TkxBatchResult result;
        result.Index = int(i);
        result.Source = pictures[i].FileName;
        if (!InShare(pictures[i], result)) {
            (void)FNames.ClaimUnseen(OutputName(
                FOptions, result.Source, PositionOf(pictures[i], result), pictures[i].SubFolder));
            continue;
        }
        if (Reserve(result, pictures[i]))
            result.Result = TkxBatchResult::Status::Written; // would be
        planned.push_back(std::move(result));
    }
    return planned;
}

bool TkxBatchGenerator::InShare(const TkxBatchPicture& picture, const TkxBatchResult& result) const
{
    return FShareCount <= 1 || PositionOf(picture, result) % FShareCount == FShareIndex;
}

void TkxBatchGenerator::Finish(TkxBatchResult& result, const TkxBatchPicture& source,
                               TkxWatermarkItem& entry, TkxBatchRender render)
{
    const TkxBitmap* picture = render.Picture.get();
    if (render.Result == TkxRenderOutput::Status::Stopped) {
        result.Result = TkxBatchResult::Status::Cancelled;
        return;
    }
    if (render.Result != TkxRenderOutput::Status::Finished || !picture) {
        // Nothing goes out for a picture that did not render whole: no other picture in its
        // place, and never one without the watermark that failed to draw.
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = render.Error.isEmpty()
                             ? Named(result.Source, BatchText::tr("the render failed"))
                             : render.Error;
        return;
    }
    const TkxEncodedPicture encoded = EncodeBatchPicture(*render.Picture, entry, result.Output,
                                                         FOptions, render.Profile, render.Facts);
    const TkxSaveOutcome& saved = encoded.Outcome;
    if (saved.Result == TkxSaveOutcome::Status::Failed) {
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = saved.Message;
        return;
    }
    // A picture of a folder tree goes into its own folder under the destination, made when its
    // first picture is ready (never for a run that writes nothing there).
    if (!source.SubFolder.isEmpty() && !FOptions.SameFolder) {
        const QString folder = QFileInfo(result.Output).path();
        const TkxStatus made = stampora::MakeFolders(folder);
        if (!made) {
            result.Result = TkxBatchResult::Status::Failed;
            result.Message =
                Named(folder, BatchText::tr("cannot create the folder (%1)").arg(made.Reason()));
            return;
        }
    }
    // What a run killed in this folder left behind goes before this run adds its own.
    SweepFolderOf(result.Output);
    for (;;) {
        QString error;
        const TkxPublishResult published = result.Replaces
                                               ? ReplaceFile(result.Output, encoded.Bytes, &error)
                                               : PublishFile(result.Output, encoded.Bytes, &error);
        if (published == TkxPublishResult::Written)
            break;
        if (published == TkxPublishResult::NameTaken) {
            // Another run or program took the name since it was claimed. Skip and overwrite
            // meet it as they would have met it at the start: a second file under the next
            // name would make two runs of one list write every picture twice.
            if (FOptions.IfExists == TkxIfExists::Skip) {
                result.Result = TkxBatchResult::Status::Skipped;
                result.Message =
                    Named(result.Output, BatchText::tr("already there: left as it is"));
                return;
            }
            if (FOptions.IfExists == TkxIfExists::Overwrite) {
                struct stat info;
                QString refusal;
                if (::lstat(stampora::EncodeFileName(result.Output).constData(), &info) == 0)
                    refusal = ReplaceRefusal(info);
                if (refusal.isEmpty()) {
                    result.Replaces = true;
                    continue;
                }
                error = Named(result.Output, refusal);
            } else {
                // Rename: the next free name.
                const QString next =
                    FNames.Claim(OutputName(FOptions, result.Source, PositionOf(source, result),
                                            source.SubFolder),
                                 &error);
                if (!next.isEmpty()) {
                    result.Output = next;
                    result.Renamed = true;
                    continue;
                }
            }
        }
        result.Result = TkxBatchResult::Status::Failed;
        result.Message = error;
        return;
    }
    result.Result = StatusOf(saved.Result);
    result.NotHeld = encoded.NotHeld;
    result.Width = picture->Width();
    result.Height = picture->Height();
    result.Bytes = encoded.Bytes.size();
    if (saved.Result != TkxSaveOutcome::Status::Written) {
        result.Message = saved.Message;
        return;
    }

    // Both warnings of a written picture are the user's to know: a damaged source, and metadata
    // that had to be left out.
    QStringList warnings;
    for (const QString& warning : {render.Warning, saved.Message}) {
        if (!warning.isEmpty())
            warnings << warning;
    }
    result.Message = warnings.join(QStringLiteral("; "));
}

namespace {

// "EXIF, IPTC or XMP": the kinds by the names other programs give them.
QString KindNames(const TkxMetadataKinds& kinds)
{
    QStringList names;
    if (kinds.Exif)
        names << QStringLiteral("EXIF");
    if (kinds.Iptc)
        names << QStringLiteral("IPTC");
    if (kinds.Xmp)
        names << QStringLiteral("XMP");
    if (kinds.Comment)
        names << BatchText::tr("comments");
    const QString last = names.takeLast();
    return names.isEmpty() ? last
                           : BatchText::tr("%1 or %2").arg(names.join(QStringLiteral(", ")), last);
}

} // namespace

TkxBatchRun TkxBatchGenerator::Conclude(std::vector<TkxBatchResult> results)
{
    TkxBatchRun run;
    // Once for the run, not once a picture: the format is the run's, and a list of the same
    // words for each picture would bury the pictures' own warnings.
    TkxMetadataKinds notHeld;
    int without = 0;
    int written = 0;
    for (TkxBatchResult& result : results) {
        if (result.Result == TkxBatchResult::Status::Written ||
            result.Result == TkxBatchResult::Status::MetadataLost) {
            ++written;
            notHeld |= result.NotHeld;
            without += result.NotHeld.Any() ? 1 : 0;
        }
        switch (result.Result) {
        case TkxBatchResult::Status::Written:
            ++run.Written;
            continue;
        case TkxBatchResult::Status::MetadataLost:
            ++run.MetadataLost;
            continue;
        case TkxBatchResult::Status::Failed:
            ++run.Failed;
            break;
        case TkxBatchResult::Status::Skipped:
            ++run.Skipped;
            continue; // Output names the file that was there
        case TkxBatchResult::Status::Cancelled:
            ++run.Cancelled;
            if (result.Message.isEmpty())
                result.Message = Named(result.Source, BatchText::tr("cancelled"));
            break;
        }
        // The name it was given stayed claimed until now, so that which names the others got
        // never depends on when this one failed; nothing of it is on disk.
        result.Output.clear();
    }
    if (notHeld.Any())
        run.Notes << BatchText::tr("%1 cannot hold %2; it was left out of the pictures whose "
                                   "sources had it (%3 of %4)")
                         .arg(FindOutputFormat(FOptions.Format)->Caption(), KindNames(notHeld))
                         .arg(without)
                         .arg(written);
    run.Results = std::move(results);
    return run;
}

TkxBatchRun TkxBatchGenerator::Run(const QStringList& files, const TkxItemList& styles,
                                   const TkxItemList& watermarks, int jobs)
{
    std::vector<TkxBatchPicture> pictures(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        pictures[std::size_t(i)].FileName = files[i];
    return Run(pictures, styles, watermarks, jobs);
}

TkxBatchRun TkxBatchGenerator::Run(const std::vector<TkxBatchPicture>& pictures,
                                   const TkxItemList& styles, const TkxItemList& watermarks,
                                   int jobs)
{
    TkxBatchRun refused;
    refused.Error = Prepare();
    if (!refused.Error.isEmpty())
        return refused;
    const int count = int(pictures.size());
    std::vector<TkxBatchResult> results(pictures.size());
    std::vector<bool> mine(pictures.size());
    int total = 0; // the pictures of this share
    for (int i = 0; i < count; ++i) {
        TkxBatchResult& result = results[std::size_t(i)];
        result.Index = i;
        result.Source = pictures[std::size_t(i)].FileName;
        mine[std::size_t(i)] = InShare(pictures[std::size_t(i)], result);
        total += mine[std::size_t(i)] ? 1 : 0;
    }
    NoteSources(pictures);
    FMemoryLimit = FOptions.MemoryLimit > 0 ? FOptions.MemoryLimit : DefaultMemoryBudget();
    FMemoryInUse = 0;

    const int workers = std::clamp(jobs, 1, std::max(1, total));

    // Each worker renders from item lists of its own, cloned here where the items live: no
    // worker ever reads an item another thread may touch.
    struct ItemLists {
        TkxItemList Styles;
        TkxItemList Watermarks;
    };
    std::vector<ItemLists> lists(static_cast<std::size_t>(workers));
    for (ItemLists& own : lists) {
        own.Styles = CloneItems(styles);
        own.Watermarks = CloneItems(watermarks);
    }

    std::mutex mutex;
    std::condition_variable ended;
    int next = 0;            // the next input to dispatch
    int running = workers;   // workers that have not returned
    std::deque<int> endedAt; // inputs that ended, not yet reported

    const auto work = [&](ItemLists& own) {
        for (;;) {
            int index;
            bool reserved;
            {
                // Dispatch and reservation are one step under the lock: names are taken in
                // input order whatever the timing of the renders.
                const std::lock_guard lock(mutex);
                // The pictures of the other shares take their names as one run of the whole
                // list would give them.
                while (next < count && !mine[std::size_t(next)]) {
                    const TkxBatchPicture& other = pictures[std::size_t(next)];
                    (void)FNames.ClaimUnseen(
                        OutputName(FOptions, other.FileName,
                                   PositionOf(other, results[std::size_t(next)]), other.SubFolder));
                    ++next;
                }
                if (next >= count || FCancel.load())
                    break;
                index = next++;
                reserved =
                    Reserve(results[std::size_t(index)], pictures[std::size_t(index)]);
            }
            TkxBatchResult& result = results[std::size_t(index)];
            const TkxBatchPicture& picture = pictures[std::size_t(index)];
            // What the picture will take, from its header: a picture that does not fit beside
            // the others waits for them rather than pushing the machine into swap.
            const qint64 need =
                reserved ? EstimateRenderBytes(
                               CreateDefaultFilter()->GetImageSize(picture.FileName).ValueOr({}),
                               own.Styles)
                         : 0;
            if (reserved && need > FMemoryLimit) {
                reserved = false;
                result.Result = TkxBatchResult::Status::Failed;
                result.Message = Named(
                    result.Source,
                    BatchText::tr("needs about %1 MB of memory to render, more than the run may "
                                  "take (%2 MB)")
                        .arg(need >> 20)
                        .arg(FMemoryLimit >> 20));
            } else if (reserved && !AcquireMemory(need)) {
                reserved = false;
                result.Result = TkxBatchResult::Status::Cancelled;
            }
            if (reserved) {
                QElapsedTimer clock;
                clock.start();
                try {
                    TkxWatermarkItem entry(picture.FileName);
                    if (picture.Adjusted) {
                        entry.Angle = picture.Angle;
                        entry.Flip = picture.Flip;
                        entry.CropEnabled = picture.CropEnabled;
                        entry.CropRect = picture.CropRect;
                    }
                    Finish(result, picture, entry,
                           RenderWithClones(entry, own.Styles, own.Watermarks, FCancel,
                                            FOptions.ColourProfile));
                    result.Milliseconds = clock.elapsed();
                } catch (const std::bad_alloc&) {
                    result.Result = TkxBatchResult::Status::Failed;
                    result.Message = Named(result.Source, BatchText::tr("not enough memory"));
                } catch (const std::exception& e) {
                    result.Result = TkxBatchResult::Status::Failed;
                    result.Message = Named(result.Source, QString::fromUtf8(e.what()));
                }
                ReleaseMemory(need);
            }
            {
                const std::lock_guard lock(mutex);
                endedAt.push_back(index);
            }
            ended.notify_one();
        }
        {
            const std::lock_guard lock(mutex);
            --running;
        }
        ended.notify_one();
    };

    std::vector<std::thread> threads;
    threads.reserve(std::size_t(workers));
    for (ItemLists& own : lists) {
        try {
            threads.emplace_back(work, std::ref(own));
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex);
            --running; // fewer workers: the others take its share
        }
    }
    if (threads.empty()) {
        // Not one thread to spare: the calling thread does the work, and reports after.
        running = 1;
        work(lists.front());
    }

    int done = 0;
    for (;;) {
        std::deque<int> batch;
        bool finished;
        {
            std::unique_lock lock(mutex);
            ended.wait(lock, [&] { return !endedAt.empty() || running == 0; });
            batch.swap(endedAt);
            finished = running == 0;
        }
        // Reported outside the lock: a slow progress display never holds up a worker.
        for (const int index : batch) {
            ++done;
            if (OnProgress)
                OnProgress(results[std::size_t(index)], done, total);
        }
        if (finished)
            break;
    }
    for (std::thread& thread : threads)
        thread.join();
    // Only this share's pictures are reported.
    std::vector<TkxBatchResult> own;
    own.reserve(std::size_t(total));
    for (int i = 0; i < count; ++i) {
        if (mine[std::size_t(i)])
            own.push_back(std::move(results[std::size_t(i)]));
    }
    TkxBatchRun run = Conclude(std::move(own));
    if (run.Written + run.MetadataLost == 0 && !FCreatedFrom.isEmpty())
        RemoveEmptyFolders(QDir::cleanPath(FOptions.DestFolder), FCreatedFrom);
    return run;
}
