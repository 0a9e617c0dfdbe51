// TkxNamesDialog: the "Names..." dialog of the generation panel. It shows a run's plan (what
// TkxBatchGenerator::Plan decided with the options as they stand, "if the name is taken"
// included) as a table: the source picture, the name its output gets, and what happens there
// (a new file, a file replaced, the picture skipped, a numbered name, or why nothing can be
// written). Names are elided in the middle, where a long list differs least; the full paths are
// in the tool tips. It shows the plan only and writes nothing.
//
// Given a plan task instead of a plan, the dialog opens at once and shows how far the plan has
// got until it arrives; closing the dialog stops the plan (the task is the dialog's).
//
// Thread affinity: main thread.
#pragma once

#include "batch_run.h"

#include <QDialog>

#include <vector>

class QFormLayout;
class QLabel;
class QProgressBar;
class QTreeWidget;
class TkxPlanTask;

class TkxNamesDialog : public QDialog {
    Q_OBJECT
public:
    enum Column { ColumnSource, ColumnOutput, ColumnOutcome };

    // Sources and outputs are each shown by their path below the folder they all share
    // ("trip/01_b.jpg"), which the dialog names above the table.
    explicit TkxNamesDialog(const std::vector<TkxBatchResult>& plan, QWidget* parent = nullptr);
    // Takes the task (started here unless it runs already) and shows its plan when it arrives.
    explicit TkxNamesDialog(TkxPlanTask& task, QWidget* parent = nullptr);

    QTreeWidget* NameList() const { return FList; }
    // Whether the plan is still being worked out.
    bool Planning() const;
    // Shown while the plan is worked out: how far it has got.
    QProgressBar* PlanProgress() const { return FProgress; }

    // What happens to one planned picture, in a word or two ("new", "replaced"...).
    static QString Outcome(const TkxBatchResult& planned);

private:
    void Build();
    void ShowPlan(const std::vector<TkxBatchResult>& plan);

    TkxPlanTask* FTask = nullptr;
    QFormLayout* FFolders = nullptr;
    QTreeWidget* FList = nullptr;
    QLabel* FEmpty = nullptr;
    QWidget* FWaiting = nullptr;
    QProgressBar* FProgress = nullptr;
};
