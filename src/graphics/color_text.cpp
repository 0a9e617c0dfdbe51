// The colour text form: ColorToString and StringToColor (declared in color.h).
//
// Reading rules, in order, after ASCII blanks (space, tab, CR, LF) at both ends are ignored:
//   ""                  -> 0
//   "#" hex digits      -> that hexadecimal number; 1 to 8 significant digits (leading zeros
//                          free), so "#FFF" is 0x00000FFF (no CSS short forms). Anything else
//                          after "#" (no digits, a sign, a blank, a ninth significant digit)
//                          -> 0.
//   a colour keyword    -> one of the 147 keywords of SVG 1.1 / CSS 3, ASCII case-insensitive,
//                          alpha FF. Non-ASCII letters never match (no Unicode case folding:
//                          the Kelvin sign is not a "k").
//   "$" hex digits      -> as for "#".
//   decimal integer     -> optional "+" or "-", then ASCII digits; the value must lie in
//                          [-2^31, 2^32 - 1] and its 32-bit pattern is the colour ("-1" is
//                          0xFFFFFFFF, "4278190080" is 0xFF000000).
//   anything else       -> 0 (transparent).
#include "color.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace {

struct NamedColor {
    std::string_view Name; // capital first letter, the rest lower case
    TkxColor Value;
};

// SVG 1.1 / CSS 3 colour keywords, alphabetical (the lookup is a binary search over the
// lower-cased names, which sort the same way).
constexpr std::array<NamedColor, 147> kNamedColors{{
    {"Aliceblue", 0xFFF0F8FF},
    {"Antiquewhite", 0xFFFAEBD7},
    {"Aqua", 0xFF00FFFF},
    {"Aquamarine", 0xFF7FFFD4},
    {"Azure", 0xFFF0FFFF},
    {"Beige", 0xFFF5F5DC},
    {"Bisque", 0xFFFFE4C4},
    {"Black", 0xFF000000},
    {"Blanchedalmond", 0xFFFFEBCD},
    {"Blue", 0xFF0000FF},
    {"Blueviolet", 0xFF8A2BE2},
    {"Brown", 0xFFA52A2A},
    {"Burlywood", 0xFFDEB887},
    {"Cadetblue", 0xFF5F9EA0},
    {"Chartreuse", 0xFF7FFF00},
    {"Chocolate", 0xFFD2691E},
    {"Coral", 0xFFFF7F50},
    {"Cornflowerblue", 0xFF6495ED},
    {"Cornsilk", 0xFFFFF8DC},
    {"Crimson", 0xFFDC143C},
    {"Cyan", 0xFF00FFFF},
    {"Darkblue", 0xFF00008B},
    {"Darkcyan", 0xFF008B8B},
    {"Darkgoldenrod", 0xFFB8860B},
    {"Darkgray", 0xFFA9A9A9},
    {"Darkgreen", 0xFF006400},
    {"Darkgrey", 0xFFA9A9A9},
    {"Darkkhaki", 0xFFBDB76B},
    {"Darkmagenta", 0xFF8B008B},
    {"Darkolivegreen", 0xFF556B2F},
    {"Darkorange", 0xFFFF8C00},
    {"Darkorchid", 0xFF9932CC},
    {"Darkred", 0xFF8B0000},
    {"Darksalmon", 0xFFE9967A},
    {"Darkseagreen", 0xFF8FBC8F},
    {"Darkslateblue", 0xFF483D8B},
    {"Darkslategray", 0xFF2F4F4F},
    {"Darkslategrey", 0xFF2F4F4F},
    {"Darkturquoise", 0xFF00CED1},
    {"Darkviolet", 0xFF9400D3},
    {"Deeppink", 0xFFFF1493},
    {"Deepskyblue", 0xFF00BFFF},
    {"Dimgray", 0xFF696969},
    {"Dimgrey", 0xFF696969},
    {"Dodgerblue", 0xFF1E90FF},
    {"Firebrick", 0xFFB22222},
    {"Floralwhite", 0xFFFFFAF0},
    {"Forestgreen", 0xFF228B22},
    {"Fuchsia", 0xFFFF00FF},
    {"Gainsboro", 0xFFDCDCDC},
    {"Ghostwhite", 0xFFF8F8FF},
    {"Gold", 0xFFFFD700},
    {"Goldenrod", 0xFFDAA520},
    {"Gray", 0xFF808080},
    {"Green", 0xFF008000},
    {"Greenyellow", 0xFFADFF2F},
    {"Grey", 0xFF808080},
    {"Honeydew", 0xFFF0FFF0},
    {"Hotpink", 0xFFFF69B4},
    {"Indianred", 0xFFCD5C5C},
    {"Indigo", 0xFF4B0082},
    {"Ivory", 0xFFFFFFF0},
    {"Khaki", 0xFFF0E68C},
    {"Lavender", 0xFFE6E6FA},
    {"Lavenderblush", 0xFFFFF0F5},
    {"Lawngreen", 0xFF7CFC00},
    {"Lemonchiffon", 0xFFFFFACD},
    {"Lightblue", 0xFFADD8E6},
    {"Lightcoral", 0xFFF08080},
    {"Lightcyan", 0xFFE0FFFF},
    {"Lightgoldenrodyellow", 0xFFFAFAD2},
    {"Lightgray", 0xFFD3D3D3},
    {"Lightgreen", 0xFF90EE90},
    {"Lightgrey", 0xFFD3D3D3},
    {"Lightpink", 0xFFFFB6C1},
    {"Lightsalmon", 0xFFFFA07A},
    {"Lightseagreen", 0xFF20B2AA},
    {"Lightskyblue", 0xFF87CEFA},
    {"Lightslategray", 0xFF778899},
    {"Lightslategrey", 0xFF778899},
    {"Lightsteelblue", 0xFFB0C4DE},
    {"Lightyellow", 0xFFFFFFE0},
    {"Lime", 0xFF00FF00},
    {"Limegreen", 0xFF32CD32},
    {"Linen", 0xFFFAF0E6},
    {"Magenta", 0xFFFF00FF},
    {"Maroon", 0xFF800000},
    {"Mediumaquamarine", 0xFF66CDAA},
    {"Mediumblue", 0xFF0000CD},
    {"Mediumorchid", 0xFFBA55D3},
    {"Mediumpurple", 0xFF9370DB},
    {"Mediumseagreen", 0xFF3CB371},
    {"Mediumslateblue", 0xFF7B68EE},
    {"Mediumspringgreen", 0xFF00FA9A},
    {"Mediumturquoise", 0xFF48D1CC},
    {"Mediumvioletred", 0xFFC71585},
    {"Midnightblue", 0xFF191970},
    {"Mintcream", 0xFFF5FFFA},
    {"Mistyrose", 0xFFFFE4E1},
    {"Moccasin", 0xFFFFE4B5},
    {"Navajowhite", 0xFFFFDEAD},
    {"Navy", 0xFF000080},
    {"Oldlace", 0xFFFDF5E6},
    {"Olive", 0xFF808000},
    {"Olivedrab", 0xFF6B8E23},
    {"Orange", 0xFFFFA500},
    {"Orangered", 0xFFFF4500},
    {"Orchid", 0xFFDA70D6},
    {"Palegoldenrod", 0xFFEEE8AA},
    {"Palegreen", 0xFF98FB98},
    {"Paleturquoise", 0xFFAFEEEE},
    {"Palevioletred", 0xFFDB7093},
    {"Papayawhip", 0xFFFFEFD5},
    {"Peachpuff", 0xFFFFDAB9},
    {"Peru", 0xFFCD853F},
    {"Pink", 0xFFFFC0CB},
    {"Plum", 0xFFDDA0DD},
    {"Powderblue", 0xFFB0E0E6},
    {"Purple", 0xFF800080},
    {"Red", 0xFFFF0000},
    {"Rosybrown", 0xFFBC8F8F},
    {"Royalblue", 0xFF4169E1},
    {"Saddlebrown", 0xFF8B4513},
    {"Salmon", 0xFFFA8072},
    {"Sandybrown", 0xFFF4A460},
    {"Seagreen", 0xFF2E8B57},
    {"Seashell", 0xFFFFF5EE},
    {"Sienna", 0xFFA0522D},
    {"Silver", 0xFFC0C0C0},
    {"Skyblue", 0xFF87CEEB},
    {"Slateblue", 0xFF6A5ACD},
    {"Slategray", 0xFF708090},
    {"Slategrey", 0xFF708090},
    {"Snow", 0xFFFFFAFA},
    {"Springgreen", 0xFF00FF7F},
    {"Steelblue", 0xFF4682B4},
    {"Tan", 0xFFD2B48C},
    {"Teal", 0xFF008080},
    {"Thistle", 0xFFD8BFD8},
    {"Tomato", 0xFFFF6347},
    {"Turquoise", 0xFF40E0D0},
    {"Violet", 0xFFEE82EE},
    {"Wheat", 0xFFF5DEB3},
    {"White", 0xFFFFFFFF},
    {"Whitesmoke", 0xFFF5F5F5},
    {"Yellow", 0xFFFFFF00},
    {"Yellowgreen", 0xFF9ACD32},
}};

constexpr char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Negative, zero or positive as the lower-cased a sorts before, with or after b.
constexpr int CompareLower(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = AsciiLower(a[i]);
        const char y = AsciiLower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr bool TableIsSorted()
{
    for (std::size_t i = 1; i < kNamedColors.size(); ++i)
        if (CompareLower(kNamedColors[i - 1].Name, kNamedColors[i].Name) >= 0)
            return false;
    return true;
}
static_assert(TableIsSorted(), "the colour keyword table must be alphabetical");

constexpr std::size_t kLongestName = 20; // "Lightgoldenrodyellow"

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// One or more hexadecimal digits whose value fits 32 bits.
bool ParseHex(std::u16string_view s, std::uint32_t& out)
{
    if (s.empty())
        return false;
    std::uint64_t v = 0;
    for (char16_t c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<std::uint64_t>(d);
        if (v > 0xFFFFFFFFu)
            return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Optional sign and one or more decimal digits; the value must lie in [-2^31, 2^32 - 1].
bool ParseDecimal(std::u16string_view s, std::uint32_t& out)
{
    bool negative = false;
    if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    std::uint64_t v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - u'0');
        if (v > 0xFFFFFFFFu)
            return false;
    }
    if (negative) {
        if (v > 0x80000000u)
            return false;
        v = (~v + 1) & 0xFFFFFFFFu; // two's complement wrap: "-1" is 0xFFFFFFFF
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool FindKeyword(std::u16string_view s, TkxColor& out)
{
    if (s.size() > kLongestName)
        return false;
    char name[kLongestName];
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0x80)
            return false; // keywords are ASCII; no Unicode case folding
        name[i] = static_cast<char>(s[i]);
    }
    const std::string_view key(name, s.size());
    const auto it = std::lower_bound(kNamedColors.begin(), kNamedColors.end(), key,
                                     [](const NamedColor& entry, std::string_view k) {
                                         return CompareLower(entry.Name, k) < 0;
                                     });
    if (it == kNamedColors.end() || CompareLower(it->Name, key) != 0)
        return false;
    out = it->Value;
    return true;
}

} // namespace

QString ColorToString(TkxColor color)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    QString text(9, Qt::Uninitialized);
    QChar* p = text.data();
    p[0] = u'#';
    for (int i = 0; i < 8; ++i)
        p[1 + i] = QChar(kDigits[(color >> (28 - 4 * i)) & 0xF]);
    return text;
}

TkxColor StringToColor(const QString& text)
{
    std::u16string_view s(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    if (s.empty())
        return 0;

    std::uint32_t value = 0;
    if (s.front() == u'#' || s.front() == u'$')
        return ParseHex(s.substr(1), value) ? value : 0;
    if (FindKeyword(s, value))
        return value;
    return ParseDecimal(s, value) ? value : 0;
}
