#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace stampora {

QStringList TranslationFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/stampora/translations")))};
}

QString InstallTranslations(QCoreApplication& app, const QLocale& locale,
                            const QStringList& folders)
{
    // The languages in the user's order (LANGUAGE=fr:de:en): the first one we speak wins, and
    // English, the program's own, is spoken without a catalogue.
    auto own = std::make_unique<QTranslator>(&app);
    bool loaded = false;
    for (const QString& tag : locale.uiLanguages()) {
        const QLocale wanted(tag);
        if (wanted.language() == QLocale::English || wanted.language() == QLocale::C)
            return {};
        for (const QString& folder : folders) {
            if (own->load(wanted, QStringLiteral("stampora"), QStringLiteral("_"), folder)) {
                loaded = true;
                break;
            }
        }
        if (loaded)
            break;
    }
    if (!loaded)
        return {};
    const QString language = own->language();
    QCoreApplication::installTranslator(own.release());

    // Qt's own texts in the language just chosen, not in the locale's first choice: with
    // LANGUAGE=fr:de the window is German throughout, buttons included.
    auto qt = std::make_unique<QTranslator>(&app);
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt.release());
    return language;
}

} // namespace stampora
