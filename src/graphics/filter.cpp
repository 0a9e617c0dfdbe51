/*
 * Holds the base codec's empty answers, the process-wide codec factory and pixel limit, and the
 * parsing of save parameter strings into TkxSaveParams. The factory and the limit sit in atomics
 * that any thread may read. A load or save asks CreateDefaultFilter for a fresh codec each time.
 * ParseSaveParams checks text densities with CheckResolution, so both refuse them in the same
 * words.
 */
#include "filter.h"

#include "filter_qt.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>

TkxFilter::~TkxFilter() = default;

QString TkxFilter::GetFileTypes() const
{
    return {};
}

TkxResult<TkxPoint> TkxFilter::GetImageSize(const QString&)
{
    return TkxStatus::Failed({});
}

namespace {

// Context of this file's texts in the translations.
struct CodecText {
    Q_DECLARE_TR_FUNCTIONS(Codec)
};

std::unique_ptr<TkxFilter> CreateQtFilter()
{
    return std::make_unique<TkxFilterQt>();
}

std::atomic<TkxFilterFactory> gDefaultFilter{&CreateQtFilter};
std::atomic<long long> gMaxImagePixels{1'000'000'000};

} // namespace

void SetDefaultFilterClass(TkxFilterFactory factory)
{
    // A null factory puts the Qt codec back, so CreateDefaultFilter can call the loaded pointer
    // without a check.
    gDefaultFilter.store(factory ? factory : &CreateQtFilter);
}

std::unique_ptr<TkxFilter> CreateDefaultFilter()
{
    return gDefaultFilter.load()();
}

QString PictureFileFilter()
{
    QString types = CreateDefaultFilter()->GetFileTypes();
    // GetFileTypes separates patterns with ";" but a file dialog filter wants blanks:
    // "*.bmp;*.jpg" becomes "*.bmp *.jpg".
    types.replace(QLatin1Char(';'), QLatin1Char(' '));
    return CodecText::tr("All Images (%1)").arg(types);
}

long long MaxImagePixels()
{
    return gMaxImagePixels.load(std::memory_order_relaxed);
}

void SetMaxImagePixels(long long pixels)
{
    gMaxImagePixels.store(pixels, std::memory_order_relaxed);
}

QString TooLargeReason(long long width, long long height)
{
    return CodecText::tr("the picture is too large (%1 × %2 pixels; the limit is %3 megapixels)")
        .arg(width)
        .arg(height)
        .arg(MaxImagePixels() / 1'000'000);
}

QString TkxResolution::ToParam() const
{
    if (!IsSet())
        return {};
    return QStringLiteral("Resolution=%1x%2%3")
        .arg(X, 0, 'g', 10)
        .arg(Y, 0, 'g', 10)
        .arg(Units == PerCentimetre ? QStringLiteral("cm") : QString());
}

TkxStatus CheckResolution(const TkxResolution& resolution)
{
    // Fails only for a set density above 1e6 on either axis; exactly 1e6 passes, and so does an
    // unset one.
    if (!resolution.IsSet() || (resolution.X <= 1e6 && resolution.Y <= 1e6))
        return TkxStatus::Done();
    // The part after "=", e.g. "2000000x300cm", so the message shows the value as a parameter
    // string gives it.
    const QString value = resolution.ToParam().section(u'=', 1);
    return TkxStatus::Failed(
        CodecText::tr("\"%1\" is not a valid resolution (such as 300x300 or 118x118cm)")
            .arg(value));
}

TkxResult<TkxSaveParams> ParseSaveParams(const QString& params)
{
    TkxSaveParams parsed;
    const QStringList tokens = params.split(u' ', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        const QString trimmed = token.trimmed();
        const qsizetype eq = trimmed.indexOf(u'=');
        // A token without "=" is all key with an empty value. "Quality = 85" splits into three
        // tokens, and its bare "Quality" fails because an empty value is no number.
        const QString key = (eq < 0 ? trimmed : trimmed.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : trimmed.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("quality"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int q = value.toInt(&ok);
            if (!ok) {
                return TkxStatus::Failed(
                    CodecText::tr("\"%1\" is not a valid quality (a whole number is needed)")
                        .arg(value));
            }
            parsed.Quality = q;
        } else if (key.compare(QLatin1String("progressive"), Qt::CaseInsensitive) == 0) {
            // The value is ignored: "Progressive=0" still turns it on.
            parsed.Progressive = true;
        } else if (key.compare(QLatin1String("lossless"), Qt::CaseInsensitive) == 0) {
            parsed.Lossless = true;
        } else if (key.compare(QLatin1String("subsampling"), Qt::CaseInsensitive) == 0) {
            if (value != QLatin1String("444") && value != QLatin1String("420")) {
                return TkxStatus::Failed(
                    CodecText::tr("\"%1\" is not a chroma subsampling (444 or 420)").arg(value));
            }
            parsed.Chroma444 = value == QLatin1String("444");
        } else if (key.compare(QLatin1String("resolution"), Qt::CaseInsensitive) == 0) {
            QString text = value.toLower();
            TkxResolution r;
            r.Units = TkxResolution::PerInch;
            // The value is lowercased first, so "118x118CM" counts per centimetre and leaves
            // "118x118".
            if (text.endsWith(QLatin1String("cm"))) {
                r.Units = TkxResolution::PerCentimetre;
                text.chop(2);
            }
            const QStringList parts = text.split(u'x');
            bool okX = false, okY = false;
            // "300" alone or "1x2x3" leaves okX false and the value is refused.
            if (parts.size() == 2) {
                r.X = parts[0].toDouble(&okX);
                r.Y = parts[1].toDouble(&okY);
            }
            // IsSet refuses zero or negative numbers, and CheckResolution refuses numbers above a
            // million.
            if (!okX || !okY || !CheckResolution(r) || !r.IsSet()) {
                return TkxStatus::Failed(CodecText::tr("\"%1\" is not a valid resolution (such "
                                                       "as 300x300 or 118x118cm)")
                                             .arg(value));
            }
            parsed.Resolution = r;
        }
    }
    return parsed;
}
