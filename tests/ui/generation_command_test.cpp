// The generation panel's destination hint and "Copy as command": the stampora-batch line on the
// clipboard, split back into words by a real shell and run as the real program, writes the same
// files with the same pixels as the window's own run, whatever the pictures' names hold; the look
// it needs is named while its file holds it, and saved in the state folder otherwise.
#include "batch_command.h"
#include "generation_panel.h"
#include "look.h"
#include "main_window.h"
#include "picture_list.h"
#include "picture_set.h"
#include "processor.h"
#include "style_items.h"
#include "test_support.h"
#include "watermarks.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The words a POSIX shell makes of a command line: printf prints each one and a NUL.
QStringList ShellWords(const QString& line)
{
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + line});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return {QStringLiteral("<the shell failed>")};
    QStringList words;
    for (const QByteArray& word : shell.readAllStandardOutput().split('\0'))
        words << QString::fromUtf8(word);
    words.removeLast(); // after the last NUL
    return words;
}

// Every file under folder, relative to it, sorted.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class GenerationCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The looks a command needs are saved here, not in the developer's own state folder.
        qputenv("XDG_STATE_HOME", FTemp.Path(QStringLiteral("state")).toUtf8());
        TkxWindowOptions options;
        options.SettingsFile = FTemp.Path(QStringLiteral("window.ini"));
        options.Animations = false;
        FWindow = std::make_unique<TkxMainWindow>(options);
        FWindow->show();
        FWindow->Dialogs.ShowPlan = [](QWidget*, const std::vector<TkxBatchResult>&) {
        };
    }

    void TearDown() override
    {
        FWindow.reset();
        qunsetenv("XDG_STATE_HOME");
    }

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

    template <class T> T* Child(const char* name) const
    {
        return FWindow->findChild<T*>(QString::fromLatin1(name));
    }

    // "Copy as command" with the destination set to folder: the line from the clipboard.
    QString CopyCommandInto(const QString& folder)
    {
        Child<QLineEdit>("textDestFolder")->setText(folder);
        QGuiApplication::clipboard()->clear();
        Child<QPushButton>("btnCopyCommand")->click();
        return QGuiApplication::clipboard()->text();
    }

    // Runs a copied line in a shell as a user would, the program found on the PATH, in a
    // folder of its own (where an injected command would leave its trace).
    int RunLine(const QString& line, QString* output = nullptr)
    {
        const QString cwd = FTemp.Path(QStringLiteral("cwd"));
        QDir().mkpath(cwd);
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
                           QFileInfo(QStringLiteral(STAMPORA_BATCH_PROGRAM)).absolutePath() + u':' +
                               environment.value(QStringLiteral("PATH")));
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(cwd);
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
        if (!shell.waitForFinished(120000))
            return -1;
        if (output)
            *output = QString::fromUtf8(shell.readAll());
        return shell.exitCode();
    }

    // The window's run into folder.
    void StartInto(const QString& folder)
    {
        Child<QLineEdit>("textDestFolder")->setText(folder);
        Child<QPushButton>("btnStart")->click();
        Settle();
    }

    // The command and the window wrote the same files, picture for picture.
    void ExpectSameOutputs(const QString& window, const QString& command)
    {
        const QStringList files = FilesUnder(window);
        EXPECT_FALSE(files.isEmpty());
        EXPECT_EQ(FilesUnder(command), files);
        for (const QString& file : files) {
            const QImage a(window + u'/' + file), b(command + u'/' + file);
            ASSERT_FALSE(a.isNull()) << file.toStdString();
            EXPECT_EQ(a.convertToFormat(QImage::Format_ARGB32),
                      b.convertToFormat(QImage::Format_ARGB32))
                << file.toStdString();
        }
    }

    TempFolder FTemp;
    std::unique_ptr<TkxMainWindow> FWindow;
};

// A folder typed into the box answers "Please select destination folder." as it is typed, and
// so does choosing to write beside the originals.
TEST_F(GenerationCommandTest, TheDestinationHintGoesAsAFolderIsTyped)
{
    FWindow->AddPaths({Copy(QStringLiteral("no_metadata_hopper.jpg"), QStringLiteral("a.jpg"))});
    Settle();
    FWindow->GenerateClick();
    TkxGenerationPanel* panel = FWindow->GenerationPanel();
    auto* folder = Child<QLineEdit>("textDestFolder");
    // Beside the originals, the outputs need a name of their own.
    Child<QLineEdit>("textSuffix")->setText(QStringLiteral("_wm"));
    for (const char* answer : {"typed", "beside"}) {
        Child<QRadioButton>("checkDestFolder")->setChecked(true);
        folder->clear();
        Child<QPushButton>("btnStart")->click();
        ASSERT_TRUE(panel->HintShown()) << answer;
        EXPECT_EQ(panel->HintText(), QStringLiteral("Please select destination folder."));
        if (QByteArray(answer) == "typed") {
            folder->setFocus();
            QTest::keyClick(folder, Qt::Key_O);
        } else {
            Child<QRadioButton>("checkSameFolder")->setChecked(true);
        }
        EXPECT_FALSE(panel->HintShown()) << answer;
    }
    EXPECT_FALSE(FWindow->Generating()) << "typing starts nothing";
}

// The copied line, run by a shell, writes what Start writes: pictures given one by one under
// hostile names, and a folder (itself hostile) with a subfolder given as that folder with -r.
// Nothing in a name reaches the shell as code.
TEST_F(GenerationCommandTest, TheCopiedLineWritesWhatTheWindowWrites)
{
    struct Case {
        const char* Name;
        bool Folder;
    };
    const QStringList hostile{QStringLiteral("it's.jpg"),
                              QStringLiteral("two  words $HOME.png"),
                              QStringLiteral("$(touch injected).jpg"),
                              QStringLiteral("`touch injected`;x.jpg"),
                              QStringLiteral("new\nline.jpg"),
                              QStringLiteral("-rf.jpg")};
    const QString folder = QStringLiteral("it's a $folder\n-x");
    for (const Case& c : {Case{"files", false}, Case{"folder", true}}) {
        SCOPED_TRACE(c.Name);
        FWindow->PictureList()->Clear();
        Settle();
        const QString set = QString::fromLatin1(c.Name);
        if (c.Folder) {
            const QString root = FTemp.Path(set + u'/' + folder);
            Copy(QStringLiteral("no_metadata_hopper.jpg"), set + u'/' + folder + "/b it's.jpg");
            Copy(QStringLiteral("png_palette_toucan.png"), set + u'/' + folder + "/day 1/$a.png");
            FWindow->PictureList()->AddFolder(root, true, true);
        } else {
            QStringList files;
            for (int i = 0; i < hostile.size(); ++i)
                files << Copy(i % 2 ? QStringLiteral("png_palette_toucan.png")
                                    : QStringLiteral("iptc_fujifilm_s1pro.jpg"),
                              set + u'/' + hostile[i]);
            FWindow->AddPaths(files);
        }
        Settle();
        ASSERT_EQ(FWindow->PictureList()->Count(), c.Folder ? 2 : hostile.size());
        FWindow->PictureList()->SetSelectedIndex(0);
        Settle();

        // A look that shows: a text watermark, and the options away from their defaults.
        auto text = std::make_unique<TkxTextWatermark>();
        text->SetText(QStringLiteral("© %filename%"));
        FWindow->Look().Clear();
        FWindow->Look().AddWatermark(std::move(text));
        FWindow->GenerateClick();
        Child<QLineEdit>("textPrefix")->setText(QStringLiteral("'p $x "));
        Child<QComboBox>("checkRemoveGps")->setCurrentIndex(1);
        Child<QRadioButton>("autoRenameTemplate")->setChecked(true);
        Child<QLineEdit>("textTemplate")->setText(QStringLiteral("{n:2}_{name}"));

        const QString byCommand = FTemp.Path(set + QStringLiteral("-command $x'"));
        const QString line = CopyCommandInto(byCommand);
        ASSERT_TRUE(line.startsWith(QStringLiteral("stampora-batch "))) << line.toStdString();
        const QStringList words = ShellWords(line);
        ASSERT_GE(words.size(), 3);
        EXPECT_TRUE(words.contains(QStringLiteral("--prefix='p $x "))) << line.toStdString();
        if (c.Folder) {
            EXPECT_TRUE(words.contains(QStringLiteral("--recursive")));
            EXPECT_EQ(words.last(), FTemp.Path(set + u'/' + folder));
        } else {
            EXPECT_EQ(words.mid(words.size() - hostile.size()).join(u'|'),
                      QStringList(hostile)
                          .replaceInStrings(QRegularExpression("^"), FTemp.Path(set) + u'/')
                          .join(u'|'));
        }

        const QString byWindow = FTemp.Path(set + QStringLiteral("-window"));
        StartInto(byWindow);
        ASSERT_TRUE(FWindow->LastRun().Complete()) << FWindow->LastSummary().toStdString();
        QString said;
        EXPECT_EQ(RunLine(line, &said), 0) << said.toStdString();
        ExpectSameOutputs(byWindow, byCommand);
        EXPECT_TRUE(QDir(FTemp.Path(QStringLiteral("cwd"))).isEmpty()) << "nothing injected";
        if (QMessageBox* box = FWindow->OpenMessage())
            box->close();
    }
}

// The look of a command: none for the untouched look; the look file while it holds the look in
// use; a copy in the state folder, said in the panel, once the look has changed. What the
// command cannot carry is said too.
TEST_F(GenerationCommandTest, TheLookIsNamedWhileItsFileHoldsIt)
{
    FWindow->AddPaths({Copy(QStringLiteral("orientation_1.jpg"), QStringLiteral("a.jpg"))});
    Settle();
    FWindow->PictureList()->SetSelectedIndex(0);
    Settle();
    FWindow->GenerateClick();
    TkxGenerationPanel* panel = FWindow->GenerationPanel();
    const QString out = FTemp.Path(QStringLiteral("out"));

    QStringList words = ShellWords(CopyCommandInto(out));
    EXPECT_FALSE(words.join(u' ').contains(QStringLiteral("--settings"))) << "untouched look";
    EXPECT_EQ(panel->NoteText(), QStringLiteral("The command is on the clipboard:\n") +
                                     QGuiApplication::clipboard()->text());
    EXPECT_FALSE(QFileInfo::exists(FTemp.Path(QStringLiteral("state"))));

    auto text = std::make_unique<TkxTextWatermark>();
    text->SetText(QStringLiteral("mine"));
    FWindow->Look().AddWatermark(std::move(text));
    const QString saved = FTemp.Path(QStringLiteral("my look.wmks"));
    ASSERT_TRUE(FWindow->SaveLookTo(saved));
    words = ShellWords(CopyCommandInto(out));
    EXPECT_TRUE(words.contains(QStringLiteral("--settings=") + saved))
        << words.join(u' ').toStdString();
    EXPECT_TRUE(panel->NoteText().contains(saved)) << panel->NoteText().toStdString();

    // Changed since: the file is not the look any more; a copy is saved, and said where.
    FWindow->Look().Styles()[1]->SetActive(true);
    words = ShellWords(CopyCommandInto(out));
    const QString state = FTemp.Path(QStringLiteral("state/stampora/looks"));
    const QStringList looks = QDir(state).entryList({QStringLiteral("look-*.wmks")}, QDir::Files);
    ASSERT_EQ(looks.size(), 1);
    EXPECT_TRUE(words.contains(QStringLiteral("--settings=") + state + u'/' + looks[0]));
    EXPECT_TRUE(panel->NoteText().contains(state + u'/' + looks[0]))
        << panel->NoteText().toStdString();
    QFile copy(state + u'/' + looks[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), FWindow->Look().Bytes());
    // The same look again: the same file, not another one.
    CopyCommandInto(out);
    EXPECT_EQ(QDir(state).entryList(QDir::Files).size(), 1);

    // A turn given in the window is not in the command: the panel says so.
    FWindow->PictureList()->At(0)->Angle = 90;
    CopyCommandInto(out);
    EXPECT_TRUE(panel->NoteText().contains(QStringLiteral("turned, flipped or cropped")))
        << panel->NoteText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out)) << "copying writes no picture";
}

// Words come back from a shell exactly as they were, whatever they hold.
TEST(ShellQuote, EveryWordComesBackWhole)
{
    const QStringList words{QStringLiteral("plain-word_1.jpg"),
                            QString(),
                            QStringLiteral("'"),
                            QStringLiteral("a'b''c"),
                            QStringLiteral("$HOME ${x} $(id) `id`"),
                            QStringLiteral("line\nbreak\ttab"),
                            QStringLiteral("-n"),
                            QStringLiteral("\\ * ? [a] ~ ! # & ; | < > ( ) { }"),
                            QStringLiteral("Grüße © 東京")};
    QStringList quoted;
    for (const QString& word : words)
        quoted << ShellQuote(word);
    EXPECT_EQ(ShellWords(quoted.join(u' ')), words);
    EXPECT_EQ(ShellQuote(QStringLiteral("plain-word_1.jpg")), QStringLiteral("plain-word_1.jpg"));
}

} // namespace
