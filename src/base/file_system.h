// File system access shared by every layer: file names as the bytes they are, and the system's
// own words for what went wrong.
//
// Thread affinity: none; the functions keep no state.
#pragma once

#include <QByteArray>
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

// The system's words for an errno value: "No space left on device".
QString SystemReason(int code);

} // namespace stampora
