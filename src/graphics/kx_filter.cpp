/*
 * Holds the base filter's default answers, a process-wide choice of which filter class to create,
 * and a process-wide pixel limit. Fail records a reason in FLastError and returns false, so a
 * caller can write `return Fail(...)`. Both globals are atomics, so they can be set and read from
 * any thread without a lock.
 */
#include "kx_filter.h"

#include "kx_filter_qt.h"

#include <QStringList>

#include <atomic>

TkxFilter::~TkxFilter() = default;

QString TkxFilter::GetFileTypes() const
{
    return {};
}

TkxPoint TkxFilter::GetImageSize(const QString&)
{
    return {};
}

bool TkxFilter::Fail(const QString& reason)
{
    FLastError = reason;
    return false;
}

namespace {

std::unique_ptr<TkxFilter> CreateQtFilter()
{
    return std::make_unique<TkxFilterQt>();
}

std::atomic<TkxFilterFactory> gDefaultFilter{&CreateQtFilter};
std::atomic<long long> gMaxImagePixels{1'000'000'000};

} // namespace

void SetDefaultFilterClass(TkxFilterFactory factory)
{
    // A null factory restores the Qt filter, so CreateDefaultFilter always has a function to call.
    gDefaultFilter.store(factory ? factory : &CreateQtFilter);
}

std::unique_ptr<TkxFilter> CreateDefaultFilter()
{
    return gDefaultFilter.load()();
}

QString PictureFileFilter()
{
    QString types = CreateDefaultFilter()->GetFileTypes();
    // The filter's patterns are semicolon-separated; for example "*.bmp;*.jpg" gives "All Images
    // (*.bmp *.jpg)".
    types.replace(QLatin1Char(';'), QLatin1Char(' '));
    return QStringLiteral("All Images (%1)").arg(types);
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
    return QStringLiteral("the picture is too large (%1 × %2 pixels; the limit is %3 megapixels)")
        .arg(width)
        .arg(height)
        .arg(MaxImagePixels() / 1'000'000);
}

bool ParseSaveParams(const QString& params, int* quality, QString* error)
{
    *quality = -1;
    // Tokens split on spaces, so "quality = 80" leaves a bare "quality" with an empty value and
    // fails. Keys other than quality are skipped, and a later quality replaces an earlier one.
    const QStringList tokens = params.split(u' ', Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        const QString trimmed = token.trimmed();
        const qsizetype eq = trimmed.indexOf(u'=');
        const QString key = (eq < 0 ? trimmed : trimmed.left(eq)).trimmed();
        if (key.compare(QLatin1String("quality"), Qt::CaseInsensitive) != 0)
            continue;
        const QString value = eq < 0 ? QString() : trimmed.mid(eq + 1).trimmed();
        bool ok = false;
        const int q = value.toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("\"%1\" is not a valid quality (a whole number is needed)")
                             .arg(value);
            return false;
        }
        *quality = q;
    }
    return true;
}
