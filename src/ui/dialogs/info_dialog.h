// TkxInfoDialog: the picture information dialog. It lists a picture's EXIF and IPTC tags as rows of
// description and value, in the order of the entry's tag lines (EXIF first, then IPTC). Shown
// from a picture row's "Info" button it only shows them; shown to choose a tag (the text
// watermark's "EXIF or IPTC Tag" macro) it has a "Select" button, and a double click on a row
// selects too. The user may size it; it opens at the size it had when it last closed (kept in
// the user's settings).
//
// Thread affinity: main thread. The dialog is modal.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class QSettings;
class QTreeWidget;
class TkxPictureEntry;

class TkxInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TkxInfoDialog(QWidget* parent = nullptr);

    // Clears the list and, when the entry's reader found any metadata, adds one row per tag
    // line: the text before the line's first "=" as the name, the rest as the value.
    void FillInfoDialog(const TkxPictureEntry& entry);
    void AddInfoRow(const QString& name, const QString& value);

    // Selection mode: "Select" shown, and a double click on a row closes with OK.
    void SetSelectMode(bool on);
    bool SelectMode() const;

    // The name of the chosen row when the dialog closed with OK; empty after Cancel, or when no
    // row was selected.
    QString ChosenTag() const;

    QTreeWidget* InfoList() const { return FInfoList; }
    QPushButton* SelectButton() const { return FSelect; }
    QPushButton* CloseButton() const { return FClose; }

    // Where the dialog's size is kept: "infoDialog/size" in the user's settings.
    static constexpr const char* SizeKey = "infoDialog/size";
    static std::unique_ptr<QSettings> OpenSettings();

    // Keeps the size for the next opening, however the dialog closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InfoListDoubleClicked();
    void FitNameColumn();

    QTreeWidget* FInfoList = nullptr;
    QLabel* FEmpty = nullptr; // over the list while it has no rows
    QPushButton* FSelect = nullptr;
    QPushButton* FClose = nullptr;
};
