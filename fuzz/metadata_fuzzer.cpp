// Any bytes through the EXIF and IPTC reader, its tag texts and the thumbnail extraction.
#include "picture_metadata.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Made once per process and reused for every input; under /dev/shm the written inputs stay in
    // memory rather than on the disk.
    static QTemporaryDir dir(QStringLiteral("/dev/shm/stampora-fuzz-XXXXXX"));
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The thumbnail extraction gets the raw bytes directly, so it runs even when the file below
    // cannot be written.
    TkxPictureMetadata::ExifThumbnail(bytes);

    const QString path = dir.filePath(QStringLiteral("input.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    TkxPictureMetadata reader;
    // The tag readers run only on a file that ReadFile accepted; their answers are discarded,
    // since only a crash or a sanitizer's report counts.
    if (reader.ReadFile(path)) {
        reader.ExifTags();
        reader.PictureDateTime();
        reader.ExifTagByName(QStringLiteral("Orientation"));
        reader.ParseIptc();
        for (int i = 0; i < reader.IptcTagCount(); ++i)
            reader.IptcTag(i);
    }
    return 0;
}
