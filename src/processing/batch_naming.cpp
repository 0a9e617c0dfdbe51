#include "batch_naming.h"

#include "batch_text.h"
#include "file_system.h"
#include "filter.h"
#include "name_template.h"
#include "picture_metadata.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace {

// Far more alternatives than any folder holds; past this something is wrong (a file system
// that reports every name as taken), and the picture fails instead of looping.
constexpr int kMaxNameAlternatives = 1000000;

// Where the extension of a path starts (its last "."), or -1 when its file name has none.
qsizetype ExtensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? dot : -1;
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

} // namespace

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
        source.Modified = [&] {
            return stampora::FileModified(sourceFile);
        };
        // The metadata is read once, and only when a field asks for it.
        std::unique_ptr<TkxPictureMetadata> metadata;
        const auto read = [&]() -> const TkxPictureMetadata& {
            if (!metadata) {
                metadata = std::make_unique<TkxPictureMetadata>();
                (void)metadata->ReadFile(sourceFile); // a picture without metadata: no values
            }
            return *metadata;
        };
        source.Exif = [&](const QString& tag) {
            return read().ExifTagByName(tag);
        };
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

TkxResult<QString> TkxOutputNames::Claim(const TkxOutputName& firstName)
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
                return TkxStatus::Failed(Named(
                    name,
                    BatchText::tr("cannot use this name (%1)").arg(stampora::SystemReason(errno))));
            } else if (n == 1) {
                return TkxStatus::Failed(
                    Named(name, BatchText::tr("cannot use this name (%1)")
                                    .arg(stampora::SystemReason(ENAMETOOLONG))));
            }
        }
        name = firstName.Path(n);
    }
    return TkxStatus::Failed(
        Named(firstName.Path(), BatchText::tr("no free name is left for the output")));
}
