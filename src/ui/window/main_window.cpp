/*
 * Assembles the toolbar, a splitter with the picture list, the preview and the chain panel, a
 * status bar and overlay layers. It routes the user's commands between them and the look, picture
 * set and processor it owns. Each command is a QAction whose handler calls the list, the
 * processor, the session or a dialog. After each change, ApplyEnabling and ShowBusy work out again
 * what is enabled and shown, and PlaceLayers keeps the overlays over the window and the drop
 * target over the preview. A generation run lives in FTask from StartClick until
 * GenerationFinished. While it runs, most commands return at once and closing is deferred. Each
 * Dialogs hook, when set, takes the place of the file picker, question or manual opener it names.
 */
#include "main_window.h"

#include "chain_panel.h"
#include "crop_window.h"
#include "dialogs.h"
#include "file_system.h"
#include "filter.h"
#include "generation_panel.h"
#include "generation_task.h"
#include "help_window.h"
#include "icons.h"
#include "names_dialog.h"
#include "overlays.h"
#include "picture_list.h"
#include "picture_set.h"
#include "plan_task.h"
#include "preview_view.h"
#include "session.h"
#include "settings_panels.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#ifndef STAMPORA_VERSION
// The version the about overlay shows when the build defines none.
#define STAMPORA_VERSION "0.0.0"
#endif

namespace {

// Shown in the look file dialog; translated where it is shown.
constexpr const char* kLookFilter = QT_TRANSLATE_NOOP("TkxMainWindow", "Tessivar Files (*.wmks)");
// Added to a look file name that has no suffix, by WithLookExtension and as the save dialog's
// default suffix.
const QString kLookExtension = QStringLiteral("wmks");

// The initial window, and the least that still shows the three areas usably.
constexpr int kInitialWidth = 1100;
constexpr int kInitialHeight = 632;
constexpr int kMinimumWidth = 720;
constexpr int kMinimumHeight = 415;
// The preview starts with what the two side areas leave of the initial width: 1100 − 224 − 330 =
// 546.
constexpr int kListWidth = 224;
constexpr int kListMinimum = 140;
constexpr int kChainWidth = 330;

// Local files of a drag, in order (other URLs are not files we can read).
QStringList LocalPaths(const QMimeData* data)
{
    QStringList paths;
    // A null drag or one without URLs gives an empty list, which CanDropPaths refuses.
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// What a look load that stopped at a fault did, for the user.
QString LoadProblem(const TkxLookLoadResult& result)
{
    // With no style and no watermark read, the load failed outright; otherwise part of the look is
    // in place. Either way the reason follows after a blank line.
    const bool nothing = result.StylesLoaded == 0 && result.WatermarksLoaded == 0;
    return nothing ? TkxMainWindow::tr("The settings could not be loaded.\n\n%1").arg(result.Error)
                   : TkxMainWindow::tr("The settings were loaded only in part: what was read "
                                       "before the fault stays applied.\n\n%1")
                         .arg(result.Error);
}

} // namespace

// The processor is made from the look and the set created just before it in this list. The panels
// built below take references to all three.
TkxMainWindow::TkxMainWindow(TkxWindowOptions options, QWidget* parent)
    : QMainWindow(parent)
    , FWindowOptions(std::move(options))
    , FLook(std::make_unique<TkxLook>())
    , FPictures(std::make_unique<TkxPictureSet>())
    , FProcessor(std::make_unique<TkxProcessor>(*FLook, FPictures.get()))
{
    setObjectName(QStringLiteral("frmWatermark"));
    setWindowTitle(QStringLiteral("Stampora"));
    setWindowIcon(StamporaIcon(QStringLiteral("app")));
    setAcceptDrops(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kInitialWidth, kInitialHeight);

    // The chain is built before the chain panel, so the panel shows a chain from its first paint.
    FLook->BuildDefaultChain();

    auto* root = new QWidget(this);
    root->setObjectName(QStringLiteral("root"));
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    rootLayout->addWidget(BuildToolbar());
    rootLayout->addWidget(BuildCentre(root), 1);
    setCentralWidget(root);
    setStatusBar(BuildStatusBar());

    // The crop window: a small tool window of its own, shown by "Crop".
    FCrop = new TkxCropWindow(*FProcessor, this);
    FCrop->setWindowFlag(Qt::Tool, true);
    FCrop->hide();
    // Made after the central widget, so the overlays are later children of the window and stack
    // above it.
    BuildLayers();

    // The drop target follows the preview once the layout (or a splitter) has placed it.
    FCentral->installEventFilter(this);
    FPreview->installEventFilter(this);

    ConnectParts();
    FSession =
        new TkxWindowSession(*this, FWindowOptions.SessionFolder, FWindowOptions.SessionQuietMs,
                             [this] { return OpenSettings(); });
    // The recent looks hang off "Load...": its arrow opens them.
    if (auto* load = findChild<QToolButton*>(QStringLiteral("tool_btnLoad"))) {
        load->setMenu(FSession->MakeRecentMenu(load));
        load->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The saved geometry and splitter state are applied before enabling. ApplyEnabling then shows
    // the drop target for the empty list, and PlaceLayers centres it with the restored sizes.
    RestoreSettings();
    ApplyEnabling();
    PlaceLayers();
}

// The centre: picture list | preview | chain area.
QWidget* TkxMainWindow::BuildCentre(QWidget* parent)
{
    FCentral = new QWidget(parent);
    FCentral->setObjectName(QStringLiteral("layerThumb"));
    auto* centralLayout = new QHBoxLayout(FCentral);
    centralLayout->setContentsMargins(4, 4, 4, 4);
    FSplitter = new QSplitter(Qt::Horizontal, FCentral);
    FSplitter->setObjectName(QStringLiteral("splitter"));
    FSplitter->setChildrenCollapsible(false);
    FSplitter->setHandleWidth(6);
    centralLayout->addWidget(FSplitter);

    FList = new TkxPictureList(*FPictures, FSplitter);
    FList->setObjectName(QStringLiteral("thumbList"));
    FList->setMinimumWidth(kListMinimum);
    FPreview = new TkxPreviewView(*FProcessor, FSplitter);
    FPreview->setObjectName(QStringLiteral("previewLayout"));
    FPreview->setMinimumWidth(160);

    // The callbacks the chain panel uses to reach the window, the processor and the dialogs
    // without knowing this class.
    TkxPanelContext context;
    context.SourceSize = [this] {
        const auto& source = FProcessor->SourceBitmap();
        // With no source picture the size is 1 × 1, so the panels never get a zero size.
        return source ? TkxPoint{float(source->Width()), float(source->Height())} : TkxPoint{1, 1};
    };
    context.EditBrush = [](QWidget* owner, TkxBrush& brush, TkxBrushKinds kinds) {
        return ShowBrushDialog(owner, brush, kinds);
    };
    context.EditPicture = [](QWidget* owner, std::shared_ptr<const TkxBitmap> picture) {
        return EditWatermarkPicture(owner, std::move(picture));
    };
    context.PickTag = [this](QWidget* owner) -> QString {
        TkxPictureEntry* entry = FProcessor->Selected();
        // Empty when no picture is selected; the tag dialog needs an entry.
        return entry ? SelectPictureTag(owner, *entry) : QString();
    };
    context.ResetZoom = [this] {
        if (FPreview)
            FPreview->SetZoom(1.0f);
    };
    FChain = new TkxChainPanel(*FProcessor, std::move(context), FSplitter);
    FChain->setObjectName(QStringLiteral("styleLayout"));

    FSplitter->addWidget(FList);
    FSplitter->addWidget(FPreview);
    FSplitter->addWidget(FChain);
    // Only the preview takes up extra width when the window grows; the list and the chain keep
    // theirs.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setStretchFactor(2, 0);
    FSplitter->setSizes({kListWidth, kInitialWidth - kListWidth - kChainWidth, kChainWidth});
    return FCentral;
}

// The status bar: the busy indicator at its left, then what the preview shows or why not.
QStatusBar* TkxMainWindow::BuildStatusBar()
{
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("layoutStatus"));
    FBusy = new QProgressBar(status);
    FBusy->setObjectName(QStringLiteral("UpdateIndicator"));
    // A range of 0 to 0 makes the bar an endless busy indicator rather than a progress bar.
    FBusy->setRange(0, 0);
    FBusy->setTextVisible(false);
    FBusy->setMaximumWidth(72);
    // Two thirds of a text line high, so the bar stays slimmer than the status text beside it.
    FBusy->setMaximumHeight(status->fontMetrics().height() * 2 / 3);
    FBusy->hide();
    FStatusText = new QLabel(status);
    FStatusText->setObjectName(QStringLiteral("statusText"));
    // Plain text, because the status shows file names and error texts from outside.
    FStatusText->setTextFormat(Qt::PlainText);
    FStatusText->setContentsMargins(6, 0, 6, 0);
    status->addWidget(FBusy);
    status->addWidget(FStatusText, 1);
    return status;
}

// The layers over the window, in the order they stack.
void TkxMainWindow::BuildLayers()
{
    // Creation order is stacking order: the drop target lowest, then the generation panel and the
    // progress overlay, with the about overlay on top.
    FDropTarget = new TkxDropTarget(this);
    FDropTarget->CanAccept = [](const QMimeData* mime) {
        return CanDropPaths(mime);
    };
    FDropTarget->Dropped = [this](const QMimeData* mime) {
        DropPaths(mime);
    };
    FOptions = new TkxGenerationPanel(this);
    FProgress = new TkxProgressOverlay(this);
    FAbout = new TkxAboutOverlay(QStringLiteral(STAMPORA_VERSION), this);
    const bool animated = FWindowOptions.Animations;
    FDropTarget->SetAnimated(animated);
    FOptions->SetAnimated(animated);
    FProgress->SetAnimated(animated);
    FAbout->SetAnimated(animated);
}

TkxMainWindow::~TkxMainWindow()
{
    // The parts hold the processor and the set: they go first. A run under way is cancelled
    // (its renders stop at their next checkpoint) and waited for.
    FTask.reset();
    delete FCrop;
    // The members are destroyed after this body, but the QObject children only with the base
    // class. Deleting the centre here removes the panels, which hold references to the processor
    // and the set, while those still exist.
    delete takeCentralWidget();
}

// ---- Building ----------------------------------------------------------------------------------

QAction* TkxMainWindow::MakeAction(const QString& name, const QString& caption, const QString& icon,
                                   const QKeySequence& shortcut, void (TkxMainWindow::*handler)())
{
    auto* action = new QAction(StamporaIcon(icon), caption, this);
    action->setObjectName(name);
    action->setIconText(caption); // a tool button would drop the "..." otherwise
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The tooltip drops "..." and "…" and adds the shortcut. "Folder..." with Ctrl+Shift+O
        // becomes "Folder (Ctrl+Shift+O)".
        action->setToolTip(QStringLiteral("%1 (%2)").arg(
            QString(caption).remove(QStringLiteral("...")).remove(QChar(0x2026)), // "…"
            shortcut.toString(QKeySequence::NativeText)));
    }
    connect(action, &QAction::triggered, this, handler);
    // Added to the window as well, so each shortcut works wherever the focus is in the window.
    addAction(action); // shortcuts work wherever the focus is in the window
    return action;
}

QWidget* TkxMainWindow::BuildToolbar()
{
    FAddFolder =
        MakeAction(QStringLiteral("btnAddFolder"), tr("Folder..."), QStringLiteral("folder"),
                   QKeySequence(QStringLiteral("Ctrl+Shift+O")), &TkxMainWindow::AddFolderClick);
    FAddFile = MakeAction(QStringLiteral("btnAddFile"), tr("Files..."), QStringLiteral("files"),
                          QKeySequence::Open, &TkxMainWindow::AddFileClick);
    FRemove = MakeAction(QStringLiteral("btnRemove"), tr("Remove"), QStringLiteral("remove"),
                         QKeySequence::Delete, &TkxMainWindow::RemoveClick);
    FClear = MakeAction(QStringLiteral("btnClear"), tr("Clear"), QStringLiteral("clear"),
                        QKeySequence(QStringLiteral("Ctrl+Shift+Del")), &TkxMainWindow::ClearClick);
    FGenerate =
        MakeAction(QStringLiteral("btnGenerate"), tr("Generate"), QStringLiteral("generate"),
                   QKeySequence(QStringLiteral("Ctrl+G")), &TkxMainWindow::GenerateClick);
    FLoad = MakeAction(QStringLiteral("btnLoad"), tr("Load..."), QStringLiteral("load"),
                       QKeySequence(QStringLiteral("Ctrl+L")), &TkxMainWindow::LoadClick);
    // Load and Save get a longer name in their tooltips than on their buttons; this replaces the
    // tooltip MakeAction set.
    FLoad->setToolTip(
        tr("Load Settings (%1)").arg(FLoad->shortcut().toString(QKeySequence::NativeText)));
    FSave = MakeAction(QStringLiteral("btnSave"), tr("Save..."), QStringLiteral("save"),
                       QKeySequence::Save, &TkxMainWindow::SaveClick);
    FSave->setToolTip(
        tr("Save Settings (%1)").arg(FSave->shortcut().toString(QKeySequence::NativeText)));
    FHelp = MakeAction(QStringLiteral("btnHelp"), tr("Manual"), QStringLiteral("manual"),
                       QKeySequence::HelpContents, &TkxMainWindow::HelpClick);
    FAboutAction = MakeAction(QStringLiteral("btnAbout"), tr("About..."), QStringLiteral("about"),
                              QKeySequence(), &TkxMainWindow::AboutClick);
    FAboutAction->setToolTip(tr("About Stampora"));

    // Commands without a button of their own.
    auto* fullScreen = new QAction(tr("Full Screen"), this);
    fullScreen->setObjectName(QStringLiteral("actionFullScreen"));
    fullScreen->setShortcut(QKeySequence::FullScreen);
    // F11 is added only when the platform's full-screen keys lack it, so the action never holds
    // the same key twice.
    if (!fullScreen->shortcuts().contains(QKeySequence(Qt::Key_F11)))
        fullScreen->setShortcuts(fullScreen->shortcuts() << QKeySequence(Qt::Key_F11));
    connect(fullScreen, &QAction::triggered, this,
            [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });
    addAction(fullScreen);
    auto* quit = new QAction(tr("Quit"), this);
    quit->setObjectName(QStringLiteral("actionQuit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
    //: Zoom: the picture fits into the preview.
    auto* fit = new QAction(tr("Fit"), this);
    fit->setObjectName(QStringLiteral("actionFit"));
    fit->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    connect(fit, &QAction::triggered, this, [this] { FPreview->Fit(); });
    addAction(fit);
    //: Zoom: one picture pixel on one screen pixel.
    auto* original = new QAction(tr("1:1"), this);
    original->setObjectName(QStringLiteral("actionOriginalSize"));
    original->setShortcut(QKeySequence(QStringLiteral("Ctrl+1")));
    connect(original, &QAction::triggered, this, [this] { FPreview->OriginalSize(); });
    addAction(original);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("layoutToolbar"));
    auto* grid = new QGridLayout(bar);
    grid->setContentsMargins(6, 3, 6, 3);
    grid->setHorizontalSpacing(2);
    const auto group = [bar](std::initializer_list<QAction*> actions) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        for (QAction* action : actions) {
            auto* button = new QToolButton(bar);
            // The "tool_" name is what the constructor and ConnectParts look up to attach menus to
            // Load and Remove.
            button->setObjectName(QStringLiteral("tool_") + action->objectName());
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
            button->setAutoRaise(true);
            // Without focus of their own, the buttons leave the keyboard focus in the list or
            // preview.
            button->setFocusPolicy(Qt::NoFocus);
            // Every button is at least as wide as "Generate" plus 16 pixels, so the buttons stay
            // alike in width whatever their captions.
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance(tr("Generate")) + 16);
            row->addWidget(button);
        }
        return row;
    };
    // Left, centre and right; the two outer columns stretch alike so "Generate" stays centred.
    grid->addLayout(group({FAddFolder, FAddFile, FRemove, FClear}), 0, 0, Qt::AlignLeft);
    grid->addLayout(group({FGenerate}), 0, 1, Qt::AlignCenter);
    grid->addLayout(group({FLoad, FSave, FHelp, FAboutAction}), 0, 2, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return bar;
}

void TkxMainWindow::ConnectParts()
{
    connect(FList, &TkxPictureList::SelectionChanged, this, &TkxMainWindow::OnSelectionChanged);
    connect(FList, &TkxPictureList::InfoRequested, this, &TkxMainWindow::ShowPictureInfo);
    // Dropped files select the list's first new row, handled by the list itself.
    connect(FList, &TkxPictureList::FilesDropped, FList, &TkxPictureList::SelectFirstOnArrival);
    // Pictures arrive after they were asked for: what adding enables comes with them.
    connect(FList, &TkxPictureList::CountChanged, this, &TkxMainWindow::ApplyEnabling);
    // Listing a large folder takes a while before its first row: the status bar says so.
    connect(FPictures.get(), &TkxPictureSet::AddingStarted, this, &TkxMainWindow::ShowBusy);
    connect(FPictures.get(), &TkxPictureSet::AddingFinished, this, &TkxMainWindow::ShowBusy);

    // "Remove unreadable" goes with the list's other commands: on a right click in the list,
    // between Remove and Clear, and under the Remove button.
    FList->insertAction(FList->RemoveUnreadableAction(), FRemove);
    FList->addAction(FClear);
    if (auto* remove = findChild<QToolButton*>(QStringLiteral("tool_btnRemove"))) {
        auto* menu = new QMenu(remove);
        menu->addAction(FList->RemoveUnreadableAction());
        remove->setMenu(menu);
        remove->setPopupMode(QToolButton::MenuButtonPopup);
    }

    connect(FPreview, &TkxPreviewView::CropClicked, this, &TkxMainWindow::CropClicked);
    // The row's thumbnail shows the turn too, back and forth.
    connect(FPreview, &TkxPreviewView::RotateLeftClicked, this, [this] {
        RotateSelectedPicture(*FProcessor, *FPreview, -1);
        FList->EntryChanged(FProcessor->Selected());
    });
    connect(FPreview, &TkxPreviewView::RotateRightClicked, this, [this] {
        RotateSelectedPicture(*FProcessor, *FPreview, +1);
        FList->EntryChanged(FProcessor->Selected());
    });
    // A changed crop gives the picture another size, so the preview is rendered again and its zoom
    // reset.
    connect(FCrop, &TkxCropWindow::CropChanged, this, [this] {
        FProcessor->StartPreview();
        FPreview->SetZoom(1.0f);
    });

    connect(FProcessor.get(), &TkxProcessor::PreviewStarted, this, [this] {
        // FRendering tracks a preview render under way; ShowBusy reads it together with the set's
        // adding state.
        FRendering = true;
        ShowBusy();
    });
    connect(FProcessor.get(), &TkxProcessor::PreviewReady, this, [this](bool) {
        FRendering = false;
        ShowBusy();
        // The crop window is refreshed only while it is shown; CropClicked refreshes it when it
        // opens.
        if (FCrop->isVisible())
            FCrop->Refresh(true);
        // What the render found (offset limits) shows in the panels.
        FChain->RefreshAll();
        UpdateStatus();
    });
    connect(FProcessor.get(), &TkxProcessor::PreviewFailed, this, [this](const QString&) {
        FRendering = false;
        ShowBusy();
        UpdateStatus();
    });

    connect(FOptions, &TkxGenerationPanel::StartClicked, this, &TkxMainWindow::StartClick);
    connect(FOptions, &TkxGenerationPanel::PlanClicked, this, &TkxMainWindow::PlanClick);
    FOptions->FirstPicture = [this] {
        // An empty string when the list is empty.
        return FList->Count() > 0 ? FList->At(0)->FileName : QString();
    };
    FOptions->Entries = [this] {
        std::vector<const TkxPictureEntry*> entries;
        for (int i = 0; i < FList->Count(); ++i)
            entries.push_back(FList->At(i));
        return entries;
    };
    FOptions->CurrentLook = [this] {
        return FLook.get();
    };
    FOptions->LookFile = [this] {
        return FSession->LookFile();
    };
    connect(FProgress, &TkxProgressOverlay::CancelRequested, this,
            &TkxMainWindow::CancelGeneration);
    connect(FAbout, &TkxAboutOverlay::OkClicked, this, &TkxMainWindow::OkAboutClick);
}

// ---- Enabling and layers -----------------------------------------------------------------------

void TkxMainWindow::ApplyEnabling()
{
    // While a run goes on, nothing that changes the pictures or the look is enabled. Remove, Clear
    // and Generate also need at least one picture.
    const bool idle = !Generating();
    const bool pictures = FList->Count() > 0;
    FAddFolder->setEnabled(idle);
    FAddFile->setEnabled(idle);
    FRemove->setEnabled(idle && pictures);
    FClear->setEnabled(idle && pictures);
    FGenerate->setEnabled(idle && pictures);
    FLoad->setEnabled(idle);
    FSave->setEnabled(idle);
    // The drop target shows only while the list is empty.
    FDropTarget->setVisible(!pictures);
    FPreview->SetPlaceholder(pictures ? tr("Select a picture to see the look")
                                      : tr("Add pictures to see the look"));
    // An empty list has no preview to render, so the busy flag is cleared. The drop target is
    // raised to the top of the window's children.
    if (!pictures) {
        FDropTarget->raise();
        FRendering = false;
        ShowBusy();
    }
}

void TkxMainWindow::ShowBusy()
{
    // A preview render, or folders being listed and pictures read; a run shows its own
    // progress.
    FBusy->setToolTip(FRendering ? tr("Rendering the preview") : tr("Adding pictures"));
    // Hidden during a run, which has its own overlay. Otherwise shown while a preview renders or
    // pictures are being added.
    FBusy->setVisible(!Generating() && (FRendering || FPictures->Adding()));
}

void TkxMainWindow::PlaceLayers()
{
    // The drop target is centred on the preview's picture area, clear of the panels beside it
    // and of the preview's buttons; the other layers cover the window.
    const QWidget* area = FPreview->Layer();
    // The preview's picture area in window coordinates: its top left corner mapped into this
    // window, with its own size.
    const QRect centre(area->mapTo(this, QPoint(0, 0)), area->size());
    FDropTarget->move(centre.center().x() - FDropTarget->width() / 2,
                      centre.center().y() - FDropTarget->height() / 2);
    // The generation panel, the progress overlay and the about overlay each cover the whole
    // window.
    for (QWidget* layer : {static_cast<QWidget*>(FOptions), static_cast<QWidget*>(FProgress),
                           static_cast<QWidget*>(FAbout)})
        layer->setGeometry(rect());
}

bool TkxMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Moves and resizes of the centre or the preview place the layers again. The event itself
    // always passes on.
    if ((watched == FCentral || watched == FPreview) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        PlaceLayers();
    return QMainWindow::eventFilter(watched, event);
}

void TkxMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    PlaceLayers();
}

// ---- Pictures ----------------------------------------------------------------------------------

void TkxMainWindow::AddFolderClick()
{
    QString folder;
    // The hook replaces the dialog and leaves the remembered folder as it is.
    if (Dialogs.PickPictureFolder) {
        folder = Dialogs.PickPictureFolder(this);
    } else {
        const auto settings = OpenSettings();
        folder = QFileDialog::getExistingDirectory(
            this, tr("Add Folder"), settings->value(QStringLiteral("paths/pictures")).toString());
        // The folder is remembered only when one was picked; a cancelled dialog leaves the last
        // one.
        if (!folder.isEmpty())
            settings->setValue(QStringLiteral("paths/pictures"), folder);
    }
    if (folder.isEmpty())
        return;
    // A folder with folders in it: their pictures too, if the user wants them.
    bool subfolders = false;
    // The question is asked only when the folder holds at least one folder; otherwise subfolders
    // stays false.
    if (!QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) {
        if (Dialogs.AskSubfolders) {
            subfolders = Dialogs.AskSubfolders(this, folder);
        } else {
            QMessageBox box(QMessageBox::Question, tr("Add Folder"),
                            tr("%1 holds other folders.").arg(QDir::toNativeSeparators(folder)),
                            QMessageBox::NoButton, this);
            QPushButton* include = box.addButton(tr("Include subfolders"), QMessageBox::YesRole);
            box.addButton(tr("This folder only"), QMessageBox::NoRole);
            box.setInformativeText(tr("The outputs keep the folders' structure."));
            box.exec();
            // Closing the box without choosing counts as "This folder only".
            subfolders = box.clickedButton() == include;
        }
    }
    FList->AddFolder(folder, true, subfolders);
}

void TkxMainWindow::AddFileClick()
{
    QStringList files;
    if (Dialogs.PickPictureFiles) {
        files = Dialogs.PickPictureFiles(this);
    } else {
        const auto settings = OpenSettings();
        QFileDialog dialog(this, tr("Add Files"),
                           settings->value(QStringLiteral("paths/pictures")).toString(),
                           PictureFileFilter());
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::ReadOnly, true);
        if (dialog.exec() == QDialog::Accepted) {
            files = dialog.selectedFiles();
            // The folder the dialog ended in is remembered, not that of the first file.
            settings->setValue(QStringLiteral("paths/pictures"), dialog.directory().absolutePath());
        }
    }
    if (files.isEmpty())
        return;
    FList->AddFiles(files, true);
}

void TkxMainWindow::AddPaths(const QStringList& paths)
{
    // During a run, dropped or given paths are ignored.
    if (Generating())
        return;
    QStringList files;
    // In the order given; a folder's files go where the folder stood.
    const auto flush = [&] {
        if (!files.isEmpty())
            FList->AddFiles(files, true);
        files.clear();
    };
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            flush();
            FList->AddFolder(path, true);
        } else {
            files << path;
        }
    }
    flush();
    ApplyEnabling();
}

void TkxMainWindow::OnSelectionChanged()
{
    TkxPictureEntry* entry = FList->Selected();
    // With no selection, the processor lets go of its picture, the crop window hides, and the busy
    // indicator and status clear.
    if (!entry) {
        FProcessor->Select(nullptr);
        FCrop->hide();
        FRendering = false;
        ShowBusy();
        UpdateStatus();
        return;
    }
    // The view is reset before the processor takes the new entry, so the new picture opens fitted
    // and centred, not at the last one's pan.
    FPreview->SetPanOffset(QPointF(0, 0));
    FPreview->FitOnNextLayout();
    FProcessor->Select(entry);
    if (FCrop->isVisible())
        FCrop->Refresh(false);
    UpdateStatus();
}

void TkxMainWindow::RemoveClick()
{
    // Nothing happens without a selected row or during a run.
    if (!FList->Selected() || Generating())
        return;
    // The set announces the entry before it goes: the processor lets its job go by itself.
    FList->RemoveSelected();
    // The crop window hides once the last picture has gone.
    if (FList->Count() == 0)
        FCrop->hide();
    ApplyEnabling();
}

void TkxMainWindow::ClearClick()
{
    // Clear also needs a selected row: it does nothing while no row is selected, even with
    // pictures in the list.
    if (!FList->Selected() || Generating())
        return;
    FCrop->hide();
    FList->Clear();
    ApplyEnabling();
}

bool TkxMainWindow::CanDropPaths(const QMimeData* data)
{
    const QStringList paths = LocalPaths(data);
    if (paths.isEmpty())
        return false;
    // Only the first name is looked at, as a file manager's drag is one kind of thing.
    const QFileInfo first(paths.first());
    // Any folder is accepted; its pictures are chosen when it is listed.
    if (first.isDir())
        return true;
    // A file must exist and have a name the list supports.
    return first.isFile() && TkxPictureList::IsSupported(first.fileName());
}

void TkxMainWindow::DropPaths(const QMimeData* mime)
{
    AddPaths(LocalPaths(mime));
}

QMessageBox* TkxMainWindow::OpenMessage() const
{
    return FMessage.data();
}

void TkxMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Generating() && CanDropPaths(event->mimeData())) {
        event->acceptProposedAction();
        // The drop target is highlighted only while it is shown, that is while the list is empty.
        if (FDropTarget->isVisible())
            FDropTarget->SetDragActive(true);
    } else {
        event->ignore();
    }
}

void TkxMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    // Checked again on every move, since a run may have started since the drag entered.
    if (!Generating() && CanDropPaths(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TkxMainWindow::dragLeaveEvent(QDragLeaveEvent*)
{
    FDropTarget->SetDragActive(false);
}

void TkxMainWindow::dropEvent(QDropEvent* event)
{
    // The highlight is cleared before the checks, so it goes out even when the drop is refused.
    FDropTarget->SetDragActive(false);
    if (Generating() || !CanDropPaths(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropPaths(event->mimeData());
}

// ---- Preview, crop, information ----------------------------------------------------------------

void TkxMainWindow::CropClicked()
{
    TkxPictureEntry* entry = FProcessor->Selected();
    if (!entry)
        return;
    // The button toggles the window. Hiding it leaves CropEnabled set, so the crop still applies
    // to the picture.
    if (FCrop->isVisible()) {
        FCrop->hide(); // the crop stays
        return;
    }
    entry->CropEnabled = true;
    // Placed beside the preview's rectangle on the screen, with the main window's frame given too.
    FCrop->PlaceBeside(QRect(FPreview->mapToGlobal(QPoint(0, 0)), FPreview->size()),
                       frameGeometry());
    FCrop->show();
    FCrop->raise();
    FCrop->Refresh(true);
    // A new render, so that the preview shows the picture with its crop.
    FProcessor->StartPreview();
}

void TkxMainWindow::ShowPictureInfo(TkxPictureEntry* entry)
{
    // The row's own picture: its "Info" button does not select the row.
    if (entry)
        ::ShowPictureInfo(this, *entry);
}

void TkxMainWindow::UpdateStatus()
{
    const TkxPictureEntry* entry = FProcessor->Selected();
    if (!entry) {
        FStatusText->clear();
        return;
    }
    // A render error takes the place of the size in the status bar.
    if (!FProcessor->PreviewError().isEmpty()) {
        FStatusText->setText(stampora::PrintableText(FProcessor->PreviewError()));
        return;
    }
    const TkxBitmap& work = FProcessor->WorkBitmap();
    // One arg() for all: a file name may hold "%1" itself.
    FStatusText->setText(tr("%1  ·  %2 × %3")
                             .arg(QFileInfo(entry->FileName).fileName(),
                                  QString::number(work.Width()), QString::number(work.Height())));
}

// ---- Messages ----------------------------------------------------------------------------------

void TkxMainWindow::ShowMessage(int icon, const QString& title, const QString& text,
                                const QString& details)
{
    // Only one message is open at a time; a new one closes the last.
    if (FMessage)
        FMessage->close();
    // Window-modal and non-blocking: the window keeps running while it is read. Names and
    // reasons in it come from outside: a bidirectional override would show a name reversed.
    auto* box = new QMessageBox(QMessageBox::Icon(icon), title, stampora::PrintableText(text, true),
                                QMessageBox::Ok, this);
    // Deleted by Qt when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text so that names holding markup show as written.
    box->setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box->setDetailedText(stampora::PrintableText(details, true));
    FMessage = box;
    // open() shows the box window-modal and returns at once, unlike exec().
    box->open();
}

// ---- Looks -------------------------------------------------------------------------------------

QString TkxMainWindow::WithLookExtension(const QString& path)
{
    // "look" becomes "look.wmks", while "look.txt" and an empty path are returned as they are.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + kLookExtension;
}

// The look file dialog, starting in the folder of the last look saved or loaded.
QString TkxMainWindow::AskLookPath(QFileDialog::AcceptMode mode)
{
    const bool saving = mode == QFileDialog::AcceptSave;
    const auto settings = OpenSettings();
    QFileDialog dialog(this, saving ? tr("Save Settings") : tr("Load Settings"),
                       settings->value(QStringLiteral("paths/looks")).toString(), tr(kLookFilter));
    dialog.setAcceptMode(mode);
    // Loading accepts only an existing file; saving may name a new one.
    if (!saving)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kLookExtension);
    // A cancelled dialog gives an empty path, which the callers take as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The folder is remembered only for an accepted dialog.
    settings->setValue(QStringLiteral("paths/looks"), dialog.directory().absolutePath());
    return dialog.selectedFiles().first();
}

void TkxMainWindow::SaveClick()
{
    const QString path = Dialogs.PickLookToSave ? Dialogs.PickLookToSave(this)
                                                : AskLookPath(QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    SaveLookTo(WithLookExtension(path));
}

bool TkxMainWindow::SaveLookTo(const QString& path)
{
    const TkxStatus saved = FLook->Save(path);
    // A failed save shows its reason and leaves the session's link to the last look file as it
    // was.
    if (!saved) {
        ShowMessage(QMessageBox::Warning, tr("Save Settings"),
                    tr("The settings could not be saved.\n\n%1").arg(saved.Reason()));
        return false;
    }
    // The session now links the look to this file.
    FSession->LinkLookFile(path);
    statusBar()->showMessage(tr("Settings saved to %1").arg(QDir::toNativeSeparators(path)), 5000);
    return true;
}

void TkxMainWindow::LoadClick()
{
    const QString path = Dialogs.PickLookToLoad ? Dialogs.PickLookToLoad(this)
                                                : AskLookPath(QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    LoadLookFrom(path);
}

TkxLookLoadResult TkxMainWindow::LoadLookFrom(const QString& path, bool report)
{
    const TkxLookLoadResult result = FLook->Load(path);
    // The panels and zoom are refreshed even after a failed load, since a partial load has changed
    // the look.
    FChain->RefreshAll();
    FPreview->SetZoom(1.0f); // a loaded Resize may give the picture another size
    // Only a look loaded whole is that file's look; a part of one is not linked to it.
    if (result.Complete)
        FSession->LinkLookFile(path);
    // Without report the caller gets the result and shows it itself, as StartSession does.
    if (!report)
        return result;
    if (!result.Complete) {
        ShowMessage(QMessageBox::Warning, tr("Load Settings"), LoadProblem(result));
    } else {
        statusBar()->showMessage(tr("Settings loaded from %1").arg(QDir::toNativeSeparators(path)),
                                 5000);
    }
    return result;
}

// ---- Generation --------------------------------------------------------------------------------

void TkxMainWindow::GenerateClick()
{
    if (Generating() || FList->Count() == 0)
        return;
    // Opening the panel does not start a run; StartClick does, from the panel's Start button.
    FOptions->ShowTemplatePreview(); // the list may have changed since
    FOptions->Open();
}

bool TkxMainWindow::PanelOptions(TkxBatchOptions& options)
{
    options = FOptions->Options();
    // An invalid choice shows as a hint in the panel, which stays open for the user to correct it.
    const QString invalid = ValidateBatchOptions(options);
    if (!invalid.isEmpty()) {
        FOptions->ShowHint(invalid);
        return false;
    }
    FOptions->ClearHint();
    // "Beside the originals" puts every picture beside its own source (the generator does
    // that), not all of them into the folder of whichever picture happens to be selected.
    if (!options.SameFolder)
        options.DestFolder = WithTrailingSlash(options.DestFolder);
    return true;
}

std::vector<TkxBatchPicture> TkxMainWindow::RunPictures() const
{
    // The pictures as the user left them (turns, flips, crops, the folders they came from).
    std::vector<TkxBatchPicture> pictures;
    // A snapshot in list order, taken when the run or plan starts.
    pictures.reserve(std::size_t(FList->Count()));
    for (int i = 0; i < FList->Count(); ++i)
        pictures.push_back(TkxBatchPicture::From(*FList->At(i)));
    return pictures;
}

void TkxMainWindow::StartClick()
{
    if (Generating())
        return;
    TkxBatchOptions options;
    // Start needs valid options and a selected row.
    if (!PanelOptions(options) || !FList->Selected())
        return;
    const TkxStatus made =
        options.SameFolder ? TkxStatus::Done() : stampora::MakeFolders(options.DestFolder);
    if (!made) {
        FOptions->ShowHint(tr("The folder %1 cannot be created (%2).")
                               .arg(QDir::toNativeSeparators(options.DestFolder), made.Reason()));
        return;
    }
    // Replacing files is asked for once per run, before anything is written.
    if (options.IfExists == TkxIfExists::Overwrite) {
        const bool confirmed =
            Dialogs.ConfirmReplace
                ? Dialogs.ConfirmReplace(this)
                : QMessageBox::question(this, tr("Generate"),
                                        tr("Files that have the outputs' names will be "
                                           "replaced. Source pictures never are. Go on?")) ==
                      QMessageBox::Yes;
        if (!confirmed)
            return;
    }
    // The panel slides out and the list is checked again; nothing starts for an empty list.
    FOptions->SlideOut();
    if (FList->Count() == 0)
        return;

    // The run takes the pictures as the user left them (turns, flips, crops) and the look as it
    // is now; both may change while it runs without touching it.
    FTask = std::make_unique<TkxGenerationTask>(options, RunPictures(), *FLook,
                                                std::max(1, QThread::idealThreadCount()));
    connect(FTask.get(), &TkxGenerationTask::Progress, this,
            [this](const TkxBatchResult& result, int done, int total) {
                // The text changes only for results that name an output; the count moves on for
                // each.
                if (!result.Output.isEmpty())
                    FProgress->SetText(
                        tr("Generating file %1...").arg(QDir::toNativeSeparators(result.Output)));
                FProgress->SetProgress(done, total);
            });
    connect(FTask.get(), &TkxGenerationTask::Finished, this, &TkxMainWindow::GenerationFinished);
    FTask->Start();
    ApplyEnabling();
    ShowBusy();
    // The overlay starts from a cleared cancel state at 0 of the run's total.
    FProgress->ResetCancel();
    FProgress->SetText(tr("generate..."));
    FProgress->SetProgress(0, FTask->Total());
    FProgress->FadeIn();
}

void TkxMainWindow::PlanClick()
{
    TkxBatchOptions options;
    if (!PanelOptions(options))
        return;
    // One plan at a time: the dialog of the last one is modal, the tests' answer may be late.
    if (FPlan)
        return;
    // Worked out on a thread of its own (it may read every picture's metadata); the plan shows
    // when it arrives. The task goes with whoever shows it: closing either stops it.
    auto* task = new TkxPlanTask(options, RunPictures());
    // Set before the task starts; it keeps a second plan from starting while this one is open.
    FPlan = task;
    if (Dialogs.ShowPlan) {
        task->setParent(this);
        // With the hook, the window owns the task. deleteLater keeps the task alive until control
        // returns to the event loop, so its result can still be read by ShowPlan.
        connect(task, &TkxPlanTask::Finished, this, [this, task] {
            task->deleteLater();
            Dialogs.ShowPlan(this, task->Result());
        });
        task->Start();
        return;
    }
    // Without the hook, the names dialog is given the task and shows the plan when it arrives.
    auto* dialog = new TkxNamesDialog(*task, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TkxMainWindow::GenerationFinished()
{
    // The result and the options are copied out before the task is let go.
    FLastRun = FTask->Result();
    const TkxBatchOptions options = FTask->Options();
    // Deleted later: this runs in its signal.
    FTask.release()->deleteLater();
    FProgress->FadeOut();
    ApplyEnabling();
    ReportRun(options);
    emit GenerationEnded();
    if (FCloseWhenDone)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TkxMainWindow::CancelGeneration()
{
    // Does nothing when no run is under way.
    if (FTask)
        FTask->Cancel();
}

void TkxMainWindow::ReportRun(const TkxBatchOptions& options)
{
    const TkxBatchRun& run = FLastRun;
    const QString folder = QDir::toNativeSeparators(options.DestFolder);
    if (!run.Error.isEmpty()) {
        // A run that stopped before any picture gets a warning of one line.
        FLastSummary = tr("Nothing was generated: %1").arg(run.Error);
        ShowMessage(QMessageBox::Warning, tr("Generate"), FLastSummary);
        return;
    }
    QStringList problems;
    for (const TkxBatchResult& result : run.Results) {
        const QString name = QDir::toNativeSeparators(result.Source);
        switch (result.Result) {
        // The messages name their files already ("photo.jpg: not a picture…").
        case TkxBatchResult::Status::Failed:
            // A failure message is prefixed with the source name unless it already holds that
            // name. For lost metadata, the output's name is looked for instead.
            problems << (result.Message.contains(name) ? result.Message
                                                       : tr("%1: %2").arg(name, result.Message));
            break;
        case TkxBatchResult::Status::MetadataLost:
            problems << (result.Message.contains(QDir::toNativeSeparators(result.Output))
                             ? result.Message
                             : tr("%1: %2").arg(name, result.Message));
            break;
        case TkxBatchResult::Status::Written:
        case TkxBatchResult::Status::Cancelled:
        case TkxBatchResult::Status::Skipped:
            break;
        }
    }
    QString text = tr("Generation finished: %1.").arg(run.Summary());
    // Where the pictures went is shown only when at least one was written.
    if (run.Written + run.MetadataLost > 0)
        text += QLatin1Char('\n') + (options.SameFolder
                                         ? tr("The pictures were written beside their originals.")
                                         : tr("The pictures were written into %1.").arg(folder));
    if (!run.Notes.isEmpty())
        text += QLatin1Char('\n') + run.Notes.join(QLatin1Char('\n'));
    if (!problems.isEmpty())
        text += QStringLiteral("\n\n") + problems.join(QLatin1Char('\n'));
    FLastSummary = text;
    statusBar()->showMessage(tr("Generation finished: %1").arg(run.Summary()), 8000);
    // A warning when any picture had a problem or the run was cancelled; otherwise information.
    ShowMessage(problems.isEmpty() && run.Cancelled == 0 ? QMessageBox::Information
                                                         : QMessageBox::Warning,
                tr("Generate"), text);
}

// ---- About, manual -----------------------------------------------------------------------------

void TkxMainWindow::AboutClick()
{
    FAbout->FadeIn();
}

void TkxMainWindow::OkAboutClick()
{
    FAbout->FadeOut();
}

void TkxMainWindow::HelpClick()
{
    const QString manual = ManualFile();
    if (manual.isEmpty()) {
        // Without a manual file, only the status bar says so.
        statusBar()->showMessage(tr("The manual was not found beside the program."), 8000);
        return;
    }
    // When the hook or the desktop opens the manual, no window of the program's own is shown.
    if (Dialogs.OpenManual ? Dialogs.OpenManual(manual) : OpenWithDesktop(manual))
        return;
    // No browser on this system: the manual in a window of its own.
    auto* help = new TkxHelpWindow(manual, this);
    // Each Manual click without a desktop opener opens one more such window; each deletes itself
    // when closed.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
}

// ---- Settings and closing ----------------------------------------------------------------------

std::unique_ptr<QSettings> TkxMainWindow::OpenSettings() const
{
    // A settings file given in the options is used as INI; otherwise the platform's store for the
    // user. Each call opens a new QSettings, which writes its changes when it is destroyed.
    if (!FWindowOptions.SettingsFile.isEmpty())
        return std::make_unique<QSettings>(FWindowOptions.SettingsFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Stampora"), QStringLiteral("Stampora"));
}

void TkxMainWindow::RestoreSettings()
{
    const auto settings = OpenSettings();
    const QByteArray geometry = settings->value(QStringLiteral("window/geometry")).toByteArray();
    // Empty when nothing was stored, and the defaults from the constructor stay.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray splitter = settings->value(QStringLiteral("window/splitter")).toByteArray();
    if (!splitter.isEmpty())
        FSplitter->restoreState(splitter);
}

void TkxMainWindow::StoreSettings()
{
    const auto settings = OpenSettings();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings->setValue(QStringLiteral("window/splitter"), FSplitter->saveState());
}

QString TkxMainWindow::StartSession(bool restore, const QString& lookFile,
                                    const QStringList& pictures)
{
    QStringList notes;
    // Restore is told which of the look and the pictures the command line left empty.
    if (restore)
        notes = FSession->Restore(lookFile.isEmpty(), pictures.isEmpty());
    QString lookProblem;
    if (!lookFile.isEmpty()) {
        const TkxLookLoadResult loaded = LoadLookFrom(lookFile, false);
        if (!loaded.Complete) {
            lookProblem = loaded.Error;
            // A look from the command line that failed to load puts its problem first among the
            // notes. Its error is also returned to the caller.
            notes.prepend(LoadProblem(loaded));
        }
    }
    if (!pictures.isEmpty())
        AddPaths(pictures);
    // What the command line gave is kept like a change; a clean start keeps nothing until the
    // user changes something.
    FSession->StartTracking(restore && (!lookFile.isEmpty() || !pictures.isEmpty()));
    // All notes are shown in one warning, each after a blank line.
    if (!notes.isEmpty())
        ShowMessage(QMessageBox::Warning, QStringLiteral("Stampora"),
                    notes.join(QStringLiteral("\n\n")));
    return lookProblem;
}

void TkxMainWindow::ShowStatus(const QString& text)
{
    // Shown for 8 seconds, with the text made printable.
    statusBar()->showMessage(stampora::PrintableText(text), 8000);
}

void TkxMainWindow::closeEvent(QCloseEvent* event)
{
    // Asked before anything ends: "Cancel" leaves the window as it was, a run included.
    if (!FSession->ConfirmClose()) {
        event->ignore();
        return;
    }
    // The close is deferred: FCloseWhenDone makes GenerationFinished close the window once the run
    // has stopped.
    if (Generating()) {
        // The run ends after the picture in hand; the window closes then.
        FCloseWhenDone = true;
        CancelGeneration();
        event->ignore();
        return;
    }
    // A session that cannot be saved keeps the window open.
    if (!FSession->SaveAtClose()) {
        event->ignore();
        return;
    }
    // Geometry and splitter are stored only when the window really closes.
    StoreSettings();
    FCrop->hide();
    QMainWindow::closeEvent(event);
}
