// Text macros: matching without regard to case for A–Z only, values that are never expanded
// again, the picture's name, date, size and tags, and the macro picker.
#include "bitmap.h"
#include "macros.h"
#include "picture_entry.h"
#include "picture_metadata.h"
#include "test_support.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// One ReplaceMacro call: the text, the macro name without its percent signs, the value, and the
// expected result.
struct ReplaceCase {
    const char* Name;
    QString Text, Macro, Value, Expected;
};

// Picture info with the given path and tag lines and a fixed file date, so date macros give the
// same output on every run.
TkxPictureInfo Entry(const QString& fileName, const QStringList& tagLines = {})
{
    TkxPictureInfo entry;
    entry.FileName = fileName;
    entry.FileDate = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    entry.TagLines = tagLines;
    return entry;
}

} // namespace

TEST(MacroReplace, FindsEveryOccurrenceAndNeverExpandsWhatItPutIn)
{
    // In doubled_signs only the inner %filename% matches and the outer signs stay; in
    // closing_sign_is_not_reused the first match uses up its closing sign, so the trailing
    // filename% stays plain text.
    const ReplaceCase cases[] = {
        {"lower", "%filename%", "filename", "a.jpg", "a.jpg"},
        {"mixed_case", "x %FileName% y", "filename", "a.jpg", "x a.jpg y"},
        {"upper", "%FILENAME%", "filename", "a.jpg", "a.jpg"},
        {"twice_in_a_row", "%filename%%filename%", "filename", "a", "aa"},
        {"doubled_signs", "%%filename%%", "filename", "name", "%name%"},
        {"closing_sign_is_not_reused", "%filename%filename%", "filename", "a", "afilename%"},
        {"value_holds_the_macro", "%filename%!", "filename", "%filename%", "%filename%!"},
        {"unknown_stays", "%foo% %filename", "filename", "a", "%foo% %filename"},
        {"no_closing_sign", "%filename", "filename", "a", "%filename"},
        // Only A–Z fold: other letters must be typed as the name has them.
        {"accented_letters_do_not_fold", "%\u00C9T\u00C9%", QStringLiteral("\u00E9t\u00E9"), "v",
         "%\u00C9T\u00C9%"},
        {"accented_letters_match_exactly", "%\u00E9T\u00E9%", QStringLiteral("\u00E9t\u00E9"), "v",
         "v"},
        {"empty_value_removes", "a%EXIF_Model%b", "EXIF_Model", "", "ab"},
    };
    // Each value is put in once and never scanned again, as value_holds_the_macro shows.
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(ReplaceMacro(c.Text, c.Macro, c.Value), c.Expected) << c.Name;
}

TEST(MacroExpand, FileNameAndTagLines)
{
    // The second Model line loses to the first, Equation keeps everything after its first equals
    // sign, and Artist's value holds a macro that must stay as text.
    const QStringList tags{"Model=Canon EOS", "Equation=a=b", "Model=second wins never",
                           "Artist=%EXIF_Make%"};
    const struct {
        const char* Name;
        QString File, Text, Expected;
    } cases[] = {
        {"slash", "/photos/holiday.jpg", "%filename%", "holiday.jpg"},
        {"backslash", "C:\\photos\\holiday.jpg", "%FileName%", "holiday.jpg"},
        {"colon", "disk:holiday.jpg", "%FILENAME%", "holiday.jpg"},
        {"name_holding_a_macro", "/p/%longdate%.jpg", "%filename%", "%longdate%.jpg"},
        {"no_macro", "/p/a.jpg", "plain 100% text", "plain 100% text"},
        {"tag_in_any_case", "/p/a.jpg", "%EXIF_model%|%exif_MODEL%", "Canon EOS|Canon EOS"},
        {"description_cut_at_first_equals", "/p/a.jpg", "%EXIF_Equation%", "a=b"},
        {"tag_value_not_expanded", "/p/a.jpg", "%EXIF_Artist%", "%EXIF_Make%"},
        // Known names the picture lacks vanish, in EXIF and GPS, typed split or in any case.
        {"known_tag_missing", "/p/a.jpg", "[%EXIF_Date Time Original%]", "[]"},
        {"known_tag_missing_any_case", "/p/a.jpg", "[%exif_date time ORIGINAL%]", "[]"},
        {"known_gps_tag_missing", "/p/a.jpg", "[%EXIF_GPSLatitude%]", "[]"},
        {"unknown_tag_stays", "/p/a.jpg", "[%EXIF_Nonsense Tag%]", "[%EXIF_Nonsense Tag%]"},
        {"unsplit_name_is_not_the_macro", "/p/a.jpg", "[%EXIF_DateTimeOriginal%]",
         "[%EXIF_DateTimeOriginal%]"},
    };
    // The file name macro keeps the part after a slash, backslash or colon, and every case gets
    // the same tag lines.
    for (const auto& c : cases)
        EXPECT_EQ(ExpandMacros(c.Text, Entry(c.File, tags)), c.Expected) << c.Name;
}

TEST(MacroExpand, DatesUseTheUsersFormatsAndTheZeroDateIsARealDate)
{
    TkxPictureInfo entry = Entry("/p/a.jpg");
    // Date macros follow the current QLocale's short and long formats, so the expectation is built
    // with the same calls.
    const QDate date = entry.FileDate.date();
    EXPECT_EQ(ExpandMacros("%shortdate%|%LongDate%", entry),
              QLocale().toString(date, QLocale::ShortFormat) + "|" +
                  QLocale().toString(date, QLocale::LongFormat));

    // The zero date must expand to a real calendar date in the long format, never to an empty
    // string.
    entry.FileDate = TkxPictureMetadata::ZeroDateTime();
    EXPECT_EQ(ExpandMacros("%longdate%", entry),
              QLocale().toString(QDate(1899, 12, 30), QLocale::LongFormat));
    EXPECT_FALSE(ExpandMacros("%longdate%", entry).isEmpty());
}

TEST(MacroExpand, SizeIsTheFilesAsTheCodecReportsItAskedEachTime)
{
    const TempFolder folder;
    const QString path = folder.Path("size.png");
    // A 3000 by 2000 picture saved as PNG, so the codec has a real file to report on.
    ASSERT_TRUE(Succeeded(TkxBitmap(3000, 2000).SaveToFile(path, {})));
    const TkxPictureInfo entry = Entry(path);
    EXPECT_EQ(ExpandMacros("%imagesize% %IMAGEWIDTH% %imageheight%", entry), "3000x2000 3000 2000");

    // The file changed on disk since the entry was made: the new size shows.
    ASSERT_TRUE(TkxBitmap(40, 10).SaveToFile(path));
    EXPECT_EQ(ExpandMacros("%imagesize%", entry), "40x10");

    // A file that does not exist expands to 0x0.
    EXPECT_EQ(ExpandMacros("%imagesize%", Entry(folder.Path("missing.png"))), "0x0");
}

TEST(MacroExpand, ARealPicturesTagsAndSize)
{
    const QString file = QStringLiteral("camera_canon_digital_ixus.jpg");
    const TkxPictureEntry entry(TestData(file));
    const QMap<QString, QString> truth = GroundTruth(file);
    // The picture lacks a GPS latitude, so that macro vanishes and the text ends with the period.
    EXPECT_EQ(ExpandMacros("%EXIF_Model%, %filename%, %imagesize%.%EXIF_GPSLatitude%", entry),
              truth["model"] + ", " + file + ", " + truth["width"] + "x" + truth["height"] + ".");
}

TEST(MacroSplitTagName, PutsABlankBeforeACapitalAfterANonCapital)
{
    // In ISOSpeedRatings the only blank goes between d and R; GPSLatitude gets none, since each
    // capital there follows a capital.
    const struct {
        QString Name, Expected;
    } cases[] = {
        {"DateTimeOriginal", "Date Time Original"},
        {"GPSLatitude", "GPSLatitude"},
        {"ISOSpeedRatings", "ISOSpeed Ratings"},
        {"FNumber", "FNumber"},
        {"Make", "Make"},
        {"x", "x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTagName(c.Name), c.Expected) << c.Name.toStdString();
}

TEST(MacroPicker, EntriesInMenuOrderAndWhatEachInserts)
{
    const QStringList expected{"\u00A9",      "\u00AE",       "File Name",
                               "Short Date",  "Long Date",    "Image Size",
                               "Image Width", "Image Height", "EXIF or IPTC Tag"};
    EXPECT_EQ(MacroPickerEntries(), expected);
    const QStringList inserts{"\u00A9",       "\u00AE",        "%filename%",
                              "%shortdate%",  "%longdate%",    "%imagesize%",
                              "%imagewidth%", "%imageheight%", ""};
    // Each picker entry maps to what it inserts, in menu order; the tag entry inserts nothing.
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(MacroForPickerEntry(expected[i]), inserts[i]) << expected[i].toStdString();
    // An entry the picker does not have also inserts nothing.
    EXPECT_EQ(MacroForPickerEntry("Nonsense"), "");
    // Every macro the picker inserts is one the expansion knows.
    const TkxPictureInfo entry = Entry("/p/a.jpg");
    // Indexes 2 to 7 are the six percent macros, leaving out the two symbols and the empty tag
    // insert.
    for (qsizetype i = 2; i < 8; ++i)
        EXPECT_FALSE(ExpandMacros(inserts[i], entry).contains('%')) << inserts[i].toStdString();
}
