/*
 * Formats what the batch command tells the user and scripts: one-line messages, dry-run plan
 * lines, a progress bar redrawn in place, and the per-picture JSON report of --report.
 * RunReport::Open is called first and picks where the report goes: the command's standard output,
 * a stream opened on a pipe or device, or a file whose lines are held in memory. Add then writes
 * or buffers one compact JSON line per picture, and Finish publishes a file report whole at the
 * end. After the first failed write, Add drops every later line and Finish returns false.
 */
#include "batch_cli_report.h"

#include "batch_cli_parts.h"
#include "file_system.h"
#include "publish.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace batch_cli {

namespace {

// The process's own streams under the names scripts give them.
bool NamesOwnStream(const QString& name)
{
    // Matched by text alone, so such a name is opened as a stream even when lstat shows a link or
    // a regular file behind it.
    return name.startsWith(QLatin1String("/dev/fd/")) ||
           name.startsWith(QLatin1String("/proc/self/fd/")) || name == QLatin1String("/dev/stderr");
}

} // namespace

// A message of the command: "stampora-batch: " and the text as a terminal may show it (names
// and reasons from outside never steer the terminal).
void Say(QTextStream& err, const QString& message)
{
    err << kProgram << ": " << stampora::PrintableText(message) << '\n';
}

// The status of a result as reports name it.
QString StatusName(TkxBatchResult::Status status)
{
    switch (status) {
    case TkxBatchResult::Status::Written:
        return QStringLiteral("written");
    case TkxBatchResult::Status::MetadataLost:
        return QStringLiteral("metadata-lost");
    case TkxBatchResult::Status::Failed:
        return QStringLiteral("failed");
    case TkxBatchResult::Status::Cancelled:
        return QStringLiteral("cancelled");
    case TkxBatchResult::Status::Skipped:
        return QStringLiteral("skipped");
    }
    // Reached only for a value outside the listed ones, which gets an empty name.
    return {};
}

// The text starts as "source -> output" with status "planned". Skipped and failed results change
// both, while an output that replaces a file changes only the text and stays "planned".
PlanLine PlanLineOf(const TkxBatchResult& planned)
{
    // The status words are those of the report, which scripts read: not translated.
    QString line = QStringLiteral("%1 -> %2").arg(planned.Source, planned.Output);
    QString status = QStringLiteral("planned");
    if (planned.Result == TkxBatchResult::Status::Skipped) {
        line =
            BatchText::tr("%1 -> %2 (already there: skipped)").arg(planned.Source, planned.Output);
        status = QStringLiteral("skipped");
    } else if (planned.Result == TkxBatchResult::Status::Failed) {
        line = planned.Message;
        status = QStringLiteral("failed");
    } else if (planned.Replaces) {
        line =
            BatchText::tr("%1 -> %2 (replaces the file there)").arg(planned.Source, planned.Output);
    }
    return {line, status};
}

void ProgressLine::Draw(int done, int total)
{
    if (!FEnabled || total <= 0)
        return;
    constexpr int kWidth = 30;
    // Widened to qint64 so that done * 30 cannot overflow int. For example, 7 of 20 gives 210 / 20
    // = 10 '#' and 20 spaces.
    const int filled = int(qint64(done) * kWidth / total);
    // "\r\x1b[K" returns to the start of the line and erases it, so each draw overwrites the last.
    FErr << "\r\x1b[K[" << QString(filled, u'#') << QString(kWidth - filled, u' ') << "] " << done
         << '/' << total;
    FErr.flush();
    FShown = true;
}

void ProgressLine::Print(const QString& line)
{
    // Cleared first so the message starts at column 0 rather than after the bar; the bar comes
    // back only with the next Draw.
    Clear();
    FErr << stampora::PrintableText(line) << '\n';
    FErr.flush();
}

void ProgressLine::Clear()
{
    if (FShown)
        FErr << "\r\x1b[K";
    FShown = false;
}

QString RunReport::Open(const QString& name, QTextStream& out, bool overwrite,
                        const QStringList& sources, const QString& destination)
{
    FName = name;
    // No --report: the kind stays None and Add writes nothing.
    if (name.isEmpty())
        return {};
    // Both names share the command's own out stream instead of opening a second descriptor.
    if (name == QLatin1String("-") || name == QLatin1String("/dev/stdout")) {
        FKind = Kind::Out;
        FOut = &out;
        return {};
    }
    const QByteArray path = stampora::EncodeFileName(name);
    struct stat info;
    // lstat, so that a link counts as a name in use; stat then follows it to judge what it points
    // to.
    const bool exists = ::lstat(path.constData(), &info) == 0;
    struct stat target = info;
    if (exists && S_ISLNK(info.st_mode) && ::stat(path.constData(), &target) != 0)
        target = info; // a link that points nowhere is a name in use like any other
    // FIFOs, character devices and the process's own descriptors are written line by line rather
    // than published at the end.
    if (NamesOwnStream(name) || (exists && (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode))))
        return OpenStream(path);
    if (exists) {
        if (!overwrite)
            return Cannot(BatchText::tr("a file of that name is there; it is replaced only "
                                        "with --if-exists overwrite"));
        if (!S_ISREG(target.st_mode))
            return Cannot(stampora::NotRegularReason(target.st_mode));
        // Compared by device and inode, so a source reached under another name or through a link
        // is still recognised; a source that cannot be stat'd is passed over.
        for (const QString& source : sources) {
            struct stat read;
            if (::stat(stampora::EncodeFileName(source).constData(), &read) == 0 &&
                read.st_dev == target.st_dev && read.st_ino == target.st_ino)
                return Cannot(BatchText::tr("is a file this run reads: never replaced"));
        }
        FReplace = true;
    }
    // The folder must take a new file now: finding out at the end would lose the report of
    // a whole run.
    const QString folderName = QFileInfo(name).path();
    const QByteArray folder = stampora::EncodeFileName(folderName);
    struct stat folderInfo;
    if (::stat(folder.constData(), &folderInfo) != 0) {
        const int code = errno;
        // "-o web --report web/run.jsonl": the run makes the folder before any picture.
        if (code == ENOENT && !destination.isEmpty() &&
            QDir::cleanPath(QFileInfo(folderName).absoluteFilePath()) ==
                QDir::cleanPath(QFileInfo(destination).absoluteFilePath())) {
            FKind = Kind::File;
            return {};
        }
        return Cannot(stampora::SystemReason(code));
    }
    if (!S_ISDIR(folderInfo.st_mode))
        return Cannot(stampora::SystemReason(ENOTDIR));
    // Both write and search permission are needed to create a file in the folder.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return Cannot(stampora::SystemReason(errno));
    FKind = Kind::File;
    return {};
}

RunReport::~RunReport()
{
    if (FFd >= 0)
        ::close(FFd);
}

QString RunReport::Add(const TkxBatchResult& result, const QString& status)
{
    // Once a write has failed, later lines are dropped so that the warning is said only once.
    if (FKind == Kind::None || !FFailure.isEmpty())
        return {};
    QJsonObject line;
    line[QStringLiteral("source")] = result.Source;
    line[QStringLiteral("output")] = result.Output;
    line[QStringLiteral("status")] = status;
    line[QStringLiteral("reason")] = result.Message;
    line[QStringLiteral("width")] = result.Width;
    line[QStringLiteral("height")] = result.Height;
    // QJsonValue holds every number as a double.
    line[QStringLiteral("bytes")] = double(result.Bytes);
    line[QStringLiteral("milliseconds")] = double(result.Milliseconds);
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    switch (FKind) {
    case Kind::None:
        break;
    case Kind::Out:
        *FOut << QString::fromUtf8(bytes);
        FOut->flush();
        if (FOut->status() != QTextStream::Ok)
            return Failed(FOut->device() ? FOut->device()->errorString() : QString());
        break;
    case Kind::Stream:
        if (!WriteAll(bytes))
            return Failed(stampora::SystemReason(errno));
        break;
    case Kind::File:
        // Only buffered: nothing of a file report reaches the disk before Finish.
        FLines += bytes;
        break;
    }
    return {};
}

bool RunReport::Finish(QTextStream& err)
{
    if (FKind == Kind::File && FFailure.isEmpty()) {
        const TkxResult<TkxPublishResult> published =
            FReplace ? ReplaceFile(FName, FLines) : PublishFile(FName, FLines);
        QString error = published.Reason();
        // NameTaken: the name did not exist at Open but is taken now, so nothing is written over
        // it.
        if (published && published.Value() == TkxPublishResult::NameTaken)
            error = BatchText::tr("%1: another program created a file of that name while "
                                  "the run went on; it is left as it is")
                        .arg(FName);
        if (!published || published.Value() != TkxPublishResult::Written)
            Say(err, BatchText::tr("warning: the report was not written: %1").arg(error));
        FFailure = error;
    }
    // Also false for an output or stream report whose line failed in Add.
    return FFailure.isEmpty();
}

QString RunReport::Cannot(const QString& reason) const
{
    return BatchText::tr("%1: cannot write the report (%2)").arg(FName, reason);
}

QString RunReport::OpenStream(const QByteArray& path)
{
    // Without blocking: a FIFO that no one reads fails now rather than holding the command.
    FFd = ::open(path.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (FFd < 0)
        return Cannot(stampora::SystemReason(errno));
    const int flags = ::fcntl(FFd, F_GETFL);
    if (flags >= 0)
        ::fcntl(FFd, F_SETFL, flags & ~O_NONBLOCK);
    FKind = Kind::Stream;
    return {};
}

bool RunReport::WriteAll(const QByteArray& bytes) const
{
    const char* p = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop advances past what was taken and
        // retries after EINTR.
        const ssize_t n = ::write(FFd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

QString RunReport::Failed(const QString& reason)
{
    // An empty reason, such as from a stream with no device, gets a generic text.
    FFailure = reason.isEmpty() ? BatchText::tr("cannot write") : reason;
    return BatchText::tr("warning: %1: cannot write the report (%2); the pictures go on")
        .arg(FName, FFailure);
}

} // namespace batch_cli
