/*
 * Turns the batch command line into a TkxBatchRequest, and stops at the first bad option by
 * throwing UsageError through Usage. ParseBatchArguments registers the options and parses them. It
 * answers help or version at once; otherwise it fills the request in a fixed order: limits, then
 * look, then naming, inputs, format, metadata and run. The later steps are skipped when the run
 * only describes or saves the look. Each Parse helper reads its own options from the one shared
 * parser into the request or its Options. The free parsers for resize geometry, memory size and
 * shard return nothing on bad text, so their callers word the message.
 */
#include "batch_cli.h"
#include "batch_cli_parts.h"
#include "formats.h"
#include "name_template.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>

using namespace batch_cli;

// Usage always throws, so helpers that call it at their end, such as NamingOption, FormatOption
// and AnchorOption, need no return statement on the failing path.
[[noreturn]] void batch_cli::Usage(const QString& message)
{
    throw UsageError(message.toStdString());
}

namespace {

// Reads the option as a base-ten integer and accepts it only inside the inclusive range min to
// max; text that is not a whole number, such as "8.5", fails the conversion and gets the same
// message.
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

// A word an option takes, and what it stands for.
template <typename T> struct Choice {
    const char* Word;
    T Value;
};

// The words are lower case, and NamingOption and the --if-exists check lower the user's text
// before the case-sensitive match, so "Index" or "SKIP" are accepted.
constexpr Choice<TkxNaming> kNamings[] = {{"original", TkxNaming::OriginalName},
                                          {"index", TkxNaming::ImageIndex},
                                          {"date", TkxNaming::Date}};
constexpr Choice<TkxIfExists> kIfExists[] = {{"rename", TkxIfExists::Rename},
                                             {"skip", TkxIfExists::Skip},
                                             {"overwrite", TkxIfExists::Overwrite}};
// ParseFormat passes its text unchanged and case-sensitively, so only the exact lower-case words
// here match: "SRGB" is rejected.
constexpr Choice<TkxColourProfile> kColourProfiles[] = {{"srgb", TkxColourProfile::Srgb},
                                                        {"display-p3", TkxColourProfile::DisplayP3},
                                                        {"keep", TkxColourProfile::Keep}};
constexpr Choice<TkxMetadataScope> kMetadataScopes[] = {{"all", TkxMetadataScope::All},
                                                        {"rights", TkxMetadataScope::Rights},
                                                        {"none", TkxMetadataScope::None}};

// What a word stands for among the choices; nothing for a word that is none of them.
template <typename T, std::size_t N>
std::optional<T> Chosen(const QString& word, const Choice<T> (&choices)[N],
                        Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    // A linear scan that returns the first word matching under the given sensitivity.
    for (const Choice<T>& choice : choices) {
        if (word.compare(QLatin1String(choice.Word), sensitivity) == 0)
            return choice.Value;
    }
    return std::nullopt;
}

TkxNaming NamingOption(const QString& text)
{
    if (const std::optional<TkxNaming> naming = Chosen(text.toLower(), kNamings))
        return *naming;
    Usage(BatchText::tr("--naming takes original, index or date, not \"%1\"").arg(text));
}

TkxOutputFormat FormatOption(const QString& text)
{
    // A non-null entry means the text named a known output format; its Id is what the options
    // keep.
    if (const TkxFormatInfo* format = FindOutputFormat(text))
        return format->Id;
    Usage(BatchText::tr("--format takes %1, not \"%2\"").arg(OutputFormatNames(), text));
}

// "24" or "4%": pixels from pxMin to pxMax, or a percentage of the short edge from pcMin to pcMax.
TkxSizeOption SizeOption(const QCommandLineParser& parser, const QString& name, float pxMin,
                         float pxMax, float pcMin, float pcMax)
{
    // Example "4%": the trailing % sets Percent and is chopped, and 4 is checked against pcMin to
    // pcMax. "24" is checked against pxMin to pxMax instead.
    QString text = parser.value(name).trimmed();
    TkxSizeOption size;
    size.Percent = text.endsWith(u'%');
    if (size.Percent)
        text.chop(1);
    bool ok = false;
    // Trimmed again so "4 %" works once the % is chopped.
    size.Value = text.trimmed().toFloat(&ok);
    const float min = size.Percent ? pcMin : pxMin, max = size.Percent ? pcMax : pxMax;
    // The negated form also rejects a NaN, since every comparison with NaN is false.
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

// The position in this table is the anchor number that AnchorOption returns, row by row: top-left
// is 0, center 4, bottom-right 8.
const char* const kAnchorNames[] = {"top-left", "top",         "top-right", "left",        "center",
                                    "right",    "bottom-left", "bottom",    "bottom-right"};

// The position in this table is the number ParseStyles stores for a style, for example shadow is
// 5.
const char* const kStyleNames[] = {"background", "resize", "mask", "shape",
                                   "bevel",      "shadow", "glow", "reflection"};

int AnchorOption(const QString& text)
{
    // The bound 9 is the size of kAnchorNames; the match ignores case.
    for (int i = 0; i < 9; ++i) {
        if (text.compare(QLatin1String(kAnchorNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    Usage(BatchText::tr("--anchor takes top-left, top, top-right, left, center, right, "
                        "bottom-left, bottom or bottom-right, not \"%1\"")
              .arg(text));
}

} // namespace

// Suffixes are peeled from the end in a fixed order: > or < first, then %, then ^, so "50%>" is a
// percentage that only shrinks. Example "800x600^" gives Cover 800 by 600, "800x600>" gives Fit
// limited to shrinking, "800" or "800x" gives Width, "x600" gives Height.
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
        // At most five characters, so toInt cannot overflow before the 1 to 5000 range check. The
        // value is written into the field even when it is out of range, but the caller then
        // returns nothing.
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
        // The space check rejects "50 %", which would otherwise be accepted, and the negated range
        // test also rejects NaN.
        if (!ok || t.contains(u' ') || !(percent >= 1 && percent <= 1000))
            return std::nullopt;
        g.Mode = TkxResizeMode::Percent;
        g.Percent = float(percent);
        return g;
    }
    const bool cover = t.endsWith(u'^');
    if (cover)
        t.chop(1);
    // The first x or X splits width from height, so "800X600" works like "800x600".
    const qsizetype x = t.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (x < 0) {
        if (cover || !size(t, g.Width))
            return std::nullopt;
        g.Mode = TkxResizeMode::Width;
        return g;
    }
    const QStringView w = QStringView(t).left(x), h = QStringView(t).mid(x + 1);
    // With both sides given, ^ selects Cover and its absence selects Fit.
    if (!w.isEmpty() && !h.isEmpty()) {
        if (!size(w, g.Width) || !size(h, g.Height))
            return std::nullopt;
        g.Mode = cover ? TkxResizeMode::Cover : TkxResizeMode::Fit;
        return g;
    }
    // Cover needs both a width and a height, so "800x^" and "x600^" are rejected.
    if (cover)
        return std::nullopt;
    // Only one side is present here; "x" alone leaves both empty and falls through to nothing.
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

// Example "1.5GB": upper-cased, the B follows the letter G so it is chopped, G gives a shift of
// 30, and 1.5 × 2^30 = 1610612736 bytes. In "512B" the B follows a digit, so it stays at first and
// is removed later as a plain byte unit, giving 512 bytes. That is under the minimum, so it fails.
std::optional<qint64> ParseMemorySize(const QString& text)
{
    QString t = text.trimmed().toUpper();
    // "4G", "4GB", "4GiB" and "4 G" all mean 4 × 2^30: memory is counted in powers of two.
    if (t.endsWith(QLatin1String("IB")))
        t.chop(2);
    else if (t.endsWith(u'B') && t.size() > 1 && !t[t.size() - 2].isDigit())
        t.chop(1);
    int shift = 0;
    // The shift is 10 times the letter's position plus one: K is 10, M 20, G 30, T 40.
    if (!t.isEmpty() && QStringLiteral("KMGT").contains(t.back())) {
        shift = 10 * (int(QStringLiteral("KMGT").indexOf(t.back())) + 1);
        t.chop(1);
    } else if (t.endsWith(u'B')) {
        t.chop(1);
    }
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    // Rejects zero, negatives and NaN.
    if (!ok || !(value > 0))
        return std::nullopt;
    const double bytes = std::ldexp(value, shift);
    // Accepts 16 MiB (16777216 bytes) up to 2^50 bytes, both inclusive.
    if (bytes < double(16LL << 20) || bytes > double(1LL << 50))
        return std::nullopt;
    // A fractional byte count is truncated toward zero.
    return qint64(bytes);
}

// Example "3/8" gives the pair (3, 8); K is one-based and may not exceed N. Text with no slash or
// more than one slash, or with N over 100000, gives nothing.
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

namespace {

// The limits of what the pictures may take.
void ParseLimits(const QCommandLineParser& parser, TkxBatchRequest& request)
{
    // When the option is absent the limit in Options is left as it was.
    if (parser.isSet(QStringLiteral("memory-limit"))) {
        const auto bytes = ParseMemorySize(parser.value(QStringLiteral("memory-limit")));
        if (!bytes)
            Usage(BatchText::tr("--memory-limit takes a size such as 512M, 4G or 1.5G (at least "
                                "16M), not \"%1\"")
                      .arg(parser.value(QStringLiteral("memory-limit"))));
        request.Options.MemoryLimit = *bytes;
    }
    // The product is computed in long long, so the largest value, one million megapixels, does not
    // overflow an int.
    if (parser.isSet(QStringLiteral("max-megapixels")))
        request.MaxPixels =
            1'000'000LL * IntegerOption(parser, QStringLiteral("max-megapixels"), 1, 1'000'000);
}

// The styles --style names, by their positions in the chain.
void ParseStyles(const QCommandLineParser& parser, TkxBatchRequest& request)
{
    // --style may be repeated and each value may list several names separated by commas. Empty
    // items are skipped, the order is kept and repeats are kept, so "mask,,shadow" adds 2 then 5.
    for (const QString& names : parser.values(QStringLiteral("style"))) {
        for (const QString& name : names.split(u',', Qt::SkipEmptyParts)) {
            const auto* at = std::find_if(
                std::begin(kStyleNames), std::end(kStyleNames), [&](const char* known) {
                    // Names are trimmed before matching, but the error message quotes the name
                    // untrimmed.
                    return name.trimmed().compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
                });
            if (at == std::end(kStyleNames))
                Usage(BatchText::tr("--style takes background, resize, mask, shape, bevel, "
                                    "shadow, glow or reflection, not \"%1\"")
                          .arg(name));
            request.Styles.push_back(int(at - std::begin(kStyleNames)));
        }
    }
}

// The look file, and what the command line adds to the look.
void ParseLook(const QCommandLineParser& parser, TkxBatchRequest& request)
{
    request.LookFile = parser.value(QStringLiteral("settings"));
    ParseStyles(parser, request);
    // A plain flag; it takes no value.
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
}

// Where the outputs go and how they are named.
void ParseNaming(const QCommandLineParser& parser, TkxBatchOptions& options)
{
    // The two destinations are checked against each other before either is used.
    const bool output = parser.isSet(QStringLiteral("output"));
    options.SameFolder = parser.isSet(QStringLiteral("same-folder"));
    if (output && options.SameFolder)
        Usage(BatchText::tr("--output and --same-folder exclude each other"));
    options.DestFolder = parser.value(QStringLiteral("output"));
    options.Prefix = parser.value(QStringLiteral("prefix"));
    options.Suffix = parser.value(QStringLiteral("suffix"));
    // A bad --naming word is reported before the clash with --name, because it is parsed first.
    if (parser.isSet(QStringLiteral("naming")))
        options.Naming = NamingOption(parser.value(QStringLiteral("naming")));
    if (parser.isSet(QStringLiteral("name"))) {
        if (parser.isSet(QStringLiteral("naming")))
            Usage(BatchText::tr("--name and --naming exclude each other"));
        // A template overrides any other naming, and the template is checked at once.
        options.Naming = TkxNaming::Template;
        options.NameTemplate = parser.value(QStringLiteral("name"));
        const QString problem = CheckNameTemplate(options.NameTemplate);
        // A non-empty result from CheckNameTemplate is the problem to report.
        if (!problem.isEmpty())
            Usage(QStringLiteral("--name: %1").arg(problem));
    }
    if (parser.isSet(QStringLiteral("if-exists"))) {
        const std::optional<TkxIfExists> policy =
            Chosen(parser.value(QStringLiteral("if-exists")).toLower(), kIfExists);
        if (!policy)
            Usage(BatchText::tr("--if-exists takes rename, skip or overwrite, not \"%1\"")
                      .arg(parser.value(QStringLiteral("if-exists"))));
        options.IfExists = *policy;
    }
    if (parser.isSet(QStringLiteral("date-format")))
        options.DateFormat = parser.value(QStringLiteral("date-format"));
}

// Where the inputs come from, the share of them this run takes, and where its report goes.
void ParseInputs(const QCommandLineParser& parser, TkxBatchRequest& request)
{
    request.Recursive = parser.isSet(QStringLiteral("recursive"));
    request.FilesFrom = parser.value(QStringLiteral("files-from"));
    request.NulSeparated = parser.isSet(QStringLiteral("null"));
    // The check looks at the --files-from value, so an empty --files-from value still counts as
    // missing.
    if (request.NulSeparated && request.FilesFrom.isEmpty())
        Usage(BatchText::tr("-0 goes with --files-from"));
    if (parser.isSet(QStringLiteral("shard"))) {
        const auto share = ParseShare(parser.value(QStringLiteral("shard")));
        if (!share)
            Usage(BatchText::tr("--shard takes K/N with 1 <= K <= N, not \"%1\"")
                      .arg(parser.value(QStringLiteral("shard"))));
        // The share is kept zero-based: "3/8" becomes Share 2 of 8 Shares.
        request.Share = share->first - 1;
        request.Shares = share->second;
    }
    request.Report = parser.value(QStringLiteral("report"));
}

// The format and its settings, and the outputs' colours.
void ParseFormat(const QCommandLineParser& parser, TkxBatchOptions& options)
{
    if (parser.isSet(QStringLiteral("format")))
        options.Format = FormatOption(parser.value(QStringLiteral("format")));
    if (parser.isSet(QStringLiteral("quality")))
        options.Quality = IntegerOption(parser, QStringLiteral("quality"), 0, 100);
    options.Progressive = parser.isSet(QStringLiteral("progressive"));
    options.Lossless = parser.isSet(QStringLiteral("lossless"));
    if (parser.isSet(QStringLiteral("chroma"))) {
        const QString chroma = parser.value(QStringLiteral("chroma"));
        // Only the exact strings 420 and 444 are accepted; 444 sets Chroma444 and 420 clears it.
        if (chroma != QLatin1String("420") && chroma != QLatin1String("444"))
            Usage(BatchText::tr("--chroma takes 420 or 444, not \"%1\"").arg(chroma));
        options.Chroma444 = chroma == QLatin1String("444");
    }
    if (parser.isSet(QStringLiteral("colour-profile"))) {
        const QString colour = parser.value(QStringLiteral("colour-profile"));
        const std::optional<TkxColourProfile> profile = Chosen(colour, kColourProfiles);
        if (!profile)
            Usage(BatchText::tr("--colour-profile takes srgb, display-p3 or keep, not \"%1\"")
                      .arg(colour));
        options.ColourProfile = *profile;
    }
    options.EmbedProfile = parser.isSet(QStringLiteral("embed-profile"));
}

// What the outputs keep of their sources' metadata.
void ParseMetadata(const QCommandLineParser& parser, TkxBatchOptions& options)
{
    if (parser.isSet(QStringLiteral("metadata"))) {
        const QString scope = parser.value(QStringLiteral("metadata"));
        const std::optional<TkxMetadataScope> kept =
            Chosen(scope, kMetadataScopes, Qt::CaseInsensitive);
        if (!kept)
            Usage(BatchText::tr("--metadata takes all, rights or none, not \"%1\"").arg(scope));
        options.Metadata = *kept;
        // --no-metadata agrees with --metadata none and is only rejected beside all or rights.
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
}

// The run: its workers, its inputs, and whether the options can be used at all.
void ParseRun(const QCommandLineParser& parser, TkxBatchRequest& request)
{
    // The default is the machine's ideal thread count, raised to at least 1; --jobs replaces it
    // with 1 to 256.
    request.Jobs = std::max(1, QThread::idealThreadCount());
    if (parser.isSet(QStringLiteral("jobs")))
        request.Jobs = IntegerOption(parser, QStringLiteral("jobs"), 1, 256);
    // What to read comes before where to write: the first thing missing is named first.
    request.Inputs = parser.positionalArguments();
    if (request.Inputs.isEmpty() && request.FilesFrom.isEmpty())
        Usage(BatchText::tr("no input pictures"));
    // The whole options set is checked only here, after naming, format and metadata have all been
    // filled in, which is why ParseRun runs last.
    const QString invalid = ValidateBatchOptions(request.Options);
    if (!invalid.isEmpty())
        Usage(invalid);
    request.Quiet = parser.isSet(QStringLiteral("quiet"));
}

} // namespace

TkxBatchRequest ParseBatchArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddBatchOptions(parser);
    // Help and version are added after the batch options, on the same parser.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    // parse reports unknown options and missing values as a false result, which turns into a usage
    // error here instead of the program exiting.
    if (!parser.parse(arguments))
        Usage(parser.errorText());
    TkxBatchRequest request;
    // Help wins over every other option, even invalid values, because nothing else has been read
    // yet.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.What = TkxBatchRequest::Action::Help;
        request.HelpText = HelpText(parser);
        return request;
    }
    if (parser.isSet(version)) {
        request.What = TkxBatchRequest::Action::Version;
        return request;
    }
    ParseLimits(parser, request);
    ParseLook(parser, request);
    // A run that only describes or saves the look returns before naming and inputs, so it needs no
    // input pictures and its output options are never checked.
    if (request.Describe || parser.isSet(QStringLiteral("save-settings"))) {
        request.What = TkxBatchRequest::Action::Look;
        return request;
    }
    // Inputs are read before ParseRun so its check for missing inputs can see --files-from.
    ParseNaming(parser, request.Options);
    ParseInputs(parser, request);
    ParseFormat(parser, request.Options);
    ParseMetadata(parser, request.Options);
    ParseRun(parser, request);
    return request;
}
