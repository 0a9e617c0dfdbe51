// File system access shared by every layer: file names as the bytes they are, and the system's
// own words for what went wrong.
//
// Thread affinity: none; the functions keep no state.
#pragma once

#include "status.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace stampora {

// A file name on Linux is bytes, and nothing makes them UTF-8: a camera card written on another
// system, an old archive. Such a name is decoded without loss: valid UTF-8 as it reads, and each
// byte of an invalid sequence as a lone low surrogate (U+DC80 … U+DCFF), which no valid UTF-8
// decodes to, so that EncodeFileName gives the very same bytes back. Shown to a user, those
// characters read as replacement marks. Every call that hands a name to the system goes through
// EncodeFileName; Qt's own file classes see only the names Qt itself can encode.
QString DecodeFileName(const QByteArray& bytes);
QByteArray EncodeFileName(const QString& name);

// Whether a name holds bytes that are not UTF-8 (and so cannot go through Qt's file classes).
bool HasUndecodableBytes(const QString& name);

// A text as it may be shown on a terminal or in a window: file names, look files and library
// reasons come from outside, and a control character in them would retitle or clear the
// terminal, a bidirectional override would show a name reversed. Control characters (C0, DEL,
// C1, line breaks included) and the bidirectional controls are written as "\x1b" or "\u202e"; the
// bytes of a name that are not UTF-8 as "\xe9" (rather than a replacement mark, so that the
// user can tell which name it is). Everything else stays as it is. keepLineBreaks keeps "\n"
// for a message of several lines (a window's message box).
QString PrintableText(const QString& text, bool keepLineBreaks = false);

// The system's words for an errno value: "No space left on device".
QString SystemReason(int code);

// What a file that is not a regular one is, for messages: "not a regular file (a FIFO)", "(a
// folder)", "(a device)", "(a socket)".
QString NotRegularReason(unsigned mode);

// A regular file opened for reading: its descriptor, which the caller closes, and its size.
struct RegularFile {
    int Fd = -1;
    qint64 Size = 0;
};

// Opens a regular file for reading (close-on-exec, blocking reads); anything else is refused
// without ever being opened or waited on: a FIFO or a device would hold the program forever.
// Fails with NotRegularReason's words for such a file, and with the system's reason ("No such
// file or directory") put into systemWording's %1 otherwise: a caller that adds its own words
// ("cannot open the file (%1)") adds them to the system's reason alone.
TkxResult<RegularFile> OpenRegularFile(const QString& path,
                                       const QString& systemWording = QStringLiteral("%1"));

// The whole of a regular file of at most maxBytes; failed with the reason for anything else
// (also a file that grows past the limit while it is read).
TkxResult<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// The file's last modification time (the link's target for a link), or an invalid one when it
// cannot be read.
QDateTime FileModified(const QString& path);

// Creates a folder and its missing parents (as mkdir -p). Failed with the system's reason when a
// part cannot be made: "Permission denied", "Not a directory", "Read-only file system".
TkxStatus MakeFolders(const QString& folder);

} // namespace stampora
