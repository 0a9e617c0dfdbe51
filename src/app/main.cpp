// main() of the window program: the application, its look, the main window; files and folders
// named on the command line are added to the picture list.
#include "codec_console.h"
#include "data_folders.h"
#include "icons.h"
#include "main_window.h"
#include "screenshot_tour.h"
#include "theme.h"
#include "translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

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
        TfrmWatermark window(options);
        return RunScreenshotTour(window, parser.value(tour), pictures);
    }

    TfrmWatermark window;
    window.show();
    if (!pictures.isEmpty())
        QTimer::singleShot(0, &window, [&window, pictures] { window.AddPaths(pictures); });
    return app.exec();
}
