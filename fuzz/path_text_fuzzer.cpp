// Any bytes through the path text reader (as UTF-8 and as Latin-1), the path's binary form and
// the colour text reader. Besides the sanitizers' findings it checks the readers' promises:
// every point the text reader adds is finite, the bounds of a path with points have a positive
// size, the binary form round-trips exactly, a rejected binary leaves the path empty, and a
// colour's text form reads back as the same colour.
#include "color.h"
#include "path.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "path_text_fuzzer: %s\n", what);
    std::abort();
}

void CheckText(const QString& text)
{
    TkxPathData path;
    path.SetData(text);
    // Each entry costs at least one character, an arc at most 12 entries for 7 numbers.
    if (path.Entries.size() > 2 * text.size() + 16)
        Fail("more entries than the text justifies");
    bool anyPoint = false;
    for (const TkxPathEntry& e : path.Entries) {
        if (e.Kind < kxPathMoveTo || e.Kind > kxPathClose)
            Fail("bad kind from text");
        if (!std::isfinite(e.Point.X) || !std::isfinite(e.Point.Y))
            Fail("non-finite point from text");
        anyPoint = anyPoint || e.Kind != kxPathClose;
    }
    const TkxRect r = path.Bounds();
    if (anyPoint && !(r.Width() > 0 && r.Height() > 0))
        Fail("bounds without a positive size");
    if (!anyPoint && !(r == TkxRect{}))
        Fail("bounds of a path without points");

    const QByteArray bytes = path.SaveBinary();
    if (bytes.isEmpty() != path.IsEmpty())
        Fail("binary form of a non-empty path is empty");
    TkxPathData back;
    back.MoveTo({1, 1});
    if (!back.LoadBinary(bytes))
        Fail("own binary form rejected");
    if (!(back == path))
        Fail("binary round trip changed the path");

    const TkxColor color = StringToColor(text);
    if (StringToColor(ColorToString(color)) != color)
        Fail("colour text round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const char* chars = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);

    CheckText(QString::fromUtf8(chars, length));
    CheckText(QString::fromLatin1(chars, length));

    TkxPathData path;
    path.MoveTo({1, 1});
    const QByteArray raw(chars, length);
    if (path.LoadBinary(raw)) {
        for (const TkxPathEntry& e : path.Entries)
            if (e.Kind < kxPathMoveTo || e.Kind > kxPathClose || !std::isfinite(e.Point.X) ||
                !std::isfinite(e.Point.Y))
                Fail("LoadBinary accepted a bad entry");
        path.Bounds();
        // Re-saving gives the same bytes for the current layout (and for an empty path).
        const QByteArray again = path.SaveBinary();
        TkxPathData back;
        if (!back.LoadBinary(again) || !(back == path))
            Fail("re-saved binary does not read back");
    } else if (!path.IsEmpty()) {
        Fail("rejected binary left entries");
    }
    return 0;
}
