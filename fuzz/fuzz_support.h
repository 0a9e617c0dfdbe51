// What the targets that decode pictures set up once, on their first input.
#pragma once

#include "filter.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Small pictures only: a header may honestly claim a gigapixel, which is no finding. Decoders
// complain about damaged data on the console; millions of lines of that only slow the fuzzer
// down.
inline void FuzzSmallPicturesQuietly()
{
    static const bool once = [] {
        SetMaxImagePixels(4'000'000);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)once;
}

// A folder for the inputs that must be files: in memory, not on the disk.
inline const QTemporaryDir& FuzzFolder()
{
    static QTemporaryDir dir(QStringLiteral("/dev/shm/stampora-fuzz-XXXXXX"));
    return dir;
}
