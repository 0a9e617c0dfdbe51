// The EXIF and XMP blocks of a HEIF or AVIF file, read through the container libraries.
//
// Exiv2 never opens these files: its readers for ISO base media files follow whatever size a
// box claims, and a first box that claims 4 GB kept them busy for minutes and gigabytes. The
// container libraries check every box against the file's length; here they read from the open
// file itself, through a reader that ends at the length the file had when it was opened, so a
// read takes the boxes and the metadata items and never the picture data. Exiv2 then parses
// only the blocks, from memory.
//
// Thread affinity: any thread; no state. Internal to the metadata library.
#pragma once

#include "status.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace stampora {

struct ContainerBlocks {
    // The primary picture's EXIF blocks as TIFF structures ("II*\0" or "MM\0*" first), and its
    // XMP packets, in the file's order. Blocks whose TIFF header cannot be found are left out.
    QList<QByteArray> Exif;
    QList<QByteArray> Xmp;
};

// Reads the blocks of the primary picture of the HEIF or AVIF file open on fd, whose length is
// size. An AVIF that the HEIF library cannot read is tried with the AVIF library. Failed with
// the HEIF library's reason when neither can read the container.
TkxResult<ContainerBlocks> ReadContainerBlocks(int fd, qint64 size, bool avif);

// The TIFF structure in an EXIF item of a HEIF file: the item starts with the big-endian offset
// of the TIFF header from the end of that field (usually 6, past "Exif\0\0"). Writers get the
// offset wrong often enough that a header close after it is taken as well. Empty when there is
// none.
QByteArray TiffOfExifItem(const QByteArray& item);

} // namespace stampora
