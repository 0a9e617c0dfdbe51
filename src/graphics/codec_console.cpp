#include "codec_console.h"

#include <QLoggingCategory>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <tiffio.h>
#include <unistd.h>

namespace stampora {
namespace {

// Lines that a library writes to stderr on its own.
constexpr std::string_view kChatter[] = {"libpng error: ", "libpng warning: "};

bool IsChatter(std::string_view line)
{
    for (std::string_view prefix : kChatter) {
        if (line.substr(0, prefix.size()) == prefix)
            return true;
    }
    return false;
}

// True while text, not yet a whole line, may still turn out to be chatter.
bool MayBeChatter(std::string_view text)
{
    for (std::string_view prefix : kChatter) {
        const std::size_t n = std::min(text.size(), prefix.size());
        if (text.substr(0, n) == prefix.substr(0, n))
            return true;
    }
    return false;
}

void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // nowhere to report it
        }
        data += n;
        size -= std::size_t(n);
    }
}

// Set while this thread is inside ChatterFilter::Write. Whatever writes to stderr from in there
// (a crash report, a sanitizer's) must not wait for the lock this thread already holds.
thread_local bool tInFilter = false;

ssize_t FilterWrite(void* cookie, const char* data, std::size_t size)
{
    static_cast<ChatterFilter*>(cookie)->Write(data, size);
    return ssize_t(size);
}

QtMessageHandler gNextHandler = nullptr;

bool IsImageReaderMessage(const QMessageLogContext& context, const QString& message)
{
    const char* category = context.category ? context.category : "";
    return std::strncmp(category, "qt.gui.imageio", 14) == 0 ||
           std::strncmp(category, "qt.imageformats", 15) == 0 ||
           message.startsWith(QLatin1String("libpng ")) ||
           message.startsWith(QLatin1String("MNG error")) ||
           message.startsWith(QLatin1String("QImageReader")) ||
           message.startsWith(QLatin1String("QImageIOHandler"));
}

void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg && IsImageReaderMessage(context, message))
        return;
    if (gNextHandler)
        gNextHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

ChatterFilter::ChatterFilter(int fd)
    : FFd(fd)
{
}

void ChatterFilter::Write(const char* data, std::size_t size)
{
    if (tInFilter) {
        WriteAll(FFd, data, size);
        return;
    }
    tInFilter = true;
    struct Leave {
        ~Leave() { tInFilter = false; }
    } leave;
    const std::lock_guard<std::mutex> lock(FMutex);
    try {
        FPending.append(data, size);
    } catch (const std::bad_alloc&) {
        // No memory to hold a line back: better chatter than lose a line of our own.
        WriteAll(FFd, FPending.data(), FPending.size());
        WriteAll(FFd, data, size);
        FPending.clear();
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = FPending.find('\n', start);
        if (end == std::string::npos)
            break;
        const std::string_view line(FPending.data() + start, end + 1 - start);
        if (!IsChatter(line))
            WriteAll(FFd, line.data(), line.size());
        start = end + 1;
    }
    FPending.erase(0, start);
    // A line redrawn in place (the progress bar) has no end: it goes out as soon as it cannot be
    // chatter. A long unended one goes out too, rather than being held.
    if (!FPending.empty() && (!MayBeChatter(FPending) || FPending.size() > 4096)) {
        WriteAll(FFd, FPending.data(), FPending.size());
        FPending.clear();
    }
}

void QuietImageLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

void FilterImageLibraryChatter()
{
    QuietImageLibraries();
    static ChatterFilter filter(STDERR_FILENO);
    cookie_io_functions_t functions{};
    functions.write = &FilterWrite;
    if (FILE* stream = fopencookie(&filter, "w", functions)) {
        std::setvbuf(stream, nullptr, _IONBF, 0);
        std::fflush(stderr);
        stderr = stream; // read by every library at each call: the C library allows setting it
    }
    gNextHandler = qInstallMessageHandler(&FilterQtMessage);
}

} // namespace stampora
