/*
 * Lists a folder's picture files, and with recursion those of its subfolders, by reading entries
 * through opendir/readdir on the encoded name bytes, keeping names that carry an extension of the
 * default filter, then checking each with stat and access. Files, their subfolders and the
 * problems found all collect into one TkxFolderPictures. A folder's own files come before its
 * subfolders, both sorted, so the order never depends on the order readdir returns.
 */
#include "folder_listing.h"

#include "file_system.h"
#include "filter.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <unistd.h>

using stampora::DecodeFileName;
using stampora::EncodeFileName;
using stampora::SystemReason;

namespace {

// Context of this file's texts in the translations.
struct FolderText {
    Q_DECLARE_TR_FUNCTIONS(FolderListing)
};

QString Named(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Builds the ".ext" suffixes from the default filter's ';'-separated patterns, lower-cased:
// "*.JPG" gives ".jpg", and a pattern not starting with "*." is dropped.
QStringList PictureSuffixes()
{
    QStringList suffixes;
    for (const QString& pattern :
         CreateDefaultFilter()->GetFileTypes().split(u';', Qt::SkipEmptyParts)) {
        const QString p = pattern.trimmed().toLower();
        if (p.startsWith(QStringLiteral("*.")))
            suffixes << p.mid(1); // ".jpg"
    }
    return suffixes;
}

// A dot at position 0 (".jpg") or a dot before the last slash ("a.b/c") counts as no extension;
// the suffixes are lower-case, so the name's suffix is lowered before the lookup.
bool HasSuffix(const QString& name, const QStringList& suffixes)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || name.lastIndexOf(u'/') > dot)
        return false;
    return suffixes.contains(name.mid(dot).toLower());
}

} // namespace

bool HasPictureExtension(const QString& fileName)
{
    return HasSuffix(fileName, PictureSuffixes());
}

namespace {

void ListInto(TkxFolderPictures& listing, const QString& folder, const QString& relative,
              bool recursive, const std::function<bool()>& stop);

} // namespace

TkxFolderPictures ListFolderPictures(const QString& folder, bool recursive,
                                     const std::function<bool()>& stop)
{
    TkxFolderPictures listing;
    ListInto(listing, folder, QString(), recursive, stop);
    return listing;
}

namespace {

void ListInto(TkxFolderPictures& listing, const QString& folder, const QString& relative,
              bool recursive, const std::function<bool()>& stop)
{
    const QByteArray folderBytes = EncodeFileName(folder);
    // The unique_ptr closes the directory on every return, the early stop included.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folderBytes.constData()), &::closedir);
    if (!dir) {
        const QString reason =
            Named(folder, FolderText::tr("cannot read the folder (%1)").arg(SystemReason(errno)));
        // Below the top, one unreadable folder is a problem of the run, not its end.
        if (relative.isEmpty())
            listing.Error = reason;
        else
            listing.Problems << reason;
        return;
    }
    const QStringList suffixes = PictureSuffixes();
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    QStringList names;
    QStringList folders;
    for (;;) {
        if (stop && stop())
            return;
        // readdir returns null both at the end and on an error, so errno is cleared first and only
        // a set errno marks a read cut short.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                listing.Problems << Named(folder, FolderText::tr("the folder could not be read "
                                                                 "to its end (%1)")
                                                      .arg(SystemReason(errno)));
            break;
        }
        const QByteArray raw(entry->d_name);
        if (raw.startsWith('.'))
            continue;
        const QString name = DecodeFileName(raw);
        if (recursive) {
            // lstat: a link to a folder is not walked.
            struct stat info;
            if (::lstat(EncodeFileName(prefix + name).constData(), &info) == 0 &&
                S_ISDIR(info.st_mode)) {
                folders << name;
                continue;
            }
        }
        if (HasSuffix(name, suffixes))
            names << name;
    }
    // Letter case is ignored first and the exact UTF-16 compare breaks ties, so "A.jpg" comes
    // before "a.jpg" and both before "b.jpg".
    const auto byName = [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(names.begin(), names.end(), byName);
    for (const QString& name : names) {
        const QString path = prefix + name;
        const QByteArray bytes = EncodeFileName(path);
        struct stat info;
        // stat follows links; when it fails with ENOENT but lstat succeeds, the name is a link
        // whose target is gone.
        if (::stat(bytes.constData(), &info) != 0) {
            const int code = errno;
            struct stat link;
            const bool dangling = code == ENOENT && ::lstat(bytes.constData(), &link) == 0;
            listing.Problems << Named(path, dangling ? FolderText::tr("a link that points nowhere")
                                                     : SystemReason(code));
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            listing.Problems << Named(path, stampora::NotRegularReason(info.st_mode));
            continue;
        }
        if (::access(bytes.constData(), R_OK) != 0) {
            listing.Problems << Named(path, SystemReason(errno));
            continue;
        }
        listing.Files << path;
        if (recursive)
            listing.SubFolders << relative;
    }
    std::sort(folders.begin(), folders.end(), byName);
    // The relative path grows by "/name" at each level: "trip" at the first, then "trip/day 1".
    for (const QString& name : folders)
        ListInto(listing, prefix + name, relative.isEmpty() ? name : relative + u'/' + name, true,
                 stop);
}

} // namespace
