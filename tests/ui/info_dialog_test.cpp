// The picture information dialog: the tag list in the entry's order (EXIF, then IPTC), the
// viewing and selection modes, and the tag that the chosen row gives the text macro.
#include "info_dialog.h"
#include "macros.h"
#include "picture_entry.h"
#include "test_support.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QStringList Row(const TkxInfoDialog& dialog, int index)
{
    const QTreeWidgetItem* item = dialog.InfoList()->topLevelItem(index);
    return item ? QStringList{item->text(0), item->text(1)} : QStringList{};
}

int RowOf(const TkxInfoDialog& dialog, const QString& name)
{
    for (int i = 0; i < dialog.InfoList()->topLevelItemCount(); ++i) {
        if (dialog.InfoList()->topLevelItem(i)->text(0) == name)
            return i;
    }
    return -1;
}

void DoubleClickRow(TkxInfoDialog& dialog, int index)
{
    QTreeWidget* list = dialog.InfoList();
    QTreeWidgetItem* item = list->topLevelItem(index);
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST(InfoDialog, ListsExifTagsThenIptcTagsAsNameAndValue)
{
    TkxPictureEntry entry(TestData("iptc_fujifilm_s1pro.jpg"));
    TkxInfoDialog dialog;
    dialog.FillInfoDialog(entry);

    // Exactly the reader's EXIF tags, then its IPTC tags, in the reader's order.
    const TkxPictureMetadata& reader = entry.ExifData();
    QList<QStringList> expected;
    for (const TkxPictureMetadata::Tag& tag : reader.ExifTags())
        expected.push_back({tag.Description, tag.Value});
    const int exifCount = int(expected.size());
    for (int i = 0; i < reader.IptcTagCount(); ++i)
        expected.push_back({reader.IptcTag(i).Description, reader.IptcTag(i).Value});
    ASSERT_GT(exifCount, 0);
    ASSERT_GT(expected.size(), exifCount) << "the fixture has IPTC tags";

    ASSERT_EQ(dialog.InfoList()->topLevelItemCount(), expected.size());
    for (int i = 0; i < int(expected.size()); ++i)
        EXPECT_EQ(Row(dialog, i), expected[i]) << "row " << i;
    EXPECT_EQ(Row(dialog, RowOf(dialog, "Model")), QStringList({"Model", "FinePixS1Pro"}));

    // Filling again replaces the rows rather than adding to them.
    dialog.FillInfoDialog(entry);
    EXPECT_EQ(dialog.InfoList()->topLevelItemCount(), expected.size());
}

TEST(InfoDialog, ValueIsTheWholeRestAfterTheFirstEquals)
{
    TkxPictureEntry entry(TestData("iptc_fujifilm_s1pro.jpg"));
    entry.TagLines.append("Equation=a=b=c");
    entry.TagLines.append("Empty Value=");
    TkxInfoDialog dialog;
    dialog.FillInfoDialog(entry);
    const int last = dialog.InfoList()->topLevelItemCount() - 1;
    EXPECT_EQ(Row(dialog, last - 1), QStringList({"Equation", "a=b=c"}));
    EXPECT_EQ(Row(dialog, last), QStringList({"Empty Value", ""}));
}

TEST(InfoDialog, PictureWithoutMetadataGivesAnEmptyListAndNoTag)
{
    for (const char* file : {"no_metadata_hopper.jpg", "not_an_image.jpg"}) {
        SCOPED_TRACE(file);
        TkxPictureEntry entry(TestData(file));
        TkxInfoDialog dialog;
        dialog.FillInfoDialog(entry);
        dialog.SetSelectMode(true);
        EXPECT_EQ(dialog.InfoList()->topLevelItemCount(), 0);
        dialog.SelectButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.ChosenTag().isEmpty());
    }
}

// The chosen row becomes "%EXIF_<name>%", which must expand back to that row's value.
TEST(InfoDialog, DoubleClickInSelectionModeChoosesTheRowForTheMacro)
{
    TkxPictureEntry entry(TestData("iptc_fujifilm_s1pro.jpg"));
    TkxInfoDialog dialog;
    dialog.FillInfoDialog(entry);
    dialog.SetSelectMode(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.SelectButton()->isVisible());

    const int row = RowOf(dialog, "Date Time Original");
    ASSERT_GE(row, 0);
    DoubleClickRow(dialog, row);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenTag(), "Date Time Original");
    const QString macro = "%EXIF_" + dialog.ChosenTag() + "%";
    EXPECT_EQ(ExpandMacros(macro, entry), "2002:07:13 15:58:28");
}

TEST(InfoDialog, ViewingModeHasNoSelectAndADoubleClickDoesNotClose)
{
    TkxPictureEntry entry(TestData("iptc_fujifilm_s1pro.jpg"));
    TkxInfoDialog dialog;
    // A selection run first, then the "Info" button's use of the same kind of dialog.
    dialog.SetSelectMode(true);
    dialog.SetSelectMode(false);
    dialog.FillInfoDialog(entry);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.SelectButton()->isVisible());

    DoubleClickRow(dialog, 0);
    EXPECT_TRUE(dialog.isVisible());
    dialog.CloseButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(InfoDialog, CancelOrNoSelectedRowGivesNoTag)
{
    TkxPictureEntry entry(TestData("iptc_fujifilm_s1pro.jpg"));
    TkxInfoDialog dialog;
    dialog.FillInfoDialog(entry);
    dialog.SetSelectMode(true);

    // A row is selected, but the user cancels (the button, or Escape).
    dialog.InfoList()->setCurrentItem(dialog.InfoList()->topLevelItem(1));
    dialog.show();
    dialog.CloseButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.ChosenTag().isEmpty());

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.ChosenTag().isEmpty());

    // "Select" with no row selected.
    dialog.InfoList()->clearSelection();
    dialog.show();
    dialog.SelectButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ChosenTag().isEmpty());

    // And "Select" with a row selected gives it.
    dialog.InfoList()->setCurrentItem(dialog.InfoList()->topLevelItem(1));
    dialog.show();
    dialog.SelectButton()->click();
    EXPECT_EQ(dialog.ChosenTag(), Row(dialog, 1).first());
}

// Tag names are shown whole under a header, and the dialog opens at the size the user last
// gave it.
TEST(InfoDialog, HeadersWholeNamesAndTheSizeIsKept)
{
    const QString name = QStringLiteral("Components Configuration");
    {
        TkxInfoDialog dialog;
        EXPECT_FALSE(dialog.InfoList()->isHeaderHidden());
        EXPECT_EQ(dialog.InfoList()->headerItem()->text(0), QStringLiteral("Tag"));
        EXPECT_EQ(dialog.InfoList()->headerItem()->text(1), QStringLiteral("Value"));
        dialog.AddInfoRow(name, QStringLiteral("YCbCr"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_GE(dialog.InfoList()->columnWidth(0),
                  dialog.InfoList()->fontMetrics().horizontalAdvance(name));
        dialog.resize(700, 530);
        dialog.CloseButton()->click();
    }
    TkxInfoDialog again;
    EXPECT_EQ(again.size(), QSize(700, 530));
}
