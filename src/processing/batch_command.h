// The stampora-batch command line that does what a generation run of the window does: the same
// pictures (a folder when the list is exactly that folder's pictures), the same options and the
// same look, so that a user learns the command from the window and can run it again in a script.
//
// Thread affinity: any thread (the pictures' folders are listed); TurnedInWindow: the thread
// that owns the entry.
#pragma once

#include "batch_options.h"
#include "batch_run.h"

#include <QString>
#include <QStringList>

#include <vector>

class TkxLook;
class TkxPictureEntry;

// A word as a POSIX shell reads it back exactly: as it stands when it holds only letters,
// digits and _@%+=:,./- (and is not empty), else in single quotes, each ' written as '\''.
// Nothing inside single quotes is expanded, so no name can run anything.
QString ShellQuote(const QString& word);

struct TkxBatchCommand {
    // The arguments after the program's name: the options, "--", then the inputs.
    QStringList Arguments;
    // What the command cannot carry of the window's run, one sentence each (turns and crops
    // given in the window, subfolders that a list of files cannot keep).
    QStringList Notes;

    // "stampora-batch" and the arguments, each quoted for a shell, on one line.
    QString Line() const;
};

// The command for a run of the window with these options over these pictures (in list order,
// each with its subfolder) and the look saved as lookFile (empty: the untouched look, which
// needs no file); adjusted pictures of them were turned, flipped or cropped in the window, which
// the command cannot carry (a note says so). Options that say what the default says, or that
// the format does not use, are left out. A relative destination is made absolute, as the
// window's run takes it from the program's working folder.
TkxBatchCommand MakeBatchCommand(const TkxBatchOptions& options,
                                 const std::vector<TkxBatchPicture>& pictures,
                                 const QString& lookFile, int adjusted = 0);

// Whether the window's entry is turned, flipped or cropped otherwise than its file says (as its
// EXIF orientation, read when the entry was made, turns it).
bool TurnedInWindow(const TkxPictureEntry& entry);

// Where the look of a command is: the file the look was loaded from or saved to when that file
// still holds exactly this look; none when it is the untouched look; otherwise a copy saved in
// stateFolder under a name made from its content ("look-<12 hex digits>.wmks"), written whole
// or not at all and shared by every command of the same look.
struct TkxCommandLook {
    QString File;       // empty: the untouched look
    bool Saved = false; // File was written (or found) in stateFolder for this command
    QString Error;      // why the look could not be saved; File is empty then
};
TkxCommandLook CommandLookFile(const TkxLook& look, const QString& knownFile,
                               const QString& stateFolder);
