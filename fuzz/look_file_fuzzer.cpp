// Any bytes as a look file: the style records, brush strings (with their pictures), watermark
// records and the extension block, loaded into a fresh default chain. A mutated block of the
// current version rarely passes its check; blocks of version 1 have none, so the corpus's
// version 1 look (tests/data/looks) carries the fuzzer into the records' reader.
#include "filter.h"
#include "look.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_look_file";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        SetMaxImagePixels(4'000'000);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size > (1u << 20))
        return 0;
    TkxLook look;
    look.BuildDefaultChain();
    look.LoadBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                   QStringLiteral("fuzz.wmks"));
    look.Bytes(); // whatever was loaded can be written again
    return 0;
}
