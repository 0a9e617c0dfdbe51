// The main window as a user drives it: what is enabled when, removing pictures, dropping files,
// looks through the commands behind "Save..." and "Load...", and a generation run with its
// validation and its summary. Dialogs are replaced by answers given up front; layers appear and
// go at once (animations off).
#include "chain_panel.h"
#include "generation_panel.h"
#include "main_window.h"
#include "names_dialog.h"
#include "nesting_probe.h"
#include "overlays.h"
#include "picture_list.h"
#include "picture_set.h"
#include "style_items.h"
#include "test_support.h"
#include "watermarks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TkxWindowOptions options;
        options.SettingsFile = FTemp.Path(QStringLiteral("window.ini"));
        options.Animations = false;
        FWindow = std::make_unique<TkxMainWindow>(options);
        FWindow->show();
        // No dialog may open in a test: an unexpected one answers "cancel".
        FWindow->Dialogs.PickPictureFolder = [](QWidget*) {
            return QString();
        };
        FWindow->Dialogs.PickPictureFiles = [](QWidget*) {
            return QStringList();
        };
        FWindow->Dialogs.PickLookToSave = [](QWidget*) {
            return QString();
        };
        FWindow->Dialogs.PickLookToLoad = [](QWidget*) {
            return QString();
        };
    }

    void TearDown() override
    {
        if (FWindow)
            CloseMessage();
        FWindow.reset();
    }

    // Lets the work under way end: pictures being read, the preview, a run.
    void Settle()
    {
        ASSERT_TRUE(WaitFor([this] {
            return !FWindow->Pictures().Adding() && !FWindow->Processor().JobRunning() &&
                   !FWindow->Generating();
        }));
    }

    // A fixture copied into the temporary folder under name (outputs may land beside it).
    QString Copy(const QString& fixture, const QString& name) const
    {
        return FTemp.CopyFixture(fixture, name);
    }

    QAction* Action(const char* name) const
    {
        return FWindow->findChild<QAction*>(QString::fromLatin1(name));
    }
    template <class T> T* Child(const char* name) const
    {
        return FWindow->findChild<T*>(QString::fromLatin1(name));
    }
    QWidget* Central() const { return Child<QWidget>("layerThumb"); }
    TkxPictureList& List() const { return *FWindow->PictureList(); }

    QString MessageText() const
    {
        QMessageBox* box = FWindow->OpenMessage();
        return box ? box->text() : QString();
    }
    void CloseMessage()
    {
        if (QMessageBox* box = FWindow->OpenMessage())
            box->close();
        QApplication::processEvents();
    }

    TempFolder FTemp;
    std::unique_ptr<TkxMainWindow> FWindow;
};

// ---- What is enabled when --------------------------------------------------------------------

TEST_F(MainWindowTest, CommandsFollowThePictureList)
{
    struct State {
        bool Pictures; // Remove, Clear, Generate
        bool Looks;    // Load..., Save...
    };
    const auto expect = [&](State state, const char* when) {
        SCOPED_TRACE(when);
        for (const char* name : {"btnRemove", "btnClear", "btnGenerate"})
            EXPECT_EQ(Action(name)->isEnabled(), state.Pictures) << name;
        EXPECT_EQ(Action("btnLoad")->isEnabled(), state.Looks);
        EXPECT_EQ(Action("btnSave")->isEnabled(), state.Looks);
        // The panels work without pictures: a look can be built or loaded first.
        EXPECT_TRUE(Central()->isEnabled());
        EXPECT_EQ(FWindow->DropTarget()->isVisible(), !state.Pictures);
        EXPECT_TRUE(Action("btnAddFolder")->isEnabled());
        EXPECT_TRUE(Action("btnAddFile")->isEnabled());
    };
    expect({false, true}, "at start");

    const QString a = Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"));
    const QString b = Copy(QStringLiteral("grayscale_hopper.jpg"), QStringLiteral("b.jpg"));
    FWindow->AddPaths({a, b});
    Settle();
    EXPECT_EQ(List().Count(), 2);
    EXPECT_EQ(List().SelectedIndex(), 0); // the first picture is selected and previewed
    EXPECT_EQ(FWindow->Processor().Selected(), List().At(0));
    expect({true, true}, "after adding");

    // Adding more keeps the selection.
    List().SetSelectedIndex(1);
    FWindow->AddPaths({a});
    Settle();
    EXPECT_EQ(List().SelectedIndex(), 1);

    FWindow->ClearClick();
    EXPECT_EQ(List().Count(), 0);
    expect({false, true}, "after Clear: the look commands stay");

    FWindow->AddPaths({a});
    Settle();
    FWindow->RemoveClick();
    expect({false, true}, "after removing the last picture");
    EXPECT_EQ(FWindow->Processor().Selected(), nullptr);
}

TEST_F(MainWindowTest, ClearWithoutSelectionDoesNothing)
{
    FWindow->AddPaths({Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"))});
    Settle();
    List().SetSelectedIndex(-1);
    EXPECT_EQ(List().SelectedIndex(), -1);
    EXPECT_EQ(FWindow->Processor().Selected(), nullptr);
    FWindow->ClearClick();
    EXPECT_EQ(List().Count(), 1);
}

TEST_F(MainWindowTest, DeleteRemovesTheSelectedPictureAndTheSelectionStaysInPlace)
{
    QAction* remove = Action("btnRemove");
    EXPECT_EQ(remove->shortcut(), QKeySequence(QKeySequence::Delete));
    QStringList files;
    for (const char* name : {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"})
        files << Copy(QStringLiteral("no_metadata_hopper.jpg"), QString::fromLatin1(name));
    FWindow->AddPaths(files);
    Settle();

    // In the middle: the next picture moves up into the selected position.
    List().SetSelectedIndex(1);
    remove->trigger();
    ASSERT_EQ(List().Count(), 3);
    EXPECT_EQ(List().SelectedIndex(), 1);
    EXPECT_EQ(List().Selected()->FileName, files[2]);
    EXPECT_EQ(FWindow->Processor().Selected(), List().Selected());

    // At the end: the selection moves to the new last picture.
    List().SetSelectedIndex(2);
    remove->trigger();
    ASSERT_EQ(List().Count(), 2);
    EXPECT_EQ(List().SelectedIndex(), 1);
    EXPECT_EQ(List().Selected()->FileName, files[2]);
    EXPECT_EQ(FWindow->Processor().Selected(), List().Selected());
}

// ---- Dropping files ----------------------------------------------------------------------------

TEST_F(MainWindowTest, DropAcceptsByTheFirstNameAndAddsOnlyPictures)
{
    const QString picture =
        Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("drop.jpg"));
    const QString text = FTemp.Path(QStringLiteral("notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    const auto mime = [](const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    };

    EXPECT_FALSE(TkxMainWindow::CanDropPaths(mime({text, picture}).get()));
    EXPECT_FALSE(TkxMainWindow::CanDropPaths(mime({}).get()));
    EXPECT_FALSE(TkxMainWindow::CanDropPaths(mime({FTemp.Path(QStringLiteral("gone.jpg"))}).get()));
    EXPECT_TRUE(TkxMainWindow::CanDropPaths(mime({FTemp.Root()}).get())); // a folder

    // A drag from a file manager onto the drop target, as the window receives it.
    TkxDropTarget* target = FWindow->DropTarget();
    const auto accepted = mime({picture, text});
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, accepted.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, accepted.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    Settle();
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List().At(0)->FileName, picture);
    EXPECT_EQ(List().SelectedIndex(), 0);
    EXPECT_FALSE(target->isVisible());
}

TEST_F(MainWindowTest, DroppedFolderAddsItsPictures)
{
    QDir(FTemp.Root()).mkdir(QStringLiteral("album"));
    QFile::copy(TestData(QStringLiteral("no_metadata_hopper.jpg")),
                FTemp.Path(QStringLiteral("album/one.jpg")));
    QFile::copy(TestData(QStringLiteral("png_palette_toucan.png")),
                FTemp.Path(QStringLiteral("album/two.png")));
    QFile(FTemp.Path(QStringLiteral("album/readme.txt"))).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(FTemp.Path(QStringLiteral("album")))});
    FWindow->DropPaths(&data);
    Settle();
    EXPECT_EQ(List().Count(), 2);
}

// ---- Looks -------------------------------------------------------------------------------------

TEST_F(MainWindowTest, LookRoundTripRestoresStylesAndAppendsWatermarks)
{
    TkxLook& look = FWindow->Look();
    look.AddWatermark(std::make_unique<TkxTextWatermark>());
    TkxLookItem* shadow = look.Styles().at(5).get();
    shadow->SetActive(true);

    // Through the command, as the dialog answers: the extension is added.
    const QString chosen = FTemp.Path(QStringLiteral("my look"));
    FWindow->Dialogs.PickLookToSave = [&](QWidget*) {
        return chosen;
    };
    FWindow->SaveClick();
    const QString saved = chosen + QStringLiteral(".wmks");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(MessageText(), QString());

    shadow->SetActive(false);
    FWindow->Dialogs.PickLookToLoad = [&](QWidget*) {
        return saved;
    };
    FWindow->LoadClick();
    EXPECT_TRUE(shadow->Active());
    EXPECT_EQ(look.Watermarks().size(), 2u); // the one there, and the one loaded

    FWindow->LoadClick();
    EXPECT_EQ(look.Watermarks().size(), 3u); // loading again appends again
    EXPECT_EQ(MessageText(), QString());
}

TEST_F(MainWindowTest, CancelledDialogsChangeNothing)
{
    const QByteArray before = FWindow->Look().Bytes();
    FWindow->SaveClick();
    FWindow->LoadClick();
    FWindow->AddFileClick();
    FWindow->AddFolderClick();
    EXPECT_EQ(FWindow->Look().Bytes(), before);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(
        QDir(FTemp.Root()).entryList(QDir::Files).filter(QStringLiteral(".wmks")).isEmpty());
    EXPECT_EQ(FWindow->OpenMessage(), nullptr);
}

TEST_F(MainWindowTest, LookFaultsAreReportedWithTheFileAndWhatWasReadStays)
{
    // Saving into a folder that does not exist.
    const QString nowhere = FTemp.Path(QStringLiteral("missing/look.wmks"));
    EXPECT_FALSE(FWindow->SaveLookTo(nowhere));
    EXPECT_TRUE(MessageText().contains(nowhere)) << MessageText().toStdString();
    CloseMessage();

    // A look cut short after its first style records: those stay applied.
    TkxLook& look = FWindow->Look();
    look.Styles().at(0)->SetActive(true);
    const QByteArray whole = look.Bytes();
    look.Styles().at(0)->SetActive(false);
    const QString cut = FTemp.Path(QStringLiteral("cut.wmks"));
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(whole.left(60));
    file.close();
    const TkxLookLoadResult result = FWindow->LoadLookFrom(cut);
    EXPECT_FALSE(result.Complete);
    EXPECT_TRUE(look.Styles().at(0)->Active());
    EXPECT_TRUE(MessageText().contains(QStringLiteral("only in part")))
        << MessageText().toStdString();
    EXPECT_TRUE(MessageText().contains(cut));
}

TEST(LookExtension, IsAddedOnlyWhenTheNameHasNone)
{
    const struct {
        const char* Given;
        const char* Expected;
    } cases[] = {
        {"/tmp/look", "/tmp/look.wmks"},
        {"/tmp/look.wmks", "/tmp/look.wmks"},
        {"/tmp/my.look", "/tmp/my.look"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TkxMainWindow::WithLookExtension(QString::fromLatin1(c.Given)),
                  QString::fromLatin1(c.Expected))
            << c.Given;
}

// ---- Generation --------------------------------------------------------------------------------

TEST_F(MainWindowTest, StartValidatesTheOptionsWordForWord)
{
    FWindow->AddPaths({Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"))});
    Settle();
    TkxGenerationPanel* panel = FWindow->GenerationPanel();
    const struct Case {
        const char* Name;
        std::function<void()> Set;
        const char* Message; // empty: the run starts
    } cases[] = {
        {"Into this folder, without a folder",
         [&] { Child<QRadioButton>("checkDestFolder")->setChecked(true); },
         "Please select destination folder."},
        {"Beside the originals with the original name, no prefix or suffix",
         [&] { Child<QRadioButton>("checkSameFolder")->setChecked(true); },
         "Please type prefix or suffix."},
        {"no output format",
         [&] {
             Child<QRadioButton>("checkDestFolder")->setChecked(true);
             Child<QLineEdit>("textDestFolder")->setText(FTemp.Path(QStringLiteral("out")));
             Child<QComboBox>("listFormat")->setCurrentIndex(-1);
         },
         "Please select output format."},
        {"Beside the originals with the image index",
         [&] {
             Child<QComboBox>("listFormat")->setCurrentIndex(1);
             Child<QRadioButton>("checkSameFolder")->setChecked(true);
             Child<QRadioButton>("autoRenameIndex")->setChecked(true);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FWindow->GenerateClick();
        ASSERT_TRUE(panel->IsOpen());
        c.Set();
        Child<QPushButton>("btnStart")->click();
        Settle();
        const QString expected = QString::fromLatin1(c.Message);
        if (expected.isEmpty()) {
            EXPECT_FALSE(panel->HintShown());
            EXPECT_FALSE(panel->IsOpen());
        } else {
            EXPECT_EQ(panel->HintText(), expected);
            EXPECT_TRUE(panel->HintShown());
            // The line makes room for itself: the rows above keep their height.
            QApplication::processEvents();
            for (const char* name : {"jpegQuality", "checkSaveExif"}) {
                QWidget* row = Child<QWidget>(name);
                if (row->isVisible()) {
                    EXPECT_GE(row->height(), row->minimumSizeHint().height()) << name;
                }
            }
            EXPECT_TRUE(panel->IsOpen()); // the panel stays for the correction
            EXPECT_EQ(FWindow->LastRun().Results.size(), 0u);
        }
        CloseMessage();
    }
    // The run with the index went into the picture's own folder.
    EXPECT_TRUE(QFileInfo::exists(FTemp.Path(QStringLiteral("0.png"))));

    // "Cancel" clears the hint and closes the panel.
    FWindow->GenerateClick();
    panel->ShowHint(QStringLiteral("Please select output format."));
    Child<QPushButton>("btnCancel")->click();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->HintShown());
    EXPECT_EQ(panel->HintText(), QString());
}

TEST_F(MainWindowTest, StartWithoutSelectedPictureDoesNothing)
{
    FWindow->AddPaths({Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"))});
    Settle();
    List().SetSelectedIndex(-1);
    FWindow->GenerateClick();
    Child<QLineEdit>("textDestFolder")->setText(FTemp.Path(QStringLiteral("out")));
    FWindow->StartClick();
    Settle();
    EXPECT_TRUE(FWindow->GenerationPanel()->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(QStringLiteral("out"))));
}

TEST_F(MainWindowTest, RunWritesEveryPictureAndNamesTheOneThatFailed)
{
    const QString a = Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"));
    const QString broken = Copy(QStringLiteral("not_an_image.jpg"), QStringLiteral("broken.jpg"));
    const QString b = Copy(QStringLiteral("png_palette_toucan.png"), QStringLiteral("b.png"));
    FWindow->AddPaths({a, broken, b});
    Settle();
    List().SetSelectedIndex(2);
    // An output name that is taken: the run must not replace it.
    const QString out = FTemp.Path(QStringLiteral("out/deeper"));
    QDir().mkpath(out);
    QFile taken(out + QStringLiteral("/wm_a.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();

    FWindow->GenerateClick();
    Child<QLineEdit>("textDestFolder")->setText(out);
    Child<QLineEdit>("textPrefix")->setText(QStringLiteral("wm_"));
    Child<QPushButton>("btnStart")->click();
    Settle();

    ASSERT_FALSE(FWindow->Generating());
    const TkxBatchRun& run = FWindow->LastRun();
    ASSERT_EQ(run.Results.size(), 3u);
    EXPECT_EQ(run.Written, 2);
    EXPECT_EQ(run.Failed, 1);
    QFile kept(out + QStringLiteral("/wm_a.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
    QImage first(out + QStringLiteral("/wm_a-1.jpg"));
    EXPECT_EQ(first.size(), QSize(128, 128));
    EXPECT_FALSE(QImage(out + QStringLiteral("/wm_b.jpg")).isNull());

    // The summary names the picture that failed, and why.
    const QString summary = FWindow->LastSummary();
    EXPECT_TRUE(summary.contains(QStringLiteral("2 written"))) << summary.toStdString();
    EXPECT_EQ(summary.count(broken), 1) << "named once: " << summary.toStdString();
    EXPECT_EQ(MessageText(), summary);

    // Afterwards: the panel and the overlay are gone, the picture selected before is again.
    EXPECT_FALSE(FWindow->GenerationPanel()->IsOpen());
    EXPECT_FALSE(FWindow->ProgressOverlay()->isVisible());
    EXPECT_EQ(List().SelectedIndex(), 2);
    EXPECT_EQ(FWindow->Processor().Selected(), List().At(2));
    EXPECT_TRUE(Action("btnGenerate")->isEnabled());
}

// "Beside the originals": every picture is written beside its own source, whichever picture
// is selected.
TEST_F(MainWindowTest, OriginalDestinationWritesBesideEachSource)
{
    QDir().mkpath(FTemp.Path(QStringLiteral("one")));
    QDir().mkpath(FTemp.Path(QStringLiteral("two")));
    const QString a = Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("one/a.jpg"));
    const QString b = Copy(QStringLiteral("png_palette_toucan.png"), QStringLiteral("two/b.png"));
    FWindow->AddPaths({a, b});
    Settle();
    List().SetSelectedIndex(0);

    FWindow->GenerateClick();
    Child<QRadioButton>("checkSameFolder")->setChecked(true);
    Child<QLineEdit>("textSuffix")->setText(QStringLiteral("_wm"));
    Child<QPushButton>("btnStart")->click();
    Settle();

    ASSERT_FALSE(FWindow->Generating());
    EXPECT_EQ(FWindow->LastRun().Written, 2);
    EXPECT_TRUE(QFileInfo::exists(FTemp.Path(QStringLiteral("one/a_wm.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(FTemp.Path(QStringLiteral("two/b_wm.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(QStringLiteral("one/b_wm.jpg"))));
    EXPECT_TRUE(FWindow->LastSummary().contains(QStringLiteral("beside their originals")))
        << FWindow->LastSummary().toStdString();
}

// The summary says what the chosen format could not hold of the pictures' metadata, once.
TEST_F(MainWindowTest, TheSummarySaysWhatTheFormatCannotHold)
{
    FWindow->AddPaths({Copy(QStringLiteral("iptc_fujifilm_s1pro.jpg"), QStringLiteral("a.jpg")),
                       Copy(QStringLiteral("iptc_fujifilm_s1pro.jpg"), QStringLiteral("b.jpg"))});
    Settle();
    FWindow->GenerateClick();
    Child<QLineEdit>("textDestFolder")->setText(FTemp.Path(QStringLiteral("out")));
    Child<QComboBox>("listFormat")->setCurrentIndex(1); // PNG
    Child<QPushButton>("btnStart")->click();
    Settle();

    ASSERT_FALSE(FWindow->Generating());
    EXPECT_EQ(FWindow->LastRun().Written, 2);
    const QString summary = FWindow->LastSummary();
    EXPECT_EQ(summary.count(QStringLiteral("PNG cannot hold IPTC")), 1) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("(2 of 2)"))) << summary.toStdString();
    EXPECT_EQ(MessageText(), summary);
}

// A folder with subfolders, named by a template, listed before the run, then replaced after
// one question: the window's run does what the command's options do.
TEST_F(MainWindowTest, SubfoldersTemplatesNamesAndReplacing)
{
    QDir().mkpath(FTemp.Path(QStringLiteral("in/trip")));
    Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("in/a.jpg"));
    Copy(QStringLiteral("png_palette_toucan.png"), QStringLiteral("in/trip/b.png"));
    int asked = 0;
    FWindow->Dialogs.PickPictureFolder = [this](QWidget*) {
        return FTemp.Path("in");
    };
    FWindow->Dialogs.AskSubfolders = [&](QWidget*, const QString&) {
        ++asked;
        return true;
    };
    FWindow->AddFolderClick();
    Settle();
    ASSERT_EQ(List().Count(), 2);
    EXPECT_EQ(asked, 1);

    const QString out = FTemp.Path(QStringLiteral("out"));
    FWindow->GenerateClick();
    Child<QLineEdit>("textDestFolder")->setText(out);
    QLineEdit* text = Child<QLineEdit>("textTemplate");
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("{n:2}_{name}"));
    EXPECT_TRUE(Child<QRadioButton>("autoRenameTemplate")->isChecked());
    EXPECT_EQ(Child<QLabel>("labelTemplatePreview")->text(),
              QStringLiteral("First picture: 00_a.jpg"));

    std::vector<TkxBatchResult> plan;
    FWindow->Dialogs.ShowPlan = [&](QWidget*, const std::vector<TkxBatchResult>& planned) {
        plan = planned;
    };
    Child<QPushButton>("btnPlanNames")->click();
    ASSERT_TRUE(WaitFor([&] { return !plan.empty(); }));
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[1].Output, out + "/trip/01_b.jpg");
    EXPECT_FALSE(QFileInfo::exists(out)) << "listing the names writes nothing";

    Child<QPushButton>("btnStart")->click();
    Settle();
    EXPECT_EQ(FWindow->LastRun().Written, 2);
    EXPECT_TRUE(QFileInfo::exists(out + "/00_a.jpg"));
    EXPECT_TRUE(QFileInfo::exists(out + "/trip/01_b.jpg"));
    CloseMessage();

    // Again, replacing: asked once; a "no" writes nothing.
    int confirmations = 0;
    bool answer = false;
    FWindow->Dialogs.ConfirmReplace = [&](QWidget*) {
        ++confirmations;
        return answer;
    };
    const QDateTime before = QFileInfo(out + "/00_a.jpg").lastModified();
    FWindow->GenerateClick();
    Child<QComboBox>("listIfExists")->setCurrentIndex(int(TkxIfExists::Overwrite));
    Child<QPushButton>("btnStart")->click();
    Settle();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);
    answer = true;
    Child<QPushButton>("btnStart")->click();
    Settle();
    EXPECT_EQ(confirmations, 2);
    EXPECT_EQ(FWindow->LastRun().Written, 2);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"00_a.jpg"}) << "replaced, not renamed";
    EXPECT_GE(QFileInfo(out + "/00_a.jpg").lastModified(), before);
}

TEST_F(MainWindowTest, CancelEndsTheRunAfterThePicturesInHand)
{
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("c%1.jpg").arg(i));
    FWindow->AddPaths(files);
    Settle();
    FWindow->GenerateClick();
    Child<QLineEdit>("textDestFolder")->setText(FTemp.Path(QStringLiteral("out")));
    Child<QPushButton>("btnStart")->click();
    // The run works on threads of its own: the window answers at once, and a cancel reaches it.
    EXPECT_TRUE(FWindow->Generating());
    EXPECT_FALSE(Action("btnGenerate")->isEnabled());
    FWindow->CancelGeneration();
    Settle();
    const TkxBatchRun& run = FWindow->LastRun();
    ASSERT_EQ(run.Results.size(), 12u);
    EXPECT_GT(run.Cancelled, 0);
    EXPECT_EQ(run.Written + run.Cancelled + run.Failed, 12);
    // What was written is whole, and nothing else is there.
    const QStringList written = QDir(FTemp.Path(QStringLiteral("out"))).entryList(QDir::Files);
    EXPECT_EQ(written.size(), run.Written);
    for (const QString& name : written)
        EXPECT_FALSE(QImage(FTemp.Path(QStringLiteral("out/") + name)).isNull());
    EXPECT_FALSE(FWindow->Generating());
    EXPECT_TRUE(Action("btnGenerate")->isEnabled());
}

// A folder is listed off the main thread: while its listing is held the window answers and
// shows that it is busy, the pictures come when it is let go, and closing the window while a
// folder is listed is safe.
TEST_F(MainWindowTest, AddingAFolderKeepsTheWindowAnswering)
{
    QDir().mkpath(FTemp.Path(QStringLiteral("in")));
    Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("in/a.jpg"));
    Copy(QStringLiteral("png_palette_toucan.png"), QStringLiteral("in/b.png"));
    QSemaphore gate;
    FWindow->Pictures().WorkerGate = [&gate] {
        gate.tryAcquire(1, 60000);
    };
    FWindow->Dialogs.PickPictureFolder = [this](QWidget*) {
        return FTemp.Path("in");
    };

    TTestApplication::ResetNesting();
    FWindow->AddFolderClick();
    bool answered = false;
    QMetaObject::invokeMethod(
        FWindow.get(), [&] { answered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    EXPECT_EQ(List().Count(), 0);
    EXPECT_TRUE(Child<QProgressBar>("UpdateIndicator")->isVisible());
    EXPECT_EQ(Child<QProgressBar>("UpdateIndicator")->toolTip(), QStringLiteral("Adding pictures"));
    gate.release(3); // the folder and its two pictures
    Settle();
    EXPECT_EQ(List().Count(), 2);
    EXPECT_EQ(List().SelectedIndex(), 0);
    EXPECT_FALSE(Child<QProgressBar>("UpdateIndicator")->isVisible());
    EXPECT_EQ(TTestApplication::DeepestNesting(), 1);

    FWindow->AddFolderClick();
    gate.release(3); // let the worker go while the window closes
    FWindow.reset();
}

// "Names..." opens its dialog at once and works the plan out off the main thread: the click
// returns before any name is known, the rows arrive through the event loop (never a nested one),
// and closing the window while the dialog waits is safe.
TEST_F(MainWindowTest, NamesArriveAfterTheClickReturns)
{
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << Copy(QStringLiteral("iptc_fujifilm_s1pro.jpg"), QStringLiteral("p%1.jpg").arg(i));
    FWindow->AddPaths(files);
    Settle();
    FWindow->GenerateClick();
    Child<QLineEdit>("textDestFolder")->setText(FTemp.Path(QStringLiteral("out")));
    QLineEdit* text = Child<QLineEdit>("textTemplate");
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("{exif:Model}_{n}"));

    TTestApplication::ResetNesting();
    Child<QPushButton>("btnPlanNames")->click();
    auto* dialog = FWindow->findChild<TkxNamesDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->NameList()->topLevelItemCount(), 0) << "the plan comes later";
    ASSERT_TRUE(WaitFor([&] { return !dialog->Planning(); }));
    EXPECT_EQ(dialog->NameList()->topLevelItem(0)->text(TkxNamesDialog::ColumnOutput),
              QStringLiteral("FinePixS1Pro_0.jpg"));
    EXPECT_EQ(dialog->NameList()->topLevelItemCount(), 3);
    EXPECT_LE(TTestApplication::DeepestNesting(), 1);

    // Closed, the dialog goes with its plan; a second one can follow.
    dialog->close();
    ASSERT_TRUE(WaitFor([&] { return FWindow->PlanTask() == nullptr; }));
    Child<QPushButton>("btnPlanNames")->click();
    ASSERT_NE(FWindow->PlanTask(), nullptr);
    FWindow.reset(); // while it plans, or with its dialog open
    QApplication::processEvents();
}

// No handler may run inside another: previews restarted by changes that arrive as queued
// events while a render runs, and a whole run with its progress, all handled from the event
// loop itself.
TEST_F(MainWindowTest, NoHandlerRunsInsideAnother)
{
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << Copy(QStringLiteral("iptc_fujifilm_s1pro.jpg"), QStringLiteral("n%1.jpg").arg(i));
    TTestApplication::ResetNesting();
    FWindow->AddPaths(files);
    Settle();
    auto* shadow = static_cast<TkxShadowItem*>(FWindow->Look().Styles().at(5).get());
    shadow->SetActive(true);
    for (int i = 0; i < 20; ++i) {
        // Each change comes as a queued event, as a slider's would, while the last render runs.
        QMetaObject::invokeMethod(
            FWindow.get(),
            [&, i] {
                shadow->SetDistance(float(5 + i));
                shadow->Changed();
                if (i % 5 == 0)
                    List().SetSelectedIndex(i / 5);
            },
            Qt::QueuedConnection);
    }
    Settle();
    FWindow->GenerateClick();
    Child<QLineEdit>("textDestFolder")->setText(FTemp.Path(QStringLiteral("out")));
    // "Start" as a click from the queue, as a user's is: the whole run follows from it.
    QMetaObject::invokeMethod(Child<QPushButton>("btnStart"), "click", Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([this] { return FWindow->LastRun().Results.size() == 4; }));
    Settle();
    EXPECT_EQ(FWindow->LastRun().Written, 4);
    EXPECT_EQ(TTestApplication::DeepestNesting(), 1);
}

TEST_F(MainWindowTest, PanelShowsTheOptionsOfTheChosenFormat)
{
    FWindow->AddPaths({Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"))});
    Settle();
    FWindow->GenerateClick();
    auto* format = Child<QComboBox>("listFormat");
    QWidget* jpeg = Child<QWidget>("jpegLayout");
    QWidget* png = Child<QWidget>("pngLayout");
    const struct {
        int Index;
        bool Jpeg;
        bool Png;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}, {3, false, false}};
    for (const auto& c : cases) {
        format->setCurrentIndex(c.Index);
        EXPECT_EQ(jpeg->isVisible(), c.Jpeg) << c.Index;
        EXPECT_EQ(png->isVisible(), c.Png) << c.Index;
    }

    // The folder chosen with "..." gets its trailing separator.
    FWindow->GenerationPanel()->PickFolder = [&](QWidget*) {
        return FTemp.Root();
    };
    Child<QPushButton>("btnSelectDest")->click();
    EXPECT_EQ(Child<QLineEdit>("textDestFolder")->text(), FTemp.Root() + QLatin1Char('/'));
    const TkxBatchOptions options = FWindow->GenerationPanel()->Options();
    EXPECT_EQ(options.Quality, 80);
    EXPECT_EQ(options.Metadata, TkxMetadataScope::All);
    EXPECT_EQ(options.Naming, TkxNaming::OriginalName);
}

TEST(SafeDateFormat, TurnsSeparatorsThatFileNamesCannotHoldIntoDashes)
{
    EXPECT_EQ(SafeDateFormat(QStringLiteral("dd/MM/yyyy")), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(SafeDateFormat(QStringLiteral("dddd, d 'de' MMMM \"yy\\")),
              QStringLiteral("dddd- d -de- MMMM -yy-"));
}

// ---- About, settings ---------------------------------------------------------------------------

// F1 opens the user manual in the browser, or in a window of its own when there is none; every
// picture it shows is there.
TEST_F(MainWindowTest, TheManualOpensWithItsPictures)
{
    QString opened;
    FWindow->Dialogs.OpenManual = [&](const QString& file) {
        opened = file;
        return true;
    };
    FWindow->HelpClick();
    ASSERT_TRUE(opened.endsWith(QLatin1String("manual.html"))) << opened.toStdString();
    QFile manual(opened);
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(manual.readAll());
    for (const char* section :
         {"Styles", "Watermarks", "Macros", "Looks", "Generating", "The batch command"})
        EXPECT_TRUE(html.contains(QLatin1String(section))) << section;
    static const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    int images = 0;
    for (auto it = image.globalMatch(html); it.hasNext(); ++images) {
        const QString src = it.next().captured(1);
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(opened).absolutePath() + u'/' + src))
            << src.toStdString();
    }
    EXPECT_GE(images, 4);

    FWindow->Dialogs.OpenManual = [](const QString&) {
        return false;
    }; // no browser
    FWindow->HelpClick();
    QDialog* help = FWindow->findChild<QDialog*>(QStringLiteral("dialogManual"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto* browser = help->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(QLatin1String("Generating")));
    help->close();
}

TEST_F(MainWindowTest, AboutShowsTheVersionUntilOk)
{
    FWindow->AboutClick();
    EXPECT_TRUE(FWindow->AboutOverlay()->isVisible());
    auto* version = Child<QLabel>("labelVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->text().startsWith(QStringLiteral("Version ")));
    EXPECT_GT(version->text().size(), 8);
    Child<QPushButton>("btnOkAbout")->click();
    EXPECT_FALSE(FWindow->AboutOverlay()->isVisible());
}

TEST_F(MainWindowTest, SplitterPositionsAreRemembered)
{
    auto* splitter = Child<QSplitter>("splitter");
    FWindow->resize(1200, 700);
    QApplication::processEvents();
    splitter->setSizes({300, 600, 280});
    const QList<int> sizes = splitter->sizes();
    FWindow->close();

    TkxWindowOptions options;
    options.SettingsFile = FTemp.Path(QStringLiteral("window.ini"));
    options.Animations = false;
    TkxMainWindow again(options);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.findChild<QSplitter*>(QStringLiteral("splitter"))->sizes(), sizes);
}

} // namespace
