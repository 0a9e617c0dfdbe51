#include "batch_cli.h"

#include "batch.h"
#include "file_system.h"
#include "folder_listing.h"
#include "kx_color.h"
#include "kx_filter.h"
#include "look.h"
#include "name_template.h"
#include "style_items.h"
#include "watermarks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <new>
#include <stdexcept>
#include <unistd.h>

#ifndef STAMPORA_VERSION
#define STAMPORA_VERSION "0"
#endif

namespace {

// Context of this file's texts in the translations.
struct BatchText {
    Q_DECLARE_TR_FUNCTIONS(BatchCommand)
};

const char* const kProgram = "stampora-batch";

// ---- Describing a look -------------------------------------------------------------------------

QString Number(float value)
{
    return QString::number(double(value), 'g', 6);
}

QString OnOff(bool on)
{
    return on ? BatchText::tr("on", "switched on") : BatchText::tr("off", "switched off");
}

QString DescribeBrush(const TkxBrush& brush)
{
    switch (brush.Style) {
    case kxBrushNone:
        return BatchText::tr("none");
    case kxBrushSolid:
        return ColorToString(brush.Color);
    case kxBrushGradient: {
        const TkxGradient& g = brush.Gradient;
        QStringList stops;
        for (const TkxGradientPoint& p : g.Points)
            stops << BatchText::tr("%1 at %2").arg(ColorToString(p.Color), Number(p.Offset));
        const QString kind = g.Style == kxRadialGradient ? BatchText::tr("radial gradient")
                                                         : BatchText::tr("linear gradient");
        return QStringLiteral("%1 (%2)").arg(kind, stops.join(QStringLiteral(", ")));
    }
    case kxBrushBitmap: {
        const TkxBitmap& b = *brush.Bitmap.Bitmap;
        const QString wrap = brush.Bitmap.WrapMode == kxWrapTileStretch ? BatchText::tr("stretched")
                             : brush.Bitmap.WrapMode == kxWrapTileOriginal
                                 ? BatchText::tr("tiled, mirrored")
                                 : BatchText::tr("tiled");
        return BatchText::tr("picture %1 x %2, %3").arg(b.Width()).arg(b.Height()).arg(wrap);
    }
    case kxBrushResource:
        return BatchText::tr("brush \"%1\"").arg(brush.Resource.ResourceName);
    case kxBrushVisual:
        return BatchText::tr("visual");
    }
    return BatchText::tr("unknown");
}

// A length with its unit.
QString Length(const TkxLengthValue& length)
{
    return length.Unit == TkxLengthUnit::Percent ? QStringLiteral("%1 %").arg(Number(length.Value()))
                                                 : QStringLiteral("%1 px").arg(Number(length.Value()));
}

// A softness: its value 0 … 0.9 (no unit: it is no length), or the reach of its blur in percent.
QString Softness(const TkxLengthValue& softness)
{
    return softness.Unit == TkxLengthUnit::Percent ? Length(softness) : Number(softness.Value());
}

QString DescribeResize(const TkxResizeItem& s)
{
    const QString W = Number(s.widthValue()), H = Number(s.heightValue());
    QString what;
    switch (s.modeValue()) {
    case TkxResizeMode::Canvas:
        return BatchText::tr("%1 x %2, Auto Fit %3").arg(W, H, OnOff(s.smartValue()));
    case TkxResizeMode::Fit:
        what = BatchText::tr("fit within %1 x %2").arg(W, H);
        break;
    case TkxResizeMode::Cover:
        what = BatchText::tr("cover %1 x %2").arg(W, H);
        break;
    case TkxResizeMode::Width:
        what = BatchText::tr("width %1").arg(W);
        break;
    case TkxResizeMode::Height:
        what = BatchText::tr("height %1").arg(H);
        break;
    case TkxResizeMode::LongEdge:
        what = BatchText::tr("long edge %1").arg(W);
        break;
    case TkxResizeMode::ShortEdge:
        what = BatchText::tr("short edge %1").arg(W);
        break;
    case TkxResizeMode::Percent:
        what = QStringLiteral("%1 %").arg(Number(s.percentValue()));
        break;
    }
    if (s.limitValue() == TkxResizeLimit::OnlyShrink)
        what = BatchText::tr("%1, only shrink").arg(what);
    else if (s.limitValue() == TkxResizeLimit::OnlyEnlarge)
        what = BatchText::tr("%1, only enlarge").arg(what);
    return what;
}

// The settings of a style, as its panel shows them.
QString DescribeStyleSettings(const TkxActionItem& item)
{
    if (const auto* s = dynamic_cast<const TkxBackgroundItem*>(&item))
        return BatchText::tr("colour %1").arg(DescribeBrush(s->colorValue()));
    if (const auto* s = dynamic_cast<const TkxResizeItem*>(&item))
        return DescribeResize(*s);
    if (const auto* s = dynamic_cast<const TkxMaskItem*>(&item)) {
        const int i = s->indexValue();
        const QString mask = i >= 0 && i < s->MaskFiles().size()
                                 ? QFileInfo(s->MaskFiles()[i]).fileName()
                                 : BatchText::tr("none");
        return BatchText::tr("colour %1, mask %2 (index %3)")
            .arg(DescribeBrush(s->colorValue()), mask, QString::number(i));
    }
    if (const auto* s = dynamic_cast<const TkxShapeItem*>(&item))
        return BatchText::tr("outline %1, stroke %2 width %3")
            .arg(s->indexValue())
            .arg(DescribeBrush(s->colorValue()), Number(s->widthValue()));
    if (const auto* s = dynamic_cast<const TkxBevelItem*>(&item))
        return BatchText::tr("direction %1, size %2")
            .arg(Number(s->Direction()), Length(s->SizeLength()));
    if (const auto* s = dynamic_cast<const TkxShadowItem*>(&item))
        return BatchText::tr("colour %1, direction %2, distance %3, opacity %4, softness %5")
            .arg(DescribeBrush(s->colorValue()), Number(s->dirValue()), Length(s->DistanceLength()),
                 Number(s->opacValue()), Softness(s->SoftnessLength()));
    if (const auto* s = dynamic_cast<const TkxGlowItem*>(&item))
        return BatchText::tr("colour %1, opacity %2, softness %3")
            .arg(DescribeBrush(s->colorValue()), Number(s->Opacity()),
                 Softness(s->SoftnessLength()));
    if (const auto* s = dynamic_cast<const TkxReflectionItem*>(&item))
        return BatchText::tr("offset %1, opacity %2")
            .arg(Length(s->OffsetLength()), Number(s->Opacity()));
    return {};
}

const char* const kAnchorNames[] = {"top-left", "top",         "top-right", "left",        "center",
                                    "right",    "bottom-left", "bottom",    "bottom-right"};

// The anchors as a description shows them, in kAnchorNames' order (those are the words
// --anchor takes, which stay English).
const struct {
    const char* Text;
    const char* Comment;
} kAnchorCaptions[] = {
    QT_TRANSLATE_NOOP3("BatchCommand", "top-left", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "top", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "top-right", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "left", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "center", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "right", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "bottom-left", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "bottom", "position"),
    QT_TRANSLATE_NOOP3("BatchCommand", "bottom-right", "position"),
};

QString AnchorCaption(int anchor)
{
    if (anchor < 0 || anchor >= int(std::size(kAnchorCaptions)))
        return BatchText::tr("anchor %1").arg(anchor);
    return BatchText::tr(kAnchorCaptions[anchor].Text, kAnchorCaptions[anchor].Comment);
}

QString DescribePlacement(const TkxPlacement& p)
{
    QString where;
    switch (p.modeValue()) {
    case kxPlacePosition: {
        where = BatchText::tr("at %1, offset %2, %3, angle %4")
                    .arg(AnchorCaption(p.alignValue()), Length(p.OffsetX()), Length(p.OffsetY()),
                         Number(p.angleValue()));
        break;
    }
    case kxPlaceTile:
        where = BatchText::tr("tiled, spacing %1 x %2").arg(Length(p.HSpace()), Length(p.VSpace()));
        break;
    case kxPlaceFit:
        where = BatchText::tr("fitted to the area %1").arg(Number(p.areaValue()));
        break;
    default:
        where = BatchText::tr("mode %1 (draws nothing)").arg(p.modeValue());
        break;
    }
    return BatchText::tr("%1, opacity %2").arg(where, Number(p.opacityValue()));
}

QString DescribeWatermarkSettings(const TkxActionItem& item)
{
    if (const auto* t = dynamic_cast<const TkxTextWatermark*>(&item)) {
        QString font = QStringLiteral("%1 %2").arg(t->fontValue(), Length(t->Size()));
        if (t->boldValue())
            font = BatchText::tr("%1 bold").arg(font);
        if (t->italicValue())
            font = BatchText::tr("%1 italic").arg(font);
        QString text = t->textValue();
        text.replace(u'\n', QStringLiteral("\\n"));
        const QString back = t->backVisibleValue()
                                 ? BatchText::tr("background %1, margin %2, radius %3")
                                       .arg(DescribeBrush(t->backValue()), Number(t->marginValue()),
                                            Number(t->radiusValue()))
                                 : BatchText::tr("no background");
        return BatchText::tr("\"%1\", %2, colour %3, %4; %5")
            .arg(text, font, DescribeBrush(t->fillValue()), back, DescribePlacement(*t));
    }
    if (const auto* i = dynamic_cast<const TkxImageWatermark*>(&item)) {
        const TkxBitmap& picture = *i->pictureValue();
        const QString size = i->sizeUnit() == TkxPictureSizeUnit::Scale
                                 ? BatchText::tr("scale %1").arg(Number(i->scaleValue()))
                                 : BatchText::tr("long side %1").arg(Length(i->LongSide()));
        return BatchText::tr("picture %1 x %2, %3; %4")
            .arg(picture.Width())
            .arg(picture.Height())
            .arg(size, DescribePlacement(*i));
    }
    return QStringLiteral("(%1)").arg(item.ClassName());
}

// ---- Progress
// ------------------------------------------------------------------------------------

// One line on the terminal, redrawn in place; messages are printed above it.
class ProgressLine {
public:
    ProgressLine(QTextStream& err, bool enabled)
        : FErr(err)
        , FEnabled(enabled)
    {
    }

    void Draw(int done, int total)
    {
        if (!FEnabled || total <= 0)
            return;
        constexpr int kWidth = 30;
        const int filled = int(qint64(done) * kWidth / total);
        FErr << "\r\x1b[K[" << QString(filled, u'#') << QString(kWidth - filled, u' ') << "] "
             << done << '/' << total;
        FErr.flush();
        FShown = true;
    }

    void Print(const QString& line)
    {
        Clear();
        FErr << stampora::PrintableText(line) << '\n';
        FErr.flush();
    }

    void Clear()
    {
        if (FShown)
            FErr << "\r\x1b[K";
        FShown = false;
    }

private:
    QTextStream& FErr;
    bool FEnabled;
    bool FShown = false;
};

// ---- Interruption
// --------------------------------------------------------------------------------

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
    return {};
}

// ---- The report
// ----------------------------------------------------------------------------------

// A message of the command: "stampora-batch: " and the text as a terminal may show it (names
// and reasons from outside never steer the terminal).
void Say(QTextStream& err, const QString& message)
{
    err << kProgram << ": " << stampora::PrintableText(message) << '\n';
}

// The process's own streams under the names scripts give them.
bool NamesOwnStream(const QString& name)
{
    return name.startsWith(QLatin1String("/dev/fd/")) ||
           name.startsWith(QLatin1String("/proc/self/fd/")) || name == QLatin1String("/dev/stderr");
}

// Where --report goes. A file is an output like the pictures: it never replaces what has its
// name (unless the run overwrites, and never a source of the run) and appears under its name
// only whole, when the run ends. Standard output, a pipe or a device is written line by line as
// the pictures end. A report that cannot be written never stops the pictures: it is said once,
// and the run ends with 1.
class RunReport {
public:
    // Checks that the report can be made: empty, or the reason it cannot (the command then ends
    // before any picture is touched). sources: the files the run reads, never replaced;
    // destination: the folder the run will create when it is not there yet (empty for a dry
    // run), which may hold the report.
    QString Open(const QString& name, QTextStream& out, bool overwrite, const QStringList& sources,
                 const QString& destination)
    {
        FName = name;
        if (name.isEmpty())
            return {};
        if (name == QLatin1String("-") || name == QLatin1String("/dev/stdout")) {
            FKind = Kind::Out;
            FOut = &out;
            return {};
        }
        const QByteArray path = stampora::EncodeFileName(name);
        struct stat info;
        const bool exists = ::lstat(path.constData(), &info) == 0;
        struct stat target = info;
        if (exists && S_ISLNK(info.st_mode) && ::stat(path.constData(), &target) != 0)
            target = info; // a link that points nowhere is a name in use like any other
        if (NamesOwnStream(name) ||
            (exists && (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode))))
            return OpenStream(path);
        if (exists) {
            if (!overwrite)
                return Cannot(BatchText::tr("a file of that name is there; it is replaced only "
                                            "with --if-exists overwrite"));
            if (!S_ISREG(target.st_mode))
                return Cannot(stampora::NotRegularReason(target.st_mode));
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
        if (::access(folder.constData(), W_OK | X_OK) != 0)
            return Cannot(stampora::SystemReason(errno));
        FKind = Kind::File;
        return {};
    }

    ~RunReport()
    {
        if (FFd >= 0)
            ::close(FFd);
    }

    // Adds a picture's line. The first line that cannot be written gives a warning to say
    // (once); otherwise the result is empty.
    [[nodiscard]] QString Add(const TkxBatchResult& result, const QString& status)
    {
        if (FKind == Kind::None || !FFailure.isEmpty())
            return {};
        QJsonObject line;
        line[QStringLiteral("source")] = result.Source;
        line[QStringLiteral("output")] = result.Output;
        line[QStringLiteral("status")] = status;
        line[QStringLiteral("reason")] = result.Message;
        line[QStringLiteral("width")] = result.Width;
        line[QStringLiteral("height")] = result.Height;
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
            FLines += bytes;
            break;
        }
        return {};
    }

    // Publishes a file report. False when the report, or a line of it, could not be written
    // (said on err).
    bool Finish(QTextStream& err)
    {
        if (FKind == Kind::File && FFailure.isEmpty()) {
            QString error;
            const TkxPublishResult published =
                FReplace ? ReplaceFile(FName, FLines, &error) : PublishFile(FName, FLines, &error);
            if (published == TkxPublishResult::NameTaken)
                error = BatchText::tr("%1: another program created a file of that name while "
                                      "the run went on; it is left as it is")
                            .arg(FName);
            if (published != TkxPublishResult::Written)
                Say(err, BatchText::tr("warning: the report was not written: %1").arg(error));
            FFailure = error;
        }
        return FFailure.isEmpty();
    }

private:
    enum class Kind { None, Out, Stream, File };

    QString Cannot(const QString& reason) const
    {
        return BatchText::tr("%1: cannot write the report (%2)").arg(FName, reason);
    }

    QString OpenStream(const QByteArray& path)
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

    bool WriteAll(const QByteArray& bytes) const
    {
        const char* p = bytes.constData();
        std::size_t left = std::size_t(bytes.size());
        while (left > 0) {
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

    QString Failed(const QString& reason)
    {
        FFailure = reason.isEmpty() ? BatchText::tr("cannot write") : reason;
        return BatchText::tr("warning: %1: cannot write the report (%2); the pictures go on")
            .arg(FName, FFailure);
    }

    Kind FKind = Kind::None;
    QString FName;
    QTextStream* FOut = nullptr;
    int FFd = -1;
    bool FReplace = false;
    QByteArray FLines;
    QString FFailure;
};

// ---- Arguments
// -----------------------------------------------------------------------------------

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Usage(const QString& message)
{
    throw UsageError(message.toStdString());
}

int IntegerOption(const QCommandLineParser& parser, const QString& name, int min, int max)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < min || value > max)
        Usage(BatchText::tr("--%1 takes a whole number from %2 to %3, not \"%4\"")
                  .arg(name)
                  .arg(min)
                  .arg(max)
                  .arg(parser.value(name)));
    return value;
}

TkxNaming NamingOption(const QString& text)
{
    const QString t = text.toLower();
    if (t == QStringLiteral("original"))
        return TkxNaming::OriginalName;
    if (t == QStringLiteral("index"))
        return TkxNaming::ImageIndex;
    if (t == QStringLiteral("date"))
        return TkxNaming::Date;
    Usage(BatchText::tr("--naming takes original, index or date, not \"%1\"").arg(text));
}

TkxOutputFormat FormatOption(const QString& text)
{
    if (const TkxFormatInfo* format = FindOutputFormat(text))
        return format->Id;
    Usage(BatchText::tr("--format takes %1, not \"%2\"").arg(OutputFormatNames(), text));
}

// "24" or "4%": pixels from pxMin to pxMax, or a percentage of the short edge from pcMin to pcMax.
TkxSizeOption SizeOption(const QCommandLineParser& parser, const QString& name, float pxMin,
                         float pxMax, float pcMin, float pcMax)
{
    QString text = parser.value(name).trimmed();
    TkxSizeOption size;
    size.Percent = text.endsWith(u'%');
    if (size.Percent)
        text.chop(1);
    bool ok = false;
    size.Value = text.trimmed().toFloat(&ok);
    const float min = size.Percent ? pcMin : pxMin, max = size.Percent ? pcMax : pxMax;
    if (!ok || !(size.Value >= min && size.Value <= max))
        Usage(BatchText::tr("--%1 takes pixels from %2 to %3 or a percentage of the short edge "
                            "from %4% to %5%, not \"%6\"")
                  .arg(name)
                  .arg(double(pxMin))
                  .arg(double(pxMax))
                  .arg(double(pcMin))
                  .arg(double(pcMax))
                  .arg(parser.value(name)));
    return size;
}

// ---- Editing a look from the command line
// --------------------------------------------------------

const char* const kStyleNames[] = {"background", "resize", "mask", "shape",
                                   "bevel",      "shadow", "glow", "reflection"};

int AnchorOption(const QString& text)
{
    for (int i = 0; i < 9; ++i) {
        if (text.compare(QLatin1String(kAnchorNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    Usage(BatchText::tr("--anchor takes top-left, top, top-right, left, center, right, "
                        "bottom-left, bottom or bottom-right, not \"%1\"")
              .arg(text));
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

QString DescribeLook(const TkxLook& look)
{
    QString text;
    QTextStream out(&text);
    out << BatchText::tr("Styles:") << '\n';
    for (const auto& style : look.Styles()) {
        out << "  " << style->Caption().leftJustified(18) << ' '
            << OnOff(style->Active()).leftJustified(5) << DescribeStyleSettings(*style) << '\n';
    }
    out << BatchText::tr("Watermarks:");
    if (look.Watermarks().empty())
        out << ' ' << BatchText::tr("none");
    out << '\n';
    int n = 0;
    for (const auto& watermark : look.Watermarks()) {
        out << "  " << ++n << ". " << watermark->Caption() << ": "
            << DescribeWatermarkSettings(*watermark) << '\n';
    }
    out.flush();
    return text;
}

std::optional<TkxResizeGeometry> ParseResizeGeometry(const QString& text)
{
    QString t = text.trimmed();
    TkxResizeGeometry g;
    if (t.endsWith(u'>')) {
        g.Limit = TkxResizeLimit::OnlyShrink;
        t.chop(1);
    } else if (t.endsWith(u'<')) {
        g.Limit = TkxResizeLimit::OnlyEnlarge;
        t.chop(1);
    }
    // A size: digits only (no sign, no spaces), 1 to 5000.
    const auto size = [](QStringView digits, float& into) {
        if (digits.isEmpty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        const int value = digits.toInt();
        into = float(value);
        return value >= 1 && value <= 5000;
    };
    if (t.endsWith(u'%')) {
        t.chop(1);
        bool ok = false;
        const double percent = t.toDouble(&ok);
        if (!ok || t.contains(u' ') || !(percent >= 1 && percent <= 1000))
            return std::nullopt;
        g.Mode = TkxResizeMode::Percent;
        g.Percent = float(percent);
        return g;
    }
    const bool cover = t.endsWith(u'^');
    if (cover)
        t.chop(1);
    const qsizetype x = t.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (x < 0) {
        if (cover || !size(t, g.Width))
            return std::nullopt;
        g.Mode = TkxResizeMode::Width;
        return g;
    }
    const QStringView w = QStringView(t).left(x), h = QStringView(t).mid(x + 1);
    if (!w.isEmpty() && !h.isEmpty()) {
        if (!size(w, g.Width) || !size(h, g.Height))
            return std::nullopt;
        g.Mode = cover ? TkxResizeMode::Cover : TkxResizeMode::Fit;
        return g;
    }
    if (cover)
        return std::nullopt;
    if (!w.isEmpty() && size(w, g.Width)) {
        g.Mode = TkxResizeMode::Width;
        return g;
    }
    if (!h.isEmpty() && size(h, g.Height)) {
        g.Mode = TkxResizeMode::Height;
        return g;
    }
    return std::nullopt;
}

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

bool ReadFileList(const QString& file, bool nul, QStringList& paths, QString* error)
{
    const auto refuse = [&](const QString& reason) {
        if (error)
            *error = BatchText::tr("%1: cannot read the list (%2)").arg(file, reason);
        return false;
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
    return true;
}

std::optional<qint64> ParseMemorySize(const QString& text)
{
    QString t = text.trimmed().toUpper();
    // "4G", "4GB", "4GiB" and "4 G" all mean 4 × 2^30: memory is counted in powers of two.
    if (t.endsWith(QLatin1String("IB")))
        t.chop(2);
    else if (t.endsWith(u'B') && t.size() > 1 && !t[t.size() - 2].isDigit())
        t.chop(1);
    int shift = 0;
    if (!t.isEmpty() && QStringLiteral("KMGT").contains(t.back())) {
        shift = 10 * (int(QStringLiteral("KMGT").indexOf(t.back())) + 1);
        t.chop(1);
    } else if (t.endsWith(u'B')) {
        t.chop(1);
    }
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    if (!ok || !(value > 0))
        return std::nullopt;
    const double bytes = std::ldexp(value, shift);
    if (bytes < double(16LL << 20) || bytes > double(1LL << 50))
        return std::nullopt;
    return qint64(bytes);
}

std::optional<std::pair<int, int>> ParseShare(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    bool okK = false, okN = false;
    const int k = parts[0].toInt(&okK), n = parts[1].toInt(&okN);
    if (!okK || !okN || n < 1 || n > 100000 || k < 1 || k > n)
        return std::nullopt;
    return std::make_pair(k, n);
}

TkxBatchRequest ParseBatchArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        BatchText::tr("Writes a processed copy of every picture: the styles and watermarks of a "
                      "look file, saved under new names (a taken name is left alone unless --if-exists "
                      "says otherwise) with the pictures' EXIF, IPTC and XMP metadata."));
    parser.addPositionalArgument(
        BatchText::tr("INPUT"),
        BatchText::tr("Picture files, or folders (their pictures, by name; their subfolders' "
                      "too with --recursive)."),
        BatchText::tr("INPUT..."));
    // The descriptions and value names are shown by --help only; the option names stay.
    const auto option = [&](QStringList names, const QString& help,
                            const QString& value = QString()) {
        parser.addOption(value.isEmpty() ? QCommandLineOption(names, help)
                                         : QCommandLineOption(names, help, value));
    };
    option({"s", "settings"},
           BatchText::tr("Look file to apply (default: all styles off, no watermarks)."),
           BatchText::tr("FILE"));
    option({"o", "output"}, BatchText::tr("Destination folder, created with its parents."),
           BatchText::tr("DIR"));
    option({"same-folder"}, BatchText::tr("Write each output into its own source's folder."));
    option({"prefix"}, BatchText::tr("Text put before each output name."),
           BatchText::tr("TEXT"));
    option({"suffix"}, BatchText::tr("Text put after each output name."),
           BatchText::tr("TEXT"));
    option({"n", "naming"},
           BatchText::tr(
               "original (the source's name), index (the position in the list, from 0) or date "
               "(the file's modification time). Default: original."),
           BatchText::tr("NAMING"));
    option({"date-format"},
           BatchText::tr("Qt date-time pattern for date names (default: yyyy-MM-dd hh-mm-ss)."),
           BatchText::tr("PATTERN"));
    option({"name"},
           BatchText::tr(
               "Name outputs from a template: {name}, {folder}, {n} or {n:3} (position, from 0), "
               "{date:PATTERN} (file date), {exif:Tag} or {exif:Tag:PATTERN}, {width}, {height}."),
           BatchText::tr("TEMPLATE"));
    option({"if-exists"},
           BatchText::tr(
               "When an output's name is taken: rename (the next free name, the default), skip, "
               "or overwrite (replaced atomically; a source picture never is)."),
           BatchText::tr("POLICY"));
    option({"r", "recursive"},
           BatchText::tr(
               "Walk the subfolders of input folders; outputs keep the folder structure under "
               "the destination."));
    option({"files-from"},
           BatchText::tr("Read input paths from FILE, one per line (\"-\": standard input)."),
           BatchText::tr("FILE"));
    option({"0", "null"}, BatchText::tr("The --files-from list is separated by NUL characters."));
    option({"shard"},
           BatchText::tr(
               "Process only the K-th of N shares of the inputs (1 <= K <= N); index names keep "
               "their positions in the whole list."),
           QStringLiteral("K/N"));
    option({"dry-run"},
           BatchText::tr("Print each input and the output name it would get; write nothing."));
    option({"report"},
           BatchText::tr(
               "Write one JSON object per picture per line to FILE (\"-\": standard output), "
               "made when the run ends; a file that is there is replaced only with --if-exists "
               "overwrite."),
           BatchText::tr("FILE"));
    option({"f", "format"}, BatchText::tr("%1 (default: jpeg).").arg(OutputFormatNames()),
           BatchText::tr("FORMAT"));
    option({"q", "quality"},
           BatchText::tr("%1 quality, 0 to 100 (default: 80).")
               .arg(OutputFormatCaptions(TkxFormatOption::Quality)),
           QStringLiteral("N"));
    option(
        {"progressive"},
        BatchText::tr("Progressive %1.").arg(OutputFormatCaptions(TkxFormatOption::Progressive)));
    option({"chroma"},
           BatchText::tr(
               "%1 colour resolution: 420 (halved, the default) or 444 (full: graphics, text).")
               .arg(OutputFormatCaptions(TkxFormatOption::Chroma)),
           QStringLiteral("420|444"));
    option({"lossless"},
           BatchText::tr("Lossless %1.").arg(OutputFormatCaptions(TkxFormatOption::Lossless)));
    option({"colour-profile"},
           BatchText::tr(
               "The outputs' colours: srgb (the default, for the web), display-p3 (converted "
               "into Display P3), or keep (each source's own space, a CMYK one excepted); the "
               "last two embed their profile."),
           QStringLiteral("srgb|display-p3|keep"));
    option(
        {"embed-profile"},
        BatchText::tr("Embed the compact sRGB profile in sRGB outputs too (not in BMP or GIF)."));
    option({"metadata"},
           BatchText::tr(
               "What the outputs keep of their sources' EXIF, IPTC, XMP and comment: all (the "
               "default), rights (creator, copyright, credit, source, usage terms and contact; no "
               "camera, no place, no comment) or none."),
           QStringLiteral("all|rights|none"));
    option({"no-metadata"}, BatchText::tr("The same as --metadata none."));
    option({"strip-gps"},
           BatchText::tr(
               "Leave the coordinates out of the metadata copied into the outputs: the EXIF GPS "
               "tags, every XMP property that holds GPS coordinates (the IPTC Extension "
               "locations' included) and a maker note's position."));
    option({"strip-location"},
           BatchText::tr(
               "Leave the coordinates and the place names out of the metadata copied into the "
               "outputs: --strip-gps, and the IPTC city, sub-location, province or state and "
               "country with their XMP twins and the IPTC Extension locations."));
    option({"j", "jobs"},
           BatchText::tr("Pictures rendered in parallel (default: the number of processors)."),
           QStringLiteral("N"));
    option({"save-settings"},
           BatchText::tr("Write the look (as loaded, or the untouched one) to FILE and exit."),
           BatchText::tr("FILE"));
    option({"describe"}, BatchText::tr("Print the look in readable form and exit."));
    option({"quiet"}, BatchText::tr("No progress display."));
    option({"max-megapixels"},
           BatchText::tr("Refuse pictures larger than N megapixels (default: 1000)."),
           QStringLiteral("N"));
    option(
        {"memory-limit"},
        BatchText::tr("Memory the pictures being rendered may take together, such as 800M or 4G: a "
                      "picture that does not fit beside the others waits for them (default: three "
                      "quarters of the memory available)."),
        BatchText::tr("SIZE"));
    // Building a look without the window: on top of the loaded one, for a run or for
    // --save-settings.
    option({"style"},
           BatchText::tr(
               "Switch a style on with its settings (background, resize, mask, shape, bevel, "
               "shadow, glow, reflection; repeat or separate by commas)."),
           BatchText::tr("NAME"));
    option({"style-percent"},
           BatchText::tr("Size the bevel, shadow, glow and reflection that are on by the "
                         "picture's short edge (bevel 1 %, shadow 1 % away and 2 % soft, glow 2 %, "
                         "reflection offset 0 %; a look's own percentages stay), so that one look "
                         "suits small and large pictures alike."));
    option(
        {"text"},
        BatchText::tr("Add a text watermark (macros such as %filename% or %EXIF_Model% expand per "
                      "picture; repeatable)."),
        BatchText::tr("TEXT"));
    option({"resize"},
           BatchText::tr(
               "Switch Resize on, keeping proportions: W or Wx (width), xH (height), WxH (fit "
               "within), WxH^ (cover), N% (scale); a final > only shrinks, < only enlarges."),
           BatchText::tr("GEOMETRY"));
    option({"text-size"},
           BatchText::tr(
               "Size of the added text watermarks: pixels, 6 to 256, or N% of the picture's short "
               "edge, 0.1% to 100%."),
           QStringLiteral("N|N%"));
    option({"logo"}, BatchText::tr("Add a picture watermark (repeatable)."),
           BatchText::tr("FILE"));
    option(
        {"logo-size"},
        BatchText::tr("Long side of the added picture watermarks: pixels, 1 to 10000, or N% of the "
                      "picture's short edge, 1% to 100% (default: the logo's own size, scaled)."),
        QStringLiteral("N|N%"));
    option({"anchor"},
           BatchText::tr(
               "Where the added watermarks go: top-left, top, top-right, left, center, right, "
               "bottom-left, bottom or bottom-right."),
           BatchText::tr("POSITION"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    if (!parser.parse(arguments))
        Usage(parser.errorText());
    TkxBatchRequest request;
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.What = TkxBatchRequest::Action::Help;
        // The program's name, not the path it was started by. The usage line names the path as
        // the parser does, in words that may be translated: the path is looked for, not the words.
        request.HelpText = parser.helpText();
        const QString path = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                          : QStringLiteral("<executable_name>");
        // The path stands as a word of the first line.
        QString& text = request.HelpText;
        qsizetype usageEnd = text.indexOf(u'\n');
        if (usageEnd < 0)
            usageEnd = text.size();
        for (qsizetype at = path.isEmpty() ? -1 : text.indexOf(path);
             at >= 0 && at + path.size() <= usageEnd; at = text.indexOf(path, at + 1)) {
            const qsizetype end = at + path.size();
            if ((at == 0 || text[at - 1] == u' ') && (end == usageEnd || text[end] == u' ')) {
                text.replace(at, path.size(), QString::fromLatin1(kProgram));
                break;
            }
        }
        return request;
    }
    if (parser.isSet(version)) {
        request.What = TkxBatchRequest::Action::Version;
        return request;
    }

    if (parser.isSet(QStringLiteral("memory-limit"))) {
        const auto bytes = ParseMemorySize(parser.value(QStringLiteral("memory-limit")));
        if (!bytes)
            Usage(BatchText::tr("--memory-limit takes a size such as 512M, 4G or 1.5G (at least "
                                "16M), not \"%1\"")
                      .arg(parser.value(QStringLiteral("memory-limit"))));
        request.Options.MemoryLimit = *bytes;
    }
    if (parser.isSet(QStringLiteral("max-megapixels")))
        request.MaxPixels =
            1'000'000LL * IntegerOption(parser, QStringLiteral("max-megapixels"), 1, 1'000'000);
    request.LookFile = parser.value(QStringLiteral("settings"));
    for (const QString& names : parser.values(QStringLiteral("style"))) {
        for (const QString& name : names.split(u',', Qt::SkipEmptyParts)) {
            const auto* at = std::find_if(
                std::begin(kStyleNames), std::end(kStyleNames), [&](const char* known) {
                    return name.trimmed().compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
                });
            if (at == std::end(kStyleNames))
                Usage(BatchText::tr("--style takes background, resize, mask, shape, bevel, "
                                    "shadow, glow or reflection, not \"%1\"")
                          .arg(name));
            request.Styles.push_back(int(at - std::begin(kStyleNames)));
        }
    }
    request.StylePercent = parser.isSet(QStringLiteral("style-percent"));
    if (parser.isSet(QStringLiteral("anchor")))
        request.Anchor = AnchorOption(parser.value(QStringLiteral("anchor")));
    if (parser.isSet(QStringLiteral("resize"))) {
        request.Resize = ParseResizeGeometry(parser.value(QStringLiteral("resize")));
        if (!request.Resize)
            Usage(BatchText::tr("--resize takes W, Wx, xH, WxH, WxH^ (sizes 1 to 5000) or N% "
                                "(1 to 1000), optionally followed by > or <, not \"%1\"")
                      .arg(parser.value(QStringLiteral("resize"))));
    }
    if (parser.isSet(QStringLiteral("text-size")))
        request.TextSize = SizeOption(parser, QStringLiteral("text-size"), 6, 256, 0.1f, 100);
    if (parser.isSet(QStringLiteral("logo-size")))
        request.LogoSize = SizeOption(parser, QStringLiteral("logo-size"), 1, 10000, 1, 100);
    request.Texts = parser.values(QStringLiteral("text"));
    request.Logos = parser.values(QStringLiteral("logo"));
    request.Describe = parser.isSet(QStringLiteral("describe"));
    request.SaveSettings = parser.value(QStringLiteral("save-settings"));
    request.DryRun = parser.isSet(QStringLiteral("dry-run"));
    if (request.Describe || parser.isSet(QStringLiteral("save-settings"))) {
        request.What = TkxBatchRequest::Action::Look;
        return request;
    }

    TkxBatchOptions& options = request.Options;
    const bool output = parser.isSet(QStringLiteral("output"));
    options.SameFolder = parser.isSet(QStringLiteral("same-folder"));
    if (output && options.SameFolder)
        Usage(BatchText::tr("--output and --same-folder exclude each other"));
    options.DestFolder = parser.value(QStringLiteral("output"));
    options.Prefix = parser.value(QStringLiteral("prefix"));
    options.Suffix = parser.value(QStringLiteral("suffix"));
    if (parser.isSet(QStringLiteral("naming")))
        options.Naming = NamingOption(parser.value(QStringLiteral("naming")));
    if (parser.isSet(QStringLiteral("name"))) {
        if (parser.isSet(QStringLiteral("naming")))
            Usage(BatchText::tr("--name and --naming exclude each other"));
        options.Naming = TkxNaming::Template;
        options.NameTemplate = parser.value(QStringLiteral("name"));
        const QString problem = CheckNameTemplate(options.NameTemplate);
        if (!problem.isEmpty())
            Usage(QStringLiteral("--name: %1").arg(problem));
    }
    if (parser.isSet(QStringLiteral("if-exists"))) {
        const QString policy = parser.value(QStringLiteral("if-exists")).toLower();
        if (policy == QLatin1String("rename"))
            options.IfExists = TkxIfExists::Rename;
        else if (policy == QLatin1String("skip"))
            options.IfExists = TkxIfExists::Skip;
        else if (policy == QLatin1String("overwrite"))
            options.IfExists = TkxIfExists::Overwrite;
        else
            Usage(BatchText::tr("--if-exists takes rename, skip or overwrite, not \"%1\"")
                      .arg(parser.value(QStringLiteral("if-exists"))));
    }
    request.Recursive = parser.isSet(QStringLiteral("recursive"));
    request.FilesFrom = parser.value(QStringLiteral("files-from"));
    request.NulSeparated = parser.isSet(QStringLiteral("null"));
    if (request.NulSeparated && request.FilesFrom.isEmpty())
        Usage(BatchText::tr("-0 goes with --files-from"));
    if (parser.isSet(QStringLiteral("shard"))) {
        const auto share = ParseShare(parser.value(QStringLiteral("shard")));
        if (!share)
            Usage(BatchText::tr("--shard takes K/N with 1 <= K <= N, not \"%1\"")
                      .arg(parser.value(QStringLiteral("shard"))));
        request.Share = share->first - 1;
        request.Shares = share->second;
    }
    request.Report = parser.value(QStringLiteral("report"));
    if (parser.isSet(QStringLiteral("date-format")))
        options.DateFormat = parser.value(QStringLiteral("date-format"));
    if (parser.isSet(QStringLiteral("format")))
        options.Format = FormatOption(parser.value(QStringLiteral("format")));
    if (parser.isSet(QStringLiteral("quality")))
        options.Quality = IntegerOption(parser, QStringLiteral("quality"), 0, 100);
    options.Progressive = parser.isSet(QStringLiteral("progressive"));
    options.Lossless = parser.isSet(QStringLiteral("lossless"));
    if (parser.isSet(QStringLiteral("chroma"))) {
        const QString chroma = parser.value(QStringLiteral("chroma"));
        if (chroma != QLatin1String("420") && chroma != QLatin1String("444"))
            Usage(BatchText::tr("--chroma takes 420 or 444, not \"%1\"").arg(chroma));
        options.Chroma444 = chroma == QLatin1String("444");
    }
    if (parser.isSet(QStringLiteral("colour-profile"))) {
        const QString colour = parser.value(QStringLiteral("colour-profile"));
        if (colour == QLatin1String("srgb"))
            options.ColourProfile = TkxColourProfile::Srgb;
        else if (colour == QLatin1String("display-p3"))
            options.ColourProfile = TkxColourProfile::DisplayP3;
        else if (colour == QLatin1String("keep"))
            options.ColourProfile = TkxColourProfile::Keep;
        else
            Usage(BatchText::tr("--colour-profile takes srgb, display-p3 or keep, not \"%1\"")
                      .arg(colour));
    }
    options.EmbedProfile = parser.isSet(QStringLiteral("embed-profile"));
    if (parser.isSet(QStringLiteral("metadata"))) {
        const QString scope = parser.value(QStringLiteral("metadata"));
        if (scope.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
            options.Metadata = TkxMetadataScope::All;
        else if (scope.compare(QLatin1String("rights"), Qt::CaseInsensitive) == 0)
            options.Metadata = TkxMetadataScope::Rights;
        else if (scope.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            options.Metadata = TkxMetadataScope::None;
        else
            Usage(BatchText::tr("--metadata takes all, rights or none, not \"%1\"").arg(scope));
        if (parser.isSet(QStringLiteral("no-metadata")) &&
            options.Metadata != TkxMetadataScope::None)
            Usage(BatchText::tr("--no-metadata and --metadata %1 exclude each other").arg(scope));
    } else if (parser.isSet(QStringLiteral("no-metadata"))) {
        options.Metadata = TkxMetadataScope::None;
    }
    // Leaving out the place names leaves out the coordinates too: they say the same, exactly.
    options.Location = parser.isSet(QStringLiteral("strip-location"))
                           ? TkxLocationPolicy::StripLocation
                       : parser.isSet(QStringLiteral("strip-gps")) ? TkxLocationPolicy::StripGps
                                                                   : TkxLocationPolicy::Keep;
    request.Jobs = std::max(1, QThread::idealThreadCount());
    if (parser.isSet(QStringLiteral("jobs")))
        request.Jobs = IntegerOption(parser, QStringLiteral("jobs"), 1, 256);
    // What to read comes before where to write: the first thing missing is named first.
    request.Inputs = parser.positionalArguments();
    if (request.Inputs.isEmpty() && request.FilesFrom.isEmpty())
        Usage(BatchText::tr("no input pictures"));
    const QString invalid = ValidateBatchOptions(options);
    if (!invalid.isEmpty())
        Usage(invalid);
    request.Quiet = parser.isSet(QStringLiteral("quiet"));
    return request;
}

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
    if (request.What == TkxBatchRequest::Action::Look) {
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
            const QString styles = on == 1 ? BatchText::tr("%1 style on").arg(on)
                                           : BatchText::tr("%1 styles on").arg(on);
            const QString marks = watermarks == 1 ? BatchText::tr("%1 watermark").arg(watermarks)
                                                  : BatchText::tr("%1 watermarks").arg(watermarks);
            Say(err, request.DryRun ? BatchText::tr("would write the look to %1 (%2, %3)")
                                          .arg(request.SaveSettings, styles, marks)
                                    : BatchText::tr("wrote the look to %1 (%2, %3)")
                                          .arg(request.SaveSettings, styles, marks));
        }
        return kBatchExitOk;
    }

    QStringList given = request.Inputs;
    if (!request.FilesFrom.isEmpty()) {
        QString error;
        if (!ReadFileList(request.FilesFrom, request.NulSeparated, given, &error)) {
            Say(err, error);
            return kBatchExitUsage;
        }
    }
    const TkxBatchInputs inputs = ExpandBatchInputs(given, request.Recursive);
    // Nothing inside a folder is skipped without a word: each entry that could not be taken is
    // named, and the run cannot end as if everything had been written.
    for (const QString& problem : inputs.Problems)
        Say(err, problem);
    const QStringList& files = inputs.Files;
    if (files.isEmpty()) {
        Say(err, BatchText::tr("the input folders hold no pictures"));
        return kBatchExitFailures;
    }
    // Positions are those of the whole list, whichever share this run takes.
    std::vector<TkxBatchPicture> pictures(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        TkxBatchPicture& picture = pictures[std::size_t(i)];
        picture.FileName = files[i];
        picture.Position = int(i);
        picture.SubFolder = inputs.SubFolders.value(i);
    }

    // The report is made sure of before any picture is touched; every file the run reads is
    // safe from it.
    RunReport report;
    {
        QStringList read = files;
        read << request.LookFile << request.FilesFrom << request.Logos;
        const QString refused = report.Open(
            request.Report, console.Out, request.Options.IfExists == TkxIfExists::Overwrite, read,
            request.DryRun || request.Options.SameFolder ? QString() : request.Options.DestFolder);
        if (!refused.isEmpty()) {
            Say(err, refused);
            return kBatchExitUsage;
        }
    }

    TkxBatchGenerator generator(request.Options);
    generator.SetShare(request.Share, request.Shares);

    if (request.DryRun) {
        int failed = 0;
        for (const TkxBatchResult& planned : generator.Plan(pictures)) {
            // The status words are those of the report, which scripts read: not translated.
            QString line = QStringLiteral("%1 -> %2").arg(planned.Source, planned.Output);
            QString status = QStringLiteral("planned");
            if (planned.Result == TkxBatchResult::Status::Skipped) {
                line = BatchText::tr("%1 -> %2 (already there: skipped)")
                           .arg(planned.Source, planned.Output);
                status = QStringLiteral("skipped");
            } else if (planned.Result == TkxBatchResult::Status::Failed) {
                line = planned.Message;
                status = QStringLiteral("failed");
                ++failed;
            } else if (planned.Replaces) {
                line = BatchText::tr("%1 -> %2 (replaces the file there)")
                           .arg(planned.Source, planned.Output);
            }
            console.Out << stampora::PrintableText(line) << '\n';
            if (const QString warning = report.Add(planned, status); !warning.isEmpty())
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

    ProgressLine progress(err, console.Terminal && !request.Quiet);
    generator.OnProgress = [&](const TkxBatchResult& result, int done, int total) {
        if (const QString warning = report.Add(result, StatusName(result.Result));
            !warning.isEmpty())
            progress.Print(QStringLiteral("%1: %2").arg(kProgram, warning));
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
        progress.Draw(done, total);
    };
    progress.Draw(0, int(files.size()) / std::max(1, request.Shares));

    gRunning.store(&generator);
    const auto oldInt = std::signal(SIGINT, OnInterrupt);
    const auto oldTerm = std::signal(SIGTERM, OnInterrupt);
    const TkxBatchRun run =
        generator.Run(pictures, look.Styles(), look.Watermarks(), request.Jobs);
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    gRunning.store(nullptr);
    progress.Clear();

    if (!run.Error.isEmpty()) {
        Say(err, run.Error);
        return kBatchExitFailures;
    }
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
