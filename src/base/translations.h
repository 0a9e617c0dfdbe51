// The translations of the user's language: the program's own texts (stampora_<lang>.qm, built
// from translations/*.ts) and, when those exist, Qt's texts for the same language (standard
// buttons, the file dialog), so that a window never mixes two languages.
//
// Thread affinity: the thread that owns the application, before any text is made.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace stampora {

// Installs the translators for the locale's languages (its ui languages in order, so LANGUAGE
// is honoured), the program's own looked for in folders, first found first (the programs pass
// TranslationFolders(), data_folders.h). Returns the language loaded ("de"), or an empty string
// when the program has no translation for them: it then speaks its own English and Qt's texts
// are left English too.
QString InstallTranslations(QCoreApplication& app, const QLocale& locale,
                            const QStringList& folders);

// The language InstallTranslations loaded last ("de"); empty while the program speaks English.
QString TranslationLanguage();

} // namespace stampora
