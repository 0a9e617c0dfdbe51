#include "batch_encode.h"

#include "batch_text.h"
#include "colour_space.h"
#include "filter.h"
#include "resample.h"

#include <QBuffer>
#include <QImage>

#include <memory>

TkxMetadataKinds MetadataKindsOf(const TkxPictureMetadata& metadata)
{
    return {metadata.HasExif(), metadata.HasIptc(), metadata.HasXmp(),
            !metadata.Comment().isEmpty()};
}

QByteArray MakeExifThumbnail(const TkxBitmap& picture)
{
    const QImage& image = picture.Image();
    if (image.isNull() || picture.Width() < 1 || picture.Height() < 1)
        return {};
    QSize size = image.size();
    if (size.width() > 160 || size.height() > 120)
        size = size.scaled(160, 120, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Filtered, not sampled: viewers show this thumbnail, and a sampled one of fine detail
    // shows patterns the picture does not have.
    TkxBitmap thumb;
    ResampleBitmap(picture, {0, 0, float(picture.Width()), float(picture.Height())}, size.width(),
                   size.height(), thumb);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TkxSaveParams params;
    params.Quality = 75;
    if (!CreateDefaultFilter()->SaveToStream(buffer, thumb, QStringLiteral("jpg"), params))
        return {};
    return buffer.data();
}

namespace {

// What an output's metadata says of its pixels (their size, and whether they are sRGB), and
// what the options keep of its source's.
TkxPictureMetadata::OutputRequest MetadataRequest(const TkxBitmap& picture,
                                                  const TkxBatchOptions& options, bool srgb)
{
    TkxPictureMetadata::OutputRequest request;
    request.Width = picture.Width();
    request.Height = picture.Height();
    request.Scope = options.Metadata;
    request.Location = options.Location;
    request.ColourSpace = srgb ? TkxOutputColourSpace::Srgb : TkxOutputColourSpace::Other;
    return request;
}

// The formats whose encoders write the metadata themselves (PNG, AVIF): the blocks are made
// first (when there is a request: metadata to copy) and the picture is encoded once, with them.
void EncodeWithBlocks(const TkxBitmap& picture, TkxPictureEntry& entry, const QString& name,
                      const TkxFormatInfo& format, TkxSaveParams params,
                      const TkxPictureMetadata::OutputRequest* request, TkxMetadataScope scope,
                      TkxEncodedPicture& encoded)
{
    TkxSaveOutcome& outcome = encoded.Outcome;
    TkxPictureMetadata& metadata = entry.ExifData();
    TkxStatus blocks = TkxStatus::Done();
    if (request != nullptr) {
        blocks = metadata.OutputBlocks(name, *request, params.ExifTiff, params.XmpPacket);
        if (!blocks) {
            params.ExifTiff.clear();
            params.XmpPacket.clear();
        } else if (format.Holds.Comment && scope == TkxMetadataScope::All) {
            params.Comment = metadata.Comment();
        }
    }
    const auto encode = [&](QString& error) {
        encoded.Bytes.clear();
        QBuffer buffer(&encoded.Bytes);
        buffer.open(QIODevice::WriteOnly);
        const std::unique_ptr<TkxFilter> codec = CreateDefaultFilter();
        const TkxStatus saved = codec->SaveToStream(buffer, picture, format.Name, params);
        error = saved.Reason();
        return saved.Ok();
    };
    QString error;
    bool written = encode(error);
    if (!written &&
        (!params.ExifTiff.isEmpty() || !params.XmpPacket.isEmpty() || !params.Comment.isEmpty())) {
        // What the encoder refused may be the metadata alone: the picture goes out without it.
        const QString refused = Named(name, error);
        params.ExifTiff.clear();
        params.XmpPacket.clear();
        params.Comment.clear();
        written = encode(error);
        if (written)
            blocks = TkxStatus::Failed(refused);
    }
    if (!written) {
        encoded.Bytes.clear();
        outcome.Message = Named(name, error);
        return;
    }
    if (blocks) {
        outcome.Result = TkxSaveOutcome::Status::Written;
        outcome.Message = blocks.Warning();
        return;
    }
    outcome.Result = TkxSaveOutcome::Status::MetadataLost;
    outcome.Message =
        BatchText::tr("%1 (the picture was written without its metadata)").arg(blocks.Reason());
}

} // namespace

TkxEncodedPicture EncodeBatchPicture(TkxBitmap& picture, TkxPictureEntry& entry,
                                     const QString& name, const TkxBatchOptions& options,
                                     const QByteArray& pixelsProfile, TkxRenderFacts facts)
{
    TkxEncodedPicture encoded;
    TkxSaveOutcome& outcome = encoded.Outcome;
    const TkxFormatInfo* format = FindOutputFormat(options.Format);
    if (format == nullptr) {
        outcome.Message = Named(name, BatchText::tr("Please select output format."));
        return encoded;
    }
    TkxPictureMetadata& metadata = entry.ExifData();
    // IPTC and the comment count too: a caption or a by-line without any EXIF beside it is
    // still the author's, and dropping it was a fault of the old generation. What the format
    // cannot hold is told, never dropped in silence.
    TkxMetadataKinds had =
        options.Metadata != TkxMetadataScope::None ? MetadataKindsOf(metadata) : TkxMetadataKinds{};
    // The rights alone keep no comment.
    had.Comment = had.Comment && options.Metadata == TkxMetadataScope::All;
    encoded.NotHeld = had.Without(format->Holds);
    const bool copyMetadata = had.Without(encoded.NotHeld).Any();
    // Only a picture that names its software already gets ours; one without the tag keeps its
    // EXIF as it is, so a failure here is no loss.
    if (copyMetadata)
        (void)metadata.SetExifText(QStringLiteral("Software"), QStringLiteral("Dravolen Stampora"));
    // The source's density goes with the picture: what a print shop lays out at 300 dpi must
    // not come back as a picture of no size.
    TkxSaveParams params = OutputSaveParams(options);
    params.Resolution = entry.Resolution;
    params.Profile = OutputProfile(options, pixelsProfile);
    // What the output's EXIF says of its colour space (ColorSpace, InteropIndex) follows this:
    // sRGB pixels, or pixels in another space that the profile names.
    TkxPictureMetadata::OutputRequest request =
        MetadataRequest(picture, options, IsSrgbProfile(pixelsProfile));
    if (format->Writing == TkxMetadataWriting::Encoder) {
        EncodeWithBlocks(picture, entry, name, *format, std::move(params),
                         copyMetadata ? &request : nullptr, options.Metadata, encoded);
        return encoded;
    }
    if (const TkxStatus density = CheckResolution(params.Resolution); !density) {
        outcome.Message = Named(name, density.Reason());
        return encoded;
    }
    // On white in place for the formats without transparency: the encoder would otherwise make
    // a second whole copy of it to do that, and look at every pixel again to find out.
    if (!format->Transparency) {
        if (!facts.Opaque)
            picture.LayOnWhite();
        params.Opaque = true;
    }
    const auto withProfile = [&](TkxEncodedPicture& done) -> TkxEncodedPicture& {
        const TkxStatus embedded = !params.Profile.isEmpty() && format->ProfileAfterMetadata
                                       ? EmbedColourProfile(done.Bytes, params.Profile)
                                       : TkxStatus::Done();
        if (!embedded) {
            done.Bytes.clear();
            done.Outcome.Result = TkxSaveOutcome::Status::Failed;
            done.Outcome.Message = Named(name, embedded.Reason());
        }
        return done;
    };
    // The whole file is made in memory and written once, when it is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::unique_ptr<TkxFilter> codec = CreateDefaultFilter();
    if (const TkxStatus saved = codec->SaveToStream(buffer, picture, format->Name, params);
        !saved) {
        outcome.Message = Named(name, saved.Reason());
        return encoded;
    }
    if (!copyMetadata) {
        encoded.Bytes = buffer.data();
        outcome.Result = TkxSaveOutcome::Status::Written;
        return encoded;
    }
    if (format->Writing == TkxMetadataWriting::Rewrite) {
        const TkxStatus embedded =
            metadata.EmbedInPicture(buffer.data(), encoded.Bytes, name, request);
        if (embedded) {
            outcome.Result = TkxSaveOutcome::Status::Written;
            outcome.Message = embedded.Warning();
            return withProfile(encoded);
        }
        encoded.Bytes = buffer.data();
        outcome.Result = TkxSaveOutcome::Status::MetadataLost;
        outcome.Message = BatchText::tr("%1 (the picture was written without its metadata)")
                              .arg(embedded.Reason());
        return encoded;
    }

    const QByteArray& jpeg = buffer.data();
    // Never the source's own thumbnail where it shows the picture before the styles and
    // watermarks, a turn, a cut or a colour conversion: viewers that show thumbnails would show
    // that. A new one is made only where the source had one, as only there does the write take
    // it; a picture that left the render as its file holds it keeps the file's own.
    if (options.Metadata == TkxMetadataScope::All && metadata.HasExifThumbnail()) {
        if (facts.AsStored)
            request.KeepSourceThumbnail = true;
        else
            request.Thumbnail = MakeExifThumbnail(picture);
    }
    const TkxStatus embedded = metadata.EmbedInJpeg(jpeg, encoded.Bytes, name, request);
    if (embedded) {
        outcome.Result = TkxSaveOutcome::Status::Written;
        outcome.Message = embedded.Warning();
        return withProfile(encoded);
    }
    // The picture itself is fine: it goes out, and the loss of its metadata is reported.
    const QString& reason = embedded.Reason();
    encoded.Bytes = jpeg;
    outcome.Result = TkxSaveOutcome::Status::MetadataLost;
    outcome.Message =
        BatchText::tr("%1 (the picture was written without its metadata)")
            .arg(reason.isEmpty() ? Named(name, BatchText::tr("cannot write metadata")) : reason);
    return encoded;
}
