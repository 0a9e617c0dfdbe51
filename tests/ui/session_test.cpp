// The window keeps its work: a session survives a close and a start (the look, the pictures with
// their turn, flip and crop), a clean start leaves the saved session alone until something
// changes, damaged session files cost nothing but a note, a changed look file asks to be saved,
// the recent looks, and the looks and panels before any picture is there. The session lives in
// a temporary XDG_STATE_HOME: no test touches the real one.
#include "chain_panel.h"
#include "main_window.h"
#include "picture_list.h"
#include "picture_set.h"
#include "preview_view.h"
#include "session.h"
#include "test_support.h"
#include "watermarks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FHadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        FSavedState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(FTemp.Path(QStringLiteral("state"))));
        FFolder = DefaultSessionFolder();
        ASSERT_TRUE(FFolder.startsWith(FTemp.Root()));
    }

    void TearDown() override
    {
        if (FHadState)
            qputenv("XDG_STATE_HOME", FSavedState);
        else
            qunsetenv("XDG_STATE_HOME");
    }

    // A window started as the program starts one: with the session folder, then StartSession.
    std::unique_ptr<TkxMainWindow> Open(bool restore = true, const QString& look = {},
                                        const QStringList& pictures = {})
    {
        TkxWindowOptions options;
        options.SettingsFile = FTemp.Path(QStringLiteral("window.ini"));
        options.Animations = false;
        options.SessionFolder = DefaultSessionFolder();
        options.SessionQuietMs = 10;
        auto window = std::make_unique<TkxMainWindow>(options);
        // No dialog may open in a test; an unexpected question fails it.
        window->Dialogs.PickLookToSave = [](QWidget*) {
            return QString();
        };
        window->Dialogs.PickLookToLoad = [](QWidget*) {
            return QString();
        };
        window->Dialogs.AskSaveLook = [](QWidget*, const QString& name) {
            ADD_FAILURE() << "asked to save " << name.toStdString();
            return int(QMessageBox::Discard);
        };
        window->show();
        FLookProblem = window->StartSession(restore, look, pictures);
        Settle(*window);
        return window;
    }

    static void Settle(TkxMainWindow& window)
    {
        ASSERT_TRUE(WaitFor(
            [&] { return !window.Pictures().Adding() && !window.Processor().JobRunning(); }));
    }

    static QString Note(TkxMainWindow& window)
    {
        QMessageBox* box = window.OpenMessage();
        return box ? box->text() : QString();
    }

    // A fixture copied into the temporary folder under name (outputs may land beside it).
    QString Copy(const QString& fixture, const QString& name) const
    {
        return FTemp.CopyFixture(fixture, name);
    }

    // A look file with the shadow on and nothing else.
    QString ShadowLook(const QString& name) const
    {
        TkxLook look;
        look.BuildDefaultChain();
        look.Styles().at(5)->SetActive(true);
        const QString path = FTemp.Path(name);
        EXPECT_TRUE(look.Save(path));
        return path;
    }

    TempFolder FTemp;
    QString FFolder;
    QString FLookProblem;
    bool FHadState = false;
    QByteArray FSavedState;
};

TkxTextWatermark* AddText(TkxMainWindow& window, const QString& text)
{
    auto* mark = static_cast<TkxTextWatermark*>(
        window.Look().AddWatermark(std::make_unique<TkxTextWatermark>()));
    mark->SetText(text);
    return mark;
}

} // namespace

// ---- Closing and starting ----------------------------------------------------------------------

TEST_F(SessionTest, WorkSurvivesACloseAndAStart)
{
    const QString a = Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"));
    const QString b = Copy(QStringLiteral("orientation_6.jpg"), QStringLiteral("b.jpg"));
    const QString c = Copy(QStringLiteral("grayscale_hopper.jpg"), QStringLiteral("c.jpg"));
    const QString gone = Copy(QStringLiteral("grayscale_hopper.jpg"), QStringLiteral("gone.jpg"));
    TkxRect crop;
    {
        auto window = Open(true, {}, {a, b, c, gone});
        ASSERT_EQ(window->Pictures().Count(), 4);
        AddText(*window, QStringLiteral("© kept"));
        // The user turns b (upright by its EXIF orientation) back as stored, and c to the right.
        auto* left = window->Preview()->findChild<QToolButton*>(QStringLiteral("btnRotateLeft"));
        auto* right = window->Preview()->findChild<QToolButton*>(QStringLiteral("btnRotateRight"));
        ASSERT_EQ(window->Pictures().At(1)->Angle, 90);
        window->PictureList()->SetSelectedIndex(1);
        left->click();
        window->PictureList()->SetSelectedIndex(2);
        right->click();
        // a is mirrored (as a picture's own orientation can ask) and cropped.
        TkxPictureEntry* first = window->Pictures().At(0);
        first->Flip = true;
        first->CropEnabled = true;
        crop = TkxRect{8, 16, 100, 120};
        first->CropRect = crop;
        Settle(*window);
        ASSERT_TRUE(window->close());
    }
    ASSERT_TRUE(QFile::remove(gone));

    auto window = Open();
    ASSERT_EQ(window->Look().Watermarks().size(), 1u);
    EXPECT_EQ(static_cast<TkxTextWatermark*>(window->Look().Watermarks()[0].get())->Text(),
              QStringLiteral("© kept"));
    TkxPictureSet& pictures = window->Pictures();
    ASSERT_EQ(pictures.Count(), 3);
    EXPECT_EQ(pictures.At(0)->FileName, a);
    EXPECT_TRUE(pictures.At(0)->Flip);
    EXPECT_TRUE(pictures.At(0)->CropEnabled);
    EXPECT_EQ(pictures.At(0)->CropRect, crop);
    EXPECT_EQ(pictures.At(1)->Angle, 0);
    EXPECT_EQ(pictures.At(2)->Angle, 90);
    EXPECT_EQ(window->PictureList()->SelectedIndex(), 2);
    EXPECT_EQ(window->Processor().Selected(), pictures.At(2));
    // The picture that is gone is named; the others are there.
    EXPECT_TRUE(Note(*window).contains(gone)) << Note(*window).toStdString();

    // Nothing changed since the start: the saved session, which still names the missing
    // picture (its drive may come back), is not written over.
    EXPECT_FALSE(window->Session().Unsaved());
    const QByteArray list = ReadFileBytes(SessionListPath(FFolder));
    ASSERT_TRUE(window->close());
    EXPECT_EQ(ReadFileBytes(SessionListPath(FFolder)), list);

    // A change that no signal announces is kept all the same.
    window = Open();
    window->Pictures().At(1)->Flip = true;
    EXPECT_TRUE(window->Session().Unsaved());
    ASSERT_TRUE(window->close());
    window = Open();
    EXPECT_TRUE(window->Pictures().At(1)->Flip);
}

TEST_F(SessionTest, AChangeIsSavedAfterAQuietMomentAndACleanStartKeepsItUntilTheNextChange)
{
    auto window = Open();
    // A start with nothing to restore writes nothing.
    EXPECT_FALSE(QFile::exists(SessionLookPath(FFolder)));
    window->Look().Styles().at(5)->SetActive(true);
    EXPECT_TRUE(window->Session().Unsaved());
    ASSERT_TRUE(WaitFor([&] { return !window->Session().Unsaved(); }, 10000));
    const QByteArray saved = ReadFileBytes(SessionLookPath(FFolder));
    EXPECT_EQ(saved, window->Look().Bytes());
    window.reset();

    // --no-session: the default look; closing leaves the session alone, pictures named at the
    // start included.
    const QString a = Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"));
    window = Open(false, {}, {a});
    EXPECT_FALSE(window->Look().Styles().at(5)->Active());
    EXPECT_EQ(window->Pictures().Count(), 1);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(ReadFileBytes(SessionLookPath(FFolder)), saved);

    // What the user changes is kept.
    window = Open(false);
    AddText(*window, QStringLiteral("new"));
    ASSERT_TRUE(window->close());
    EXPECT_NE(ReadFileBytes(SessionLookPath(FFolder)), saved);
    window = Open();
    EXPECT_EQ(window->Look().Watermarks().size(), 1u);
}

TEST_F(SessionTest, DamagedSessionFilesStartCleanWithANote)
{
    ASSERT_TRUE(QDir().mkpath(FFolder));
    ASSERT_TRUE(WriteFileBytes(SessionLookPath(FFolder), QByteArray("\x00\x01garbage", 9)));
    ASSERT_TRUE(WriteFileBytes(SessionListPath(FFolder),
                               R"({"format": "stampora-session", "version": 1, "pictures": [)"));
    auto window = Open();
    EXPECT_EQ(window->Look().Bytes(), [] {
        TkxLook look;
        look.BuildDefaultChain();
        return look.Bytes();
    }());
    EXPECT_EQ(window->Pictures().Count(), 0);
    const QString note = Note(*window);
    EXPECT_TRUE(note.contains(SessionLookPath(FFolder))) << note.toStdString();
    EXPECT_TRUE(note.contains(SessionListPath(FFolder))) << note.toStdString();
}

TEST_F(SessionTest, ALookAndPicturesNamedAtTheStartTakeTheSessionsPlace)
{
    const QString a = Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"));
    const QString b = Copy(QStringLiteral("grayscale_hopper.jpg"), QStringLiteral("b.jpg"));
    {
        auto window = Open(true, {}, {a});
        AddText(*window, QStringLiteral("session"));
        ASSERT_TRUE(window->close());
    }
    const QString look = ShadowLook(QStringLiteral("shadow.wmks"));
    {
        auto window = Open(true, look, {b});
        EXPECT_TRUE(FLookProblem.isEmpty()) << FLookProblem.toStdString();
        EXPECT_TRUE(window->Look().Styles().at(5)->Active());
        EXPECT_TRUE(window->Look().Watermarks().empty());
        ASSERT_EQ(window->Pictures().Count(), 1);
        EXPECT_EQ(window->Pictures().At(0)->FileName, b);
        EXPECT_EQ(window->Session().LookFile(), look);
        ASSERT_TRUE(window->close());
    }
    // A look file that cannot be read: the file and the reason, in the window and to the caller.
    const QString missing = FTemp.Path(QStringLiteral("missing.wmks"));
    auto window = Open(true, missing);
    EXPECT_TRUE(FLookProblem.contains(missing)) << FLookProblem.toStdString();
    EXPECT_TRUE(FLookProblem.contains(QStringLiteral("No such file")))
        << FLookProblem.toStdString();
    EXPECT_TRUE(Note(*window).contains(FLookProblem)) << Note(*window).toStdString();
    // The session's pictures come back all the same.
    EXPECT_EQ(window->Pictures().Count(), 1);
}

TEST_F(SessionTest, AWindowThatCannotKeepItsWorkAsksBeforeClosing)
{
    // The session folder's name is taken by a file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FFolder).path()));
    ASSERT_TRUE(WriteFileBytes(FFolder, "not a folder"));
    auto window = Open();
    AddText(*window, QStringLiteral("unsaved"));
    QString reason;
    bool closeAnyway = false;
    window->Dialogs.CloseWithoutSession = [&](QWidget*, const QString& why) {
        reason = why;
        return closeAnyway;
    };
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(reason.contains(FFolder)) << reason.toStdString();
    closeAnyway = true;
    EXPECT_TRUE(window->close());
}

// ---- The linked look file ----------------------------------------------------------------------

TEST_F(SessionTest, OnlyAChangedLookFileAsksToBeSaved)
{
    const QString file = ShadowLook(QStringLiteral("mine.wmks"));
    const QString saveAs = FTemp.Path(QStringLiteral("saved.wmks"));
    QFile cut(FTemp.Path(QStringLiteral("cut.wmks")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(ReadFileBytes(file).left(40));
    cut.close();
    const struct {
        const char* Name;
        std::function<void(TkxMainWindow&)> Do;
        QString AskedFor; // empty: no question
    } cases[] = {
        {"a look never loaded, changed",
         [](TkxMainWindow& w) { w.Look().Styles().at(5)->SetActive(true); },
         {}},
        {"loaded, unchanged", [&](TkxMainWindow& w) { w.LoadLookFrom(file); }, {}},
        {"loaded, then changed",
         [&](TkxMainWindow& w) {
             w.LoadLookFrom(file);
             AddText(w, QStringLiteral("x"));
         },
         QStringLiteral("mine.wmks")},
        {"saved, then changed",
         [&](TkxMainWindow& w) {
             w.SaveLookTo(saveAs);
             w.Look().Styles().at(0)->SetActive(true);
         },
         QStringLiteral("saved.wmks")},
        {"loaded, changed and changed back",
         [&](TkxMainWindow& w) {
             w.LoadLookFrom(file);
             w.Look().Styles().at(0)->SetActive(true);
             w.Look().Styles().at(0)->SetActive(false);
         },
         {}},
        {"loaded only in part, then changed",
         [&](TkxMainWindow& w) {
             w.LoadLookFrom(cut.fileName());
             AddText(w, QStringLiteral("x"));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = Open(false);
        c.Do(*window);
        QString asked;
        window->Dialogs.AskSaveLook = [&](QWidget*, const QString& name) {
            asked = name;
            return int(QMessageBox::Discard);
        };
        if (QMessageBox* box = window->OpenMessage())
            box->close();
        EXPECT_TRUE(window->close());
        EXPECT_EQ(asked, c.AskedFor);
    }
}

TEST_F(SessionTest, TheAnswerToSaveChangesIsDone)
{
    const QString file = ShadowLook(QStringLiteral("mine.wmks"));
    const QByteArray original = ReadFileBytes(file);
    int answer = QMessageBox::Cancel;
    const auto open = [&] {
        auto window = Open(true);
        window->Dialogs.AskSaveLook = [&](QWidget*, const QString&) {
            return answer;
        };
        return window;
    };
    {
        auto window = open();
        window->LoadLookFrom(file);
        AddText(*window, QStringLiteral("changed"));

        // Cancel: the window stays, the file as it was.
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ReadFileBytes(file), original);

        // Discard: the file stays as it was; the window keeps the change, no longer as the file's.
        answer = QMessageBox::Discard;
        EXPECT_TRUE(window->close());
        EXPECT_EQ(ReadFileBytes(file), original);
    }
    {
        auto window = open();
        EXPECT_EQ(window->Look().Watermarks().size(), 1u);
        EXPECT_TRUE(window->Session().LookFile().isEmpty());

        // Save: the file holds the look as it is.
        window->LoadLookFrom(file); // appends its watermarks (none) to the one there
        window->Look().Styles().at(0)->SetActive(true);
        answer = QMessageBox::Save;
        EXPECT_TRUE(window->close());
        EXPECT_EQ(ReadFileBytes(file), window->Look().Bytes());
    }
    // The link is kept in the session: a change after the next start asks again.
    auto window = open();
    EXPECT_EQ(window->Session().LookFile(), file);
    EXPECT_FALSE(window->Session().LookFileChanged());
    window->Look().Styles().at(0)->SetActive(false);
    EXPECT_TRUE(window->Session().LookFileChanged());
    answer = QMessageBox::Discard;
    EXPECT_TRUE(window->close());
}

// ---- Recent looks ------------------------------------------------------------------------------

TEST_F(SessionTest, RecentLooksKeepTheLastTenThatAreStillThere)
{
    auto window = Open(false);
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        files << FTemp.Path(QStringLiteral("look-%1.wmks").arg(i));
        ASSERT_TRUE(window->SaveLookTo(files.last()));
    }
    ASSERT_TRUE(window->SaveLookTo(files[5])); // again: to the front, not twice
    QStringList expected{files[5], files[11], files[10], files[9], files[8],
                         files[7], files[6],  files[4],  files[3], files[2]};
    EXPECT_EQ(window->Session().RecentLooks(), expected);

    ASSERT_TRUE(QFile::remove(files[11]));
    expected.removeAll(files[11]);
    EXPECT_EQ(window->Session().RecentLooks(), expected);

    // From the menu of "Load...": choosing one loads it.
    auto* load = window->findChild<QToolButton*>(QStringLiteral("tool_btnLoad"));
    ASSERT_NE(load, nullptr);
    QMenu* menu = load->menu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->toolTip() == files[3])
            chosen = action;
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->text().startsWith(QStringLiteral("look-3.wmks")));
    chosen->trigger();
    EXPECT_EQ(window->Session().LookFile(), files[3]);
    EXPECT_EQ(window->Session().RecentLooks().first(), files[3]);

    menu->findChild<QAction*>(QStringLiteral("actionClearRecentLooks"))->trigger();
    EXPECT_TRUE(window->Session().RecentLooks().isEmpty());
}

// ---- Without pictures --------------------------------------------------------------------------

TEST_F(SessionTest, LooksAndPanelsWorkBeforeAnyPicture)
{
    auto window = Open(false);
    ASSERT_EQ(window->Pictures().Count(), 0);
    for (const char* name : {"btnLoad", "btnSave"})
        EXPECT_TRUE(window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(window->ChainPanel()->isEnabled());
    EXPECT_TRUE(window->ChainPanel()->isEnabledTo(window.get()));
    EXPECT_EQ(window->Preview()->Placeholder(), QStringLiteral("Add pictures to see the look"));

    // Load a look through the command, then edit it through the panels.
    const QString file = ShadowLook(QStringLiteral("shadow.wmks"));
    window->Dialogs.PickLookToLoad = [&](QWidget*) {
        return file;
    };
    window->findChild<QAction*>(QStringLiteral("btnLoad"))->trigger();
    EXPECT_TRUE(window->Look().Styles().at(5)->Active());
    auto* addText = window->ChainPanel()->findChild<QPushButton*>(QStringLiteral("btnAddText"));
    ASSERT_NE(addText, nullptr);
    addText->click();
    EXPECT_EQ(window->Look().Watermarks().size(), 1u);
    // Nothing renders without a picture, and nothing goes wrong.
    EXPECT_FALSE(window->Processor().JobRunning());
    EXPECT_EQ(Note(*window), QString());

    // A picture added later shows the look; the placeholder says to pick one when none is.
    window->AddPaths({Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"))});
    Settle(*window);
    EXPECT_EQ(window->Processor().Selected(), window->Pictures().At(0));
    window->PictureList()->SetSelectedIndex(-1);
    EXPECT_EQ(window->Preview()->Placeholder(), QStringLiteral("Select a picture to see the look"));
}
