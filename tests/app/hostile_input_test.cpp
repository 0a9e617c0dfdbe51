// stampora-batch, the real program, against what a careless or hostile world hands it: special
// files, endless streams, odd names, folders that cannot be made, files that cannot be finished,
// and a kill in the middle of a run. Each case runs the program as a user would and checks what
// it promises: it never hangs, never overwrites, never leaves a partial file under a real name,
// and says what went wrong and why.
#include "file_system.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <utility>

using stampora::EncodeFileName;

namespace {

struct ProgramRun {
    int Exit = -1;
    bool TimedOut = false;
    bool Crashed = false;
    QString Out;
    QString Err;
};

// Runs program with arguments in folder, killing it after timeoutMs. before runs in the child
// before the program starts (limits, standard streams); input, when given, is its standard
// input.
ProgramRun RunCommand(const QString& program, const QString& folder, const QStringList& arguments,
                      int timeoutMs = 30000, std::function<void()> before = {},
                      const QString& input = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (before)
        process.setChildProcessModifier(before);
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        run.TimedOut = true;
        process.kill();
        process.waitForFinished();
    }
    run.Exit = process.exitCode();
    run.Crashed = process.exitStatus() == QProcess::CrashExit;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Runs the program itself.
ProgramRun RunProgram(const QString& folder, const QStringList& arguments, int timeoutMs = 30000,
                      std::function<void()> before = {}, const QString& input = {})
{
    return RunCommand(QStringLiteral(STAMPORA_BATCH_PROGRAM), folder, arguments, timeoutMs,
                      std::move(before), input);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Picture(const QString& path, int width = 64, int height = 48)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(path, "jpeg"));
    return path;
}

// Every entry of a folder, hidden ones included, with its size.
QMap<QString, qint64> Contents(const QString& folder)
{
    QMap<QString, qint64> contents;
    const QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        contents.insert(info.fileName(), info.size());
    return contents;
}

} // namespace

TEST(HostileInput, LooksFromStreamsAndSpecialFilesAreRefusedAtOnce)
{
    TempFolder tmp;
    Picture(tmp.Path("a.jpg"));
    ASSERT_EQ(::mkfifo(EncodeFileName(tmp.Path("look.fifo")).constData(), 0600), 0);
    // A look with an extension block, cut inside the block's marker.
    ASSERT_EQ(
        RunProgram(tmp.Root(), {"--resize", "800x800>", "--save-settings", "whole.wmks"}).Exit, 0);
    QFile whole(tmp.Path("whole.wmks"));
    ASSERT_TRUE(whole.open(QIODevice::ReadWrite));
    const qsizetype cutAt = whole.readAll().indexOf("look extensions");
    ASSERT_GT(cutAt, 0);
    ASSERT_TRUE(whole.resize(cutAt));
    const QByteArray cutReason =
        "whole.wmks: Unexpected end of data (at byte " + QByteArray::number(cutAt) + ")";
    const struct {
        const char* Name;
        QString Look;
        const char* Reason;
    } rows[] = {
        {"an endless device", "/dev/zero", "not a regular file (a device)"},
        {"a FIFO no one writes", tmp.Path("look.fifo"), "not a regular file (a FIFO)"},
        {"a folder", tmp.Root(), "not a regular file (a folder)"},
        {"nothing there", tmp.Path("missing.wmks"), "No such file or directory"},
        {"a look cut inside its extension block", tmp.Path("whole.wmks"), cutReason.constData()},
    };
    for (const auto& row : rows) {
        const ProgramRun run = RunProgram(tmp.Root(), {"-s", row.Look, "-o", "out", "a.jpg"});
        EXPECT_FALSE(run.TimedOut) << row.Name;
        EXPECT_EQ(run.Exit, 2) << row.Name << ": " << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(row.Reason)) << row.Name << ": " << run.Err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(tmp.Path("out"))) << row.Name;
    }
}

TEST(HostileInput, FoldersNameEveryEntryTheyCannotTakeAndKeepOddNamesAsTheyAre)
{
    TempFolder tmp;
    QDir().mkpath(tmp.Path("in"));
    Picture(tmp.Path("in/good.jpg"));
    // A name that is not UTF-8 (Latin-1 "café"), one at the file system's limit, a link that
    // points nowhere, a FIFO and a folder named like pictures, and a hidden file (not taken).
    const QString latin1 = stampora::DecodeFileName("caf\xE9.jpg");
    Picture(tmp.Path("in/x.jpg"));
    ASSERT_EQ(::rename(EncodeFileName(tmp.Path("in/x.jpg")).constData(),
                       EncodeFileName(tmp.Path("in/" + latin1)).constData()),
              0);
    const QString longName = QString(251, u'l') + ".jpg";
    Picture(tmp.Path("in/" + longName));
    ASSERT_TRUE(QFile::link(tmp.Path("in/nowhere.jpg"), tmp.Path("in/broken.jpg")));
    ASSERT_EQ(::mkfifo(EncodeFileName(tmp.Path("in/pipe.jpg")).constData(), 0600), 0);
    QDir().mkpath(tmp.Path("in/folder.jpg"));
    Picture(tmp.Path("in/.hidden.jpg"));
    // Unreadable for anyone but the superuser, who reads everything.
    Picture(tmp.Path("in/locked.jpg"));
    ASSERT_EQ(::chmod(EncodeFileName(tmp.Path("in/locked.jpg")).constData(), 0), 0);
    const bool superuser = ::geteuid() == 0;

    const ProgramRun run = RunProgram(tmp.Root(), {"--quiet", "-o", "out", "in"});
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Exit, 1) << run.Err.toStdString();
    for (const char* expected :
         {"broken.jpg: a link that points nowhere", "pipe.jpg: not a regular file (a FIFO)",
          "folder.jpg: not a regular file (a folder)"})
        EXPECT_TRUE(run.Err.contains(expected)) << expected << "\n" << run.Err.toStdString();
    if (!superuser) {
        EXPECT_TRUE(run.Err.contains("locked.jpg: Permission denied")) << run.Err.toStdString();
    }
    ::chmod(EncodeFileName(tmp.Path("in/locked.jpg")).constData(), 0600); // to be cleaned up
    EXPECT_FALSE(run.Err.contains("hidden")) << run.Err.toStdString();

    // The odd names were written, their bytes kept.
    struct stat info;
    EXPECT_EQ(::stat(EncodeFileName(tmp.Path("out/" + latin1)).constData(), &info), 0)
        << run.Err.toStdString();
    EXPECT_EQ(::stat(EncodeFileName(tmp.Path("out/" + longName)).constData(), &info), 0);
    EXPECT_TRUE(QFileInfo::exists(tmp.Path("out/good.jpg")));
    EXPECT_FALSE(QFileInfo::exists(tmp.Path("out/.hidden.jpg")));
    // Qt's own removal of the temporary folder cannot name these.
    for (const char* folder : {"in/", "out/"})
        ::unlink(EncodeFileName(tmp.Path(folder + latin1)).constData());
}

TEST(HostileInput, WhatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    TempFolder tmp;
    Picture(tmp.Path("a.jpg"), 400, 300);
    // A file where the destination folder should be.
    QFile blocker(tmp.Path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProgramRun run = RunProgram(tmp.Root(), {"-o", "file/out", "a.jpg"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains("file/out") && run.Err.contains("Not a directory"))
        << run.Err.toStdString();

    // The disk refuses the bytes part-way (a file size limit stands in for a full disk): the
    // reason, and no file, neither under the name nor hidden.
    QDir().mkpath(tmp.Path("out"));
    // The limit's signal would kill the program without a word: it says why instead.
    run = RunProgram(tmp.Root(), {"-o", "out", "a.jpg"}, 30000, [] {
        const struct rlimit limit {
            2048, 2048
        };
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains("out/a.jpg") && run.Err.contains("File too large"))
        << run.Err.toStdString();
    EXPECT_TRUE(Contents(tmp.Path("out")).isEmpty());
}

TEST(HostileInput, AKilledRunLeavesOnlyCompleteFiles)
{
    // Killed with no chance to clean up, at whatever moment: every name in the folder holds a
    // whole picture, and the next run takes the names of those that are missing.
    TempFolder tmp;
    QDir().mkpath(tmp.Path("in"));
    for (int i = 0; i < 24; ++i)
        Picture(tmp.Path(QStringLiteral("in/p%1.jpg").arg(i, 2, 10, QChar(u'0'))), 1600, 1200);
    QProcess process;
    process.setWorkingDirectory(tmp.Root());
    process.start(QStringLiteral(STAMPORA_BATCH_PROGRAM),
                  {"--quiet", "-j", "2", "-o", "out", "in"});
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (Contents(tmp.Path("out")).size() < 3 && clock.elapsed() < 20000 &&
           process.state() == QProcess::Running)
        QThread::msleep(5);
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished();

    const QMap<QString, qint64> left = Contents(tmp.Path("out"));
    for (auto it = left.begin(); it != left.end(); ++it) {
        EXPECT_FALSE(it.key().startsWith('.')) << it.key().toStdString();
        const QImage picture(tmp.Path("out/" + it.key()));
        EXPECT_EQ(picture.size(), QSize(1600, 1200)) << it.key().toStdString();
    }
    const ProgramRun again = RunProgram(tmp.Root(), {"--quiet", "-o", "out", "in"});
    EXPECT_EQ(again.Exit, 0) << again.Err.toStdString();
    // The pictures written before the kill are there twice (p00.jpg and p00-1.jpg); none is
    // missing, and no name counts on past an empty file.
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0'));
        EXPECT_TRUE(QFileInfo::exists(tmp.Path("out/" + name))) << name.toStdString();
    }
    EXPECT_EQ(Contents(tmp.Path("out")).size(), 24 + left.size());
}

TEST(HostileInput, TheReportIsAnOutputLikeThePictures)
{
    TempFolder tmp;
    const QByteArray source = ReadAll(Picture(tmp.Path("v.jpg")));
    Picture(tmp.Path("w.jpg"));
    QDir().mkpath(tmp.Path("folder"));
    // What names a file the user has, a source of the run above all, or a place no report can
    // go: refused before any picture is touched, even in a dry run.
    const struct {
        const char* Name;
        QStringList Arguments;
        const char* Reason;
    } refused[] = {
        {"a source picture in a dry run",
         {"--dry-run", "--report", "v.jpg", "-o", "out", "v.jpg"},
         "v.jpg: cannot write the report (a file of that name is there"},
        {"the first picture of a list taken as the report's name",
         {"-o", "out", "--report", "v.jpg", "w.jpg"},
         "v.jpg: cannot write the report (a file of that name is there"},
        {"a source, overwriting",
         {"--if-exists", "overwrite", "--report", "v.jpg", "-o", "out", "v.jpg"},
         "v.jpg: cannot write the report (is a file this run reads: never replaced)"},
        {"a folder, overwriting",
         {"--if-exists", "overwrite", "--report", "folder", "-o", "out", "v.jpg"},
         "folder: cannot write the report (not a regular file (a folder))"},
        {"a folder that is not there",
         {"--report", "none/r.jsonl", "-o", "out", "v.jpg"},
         "none/r.jsonl: cannot write the report (No such file or directory)"},
        {"the destination of a dry run, which makes no folder",
         {"--dry-run", "--report", "out/r.jsonl", "-o", "out", "v.jpg"},
         "out/r.jsonl: cannot write the report (No such file or directory)"},
    };
    for (const auto& row : refused) {
        const ProgramRun run = RunProgram(tmp.Root(), row.Arguments);
        EXPECT_EQ(run.Exit, 2) << row.Name << ": " << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(row.Reason)) << row.Name << ": " << run.Err.toStdString();
        EXPECT_EQ(ReadAll(tmp.Path("v.jpg")), source) << row.Name;
        EXPECT_FALSE(QFileInfo::exists(tmp.Path("out"))) << row.Name;
    }

    // A dry run writes the plan as its report, and nothing else: not even a look it is asked to
    // save.
    ProgramRun run = RunProgram(tmp.Root(), {"--dry-run", "--report", "plan.jsonl",
                                             "--save-settings", "look.wmks", "--style", "shadow"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("would write the look to look.wmks")) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.Path("look.wmks")));
    run = RunProgram(tmp.Root(), {"--dry-run", "--report", "plan.jsonl", "-o", "out", "v.jpg"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(ReadAll(tmp.Path("plan.jsonl")).contains("\"status\":\"planned\""));
    EXPECT_FALSE(QFileInfo::exists(tmp.Path("out")));

    // A run's report appears whole; a later one replaces it only when asked to.
    run = RunProgram(tmp.Root(), {"--report", "plan.jsonl", "-o", "out", "v.jpg"});
    EXPECT_EQ(run.Exit, 2) << run.Err.toStdString();
    run = RunProgram(tmp.Root(), {"--if-exists", "overwrite", "--report", "plan.jsonl", "-o", "out",
                                  "v.jpg", "w.jpg"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadAll(tmp.Path("plan.jsonl")).count("\"status\":\"written\""), 2);
    // The destination the run makes may hold its report.
    run = RunProgram(tmp.Root(), {"--report", "web/run.jsonl", "-o", "web", "v.jpg"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(Contents(tmp.Path("web")).keys(), QStringList({"run.jsonl", "v.jpg"}));
    EXPECT_EQ(Contents(tmp.Root()).count(), 6)
        << QStringList(Contents(tmp.Root()).keys()).join(' ').toStdString(); // no temporary left
}

TEST(HostileInput, AReportThatCannotBeWrittenIsAWarningAndThePicturesGoOn)
{
    TempFolder tmp;
    Picture(tmp.Path("a.jpg"));
    Picture(tmp.Path("b.jpg"));
    const struct {
        const char* Name;
        const char* Report;
        std::function<void()> Before;
        const char* Reason;
    } rows[] = {
        {"standard output, a pipe no one reads", "-",
         [] {
             int ends[2];
             if (::pipe(ends) == 0) {
                 ::close(ends[0]);
                 ::dup2(ends[1], STDOUT_FILENO);
             }
         },
         "-: cannot write the report (Broken pipe)"},
        {"a full disk", "/dev/full", {}, "/dev/full: cannot write the report (No space left"},
    };
    for (const auto& row : rows) {
        const QString out = tmp.Path(row.Name);
        const ProgramRun run = RunProgram(
            tmp.Root(), {"--report", row.Report, "-o", out, "a.jpg", "b.jpg"}, 30000, row.Before);
        EXPECT_FALSE(run.Crashed) << row.Name;
        EXPECT_EQ(run.Exit, 1) << row.Name << ": " << run.Err.toStdString();
        EXPECT_EQ(run.Err.count(row.Reason), 1) << row.Name << ": " << run.Err.toStdString();
        EXPECT_EQ(Contents(out).keys(), QStringList({"a.jpg", "b.jpg"})) << row.Name;
    }
}

TEST(HostileInput, ListsOfPicturesAreReadWithinBounds)
{
    TempFolder tmp;
    Picture(tmp.Path("a.jpg"));
    // Past the bounds without holding them in memory: a sparse file, and short names.
    QFile sparse(tmp.Path("sparse.list"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize((64 << 20) + 1));
    sparse.close();
    QFile many(tmp.Path("many.list"));
    ASSERT_TRUE(many.open(QIODevice::WriteOnly));
    many.write(QByteArray("a\n").repeated(1'000'001));
    many.close();
    QFile one(tmp.Path("one.list"));
    ASSERT_TRUE(one.open(QIODevice::WriteOnly));
    one.write("a.jpg\n");
    one.close();
    const struct {
        const char* Name;
        QStringList Arguments;
        QString Input;
        int Exit;
        const char* Reason;
    } rows[] = {
        {"an endless device",
         {"--files-from", "/dev/zero"},
         {},
         2,
         "/dev/zero: cannot read the list (not a regular file (a device))"},
        {"standard input from a device",
         {"--files-from", "-"},
         "/dev/zero",
         2,
         "-: cannot read the list (not a regular file (a device))"},
        {"past its size",
         {"--files-from", "sparse.list", "-0"},
         {},
         2,
         "sparse.list: cannot read the list (longer than 64 MB)"},
        {"past its names",
         {"--files-from", "many.list"},
         {},
         2,
         "many.list: cannot read the list (more than 1000000 names)"},
        {"a list on standard input", {"--files-from", "-"}, tmp.Path("one.list"), 0, "1 written"},
    };
    for (const auto& row : rows) {
        const QString out = tmp.Path(QStringLiteral("out-") + row.Name);
        const ProgramRun run =
            RunProgram(tmp.Root(), QStringList(row.Arguments) << "-o" << out, 30000, {}, row.Input);
        EXPECT_FALSE(run.TimedOut) << row.Name;
        EXPECT_EQ(run.Exit, row.Exit) << row.Name << ": " << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(row.Reason)) << row.Name << ": " << run.Err.toStdString();
        EXPECT_EQ(QFileInfo::exists(out), row.Exit == 0) << row.Name;
    }
}

TEST(HostileInput, NamesAndLooksNeverSteerTheTerminal)
{
    TempFolder tmp;
    // A look whose watermark class is an escape sequence that retitles and clears a terminal
    // (as long as the class it replaces, so the file stays well formed), a damaged picture
    // whose name holds one, and one whose name is not UTF-8.
    const QByteArray escapes = "\x1b]0;PWNED\x07\x1b[2Jxx";
    const QString look = tmp.Path("look.wmks");
    ASSERT_EQ(RunProgram(tmp.Root(), {"--text", "x", "--save-settings", look}).Exit, 0);
    QByteArray bytes = ReadAll(look);
    ASSERT_EQ(escapes.size(), QByteArray("TkxTextWatermark").size());
    bytes.replace("TkxTextWatermark", escapes);
    QFile file(look);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ProgramRun run = RunProgram(tmp.Root(), {"-s", look, "-o", "out", "nothing.jpg"});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_TRUE(run.Err.contains("\"\\x1b]0;PWNED\\x07\\x1b[2Jxx\" is not a kind of watermark"))
        << run.Err.toStdString();

    // Found in a folder: a name that is not UTF-8 cannot be passed as an argument here.
    const QString named = QStringLiteral("a\x1b[2J.jpg");
    const QString latin1 = stampora::DecodeFileName("caf\xE9.jpg");
    QDir().mkpath(tmp.Path("in"));
    for (const QString& name : {named, latin1}) {
        const int fd =
            ::open(EncodeFileName(tmp.Path("in/" + name)).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "not a picture", 13), 13);
        ::close(fd);
    }
    run = RunProgram(tmp.Root(), {"-o", "out", "in"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_FALSE(run.Err.contains(QChar(0x1b))) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("a\\x1b[2J.jpg: ")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("caf\\xe9.jpg: ")) << run.Err.toStdString();
    ::unlink(EncodeFileName(tmp.Path("in/" + latin1)).constData()); // Qt cannot name it
}

TEST(HostileInput, AMemoryBudgetHoldsPicturesBackRatherThanFailingThem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    TempFolder tmp;
    QStringList pictures;
    for (int i = 0; i < 4; ++i)
        pictures << Picture(tmp.Path(QStringLiteral("p%1.jpg").arg(i)), 4000, 4000);
    // Four 64 MB pictures on four workers in 750 MB of address space: all at once they do not
    // fit, one or two at a time they do. The budget follows the limit by itself.
    const auto limited = [] {
        const struct rlimit limit {
            750LL << 20, 750LL << 20
        };
        setrlimit(RLIMIT_AS, &limit);
    };
    ProgramRun run = RunProgram(
        tmp.Root(), QStringList{"--quiet", "-j", "4", "-o", "out"} << pictures, 60000, limited);
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(Contents(tmp.Path("out")).size(), 4);

    // A picture that could never fit fails alone, with what it needs.
    run = RunProgram(tmp.Root(), {"--memory-limit", "16M", "-o", "small", "p0.jpg", "p1.jpg"});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err.count("needs about 91 MB of memory to render, more than the run may take "
                            "(16 MB)"),
              2)
        << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.Path("small")));

    // Past what the budget reckons (a limit set far above what there is), a picture that finds
    // no memory fails alone with the reason, and the others are written.
    Picture(tmp.Path("huge.jpg"), 8000, 8000);
    run = RunProgram(tmp.Root(),
                     {"--memory-limit", "100G", "-j", "1", "-o", "tight", "huge.jpg", "p0.jpg"},
                     60000, [] {
                         const struct rlimit limit {
                             400LL << 20, 400LL << 20
                         };
                         setrlimit(RLIMIT_AS, &limit);
                     });
    EXPECT_EQ(run.Exit, 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("huge.jpg: not enough memory")) << run.Err.toStdString();
    EXPECT_EQ(Contents(tmp.Path("tight")).keys(), QStringList{"p0.jpg"});
}

TEST(HostileInput, AReplaceKilledBeforeItsRenameLeavesNothingPastTheNextRun)
{
    // Killed at the worst moment of a replacing run: the new file complete under its temporary
    // name, not yet renamed over the old one (strace kills the program at its rename). The old
    // file is kept, and the next run into the folder takes the temporary away.
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    TempFolder tmp;
    QDir().mkpath(tmp.Path("in"));
    for (const char* name : {"a.jpg", "b.jpg"})
        Picture(tmp.Path(QStringLiteral("in/") + name), 64, 48);
    ASSERT_EQ(RunProgram(tmp.Root(), {"--quiet", "-o", "out", "in"}).Exit, 0);
    // One worker: one temporary at the moment of the kill.
    const QStringList replace{"--quiet", "-j", "1", "--if-exists", "overwrite", "-o", "out", "in"};
    const ProgramRun killed = RunCommand(strace, tmp.Root(),
                                         QStringList{"-f", "-o", "/dev/null", "-e",
                                                     "inject=rename,renameat,renameat2:signal=KILL",
                                                     STAMPORA_BATCH_PROGRAM} +
                                             replace);
    QStringList hidden;
    for (const QString& name : Contents(tmp.Path("out")).keys()) {
        if (name.startsWith('.'))
            hidden << name;
    }
    if (hidden.isEmpty() && killed.Err.contains("ptrace"))
        GTEST_SKIP() << "this machine does not let strace trace: " << killed.Err.toStdString();
    ASSERT_EQ(hidden.size(), 1) << "killed where meant: " << killed.Err.toStdString();

    const ProgramRun again = RunProgram(tmp.Root(), replace);
    EXPECT_EQ(again.Exit, 0) << again.Err.toStdString();
    const QMap<QString, qint64> left = Contents(tmp.Path("out"));
    EXPECT_EQ(QStringList(left.keys()).join(' ').toStdString(), "a.jpg b.jpg");
    for (const QString& name : left.keys())
        EXPECT_EQ(QImage(tmp.Path("out/" + name)).size(), QSize(64, 48)) << name.toStdString();
}

TEST(HostileInput, TwoRunsOfOneListAtOnceWriteEachPictureOnce)
{
    // Two runs of the same pictures into one folder at the same time: with skip or overwrite
    // every name is written once, by whichever run gets there, and never again under the next
    // name.
    TempFolder tmp;
    QDir().mkpath(tmp.Path("in"));
    constexpr int kPictures = 30;
    for (int i = 0; i < kPictures; ++i)
        Picture(tmp.Path(QStringLiteral("in/p%1.jpg").arg(i, 2, 10, QChar(u'0'))), 640, 480);
    for (const QString policy : {"skip", "overwrite"}) {
        const QString out = "out-" + policy;
        QProcess runs[2];
        for (QProcess& run : runs) {
            run.setWorkingDirectory(tmp.Root());
            run.start(QStringLiteral(STAMPORA_BATCH_PROGRAM),
                      {"--quiet", "--if-exists", policy, "-o", out, "in"});
        }
        for (QProcess& run : runs) {
            ASSERT_TRUE(run.waitForFinished(60000)) << policy.toStdString();
            EXPECT_EQ(run.exitCode(), 0)
                << policy.toStdString() << ": " << run.readAllStandardError().toStdString();
        }
        const QMap<QString, qint64> written = Contents(tmp.Path(out));
        EXPECT_EQ(written.size(), kPictures)
            << policy.toStdString() << ": " << written.keys().join(' ').toStdString();
        for (const QString& name : written.keys())
            EXPECT_EQ(QImage(tmp.Path(out + "/" + name)).size(), QSize(640, 480))
                << name.toStdString();
    }
}

TEST(HostileInput, AnInterruptEndsTheRunWithWholePicturesAndExit130)
{
    TempFolder tmp;
    QDir().mkpath(tmp.Path("in"));
    for (int i = 0; i < 24; ++i)
        Picture(tmp.Path(QStringLiteral("in/p%1.jpg").arg(i, 2, 10, QChar(u'0'))), 1600, 1200);
    for (const int signal : {SIGINT, SIGTERM}) {
        const QString out = tmp.Path(QStringLiteral("out%1").arg(signal));
        QProcess process;
        process.setWorkingDirectory(tmp.Root());
        process.start(QStringLiteral(STAMPORA_BATCH_PROGRAM),
                      {"--quiet", "-j", "2", "-o", out, "in"});
        ASSERT_TRUE(process.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (Contents(out).isEmpty() && clock.elapsed() < 20000 &&
               process.state() == QProcess::Running)
            QThread::msleep(5);
        ::kill(pid_t(process.processId()), signal);
        // The pictures under way end at their next checkpoint: well within seconds.
        ASSERT_TRUE(process.waitForFinished(10000)) << signal;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(process.exitCode(), 130) << signal;
        EXPECT_TRUE(process.readAllStandardError().contains("cancelled")) << signal;
        const QMap<QString, qint64> left = Contents(out);
        EXPECT_LT(left.size(), 24) << signal;
        for (auto it = left.begin(); it != left.end(); ++it)
            EXPECT_EQ(QImage(out + "/" + it.key()).size(), QSize(1600, 1200))
                << it.key().toStdString();
    }
}

TEST(HostileInput, AFileIsNeverReadWholeToBeToldWhatItIs)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    // 3 GB of nothing named like a picture, in 1 GB of address space: it is refused for what it
    // is, never for the memory reading it would take.
    TempFolder tmp;
    QFile sparse(tmp.Path("huge.jpg"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(3LL << 30));
    sparse.close();
    const ProgramRun run = RunProgram(tmp.Root(), {"-o", "out", "huge.jpg"}, 30000, [] {
        const struct rlimit limit {
            1LL << 30, 1LL << 30
        };
        setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(run.Exit, 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains("huge.jpg: not a picture")) << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains("memory")) << run.Err.toStdString();
}
