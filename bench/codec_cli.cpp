// Whole-process codec driver, timed with hyperfine against djpeg and cjpeg (scripts/bench.sh):
//   codec_cli fixture SRC.jpg OUT.ppm OUT.icc   4000 x 3000 photo-like picture from SRC, and sRGB
//   codec_cli decode IN.jpg                     decode into a TkxBitmap (colour managed)
//   codec_cli encode IN.ppm OUT.jpg QUALITY     read a binary PPM, encode through TkxBitmap
#include "bitmap.h"
#include "color.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <random>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: codec_cli fixture SRC OUT.ppm OUT.icc | decode IN.jpg | "
                         "encode IN.ppm OUT.jpg QUALITY\n");
    return 2;
}

bool WritePpm(const QImage& image, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("P6\n%1 %2\n255\n").arg(image.width()).arg(image.height()).toLatin1());
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        f.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), qint64(rgb.width()) * 3);
    return true;
}

// The plain binary PPM that cjpeg reads too, straight into the bitmap.
bool ReadPpm(const QString& path, TkxBitmap& bitmap)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    int w = 0, h = 0, maxValue = 0;
    const QByteArray head = f.read(64);
    if (std::sscanf(head.constData(), "P6 %d %d %d", &w, &h, &maxValue) != 3 || maxValue != 255)
        return false;
    // The header ends at the single whitespace after the third number.
    int fields = 0;
    qsizetype pos = 2;
    while (pos < head.size() && fields < 3) {
        while (pos < head.size() && std::isspace(static_cast<unsigned char>(head[pos])))
            ++pos;
        while (pos < head.size() && std::isdigit(static_cast<unsigned char>(head[pos])))
            ++pos;
        ++fields;
    }
    f.seek(pos + 1);
    // Row by row, as cjpeg reads it: no second copy of the whole picture.
    bitmap.SetSize(w, h);
    std::vector<unsigned char> row(std::size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        if (f.read(reinterpret_cast<char*>(row.data()), qint64(row.size())) != qint64(row.size()))
            return false;
        TkxColor* out = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = ColorOf(255, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == u"fixture" && argc == 5) {
        // An enlarged photo with a fine grain, so that it compresses like a real 12-megapixel
        // camera picture rather than a smooth enlargement.
        QImage image = QImage(QString::fromLocal8Bit(argv[2]))
                           .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> grain(-10, 10);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int g = grain(random);
                const auto clamp = [](int v) {
                    return std::clamp(v, 0, 255);
                };
                row[x] = qRgb(clamp(qRed(row[x]) + g), clamp(qGreen(row[x]) + g),
                              clamp(qBlue(row[x]) + g));
            }
        }
        QFile icc(QString::fromLocal8Bit(argv[4]));
        if (!WritePpm(image, QString::fromLocal8Bit(argv[3])) || !icc.open(QIODevice::WriteOnly))
            return 1;
        icc.write(QColorSpace(QColorSpace::SRgb).iccProfile());
        return 0;
    }
    if (command == u"decode" && argc == 3) {
        TkxBitmap bitmap;
        const TkxStatus loaded = bitmap.LoadFromFile(QString::fromLocal8Bit(argv[2]), 0);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", qPrintable(loaded.Reason()));
            return 1;
        }
        return 0;
    }
    if (command == u"encode" && argc == 5) {
        TkxBitmap bitmap;
        if (!ReadPpm(QString::fromLocal8Bit(argv[2]), bitmap))
            return 1;
        const TkxStatus saved =
            bitmap.SaveToFile(QString::fromLocal8Bit(argv[3]),
                              QStringLiteral("Quality=%1").arg(QString::fromLocal8Bit(argv[4])));
        if (!saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.Reason()));
            return 1;
        }
        return 0;
    }
    return Usage();
}
