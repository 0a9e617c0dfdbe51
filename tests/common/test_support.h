// Paths and fixtures shared by the test programs.
#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>

// Absolute path of a fixture in tests/data.
QString TestData(const QString& name);

// The reads of tests/data/ground_truth.tsv: column name -> value for one file.
QMap<QString, QString> GroundTruth(const QString& file);

// A temporary folder that lives as long as the object; tests write only there.
class TempFolder {
public:
    TempFolder();
    QString Path(const QString& name) const;
    QString Root() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};
