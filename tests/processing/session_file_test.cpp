// The session files: what the window keeps between runs comes back as it was written, a save
// that fails leaves what was there, and damaged or hand-made files are refused or cleaned, never
// trusted.
#include "file_system.h"
#include "look.h"
#include "session_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Builds a whole look with the default chain and returns its bytes, so a written session carries a
// look that reads back intact; the damaged-file case later halves these bytes.
QByteArray DefaultLook()
{
    TkxLook look;
    look.BuildDefaultChain();
    return look.Bytes();
}

// A picture record with only its file set; every other field keeps its default.
TkxSessionPicture Picture(const char* file)
{
    TkxSessionPicture picture;
    picture.File = QString::fromUtf8(file);
    return picture;
}

// A list with one picture record of the fields given.
QByteArray ListWith(const char* record)
{
    // Wraps one record in a version 1 header with selected 0. The newline and indentation inside
    // the raw string are plain JSON whitespace. A record that is kept leaves Selected at 0; one
    // that is dropped leaves it at -1.
    return QByteArray(R"({"format": "stampora-session", "version": 1, "selected": 0,
                          "pictures": [)") +
           record + "]}";
}

} // namespace

// A full round trip through SessionListBytes and ParseSessionList. The look's name has spaces and
// an ampersand, and the second picture sets every field away from its default.
TEST(SessionFile, ListComesBackAsWritten)
{
    TkxSession session;
    session.LookFile = QStringLiteral("/looks/mine & yours.wmks");
    session.LookDigest = LookDigestOf("look");
    // Index 1 selects the second picture, so a reader that drops or reorders pictures would change
    // it.
    session.Selected = 1;
    TkxSessionPicture plain;
    plain.File = QStringLiteral("/photos/a.jpg");
    TkxSessionPicture turned;
    // A name from another system's card: its bytes are not UTF-8.
    turned.File = stampora::DecodeFileName(QByteArray("/photos/caf\xe9 \xe2\x82\xac.jpg"));
    turned.SubFolder = QStringLiteral("2024/summer");
    turned.Angle = 270;
    turned.Flip = true;
    turned.CropEnabled = true;
    // The right edge is fractional (110.5), which checks that crop edges are not rounded to whole
    // numbers.
    turned.CropRect = TkxRect{10, 20, 110.5f, 220};
    session.Pictures = {plain, turned};

    TkxSession read;
    const TkxStatus parsed = ParseSessionList(SessionListBytes(session), read);
    ASSERT_TRUE(parsed) << parsed.Reason().toStdString();
    EXPECT_EQ(read.LookFile, session.LookFile);
    EXPECT_EQ(read.LookDigest, session.LookDigest);
    EXPECT_EQ(read.Selected, 1);
    ASSERT_EQ(read.Pictures.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const TkxSessionPicture& a = session.Pictures[i];
        const TkxSessionPicture& b = read.Pictures[i];
        // Names are compared as the bytes EncodeFileName gives, so the non-UTF-8 name is checked
        // byte for byte rather than as decoded text.
        EXPECT_EQ(stampora::EncodeFileName(b.File), stampora::EncodeFileName(a.File));
        EXPECT_EQ(b.SubFolder, a.SubFolder);
        EXPECT_EQ(b.Angle, a.Angle);
        EXPECT_EQ(b.Flip, a.Flip);
        EXPECT_EQ(b.CropEnabled, a.CropEnabled);
        EXPECT_EQ(b.CropRect, a.CropRect);
    }
}

// Each input must be refused outright. The cut-short case is the first 60 bytes of a valid list,
// so it ends inside the header. The last case nests 100000 arrays.
TEST(SessionFile, ListsThatAreNotOursAreRefused)
{
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", ""},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"cut short", ListWith(R"({"file": "/a.jpg"})").left(60)},
        {"an array", "[1, 2, 3]"},
        {"another format", R"({"format": "other", "version": 1})"},
        {"no version", R"({"format": "stampora-session"})"},
        {"a later version", R"({"format": "stampora-session", "version": 2})"},
        {"nested deeper than any list", QByteArray(100000, '[')},
    };
    // Every refusal must carry a reason and leave Pictures empty, so a refused list never partly
    // fills the session.
    for (const auto& c : cases) {
        TkxSession session;
        const TkxStatus parsed = ParseSessionList(c.Bytes, session);
        EXPECT_FALSE(parsed) << c.Name;
        EXPECT_FALSE(parsed.Reason().isEmpty()) << c.Name;
        EXPECT_TRUE(session.Pictures.empty()) << c.Name;
    }
}

// Here the list itself is accepted. A record with no usable absolute name is dropped. A bad angle,
// crop or subfolder is reset to 0, no crop, or empty, while the picture is kept. For example,
// "x/./y/" becomes "x/y", and "x/../../etc" climbs above its root, so it is emptied.
TEST(SessionFile, RecordsThatMakeNoSenseAreCleaned)
{
    const struct {
        const char* Name;
        const char* Record;
        bool Kept;
        int Angle;
        QString SubFolder;
        bool Cropped;
    } cases[] = {
        {"whole", R"({"file": "/a.jpg", "angle": 90, "crop": [1, 2, 3, 4]})", true, 90, "", true},
        {"no name", R"({"angle": 90})", false, 0, "", false},
        {"a relative name", R"({"file": "a.jpg"})", false, 0, "", false},
        {"a name that is a number", R"({"file": 7})", false, 0, "", false},
        {"bytes that are no base64", R"({"file-bytes": "***"})", false, 0, "", false},
        {"a turn that is no quarter", R"({"file": "/a.jpg", "angle": 45})", true, 0, "", false},
        {"a turn that is text", R"({"file": "/a.jpg", "angle": "90"})", true, 0, "", false},
        {"a crop turned inside out", R"({"file": "/a.jpg", "crop": [5, 5, 1, 1]})", true, 0, "",
         false},
        {"a crop of three", R"({"file": "/a.jpg", "crop": [0, 0, 1]})", true, 0, "", false},
        {"a crop off the picture", R"({"file": "/a.jpg", "crop": [-5, 0, 1, 1]})", true, 0, "",
         false},
        {"a crop of text", R"({"file": "/a.jpg", "crop": ["a", 0, 1, 1]})", true, 0, "", false},
        {"a subfolder", R"({"file": "/a.jpg", "subfolder": "x/./y/"})", true, 0, "x/y", false},
        {"a subfolder climbing out", R"({"file": "/a.jpg", "subfolder": "x/../../etc"})", true, 0,
         "", false},
        {"an absolute subfolder", R"({"file": "/a.jpg", "subfolder": "/etc"})", true, 0, "", false},
    };
    for (const auto& c : cases) {
        TkxSession session;
        ASSERT_TRUE(ParseSessionList(ListWith(c.Record), session)) << c.Name;
        ASSERT_EQ(session.Pictures.size(), c.Kept ? 1u : 0u) << c.Name;
        // With the only record dropped, nothing is left to select, so Selected falls to -1.
        EXPECT_EQ(session.Selected, c.Kept ? 0 : -1) << c.Name;
        if (!c.Kept)
            continue;
        const TkxSessionPicture& picture = session.Pictures[0];
        EXPECT_EQ(picture.Angle, c.Angle) << c.Name;
        EXPECT_EQ(picture.SubFolder, c.SubFolder) << c.Name;
        // A reset crop is seen as one of zero width; the whole record's [1, 2, 3, 4] has width 2.
        EXPECT_EQ(picture.CropRect.Width() > 0, c.Cropped) << c.Name;
    }
}

TEST(SessionFile, AFailedSaveLeavesWhatWasThereAndNothingElse)
{
    TempFolder temp;
    // A folder two levels deep that does not exist yet, so the first WriteSession must create it.
    const QString folder = temp.Path(QStringLiteral("state/stampora"));
    TkxSession first;
    first.Look = DefaultLook();
    first.Pictures.push_back(Picture("/photos/a.jpg"));
    const TkxStatus written = WriteSession(folder, first);
    ASSERT_TRUE(written) << written.Reason().toStdString();
    const QByteArray list = ReadFileBytes(SessionListPath(folder));
    ASSERT_FALSE(list.isEmpty());

    // The look's name is taken by a folder with something in it: nothing can be renamed over it.
    ASSERT_TRUE(QFile::remove(SessionLookPath(folder)));
    // A non-empty folder now holds the look's name, so no rename can replace it and the second
    // save must fail.
    ASSERT_TRUE(QDir().mkpath(SessionLookPath(folder) + QStringLiteral("/inside")));
    TkxSession second = first;
    second.Pictures.push_back(Picture("/photos/b.jpg"));
    const TkxStatus blocked = WriteSession(folder, second);
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(blocked.Reason().contains(SessionLookPath(folder)))
        << blocked.Reason().toStdString();
    // The list must be the first save's bytes, even though only the look was blocked. The exact
    // two-entry listing shows that no temporary file was left behind.
    EXPECT_EQ(ReadFileBytes(SessionListPath(folder)), list);
    // No temporary is left beside them.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({QStringLiteral("session-pictures.json"), QStringLiteral("session.wmks")}));

    // A folder that cannot be made at all.
    ASSERT_TRUE(WriteFileBytes(temp.Path(QStringLiteral("file")), "x"));
    // The parent "file" is a regular file, so no folder can be made beneath it.
    const TkxStatus unmade = WriteSession(temp.Path(QStringLiteral("file/stampora")), second);
    EXPECT_FALSE(unmade);
    EXPECT_FALSE(unmade.Reason().isEmpty());
}

TEST(SessionFile, DamagedFilesAreLeftOutEachOnItsOwn)
{
    TempFolder temp;
    const QString folder = temp.Root();
    TkxSession good;
    good.Look = DefaultLook();
    good.LookFile = QStringLiteral("/looks/mine.wmks");
    // The digest of the very look written, tying LookFile to these bytes; the cut-look case shows
    // that LookFile is dropped along with a look that fails to read.
    good.LookDigest = LookDigestOf(good.Look);
    good.Pictures.push_back(Picture("/photos/a.jpg"));
    const TkxStatus written = WriteSession(folder, good);
    ASSERT_TRUE(written) << written.Reason().toStdString();

    {
        TkxSession read;
        const TkxSessionReadResult result = ReadSession(folder, read);
        EXPECT_TRUE(result.HasLook);
        EXPECT_TRUE(result.HasPictures);
        EXPECT_TRUE(result.Problems.isEmpty());
        EXPECT_EQ(read.Look, good.Look);
        EXPECT_EQ(read.LookFile, good.LookFile);
    }
    {
        // A look cut short: left out, and the link made for it with it; the pictures stay.
        ASSERT_TRUE(WriteFileBytes(SessionLookPath(folder), good.Look.left(good.Look.size() / 2)));
        TkxSession read;
        const TkxSessionReadResult result = ReadSession(folder, read);
        EXPECT_FALSE(result.HasLook);
        EXPECT_TRUE(read.LookFile.isEmpty());
        EXPECT_TRUE(result.HasPictures);
        ASSERT_EQ(result.Problems.size(), 1);
        EXPECT_TRUE(result.Problems[0].contains(SessionLookPath(folder)));
    }
    {
        // A FIFO in the list's place is refused without being opened (it would never end).
        ASSERT_TRUE(QFile::remove(SessionListPath(folder)));
        // A FIFO at the list's path: opening it for reading would block, so ReadSession must
        // refuse it from its file type.
        ASSERT_EQ(::mkfifo(stampora::EncodeFileName(SessionListPath(folder)).constData(), 0600), 0);
        TkxSession read;
        const TkxSessionReadResult result = ReadSession(folder, read);
        EXPECT_FALSE(result.HasPictures);
        // Two problems: the look file is still the cut one from the block above, and the list is
        // now the FIFO.
        EXPECT_EQ(result.Problems.size(), 2);
    }
    {
        // Nothing there: a first start, with nothing to say.
        TempFolder empty;
        TkxSession read;
        // A path that does not exist counts as a first start, not as a problem.
        const TkxSessionReadResult result = ReadSession(empty.Path(QStringLiteral("none")), read);
        EXPECT_FALSE(result.HasLook);
        EXPECT_FALSE(result.HasPictures);
        EXPECT_TRUE(result.Problems.isEmpty());
    }
}

TEST(SessionFile, FolderFollowsXdgStateHome)
{
    // The variable is saved and restored so that this test leaves the environment as it found it;
    // wasSet tells an empty value apart from an unset one.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/var/state-here");
    EXPECT_EQ(DefaultSessionFolder(), QStringLiteral("/var/state-here/stampora"));
    // Relative values do not count, as for every XDG folder.
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(DefaultSessionFolder(), QDir::homePath() + QStringLiteral("/.local/state/stampora"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DefaultSessionFolder(), QDir::homePath() + QStringLiteral("/.local/state/stampora"));
    // If the variable was unset at the start, it stays unset after qunsetenv above.
    if (wasSet)
        qputenv("XDG_STATE_HOME", saved);
}
