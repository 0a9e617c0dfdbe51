// Opening picture files, recognising their format from the first bytes, and checking from
// their structure whether the picture data is all there. Internal to the codec.
//
// Every place the codec opens a picture goes through PictureFile::Open, so that nothing it is
// given (a FIFO, a device, a folder named like a picture) can block a run or be read without
// end. The structure checks read headers and lengths only, never the pixel data.
//
// Thread affinity: any thread; one object by one thread at a time.
#pragma once

#include "file_system.h"
#include "picture_kind.h"

#include <QIODevice>
#include <QSize>
#include <QString>

#include <cstdint>

namespace stampora {

// A regular file opened for reading, as a random-access device for the decoders. Its size is
// taken once, when it is opened: a file that another program shortens meanwhile reads short,
// never past its end. Reads go straight to the file (no mapping, so a shortened file cannot
// bring the process down).
class PictureFile : public QIODevice {
public:
    PictureFile() = default;
    ~PictureFile() override;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Opens fileName without ever blocking and refuses what is not a regular file. On failure
    // returns false with a reason such as "cannot open the file (Permission denied)" or "not a
    // regular file (a FIFO)".
    bool Open(const QString& fileName, QString& reason);

    qint64 size() const override { return FSize; }
    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    int FFd = -1;
    qint64 FSize = 0;
    qint64 FOffset = 0;
};

// What the structure of a picture file says about its data, before any pixel is decoded.
struct PictureLayout {
    // Non-empty when the file holds no picture data at all: why, in words.
    QString NoImage;
    // Non-empty when a header field cannot be right (a BMP of 0 bits per pixel): which, in words.
    // Readers would only say that they cannot read the picture.
    QString Damaged;
    // Non-empty when the picture decodes but not as its file means it to (a GIF frame outside
    // its screen): what is wrong, in words, for the warning of the decode.
    QString Warning;
    // The file ends before all of the first picture's data: a decoder gets part of it.
    bool Truncated = false;
    // The stored size from the header, where the structure check reads it (TIFF); invalid
    // otherwise.
    QSize Size;
    qint64 Width = 0; // the same, unclipped: a header may claim more than a QSize holds
    qint64 Height = 0;
};

// Checks the structure of a PNG, GIF, BMP, TIFF or WebP picture on device (from its start; the
// position is left anywhere). Other kinds are not checked.
PictureLayout CheckLayout(QIODevice& device, PictureKind kind);

} // namespace stampora
