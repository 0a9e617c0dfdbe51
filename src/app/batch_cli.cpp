#include "batch_cli.h"

#include "batch_cli_parts.h"
#include "batch_cli_report.h"
#include "batch_run.h"
#include "file_system.h"
#include "filter.h"
#include "folder_listing.h"
#include "look.h"
#include "style_items.h"
#include "watermarks.h"

#include <QIODevice>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <optional>
#include <unistd.h>
#include <vector>

#ifndef STAMPORA_VERSION
#define STAMPORA_VERSION "0"
#endif

using namespace batch_cli;

namespace {

// The generator of the running batch, for Ctrl-C: the run stops taking pictures and removes the
// empty names it reserved, instead of dying with them on disk. A second Ctrl-C ends at once.
std::atomic<TkxBatchGenerator*> gRunning{nullptr};

extern "C" void OnInterrupt(int)
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (TkxBatchGenerator* generator = gRunning.load())
        generator->Cancel(); // an atomic store: safe in a signal handler
}

// Switches on the styles asked for, then appends the watermarks given, so that a look can be
// made (and saved with --save-settings) without the window.
void EditLook(TkxLook& look, const TkxBatchRequest& request)
{
    if (request.Resize) {
        const TkxResizeGeometry& g = *request.Resize;
        for (const auto& style : look.Styles()) {
            auto* resize = dynamic_cast<TkxResizeItem*>(style.get());
            if (!resize)
                continue;
            resize->SetMode(g.Mode);
            resize->SetLimit(g.Limit);
            if (g.Mode == TkxResizeMode::Percent)
                resize->SetPercent(g.Percent);
            if (g.Width > 0)
                resize->SetWidth(g.Width);
            if (g.Height > 0)
                resize->SetHeight(g.Height);
            resize->SetActive(true);
        }
    }
    for (const int style : request.Styles) {
        if (std::size_t(style) < look.Styles().size())
            look.Styles()[std::size_t(style)]->SetActive(true);
    }
    if (request.StylePercent) {
        // Only the styles on: the others stay as they are, and out of the saved look's block.
        for (const auto& style : look.Styles()) {
            auto* sized = dynamic_cast<TkxSizedStyle*>(style.get());
            if (sized && sized->Active() && sized->SetLengthUnits(TkxLengthUnit::Percent))
                sized->Changed();
        }
    }
    for (const QString& text : request.Texts) {
        auto watermark = std::make_unique<TkxTextWatermark>();
        watermark->SetText(text);
        if (request.TextSize) {
            watermark->SetSizeUnit(request.TextSize->Percent ? TkxLengthUnit::Percent
                                                             : TkxLengthUnit::Pixels);
            watermark->SetSize(request.TextSize->Value);
        }
        if (request.Anchor >= 0)
            watermark->SetAlign(request.Anchor);
        look.AddWatermark(std::move(watermark));
    }
    for (const QString& file : request.Logos) {
        auto picture = std::make_shared<TkxBitmap>();
        const TkxStatus loaded = picture->LoadFromFile(file, 0);
        if (!loaded)
            Usage(loaded.Reason().isEmpty()
                      ? BatchText::tr("%1: the picture cannot be read").arg(file)
                      : loaded.Reason());
        auto watermark = std::make_unique<TkxImageWatermark>();
        watermark->SetPicture(std::move(picture));
        if (request.LogoSize) {
            watermark->SetSizeUnit(request.LogoSize->Percent ? TkxPictureSizeUnit::Percent
                                                             : TkxPictureSizeUnit::Pixels);
            watermark->SetLongSide(request.LogoSize->Value);
        }
        if (request.Anchor >= 0)
            watermark->SetAlign(request.Anchor);
        look.AddWatermark(std::move(watermark));
    }
}

} // namespace

TkxBatchInputs ExpandBatchInputs(const QStringList& inputs, bool recursive)
{
    TkxBatchInputs expanded;
    for (const QString& input : inputs) {
        struct stat info;
        if (::stat(stampora::EncodeFileName(input).constData(), &info) != 0 ||
            !S_ISDIR(info.st_mode)) {
            expanded.Files << input;
            expanded.SubFolders << QString();
            continue;
        }
        TkxFolderPictures folder = ListFolderPictures(input, recursive);
        if (!folder.Error.isEmpty())
            expanded.Problems << folder.Error;
        expanded.Files << folder.Files;
        if (recursive)
            expanded.SubFolders << folder.SubFolders;
        else
            for (qsizetype i = 0; i < folder.Files.size(); ++i)
                expanded.SubFolders << QString();
        expanded.Problems << folder.Problems;
    }
    return expanded;
}

TkxResult<QStringList> ReadFileList(const QString& file, bool nul)
{
    const auto refuse = [&](const QString& reason) {
        return TkxStatus::Failed(BatchText::tr("%1: cannot read the list (%2)").arg(file, reason));
    };
    // A list comes from a file, a pipe or standard input: a device such as /dev/zero would be
    // read for ever.
    const auto readable = [&](const struct stat& info, bool terminalAllowed) {
        return S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ||
               (terminalAllowed && S_ISCHR(info.st_mode));
    };
    int fd = STDIN_FILENO;
    struct stat info;
    if (file == QLatin1String("-")) {
        if (::fstat(fd, &info) != 0)
            return refuse(stampora::SystemReason(errno));
        if (!readable(info, ::isatty(fd) == 1))
            return refuse(stampora::NotRegularReason(info.st_mode));
    } else {
        const QByteArray path = stampora::EncodeFileName(file);
        if (::stat(path.constData(), &info) != 0)
            return refuse(stampora::SystemReason(errno));
        if (!readable(info, false))
            return refuse(stampora::NotRegularReason(info.st_mode));
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return refuse(stampora::SystemReason(errno));
    }
    // Read to its end, but never past the bounds: a runaway producer ends the command rather
    // than the machine's memory.
    QByteArray bytes;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    bool tooLong = false;
    int code = 0;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), std::size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            code = n < 0 ? errno : 0;
            break;
        }
        if (bytes.size() + n > kMaxListBytes) {
            tooLong = true;
            break;
        }
        bytes.append(chunk.constData(), qsizetype(n));
    }
    if (fd != STDIN_FILENO)
        ::close(fd);
    if (code != 0)
        return refuse(stampora::SystemReason(code));
    if (tooLong)
        return refuse(BatchText::tr("longer than %1 MB").arg(kMaxListBytes >> 20));
    const char separator = nul ? '\0' : '\n';
    QStringList paths;
    qsizetype names = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = bytes.indexOf(separator, at);
        if (end < 0)
            end = bytes.size();
        qsizetype length = end - at;
        if (!nul && length > 0 && bytes[at + length - 1] == '\r')
            --length;
        if (length > 0) {
            if (++names > kMaxListNames)
                return refuse(BatchText::tr("more than %1 names").arg(kMaxListNames));
            paths << stampora::DecodeFileName(bytes.mid(at, length));
        }
        at = end + 1;
    }
    return paths;
}

namespace {

// --describe and --save-settings: the look, and no run.
int ShowLook(TkxLook& look, const TkxBatchRequest& request, TkxBatchConsole& console)
{
    QTextStream& err = console.Err;
    if (request.Describe) {
        // Texts of the look (a watermark's text, a class name) come from the file.
        for (const QString& line : DescribeLook(look).split(u'\n', Qt::SkipEmptyParts))
            console.Out << stampora::PrintableText(line) << '\n';
    }
    if (!request.SaveSettings.isEmpty()) {
        if (!request.DryRun) {
            if (const TkxStatus saved = look.Save(request.SaveSettings); !saved) {
                Say(err, saved.Reason());
                return kBatchExitFailures;
            }
        }
        const auto on = std::count_if(look.Styles().begin(), look.Styles().end(),
                                      [](const auto& style) { return style->Active(); });
        const auto watermarks = look.Watermarks().size();
        const QString styles =
            on == 1 ? BatchText::tr("%1 style on").arg(on) : BatchText::tr("%1 styles on").arg(on);
        const QString marks = watermarks == 1 ? BatchText::tr("%1 watermark").arg(watermarks)
                                              : BatchText::tr("%1 watermarks").arg(watermarks);
        Say(err, request.DryRun ? BatchText::tr("would write the look to %1 (%2, %3)")
                                      .arg(request.SaveSettings, styles, marks)
                                : BatchText::tr("wrote the look to %1 (%2, %3)")
                                      .arg(request.SaveSettings, styles, marks));
    }
    return kBatchExitOk;
}

// The pictures of the inputs: the files and folders given and the list of --files-from, with
// every entry that could not be taken named. Nothing, or the exit status when there is nothing
// to run.
std::optional<int> GatherInputs(const TkxBatchRequest& request, QTextStream& err,
                                TkxBatchInputs& inputs)
{
    QStringList given = request.Inputs;
    if (!request.FilesFrom.isEmpty()) {
        const TkxResult<QStringList> listed = ReadFileList(request.FilesFrom, request.NulSeparated);
        if (!listed) {
            Say(err, listed.Reason());
            return kBatchExitUsage;
        }
        given << listed.Value();
    }
    inputs = ExpandBatchInputs(given, request.Recursive);
    // Nothing inside a folder is skipped without a word: each entry that could not be taken is
    // named, and the run cannot end as if everything had been written.
    for (const QString& problem : inputs.Problems)
        Say(err, problem);
    if (inputs.Files.isEmpty()) {
        Say(err, BatchText::tr("the input folders hold no pictures"));
        return kBatchExitFailures;
    }
    return std::nullopt;
}

// The pictures of a run, in list order. Positions are those of the whole list, whichever share
// this run takes.
std::vector<TkxBatchPicture> PicturesOf(const TkxBatchInputs& inputs)
{
    const QStringList& files = inputs.Files;
    std::vector<TkxBatchPicture> pictures(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        TkxBatchPicture& picture = pictures[std::size_t(i)];
        picture.FileName = files[i];
        picture.Position = int(i);
        picture.SubFolder = inputs.SubFolders.value(i);
    }
    return pictures;
}

// The report is made sure of before any picture is touched; every file the run reads is safe
// from it. Empty, or why it cannot be made.
QString OpenReport(RunReport& report, const TkxBatchRequest& request, const QStringList& files,
                   QTextStream& out)
{
    QStringList read = files;
    read << request.LookFile << request.FilesFrom << request.Logos;
    return report.Open(
        request.Report, out, request.Options.IfExists == TkxIfExists::Overwrite, read,
        request.DryRun || request.Options.SameFolder ? QString() : request.Options.DestFolder);
}

// --dry-run: each picture and the name it would get, and nothing written.
int ShowPlan(TkxBatchGenerator& generator, const std::vector<TkxBatchPicture>& pictures,
             RunReport& report, const TkxBatchInputs& inputs, TkxBatchConsole& console)
{
    QTextStream& err = console.Err;
    int failed = 0;
    for (const TkxBatchResult& planned : generator.Plan(pictures)) {
        const PlanLine line = PlanLineOf(planned);
        failed += planned.Result == TkxBatchResult::Status::Failed ? 1 : 0;
        console.Out << stampora::PrintableText(line.Text) << '\n';
        if (const QString warning = report.Add(planned, line.Status); !warning.isEmpty())
            Say(err, warning);
    }
    console.Out.flush();
    bool complete = failed == 0 && inputs.Problems.isEmpty();
    if (console.Out.status() != QTextStream::Ok) {
        const QIODevice* device = console.Out.device();
        Say(err, BatchText::tr("the plan could not be written to standard output (%1)")
                     .arg(device ? device->errorString() : QString()));
        complete = false;
    }
    if (!report.Finish(err))
        complete = false;
    return complete ? kBatchExitOk : kBatchExitFailures;
}

// What the command says of a picture as it ends (a failure, a warning), above the progress line.
void SayResult(ProgressLine& progress, const TkxBatchResult& result)
{
    switch (result.Result) {
    case TkxBatchResult::Status::Written:
        if (!result.Message.isEmpty())
            progress.Print(BatchText::tr("%1: warning: %2").arg(kProgram, result.Message));
        break;
    case TkxBatchResult::Status::MetadataLost:
    case TkxBatchResult::Status::Failed:
        progress.Print(QStringLiteral("%1: %2").arg(kProgram, result.Message));
        break;
    case TkxBatchResult::Status::Cancelled:
    case TkxBatchResult::Status::Skipped:
        break;
    }
}

// The end of a run: its notes, the report, the summary and the exit status.
int EndRun(const TkxBatchRun& run, RunReport& report, const TkxBatchInputs& inputs,
           const TkxBatchRequest& request, QTextStream& err)
{
    // After the pictures, once: what the format could not take of any of them.
    for (const QString& note : run.Notes)
        err << stampora::PrintableText(BatchText::tr("%1: note: %2").arg(kProgram, note)) << '\n';
    const bool reported = report.Finish(err);
    const bool complete = run.Complete() && inputs.Problems.isEmpty() && reported;
    if (!request.Quiet || !complete) {
        QString summary = run.Summary();
        if (!inputs.Problems.isEmpty())
            summary = BatchText::tr("%1, %2 not read")
                          .arg(summary, QString::number(inputs.Problems.size()));
        Say(err, summary);
    }
    if (run.Cancelled > 0)
        return kBatchExitCancelled;
    return complete ? kBatchExitOk : kBatchExitFailures;
}

// The pictures rendered and written, with the progress shown and Ctrl-C heard.
int RunPictures(TkxBatchGenerator& generator, const std::vector<TkxBatchPicture>& pictures,
                const TkxLook& look, RunReport& report, const TkxBatchInputs& inputs,
                const TkxBatchRequest& request, TkxBatchConsole& console)
{
    QTextStream& err = console.Err;
    ProgressLine progress(err, console.Terminal && !request.Quiet);
    generator.OnProgress = [&](const TkxBatchResult& result, int done, int total) {
        if (const QString warning = report.Add(result, StatusName(result.Result));
            !warning.isEmpty())
            progress.Print(QStringLiteral("%1: %2").arg(kProgram, warning));
        SayResult(progress, result);
        progress.Draw(done, total);
    };
    progress.Draw(0, int(inputs.Files.size()) / std::max(1, request.Shares));

    gRunning.store(&generator);
    const auto oldInt = std::signal(SIGINT, OnInterrupt);
    const auto oldTerm = std::signal(SIGTERM, OnInterrupt);
    const TkxBatchRun run = generator.Run(pictures, look.Styles(), look.Watermarks(), request.Jobs);
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    gRunning.store(nullptr);
    progress.Clear();

    if (!run.Error.isEmpty()) {
        Say(err, run.Error);
        return kBatchExitFailures;
    }
    return EndRun(run, report, inputs, request, err);
}

} // namespace

int RunBatchRequest(const TkxBatchRequest& request, TkxBatchConsole& console)
{
    QTextStream& err = console.Err;
    switch (request.What) {
    case TkxBatchRequest::Action::Help:
        console.Out << request.HelpText;
        return kBatchExitOk;
    case TkxBatchRequest::Action::Version:
        console.Out << kProgram << ' ' << STAMPORA_VERSION << '\n';
        return kBatchExitOk;
    case TkxBatchRequest::Action::Look:
    case TkxBatchRequest::Action::Run:
        break;
    }
    if (request.MaxPixels > 0)
        SetMaxImagePixels(request.MaxPixels);

    TkxLook look;
    look.BuildDefaultChain();
    if (!request.LookFile.isEmpty()) {
        const TkxLookLoadResult loaded = look.Load(request.LookFile);
        if (!loaded.Complete) {
            Say(err, loaded.Error);
            return kBatchExitUsage;
        }
    }
    EditLook(look, request);
    if (request.What == TkxBatchRequest::Action::Look)
        return ShowLook(look, request, console);

    TkxBatchInputs inputs;
    if (const std::optional<int> status = GatherInputs(request, err, inputs))
        return *status;
    const std::vector<TkxBatchPicture> pictures = PicturesOf(inputs);
    RunReport report;
    if (const QString refused = OpenReport(report, request, inputs.Files, console.Out);
        !refused.isEmpty()) {
        Say(err, refused);
        return kBatchExitUsage;
    }
    TkxBatchGenerator generator(request.Options);
    generator.SetShare(request.Share, request.Shares);
    if (request.DryRun)
        return ShowPlan(generator, pictures, report, inputs, console);
    return RunPictures(generator, pictures, look, report, inputs, request, console);
}

int RunBatchCommand(const QStringList& arguments, TkxBatchConsole& console)
{
    QTextStream& err = console.Err;
    try {
        return RunBatchRequest(ParseBatchArguments(arguments), console);
    } catch (const UsageError& e) {
        Say(err, QString::fromUtf8(e.what()));
        err << BatchText::tr("Try '%1 --help' for more information.")
                   .arg(QString::fromLatin1(kProgram))
            << '\n';
        return kBatchExitUsage;
    } catch (const std::bad_alloc&) {
        // A picture that does not fit in memory fails alone; this is the command itself (a look,
        // the list of inputs) running out, which nothing can go on without.
        Say(err, BatchText::tr("not enough memory to go on"));
        return kBatchExitUsage;
    }
}
