#include "names_dialog.h"

#include "plan_task.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The folder that holds every one of the files, with its trailing "/"; empty when they share
// none (or there are none).
QString SharedFolder(const QStringList& files)
{
    QString shared;
    bool first = true;
    for (const QString& file : files) {
        if (file.isEmpty())
            continue;
        // Sources may be given relative to the working folder ("photo.jpg").
        const QString folder = QFileInfo(file).absolutePath() + QLatin1Char('/');
        if (first) {
            shared = folder;
            first = false;
            continue;
        }
        // Shorten to the longest common prefix that ends at a "/".
        qsizetype n = 0;
        while (n < shared.size() && n < folder.size() && shared[n] == folder[n])
            ++n;
        shared.truncate(n == 0 ? 0 : shared.lastIndexOf(QLatin1Char('/'), n - 1) + 1);
    }
    return shared;
}

QString Below(const QString& folder, const QString& file)
{
    const QString whole = file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
    return QDir::toNativeSeparators(
        !folder.isEmpty() && whole.startsWith(folder) ? whole.mid(folder.size()) : whole);
}

// A folder to show: without its trailing "/" unless it is the root.
QString FolderText(const QString& folder)
{
    return QDir::toNativeSeparators(
        folder.size() > 1 && folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder);
}

QLabel* PathLabel(const QString& folder, QWidget* parent)
{
    auto* label = new QLabel(FolderText(folder), parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the dialog past the screen; the tool tip has it whole.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(FolderText(folder));
    return label;
}

} // namespace

QString TkxNamesDialog::Outcome(const TkxBatchResult& planned)
{
    switch (planned.Result) {
    case TkxBatchResult::Status::Skipped:
        //: What happens to a picture whose output name is taken, when such pictures are skipped.
        return tr("Skipped: already there");
    case TkxBatchResult::Status::Failed:
    case TkxBatchResult::Status::Cancelled:
        return tr("Not written: %1").arg(planned.Message);
    default:
        break;
    }
    if (planned.Replaces)
        return planned.Renamed ? tr("Renamed, replaces the file there")
                               : tr("Replaces the file there");
    //: The output gets a numbered name ("a-1.jpg") because its own name was taken.
    return planned.Renamed ? tr("Renamed: the name was taken") : tr("New");
}

TkxNamesDialog::TkxNamesDialog(const std::vector<TkxBatchResult>& plan, QWidget* parent)
    : QDialog(parent)
{
    Build();
    ShowPlan(plan);
}

TkxNamesDialog::TkxNamesDialog(TkxPlanTask& task, QWidget* parent)
    : QDialog(parent)
{
    Build();
    FTask = &task;
    FTask->setParent(this);
    // While a task works the plan out: what it does and how far it has got, over the table.
    FWaiting = new QWidget(FList->viewport());
    auto* waitingText = new QLabel(tr("Working out the names..."), FWaiting);
    waitingText->setAlignment(Qt::AlignCenter);
    FProgress = new QProgressBar(FWaiting);
    FProgress->setObjectName(QStringLiteral("progressNames"));
    FProgress->setMaximumWidth(320);
    auto* waitingLayout = new QVBoxLayout(FWaiting);
    waitingLayout->addStretch();
    waitingLayout->addWidget(waitingText);
    waitingLayout->addWidget(FProgress, 0, Qt::AlignHCenter);
    waitingLayout->addStretch();

    FList->viewport()->layout()->addWidget(FWaiting);
    FProgress->setRange(0, std::max(1, FTask->Total()));
    connect(FTask, &TkxPlanTask::Progress, this, [this](int done, int total) {
        FProgress->setRange(0, std::max(1, total));
        FProgress->setValue(done);
    });
    connect(FTask, &TkxPlanTask::Finished, this, [this] { ShowPlan(FTask->Result()); });
    if (!FTask->Running())
        FTask->Start();
}

void TkxNamesDialog::Build()
{
    setObjectName(QStringLiteral("frmNames"));
    setWindowTitle(tr("Output Names"));

    FFolders = new QFormLayout;
    FFolders->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("listNames"));
    FList->setColumnCount(3);
    FList->setHeaderLabels({tr("Picture"), tr("Output name"), tr("What happens")});
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setAlternatingRowColors(true);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Names that differ at their ends ("IMG_0412.jpg", "IMG_0413.jpg") stay apart when cut.
    FList->setTextElideMode(Qt::ElideMiddle);
    FList->setWordWrap(false);
    FList->header()->setSectionResizeMode(QHeaderView::Interactive);
    FList->header()->setStretchLastSection(true);

    FEmpty = new QLabel(tr("No pictures."), FList->viewport());
    FEmpty->setAlignment(Qt::AlignCenter);
    FEmpty->setEnabled(false);
    FEmpty->hide();

    auto* viewportLayout = new QVBoxLayout(FList->viewport());
    viewportLayout->addWidget(FEmpty);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(FFolders);
    layout->addWidget(FList, 1);
    layout->addWidget(buttons);
    resize(760, 440);
}

bool TkxNamesDialog::Planning() const
{
    return FTask && FTask->Running();
}

void TkxNamesDialog::ShowPlan(const std::vector<TkxBatchResult>& plan)
{
    QStringList sources;
    QStringList outputs;
    for (const TkxBatchResult& planned : plan) {
        sources << planned.Source;
        outputs << planned.Output;
    }
    const QString from = SharedFolder(sources);
    const QString into = SharedFolder(outputs);

    if (!from.isEmpty())
        //: The folder the pictures listed below come from.
        FFolders->addRow(tr("From:"), PathLabel(from, this));
    if (!into.isEmpty())
        //: The folder the outputs listed below go into.
        FFolders->addRow(tr("Into:"), PathLabel(into, this));

    for (const TkxBatchResult& planned : plan) {
        const QString outcome = Outcome(planned);
        auto* row = new QTreeWidgetItem(
            FList, {Below(from, planned.Source), Below(into, planned.Output), outcome});
        row->setToolTip(ColumnSource, QDir::toNativeSeparators(planned.Source));
        row->setToolTip(ColumnOutput, QDir::toNativeSeparators(planned.Output));
        row->setToolTip(ColumnOutcome, planned.Message.isEmpty() ? outcome : planned.Message);
    }
    if (FWaiting)
        FWaiting->hide();
    FEmpty->setVisible(plan.empty());

    // The names as wide as they need, up to a share of the table each; the rest for what
    // happens.
    for (int column : {ColumnSource, ColumnOutput}) {
        FList->resizeColumnToContents(column);
        FList->setColumnWidth(column, std::clamp(FList->columnWidth(column), 120, 280));
    }
}
