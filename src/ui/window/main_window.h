// The main window: the toolbar, the picture list, the preview and the chain area side by side
// with splitters, the status bar with its busy indicator, and the layers above them (the drop
// target while the list is empty, the generation panel, the progress overlay of a run and the
// About box). It owns the look (the style chain and the watermarks), the picture set, the
// preview's render state (the processor) and a generation run while one lasts, and wires the
// parts to them; the parts do their own work. Nothing here waits: a run works on threads of its
// own and reports back through signals, as the preview's jobs do.
//
// The rules of what is enabled: "Remove", "Clear" and "Generate" need pictures; everything else,
// the looks and the style and watermark panels among them, works without (a look can be loaded
// or built first, the preview says that pictures show it). Nothing can be used while a
// generation run lasts.
//
// The window keeps its work across runs (session.h): StartSession restores it, closing saves it
// and asks about a changed look file.
//
// Thread affinity: main thread.
#pragma once

#include "batch_run.h"
#include "look.h"
#include "plan_task.h"
#include "processor.h"

#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMessageBox;
class QMimeData;
class QProgressBar;
class QSettings;
class QSplitter;
class QStatusBar;
class QUrl;
class TkxAboutOverlay;
class TkxChainPanel;
class TkxDropTarget;
class TkxCropWindow;
class TkxGenerationPanel;
class TkxGenerationTask;
class TkxPictureSet;
class TkxPictureList;
class TkxPreviewView;
class TkxProgressOverlay;
class TkxWindowSession;

struct TkxWindowOptions {
    // Where the window keeps its size and splitter positions; empty: the user's settings.
    QString SettingsFile;
    // Slides and fades; off, every layer appears and goes at once.
    bool Animations = true;
    // Where the window keeps its work between runs (DefaultSessionFolder() for the program);
    // empty: nowhere.
    QString SessionFolder;
    // The pause after the last change before the session is saved.
    int SessionQuietMs = 3000;
};

// The file and folder dialogs the window opens; each may be replaced (an empty answer is a
// cancel).
struct TkxWindowDialogs {
    std::function<QString(QWidget* parent)> PickPictureFolder;
    std::function<QStringList(QWidget* parent)> PickPictureFiles;
    std::function<QString(QWidget* parent)> PickLookToSave;
    std::function<QString(QWidget* parent)> PickLookToLoad;
    // Whether a folder's subfolders come along (it has some); a question box unless set.
    std::function<bool(QWidget* parent, const QString& folder)> AskSubfolders;
    // Whether a run that replaces files that have its names goes ahead (asked once per run); a
    // question box unless set.
    std::function<bool(QWidget* parent)> ConfirmReplace;
    // Opens the manual (an HTML file) in the system's browser; false when none could. Set by
    // the tests, which must not start a browser.
    std::function<bool(const QString& file)> OpenManual;
    // Shows the names a run would write ("Names..."); TkxNamesDialog unless set.
    std::function<void(QWidget* parent, const std::vector<TkxBatchResult>& plan)> ShowPlan;
    // "Save changes to NAME?" on closing with a changed look file: QMessageBox::Save, Discard or
    // Cancel; a question box unless set.
    std::function<int(QWidget* parent, const QString& name)> AskSaveLook;
    // Whether the window closes although its session could not be saved (reason); a question
    // box unless set.
    std::function<bool(QWidget* parent, const QString& reason)> CloseWithoutSession;
};

class TkxMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TkxMainWindow(TkxWindowOptions options = {}, QWidget* parent = nullptr);
    ~TkxMainWindow() override;

    TkxWindowDialogs Dialogs;

    TkxLook& Look() { return *FLook; }
    TkxPictureSet& Pictures() { return *FPictures; }
    TkxProcessor& Processor() { return *FProcessor; }
    TkxPictureList* PictureList() const { return FList; }
    TkxPreviewView* Preview() const { return FPreview; }
    TkxChainPanel* ChainPanel() const { return FChain; }
    TkxGenerationPanel* GenerationPanel() const { return FOptions; }
    TkxProgressOverlay* ProgressOverlay() const { return FProgress; }
    TkxAboutOverlay* AboutOverlay() const { return FAbout; }
    TkxDropTarget* DropTarget() const { return FDropTarget; }
    TkxCropWindow* CropWindow() const { return FCrop; }
    TkxWindowSession& Session() const { return *FSession; }

    // What the window starts with: the last session (with restore), then a look file and
    // pictures or folders named at start, which take the place of the session's look and
    // pictures. What could not be restored or loaded is said in one message; the look file's
    // problem (the file and the reason) is returned too.
    QString StartSession(bool restore, const QString& lookFile = {},
                         const QStringList& pictures = {});
    // A short message in the status bar.
    void ShowStatus(const QString& text);

    // ---- Toolbar commands ----------------------------------------------------------------------
    void AddFolderClick();
    void AddFileClick();
    void RemoveClick();
    void ClearClick();
    void GenerateClick();
    void LoadClick();
    void SaveClick();
    void HelpClick();
    void AboutClick();
    void OkAboutClick();

    // Adds files and the supported files of folders, then selects and enables as adding does.
    void AddPaths(const QStringList& paths);

    // ---- Looks ---------------------------------------------------------------------------------
    // Saves the look to path; false after a message naming the file and the reason.
    bool SaveLookTo(const QString& path);
    // Loads a look (its watermarks are appended); a load that stopped at a fault says why (in
    // a message unless report is false), and what was read before stays.
    TkxLookLoadResult LoadLookFrom(const QString& path, bool report = true);
    // A look file's name with the "wmks" extension added when it has none.
    static QString WithLookExtension(const QString& path);

    // ---- Generation ----------------------------------------------------------------------------
    // "Start" of the generation panel: validates, slides the panel out and starts a run; its
    // progress shows as pictures end, and GenerationEnded follows the report.
    void StartClick();
    // "Names...": every picture and the name a run would give it, writing nothing. The dialog
    // opens at once; the plan is worked out on a thread of its own and shows when it arrives.
    void PlanClick();
    // The plan of "Names..." while it is worked out or its dialog is open (null otherwise).
    TkxPlanTask* PlanTask() const { return FPlan; }
    bool Generating() const { return FTask != nullptr; }
    // Ends the run under way: pictures not started are left out, renders stop at their next
    // checkpoint.
    void CancelGeneration();
    // The last run and the summary shown for it.
    const TkxBatchRun& LastRun() const { return FLastRun; }
    QString LastSummary() const { return FLastSummary; }

    // ---- Dropping files ------------------------------------------------------------------------
    // Whether a drag can be dropped: its first name is an existing supported file or a folder.
    static bool CanDropPaths(const QMimeData* mime);
    // Adds the supported files (and folders) of a drop.
    void DropPaths(const QMimeData* mime);

    // The message box shown last (non-blocking), while it is open.
    QMessageBox* OpenMessage() const;

signals:
    // A run ended and its report was shown.
    void GenerationEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The panel's options, checked (the hint says why not) and with the destination as a run
    // takes it; false when they cannot be used.
    bool PanelOptions(TkxBatchOptions& options);
    // The list's pictures, as a run takes them.
    std::vector<TkxBatchPicture> RunPictures() const;

    QWidget* BuildToolbar();
    QWidget* BuildCentre(QWidget* parent);
    QStatusBar* BuildStatusBar();
    void BuildLayers();
    QAction* MakeAction(const QString& name, const QString& caption, const QString& icon,
                        const QKeySequence& shortcut, void (TkxMainWindow::*handler)());
    void ConnectParts();
    void GenerationFinished();
    void ApplyEnabling();
    // The status bar's busy indicator, for a render or pictures being added.
    void ShowBusy();
    void PlaceLayers();
    void OnSelectionChanged();
    void CropClicked();
    void ShowPictureInfo(TkxPictureEntry* entry);
    QString AskLookPath(QFileDialog::AcceptMode mode);
    void UpdateStatus();
    void ShowMessage(int icon, const QString& title, const QString& text,
                     const QString& details = {});
    void ReportRun(const TkxBatchOptions& options);
    void RestoreSettings();
    void StoreSettings();
    std::unique_ptr<QSettings> OpenSettings() const;

    TkxWindowOptions FWindowOptions;
    std::unique_ptr<TkxLook> FLook;
    std::unique_ptr<TkxPictureSet> FPictures;
    std::unique_ptr<TkxProcessor> FProcessor;
    std::unique_ptr<TkxGenerationTask> FTask; // the run under way
    QPointer<TkxPlanTask> FPlan;              // "Names..." while its plan is worked out or shown
    TkxPictureList* FList = nullptr;
    TkxPreviewView* FPreview = nullptr;
    TkxChainPanel* FChain = nullptr;
    TkxCropWindow* FCrop = nullptr;
    QWidget* FCentral = nullptr; // layerThumb
    QSplitter* FSplitter = nullptr;
    QProgressBar* FBusy = nullptr;
    QLabel* FStatusText = nullptr;
    TkxDropTarget* FDropTarget = nullptr;
    TkxGenerationPanel* FOptions = nullptr;
    TkxProgressOverlay* FProgress = nullptr;
    TkxAboutOverlay* FAbout = nullptr;
    QPointer<QMessageBox> FMessage;
    TkxWindowSession* FSession = nullptr;

    QAction* FAddFolder = nullptr;
    QAction* FAddFile = nullptr;
    QAction* FRemove = nullptr;
    QAction* FClear = nullptr;
    QAction* FGenerate = nullptr;
    QAction* FLoad = nullptr;
    QAction* FSave = nullptr;
    QAction* FHelp = nullptr;
    QAction* FAboutAction = nullptr;

    bool FCloseWhenDone = false;
    bool FRendering = false; // a preview render was started and has not ended
    TkxBatchRun FLastRun;
    QString FLastSummary;
};
