#include "batch_command.h"

#include "batch_naming.h"
#include "file_system.h"
#include "folder_listing.h"
#include "look.h"
#include "picture_entry.h"
#include "picture_metadata.h"
#include "publish.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Context of this file's texts in the translations.
struct CommandText {
    Q_DECLARE_TR_FUNCTIONS(BatchCommandLine)
};

const QString kProgram = QStringLiteral("stampora-batch");

// Characters that no POSIX shell gives a meaning to, anywhere in a word.
bool PlainWordCharacter(QChar c)
{
    if (c.unicode() >= 128)
        return false;
    const char a = char(c.unicode());
    return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9') ||
           (a != 0 && std::strchr("_@%+=:,./-", a) != nullptr);
}

// "--name=" and its value, as one word of the line.
QString Option(const char* name, const QString& value)
{
    return QStringLiteral("--%1=%2").arg(QLatin1String(name), value);
}

// The folder a picture of a folder listing was found under: its own folder without its
// subfolder.
QString ListedRoot(const TkxBatchPicture& picture)
{
    QString folder = QFileInfo(picture.FileName).path();
    if (!picture.SubFolder.isEmpty()) {
        const QString tail = u'/' + picture.SubFolder;
        if (!folder.endsWith(tail))
            return {};
        folder.chop(tail.size());
    }
    return folder;
}

// The inputs of the command: runs of pictures that are exactly a folder's pictures (as the
// command lists them, with or without its subfolders) are given as that folder, the others as
// files. Nothing when the pictures cannot be given so that the outputs go where the window puts
// them (a picture in a subfolder given on its own).
std::optional<QStringList> Inputs(const std::vector<TkxBatchPicture>& pictures, bool recursive,
                                  bool subFoldersMatter)
{
    QHash<QString, TkxFolderPictures> listings;
    QStringList inputs;
    bool folders = false;
    QString previousRoot;
    for (std::size_t i = 0; i < pictures.size();) {
        const TkxBatchPicture& picture = pictures[i];
        const QString root = ListedRoot(picture);
        // A folder is tried where its run starts: a run that does not match as a whole goes
        // file by file to its end.
        if (!root.isEmpty() && root != previousRoot) {
            auto listing = listings.find(root);
            if (listing == listings.end())
                listing = listings.insert(root, ListFolderPictures(root, recursive));
            const TkxFolderPictures& listed = *listing;
            const auto count = std::size_t(listed.Files.size());
            bool same = listed.Error.isEmpty() && listed.Problems.isEmpty() && count > 0 &&
                        i + count <= pictures.size();
            for (std::size_t k = 0; same && k < count; ++k) {
                same = pictures[i + k].FileName == listed.Files[qsizetype(k)] &&
                       pictures[i + k].SubFolder ==
                           (recursive ? listed.SubFolders[qsizetype(k)] : QString());
            }
            previousRoot = root;
            if (same) {
                inputs << root;
                folders = true;
                i += count;
                continue;
            }
        }
        if (subFoldersMatter && !picture.SubFolder.isEmpty())
            return std::nullopt;
        inputs << picture.FileName;
        ++i;
    }
    // -r changes nothing without a folder given: the plainer line.
    if (recursive && !folders)
        return std::nullopt;
    return inputs;
}

} // namespace

QString ShellQuote(const QString& word)
{
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), PlainWordCharacter))
        return word;
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString TkxBatchCommand::Line() const
{
    QStringList words{kProgram};
    for (const QString& argument : Arguments)
        words << ShellQuote(argument);
    return words.join(u' ');
}

TkxBatchCommand MakeBatchCommand(const TkxBatchOptions& options,
                                 const std::vector<TkxBatchPicture>& pictures,
                                 const QString& lookFile, int adjusted)
{
    TkxBatchCommand command;
    QStringList& a = command.Arguments;
    if (!lookFile.isEmpty())
        a << Option("settings", QFileInfo(lookFile).absoluteFilePath());
    if (options.SameFolder)
        a << QStringLiteral("--same-folder");
    else
        a << Option("output", WithTrailingSlash(QFileInfo(options.DestFolder).absoluteFilePath()));
    if (!options.Prefix.isEmpty())
        a << Option("prefix", options.Prefix);
    if (!options.Suffix.isEmpty())
        a << Option("suffix", options.Suffix);
    switch (options.Naming) {
    case TkxNaming::OriginalName:
        break;
    case TkxNaming::ImageIndex:
        a << Option("naming", QStringLiteral("index"));
        break;
    case TkxNaming::Date:
        a << Option("naming", QStringLiteral("date")) << Option("date-format", options.DateFormat);
        break;
    case TkxNaming::Template:
        a << Option("name", options.NameTemplate);
        break;
    }
    if (options.IfExists == TkxIfExists::Skip)
        a << Option("if-exists", QStringLiteral("skip"));
    else if (options.IfExists == TkxIfExists::Overwrite)
        a << Option("if-exists", QStringLiteral("overwrite"));

    const TkxOutputFormat format = options.Format;
    const TkxFormatInfo* row = FindOutputFormat(format);
    const auto takes = [&](unsigned option) {
        return row != nullptr && row->Takes(option);
    };
    // A format list with nothing selected stands for the command's default.
    if (format != TkxOutputFormat::Jpeg)
        a << Option("format", row != nullptr ? row->Name : QStringLiteral("jpeg"));
    const bool lossless = takes(TkxFormatOption::Lossless) && options.Lossless;
    if (takes(TkxFormatOption::Quality) && !lossless)
        a << Option("quality", QString::number(std::clamp(options.Quality, 0, 100)));
    if (takes(TkxFormatOption::Progressive) && options.Progressive)
        a << QStringLiteral("--progressive");
    if (takes(TkxFormatOption::Chroma) && options.Chroma444)
        a << Option("chroma", QStringLiteral("444"));
    if (lossless)
        a << QStringLiteral("--lossless");
    if (OutputKeepsMetadata(format)) {
        if (options.Metadata == TkxMetadataScope::Rights)
            a << Option("metadata", QStringLiteral("rights"));
        else if (options.Metadata == TkxMetadataScope::None)
            a << Option("metadata", QStringLiteral("none"));
        if (options.Metadata != TkxMetadataScope::None) {
            if (options.Location == TkxLocationPolicy::StripGps)
                a << QStringLiteral("--strip-gps");
            else if (options.Location == TkxLocationPolicy::StripLocation)
                a << QStringLiteral("--strip-location");
        }
    }
    if (OutputHoldsProfile(format)) {
        if (options.ColourProfile == TkxColourProfile::DisplayP3)
            a << Option("colour-profile", QStringLiteral("display-p3"));
        else if (options.ColourProfile == TkxColourProfile::Keep)
            a << Option("colour-profile", QStringLiteral("keep"));
        else if (options.EmbedProfile)
            a << QStringLiteral("--embed-profile");
    }

    // The pictures: folders where the list is a folder's pictures, with their subfolders where
    // the outputs keep those.
    const bool subFoldersMatter = !options.SameFolder;
    std::optional<QStringList> inputs = Inputs(pictures, false, subFoldersMatter);
    if (const auto walked = Inputs(pictures, true, subFoldersMatter);
        walked && (!inputs || walked->size() < inputs->size())) {
        inputs = walked;
        a << QStringLiteral("--recursive");
    }
    if (!inputs) {
        inputs = Inputs(pictures, false, false);
        command.Notes << CommandText::tr(
            "The command writes every picture straight into the folder: the subfolders the "
            "window keeps are not made for pictures given one by one.");
    }
    // Whatever an input's name, it is never read as an option.
    a << QStringLiteral("--") << *inputs;

    if (adjusted == 1)
        command.Notes << CommandText::tr("1 picture is turned, flipped or cropped in the window: "
                                         "the command takes it as its file is.");
    else if (adjusted > 1)
        command.Notes << CommandText::tr("%1 pictures are turned, flipped or cropped in the "
                                         "window: the command takes them as their files are.")
                             .arg(adjusted);
    return command;
}

TkxCommandLook CommandLookFile(const TkxLook& look, const QString& knownFile,
                               const QString& stateFolder)
{
    TkxCommandLook result;
    const QByteArray bytes = look.Bytes();
    {
        TkxLook untouched;
        untouched.BuildDefaultChain();
        if (bytes == untouched.Bytes())
            return result;
    }
    if (!knownFile.isEmpty()) {
        QFile file(knownFile);
        // A look file is small: read it whole (at most what a look may be, and a little more).
        if (file.open(QIODevice::ReadOnly) && file.size() == bytes.size() &&
            file.readAll() == bytes) {
            result.File = QFileInfo(knownFile).absoluteFilePath();
            return result;
        }
    }
    const TkxStatus made = stampora::MakeFolders(stateFolder);
    if (!made) {
        result.Error = CommandText::tr("The folder %1 cannot be created (%2).")
                           .arg(QDir::toNativeSeparators(stateFolder), made.Reason());
        return result;
    }
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())
            .left(12);
    const QString path = WithTrailingSlash(stateFolder) + QStringLiteral("look-%1.wmks").arg(hash);
    const TkxResult<TkxPublishResult> published = PublishFile(path, bytes);
    QString error = published.Reason();
    if (published && published.Value() == TkxPublishResult::NameTaken) {
        // The same look saved before, by this command or an earlier one: used as it is, when it
        // is still that look.
        QFile there(path);
        if (there.open(QIODevice::ReadOnly) && there.size() == bytes.size() &&
            there.readAll() == bytes) {
            result.File = path;
            result.Saved = true;
            return result;
        }
        error = CommandText::tr("%1: a different file has the name").arg(path);
    }
    if ((!published || published.Value() != TkxPublishResult::Written) && result.File.isEmpty()) {
        result.Error = error;
        return result;
    }
    result.File = path;
    result.Saved = true;
    return result;
}

bool TurnedInWindow(const TkxPictureEntry& entry)
{
    if (entry.CropEnabled && entry.CropRect.Width() > 0)
        return true;
    const auto own = entry.HasInfo()
                         ? TkxPictureEntry::ForExifOrientation(entry.ExifData().Orientation())
                         : TkxPictureEntry::Orientation{};
    return entry.Angle != own.Angle || entry.Flip != own.Flip;
}
