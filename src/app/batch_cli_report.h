// What the command reports while it runs: the progress line on the terminal and the report of
// --report, a line of JSON per picture. Internal to the command's files.
//
// Thread affinity: main thread.
#pragma once

#include "batch_run.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace batch_cli {

// One line on the terminal, redrawn in place; messages are printed above it.
class ProgressLine {
public:
    ProgressLine(QTextStream& err, bool enabled)
        : FErr(err)
        , FEnabled(enabled)
    {
    }

    void Draw(int done, int total);
    void Print(const QString& line);
    void Clear();

private:
    QTextStream& FErr;
    bool FEnabled;
    bool FShown = false;
};

// The status of a result as reports name it.
QString StatusName(TkxBatchResult::Status status);

// A planned picture as --dry-run lists it: "photo.jpg -> out/photo.jpg" and what happens there,
// or why nothing can be written; and the status the report gives it.
struct PlanLine {
    QString Text;
    QString Status;
};
PlanLine PlanLineOf(const TkxBatchResult& planned);

// Where --report goes. A file is an output like the pictures: it never replaces what has its
// name (unless the run overwrites, and never a source of the run) and appears under its name
// only whole, when the run ends. Standard output, a pipe or a device is written line by line as
// the pictures end. A report that cannot be written never stops the pictures: it is said once,
// and the run ends with 1.
class RunReport {
public:
    // Checks that the report can be made: empty, or the reason it cannot (the command then ends
    // before any picture is touched). sources: the files the run reads, never replaced;
    // destination: the folder the run will create when it is not there yet (empty for a dry
    // run), which may hold the report.
    QString Open(const QString& name, QTextStream& out, bool overwrite, const QStringList& sources,
                 const QString& destination);

    ~RunReport();

    // Adds a picture's line. The first line that cannot be written gives a warning to say
    // (once); otherwise the result is empty.
    [[nodiscard]] QString Add(const TkxBatchResult& result, const QString& status);

    // Publishes a file report. False when the report, or a line of it, could not be written
    // (said on err).
    bool Finish(QTextStream& err);

private:
    enum class Kind { None, Out, Stream, File };

    QString Cannot(const QString& reason) const;
    QString OpenStream(const QByteArray& path);
    bool WriteAll(const QByteArray& bytes) const;
    QString Failed(const QString& reason);

    Kind FKind = Kind::None;
    QString FName;
    QTextStream* FOut = nullptr;
    int FFd = -1;
    bool FReplace = false;
    QByteArray FLines;
    QString FFailure;
};

} // namespace batch_cli
