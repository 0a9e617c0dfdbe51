// The pictures of a folder, as the window and the command take them: one rule for both, so that
// "the folder's pictures" and their index numbers are the same wherever a folder is added.
//
// A picture is an entry whose name carries one of the codec's extensions (any letter case) and
// does not start with "." (hidden files are the system's or another program's: resource forks,
// thumbnails, half-copied files). Names are taken as the bytes they are (file_system.h).
//
// Thread affinity: any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct TkxFolderPictures {
    // The pictures, by name (letter case ignored, then exactly).
    QStringList Files;
    // With recursive listing: the folder of each file relative to the one listed ("" at its top).
    QStringList SubFolders;
    // Entries named like pictures that cannot be taken, each as "<path>: <reason>": a link that
    // points nowhere or round in circles, a file that cannot be read, a FIFO or a folder.
    QStringList Problems;
    // Why the folder itself cannot be listed ("<folder>: <reason>"); the rest is empty then.
    QString Error;
};

// With recursive, the pictures of its subfolders follow those of the folder, each subfolder
// (by name, hidden ones left out) walked the same way; links to folders are not followed, so
// that a tree that loops is walked once. SubFolders then holds, beside each file, the folder it
// was found in relative to folder ("" for folder itself, "trip/day 1"). stop, when given, is
// asked before each entry: once it answers true the listing ends, incomplete.
TkxFolderPictures ListFolderPictures(const QString& folder, bool recursive = false,
                                     const std::function<bool()>& stop = {});

// Whether a file name carries one of the codec's picture extensions, in any letter case.
bool HasPictureExtension(const QString& fileName);
