// main() of stampora-batch: a GUI application on the offscreen platform (text needs fonts, no
// display is needed), then the command.
#include "batch_cli.h"
#include "codec_console.h"
#include "data_folders.h"
#include "file_system.h"
#include "translations.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

QtMessageHandler gQtHandler = nullptr;

// A batch run from cron or over ssh has no session, and Qt says so on every start; the
// complaint is harmless here (nothing of ours lives in the runtime folder) and only buries the
// report of the pictures.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (gQtHandler)
        gQtHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that went away (--report - into a pipe that closed) or a file size limit is a
    // write that fails with its reason, said like any other, not a silent death: the pictures
    // that can still be written are.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // The report names each damaged picture and why; what the image libraries print on their
    // own would only repeat it, unnamed and out of order.
    stampora::FilterImageLibraryChatter();
    gQtHandler = qInstallMessageHandler(FilterQtMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt would take its own options out of the command line (-style, -platform, -reverse...),
    // and --style is ours: it sees only the program name, the command gets every argument.
    // File names are taken as the bytes they are, also those that are not UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << stampora::DecodeFileName(QByteArray(argv[i]));
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("stampora-batch"));
    // Before the first text is made: the help and the messages speak the user's language.
    stampora::InstallTranslations(app, QLocale::system(), TranslationFolders());
    // The per-picture report already says which file is damaged and why; the image reader's own
    // complaints would only repeat it, out of order.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    TkxBatchConsole console{out, err, ::isatty(STDERR_FILENO) == 1};
    const int status = RunBatchCommand(arguments, console);
    out.flush();
    err.flush();
    return status;
}
