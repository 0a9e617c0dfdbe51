#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace stampora {
namespace {

// What the window's manual follows (main thread, set once before the window is made).
QString gLanguage;

// Qt's own texts in the language chosen for ours, not in the locale's first choice: with
// LANGUAGE=fr:de the window is German throughout, buttons included.
void InstallQtTranslation(QCoreApplication& app, const QString& language)
{
    auto qt = std::make_unique<QTranslator>(&app);
    if (qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt.release());
}

} // namespace

QString InstallTranslations(QCoreApplication& app, const QLocale& locale,
                            const QStringList& folders)
{
    gLanguage.clear();
    // The languages in the user's order (LANGUAGE=fr:de:en): the first one we speak wins.
    for (const QString& tag : locale.uiLanguages()) {
        const QLocale wanted(tag);
        // English, the program's own, is spoken without a catalogue: the search ends there.
        if (wanted.language() == QLocale::English || wanted.language() == QLocale::C)
            return {};
        for (const QString& folder : folders) {
            auto own = std::make_unique<QTranslator>(&app);
            if (own->load(wanted, QStringLiteral("stampora"), QStringLiteral("_"), folder)) {
                const QString language = own->language();
                QCoreApplication::installTranslator(own.release());
                InstallQtTranslation(app, language);
                gLanguage = language;
                return language;
            }
        }
    }
    return {};
}

QString TranslationLanguage()
{
    return gLanguage;
}

} // namespace stampora
