/*
 * Compares pictures for the tests in two ways: pixel by pixel within colour and alpha tolerances,
 * or as a coarse 3 × 3 grid of average colours composited over white. Both comparisons return a
 * gtest AssertionResult that names the first difference. On a mismatch they call SaveFailure,
 * which writes the pictures into the test output folder to be looked at.
 */
#include "image_compare.h"

#include <QDir>
#include <QRegularExpression>

#include <cstdlib>

namespace {

void SaveFailure(const QString& name, const QImage& actual, const QImage& expected)
{
    const QDir dir(QStringLiteral(STAMPORA_TEST_OUTPUT));
    dir.mkpath(QStringLiteral("."));
    QString safe = name;
    // Every character other than a letter, digit, underscore, dot or hyphen becomes an underscore,
    // so a test name with spaces or slashes gives a flat file name inside the folder.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    actual.save(dir.filePath(safe + QStringLiteral("-actual.png")));
    // GridMatches has no expected picture and passes a null image, so only the actual picture is
    // written then.
    if (!expected.isNull())
        expected.save(dir.filePath(safe + QStringLiteral("-expected.png")));
}

} // namespace

::testing::AssertionResult ImagesMatch(const QString& name, const QImage& actual,
                                       const QImage& expected, Tolerance tolerance)
{
    // Sizes are checked first because the pixel loop indexes both scan lines with the actual
    // picture's width and height.
    if (actual.size() != expected.size()) {
        SaveFailure(name, actual, expected);
        return ::testing::AssertionFailure()
               << name.toStdString() << ": size " << actual.width() << "x" << actual.height()
               << ", expected " << expected.width() << "x" << expected.height();
    }
    const auto format =
        tolerance.Premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    const QImage a = actual.convertToFormat(format);
    const QImage e = expected.convertToFormat(format);
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = ra[x], pe = re[x];
            // Red, green and blue are judged together by their largest difference, and alpha is
            // judged on its own. For example, actual (200, 10, 10) against expected (195, 10, 20)
            // gives dc = 10, which passes only with a channel tolerance of 10 or more.
            const int dc =
                std::max({std::abs(qRed(pa) - qRed(pe)), std::abs(qGreen(pa) - qGreen(pe)),
                          std::abs(qBlue(pa) - qBlue(pe))});
            const int da = std::abs(qAlpha(pa) - qAlpha(pe));
            if (dc > tolerance.Channel || da > tolerance.Alpha) {
                SaveFailure(name, actual, expected);
                return ::testing::AssertionFailure()
                       << name.toStdString() << ": pixel (" << x << ", " << y << ") is #"
                       << std::hex << pa << ", expected #" << pe << std::dec
                       << " (channel tolerance " << tolerance.Channel << ", alpha tolerance "
                       << tolerance.Alpha << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

QStringList Grid3x3(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QStringList cells;
    for (int gy = 0; gy < 3; ++gy) {
        for (int gx = 0; gx < 3; ++gx) {
            // Cell edges come from integer division, and each cell takes at least one pixel. For a
            // width of 2 the columns are [0,1), [0,1) and [1,2), so narrow pictures reuse pixels
            // instead of averaging over zero.
            const int x0 = gx * img.width() / 3, x1 = std::max(x0 + 1, (gx + 1) * img.width() / 3);
            const int y0 = gy * img.height() / 3,
                      y1 = std::max(y0 + 1, (gy + 1) * img.height() / 3);
            double sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                for (int x = x0; x < x1; ++x) {
                    const QRgb p = row[x];
                    // A premultiplied colour already carries its alpha, so adding 255 − alpha to
                    // each channel composites it over white; a fully transparent pixel counts as
                    // 255, 255, 255.
                    const int white = 255 - qAlpha(p); // premultiplied over white
                    sum[0] += qRed(p) + white;
                    sum[1] += qGreen(p) + white;
                    sum[2] += qBlue(p) + white;
                }
            }
            const double n = double(x1 - x0) * (y1 - y0);
            cells << QStringLiteral("#%1%2%3")
                         .arg(qRound(sum[0] / n), 2, 16, QLatin1Char('0'))
                         .arg(qRound(sum[1] / n), 2, 16, QLatin1Char('0'))
                         .arg(qRound(sum[2] / n), 2, 16, QLatin1Char('0'))
                         .toUpper();
        }
    }
    return cells;
}

::testing::AssertionResult GridMatches(const QString& name, const QImage& image,
                                       const QString& expectedGrid, int tolerance)
{
    const QStringList actual = Grid3x3(image);
    const QStringList expected = expectedGrid.split(u' ', Qt::SkipEmptyParts);
    if (expected.size() != 9)
        return ::testing::AssertionFailure() << name.toStdString() << ": bad expected grid";
    for (int i = 0; i < 9; ++i) {
        // Each text is read as hexadecimal after its '#', and the three bytes are compared one at
        // a time, from red at shift 16 down to blue at shift 0.
        const uint a = actual[i].mid(1).toUInt(nullptr, 16);
        const uint e = expected[i].mid(1).toUInt(nullptr, 16);
        for (int shift : {16, 8, 0}) {
            const int diff = std::abs(int((a >> shift) & 0xFF) - int((e >> shift) & 0xFF));
            if (diff > tolerance) {
                SaveFailure(name, image, {});
                return ::testing::AssertionFailure()
                       << name.toStdString() << ": grid " << actual.join(u' ').toStdString()
                       << "\n expected " << expectedGrid.toStdString() << " (cell " << i
                       << " differs by " << diff << ", tolerance " << tolerance << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}
