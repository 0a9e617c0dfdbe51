// The "Generation Options" panel: where the outputs go, how they are named, their format and
// quality, their colour space and profile, what the outputs keep of their sources' metadata
// (all, the rights only, none) and of where the pictures were taken (all, no GPS, no GPS and no
// place names), and the one line that says why the options cannot be used. It slides down from
// the top of the window ("Generate") and back up ("Cancel", or a run that starts); the window
// validates and runs. "Copy as command" puts the stampora-batch line that does what the run
// would do on the clipboard, and says under the options where its look is.
//
// The options live in the controls for the whole session; they are not part of a look file.
//
// Thread affinity: main thread.
#pragma once

#include "batch_options.h"

#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class TkxLook;
class TkxPictureEntry;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QRadioButton;
class QSlider;
class QVBoxLayout;

// A date pattern made safe for file names: every double quote, apostrophe, comma, "/" and "\"
// becomes "-".
QString SafeDateFormat(QString pattern);

class TkxGenerationPanel : public QWidget {
    Q_OBJECT
public:
    explicit TkxGenerationPanel(QWidget* parent = nullptr);

    // The options as the controls hold them. DestFolder is the text as typed; SameFolder is the
    // state of "Beside the originals".
    TkxBatchOptions Options() const;

    // The validation line.
    void ShowHint(const QString& message);
    void ClearHint();
    QString HintText() const;
    bool HintShown() const;
    // The line that says what was done (not a fault): "Copy as command"'s.
    void ShowNote(const QString& message);
    QString NoteText() const;

    // Slides the panel in (centred) or out; at once when animations are off.
    void Open();
    // Slides it out and hides it; the hint is left as it is.
    void SlideOut();
    // "Cancel": clears the hint and slides the panel out.
    void Close();
    bool IsOpen() const { return FOpen; }
    void SetAnimated(bool animated) { FAnimated = animated; }

    // The folder chooser of "..." (a folder, or empty when cancelled); a dialog unless set.
    std::function<QString(QWidget* parent)> PickFolder;
    // The first picture of the list (empty when there is none), whose output name the template
    // choice shows as the user types.
    std::function<QString()> FirstPicture;
    // Shows the first picture's output name under the template (or why the template is no
    // good); the window calls it when the list changes.
    void ShowTemplatePreview();

    // What "Copy as command" needs of the window: the list's entries in order, the look in use,
    // and the file it was last loaded from or saved to (empty for none).
    std::function<std::vector<const TkxPictureEntry*>()> Entries;
    std::function<const TkxLook*()> CurrentLook;
    std::function<QString()> LookFile;
    // "Copy as command": the options checked (the hint says why not), the look found or saved,
    // the command line on the clipboard, and the note saying so; the line, or empty.
    QString CopyCommand();

signals:
    void StartClicked();
    // "Names...": the user asks to see every output name before starting.
    void PlanClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The parts of the box, built in this order, which is the order Tab visits them in.
    QWidget* BuildDestination();
    QWidget* BuildNaming();
    QLayout* BuildNameSchemes(QWidget* naming);
    void BuildTemplate(QWidget* naming, QGridLayout* namingLayout);
    QWidget* BuildFormat();
    QWidget* BuildQualityOptions(QWidget* format);
    QWidget* BuildPngOptions(QWidget* format);
    QWidget* BuildMetadataOptions(QWidget* format);
    QLayout* BuildColourOptions(QWidget* format);
    void BuildMessages(QVBoxLayout* layout);
    QLayout* BuildButtons();

    void SelectDestination();
    // The destination changed: a hint about it goes once the options are right.
    void DestinationChanged();
    // The format chosen in the list, by the id its item carries; None when nothing is chosen.
    TkxOutputFormat ChosenFormat() const;
    void FormatChanged();
    // Enables and checks the profile box for the colour space and format chosen.
    void ColourProfileChanged();
    // Sizes the box to its content at its width.
    void FitBox();
    int HiddenTop() const;
    int ShownTop() const;
    int BoxLeft() const;

    QFrame* FBox;
    QRadioButton* FSameFolder;
    QRadioButton* FDestFolder;
    QLineEdit* FDestText;
    QLineEdit* FPrefix;
    QLineEdit* FSuffix;
    QRadioButton* FByIndex;
    QRadioButton* FByName;
    QRadioButton* FByDate;
    QRadioButton* FByTemplate;
    QLineEdit* FTemplate;
    QLabel* FTemplatePreview;
    QComboBox* FIfExists;
    QCheckBox* FProgressive;
    QCheckBox* FChroma444;
    QCheckBox* FLossless;
    QComboBox* FDateFormat;
    QComboBox* FFormat;
    QWidget* FJpegOptions;
    QWidget* FPngOptions;
    QSlider* FQuality;
    QLabel* FQualityValue;
    QComboBox* FColourProfile;
    QCheckBox* FEmbedProfile;
    bool FEmbedChoice = false; // the box as the user left it for sRGB
    QWidget* FMetadataOptions;
    QComboBox* FMetadata; // all, rights only, none
    QComboBox* FLocation; // keep, remove GPS, remove GPS and place names
    QFrame* FHint;
    QLabel* FHintText;
    QFrame* FNote;
    QLabel* FNoteText;
    QPropertyAnimation* FSlide;
    bool FOpen = false;
    bool FAnimated = true;
};
