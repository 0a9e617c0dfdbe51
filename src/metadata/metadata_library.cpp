#include "metadata_library.h"

#include <exiv2/exiv2.hpp>

QString MetadataLibraryVersion()
{
    // A plain query of a constant: no lock needed, nothing thrown.
    return QString::fromStdString(Exiv2::versionString());
}
