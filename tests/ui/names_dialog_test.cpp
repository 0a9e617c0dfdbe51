// The "Names..." dialog: one row per picture of a run's plan, with the source, the output name
// and what happens there as the plan decided it for each "if the name is taken" choice.
#include "batch.h"
#include "names_dialog.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct NamesCase {
    const char* Name;
    TkxIfExists IfExists;
    // Per row: source, output name, what happens.
    std::vector<QStringList> Rows;
};

class NamesDialogRows : public ::testing::TestWithParam<NamesCase> {};

// In: a.jpg, b.jpg and trip/a.jpg, all into one folder where an a.jpg is already.
TEST_P(NamesDialogRows, ShowSourceOutputAndWhatHappens)
{
    const NamesCase& c = GetParam();
    TempFolder temp;
    ASSERT_TRUE(QDir().mkpath(temp.Path("in/trip")));
    ASSERT_TRUE(QDir().mkpath(temp.Path("out")));
    const QString picture = TestData(QStringLiteral("no_metadata_hopper.jpg"));
    for (const char* name : {"in/a.jpg", "in/b.jpg", "in/trip/a.jpg", "out/a.jpg"})
        ASSERT_TRUE(QFile::copy(picture, temp.Path(name)));

    TkxBatchOptions options;
    options.DestFolder = temp.Path("out");
    options.IfExists = c.IfExists;
    std::vector<TkxBatchPicture> pictures(3);
    pictures[0].FileName = temp.Path("in/a.jpg");
    pictures[1].FileName = temp.Path("in/b.jpg");
    pictures[2].FileName = temp.Path("in/trip/a.jpg");
    const std::vector<TkxBatchResult> plan = TkxBatchGenerator(options).Plan(pictures);

    TfrmNames dialog(plan);
    QTreeWidget* list = dialog.NameList();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->headerItem()->text(TfrmNames::ColumnSource), QStringLiteral("Picture"));
    EXPECT_EQ(list->header()->sectionResizeMode(TfrmNames::ColumnOutput), QHeaderView::Interactive);
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    ASSERT_EQ(list->topLevelItemCount(), int(c.Rows.size()));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        EXPECT_EQ((QStringList{row->text(0), row->text(1), row->text(2)}), c.Rows[std::size_t(i)])
            << c.Name << " row " << i;
        // The full paths are in the tool tips.
        EXPECT_EQ(row->toolTip(TfrmNames::ColumnSource),
                  QDir::toNativeSeparators(plan[std::size_t(i)].Source));
        EXPECT_EQ(row->toolTip(TfrmNames::ColumnOutput),
                  QDir::toNativeSeparators(plan[std::size_t(i)].Output));
    }
}

INSTANTIATE_TEST_SUITE_P(
    IfExists, NamesDialogRows,
    ::testing::Values(NamesCase{"Rename",
                                TkxIfExists::Rename,
                                {{"a.jpg", "a-1.jpg", "Renamed: the name was taken"},
                                 {"b.jpg", "b.jpg", "New"},
                                 {"trip/a.jpg", "a-2.jpg", "Renamed: the name was taken"}}},
                      NamesCase{"Skip",
                                TkxIfExists::Skip,
                                {{"a.jpg", "a.jpg", "Skipped: already there"},
                                 {"b.jpg", "b.jpg", "New"},
                                 {"trip/a.jpg", "a-1.jpg", "Renamed: the name was taken"}}},
                      NamesCase{"Overwrite",
                                TkxIfExists::Overwrite,
                                {{"a.jpg", "a.jpg", "Replaces the file there"},
                                 {"b.jpg", "b.jpg", "New"},
                                 {"trip/a.jpg", "a-1.jpg", "Renamed: the name was taken"}}}),
    [](const auto& row) { return std::string(row.param.Name); });

// A name the plan cannot give says why in the row; an empty plan says so instead of a blank.
TEST(NamesDialog, FailureAndEmptyPlan)
{
    TkxBatchResult failed;
    failed.Source = QStringLiteral("/photos/x.jpg");
    failed.Result = TkxBatchResult::Status::Failed;
    failed.Message = QStringLiteral("/out/x.jpg: is a source picture of this run: never replaced");
    TfrmNames dialog({failed});
    ASSERT_EQ(dialog.NameList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.NameList()->topLevelItem(0)->text(TfrmNames::ColumnOutcome),
              "Not written: " + failed.Message);

    TfrmNames none({});
    const auto labels = none.NameList()->viewport()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_FALSE(labels.first()->isHidden());
    EXPECT_EQ(labels.first()->text(), QStringLiteral("No pictures."));
}

} // namespace
