// Where the ready-made content that ships with Stampora lives: "masks" (mask pictures of the
// Mask style) and "imgs" (pictures for picture watermarks). Any thread: it only reads paths.
#pragma once

#include <QString>
#include <QStringList>

// The first of: $STAMPORA_DATA_DIR/<name>; <program folder>/../share/stampora/<name> (installed);
// the source tree's data/<name> (a build run from its build folder). Empty when none exists.
QString DataFolder(const QString& name);

// Where the programs' translations (stampora_<lang>.qm) are looked for, first found first: beside
// the program (a build tree builds them there), then DataFolder("translations") (installed).
QStringList TranslationFolders();
