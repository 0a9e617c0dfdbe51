// main() of the window program: the application, its look, the main window. The window starts
// with the last session, or clean with --no-session; a look file given with --look and files and
// folders named on the command line take the place of the session's look and pictures.
#include "codec_console.h"
#include "data_folders.h"
#include "file_system.h"
#include "icons.h"
#include "main_window.h"
#include "screenshot_tour.h"
#include "session_file.h"
#include "theme.h"
#include "translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before anything prints: the image libraries' own complaints stay off the terminal, as
    // the image reader's do below.
    stampora::FilterImageLibraryChatter();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stampora"));
    QApplication::setOrganizationName(QStringLiteral("Stampora"));
    QApplication::setApplicationVersion(QStringLiteral(STAMPORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("stampora"));
    // Before the first text is made: every caption and message in the user's language.
    stampora::InstallTranslations(app, QLocale::system(), TranslationFolders());
    // A damaged picture is reported in the window, by name and reason; the image reader's own
    // complaints on the terminal would only repeat it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    ApplyStamporaTheme(app);
    QApplication::setWindowIcon(StamporaIcon(QStringLiteral("app")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Batch image processor: styles and watermarks for many pictures."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QCoreApplication::translate("CommandLine", "pictures"),
        QCoreApplication::translate("CommandLine", "Pictures or folders to put in the list."),
        QCoreApplication::translate("CommandLine", "[pictures...]"));
    QCommandLineOption look(
        QStringLiteral("look"),
        QCoreApplication::translate(
            "CommandLine", "Start with the look of this file instead of the last session's."),
        QCoreApplication::translate("CommandLine", "file"));
    parser.addOption(look);
    QCommandLineOption noSession(
        QStringLiteral("no-session"),
        QCoreApplication::translate("CommandLine",
                                    "Start clean: without the last session's look and pictures "
                                    "(they are kept until something is changed)."));
    parser.addOption(noSession);
    // For the documentation's screenshots (scripts/screenshots.sh).
    QCommandLineOption tour(QStringLiteral("screenshot-tour"),
                            QStringLiteral("Save screenshots of a typical use into <folder>."),
                            QStringLiteral("folder"));
    tour.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(tour);
    parser.process(app);
    const QStringList pictures = parser.positionalArguments();

    if (parser.isSet(tour)) {
        // The tour starts from the default window, whatever the user's settings hold.
        QTemporaryDir scratch;
        TkxWindowOptions options;
        options.SettingsFile = scratch.filePath(QStringLiteral("tour.ini"));
        TkxMainWindow window(options);
        // The tour steps from the event loop and ends it with its result.
        StartScreenshotTour(window, parser.value(tour), pictures);
        return app.exec();
    }

    TkxWindowOptions options;
    options.SessionFolder = DefaultSessionFolder();
    TkxMainWindow window(options);
    window.show();
    const bool restore = !parser.isSet(noSession);
    const QString lookFile = parser.value(look);
    QTimer::singleShot(0, &window, [&window, restore, lookFile, pictures] {
        const QString problem = window.StartSession(restore, lookFile, pictures);
        // Said in the window too; here for whoever started it from a terminal.
        if (!problem.isEmpty())
            std::fprintf(stderr, "stampora: %s\n", qPrintable(stampora::PrintableText(problem)));
    });
    return app.exec();
}
