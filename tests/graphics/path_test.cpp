// TkxPathData: entries, bounds, binary form and the path text reader.
#include "path.h"

#include <QLocale>
#include <QtEndian>

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Single-letter aliases for the four entry kinds keep the expected-entry tables below short enough
// to read as path text.
constexpr TkxPathKind M = kxPathMoveTo;
constexpr TkxPathKind L = kxPathLineTo;
constexpr TkxPathKind C = kxPathCurveTo;
constexpr TkxPathKind Z = kxPathClose;

// Renders entries as text for failure messages. A move to (1,2) followed by a close gives
// "M(1.000000,2.000000) Z ", because std::to_string prints floats with six decimals. A kind
// outside 0 to 3 prints "?", so a corrupt kind still shows up instead of indexing past the table.
std::string Describe(const QList<TkxPathEntry>& entries)
{
    std::string s;
    for (const TkxPathEntry& e : entries) {
        // The table assumes the kinds are numbered 0 to 3 in this order. The binary layout tests
        // below rely on the same numbers: 0 for a move, 1 for a line and 3 for a close.
        static const char* const kNames[] = {"M", "L", "C", "Z"};
        const int kind = static_cast<int>(e.Kind);
        s += (kind >= 0 && kind <= 3) ? kNames[kind] : "?";
        // Appended piece by piece: for "(" + std::string inlined at -O3, GCC 12 reports an
        // overlap that cannot happen (-Wrestrict), a known false positive of that version.
        if (e.Kind != kxPathClose) {
            // Only entries with a point print one; close entries carry no meaningful point, as
            // LastPoint also shows.
            s += '(';
            s += std::to_string(e.Point.X);
            s += ',';
            s += std::to_string(e.Point.Y);
            s += ')';
        }
        s += ' ';
    }
    return s;
}

// Reads the text into a fresh path and returns only its entries, so every case starts with no
// current point and no previous curve.
QList<TkxPathEntry> Parse(const QString& text)
{
    TkxPathData path;
    path.SetData(text);
    return path.Entries;
}

// ---------------------------------------------------------------------------------------------
// Path text, exact results

struct TextCase {
    // Also serves as the gtest parameter name through RowName, so it must hold only letters,
    // digits and underscores and be unique within its suite.
    const char* Name;
    const char* Text;
    // A std::vector so the brace lists in the tables convert directly; it becomes a QList before
    // the comparison.
    std::vector<TkxPathEntry> Expected;
};

// gtest finds this overload by argument-dependent lookup and prints a failing row as its name and
// text, not as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.Name << ": \"" << c.Text << "\"";
}

class PathText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PathText, GivesEntries)
{
    const TextCase& c = GetParam();
    // Converting to QList lets EXPECT_EQ use QList equality, which compares entries with
    // TkxPathEntry's own operator.
    const QList<TkxPathEntry> expected(c.Expected.begin(), c.Expected.end());
    const QList<TkxPathEntry> got = Parse(QString::fromUtf8(c.Text));
    // Both sides are printed through Describe because the plain QList output would not show which
    // coordinate differs.
    EXPECT_EQ(got, expected) << "got      " << Describe(got) << "\nexpected " << Describe(expected);
}

std::string RowName(const ::testing::TestParamInfo<TextCase>& row)
{
    return row.param.Name;
}

// Absolute commands and number syntax. A command followed by more numbers than it needs repeats
// itself, and M repeats as further moves. A number ends at a second dot or at a minus, so "M
// 0.5.5" reads 0.5 and .5. Q and T commands, together with their numbers, add nothing.
INSTANTIATE_TEST_SUITE_P(
    PathTextBasics, PathText,
    ::testing::Values(
        TextCase{"empty", "", {}},
        TextCase{"triangle",
                 "M 0,0 L 10,0 L 10,10 z",
                 {{M, {0, 0}}, {L, {10, 0}}, {L, {10, 10}}, {Z, {}}}},
        TextCase{"quadratic_ignored", "Q 1,1 2,2", {}},
        TextCase{"smooth_quadratic_ignored", "M 1 1 T 5 5 6 6 L 2 2", {{M, {1, 1}}, {L, {2, 2}}}},
        TextCase{"repeated_relative_moves", "m 10 10 20 20", {{M, {10, 10}}, {M, {30, 30}}}},
        TextCase{"repeated_absolute_moves", "M 1 2 3 4", {{M, {1, 2}}, {M, {3, 4}}}},
        TextCase{"minus_separates", "M1-2", {{M, {1, -2}}}},
        TextCase{"second_dot_starts_next_number", "M 0.5.5", {{M, {0.5f, 0.5f}}}},
        TextCase{"leading_dot_and_trailing_dot", "M .25 5.", {{M, {0.25f, 5}}}},
        TextCase{"negative_fraction", "M -.5,-1.5", {{M, {-0.5f, -1.5f}}}},
        TextCase{"command_without_numbers_stops", "M 1,2 L", {{M, {1, 2}}}},
        TextCase{
            "compact", "M0,0L10,0L10,10Z", {{M, {0, 0}}, {L, {10, 0}}, {L, {10, 10}}, {Z, {}}}},
        TextCase{"repeated_lines",
                 "M 0 0 L 1 1, 2 2 ,3 3",
                 {{M, {0, 0}}, {L, {1, 1}}, {L, {2, 2}}, {L, {3, 3}}}},
        TextCase{"horizontal_vertical",
                 "M 1 2 H 5 V 7 H 0 3",
                 {{M, {1, 2}}, {L, {5, 2}}, {L, {5, 7}}, {L, {0, 7}}, {L, {3, 7}}}},
        TextCase{
            "curve", "M 0 0 C 1 2 3 4 5 6", {{M, {0, 0}}, {C, {1, 2}}, {C, {3, 4}}, {C, {5, 6}}}},
        TextCase{"repeated_curve",
                 "M0 0C1 1 2 2 3 3 4 4 5 5 6 6",
                 {{M, {0, 0}},
                  {C, {1, 1}},
                  {C, {2, 2}},
                  {C, {3, 3}},
                  {C, {4, 4}},
                  {C, {5, 5}},
                  {C, {6, 6}}}},
        TextCase{"close_twice", "M 1 1 zz", {{M, {1, 1}}, {Z, {}}, {Z, {}}}}),
    RowName);

// Relative commands add to the current point. The first relative move starts from the origin.
// After z the current point is the figure's start, so "M 10 10 L 20 10 L 20 20 z l 1 1" ends at
// (11,11) rather than (21,21).
INSTANTIATE_TEST_SUITE_P(
    PathTextRelative, PathText,
    ::testing::Values(
        TextCase{
            "relative_line", "M 10 10 l 5 0 0 5", {{M, {10, 10}}, {L, {15, 10}}, {L, {15, 15}}}},
        TextCase{"relative_h_v",
                 "M 10 10 h 5 v -3 h -1 -1",
                 {{M, {10, 10}}, {L, {15, 10}}, {L, {15, 7}}, {L, {14, 7}}, {L, {13, 7}}}},
        // All three points of one c segment are relative to the point before it; a repeated
        // segment starts from the previous end point.
        TextCase{"relative_curve",
                 "M 10 10 c 1 2 3 4 5 6 1 1 2 2 3 3",
                 {{M, {10, 10}},
                  {C, {11, 12}},
                  {C, {13, 14}},
                  {C, {15, 16}},
                  {C, {16, 17}},
                  {C, {17, 18}},
                  {C, {18, 19}}}},
        TextCase{"first_relative_move_from_origin", "m 3 4 l 1 1", {{M, {3, 4}}, {L, {4, 5}}}},
        // After a close the current point is the figure's start, not the last point.
        TextCase{"relative_after_close",
                 "M 10 10 L 20 10 L 20 20 z l 1 1",
                 {{M, {10, 10}}, {L, {20, 10}}, {L, {20, 20}}, {Z, {}}, {L, {11, 11}}}},
        TextCase{"relative_move_after_close",
                 "M 10 10 L 20 20 z m 1 1",
                 {{M, {10, 10}}, {L, {20, 20}}, {Z, {}}, {M, {11, 11}}}},
        // Ignored quadratics do not move the current point.
        TextCase{
            "quadratic_keeps_current_point", "M 1 1 q 5 5 6 6 l 1 0", {{M, {1, 1}}, {L, {2, 1}}}}),
    RowName);

// S reflects the previous curve's second control point about the current point. In smooth_chain
// the first S has no previous curve, so it uses (0,0); the second S reflects (1,1) about (2,0) and
// gets (3,-1).
INSTANTIATE_TEST_SUITE_P(
    PathTextSmooth, PathText,
    ::testing::Values(
        // Previous second control point (3,4) reflected about the current point (5,6): (7,8).
        TextCase{"reflects_previous_control",
                 "M 0 0 C 1 2 3 4 5 6 S 9 9 10 10",
                 {{M, {0, 0}},
                  {C, {1, 2}},
                  {C, {3, 4}},
                  {C, {5, 6}},
                  {C, {7, 8}},
                  {C, {9, 9}},
                  {C, {10, 10}}}},
        TextCase{"relative_smooth",
                 "M 0 0 C 1 2 3 4 5 6 s 4 3 5 4",
                 {{M, {0, 0}},
                  {C, {1, 2}},
                  {C, {3, 4}},
                  {C, {5, 6}},
                  {C, {7, 8}},
                  {C, {9, 9}},
                  {C, {10, 10}}}},
        // Without a previous curve the first control point is the current point.
        TextCase{"after_line_uses_current_point",
                 "M 0 0 L 5 5 S 8 8 10 10",
                 {{M, {0, 0}}, {L, {5, 5}}, {C, {5, 5}}, {C, {8, 8}}, {C, {10, 10}}}},
        TextCase{"smooth_chain",
                 "M 0 0 S 1 1 2 0 3 -1 4 0",
                 {{M, {0, 0}},
                  {C, {0, 0}},
                  {C, {1, 1}},
                  {C, {2, 0}},
                  {C, {3, -1}},
                  {C, {3, -1}},
                  {C, {4, 0}}}},
        TextCase{"line_between_breaks_reflection",
                 "M 0 0 C 1 2 3 4 5 6 L 5 6 S 9 9 10 10",
                 {{M, {0, 0}},
                  {C, {1, 2}},
                  {C, {3, 4}},
                  {C, {5, 6}},
                  {L, {5, 6}},
                  {C, {5, 6}},
                  {C, {9, 9}},
                  {C, {10, 10}}}}),
    RowName);

// When a number cannot be read (an exponent, a plus sign, a lone minus or dot, a double comma, or
// a value beyond the float range), the point being read is dropped along with every number up to
// the next command letter. Points the command has already completed are kept. A locale-style comma
// separates numbers, so "1,5" is two numbers.
INSTANTIATE_TEST_SUITE_P(
    PathTextOdd, PathText,
    ::testing::Values(
        // Tabs and line breaks are deleted, not read as blanks (as the original program did).
        TextCase{"tabs_and_breaks_removed", "M\t1\r\n0 2", {{M, {10, 2}}}},
        TextCase{"break_between_commands", "M 1 2\nL 3 4", {{M, {1, 2}}, {L, {3, 4}}}},
        TextCase{"unknown_characters_skipped", "#M 1 2 ; x L 3 4", {{M, {1, 2}}, {L, {3, 4}}}},
        TextCase{
            "non_ascii_skipped", "\xC3\xA9M 1 2 \xE2\x82\xAC L 3 4", {{M, {1, 2}}, {L, {3, 4}}}},
        TextCase{"group_runs_in_order", "zM1 2", {{Z, {}}, {M, {1, 2}}}},
        // A group's commands read from after the whole group: M takes both points, L none.
        TextCase{"group_shares_numbers", "ML1 2 3 4", {{M, {1, 2}}, {M, {3, 4}}}},
        TextCase{"half_point_adds_nothing", "M 1 2 3", {{M, {1, 2}}}},
        TextCase{"bad_number_ends_command", "M 1 2 L 3 x 4 L 5 6", {{M, {1, 2}}, {L, {5, 6}}}},
        TextCase{"exponent_not_read", "M 1e5 2 L 1 1", {{L, {1, 1}}}},
        TextCase{"plus_not_read", "M +1 2 L 1 1", {{L, {1, 1}}}},
        // A "-" or "." that starts no number ends the command; the numbers after it belong to
        // no command and are skipped.
        TextCase{"lone_minus_ends_command", "M - 1 2 L 3 4", {{L, {3, 4}}}},
        TextCase{"lone_dot_ends_command", "M 1 2 . 3 4 L 5 6", {{M, {1, 2}}, {L, {5, 6}}}},
        TextCase{"double_comma_ends_command", "M 1,,2 L 3 4", {{L, {3, 4}}}},
        TextCase{"comma_after_letter", "M,1,2", {{M, {1, 2}}}},
        TextCase{"locale_comma_is_a_separator", "M 1,5 2,5", {{M, {1, 5}}, {M, {2, 5}}}},
        // Beyond the float range a number does not convert; tiny numbers read as 0.
        TextCase{"too_large_number",
                 "M 1000000000000000000000000000000000000000 1 L 1 1",
                 {{L, {1, 1}}}},
        TextCase{"largest_float_ok",
                 "M 340282346638528859811704183484516925440 0",
                 {{M, {std::numeric_limits<float>::max(), 0}}}},
        TextCase{"tiny_number_is_zero",
                 "M 0.00000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "000000000000000000000000000000000000000000000000000000000000000000000000000000001"
                 " 1",
                 {{M, {0, 1}}}},
        // A relative point beyond the float range stops the command.
        TextCase{"relative_overflow_stops",
                 "M 300000000000000000000000000000000000000 0 l "
                 "300000000000000000000000000000000000000 0 L 1 1",
                 {{M, {3e38f, 0}}, {L, {1, 1}}}},
        TextCase{"arc_zero_radius_is_line", "M 0 0 A 0 5 0 0 1 10 0", {{M, {0, 0}}, {L, {10, 0}}}},
        TextCase{"arc_to_same_point_is_nothing", "M 3 3 A 5 5 0 0 1 3 3", {{M, {3, 3}}}},
        TextCase{"arc_missing_numbers", "M 3 3 A 5 5 0 0 1 3 L 1 1", {{M, {3, 3}}, {L, {1, 1}}}}),
    RowName);

TEST(PathText, SetDataClearsFirst)
{
    // Entries built by hand are replaced, not added to: SetData clears before reading.
    TkxPathData path;
    path.MoveTo({1, 1});
    path.SetData(QStringLiteral("L 2 2"));
    EXPECT_EQ(path.Entries, (QList<TkxPathEntry>{{L, {2, 2}}}));
    // A null string leaves no entries at all.
    path.SetData(QString());
    EXPECT_TRUE(path.IsEmpty());
}

TEST(PathText, DecimalPointIsNeverTheLocales)
{
    // The default locale is restored before the assertion, so a failing check cannot leave German
    // number formatting in place for later tests.
    const QLocale saved;
    // German uses a comma as its decimal separator, so a parser that follows QLocale would split
    // 1.5 in two.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<TkxPathEntry> got = Parse(QStringLiteral("M 1.5 2.25"));
    QLocale::setDefault(saved);
    EXPECT_EQ(got, (QList<TkxPathEntry>{{M, {1.5f, 2.25f}}}));
}

// Inputs that would be quadratic for a reader that rescans: thousands of failing commands over
// a long run of blanks, or over one huge number.
TEST(PathText, LongInputsStayLinear)
{
    // At 200000 characters, a reader that rescans the rest of the text for every failing command
    // does about 10^10 steps, far beyond the time limit below.
    const int n = 200000;
    const auto start = std::chrono::steady_clock::now();
    // 200000 M commands all fail against one long run of blanks that ends in x.
    Parse(QString(n, u'M') + QString(n, u' ') + QStringLiteral("x"));
    // 200000 L commands face one 200000-digit number followed by an unreadable character.
    Parse(QString(n, u'L') + QString(n, u'9') + QStringLiteral(" x"));
    // Each A command finds five numbers where an arc needs seven.
    Parse(QString(n, u'A') + QStringLiteral(" 1 1 0 0 1"));
    // A long run of minus signs that never start a number.
    Parse(QStringLiteral("M 0 0 L") + QString(n, u'-'));
    // A long run of dots that never start a number.
    Parse(QStringLiteral("M") + QString(n, u'.'));
    const QList<TkxPathEntry> many =
        Parse(QStringLiteral("M 0 0") + QStringLiteral(" 1 1").repeated(n));
    // Each repeated pair after the first point becomes another move, giving n + 1 entries.
    EXPECT_EQ(many.size(), n + 1);
    const QList<TkxPathEntry> closes = Parse(QString(n, u'z'));
    // Every z adds its own close entry, even with no figure open.
    EXPECT_EQ(closes.size(), n);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0); // quadratic would take many minutes
}

// ---------------------------------------------------------------------------------------------
// Arcs

// The point at parameter t of the cubic segment whose three curve entries start at index i.
TkxPoint CurvePoint(const QList<TkxPathEntry>& e, qsizetype i, TkxPoint start, float t)
{
    // Bernstein weights of a cubic. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, and they always sum
    // to 1.
    const float u = 1 - t;
    const float b0 = u * u * u;
    const float b1 = 3 * u * u * t;
    const float b2 = 3 * u * t * t;
    const float b3 = t * t * t;
    // start is passed in because the three entries hold only the two control points and the end
    // point.
    return {b0 * start.X + b1 * e[i].Point.X + b2 * e[i + 1].Point.X + b3 * e[i + 2].Point.X,
            b0 * start.Y + b1 * e[i].Point.Y + b2 * e[i + 1].Point.Y + b3 * e[i + 2].Point.Y};
}

// Every curve entry after the move is a curve; returns the number of segments.
int CheckCurvesOnEllipse(const QList<TkxPathEntry>& e, TkxPoint centre, float rx, float ry,
                         float tolerance)
{
    // A move plus at least one segment of three curve entries, and nothing left over.
    EXPECT_GE(e.size(), 4);
    EXPECT_EQ((e.size() - 1) % 3, 0);
    TkxPoint start = e[0].Point;
    int segments = 0;
    for (qsizetype i = 1; i + 2 < e.size(); i += 3) {
        EXPECT_EQ(e[i].Kind, C);
        EXPECT_EQ(e[i + 1].Kind, C);
        EXPECT_EQ(e[i + 2].Kind, C);
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const TkxPoint p = CurvePoint(e, i, start, t);
            const float dx = (p.X - centre.X) / rx;
            const float dy = (p.Y - centre.Y) / ry;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.0f, tolerance)
                << "segment " << (i - 1) / 3 << " t " << t << " at " << p.X << "," << p.Y;
        }
        // Each segment starts where the previous one ended.
        start = e[i + 2].Point;
        ++segments;
    }
    return segments;
}

TEST(PathArc, HalfCircleLiesOnTheCircleAndEndsExactly)
{
    // Centre (10, 0), radius 10, from (0, 0) to (20, 0).
    const QList<TkxPathEntry> e = Parse(QStringLiteral("M 0 0 A 10 10 0 0 1 20 0"));
    ASSERT_EQ(e.size(), 1 + 2 * 3) << Describe(e); // two 90-degree segments
    // The end point is compared exactly, not nearly, so the last entry must be the requested end
    // and not a value computed from angles.
    EXPECT_EQ(e.back().Point, (TkxPoint{20, 0}));
    CheckCurvesOnEllipse(e, {10, 0}, 10, 10, 3e-4f);
    // Sweep 1 is clockwise on screen (y down) from the left end: the arc passes above, y < 0.
    EXPECT_NEAR(e[3].Point.X, 10, 1e-4);
    EXPECT_NEAR(e[3].Point.Y, -10, 1e-4);
}

TEST(PathArc, SweepFlagChoosesTheOtherHalf)
{
    const QList<TkxPathEntry> e = Parse(QStringLiteral("M 0 0 A 10 10 0 0 0 20 0"));
    ASSERT_EQ(e.size(), 7);
    // Sweep 0 passes below instead, through (10, 10).
    EXPECT_NEAR(e[3].Point.Y, 10, 1e-4);
    EXPECT_EQ(e.back().Point, (TkxPoint{20, 0}));
}

TEST(PathArc, LargeArcFlagTakesTheLongWay)
{
    // Radius 10 between points 10 * sqrt(2) apart: a quarter circle, or three quarters.
    const QList<TkxPathEntry> small = Parse(QStringLiteral("M 0 0 A 10 10 0 0 1 10 10"));
    const QList<TkxPathEntry> large = Parse(QStringLiteral("M 0 0 A 10 10 0 1 1 10 10"));
    // One segment for a quarter turn and three for three quarters, so no segment spans more than
    // 90 degrees.
    ASSERT_EQ(small.size(), 1 + 3);
    ASSERT_EQ(large.size(), 1 + 3 * 3);
    EXPECT_EQ(small.back().Point, (TkxPoint{10, 10}));
    EXPECT_EQ(large.back().Point, (TkxPoint{10, 10}));
    // Sweep 1 runs the angle upwards (clockwise on screen): the quarter goes round (0, 10),
    // the three quarters round (10, 0).
    CheckCurvesOnEllipse(small, {0, 10}, 10, 10, 3e-4f);
    CheckCurvesOnEllipse(large, {10, 0}, 10, 10, 3e-4f);
}

TEST(PathArc, RadiiTooSmallAreScaledUp)
{
    // Radius 1 cannot reach 20 units: scaled to 10, a half circle around (10, 0).
    const QList<TkxPathEntry> e = Parse(QStringLiteral("M 0 0 A 1 1 0 0 1 20 0"));
    // A half circle of the scaled radius gives the same two segments as the exact case.
    ASSERT_EQ(e.size(), 7);
    CheckCurvesOnEllipse(e, {10, 0}, 10, 10, 3e-4f);
    EXPECT_EQ(e.back().Point, (TkxPoint{20, 0}));
}

TEST(PathArc, NegativeRadiiAreTakenAbsolute)
{
    // Whole entry lists are compared, so negative radii must give exactly the same floats, not
    // merely close ones.
    EXPECT_EQ(Parse(QStringLiteral("M 0 0 A -10 -10 0 0 1 20 0")),
              Parse(QStringLiteral("M 0 0 A 10 10 0 0 1 20 0")));
}

TEST(PathArc, RotatedEllipse)
{
    // Ellipse rx 20, ry 10 rotated by 90 degrees: its long axis is vertical. From (0, 0) to
    // (0, 40) is then a half ellipse around (0, 20).
    const QList<TkxPathEntry> e = Parse(QStringLiteral("M 0 0 A 20 10 90 0 1 0 40"));
    // Only a lower bound on the size: the segment count of a rotated arc is not pinned here.
    ASSERT_GE(e.size(), 7);
    EXPECT_EQ(e.back().Point, (TkxPoint{0, 40}));
    // The radii are passed swapped: after the 90-degree turn the radius of 20 runs along Y.
    CheckCurvesOnEllipse(e, {0, 20}, 10, 20, 5e-4f);
}

TEST(PathArc, RelativeEndPointAndRepeat)
{
    // The second arc reuses A without a letter. Its end of -20 0 is relative to the first arc's
    // end (25,5), which brings it back to (5,5).
    const QList<TkxPathEntry> e =
        Parse(QStringLiteral("M 5 5 a 10 10 0 0 1 20 0 10 10 0 0 1 -20 0"));
    // Two half circles of two segments each; with sweep 1 both run the same way round, so together
    // they close the circle around (15,5).
    ASSERT_EQ(e.size(), 1 + 4 * 3);
    // e[6] ends the second segment, which is the end of the first arc.
    EXPECT_EQ(e[6].Point, (TkxPoint{25, 5}));
    EXPECT_EQ(e.back().Point, (TkxPoint{5, 5}));
    CheckCurvesOnEllipse(e, {15, 5}, 10, 10, 3e-4f);
}

TEST(PathArc, FullEllipseFromTwoArcsHasFourQuarterSegments)
{
    const QList<TkxPathEntry> e =
        Parse(QStringLiteral("M 0 0 A 50 25 0 0 1 100 0 A 50 25 0 0 1 0 0 z"));
    // The trailing z adds one entry, which is cut off before the curve check.
    ASSERT_EQ(e.size(), 1 + 4 * 3 + 1);
    EXPECT_EQ(e.back().Kind, Z);
    QList<TkxPathEntry> curves = e.mid(0, e.size() - 1);
    CheckCurvesOnEllipse(curves, {50, 0}, 50, 25, 3e-4f);
}

TEST(PathArc, FlagIsSetOnlyByExactlyOne)
{
    // "2" is no flag: the same as 0.
    EXPECT_EQ(Parse(QStringLiteral("M 0 0 A 10 10 0 2 2 20 0")),
              Parse(QStringLiteral("M 0 0 A 10 10 0 0 0 20 0")));
    // A flag written as 1.0 acts the same as 1, so flags are compared as numbers, not as
    // characters.
    EXPECT_EQ(Parse(QStringLiteral("M 0 0 A 10 10 0 0 1.0 20 0")),
              Parse(QStringLiteral("M 0 0 A 10 10 0 0 1 20 0")));
}

TEST(PathArc, ExtremeValuesStayFinite)
{
    // Radii and end points near the float limit, a tiny radius next to a huge distance, and a huge
    // rotation angle.
    const char* const texts[] = {
        "M 0 0 A 0.000000000000000000000000000000000000000000001 "
        "340000000000000000000000000000000000000 0 0 1 340000000000000000000000000000000000000 1",
        "M -340000000000000000000000000000000000000 0 A 1 1 45 1 1 "
        "340000000000000000000000000000000000000 1",
        "M 0 0 A 340000000000000000000000000000000000000 340000000000000000000000000000000000000 0 "
        "1 1 0.000000000000000000000000000000000000000000001 0",
        "M 0 0 A 1 1 99999999999999999999999999999999 1 0 1 1",
    };
    for (const char* text : texts) {
        TkxPathData path;
        path.SetData(QString::fromLatin1(text));
        ASSERT_FALSE(path.IsEmpty()) << text;
        for (const TkxPathEntry& e : path.Entries)
            EXPECT_TRUE(std::isfinite(e.Point.X) && std::isfinite(e.Point.Y)) << text;
        // Each arc must still end in a curve or, if it collapses, in a line; a stray move or
        // nothing at all fails here.
        EXPECT_EQ(path.Entries.back().Kind == C || path.Entries.back().Kind == L, true) << text;
    }
}

// ---------------------------------------------------------------------------------------------
// Entries and bounds

TEST(PathEntries, BuildersAndLastPoint)
{
    TkxPathData path;
    // An empty path reports the origin as its last point.
    EXPECT_EQ(path.LastPoint(), (TkxPoint{0, 0}));
    path.MoveTo({1, 2});
    path.LineTo({3, 4});
    path.CurveTo({5, 6}, {7, 8}, {9, 10});
    path.ClosePath();
    // CurveTo adds three entries, one for each of its points.
    EXPECT_EQ(path.Entries,
              (QList<TkxPathEntry>{
                  {M, {1, 2}}, {L, {3, 4}}, {C, {5, 6}}, {C, {7, 8}}, {C, {9, 10}}, {Z, {}}}));
    EXPECT_EQ(path.LastPoint(), (TkxPoint{9, 10})); // close entries have no point
    path.Clear();
    EXPECT_TRUE(path.IsEmpty());
}

TEST(PathBounds, IncludesControlPointsButNotCloses)
{
    TkxPathData path;
    path.SetData(QStringLiteral("M 0 0 C -5 20 15 -10 10 10 z"));
    // The rect is Left, Top, Right, Bottom. The control points (-5,20) and (15,-10) stretch it
    // beyond the curve itself, while the close adds nothing.
    EXPECT_EQ(path.Bounds(), (TkxRect{-5, -10, 15, 20}));
}

TEST(PathBounds, HorizontalLineGetsMinimalHeight)
{
    TkxPathData path;
    path.SetData(QStringLiteral("M 2 5 L 12 5"));
    const TkxRect r = path.Bounds();
    EXPECT_EQ(r.Left, 2);
    EXPECT_EQ(r.Right, 12);
    EXPECT_EQ(r.Top, 5);
    // A box with no height gets 0.001 added to Bottom, so it never has zero size.
    EXPECT_EQ(r.Bottom, 5 + 0.001f);
}

TEST(PathBounds, SinglePointGetsMinimalWidthAndHeight)
{
    TkxPathData path;
    path.MoveTo({-3, 7});
    // A single point gets the same 0.001 on both axes.
    EXPECT_EQ(path.Bounds(), (TkxRect{-3, 7, -3 + 0.001f, 7 + 0.001f}));
}

TEST(PathBounds, EmptyAndCloseOnly)
{
    TkxPathData path;
    // An empty path and a close-only path give the all-zero rect, since closes add no point.
    EXPECT_EQ(path.Bounds(), (TkxRect{0, 0, 0, 0}));
    path.ClosePath();
    EXPECT_EQ(path.Bounds(), (TkxRect{0, 0, 0, 0}));
}

TEST(PathBounds, StartValuesActAsLimits)
{
    TkxPathData path;
    path.MoveTo({100000, -100000});
    // Left = min(65535, 100000), Top = min(65535, -100000), Right and Bottom likewise.
    EXPECT_EQ(path.Bounds(), (TkxRect{65535, -100000, 100000, -65535}));
}

TEST(PathBounds, MinimalSizeStaysPositiveWhereFloatsAreCoarse)
{
    TkxPathData path;
    // Near 65535 the spacing between floats is 1/256, and near 1e9 it is 64, so adding 0.001 there
    // would leave both sizes at zero.
    path.MoveTo({65535, 1e9f});
    path.LineTo({65535, 1e9f});
    const TkxRect r = path.Bounds();
    EXPECT_GT(r.Width(), 0);
    // Top stays at the start value 65535, as the previous test showed.
    EXPECT_EQ(r.Top, 65535);
    EXPECT_GT(r.Height(), 0);
}

// ---------------------------------------------------------------------------------------------
// Binary form

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

void AppendU32(QByteArray& b, quint32 v)
{
    char buf[4];
    // Written little-endian whatever the host's byte order, matching the layout LoadBinary
    // expects.
    qToLittleEndian(v, buf);
    b.append(buf, 4);
}

void AppendFloat(QByteArray& b, float f)
{
    // The float's bit pattern, stored as an unsigned 32-bit value.
    AppendU32(b, std::bit_cast<quint32>(f));
}

TEST(PathBinary, LayoutIsCountThenKindAndTwoFloats)
{
    TkxPathData path;
    path.MoveTo({1.5f, -2});
    path.ClosePath();
    QByteArray expected;
    // Layout: a 32-bit entry count, then for each entry a 32-bit kind and two floats, 12 bytes in
    // all.
    AppendU32(expected, 2);
    AppendU32(expected, 0);
    AppendFloat(expected, 1.5f);
    AppendFloat(expected, -2);
    AppendU32(expected, 3);
    // A close still stores its point, written as two zeros.
    AppendFloat(expected, 0);
    AppendFloat(expected, 0);
    EXPECT_EQ(path.SaveBinary(), expected);
    EXPECT_EQ(expected.size(), 4 + 2 * 12);
}

TEST(PathBinary, EmptyPathIsEmptyBytes)
{
    TkxPathData path;
    // An empty path saves no bytes at all, not a zero count.
    EXPECT_TRUE(path.SaveBinary().isEmpty());
    path.MoveTo({1, 1});
    // Loading empty bytes succeeds and replaces the existing move with nothing.
    EXPECT_TRUE(path.LoadBinary(QByteArray()));
    EXPECT_TRUE(path.IsEmpty());
}

TEST(PathBinary, RoundTrips)
{
    TkxPathData path;
    // The arc becomes curves and the relative commands become absolute points, so every kind is
    // saved.
    path.SetData(QStringLiteral("M 0.1 0.2 L 3 4 C 1 2 3 4 5 6 A 7 8 30 1 0 -9 -10 z m 1 1 h 3"));
    ASSERT_GT(path.Entries.size(), 10);
    TkxPathData back;
    ASSERT_TRUE(back.LoadBinary(path.SaveBinary()));
    // The floats travel as raw bits, so exact equality is expected, including values such as 0.1.
    EXPECT_EQ(back, path);
}

TEST(PathBinary, ReadsTheOldLayoutWithOneByteKinds)
{
    QByteArray old;
    AppendU32(old, 3);
    old.append(char(0));
    AppendFloat(old, 1);
    AppendFloat(old, 2);
    old.append(char(1));
    AppendFloat(old, 3.5f);
    AppendFloat(old, -4);
    old.append(char(3));
    AppendFloat(old, 0);
    AppendFloat(old, 0);
    // 4 bytes of count plus 3 entries of 9 bytes each: 31 bytes.
    ASSERT_EQ(old.size(), 4 + 3 * 9);
    TkxPathData path;
    ASSERT_TRUE(path.LoadBinary(old));
    EXPECT_EQ(path.Entries, (QList<TkxPathEntry>{{M, {1, 2}}, {L, {3.5f, -4}}, {Z, {0, 0}}}));
}

struct MalformedCase {
    const char* Name;
    QByteArray Bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class PathBinaryMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(PathBinaryMalformed, IsRejectedAndLeavesThePathEmpty)
{
    TkxPathData path;
    // The existing move shows that a rejected load also clears the path, not just leaves it as it
    // was.
    path.MoveTo({1, 1});
    EXPECT_FALSE(path.LoadBinary(GetParam().Bytes));
    EXPECT_TRUE(path.IsEmpty());
}

QByteArray Valid(int count)
{
    QByteArray b;
    AppendU32(b, static_cast<quint32>(count));
    for (int i = 0; i < count; ++i) {
        AppendU32(b, 1);
        AppendFloat(b, static_cast<float>(i));
        AppendFloat(b, 0);
    }
    return b;
}

QByteArray WithKind(quint32 kind)
{
    QByteArray b;
    AppendU32(b, 1);
    AppendU32(b, kind);
    AppendFloat(b, 0);
    AppendFloat(b, 0);
    return b;
}

QByteArray WithPoint(float x, float y)
{
    QByteArray b;
    AppendU32(b, 1);
    AppendU32(b, 0);
    AppendFloat(b, x);
    AppendFloat(b, y);
    return b;
}

QByteArray OldWithKind(int kind)
{
    QByteArray b;
    AppendU32(b, 1);
    b.append(static_cast<char>(kind));
    AppendFloat(b, 0);
    AppendFloat(b, 0);
    return b;
}

std::string MalformedName(const ::testing::TestParamInfo<MalformedCase>& row)
{
    return row.param.Name;
}

// Each case fails by size or by content. count_too_big holds 12 bytes for two entries, which fits
// neither 24 nor 18. huge_count pairs a count of 0xFFFFFFFF with one entry's worth of bytes. Kind
// 4 and old kind 7 lie past the last kind, and NaN and infinity are rejected as coordinates.
INSTANTIATE_TEST_SUITE_P(
    PathBinary, PathBinaryMalformed,
    ::testing::Values(
        MalformedCase{"one_byte", Bytes({1})}, MalformedCase{"three_bytes", Bytes({1, 0, 0})},
        MalformedCase{"count_without_entries", Bytes({1, 0, 0, 0})},
        MalformedCase{"count_too_big", Valid(2).left(4 + 12)},
        MalformedCase{"huge_count", Bytes({-1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        MalformedCase{"truncated_entry", Valid(2).chopped(1)},
        MalformedCase{"trailing_byte", Valid(2) + Bytes({0})},
        // (size - 4) / count is 9 but there are trailing bytes: no layout fits exactly.
        MalformedCase{"old_layout_with_trailing_bytes", OldWithKind(0).repeated(1) + Bytes({0})},
        MalformedCase{"zero_count_with_bytes", Bytes({0, 0, 0, 0, 1})},
        MalformedCase{"bad_kind", WithKind(4)},
        MalformedCase{"negative_kind", WithKind(0xFFFFFFFF)},
        MalformedCase{"bad_old_kind", OldWithKind(7)},
        MalformedCase{"nan", WithPoint(std::numeric_limits<float>::quiet_NaN(), 0)},
        MalformedCase{"infinity", WithPoint(0, -std::numeric_limits<float>::infinity())}),
    MalformedName);

TEST(PathBinary, CountZeroAloneIsTheEmptyPath)
{
    TkxPathData path;
    // Zero count with nothing after it is the one accepted zero case; zero_count_with_bytes adds
    // one byte and fails.
    EXPECT_TRUE(path.LoadBinary(Bytes({0, 0, 0, 0})));
    EXPECT_TRUE(path.IsEmpty());
}

TEST(PathBinary, CountAndSizeAgreeForEveryLength)
{
    // No count / size combination crashes, and only exact layouts are accepted.
    for (int count = 0; count <= 30; ++count) {
        for (int size = 4; size <= 4 + 12 * 30 + 3; ++size) {
            // Zero-filled entries read as moves to (0,0) in both layouts, so only the size decides
            // the result.
            QByteArray b(size, '\0');
            qToLittleEndian<quint32>(static_cast<quint32>(count), b.data());
            TkxPathData path;
            // A size can fit two counts: 40 bytes is accepted with count 3 (3 × 12) and with count
            // 4 (4 × 9).
            const bool fits = (count == 0 && size == 4) || (count > 0 && size - 4 == 12 * count) ||
                              (count > 0 && size - 4 == 9 * count);
            EXPECT_EQ(path.LoadBinary(b), fits) << count << " " << size;
            // A rejected size must leave no partly read entries behind.
            EXPECT_EQ(path.Entries.size(), fits ? count : 0);
        }
    }
}

} // namespace
