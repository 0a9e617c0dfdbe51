#include "picture_entry.h"

#include "file_system.h"
#include "filter.h"

#include <QFileInfo>

TkxPictureEntry::TkxPictureEntry(const QString& fileName)
    : FExifData(std::make_unique<TkxPictureMetadata>(255))
{
    FileName = fileName;
    const std::unique_ptr<TkxFilter> codec = CreateDefaultFilter();
    const TkxResult<TkxPoint> size = codec->GetImageSize(fileName);
    ImageSize = size.ValueOr({});
    if (ImageSize.X <= 0 || ImageSize.Y <= 0)
        FReadError = size.Reason();
    FileDate = stampora::FileModified(fileName);

    Resolution = ReadPictureResolution(fileName);

    TkxPictureMetadata& reader = *FExifData;
    if (!reader.ReadFile(fileName))
        return;
    double x = 0, y = 0;
    int unit = 0;
    if (!Resolution.IsSet() && reader.Resolution(&x, &y, &unit))
        Resolution = {unit == 3 ? TkxResolution::PerCentimetre : TkxResolution::PerInch, x, y};
    FHasInfo = reader.HasExif();
    if (!FHasInfo)
        return; // no EXIF: neither EXIF nor IPTC tags are listed
    for (const TkxPictureMetadata::Tag& tag : reader.ExifTags())
        TagLines.append(tag.Description + u'=' + tag.Value);
    // With an EXIF block the picture's date is its own, or none: the zero date, not the file's.
    FileDate = reader.PictureDateTime();
    const Orientation upright = ForExifOrientation(reader.Orientation());
    Angle = upright.Angle;
    Flip = upright.Flip;
    if (reader.HasIptc()) {
        reader.ParseIptc();
        for (int i = 0; i < reader.IptcTagCount(); ++i) {
            const TkxPictureMetadata::Tag tag = reader.IptcTag(i);
            TagLines.append(tag.Description + u'=' + tag.Value);
        }
    }
}

TkxPictureEntry::~TkxPictureEntry() = default;

int TkxPictureEntry::AngleForOrientation(const QString& orientationText)
{
    if (orientationText == QStringLiteral("Clockwise 90°"))
        return 270;
    if (orientationText == QStringLiteral("CounterClockwise 90°"))
        return 90;
    if (orientationText == QStringLiteral("Rotated 180°"))
        return 180;
    return 0;
}

TkxPictureEntry::Orientation TkxPictureEntry::ForExifOrientation(int orientation)
{
    // 2 mirrors, 4 is mirrored upside down, 5 and 7 are mirrored across a diagonal: each is a
    // mirror image of 1, 3, 8 and 6 once flipped left to right.
    switch (orientation) {
    case 2:
        return {0, true};
    case 3:
        return {180, false};
    case 4:
        return {180, true};
    case 5:
        return {270, true};
    case 6:
        return {90, false};
    case 7:
        return {90, true};
    case 8:
        return {270, false};
    default:
        return {0, false};
    }
}
