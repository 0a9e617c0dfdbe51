// What the window keeps between runs, without the window: the look in use and the picture list
// with each picture's turn, flip and crop, as two files in the session folder:
//   session.wmks            the look, an ordinary look file (it loads like any other);
//   session-pictures.json   the picture list and the look file the user last loaded or saved.
// The list is JSON: {"format": "stampora-session", "version": 1, "look-file": path,
// "look-digest": hex SHA-256 of the look as it was loaded from or saved to that file,
// "selected": index, "pictures": [{"file": path, "subfolder": "sub/dir", "angle": 90,
// "flip": false, "crop": [left, top, right, bottom], "crop-enabled": true}, ...]}. A name that is
// not UTF-8 (file_system.h) goes as "file-bytes", its bytes in base64, instead of "file".
//
// Both files are written through a temporary that is renamed into place (ReplaceFile), so each
// holds the old content or the whole new one, never a part. Reading is defensive: the files
// come from disk and may be damaged or made by hand. Each file is read only when it is a regular
// one of a bounded size; a look that does not load completely, a list that is not the JSON above
// or a newer version of it is refused as a whole with the reason; inside a good list, a picture
// record that makes no sense (no name, a turn that is not a quarter, a crop that is no
// rectangle, a subfolder that climbs out of the destination) is dropped or loses that field.
//
// Thread affinity: none; the functions keep no state.
#pragma once

#include "status.h"
#include "types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct TkxSessionPicture {
    QString File;
    QString SubFolder; // relative, never climbing out ("" for none)
    int Angle = 0;     // 0, 90, 180 or 270
    bool Flip = false;
    bool CropEnabled = false;
    TkxRect CropRect; // zero width: not set
};

struct TkxSession {
    QByteArray Look;       // the bytes of a look file; empty: none kept
    QString LookFile;      // the look file the user last loaded or saved; empty: none
    QByteArray LookDigest; // SHA-256 of the look as it was then (LookDigestOf)
    int Selected = -1;     // index into Pictures
    std::vector<TkxSessionPicture> Pictures;
};

// How reading a session went: each part is taken on its own, so a damaged list does not cost the
// look and the other way round.
struct TkxSessionReadResult {
    bool HasLook = false;
    bool HasPictures = false;
    QStringList Problems; // each names the file and the reason
};

// The folder the program keeps its state in (the session, the looks "Copy as command" saves):
// $XDG_STATE_HOME/stampora, or ~/.local/state/stampora when it is not set (or not absolute).
QString DefaultSessionFolder();
QString SessionLookPath(const QString& folder);
QString SessionListPath(const QString& folder);

// The digest kept beside a linked look file, to tell later whether the look has changed.
QByteArray LookDigestOf(const QByteArray& lookBytes);

// The list file's bytes for a session (everything but the look).
QByteArray SessionListBytes(const TkxSession& session);
// Reads list bytes into session (its look is left alone); failed with the reason (without the
// file's name) when they are not a list this program can read.
TkxStatus ParseSessionList(const QByteArray& bytes, TkxSession& session);

// Writes the look, then the list, into folder (made when missing). Failed with the reason naming
// the file when a part could not be written; what was there before that part stays whole.
TkxStatus WriteSession(const QString& folder, const TkxSession& session);
// Reads what folder holds. Missing files are no problem (a first start); a damaged one is left
// out with a problem saying why.
TkxSessionReadResult ReadSession(const QString& folder, TkxSession& session);

// Whether path names an existing regular file (a picture that is still there).
bool SessionFileExists(const QString& path);
