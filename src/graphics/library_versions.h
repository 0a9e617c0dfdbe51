// The libraries the program is built on and their versions, as the About box lists them.
//
// Thread affinity: any thread.
#pragma once

#include <QString>

#include <vector>

struct TkxLibraryVersion {
    QString Name;    // "libpng"
    QString Version; // "1.6.39"; what the library reports at run time where it can tell, else
                     // the version of the headers the program was built with
};

// Qt, libjpeg-turbo, Exiv2, giflib, Little CMS, libpng, libtiff, libwebp, libheif, libavif.
std::vector<TkxLibraryVersion> LibraryVersions();
