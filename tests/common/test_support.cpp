#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <stdexcept>

QString TestData(const QString& name)
{
    return QDir(QStringLiteral(STAMPORA_TEST_DATA)).filePath(name);
}

QMap<QString, QString> GroundTruth(const QString& file)
{
    static const QHash<QString, QMap<QString, QString>> table = [] {
        QHash<QString, QMap<QString, QString>> rows;
        QFile f(TestData(QStringLiteral("ground_truth.tsv")));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("ground_truth.tsv is missing");
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        const QStringList header = lines.value(0).split(u'\t');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList cells = lines[i].split(u'\t');
            QMap<QString, QString> row;
            for (qsizetype c = 0; c < header.size() && c < cells.size(); ++c)
                row.insert(header[c], cells[c]);
            rows.insert(row.value(QStringLiteral("file")), row);
        }
        return rows;
    }();
    const auto it = table.find(file);
    if (it == table.end())
        throw std::runtime_error("no ground truth for " + file.toStdString());
    return *it;
}

TempFolder::TempFolder()
{
    if (!FDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::Path(const QString& name) const
{
    return FDir.filePath(name);
}
