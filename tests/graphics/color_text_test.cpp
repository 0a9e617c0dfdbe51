// The colour text form: ColorToString and StringToColor.
#include "color.h"

#include <QColor>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <random>
#include <set>

namespace {

// One row of a read table: Name becomes the test's name, Text is given to StringToColor and
// Expected is the exact value wanted. Rows that must be refused expect 0, so here a refused text
// and a text that really means 0 (such as "0") look alike.
struct TextCase {
    const char* Name;
    const char16_t* Text;
    TkxColor Expected;
};

// gtest calls this to print a parameter, so a failing row is shown by its name rather than by the
// struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ColorTextRead : public ::testing::TestWithParam<TextCase> {};

TEST_P(ColorTextRead, GivesExactValue)
{
    const TextCase& c = GetParam();
    // The char16_t text is null-terminated, so fromUtf16 takes it whole; the non-ASCII rows reach
    // StringToColor as exactly the code units written, such as the fullwidth digit or the Kelvin
    // sign.
    const TkxColor got = StringToColor(QString::fromUtf16(c.Text));
    // std::hex applies to both values streamed after it, so a mismatch prints as hex digits like
    // 80ff0000 and the alpha byte is easy to read.
    EXPECT_EQ(got, c.Expected) << std::hex << "got " << got << " expected " << c.Expected;
}

std::string RowName(const ::testing::TestParamInfo<TextCase>& row)
{
    // gtest needs each name in a suite to be unique and made only of letters, digits and
    // underscores, so a new row needs a fresh name of that form.
    return row.param.Name;
}

// The hash form reads every digit after '#' as one unsigned 32-bit hex number, with no CSS short
// forms. "#FFF" is 0x00000FFF and "#FF0000" leaves alpha at zero. Leading zeros are free, but any
// value above 0xFFFFFFFF, such as "#1FFFFFFFF", gives 0, as do signs, blanks, keywords and
// non-ASCII digits.
INSTANTIATE_TEST_SUITE_P(
    ColorTextHash, ColorTextRead,
    ::testing::Values(TextCase{"empty", u"", 0}, TextCase{"argb", u"#80FF0000", 0x80FF0000},
                      TextCase{"lower_case_digits", u"#ff00ff00", 0xFF00FF00},
                      TextCase{"three_digits_no_css_short_form", u"#FFF", 0x00000FFF},
                      TextCase{"six_digits_have_no_alpha", u"#FF0000", 0x00FF0000},
                      TextCase{"leading_zeros_free", u"#00000000FF", 0xFF},
                      TextCase{"too_big", u"#1FFFFFFFF", 0}, TextCase{"hash_alone", u"#", 0},
                      TextCase{"not_hex", u"#GG", 0}, TextCase{"sign_rejected", u"#-1", 0},
                      TextCase{"inner_blank_rejected", u"#FF FF", 0},
                      TextCase{"hash_then_keyword", u"#white", 0},
                      TextCase{"fullwidth_digit_rejected", u"#\uFF11", 0}),
    RowName);

// Keywords match the whole trimmed text, ignoring case only for ASCII letters, and every keyword
// is opaque, black included. The first, last and longest rows probe the ends of the sorted table.
// Prefixes, longer texts, "transparent" and CSS4's "rebeccapurple" all give 0.
INSTANTIATE_TEST_SUITE_P(
    ColorTextKeyword, ColorTextRead,
    ::testing::Values(
        TextCase{"white", u"white", 0xFFFFFFFF},
        TextCase{"table_spelling", u"Aliceblue", 0xFFF0F8FF},
        TextCase{"upper_case", u"ALICEBLUE", 0xFFF0F8FF},
        TextCase{"mixed_case", u"aliceBlue", 0xFFF0F8FF},
        TextCase{"first", u"aliceblue", 0xFFF0F8FF}, TextCase{"last", u"yellowgreen", 0xFF9ACD32},
        TextCase{"longest", u"lightgoldenrodyellow", 0xFFFAFAD2},
        TextCase{"gray", u"gray", 0xFF808080}, TextCase{"grey", u"grey", 0xFF808080},
        TextCase{"darkslategrey", u"darkslategrey", 0xFF2F4F4F},
        TextCase{"black_is_opaque", u"black", 0xFF000000},
        TextCase{"rebeccapurple_is_css4", u"rebeccapurple", 0},
        TextCase{"transparent_is_no_keyword", u"transparent", 0},
        TextCase{"prefix_only", u"alice", 0}, TextCase{"longer_than_keyword", u"whitex", 0},
        TextCase{"longer_than_any_keyword", u"lightgoldenrodyelloww", 0},
        // No Unicode case folding: KELVIN SIGN and LONG S are not "k" and "s".
        TextCase{"kelvin_sign", u"\u212Ahaki", 0}, TextCase{"long_s", u"\u017Fnow", 0},
        TextCase{"blanks_ignored", u"  white\t\r\n", 0xFFFFFFFF},
        TextCase{"inner_blank", u"alice blue", 0}),
    RowName);

// A decimal is taken as signed or unsigned 32-bit: "-1" wraps to 0xFFFFFFFF, "-2147483648" gives
// 0x80000000, and anything below -2147483648 or above 4294967295 gives 0. '$' marks hex while "0x"
// is refused, and only ASCII digits count.
INSTANTIATE_TEST_SUITE_P(
    ColorTextInteger, ColorTextRead,
    ::testing::Values(TextCase{"decimal", u"255", 0xFF}, TextCase{"zero", u"0", 0},
                      TextCase{"plus", u"+16", 16}, TextCase{"negative_wraps", u"-1", 0xFFFFFFFF},
                      TextCase{"most_negative", u"-2147483648", 0x80000000},
                      TextCase{"below_int32", u"-2147483649", 0},
                      TextCase{"unsigned_range", u"4278190080", 0xFF000000},
                      TextCase{"max_unsigned", u"4294967295", 0xFFFFFFFF},
                      TextCase{"above_32_bits", u"4294967296", 0},
                      TextCase{"many_digits", u"000000000000000000000000000042", 42},
                      TextCase{"dollar_hex", u"$FF00FF00", 0xFF00FF00},
                      TextCase{"dollar_lower", u"$ff", 0xFF}, TextCase{"dollar_alone", u"$", 0},
                      TextCase{"dollar_too_big", u"$100000000", 0},
                      TextCase{"hex_without_dollar", u"FF", 0},
                      TextCase{"c_hex_rejected", u"0xFF", 0}, TextCase{"fraction", u"1.5", 0},
                      TextCase{"sign_alone", u"-", 0}, TextCase{"trailing_junk", u"12a", 0},
                      TextCase{"arabic_indic_digit", u"\u0661", 0},
                      TextCase{"surrounding_blanks", u" 12 ", 12}),
    RowName);

TEST(ColorTextWrite, IsHashAndEightUpperCaseDigits)
{
    // Output is always '#' and eight upper-case digits padded with zeros: 0x0ABCDEF1 keeps its
    // leading 0, and 0 is written as "#00000000".
    EXPECT_EQ(ColorToString(0xFF00FF00), QStringLiteral("#FF00FF00"));
    EXPECT_EQ(ColorToString(0), QStringLiteral("#00000000"));
    EXPECT_EQ(ColorToString(0x0ABCDEF1), QStringLiteral("#0ABCDEF1"));
    EXPECT_EQ(ColorToString(0xFFFFFFFF), QStringLiteral("#FFFFFFFF"));
}

TEST(ColorTextWrite, RoundTripsEveryBitPattern)
{
    // The fixed seed gives the same 10000 values on every run, so a failure can be reproduced.
    // mt19937 yields full 32-bit values, so the alpha byte varies too, and ASSERT stops at the
    // first mismatch.
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i) {
        const TkxColor c = random();
        ASSERT_EQ(StringToColor(ColorToString(c)), c) << std::hex << c;
    }
}

// The keyword table against Qt's own table of the same SVG keywords: every Qt name but
// "transparent" must give Qt's value, opaque. Together with the table's size (147, unique and
// sorted, checked at compile time) that makes both sets equal.
TEST(ColorTextKeywords, MatchQtsSvgTable)
{
    const QStringList names = QColor::colorNames();
    std::set<QString> keywords;
    for (const QString& name : names) {
        if (name == QLatin1String("transparent"))
            continue;
        // Lowering the name before inserting it makes spellings that differ only in case count
        // once toward the 147.
        keywords.insert(name.toLower());
        const QColor qt = QColor::fromString(name);
        ASSERT_TRUE(qt.isValid()) << name.toStdString();
        // Both the name as Qt spells it and its upper-case form must give Qt's value, which tests
        // case folding over every keyword.
        EXPECT_EQ(StringToColor(name), qt.rgba()) << name.toStdString();
        EXPECT_EQ(StringToColor(name.toUpper()), qt.rgba()) << name.toStdString();
    }
    EXPECT_EQ(keywords.size(), 147u);
}

TEST(ColorTextKeywords, SpotCheckStandardValues)
{
    // Independent of Qt: values from the CSS Color Module Level 3 table.
    EXPECT_EQ(StringToColor(QStringLiteral("aqua")), 0xFF00FFFFu);
    EXPECT_EQ(StringToColor(QStringLiteral("cornflowerblue")), 0xFF6495EDu);
    EXPECT_EQ(StringToColor(QStringLiteral("darkgoldenrod")), 0xFFB8860Bu);
    EXPECT_EQ(StringToColor(QStringLiteral("green")), 0xFF008000u);
    EXPECT_EQ(StringToColor(QStringLiteral("lime")), 0xFF00FF00u);
    EXPECT_EQ(StringToColor(QStringLiteral("mediumspringgreen")), 0xFF00FA9Au);
    EXPECT_EQ(StringToColor(QStringLiteral("navajowhite")), 0xFFFFDEADu);
    EXPECT_EQ(StringToColor(QStringLiteral("orange")), 0xFFFFA500u);
    EXPECT_EQ(StringToColor(QStringLiteral("rosybrown")), 0xFFBC8F8Fu);
    EXPECT_EQ(StringToColor(QStringLiteral("tomato")), 0xFFFF6347u);
}

} // namespace
