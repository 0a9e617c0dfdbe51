/*
 * Saves and restores a session in one folder: the look's bytes in one file and a JSON list of
 * pictures in another. WriteSession writes the look first, then the list, each through
 * ReplaceFile. ReadSession reads both with size limits. It keeps the look only if it loads whole,
 * and parses the list leniently, skipping records it cannot use. It forgets the list's link to a
 * look file whenever no look was taken. File names that are not valid UTF-8 are stored as base64
 * of their bytes under a "-bytes" key.
 */
#include "session_file.h"

#include "file_system.h"
#include "look.h"
#include "publish.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <sys/stat.h>

#include <cmath>
#include <utility>

namespace {

// Context of this file's texts in the translations.
struct SessionText {
    Q_DECLARE_TR_FUNCTIONS(SessionFile)
};

// ParseSessionList accepts only a list whose "format" equals this and whose "version" is between 1
// and kVersion.
const QString kFormat = QStringLiteral("stampora-session");
constexpr int kVersion = 1;
// A list of a few hundred thousand pictures fits; beyond that the file is not ours.
constexpr qint64 kMaxListBytes = 64LL * 1024 * 1024;
// As for any look file.
constexpr qint64 kMaxLookBytes = 256LL * 1024 * 1024;

QString AtFile(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// A name goes as text when it is UTF-8, else as its bytes (a name from another system's card).
void PutName(QJsonObject& object, const QString& key, const QString& name)
{
    // For key "file" an undecodable name is written as "file-bytes", so TakeName must check that
    // key first.
    if (stampora::HasUndecodableBytes(name))
        object.insert(key + QStringLiteral("-bytes"),
                      QString::fromLatin1(stampora::EncodeFileName(name).toBase64()));
    else
        object.insert(key, name);
}

QString TakeName(const QJsonObject& object, const QString& key)
{
    // The "-bytes" form wins over the plain key; base64 that does not decode gives an empty name,
    // which callers treat as no name.
    const QJsonValue bytes = object.value(key + QStringLiteral("-bytes"));
    if (bytes.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            bytes.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? stampora::DecodeFileName(*decoded) : QString();
    }
    const QString name = object.value(key).toString();
    // A name holding a NUL character is treated as absent.
    return name.contains(QChar(0)) ? QString() : name;
}

// A subfolder that stays inside the destination, or "" for anything else.
QString SafeSubFolder(const QString& text)
{
    if (text.isEmpty() || text.contains(QChar(0)) || QDir::isAbsolutePath(text))
        return {};
    // cleanPath folds ".." first, so "a/../../b" becomes "../b" and is refused, while "a/./b/"
    // becomes "a/b".
    const QString clean = QDir::cleanPath(text);
    if (clean == QLatin1String(".") || clean == QLatin1String("..") ||
        clean.startsWith(QLatin1String("../")))
        return {};
    return clean;
}

// A quarter turn from a JSON number, or -1.
int QuarterTurn(const QJsonValue& value)
{
    // A missing or non-numeric value reads as -1, and only an exact 0, 90, 180 or 270 is accepted;
    // 45 gives -1, which ParseSessionList turns into 0.
    const double angle = value.toDouble(-1);
    for (int quarter : {0, 90, 180, 270}) {
        if (angle == quarter)
            return quarter;
    }
    return -1;
}

// A crop rectangle from [left, top, right, bottom]: finite, not negative, with an area.
bool TakeCrop(const QJsonValue& value, TkxRect& rect)
{
    const QJsonArray edges = value.toArray();
    if (edges.size() != 4)
        return false;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        // Non-numbers read as -1 and fail, as does any edge above 1e9.
        const double edge = edges.at(i).toDouble(-1);
        if (!std::isfinite(edge) || edge < 0 || edge > 1e9)
            return false;
        v[i] = float(edge);
    }
    // Right must exceed left and bottom exceed top, so an empty or inverted rectangle is refused.
    if (v[2] <= v[0] || v[3] <= v[1])
        return false;
    rect = TkxRect{v[0], v[1], v[2], v[3]};
    return true;
}

bool ReadBounded(const QString& path, qint64 limit, QByteArray& bytes, QString& problem,
                 bool& missing)
{
    TkxResult<QByteArray> read = stampora::ReadRegularFile(path, limit);
    if (read) {
        bytes = std::move(read).Value();
        return true;
    }
    struct stat info {};
    // Only a path with nothing at it (ENOENT) counts as missing. A file that exists but cannot be
    // read, for example one over the limit, is a problem to report. lstat also sees a dangling
    // link as present.
    missing = ::lstat(stampora::EncodeFileName(path).constData(), &info) != 0 && errno == ENOENT;
    problem = AtFile(path, read.Reason());
    return false;
}

} // namespace

QString DefaultSessionFolder()
{
    // Falls back to ~/.local/state when the variable is unset or relative.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Relative values are to be ignored, as for every XDG base directory.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/stampora"));
}

QString SessionLookPath(const QString& folder)
{
    return folder + QStringLiteral("/session.wmks");
}

QString SessionListPath(const QString& folder)
{
    return folder + QStringLiteral("/session-pictures.json");
}

QByteArray LookDigestOf(const QByteArray& lookBytes)
{
    // SHA-256 gives 32 bytes, the length ParseSessionList requires of "look-digest".
    return QCryptographicHash::hash(lookBytes, QCryptographicHash::Sha256);
}

QByteArray SessionListBytes(const TkxSession& session)
{
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), kVersion);
    if (!session.LookFile.isEmpty()) {
        PutName(root, QStringLiteral("look-file"), session.LookFile);
        root.insert(QStringLiteral("look-digest"), QString::fromLatin1(session.LookDigest.toHex()));
    }
    root.insert(QStringLiteral("selected"), session.Selected);
    QJsonArray pictures;
    for (const TkxSessionPicture& picture : session.Pictures) {
        QJsonObject record;
        PutName(record, QStringLiteral("file"), picture.File);
        if (!picture.SubFolder.isEmpty())
            record.insert(QStringLiteral("subfolder"), picture.SubFolder);
        record.insert(QStringLiteral("angle"), picture.Angle);
        record.insert(QStringLiteral("flip"), picture.Flip);
        record.insert(QStringLiteral("crop-enabled"), picture.CropEnabled);
        // A crop without area is left out, and it reads back as an empty TkxRect.
        if (picture.CropRect.Width() > 0 && picture.CropRect.Height() > 0) {
            const TkxRect& r = picture.CropRect;
            record.insert(QStringLiteral("crop"), QJsonArray{r.Left, r.Top, r.Right, r.Bottom});
        }
        pictures.append(record);
    }
    root.insert(QStringLiteral("pictures"), pictures);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TkxStatus ParseSessionList(const QByteArray& bytes, TkxSession& session)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return TkxStatus::Failed(SessionText::tr("not a picture list (%1 at byte %2)")
                                     .arg(error.errorString(), QString::number(error.offset)));
    // A document that is not an object yields an empty object, which then fails the format check.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat)
        return TkxStatus::Failed(SessionText::tr("not a picture list of this program"));
    // A missing or non-integer version reads as 0 and is refused.
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version < 1 || version > kVersion)
        return TkxStatus::Failed(
            SessionText::tr("a picture list of version %1, which this version cannot read")
                .arg(root.value(QStringLiteral("version")).toVariant().toString()));

    session.LookFile = TakeName(root, QStringLiteral("look-file"));
    session.LookDigest =
        QByteArray::fromHex(root.value(QStringLiteral("look-digest")).toString().toLatin1());
    // The look link is kept only when both a name and a full 32-byte digest are present.
    if (session.LookFile.isEmpty() || session.LookDigest.size() != 32) {
        session.LookFile.clear();
        session.LookDigest.clear();
    }
    // Everything before this point returns without touching session's pictures, so a refused list
    // leaves them as they were.
    session.Pictures.clear();
    // "selected" indexes the file's array, and is mapped to the index among kept records. With
    // record 0 skipped and selected 2, Selected becomes 1; if the selected record itself is
    // skipped, Selected stays -1.
    const int selected = root.value(QStringLiteral("selected")).toInt(-1);
    session.Selected = -1;
    const QJsonArray pictures = root.value(QStringLiteral("pictures")).toArray();
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QJsonObject record = pictures.at(i).toObject();
        TkxSessionPicture picture;
        picture.File = TakeName(record, QStringLiteral("file"));
        // The list keeps full names; anything else would depend on where the window starts.
        if (picture.File.isEmpty() || !QDir::isAbsolutePath(picture.File))
            continue;
        picture.SubFolder = SafeSubFolder(record.value(QStringLiteral("subfolder")).toString());
        picture.Angle = std::max(0, QuarterTurn(record.value(QStringLiteral("angle"))));
        picture.Flip = record.value(QStringLiteral("flip")).toBool(false);
        picture.CropEnabled = record.value(QStringLiteral("crop-enabled")).toBool(false);
        if (!TakeCrop(record.value(QStringLiteral("crop")), picture.CropRect))
            picture.CropRect = TkxRect{};
        if (i == selected)
            session.Selected = int(session.Pictures.size());
        session.Pictures.push_back(std::move(picture));
    }
    return TkxStatus::Done();
}

TkxStatus WriteSession(const QString& folder, const TkxSession& session)
{
    const TkxStatus made = stampora::MakeFolders(folder);
    if (!made)
        return TkxStatus::Failed(AtFile(folder, made.Reason()));
    // The look first: a list never names a look file that the kept look is not linked to.
    for (const auto& [path, bytes] :
         {std::pair(SessionLookPath(folder), session.Look),
          std::pair(SessionListPath(folder), SessionListBytes(session))}) {
        // Stops at the first failure, so when the look cannot be replaced the list is not written
        // either.
        const TkxResult<TkxPublishResult> replaced = ReplaceFile(path, bytes);
        if (!replaced)
            return TkxStatus::Failed(replaced.Reason());
    }
    return TkxStatus::Done();
}

TkxSessionReadResult ReadSession(const QString& folder, TkxSession& session)
{
    TkxSessionReadResult result;
    QByteArray bytes;
    QString problem;
    bool missing = false;
    const QString lookPath = SessionLookPath(folder);
    // A look file that is simply missing is not a problem; any other read failure is reported.
    if (ReadBounded(lookPath, kMaxLookBytes, bytes, problem, missing)) {
        // Only a look that loads whole is taken: a part of one would be a look nobody made.
        TkxLook trial;
        // The look is tried on a default chain only to test that it loads whole; only its bytes
        // are kept.
        trial.BuildDefaultChain();
        const TkxLookLoadResult loaded = trial.LoadBytes(bytes, lookPath);
        if (loaded.Complete) {
            session.Look = bytes;
            result.HasLook = true;
        } else {
            result.Problems << loaded.Error;
        }
    } else if (!missing) {
        result.Problems << problem;
    }

    // ReadBounded sets missing only on failure, so it is reset before the second read reuses it.
    missing = false;
    const QString listPath = SessionListPath(folder);
    if (ReadBounded(listPath, kMaxListBytes, bytes, problem, missing)) {
        // A list that fails to parse adds a problem, but a look already taken stays.
        const TkxStatus parsed = ParseSessionList(bytes, session);
        if (parsed)
            result.HasPictures = true;
        else
            result.Problems << AtFile(listPath, parsed.Reason());
    } else if (!missing) {
        result.Problems << problem;
    }
    // A link to a look file is only good with the look it was made for.
    if (!result.HasLook) {
        // Also clears a link from a list whose look failed to load, since the digest cannot match
        // a look that was not taken.
        session.LookFile.clear();
        session.LookDigest.clear();
    }
    return result;
}

bool SessionFileExists(const QString& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as existing.
    return ::stat(stampora::EncodeFileName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
