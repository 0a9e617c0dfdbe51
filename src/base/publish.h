// Publishing a file: its whole content under its name at once, never a name with part of it.
// A new file never replaces anything (PublishFile); a replaced one is swapped in whole
// (ReplaceFile). Both write beside the name first, unnamed where the file system can, and the
// temporaries a killed process leaves are swept away by the next writer into the folder.
//
// Thread affinity: any thread; the functions keep no state.
#pragma once

#include "status.h"

#include <QByteArray>
#include <QString>

// What publishing a file did, when it could be done; a failure is its result's reason, and then
// nothing was written.
enum class TkxPublishResult {
    Written,   // the file holds the bytes under its name
    NameTaken, // something has the name (another program took it): nothing was written
};

// Writes bytes as the file path, replacing what has the name: the bytes go into a temporary file
// in the folder that is renamed over the name once complete, so that the name always holds
// either the old file or the whole new one. The temporary is unnamed while it is written where
// the file system can, and carries a name of ours only for the moment of the rename (or the
// whole time, where the file system has no unnamed files): a run killed in that moment leaves
// it, and the next run into the folder removes it (RemoveStaleTemporaries). Never used for a
// name that a source of the run has. Written, or why not.
TkxResult<TkxPublishResult> ReplaceFile(const QString& path, const QByteArray& bytes);

// Writes bytes as the file path without ever replacing anything. The bytes go into an unnamed
// file in the folder, linked to its name only once complete (a temporary file of ours, where the
// file system has no unnamed files), so that the name never appears with partial content, even
// when the process is killed. Written or NameTaken, or why not.
TkxResult<TkxPublishResult> PublishFile(const QString& path, const QByteArray& bytes);

// Removes from a folder the temporary files that ReplaceFile and PublishFile left behind when
// their process was killed: hidden files of a name only they make (".stampora-" and 12 letters
// and digits, ".part"). A temporary is held by a lock for as long as its writer has it open, on
// this machine or another one sharing the folder, and only one whose lock can be taken (and that
// is still the file of that name) is removed; nothing else is touched. Where the file system
// has no locks nothing is removed. Any thread.
void RemoveStaleTemporaries(const QString& folder);
