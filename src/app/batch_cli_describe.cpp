/*
 * Turns a look into the readable text that --describe prints, and registers every option of the
 * batch command, with its --help wording, on a QCommandLineParser. DescribeLook walks the look's
 * styles and then its watermarks. It hands each item to DescribeStyleSettings or
 * DescribeWatermarkSettings, which pick a formatter by dynamic_cast and build the text from small
 * helpers for numbers, brushes, lengths and placements. AddBatchOptions sets the description and
 * the positional argument, then calls six option groups through one OptionAdder, so the order of
 * those calls is the order --help lists the options in. HelpText takes the parser's help and puts
 * kProgram in place of the path the program was started by on its usage line.
 */
#include "batch_cli.h"
#include "batch_cli_parts.h"
#include "color.h"
#include "look.h"
#include "style_items.h"
#include "watermarks.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <iterator>

using namespace batch_cli;

namespace {

QString Number(float value)
{
    return QString::number(double(value), 'g', 6);
}

// The second argument of tr is the disambiguation. It lets translators render "on" and "off" as
// switch states, apart from other uses of the same words.
QString OnOff(bool on)
{
    return on ? BatchText::tr("on", "switched on") : BatchText::tr("off", "switched off");
}

// One phrase per brush style. A solid brush is its colour string. A gradient is its kind followed
// by its stops in brackets. A bitmap is its pixel size and how it wraps. Any style not in the
// switch falls through to "unknown".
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
        // The stops keep the order of g.Points, each as "colour at offset", with the offset
        // formatted by Number.
        for (const TkxGradientPoint& p : g.Points)
            stops << BatchText::tr("%1 at %2").arg(ColorToString(p.Color), Number(p.Offset));
        const QString kind = g.Style == kxRadialGradient ? BatchText::tr("radial gradient")
                                                         : BatchText::tr("linear gradient");
        return QStringLiteral("%1 (%2)").arg(kind, stops.join(QStringLiteral(", ")));
    }
    case kxBrushBitmap: {
        const TkxBitmap& b = *brush.Bitmap.Bitmap;
        // Stretch and original tiling get their own words; every other wrap mode is described as
        // plain "tiled".
        const QString wrap = brush.Bitmap.WrapMode == kxWrapTileStretch ? BatchText::tr("stretched")
                             : brush.Bitmap.WrapMode == kxWrapTileOriginal
                                 ? BatchText::tr("tiled, mirrored")
                                 : BatchText::tr("tiled");
        // The .arg calls fill %1, %2 and %3 in turn. For example, a 64 by 32 picture that is
        // stretched reads "picture 64 x 32, stretched".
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
    // Only the Percent unit is shown as percent; any other unit reads as pixels. For example, 4 in
    // percent gives "4 %", and 12.5 in pixels gives "12.5 px".
    return length.Unit == TkxLengthUnit::Percent
               ? QStringLiteral("%1 %").arg(Number(length.Value()))
               : QStringLiteral("%1 px").arg(Number(length.Value()));
}

// A softness: its value 0 … 0.9 (no unit: it is no length), or the reach of its blur in percent.
QString Softness(const TkxLengthValue& softness)
{
    // Only a softness in percent carries a unit, which it gets through Length. Otherwise the bare
    // number is printed, such as "0.3".
    return softness.Unit == TkxLengthUnit::Percent ? Length(softness) : Number(softness.Value());
}

// Canvas returns at once with its size and its Auto Fit switch, so a shrink or enlarge limit is
// never added to it. Every other mode builds a phrase that the limit may extend. For example, Fit
// at 800 by 600 with OnlyShrink reads "fit within 800 x 600, only shrink".
QString DescribeResize(const TkxResizeItem& s)
{
    // Width is formatted once and also serves the single-size modes: width, long edge and short
    // edge.
    const QString W = Number(s.Width()), H = Number(s.Height());
    QString what;
    switch (s.Mode()) {
    case TkxResizeMode::Canvas:
        return BatchText::tr("%1 x %2, Auto Fit %3").arg(W, H, OnOff(s.Smart()));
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
        what = QStringLiteral("%1 %").arg(Number(s.Percent()));
        break;
    }
    // Only the two limits named here add words; any other limit leaves the phrase as it is.
    if (s.Limit() == TkxResizeLimit::OnlyShrink)
        what = BatchText::tr("%1, only shrink").arg(what);
    else if (s.Limit() == TkxResizeLimit::OnlyEnlarge)
        what = BatchText::tr("%1, only enlarge").arg(what);
    return what;
}

// The settings of a style, as its panel shows them.
QString DescribeStyleSettings(const TkxLookItem& item)
{
    // The casts are tried in order, and the first match wins. An item of none of these classes
    // gets an empty string, so its line in DescribeLook ends right after on or off.
    if (const auto* s = dynamic_cast<const TkxBackgroundItem*>(&item))
        return BatchText::tr("colour %1").arg(DescribeBrush(s->Color()));
    if (const auto* s = dynamic_cast<const TkxResizeItem*>(&item))
        return DescribeResize(*s);
    if (const auto* s = dynamic_cast<const TkxMaskItem*>(&item)) {
        const int i = s->Index();
        // An index outside MaskFiles, such as -1, shows the mask as "none", while the raw index is
        // still printed beside it. A valid index shows only the file's name, without its folder.
        const QString mask = i >= 0 && i < s->MaskFiles().size()
                                 ? QFileInfo(s->MaskFiles()[i]).fileName()
                                 : BatchText::tr("none");
        return BatchText::tr("colour %1, mask %2 (index %3)")
            .arg(DescribeBrush(s->Color()), mask, QString::number(i));
    }
    // The first .arg fills %1 with the outline index as a number. The second fills %2 and %3
    // together with the brush and the stroke width.
    if (const auto* s = dynamic_cast<const TkxShapeItem*>(&item))
        return BatchText::tr("outline %1, stroke %2 width %3")
            .arg(s->Index())
            .arg(DescribeBrush(s->Color()), Number(s->Width()));
    // The direction is a bare number, while the size is a length with its unit.
    if (const auto* s = dynamic_cast<const TkxBevelItem*>(&item))
        return BatchText::tr("direction %1, size %2")
            .arg(Number(s->Direction()), Length(s->SizeLength()));
    // Distance is a length with its unit. Softness goes through Softness, so it is unitless unless
    // it is in percent.
    if (const auto* s = dynamic_cast<const TkxShadowItem*>(&item))
        return BatchText::tr("colour %1, direction %2, distance %3, opacity %4, softness %5")
            .arg(DescribeBrush(s->Color()), Number(s->Direction()), Length(s->DistanceLength()),
                 Number(s->Opacity()), Softness(s->SoftnessLength()));
    if (const auto* s = dynamic_cast<const TkxGlowItem*>(&item))
        return BatchText::tr("colour %1, opacity %2, softness %3")
            .arg(DescribeBrush(s->Color()), Number(s->Opacity()), Softness(s->SoftnessLength()));
    if (const auto* s = dynamic_cast<const TkxReflectionItem*>(&item))
        return BatchText::tr("offset %1, opacity %2")
            .arg(Length(s->OffsetLength()), Number(s->Opacity()));
    // An empty string here leaves the style's settings column blank.
    return {};
}

// The anchors as a description shows them, in kAnchorNames' order (those are the words
// --anchor takes, which stay English).
const struct {
    // Each entry holds the source text marked for translation in the BatchCommand context, and its
    // disambiguation. Entries are translated only when AnchorCaption looks them up.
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

// Indices 0 to 8 map to the table and are translated at call time. Any other value is printed as a
// number; for example, -1 reads "anchor -1".
QString AnchorCaption(int anchor)
{
    if (anchor < 0 || anchor >= int(std::size(kAnchorCaptions)))
        return BatchText::tr("anchor %1").arg(anchor);
    return BatchText::tr(kAnchorCaptions[anchor].Text, kAnchorCaptions[anchor].Comment);
}

// Every placement ends with its opacity. Position mode names the anchor, both offsets and the
// angle. Tiling names the two spacings, and fit names the area. Any other mode is printed by its
// number, noting that it draws nothing. For example: "at bottom-right, offset 2 %, 2 %, angle 0,
// opacity 1".
QString DescribePlacement(const TkxPlacement& p)
{
    QString where;
    switch (p.Mode()) {
    case kxPlacePosition: {
        where = BatchText::tr("at %1, offset %2, %3, angle %4")
                    .arg(AnchorCaption(p.Align()), Length(p.OffsetXLength()),
                         Length(p.OffsetYLength()), Number(p.Angle()));
        break;
    }
    case kxPlaceTile:
        where = BatchText::tr("tiled, spacing %1 x %2")
                    .arg(Length(p.HSpaceLength()), Length(p.VSpaceLength()));
        break;
    case kxPlaceFit:
        where = BatchText::tr("fitted to the area %1").arg(Number(p.Area()));
        break;
    default:
        where = BatchText::tr("mode %1 (draws nothing)").arg(p.Mode());
        break;
    }
    return BatchText::tr("%1, opacity %2").arg(where, Number(p.Opacity()));
}

// A text watermark gives its text, font, fill colour and background, then its placement after a
// semicolon. A picture watermark gives its pixel size and its sizing, then its placement. Any
// other kind is shown only as its class name in brackets.
QString DescribeWatermarkSettings(const TkxLookItem& item)
{
    if (const auto* t = dynamic_cast<const TkxTextWatermark*>(&item)) {
        // The font name and size come first, then bold and italic are added in that order. For
        // example, a bold italic one reads "Sans 24 px bold italic".
        QString font = QStringLiteral("%1 %2").arg(t->Font(), Length(t->SizeLength()));
        if (t->Bold())
            font = BatchText::tr("%1 bold").arg(font);
        if (t->Italic())
            font = BatchText::tr("%1 italic").arg(font);
        QString text = t->Text();
        // Line breaks become a literal backslash-n so that the watermark stays on one line.
        // ShowLook splits the description at line breaks and prints each line on its own.
        text.replace(u'\n', QStringLiteral("\\n"));
        // The margin and radius are shown only when the background is visible; otherwise the
        // phrase is just "no background".
        const QString back = t->BackVisible() ? BatchText::tr("background %1, margin %2, radius %3")
                                                    .arg(DescribeBrush(t->Back()),
                                                         Number(t->Margin()), Number(t->Radius()))
                                              : BatchText::tr("no background");
        return BatchText::tr("\"%1\", %2, colour %3, %4; %5")
            .arg(text, font, DescribeBrush(t->Fill()), back, DescribePlacement(*t));
    }
    if (const auto* i = dynamic_cast<const TkxImageWatermark*>(&item)) {
        const TkxBitmap& picture = *i->Picture();
        // Only the Scale unit shows a factor. Pixel and percent units show the long side as a
        // length with its unit.
        const QString size = i->SizeUnit() == TkxPictureSizeUnit::Scale
                                 ? BatchText::tr("scale %1").arg(Number(i->Scale()))
                                 : BatchText::tr("long side %1").arg(Length(i->LongSide()));
        return BatchText::tr("picture %1 x %2, %3; %4")
            .arg(picture.Width())
            .arg(picture.Height())
            .arg(size, DescribePlacement(*i));
    }
    return QStringLiteral("(%1)").arg(item.ClassName());
}

} // namespace

// Builds two parts. Under "Styles:" comes one line per style: its caption padded to 18 characters,
// then on or off padded to 5, then its settings. Under "Watermarks:" come lines numbered from 1,
// or "none" on the header line itself when there are none. Padding only widens a field and never
// cuts a longer caption.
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
    // The count starts at 0 and is raised before printing, so the first watermark is numbered 1.
    int n = 0;
    for (const auto& watermark : look.Watermarks()) {
        out << "  " << ++n << ". " << watermark->Caption() << ": "
            << DescribeWatermarkSettings(*watermark) << '\n';
    }
    // The stream buffers its output. Flushing moves what it holds into text before text is
    // returned.
    out.flush();
    return text;
}

namespace {

// Adds an option with what --help says of it, and the name of its value when it takes one. The
// descriptions and value names are shown by --help only; the option names stay.
struct OptionAdder {
    // The parser the options are added to, held by reference, so an adder must not outlive it.
    QCommandLineParser& Parser;

    // Each call registers one option. With no value name the option is a switch that takes no
    // value, as --quiet is. With a value name it takes a value, shown in --help under that name.
    void operator()(QStringList names, const QString& help, const QString& value = QString()) const
    {
        Parser.addOption(value.isEmpty() ? QCommandLineOption(names, help)
                                         : QCommandLineOption(names, help, value));
    }
};

// The look, where the outputs go and how they are named.
void AddNamingOptions(const OptionAdder& option)
{
    // All the names of an option go in one list, so -s and --settings are one option, and a lookup
    // by either name reads the same value.
    option({"s", "settings"},
           BatchText::tr("Look file to apply (default: all styles off, no watermarks)."),
           BatchText::tr("FILE"));
    option({"o", "output"}, BatchText::tr("Destination folder, created with its parents."),
           BatchText::tr("DIR"));
    option({"same-folder"}, BatchText::tr("Write each output into its own source's folder."));
    option({"prefix"}, BatchText::tr("Text put before each output name."), BatchText::tr("TEXT"));
    option({"suffix"}, BatchText::tr("Text put after each output name."), BatchText::tr("TEXT"));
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
}

// The inputs, a share of them, and what a run says besides writing the pictures.
void AddInputOptions(const OptionAdder& option)
{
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
}

// The outputs' format, its settings and their colours.
void AddFormatOptions(const OptionAdder& option)
{
    // The list of formats and the captions in these texts come from OutputFormatNames and
    // OutputFormatCaptions, so --help names whatever formats those functions return.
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
}

// What the outputs keep of their sources' metadata.
void AddMetadataOptions(const OptionAdder& option)
{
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
}

// How the command runs, and what it does instead of a run.
void AddRunOptions(const OptionAdder& option)
{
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
}

void AddLookOptions(const OptionAdder& option)
{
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
    option({"logo"}, BatchText::tr("Add a picture watermark (repeatable)."), BatchText::tr("FILE"));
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
}

} // namespace

void batch_cli::AddBatchOptions(QCommandLineParser& parser)
{
    // This text is printed by --help under the usage line, ahead of the options.
    parser.setApplicationDescription(BatchText::tr(
        "Writes a processed copy of every picture: the styles and watermarks of a "
        "look file, saved under new names (a taken name is left alone unless --if-exists "
        "says otherwise) with the pictures' EXIF, IPTC and XMP metadata."));
    parser.addPositionalArgument(
        BatchText::tr("INPUT"),
        BatchText::tr("Picture files, or folders (their pictures, by name; their subfolders' "
                      "too with --recursive)."),
        BatchText::tr("INPUT..."));
    // One adder is shared by every group, so all of them register on this parser. The group calls
    // below set the order --help shows the options in.
    const OptionAdder option{parser};
    AddNamingOptions(option);
    AddInputOptions(option);
    AddFormatOptions(option);
    AddMetadataOptions(option);
    AddRunOptions(option);
    AddLookOptions(option);
}

QString batch_cli::HelpText(const QCommandLineParser& parser)
{
    // The program's name, not the path it was started by. The usage line names the path as
    // the parser does, in words that may be translated: the path is looked for, not the words.
    QString text = parser.helpText();
    // Without an application object there are no arguments to read, so a fixed placeholder text is
    // looked for instead.
    const QString path = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                      : QStringLiteral("<executable_name>");
    // The path stands as a word of the first line.
    qsizetype usageEnd = text.indexOf(u'\n');
    // Help text with no newline is treated as a single usage line that runs to its end.
    if (usageEnd < 0)
        usageEnd = text.size();
    // An empty path would match at every position, so the search starts at -1 and the loop does
    // not run. A match that reaches past the first line ends the search.
    for (qsizetype at = path.isEmpty() ? -1 : text.indexOf(path);
         at >= 0 && at + path.size() <= usageEnd; at = text.indexOf(path, at + 1)) {
        const qsizetype end = at + path.size();
        // Only a whole word is replaced. For example, with the path "/usr/bin/x" and the line
        // "Usage: /usr/bin/x [options]", the match at 7 has a space on each side and becomes
        // kProgram. A match inside a longer word is passed over, and the search resumes one
        // character further on.
        if ((at == 0 || text[at - 1] == u' ') && (end == usageEnd || text[end] == u' ')) {
            text.replace(at, path.size(), QString::fromLatin1(kProgram));
            // Only the first whole-word match is replaced; any later occurrence stays as the
            // parser wrote it.
            break;
        }
    }
    return text;
}
