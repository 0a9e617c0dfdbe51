/*
 * Builds the fixed table of output formats on first use and answers every look-up from it: by id,
 * by name or extension, and as translated lists of names or captions. Rows keep their captions
 * untranslated, marked for the translator; Caption() and Listed() translate them at call time in
 * the "Formats" context that FormatText declares. Params() turns the raw encoding choices into
 * save parameters, keeping only those that the row's Options flags take.
 */
#include "formats.h"

#include "filter.h"
#include "format_encoders.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// Context of this file's texts in the translations.
struct FormatText {
    // Gives FormatText a static tr() that looks texts up in the "Formats" context, the same
    // context that the QT_TRANSLATE_NOOP marks in this file use.
    Q_DECLARE_TR_FUNCTIONS(Formats)
};

using namespace TkxFormatOption;
namespace enc = stampora::encoders;

// Row order is the order that OutputFormats() returns, and so the order of every list built from
// it; a name look-up returns the first row that matches, so a repeated extension would go to the
// earlier row.
std::vector<TkxFormatInfo> MakeTable()
{
    // As the outputs are written: a JPEG comment has a segment of its own in JPEG and a text
    // chunk in PNG, and no place that other programs read in the rest; IPTC has none in PNG,
    // WebP or AVIF (only private conventions that few readers know). BMP and GIF pixels are
    // sRGB by convention: they hold no profile.
    const TkxMetadataKinds all{true, true, true, true};
    const TkxMetadataKinds none{};
    // Turns Latin-1 literals into a QStringList; the first one becomes the extension that outputs
    // get.
    const auto exts = [](auto... e) {
        return QStringList{QString::fromLatin1(e)...};
    };
    std::vector<TkxFormatInfo> rows;
    // Writing Jpeg together with ProfileAfterMetadata: the colour profile goes in again after the
    // metadata library has written the file anew.
    rows.push_back({.Id = TkxOutputFormat::Jpeg,
                    .Name = QStringLiteral("jpeg"),
                    .Extensions = exts("jpg", "jpeg"),
                    .CaptionSource = QT_TRANSLATE_NOOP("Formats", "JPEG"),
                    .Options = Quality | Progressive | Chroma,
                    .Holds = all,
                    .Writing = TkxMetadataWriting::Jpeg,
                    .ProfileAfterMetadata = true,
                    .HoldsProfile = true,
                    .Transparency = false,
                    .Encoder = &enc::Jpeg});
    rows.push_back({.Id = TkxOutputFormat::Png,
                    .Name = QStringLiteral("png"),
                    .Extensions = exts("png"),
                    .CaptionSource = QT_TRANSLATE_NOOP("Formats", "PNG"),
                    .Options = Interlace,
                    .Holds = {.Exif = true, .Iptc = false, .Xmp = true, .Comment = true},
                    .Writing = TkxMetadataWriting::Encoder,
                    .ProfileAfterMetadata = false,
                    .HoldsProfile = true,
                    .Transparency = true,
                    .Encoder = &enc::Png});
    rows.push_back({.Id = TkxOutputFormat::Bmp,
                    .Name = QStringLiteral("bmp"),
                    .Extensions = exts("bmp"),
                    .CaptionSource = QT_TRANSLATE_NOOP("Formats", "BMP"),
                    .Options = 0,
                    .Holds = none,
                    .Writing = TkxMetadataWriting::None,
                    .ProfileAfterMetadata = false,
                    .HoldsProfile = false,
                    .Transparency = false,
                    .Encoder = &enc::Bmp});
    rows.push_back({.Id = TkxOutputFormat::Gif,
                    .Name = QStringLiteral("gif"),
                    .Extensions = exts("gif"),
                    .CaptionSource = QT_TRANSLATE_NOOP("Formats", "GIF"),
                    .Options = 0,
                    .Holds = none,
                    .Writing = TkxMetadataWriting::None,
                    .ProfileAfterMetadata = false,
                    .HoldsProfile = false,
                    .Transparency = true,
                    .Encoder = &enc::Gif});
    rows.push_back({.Id = TkxOutputFormat::Webp,
                    .Name = QStringLiteral("webp"),
                    .Extensions = exts("webp"),
                    .CaptionSource = QT_TRANSLATE_NOOP("Formats", "WebP"),
                    .Options = Quality | Lossless,
                    .Holds = {.Exif = true, .Iptc = false, .Xmp = true, .Comment = false},
                    .Writing = TkxMetadataWriting::Rewrite,
                    .ProfileAfterMetadata = true,
                    .HoldsProfile = true,
                    .Transparency = true,
                    .Encoder = &enc::Webp});
    // Only FixedCompression: Params() leaves Quality, Progressive, Chroma444 and Lossless at their
    // defaults for TIFF.
    rows.push_back({.Id = TkxOutputFormat::Tiff,
                    .Name = QStringLiteral("tiff"),
                    .Extensions = exts("tif", "tiff"),
                    .CaptionSource = QT_TRANSLATE_NOOP("Formats", "TIFF"),
                    .Options = FixedCompression,
                    .Holds = {.Exif = true, .Iptc = true, .Xmp = true, .Comment = false},
                    .Writing = TkxMetadataWriting::Rewrite,
                    .ProfileAfterMetadata = false,
                    .HoldsProfile = true,
                    .Transparency = true,
                    .Encoder = &enc::Tiff});
    rows.push_back({.Id = TkxOutputFormat::Avif,
                    .Name = QStringLiteral("avif"),
                    .Extensions = exts("avif"),
                    .CaptionSource = QT_TRANSLATE_NOOP("Formats", "AVIF"),
                    .Options = Quality,
                    .Holds = {.Exif = true, .Iptc = false, .Xmp = true, .Comment = false},
                    .Writing = TkxMetadataWriting::Encoder,
                    .ProfileAfterMetadata = false,
                    .HoldsProfile = true,
                    .Transparency = true,
                    .Encoder = &enc::Avif});
    return rows;
}

const std::vector<TkxFormatInfo>& Table()
{
    // A function-local static is built once, on the first call, even when several threads make
    // that call together; it lives until exit, so the row pointers that FindOutputFormat hands out
    // stay valid.
    static const std::vector<TkxFormatInfo> table = MakeTable();
    return table;
}

// "a, b or c" with the joining word a translation gives.
QString Listed(QStringList words, const char* lastTwo)
{
    // No words gives an empty string; a single word comes back alone, without the translation.
    if (words.isEmpty())
        return {};
    // Example: ["jpeg", "png", "bmp"] takes "bmp" as last, joins the rest as "jpeg, png", and "%1
    // or %2" makes "jpeg, png or bmp".
    const QString last = words.takeLast();
    return words.isEmpty() ? last
                           : FormatText::tr(lastTwo).arg(words.join(QStringLiteral(", ")), last);
}

} // namespace

QString TkxFormatInfo::Caption() const
{
    // Translated on each call, so the text follows whatever translator is installed at that
    // moment.
    return FormatText::tr(CaptionSource);
}

TkxSaveParams TkxFormatInfo::Params(int quality, bool progressive, bool chroma444,
                                    bool lossless) const
{
    TkxSaveParams params;
    // Lossless wins over the quality: WebP with lossless set gets no Quality. Otherwise the
    // quality is clamped, so 150 becomes 100 and -5 becomes 0.
    if (Takes(Lossless) && lossless)
        params.Lossless = true;
    else if (Takes(Quality))
        params.Quality = std::clamp(quality, 0, 100);
    // A format that does not take the choice gets false, whatever the caller asked for.
    params.Progressive = Takes(Progressive) && progressive;
    params.Chroma444 = Takes(Chroma) && chroma444;
    return params;
}

std::span<const TkxFormatInfo> OutputFormats()
{
    return Table();
}

const TkxFormatInfo* FindOutputFormat(TkxOutputFormat format)
{
    const auto& table = Table();
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const TkxFormatInfo& f) { return f.Id == format; });
    // TkxOutputFormat::None has no row, so it ends here with nullptr.
    return row == table.end() ? nullptr : &*row;
}

const TkxFormatInfo* FindOutputFormat(const QString& name)
{
    // The table's names and extensions are lower case, so "JPG" finds the JPEG row; ".jpg", with
    // its dot, finds nothing.
    const QString key = name.toLower();
    for (const TkxFormatInfo& row : Table())
        if (row.Name == key || row.Extensions.contains(key))
            return &row;
    return nullptr;
}

QString OutputFormatNames()
{
    QStringList names;
    for (const TkxFormatInfo& row : Table())
        names << row.Name;
    // Gives "jpeg, png, bmp, gif, webp, tiff or avif".
    return Listed(names, QT_TRANSLATE_NOOP("Formats", "%1 or %2"));
}

QString OutputFormatCaptions(unsigned option)
{
    QStringList captions;
    // Takes() is true when any bit of option is set, so a mask of several flags lists each format
    // that takes one of them; Quality alone gives "JPEG, WebP and AVIF".
    for (const TkxFormatInfo& row : Table())
        if (row.Takes(option))
            captions << row.Caption();
    return Listed(captions, QT_TRANSLATE_NOOP("Formats", "%1 and %2"));
}
