#include "watermark_item.h"

#include "kx_filter.h"

#include <QFileInfo>

TkxWatermarkItem::TkxWatermarkItem(const QString& fileName)
    : FExifData(std::make_unique<TimgData>(255))
{
    FileName = fileName;
    ImageSize = CreateDefaultFilter()->GetImageSize(fileName);
    FileDate = QFileInfo(fileName).lastModified();

    TimgData& reader = *FExifData;
    if (!reader.ReadFile(fileName))
        return;
    FHasInfo = reader.HasExif();
    if (!FHasInfo)
        return; // no EXIF: neither EXIF nor IPTC tags are listed
    for (const TimgData::Tag& tag : reader.ExifTags())
        TagLines.append(tag.Description + u'=' + tag.Value);
    // With an EXIF block the picture's date is its own, or none: the zero date, not the file's.
    FileDate = reader.PictureDateTime();
    Angle = AngleForOrientation(reader.ExifTagByName(QStringLiteral("Orientation")));
    if (reader.HasIptc()) {
        reader.ParseIptc();
        for (int i = 0; i < reader.IptcTagCount(); ++i) {
            const TimgData::Tag tag = reader.IptcTag(i);
            TagLines.append(tag.Description + u'=' + tag.Value);
        }
    }
}

TkxWatermarkItem::~TkxWatermarkItem() = default;

int TkxWatermarkItem::AngleForOrientation(const QString& orientationText)
{
    if (orientationText == QStringLiteral("Clockwise 90°"))
        return 270;
    if (orientationText == QStringLiteral("CounterClockwise 90°"))
        return 90;
    if (orientationText == QStringLiteral("Rotated 180°"))
        return 180;
    return 0;
}
