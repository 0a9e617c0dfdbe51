#include "color_manage.h"

#include <QColorSpace>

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

// Perceptual intent, as a viewer shows the picture; for the matrix profiles of cameras it is the
// same as relative colorimetric. No 1-pixel cache, so that several threads may share it.
Transform MakeTransform(const Profile& input, cmsUInt32Number inFormat, cmsUInt32Number outFormat)
{
    if (!input)
        return nullptr;
    Profile srgb(cmsCreate_sRGBProfile());
    return Transform(cmsCreateTransform(input.get(), inFormat, srgb.get(), outFormat,
                                        INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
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
    std::vector<std::thread> threads;
    const std::size_t step = (count + slices - 1) / slices;
    for (std::size_t s = 1; s < slices; ++s) {
        const std::size_t begin = s * step;
        const std::size_t end = std::min(count, begin + step);
        if (begin < end)
            threads.emplace_back(fn, begin, end);
    }
    fn(std::size_t(0), std::min(count, step));
    for (auto& t : threads)
        t.join();
}

// Lcms leaves the alpha byte of a BGRA output alone when the input has no alpha.
void SetOpaque(TkxColor* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] |= 0xFF000000u;
}

// Transforms in pieces through a small staging buffer, so that the input may be the output.
void RunTransform(void* transform, const std::uint8_t* in, std::size_t inBytesPerPixel,
                  TkxColor* out, std::size_t count)
{
    ForSlices(count, [&](std::size_t begin, std::size_t end) {
        constexpr std::size_t kChunk = 4096;
        std::vector<std::uint8_t> staging(kChunk * inBytesPerPixel);
        for (std::size_t i = begin; i < end; i += kChunk) {
            const std::size_t n = std::min(kChunk, end - i);
            std::memcpy(staging.data(), in + i * inBytesPerPixel, n * inBytesPerPixel);
            cmsDoTransform(transform, staging.data(), out + i, static_cast<cmsUInt32Number>(n));
            SetOpaque(out + i, n);
        }
    });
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

bool RgbToSrgb(const QByteArray& icc, TkxColor* pixels, std::size_t count)
{
    const Profile input = OpenProfile(icc);
    if (!input || cmsGetColorSpace(input.get()) != cmsSigRgbData)
        return false;
    const Transform t = MakeTransform(input, TYPE_BGRA_8, TYPE_BGRA_8);
    if (!t)
        return false;
    RunTransform(t.get(), reinterpret_cast<const std::uint8_t*>(pixels), 4, pixels, count);
    return true;
}

void CmykToSrgb(const QByteArray& icc, bool inverted, const std::uint8_t* cmyk, TkxColor* out,
                std::size_t count)
{
    const Profile input = OpenProfile(icc);
    if (input && cmsGetColorSpace(input.get()) == cmsSigCmykData) {
        const Transform t =
            MakeTransform(input, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_BGRA_8);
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
}

void GrayToSrgb(const QByteArray& icc, const std::uint8_t* gray, TkxColor* out, std::size_t count)
{
    const Profile input = OpenProfile(icc);
    if (input && cmsGetColorSpace(input.get()) == cmsSigGrayData) {
        const Transform t = MakeTransform(input, TYPE_GRAY_8, TYPE_BGRA_8);
        if (t) {
            RunTransform(t.get(), gray, 1, out, count);
            return;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = 0xFF000000u | (std::uint32_t(gray[i]) * 0x010101u);
}

} // namespace stampora::cms
