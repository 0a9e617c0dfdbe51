// The names of a batch's outputs: the folder, the base made from the naming scheme, the prefix,
// suffix and extension, the numbered alternatives of a taken name, and the names a run has
// given out (claimed in input order, so that a name never depends on the timing of a run).
//
// Thread affinity: the naming functions are free of state and may be called from any thread;
// TkxOutputNames is thread-safe.
#pragma once

#include "batch_options.h"
#include "status.h"

#include <QDateTime>
#include <QString>

#include <mutex>
#include <set>

// A folder name as outputs are joined to it: with a trailing "/" (an empty name stays empty).
QString WithTrailingSlash(const QString& folder);

// The folder a source's output goes into, with its trailing "/": DestFolder, or with SameFolder
// the source's own folder.
QString OutputFolder(const TkxBatchOptions& options, const QString& sourceFile);

// The base of an output name. Original Name: the file name without its folder and without
// everything from its last "." (a name without a "." stays whole). Image Index: index in
// decimal. Date: modified (the file's last modification) in the pattern, with every double
// quote, apostrophe, comma, "/" and "\" turned into "-".
QString OutputBaseName(TkxNaming naming, const QString& sourceFile, int index,
                       const QString& dateFormat, const QDateTime& modified);

// An output's name in its parts. A name longer than the file system takes (255 bytes), as its
// first choice or as a numbered alternative, gives way in its base alone: prefix, suffix, counter
// and extension stay whole, and a short hash of the whole base ("~" and 8 hex digits) goes where
// the base was cut, so that bases cut to the same bytes keep names of their own, the same in
// every run. Only when prefix and suffix leave no room for that do they give way too (the
// prefix's end first). Lengths are counted in the bytes the names are written with (file_system.h)
// and cuts fall between characters.
struct TkxOutputName {
    QString Folder; // with its trailing "/"; "" for none
    QString Prefix;
    QString Base;
    QString Suffix;
    QString Extension; // with its "."; "" for none

    // The name (n = 0) or its n-th alternative: "-n" before the extension ("a.jpg", 2 ->
    // "a-2.jpg"), fitted into the file system's limit.
    QString Path(int n = 0) const;
    // A name given whole: everything of its file name before the last "." is the base.
    static TkxOutputName FromPath(const QString& path);
};

// The output name of a source: folder (with subFolder under it), prefix, base, suffix and
// extension (the date is read from the source file, and what a template asks for from the
// picture).
TkxOutputName OutputName(const TkxBatchOptions& options, const QString& sourceFile, int index,
                         const QString& subFolder = {});

// The first choice of output name: OutputName(...).Path().
QString FirstOutputName(const TkxBatchOptions& options, const QString& sourceFile, int index,
                        const QString& subFolder = {});

// The n-th alternative to a name given whole (n >= 1): TkxOutputName::FromPath(firstName).Path(n).
QString NumberedOutputName(const QString& firstName, int n);

// The names a run has given out. A name is free when nothing in its folder has it (a file, a
// folder, a link, even one that points nowhere) and the run has not given it out before; a
// name given out stays given until the run ends, whether its picture is written or not.
// Thread-safe.
class TkxOutputNames {
public:
    // The first free one of the name and its "-1", "-2"... alternatives, now given out; or why
    // there is none.
    TkxResult<QString> Claim(const TkxOutputName& name);
    TkxResult<QString> Claim(const QString& firstName)
    {
        return Claim(TkxOutputName::FromPath(firstName));
    }
    // The first of the name and its alternatives that the run has not given out, now given
    // out, without looking at the disk: the names another share of the same list (--shard)
    // takes, so that this share names its own pictures as one run of the whole list would.
    QString ClaimUnseen(const TkxOutputName& name);

private:
    std::mutex FLock;
    std::set<QString> FClaimed;
};
