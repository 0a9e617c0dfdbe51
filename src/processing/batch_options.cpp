#include "batch_options.h"

#include "batch_text.h"
#include "name_template.h"

QString ValidateBatchOptions(const TkxBatchOptions& options)
{
    if (!options.SameFolder && options.DestFolder.isEmpty())
        return BatchText::tr("Please select destination folder.");
    // The outputs would take the sources' own names beside them: only the counter would keep
    // them apart, which is not what anyone asking for "the same folder" means.
    if (options.SameFolder && options.Prefix.isEmpty() && options.Suffix.isEmpty() &&
        options.Naming == TkxNaming::OriginalName)
        return BatchText::tr("Please type prefix or suffix.");
    if (options.Format == TkxOutputFormat::None)
        return BatchText::tr("Please select output format.");
    // Pixels in another space than sRGB, in a file that cannot say so, would be shown wrong.
    if (!OutputHoldsProfile(options.Format) &&
        (options.ColourProfile != TkxColourProfile::Srgb || options.EmbedProfile))
        return BatchText::tr("BMP and GIF hold no colour profile: choose sRGB without an embedded "
                             "profile, or another format.");
    if (options.Naming == TkxNaming::Template)
        return CheckNameTemplate(options.NameTemplate);
    return {};
}

QString OutputExtension(TkxOutputFormat format)
{
    const TkxFormatInfo* row = FindOutputFormat(format);
    return row != nullptr ? row->Extension() : QString();
}

TkxSaveParams OutputSaveParams(const TkxBatchOptions& options)
{
    const TkxFormatInfo* row = FindOutputFormat(options.Format);
    return row != nullptr ? row->Params(options.Quality, options.Progressive, options.Chroma444,
                                        options.Lossless)
                          : TkxSaveParams{};
}

TkxMetadataKinds OutputMetadataKinds(TkxOutputFormat format)
{
    const TkxFormatInfo* row = FindOutputFormat(format);
    return row != nullptr ? row->Holds : TkxMetadataKinds{};
}

bool OutputKeepsMetadata(TkxOutputFormat format)
{
    return OutputMetadataKinds(format).Any();
}

bool OutputHoldsProfile(TkxOutputFormat format)
{
    const TkxFormatInfo* row = FindOutputFormat(format);
    return row != nullptr && row->HoldsProfile;
}

QByteArray OutputProfile(const TkxBatchOptions& options, const QByteArray& pixelsProfile)
{
    if (!pixelsProfile.isEmpty())
        return pixelsProfile;
    if (options.ColourProfile != TkxColourProfile::Srgb || options.EmbedProfile)
        return CompactSrgbProfile();
    return {};
}
