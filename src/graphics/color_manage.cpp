#include "color_manage.h"

#include "bitmap.h"
#include "parallel.h"

#include <QColorSpace>
#include <QCryptographicHash>

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace stampora::cms {
namespace {

struct ProfileCloser {
    void operator()(void* p) const noexcept { cmsCloseProfile(p); }
};
struct TransformDeleter {
    void operator()(void* t) const noexcept { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

Profile OpenProfile(const QByteArray& icc)
{
    if (icc.isEmpty())
        return nullptr;
    return Profile(
        cmsOpenProfileFromMem(icc.constData(), static_cast<cmsUInt32Number>(icc.size())));
}

// An RGB profile to convert from or to: Little CMS's sRGB for an empty one, null for one that
// cannot be used as RGB.
Profile RgbProfile(const QByteArray& icc)
{
    if (icc.isEmpty())
        return Profile(cmsCreate_sRGBProfile());
    Profile p = OpenProfile(icc);
    if (p && cmsGetColorSpace(p.get()) != cmsSigRgbData)
        return nullptr;
    return p;
}

// No 1-pixel cache, so that several threads may share a transform. Pictures go perceptually, as
// a viewer shows them: for the matrix profiles of cameras that is the same as relative
// colorimetric.
// copyAlpha carries the alpha over; an opaque picture's is set after the transform instead.
Transform MakeTransform(const Profile& input, cmsUInt32Number inFormat, const Profile& output,
                        cmsUInt32Number outFormat, Intent intent = Intent::Picture,
                        bool copyAlpha = false)
{
    if (!input || !output)
        return nullptr;
    cmsUInt32Number flags = cmsFLAGS_NOCACHE;
    if (copyAlpha)
        flags |= cmsFLAGS_COPY_ALPHA;
    const cmsUInt32Number how =
        intent == Intent::Picture ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
    if (intent == Intent::Colour)
        flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    return Transform(
        cmsCreateTransform(input.get(), inFormat, output.get(), outFormat, how, flags));
}

// Runs fn(begin, end) over [0, count) in a few slices on as many threads as the machine has:
// a 24-megapixel picture takes a noticeable time through a transform.
template <typename Fn> void ForSlices(std::size_t count, Fn fn)
{
    constexpr std::size_t kMinSlice = 1 << 20;
    const std::size_t hw = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t slices =
        std::min<std::size_t>(hw, std::max<std::size_t>(1, count / kMinSlice));
    if (slices <= 1) {
        fn(std::size_t(0), count);
        return;
    }
    const std::size_t step = (count + slices - 1) / slices;
    stampora::RunParts(int(slices), [&](int s) {
        const std::size_t begin = std::size_t(s) * step;
        const std::size_t end = std::min(count, begin + step);
        if (begin < end)
            fn(begin, end);
    });
}

// Lcms leaves the alpha byte of a BGRA output alone when the input has no alpha.
void SetOpaque(TkxColor* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] |= 0xFF000000u;
}

// Transforms in pieces through a small staging buffer, so that the input may be the output.
void RunTransform(void* transform, const std::uint8_t* in, std::size_t inBytesPerPixel,
                  TkxColor* out, std::size_t count, bool opaque = true)
{
    ForSlices(count, [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t kChunk = 4096;
        std::vector<std::uint8_t> staging(kChunk * inBytesPerPixel);
        for (std::size_t i = begin; i < end; i += kChunk) {
            const std::size_t n = std::min(kChunk, end - i);
            std::memcpy(staging.data(), in + i * inBytesPerPixel, n * inBytesPerPixel);
            cmsDoTransform(transform, staging.data(), out + i, static_cast<cmsUInt32Number>(n));
            if (opaque)
                SetOpaque(out + i, n);
        }
    });
}

cmsUInt32Number BgraFormat(Alpha alpha)
{
    switch (alpha) {
    case Alpha::Opaque:
        break;
    case Alpha::Straight:
        return TYPE_BGRA_8;
    case Alpha::Premultiplied:
        return TYPE_BGRA_8_PREMUL;
    }
    return TYPE_BGRA_8;
}

// 32-bit big-endian values of an ICC header.
void PutBe32(QByteArray& bytes, int at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// An RGB profile of the D65 white point and the sRGB tone curve (the IEC 61966-2-1 piecewise
// curve, as one parametric curve) with the given primaries and description. Little CMS writes
// the time of its making into the header; a fixed date in its place, and the profile's MD5
// identifier computed over that, make the same bytes in every run.
QByteArray MakeRgbProfile(const cmsCIExyYTRIPLE& primaries, const char* description)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    if (!curve)
        return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    if (!profile)
        return {};
    // 4.3: the version every reader of version 4 profiles takes.
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, text);
    cmsMLUsetASCII(text, "en", "US", "No copyright, use freely");
    cmsWriteTag(profile.get(), cmsSigCopyrightTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size < 128)
        return {};
    QByteArray bytes(qsizetype(size), '\0');
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return {};
    // Creation date and time (bytes 24 to 35): 2024-01-01 00:00:00.
    const std::uint16_t date[6] = {2024, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        bytes[24 + 2 * i] = char(date[i] >> 8);
        bytes[25 + 2 * i] = char(date[i] & 0xFF);
    }
    // The identifier is the MD5 of the profile with its flags, intent and identifier zeroed.
    QByteArray zeroed = bytes;
    PutBe32(zeroed, 44, 0);
    PutBe32(zeroed, 64, 0);
    std::memset(zeroed.data() + 84, 0, 16);
    const QByteArray md5 = QCryptographicHash::hash(zeroed, QCryptographicHash::Md5);
    std::memcpy(bytes.data() + 84, md5.constData(), 16);
    return bytes;
}

} // namespace

ProfileSpace SpaceOf(const QByteArray& icc)
{
    const Profile p = OpenProfile(icc);
    if (!p)
        return ProfileSpace::Invalid;
    switch (cmsGetColorSpace(p.get())) {
    case cmsSigRgbData:
        return ProfileSpace::Rgb;
    case cmsSigCmykData:
        return ProfileSpace::Cmyk;
    case cmsSigGrayData:
        return ProfileSpace::Gray;
    default:
        return ProfileSpace::Other;
    }
}

bool IsSrgb(const QByteArray& icc)
{
    // Qt recognises sRGB from the primaries and the tone curves, whatever the profile is called.
    const QColorSpace space = QColorSpace::fromIccProfile(icc);
    return space.isValid() && space == QColorSpace(QColorSpace::SRgb);
}

bool ConvertRgb(const QByteArray& from, const QByteArray& to, TkxColor* pixels, std::size_t count,
                Alpha alpha, Intent intent)
{
    const Profile input = RgbProfile(from);
    const Profile output = RgbProfile(to);
    const cmsUInt32Number format = BgraFormat(alpha);
    const Transform t =
        MakeTransform(input, format, output, format, intent, alpha != Alpha::Opaque);
    if (!t)
        return false;
    RunTransform(t.get(), reinterpret_cast<const std::uint8_t*>(pixels), 4, pixels, count,
                 alpha == Alpha::Opaque);
    return true;
}

void CmykToRgb(const QByteArray& icc, bool inverted, const std::uint8_t* cmyk, TkxColor* out,
               std::size_t count, const QByteArray& to)
{
    const Profile input = OpenProfile(icc);
    if (input && cmsGetColorSpace(input.get()) == cmsSigCmykData) {
        const Transform t = MakeTransform(input, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8,
                                          RgbProfile(to), TYPE_BGRA_8);
        if (t) {
            RunTransform(t.get(), cmyk, 4, out, count);
            return;
        }
    }
    // No usable profile: the naive formula every viewer falls back to.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = cmyk[i * 4], m = cmyk[i * 4 + 1], y = cmyk[i * 4 + 2],
                      k = cmyk[i * 4 + 3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        out[i] = 0xFF000000u | ((c * k / 255) << 16) | ((m * k / 255) << 8) | (y * k / 255);
    }
    if (!to.isEmpty())
        ConvertRgb({}, to, out, count, Alpha::Opaque);
}

void GrayToRgb(const QByteArray& icc, const std::uint8_t* gray, TkxColor* out, std::size_t count,
               const QByteArray& to)
{
    const Profile input = OpenProfile(icc);
    if (input && cmsGetColorSpace(input.get()) == cmsSigGrayData) {
        const Transform t = MakeTransform(input, TYPE_GRAY_8, RgbProfile(to), TYPE_BGRA_8);
        if (t) {
            RunTransform(t.get(), gray, 1, out, count);
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = 0xFF000000u | (std::uint32_t(gray[i]) * 0x010101u);
    if (!to.isEmpty())
        ConvertRgb({}, to, out, count, Alpha::Opaque);
}

void ToWantedSpace(const QByteArray& icc, TkxColourProfile want, TkxColor* pixels,
                   std::size_t count, Alpha alpha, QByteArray* profile)
{
    const bool rgb = SpaceOf(icc) == ProfileSpace::Rgb;
    if (want == TkxColourProfile::Keep && rgb) {
        *profile = icc;
        return;
    }
    const QByteArray from = rgb ? icc : QByteArray();
    if (want == TkxColourProfile::DisplayP3) {
        *profile = DisplayP3Profile();
        ConvertRgb(from, *profile, pixels, count, alpha);
        return;
    }
    profile->clear();
    if (rgb && !IsSrgb(icc))
        ConvertRgb(icc, {}, pixels, count, alpha);
}

QByteArray ConvertedTarget(TkxColourProfile want)
{
    return want == TkxColourProfile::DisplayP3 ? DisplayP3Profile() : QByteArray();
}

} // namespace stampora::cms

// ---- The public side (colour_space.h) ------------------------------------------------------

using namespace stampora::cms;

const QByteArray& CompactSrgbProfile()
{
    static const QByteArray profile = MakeRgbProfile(
        cmsCIExyYTRIPLE{{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}, "sRGB");
    return profile;
}

const QByteArray& DisplayP3Profile()
{
    static const QByteArray profile = MakeRgbProfile(
        cmsCIExyYTRIPLE{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, "Display P3");
    return profile;
}

struct TkxWorkingSpace::Transforms {
    Transform Straight;      // colours: straight BGRA
    Transform Premultiplied; // pictures: premultiplied BGRA
};

bool IsSrgbProfile(const QByteArray& icc)
{
    return icc.isEmpty() || stampora::cms::SpaceOf(icc) != stampora::cms::ProfileSpace::Rgb ||
           stampora::cms::IsSrgb(icc);
}

TkxWorkingSpace::TkxWorkingSpace() = default;

TkxWorkingSpace::TkxWorkingSpace(const QByteArray& icc)
{
    namespace cms = stampora::cms;
    if (IsSrgbProfile(icc))
        return;
    const cms::Profile srgb = RgbProfile({});
    const cms::Profile space = RgbProfile(icc);
    auto transforms = std::make_shared<Transforms>();
    transforms->Straight =
        MakeTransform(srgb, TYPE_BGRA_8, space, TYPE_BGRA_8, Intent::Colour, true);
    transforms->Premultiplied =
        MakeTransform(srgb, TYPE_BGRA_8_PREMUL, space, TYPE_BGRA_8_PREMUL, Intent::Colour, true);
    if (!transforms->Straight || !transforms->Premultiplied)
        return;
    FTransforms = std::move(transforms);
    FProfile = icc;
}

TkxColor TkxWorkingSpace::Colour(TkxColor srgb) const
{
    if (!FTransforms)
        return srgb;
    TkxColor out = srgb;
    cmsDoTransform(FTransforms->Straight.get(), &srgb, &out, 1);
    return out;
}

TkxBrush TkxWorkingSpace::Brush(const TkxBrush& brush) const
{
    TkxBrush converted = brush;
    if (!FTransforms)
        return converted;
    if (converted.Style == kxBrushResource && converted.Resource.Resource)
        converted.Assign(converted.Resource.Resource->Brush);
    converted.Color = Colour(converted.Color);
    for (TkxGradientPoint& point : converted.Gradient.Points)
        point.Color = Colour(point.Color);
    converted.Bitmap.Bitmap = Picture(converted.Bitmap.Bitmap);
    return converted;
}

void TkxWorkingSpace::Convert(TkxBitmap& bitmap) const
{
    if (!FTransforms)
        return;
    RunTransform(FTransforms->Premultiplied.get(),
                 reinterpret_cast<const std::uint8_t*>(bitmap.Bits()), 4, bitmap.Bits(),
                 std::size_t(bitmap.PixelCount()), false);
}

std::shared_ptr<const TkxBitmap>
TkxWorkingSpace::Picture(const std::shared_ptr<const TkxBitmap>& picture) const
{
    if (!FTransforms || !picture)
        return picture;
    auto converted = std::make_shared<TkxBitmap>();
    converted->Assign(*picture);
    Convert(*converted);
    return converted;
}
