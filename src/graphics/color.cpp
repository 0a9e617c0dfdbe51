#include "color.h"

#include <array>
#include <cmath>

namespace {

// The exact unpremultiply result for every (alpha, channel) pair. Extended-precision division
// is slow on x87 and runs for every pixel of InvertAlpha and ApplyMask, so it is computed once.
struct UnpremultiplyTable {
    std::array<std::uint8_t, 256 * 256> Value{};

    UnpremultiplyTable()
    {
        for (int a = 1; a < 255; ++a) {
            // a / 255 and the quotient are each rounded to extended precision, only the final
            // value is truncated: that is what makes 1 / (1 / 255) come out as 254.
            const long double scale = static_cast<long double>(a) / 255.0L;
            for (int c = 0; c < 256; ++c) {
                const long double q = static_cast<long double>(c) / scale;
                Value[a * 256 + c] = static_cast<std::uint8_t>(static_cast<long long>(q) & 0xFF);
            }
        }
    }
};

const UnpremultiplyTable& Table()
{
    static const UnpremultiplyTable table;
    return table;
}

} // namespace

TkxColor PremultiplyAlpha(TkxColor color)
{
    const std::uint32_t a = AlphaOf(color);
    if (a == 0)
        return 0;
    if (a == 255)
        return color;
    return ColorOf(a, RedOf(color) * a / 255, GreenOf(color) * a / 255, BlueOf(color) * a / 255);
}

TkxColor UnpremultiplyAlpha(TkxColor color)
{
    const std::uint32_t a = AlphaOf(color);
    if (a == 0)
        return 0;
    if (a == 255)
        return color;
    const std::uint8_t* row = Table().Value.data() + a * 256;
    return ColorOf(a, row[RedOf(color)], row[GreenOf(color)], row[BlueOf(color)]);
}

TkxColor MakeColor(TkxColor color, float opacity)
{
    if (opacity >= 1)
        return color;
    // A byte times a float is exact in double, as it was in extended precision.
    const double scaled = static_cast<double>(AlphaOf(color)) * static_cast<double>(opacity);
    const auto alpha =
        static_cast<std::uint32_t>(static_cast<long long>(std::trunc(scaled)) & 0xFF);
    return (color & 0x00FFFFFF) | (alpha << 24);
}
