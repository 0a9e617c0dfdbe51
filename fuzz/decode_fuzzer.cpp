// Any bytes through the picture decoders (JPEG, PNG, the header checks, Qt's readers), full
// size and as a thumbnail.
#include "kx_bitmap.h"
#include "kx_filter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Small pictures only: a header may honestly claim a gigapixel, which is no finding.
    static const bool limited = (SetMaxImagePixels(4'000'000), true);
    // Decoders complain about damaged data on the console; millions of lines of that only slow
    // the fuzzer down. Files go to memory, not to the disk.
    static const bool quiet =
        (qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}), true);
    static QTemporaryDir dir(QStringLiteral("/dev/shm/stampora-fuzz-XXXXXX"));
    (void)limited;
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only a crash, a hang or a sanitizer's report is a finding; what the decoders answer is not.
    TkxBitmap bitmap;
    (void)bitmap.LoadFromStream(buffer);

    const QString path = dir.filePath(QStringLiteral("input"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        (void)bitmap.LoadThumbnailFromFile(path, true, 64, 64);
        (void)bitmap.LoadFromFile(path, 90);
        CreateDefaultFilter()->GetImageSize(path);
    }
    return 0;
}
