/*
 * Checks three text helpers for file names and messages. A name decoded from arbitrary bytes must
 * encode back to the very same bytes and report whether any of them were not UTF-8. System error
 * numbers must give the system's own wording. Outside text must be escaped for display, so that
 * control and direction characters show as visible codes.
 */
#include "file_system.h"

#include <gtest/gtest.h>

#include <cerrno>

using stampora::DecodeFileName;
using stampora::EncodeFileName;
using stampora::HasUndecodableBytes;

TEST(FileNames, AnyBytesComeBackAsTheyWere)
{
    const struct {
        const char* Name;
        QByteArray Bytes;
        bool Undecodable;
    } rows[] = {
        {"plain", "holiday.jpg", false},
        {"UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7.jpg", false},
        {"Latin-1", "caf\xE9.jpg", true},
        {"cut sequence", "a\xE2\x82.jpg", true},
        {"overlong slash", "a\xC0\xAF.jpg", true},
        {"encoded surrogate", "a\xED\xA0\x80.jpg", true},
        {"above U+10FFFF", "a\xF4\x90\x80\x80", true},
        {"escape after a 4-byte character", "\xF0\x9F\x93\xB7\xFF", true},
        {"every high byte",
         [] {
             // All 128 bytes from 0x80 to 0xFF in rising order, each appended as one char.
             QByteArray all;
             for (int b = 0x80; b <= 0xFF; ++b)
                 all += char(b);
             return all;
         }(),
         true},
    };
    for (const auto& row : rows) {
        const QString name = DecodeFileName(row.Bytes);
        EXPECT_EQ(EncodeFileName(name), row.Bytes) << row.Name;
        EXPECT_EQ(HasUndecodableBytes(name), row.Undecodable) << row.Name;
        // Only rows of valid UTF-8 must decode to the same text as ordinary UTF-8 decoding; the
        // other rows are held only to the byte round trip and the undecodable flag.
        if (!row.Undecodable) {
            EXPECT_EQ(name, QString::fromUtf8(row.Bytes)) << row.Name;
        }
    }
}

TEST(FileNames, SystemReasonsAreTheSystemsWords)
{
    EXPECT_EQ(stampora::SystemReason(ENOSPC), "No space left on device");
    EXPECT_EQ(stampora::SystemReason(ELOOP), "Too many levels of symbolic links");
}

TEST(FileNames, MessagesShowOutsideTextWithoutSteeringTheTerminal)
{
    const struct {
        const char* Name;
        QString Text;
        const char* Shown;
    } rows[] = {
        {"plain, accents and emoji kept", QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg"),
         "caf\xC3\xA9 \xF0\x9F\x93\xB7.jpg"},
        {"a terminal title and clear", QStringLiteral("\x1b]0;PWNED\x07\x1b[2J"),
         "\\x1b]0;PWNED\\x07\\x1b[2J"},
        {"line breaks and tabs", QStringLiteral("a\nb\rc\td"), "a\\x0ab\\x0dc\\x09d"},
        {"DEL and C1", QStringLiteral("a\x7f") + QChar(0x9b), "a\\x7f\\x9b"},
        {"a name shown reversed", QStringLiteral("photo") + QChar(0x202E) + "gpj.exe",
         "photo\\u202egpj.exe"},
        {"isolates and marks",
         QString(QChar(0x2066)) + QChar(0x200F) + QChar(0x061C) + QChar(0x2069),
         "\\u2066\\u200f\\u061c\\u2069"},
        {"bytes that are not UTF-8", DecodeFileName("caf\xE9.jpg"), "caf\\xe9.jpg"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(stampora::PrintableText(row.Text), QString::fromUtf8(row.Shown)) << row.Name;
    // With the second argument true, line breaks are kept as they are, but the escape character is
    // still shown as \x1b.
    EXPECT_EQ(stampora::PrintableText(QStringLiteral("one\ntwo\x1b"), true), "one\ntwo\\x1b");
}
