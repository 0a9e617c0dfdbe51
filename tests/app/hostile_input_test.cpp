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
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using stampora::EncodeFileName;

namespace {

struct ProgramRun {
    int Exit = -1;
    bool TimedOut = false;
    QString Err;
};

// Runs the program with arguments in folder, killing it after timeoutMs. before runs in the
// child before the program starts (limits).
ProgramRun RunProgram(const QString& folder, const QStringList& arguments, int timeoutMs = 30000,
               std::function<void()> before = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (before)
        process.setChildProcessModifier(before);
    process.start(QStringLiteral(STAMPORA_BATCH_PROGRAM), arguments);
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        run.TimedOut = true;
        process.kill();
        process.waitForFinished();
    }
    run.Exit = process.exitCode();
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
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
    run = RunProgram(tmp.Root(), {"-o", "out", "a.jpg"}, 30000, [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit{2048, 2048};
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
    process.start(QStringLiteral(STAMPORA_BATCH_PROGRAM), {"--quiet", "-j", "2", "-o", "out", "in"});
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
