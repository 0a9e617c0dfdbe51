// stampora-batch: the headless batch command. Everything but main() lives here, so that the
// tests drive the command as a user does, argument by argument, and read what it prints.
//
// Thread affinity: main thread; a QGuiApplication must exist (text needs fonts).
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class TkxLook;

// Exit statuses.
inline constexpr int kBatchExitOk = 0;          // every picture written
inline constexpr int kBatchExitFailures = 1;    // some pictures failed (each named on stderr)
inline constexpr int kBatchExitUsage = 2;       // bad usage, or a look file that cannot be read
inline constexpr int kBatchExitCancelled = 130; // interrupted (Ctrl-C): the usual 128 + SIGINT

struct TkxBatchConsole {
    QTextStream& Out; // --help, --version, --describe
    QTextStream& Err; // failures, warnings, progress and the summary
    // Err is a terminal: a progress bar is drawn there unless --quiet is given.
    bool Terminal = false;
};

// Runs the command. arguments[0] is the program name, as in QCoreApplication::arguments().
int RunBatchCommand(const QStringList& arguments, TkxBatchConsole& console);

// The look in readable form: every style (on or off, and its settings) and every watermark
// (its kind and settings), one per line.
QString DescribeLook(const TkxLook& look);

// The pictures of the inputs: files as given; folders give their pictures as
// ListFolderPictures takes them (folder_listing.h), not recursively. Inputs that do not exist
// are kept, so that the run names them. Problems lists, as "<path>: <reason>", each entry of a
// folder that is named like a picture but cannot be taken, and each folder that cannot be read.
struct TkxBatchInputs {
    QStringList Files;
    QStringList Problems;
};
TkxBatchInputs ExpandBatchInputs(const QStringList& inputs);
