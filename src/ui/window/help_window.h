// The user manual: found beside the program (or in the source tree of a build), in the user's
// language where a translation of it exists, and shown in the browser, or in a window of its own
// when the desktop has no program to open it with.
//
// Thread affinity: main thread.
#pragma once

#include <QDialog>

class QTextBrowser;

// The manual in folder for a language: "manual.de.html" for "de" (and for "de_AT" when there is
// no "manual.de_AT.html"), else "manual.html"; empty when neither is there.
QString ManualFileIn(const QString& folder, const QString& language);
// The manual the program's "Manual" opens: beside the program when installed, else the source
// tree's, in the language the program speaks (stampora::TranslationLanguage()).
QString ManualFile();

// Whether the desktop has a program that opens a local file in a browser: the ones the toolkit
// would start for it (xdg-open, a desktop's own opener, a browser it knows), or a desktop portal
// in a sandbox. Without one, asking the toolkit to open the manual would only print a warning.
bool HasDocumentLauncher();
// Opens the file with the desktop's program; false, printing nothing, when there is none or it
// could not be started.
bool OpenWithDesktop(const QString& file);

// The manual in a window of its own: opens at the top, its pictures scaled down to the width of
// the page (never enlarged, proportions kept) and laid out again whenever the window is resized.
class TkxHelpWindow : public QDialog {
    Q_OBJECT
public:
    TkxHelpWindow(const QString& manual, QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return FBrowser; }

private:
    QTextBrowser* FBrowser;
};
