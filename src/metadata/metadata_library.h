// The version of the metadata library the program runs with, for the About box.
//
// Thread affinity: any thread.
#pragma once

#include <QString>

// "0.27.6": the version the library reports at run time.
QString MetadataLibraryVersion();
