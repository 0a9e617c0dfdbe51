// TkxPathData: entries, bounds, the binary property form and the SVG-style path text reader.
//
// Path text, in detail (the header gives the outline):
//   - Tabs, CR and LF are deleted before reading (so "1\n2" reads as "12", as the original program
//     did); blanks are spaces. Characters outside the grammar (other letters, "#", non-ASCII
//     characters, ...) are skipped one at a time, so reading always ends, in time linear in the
//     length of the text, without recursion.
//   - A run of command letters is a group: its commands run in order, each reading its numbers
//     from the text after the whole run ("zM1 2" closes, then moves to (1, 2)).
//   - A number is an optional "-", digits, and optionally "." and digits, with at least one
//     digit: "0.5.5" reads as 0.5 and .5, "1-2" as 1 and -2, "-.5" as -0.5, "5." as 5. Before a
//     number: blanks, at most one comma, blanks. A number whose magnitude exceeds the float range
//     does not convert; one too small for a double reads as 0.
//   - A command repeats while the next significant character (after blanks and at most one
//     comma) is "-", "." or a digit. Repeated M/m points are further move-to entries (not line-tos
//     as in SVG). A command stops at the first number that does not convert, or at a point
//     whose computed coordinates leave the float range; a partly read point adds nothing.
//   - The current point starts at (0, 0), follows each end point and, after Z/z, returns to the
//     last move-to point. S/s reflects the second control point of the previous segment when that
//     came from C/c/S/s, else uses the current point. Q/q and T/t consume their points and change
//     nothing (not even the current point).
//   - A/a: rx ry rotation(degrees) large-arc sweep x y; a flag is set when its number is exactly
//     1 (so SVG's compact flags "0 1120 20" are not understood). Converted per SVG 1.1 F.6.5 into
//     at most four cubic segments of at most 90 degrees each, the last ending exactly on (x, y).
//     Radii are taken absolute and scaled up when too small; a zero radius gives a line, an end
//     point equal to the current point gives nothing, and an arc whose curve points would leave
//     the float range gives a line to its end point.
//   So every point the reader adds is finite.
#include "path.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();

// d as a float when it is finite and within the float range (a double outside that range may
// not be converted to float at all).
bool ToFloat(double d, float& out)
{
    if (!(std::fabs(d) <= static_cast<double>(kFloatMax)))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsCommand(char c)
{
    return c != '\0' && std::string_view("zmlchvsqtaZMLCHVSQTA").find(c) != std::string_view::npos;
}

class PathTextReader {
public:
    PathTextReader(const QString& text, QList<TkxPathEntry>& entries)
        : Out(entries)
    {
        // Tabs and line breaks are deleted; everything outside ASCII (and NUL) becomes a
        // character the grammar does not know, so it is skipped.
        Text.reserve(static_cast<std::size_t>(text.size()));
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c == u'\t' || c == u'\r' || c == u'\n')
                continue;
            Text.push_back((c == 0 || c >= 0x80) ? '\x01' : static_cast<char>(c));
        }
    }

    void Run()
    {
        const std::size_t n = Text.size();
        while (Pos < n) {
            SkipBlanks();
            const std::size_t groupStart = Pos;
            while (Pos < n && IsCommand(Text[Pos]))
                ++Pos;
            const std::size_t groupEnd = Pos;
            if (groupStart == groupEnd) {
                if (Pos < n)
                    ++Pos; // not a command letter: skip it
                continue;
            }
            for (std::size_t i = groupStart; i < groupEnd; ++i)
                Execute(Text[i]);
        }
    }

private:
    std::string Text;
    std::size_t Pos = 0;
    QList<TkxPathEntry>& Out;
    TkxPoint Current;
    TkxPoint FigureStart;
    TkxPoint LastControl2; // of the previous C/c/S/s segment
    bool HaveControl2 = false;

    [[nodiscard]] char At(std::size_t p) const { return p < Text.size() ? Text[p] : '\0'; }

    void SkipBlanks()
    {
        while (At(Pos) == ' ')
            ++Pos;
    }

    // Blanks, at most one comma, blanks. Consumed even when no number follows: the main loop
    // would skip them anyway, and it keeps a run of commands that all fail from rescanning them.
    void SkipSeparator()
    {
        SkipBlanks();
        if (At(Pos) == ',') {
            ++Pos;
            SkipBlanks();
        }
    }

    bool NumberFollows()
    {
        SkipSeparator();
        const char c = At(Pos);
        return c == '-' || c == '.' || IsDigit(c);
    }

    bool ReadNumber(double& out)
    {
        SkipSeparator();
        std::size_t p = Pos;
        const std::size_t start = p;
        const bool negative = At(p) == '-';
        if (negative)
            ++p;
        const std::size_t intStart = p;
        while (IsDigit(At(p)))
            ++p;
        const std::size_t intEnd = p;
        std::size_t digits = intEnd - intStart;
        if (At(p) == '.') {
            const std::size_t fracStart = p + 1;
            std::size_t q = fracStart;
            while (IsDigit(At(q)))
                ++q;
            // "5." is a number, "." or "-." alone is none (and the dot is left in place).
            if (digits > 0 || q > fracStart) {
                digits += q - fracStart;
                p = q;
            }
        }
        if (digits == 0)
            return false; // nothing consumed but the separator
        // The token is syntactically complete: consume it even if it does not convert, so
        // nothing rescans it.
        Pos = p;
        const char* first = Text.data() + start;
        const char* last = Text.data() + p;
        double value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
        if (ec == std::errc::result_out_of_range) {
            // Too large, or too small to be a non-zero double: tell them apart by the integer
            // part.
            const bool large = std::any_of(Text.begin() + static_cast<std::ptrdiff_t>(intStart),
                                           Text.begin() + static_cast<std::ptrdiff_t>(intEnd),
                                           [](char c) { return c != '0'; });
            if (large)
                return false;
            value = negative ? -0.0 : 0.0;
        } else if (ec != std::errc() || ptr != last) {
            return false;
        }
        if (!(std::fabs(value) <= static_cast<double>(kFloatMax)))
            return false;
        out = value;
        return true;
    }

    // A coordinate pair, relative to base when relative.
    bool ReadPoint(bool relative, TkxPoint base, TkxPoint& out)
    {
        double x = 0;
        double y = 0;
        if (!ReadNumber(x) || !ReadNumber(y))
            return false;
        if (relative) {
            x += static_cast<double>(base.X);
            y += static_cast<double>(base.Y);
        }
        return ToFloat(x, out.X) && ToFloat(y, out.Y);
    }

    void Add(TkxPathKind kind, TkxPoint p) { Out.append(TkxPathEntry{kind, p}); }

    void AddCurve(TkxPoint c1, TkxPoint c2, TkxPoint end)
    {
        Add(kxPathCurveTo, c1);
        Add(kxPathCurveTo, c2);
        Add(kxPathCurveTo, end);
        Current = end;
    }

    void Execute(char command)
    {
        const bool relative = command >= 'a' && command <= 'z';
        const char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
        if (upper != 'C' && upper != 'S')
            HaveControl2 = false;

        switch (upper) {
        case 'Z':
            Add(kxPathClose, TkxPoint{});
            Current = FigureStart;
            break;
        case 'M':
        case 'L':
            do {
                TkxPoint p;
                if (!ReadPoint(relative, Current, p))
                    break;
                Add(upper == 'M' ? kxPathMoveTo : kxPathLineTo, p);
                Current = p;
                if (upper == 'M')
                    FigureStart = p;
            } while (NumberFollows());
            break;
        case 'H':
        case 'V':
            do {
                double v = 0;
                if (!ReadNumber(v))
                    break;
                TkxPoint p = Current;
                float& coordinate = upper == 'H' ? p.X : p.Y;
                if (relative)
                    v += static_cast<double>(coordinate);
                if (!ToFloat(v, coordinate))
                    break;
                Add(kxPathLineTo, p);
                Current = p;
            } while (NumberFollows());
            break;
        case 'C':
            do {
                TkxPoint c1;
                TkxPoint c2;
                TkxPoint end;
                if (!ReadPoint(relative, Current, c1) || !ReadPoint(relative, Current, c2) ||
                    !ReadPoint(relative, Current, end))
                    break;
                AddCurve(c1, c2, end);
                LastControl2 = c2;
                HaveControl2 = true;
            } while (NumberFollows());
            break;
        case 'S':
            do {
                TkxPoint c2;
                TkxPoint end;
                if (!ReadPoint(relative, Current, c2) || !ReadPoint(relative, Current, end))
                    break;
                TkxPoint c1 = Current;
                if (HaveControl2) {
                    const double x = 2.0 * Current.X - static_cast<double>(LastControl2.X);
                    const double y = 2.0 * Current.Y - static_cast<double>(LastControl2.Y);
                    if (!ToFloat(x, c1.X) || !ToFloat(y, c1.Y))
                        break;
                }
                AddCurve(c1, c2, end);
                LastControl2 = c2;
                HaveControl2 = true;
            } while (NumberFollows());
            break;
        case 'Q':
        case 'T':
            do {
                TkxPoint ignored;
                if (!ReadPoint(relative, Current, ignored))
                    break;
                if (upper == 'Q' && !ReadPoint(relative, Current, ignored))
                    break;
            } while (NumberFollows());
            break;
        case 'A':
            do {
                double rx = 0;
                double ry = 0;
                double rotation = 0;
                double large = 0;
                double sweep = 0;
                if (!ReadNumber(rx) || !ReadNumber(ry) || !ReadNumber(rotation) ||
                    !ReadNumber(large) || !ReadNumber(sweep))
                    break;
                TkxPoint end;
                if (!ReadPoint(relative, Current, end))
                    break;
                AddArc(rx, ry, rotation, large == 1.0, sweep == 1.0, end);
            } while (NumberFollows());
            break;
        default:
            break;
        }
    }

    // SVG 1.1 implementation notes F.6.5 (endpoint to centre parameterisation) and F.6.6
    // (out-of-range radii), then cubic segments of at most 90 degrees.
    void AddArc(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep,
                TkxPoint end)
    {
        if (end == Current)
            return;
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        if (rx == 0 || ry == 0) {
            Add(kxPathLineTo, end);
            Current = end;
            return;
        }
        constexpr double kPi = 3.14159265358979323846;
        const double phi = std::fmod(rotationDegrees, 360.0) * (kPi / 180.0);
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        const double x1 = Current.X;
        const double y1 = Current.Y;
        const double x2 = end.X;
        const double y2 = end.Y;
        const double dx2 = (x1 - x2) / 2;
        const double dy2 = (y1 - y2) / 2;
        const double x1p = cosPhi * dx2 + sinPhi * dy2;
        const double y1p = -sinPhi * dx2 + cosPhi * dy2;

        // Lambda in ratio form, so nothing is squared beyond the double range.
        const double qx = x1p / rx;
        const double qy = y1p / ry;
        const double lambda = qx * qx + qy * qy;
        double cxp = 0;
        double cyp = 0;
        if (lambda > 1) {
            const double scale = std::sqrt(lambda);
            rx *= scale;
            ry *= scale;
            // The centre is the chord's midpoint.
        } else if (lambda > 0) {
            // (rx²ry² - rx²y1'² - ry²x1'²) / (rx²y1'² + ry²x1'²) = (1 - lambda) / lambda
            double coef = std::sqrt((1 - lambda) / lambda);
            if (largeArc == sweep)
                coef = -coef;
            cxp = coef * (rx / ry) * y1p;
            cyp = -coef * (ry / rx) * x1p;
        }
        const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
        const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;

        const double theta1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
        const double theta2 = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
        double delta = theta2 - theta1;
        if (sweep && delta < 0)
            delta += 2 * kPi;
        else if (!sweep && delta > 0)
            delta -= 2 * kPi;

        TkxPoint points[12];
        int count = 0;
        bool ok = std::isfinite(cx) && std::isfinite(cy) && std::isfinite(delta) &&
                  std::isfinite(rx) && std::isfinite(ry);
        if (ok) {
            const int segments =
                std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)), 1, 4);
            const double step = delta / segments;
            const double t = 4.0 / 3.0 * std::tan(step / 4);
            auto map = [&](double ux, double uy, TkxPoint& out) {
                const double x = cx + cosPhi * rx * ux - sinPhi * ry * uy;
                const double y = cy + sinPhi * rx * ux + cosPhi * ry * uy;
                return ToFloat(x, out.X) && ToFloat(y, out.Y);
            };
            double a0 = theta1;
            for (int i = 0; i < segments && ok; ++i) {
                const double a1 = i == segments - 1 ? theta1 + delta : a0 + step;
                const double c0 = std::cos(a0);
                const double s0 = std::sin(a0);
                const double c1 = std::cos(a1);
                const double s1 = std::sin(a1);
                ok = map(c0 - t * s0, s0 + t * c0, points[count]) &&
                     map(c1 + t * s1, s1 - t * c1, points[count + 1]);
                if (i == segments - 1)
                    points[count + 2] = end; // exactly on the given end point
                else
                    ok = ok && map(c1, s1, points[count + 2]);
                count += 3;
                a0 = a1;
            }
        }
        if (!ok) {
            Add(kxPathLineTo, end);
            Current = end;
            return;
        }
        for (int i = 0; i < count; i += 3)
            AddCurve(points[i], points[i + 1], points[i + 2]);
    }
};

constexpr qsizetype kEntryBytes = 12;   // kind (32 bits) and two floats
constexpr qsizetype kOldEntryBytes = 9; // kind (8 bits) and two floats

float ReadFloat(const char* p)
{
    return std::bit_cast<float>(qFromLittleEndian<quint32>(p));
}

} // namespace

void TkxPathData::MoveTo(TkxPoint p)
{
    Entries.append(TkxPathEntry{kxPathMoveTo, p});
}

void TkxPathData::LineTo(TkxPoint p)
{
    Entries.append(TkxPathEntry{kxPathLineTo, p});
}

void TkxPathData::CurveTo(TkxPoint control1, TkxPoint control2, TkxPoint end)
{
    Entries.append(TkxPathEntry{kxPathCurveTo, control1});
    Entries.append(TkxPathEntry{kxPathCurveTo, control2});
    Entries.append(TkxPathEntry{kxPathCurveTo, end});
}

void TkxPathData::ClosePath()
{
    Entries.append(TkxPathEntry{kxPathClose, TkxPoint{}});
}

TkxPoint TkxPathData::LastPoint() const
{
    for (qsizetype i = Entries.size() - 1; i >= 0; --i)
        if (Entries[i].Kind != kxPathClose)
            return Entries[i].Point;
    return TkxPoint{};
}

// Close entries and entries with a NaN coordinate take no part; with no other entry (an empty
// path, or only close entries) the bounds are (0, 0, 0, 0). The start values (65535, 65535,
// -65535, -65535) act as limits, as in the original: a single point at x = 100000 gives
// Left 65535, Right 100000. A zero width or height becomes 0.001, or one float step where
// 0.001 is below the float resolution, so a non-empty path always has a positive size.
TkxRect TkxPathData::Bounds() const
{
    TkxRect r{65535, 65535, -65535, -65535};
    bool any = false;
    for (const TkxPathEntry& e : Entries) {
        if (e.Kind == kxPathClose || std::isnan(e.Point.X) || std::isnan(e.Point.Y))
            continue;
        any = true;
        r.Left = std::min(r.Left, e.Point.X);
        r.Right = std::max(r.Right, e.Point.X);
        r.Top = std::min(r.Top, e.Point.Y);
        r.Bottom = std::max(r.Bottom, e.Point.Y);
    }
    if (!any)
        return TkxRect{};
    auto widen = [](float low, float& high) {
        if (high - low == 0) // also false for NaN, infinite and never-set (negative) spans
            high =
                std::max(low + 0.001f, std::nextafter(low, std::numeric_limits<float>::infinity()));
    };
    widen(r.Left, r.Right);
    widen(r.Top, r.Bottom);
    return r;
}

void TkxPathData::SetData(const QString& text)
{
    Entries.clear();
    PathTextReader(text, Entries).Run();
}

QByteArray TkxPathData::SaveBinary() const
{
    if (Entries.isEmpty())
        return {};
    // 12 bytes per entry: a path with 2^32 entries would need 48 GiB of entries first.
    Q_ASSERT(Entries.size() <= std::numeric_limits<quint32>::max());
    QByteArray bytes(4 + Entries.size() * kEntryBytes, Qt::Uninitialized);
    char* p = bytes.data();
    qToLittleEndian<quint32>(static_cast<quint32>(Entries.size()), p);
    p += 4;
    for (const TkxPathEntry& e : Entries) {
        qToLittleEndian<quint32>(static_cast<quint32>(e.Kind), p);
        qToLittleEndian<quint32>(std::bit_cast<quint32>(e.Point.X), p + 4);
        qToLittleEndian<quint32>(std::bit_cast<quint32>(e.Point.Y), p + 8);
        p += kEntryBytes;
    }
    return bytes;
}

// Outside bytes. Accepted: an empty array (the empty path); a count followed by exactly count
// 12-byte entries; or (the older layout, recognised as the original did when (size - 4) / count
// is 9) exactly count 9-byte entries. Trailing bytes, a kind outside 0..3 and NaN or infinite
// coordinates (for close entries too) are rejected; a count of 0 is accepted only with no
// further bytes. Nothing is allocated before the size has been checked against the count.
bool TkxPathData::LoadBinary(const QByteArray& bytes)
{
    Entries.clear();
    if (bytes.isEmpty())
        return true;
    if (bytes.size() < 4)
        return false;
    const char* p = bytes.constData();
    const quint64 count = qFromLittleEndian<quint32>(p);
    const auto rest = static_cast<quint64>(bytes.size() - 4);
    p += 4;
    if (count == 0)
        return rest == 0;

    qsizetype stride = 0;
    if (rest == count * kEntryBytes)
        stride = kEntryBytes;
    else if (rest == count * kOldEntryBytes) // (rest / count == 9) without trailing bytes
        stride = kOldEntryBytes;
    else
        return false;

    QList<TkxPathEntry> entries;
    entries.reserve(static_cast<qsizetype>(count));
    for (quint64 i = 0; i < count; ++i, p += stride) {
        quint32 kind = 0;
        if (stride == kEntryBytes)
            kind = qFromLittleEndian<quint32>(p);
        else
            kind = static_cast<unsigned char>(p[0]);
        const char* point = p + (stride - 8);
        const TkxPoint pt{ReadFloat(point), ReadFloat(point + 4)};
        if (kind > kxPathClose || !std::isfinite(pt.X) || !std::isfinite(pt.Y))
            return false;
        entries.append(TkxPathEntry{static_cast<TkxPathKind>(kind), pt});
    }
    Entries = std::move(entries);
    return true;
}
