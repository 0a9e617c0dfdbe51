// Any bytes through the picture decoders (JPEG, PNG, the header checks, Qt's readers), full
// size and as a thumbnail.
#include "bitmap.h"
#include "filter.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QFile>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSmallPicturesQuietly();
    if (size > (1u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only a crash, a hang or a sanitizer's report is a finding; what the decoders answer is not.
    TkxBitmap bitmap;
    (void)bitmap.LoadFromStream(buffer);

    const QString path = FuzzFolder().filePath(QStringLiteral("input"));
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
