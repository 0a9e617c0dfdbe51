/*
 * Finds where shipped data and translations live by trying fixed candidate places in order and
 * taking the first that exists as a folder.
 */
#include "data_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString DataFolder(const QString& name)
{
    QStringList candidates;
    const QString env = qEnvironmentVariable("STAMPORA_DATA_DIR");
    if (!env.isEmpty())
        candidates << QDir(env).filePath(name);
    // Without an application object the program's folder is unknown, so only the environment
    // variable and the source-tree path are tried.
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        candidates << program.filePath(QStringLiteral("../share/stampora/") + name);
    }
    candidates << QDir(QStringLiteral(STAMPORA_SOURCE_DATA_DIR)).filePath(name);
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return {};
}

QStringList TranslationFolders()
{
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QDir(QCoreApplication::applicationDirPath())
                       .filePath(QStringLiteral("translations"));
    const QString installed = DataFolder(QStringLiteral("translations"));
    if (!installed.isEmpty())
        folders << installed;
    return folders;
}
