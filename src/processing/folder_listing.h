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

struct TkxFolderPictures {
    // The pictures, by name (letter case ignored, then exactly).
    QStringList Files;
    // Entries named like pictures that cannot be taken, each as "<path>: <reason>": a link that
    // points nowhere or round in circles, a file that cannot be read, a FIFO or a folder.
    QStringList Problems;
    // Why the folder itself cannot be listed ("<folder>: <reason>"); the rest is empty then.
    QString Error;
};

TkxFolderPictures ListFolderPictures(const QString& folder);

// Whether a file name carries one of the codec's picture extensions, in any letter case.
bool HasPictureExtension(const QString& fileName);
