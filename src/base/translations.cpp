#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace stampora {
namespace {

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
                return language;
            }
        }
    }
    return {};
}

} // namespace stampora
