// The image libraries' own console output. The codec reports every failure and every partial
// decode itself, by file and reason (filter.h); the libraries under it also write their
// complaints straight to the terminal ("libpng error: Read Error", libtiff's "TIFFReadDirectory:
// ..."), where they only repeat ours, out of order and without a file name, and bury the report
// of a batch of thousands of pictures.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

namespace stampora {

// The stream behind the new stderr: whole lines that a library writes there on its own are
// dropped, every other byte goes on to fd unchanged. Any thread, any number of them at once:
// two workers decoding damaged pictures may each make a library write at the same moment, and
// the C library's lock on the stream is not one that every writer takes.
class ChatterFilter {
public:
    explicit ChatterFilter(int fd);
    ChatterFilter(const ChatterFilter&) = delete;
    ChatterFilter& operator=(const ChatterFilter&) = delete;

    void Write(const char* data, std::size_t size);

private:
    const int FFd;
    std::mutex FMutex;    // guards FPending
    std::string FPending; // the start of a line that may be chatter
};

// Gives libtiff no console to write to (its handlers are process-wide; Qt's TIFF reader keeps
// the default ones, which print). Any thread; the first call does it. The codec calls it before
// its first read.
void QuietImageLibraries();

// For main(), before anything is printed and before any other thread starts: stderr becomes a
// stream that drops the lines libpng writes there on its own (Qt's reader leaves it no handler
// for its errors), and a Qt message handler drops the image readers' messages. Every other line,
// our own messages and any crash report included, passes through unchanged.
void FilterImageLibraryChatter();

} // namespace stampora
