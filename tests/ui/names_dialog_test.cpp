// The "Names..." dialog: one row per picture of a run's plan, with the source, the output name
// and what happens there as the plan decided it for each "if the name is taken" choice.
#include "batch_run.h"
#include "names_dialog.h"
#include "plan_task.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QSemaphore>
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

    TkxNamesDialog dialog(plan);
    QTreeWidget* list = dialog.NameList();
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_FALSE(list->isHeaderHidden());
    EXPECT_EQ(list->headerItem()->text(TkxNamesDialog::ColumnSource), QStringLiteral("Picture"));
    EXPECT_EQ(list->header()->sectionResizeMode(TkxNamesDialog::ColumnOutput),
              QHeaderView::Interactive);
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    ASSERT_EQ(list->topLevelItemCount(), int(c.Rows.size()));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        EXPECT_EQ((QStringList{row->text(0), row->text(1), row->text(2)}), c.Rows[std::size_t(i)])
            << c.Name << " row " << i;
        // The full paths are in the tool tips.
        EXPECT_EQ(row->toolTip(TkxNamesDialog::ColumnSource),
                  QDir::toNativeSeparators(plan[std::size_t(i)].Source));
        EXPECT_EQ(row->toolTip(TkxNamesDialog::ColumnOutput),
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
    TkxNamesDialog dialog({failed});
    ASSERT_EQ(dialog.NameList()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.NameList()->topLevelItem(0)->text(TkxNamesDialog::ColumnOutcome),
              "Not written: " + failed.Message);

    TkxNamesDialog none({});
    const auto labels = none.NameList()->viewport()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_FALSE(labels.first()->isHidden());
    EXPECT_EQ(labels.first()->text(), QStringLiteral("No pictures."));
}

// A plan worked out on the task's thread, held there by the test before each picture: the dialog
// is open and the event loop runs meanwhile, the progress moves, and the rows come with the plan.
// Closing the dialog while the plan is held stops it, and nothing arrives afterwards.
class NamesDialogTask : public ::testing::Test {
protected:
    TkxPlanTask* GatedTask()
    {
        TkxBatchOptions options;
        options.DestFolder = FTemp.Path("out");
        std::vector<TkxBatchPicture> pictures(2);
        pictures[0].FileName = FTemp.CopyFixture(QStringLiteral("no_metadata_hopper.jpg"), "a.jpg");
        pictures[1].FileName = FTemp.CopyFixture(QStringLiteral("no_metadata_hopper.jpg"), "b.jpg");
        auto* task = new TkxPlanTask(options, pictures);
        // A safety net only: a test that fails while the plan is held must not hang.
        task->WorkerGate = [this] {
            FGate.tryAcquire(1, 60000);
        };
        return task;
    }
    // Whether a call queued now is handled: the main thread is not held by the plan.
    static bool EventLoopAnswers(QObject* context)
    {
        bool answered = false;
        QMetaObject::invokeMethod(
            context, [&] { answered = true; }, Qt::QueuedConnection);
        return WaitFor([&] { return answered; });
    }

    TempFolder FTemp;
    QSemaphore FGate;
};

TEST_F(NamesDialogTask, RowsArriveWhileTheDialogAnswers)
{
    TkxNamesDialog dialog(*GatedTask());
    dialog.show();
    EXPECT_TRUE(dialog.Planning());
    EXPECT_TRUE(EventLoopAnswers(&dialog));
    EXPECT_EQ(dialog.NameList()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.PlanProgress()->isVisible());

    FGate.release(); // the first picture
    EXPECT_TRUE(WaitFor([&] { return dialog.PlanProgress()->value() == 1; }));
    EXPECT_TRUE(EventLoopAnswers(&dialog));
    EXPECT_TRUE(dialog.Planning());

    FGate.release(); // the second
    ASSERT_TRUE(WaitFor([&] { return !dialog.Planning(); }));
    ASSERT_EQ(dialog.NameList()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.NameList()->topLevelItem(1)->text(TkxNamesDialog::ColumnOutput), "b.jpg");
    EXPECT_FALSE(dialog.PlanProgress()->isVisible());
}

TEST_F(NamesDialogTask, ClosingWhilePlanningDropsThePlan)
{
    TkxPlanTask* task = GatedTask();
    const QPointer<TkxPlanTask> alive(task);
    QObject receiver;
    bool arrived = false;
    QObject::connect(task, &TkxPlanTask::Finished, &receiver, [&] { arrived = true; });
    auto* dialog = new TkxNamesDialog(*task);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    EXPECT_TRUE(EventLoopAnswers(dialog));
    dialog->close();
    FGate.release(2); // whatever the plan still reads, it may read now
    ASSERT_TRUE(WaitFor([&] { return alive.isNull(); }));
    EXPECT_TRUE(EventLoopAnswers(&receiver));
    EXPECT_FALSE(arrived);
}

} // namespace
