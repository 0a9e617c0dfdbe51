#include "batch_cli.h"

#include "batch_cli_parts.h"
#include "kx_formats.h"
#include "name_template.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace batch_cli;

[[noreturn]] void batch_cli::Usage(const QString& message)
{
    throw UsageError(message.toStdString());
}

namespace {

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

const char* const kAnchorNames[] = {"top-left", "top",         "top-right", "left",        "center",
                                    "right",    "bottom-left", "bottom",    "bottom-right"};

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

} // namespace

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
