// HEIF and AVIF files with any box headers through the metadata reader and the codec's size
// probe. Both read the container through its library, which must stay within the file whatever
// a box claims: a crash, a hang, a sanitizer's report or an allocation past the limit is a
// finding, an answer is not.
#include "filter.h"
#include "fuzz_support.h"
#include "picture_metadata.h"

#include <QFile>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSmallPicturesQuietly();
    // ISO base media files only: every other kind is the other targets' ground.
    if (size < 12 || size > (1u << 20) || std::memcmp(data + 4, "ftyp", 4) != 0)
        return 0;
    const QString path = FuzzFolder().filePath(QStringLiteral("input.heic"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    TkxPictureMetadata reader;
    if (reader.ReadFile(path)) {
        reader.ExifTags();
        reader.XmpKeys();
        reader.Orientation();
        double x = 0, y = 0;
        int unit = 0;
        reader.Resolution(&x, &y, &unit);
    }
    CreateDefaultFilter()->GetImageSize(path);
    return 0;
}
