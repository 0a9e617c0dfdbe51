/*
 * Builds the slide-down "Generation Options" panel: a shadowed frame, FBox, that moves over a veil
 * painted across the panel's whole area. The Build methods create the controls and wire their
 * signals, and Options() reads them back into a TkxBatchOptions each time it is called. The hint
 * and note lines call FitBox to regrow the box, and Open and SlideOut move FBox with FSlide, whose
 * finished handler hides the panel once it is closed. The window supplies callbacks (PickFolder,
 * FirstPicture, Entries, CurrentLook, LookFile), and each one is tested before it is called, so an
 * unset one means no folder chooser override, no picture or no look.
 */
#include "generation_panel.h"

#include "batch_command.h"
#include "batch_naming.h"
#include "name_template.h"
#include "session_file.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// Takes the pattern by value and replaces every occurrence of each of the five characters in that
// copy. For example, "dd/MM/yyyy" becomes "dd-MM-yyyy", while the letters and dots are left alone.
QString SafeDateFormat(QString pattern)
{
    for (const QChar c : {QChar(u'"'), QChar(u'\''), QChar(u','), QChar(u'/'), QChar(u'\\')})
        pattern.replace(c, QLatin1Char('-'));
    return pattern;
}

// Members are initialised in declaration order, and FBox is declared before FSlide, so the
// animation's target frame already exists when FSlide binds to its "pos" property.
TkxGenerationPanel::TkxGenerationPanel(QWidget* parent)
    : QWidget(parent)
    , FBox(new QFrame(this))
    , FSlide(new QPropertyAnimation(FBox, "pos", this))
{
    setObjectName(QStringLiteral("layoutOptions"));
    FBox->setObjectName(QStringLiteral("rectOptions"));
    auto* shadow = new QGraphicsDropShadowEffect(FBox);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    FBox->setGraphicsEffect(shadow);
    // Strong focus lets Open() give the panel keyboard focus, so keyPressEvent receives Escape.
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(FBox);
    layout->setContentsMargins(22, 26, 22, 16);
    layout->setSpacing(10);
    auto* title = new QLabel(tr("Generation Options"), FBox);
    title->setObjectName(QStringLiteral("titleOptions"));
    layout->addWidget(title);
    // The order these parts are added in is their order on screen, top to bottom. The hint and
    // note come after the format group and before the buttons.
    layout->addWidget(BuildDestination());
    layout->addWidget(BuildNaming());
    layout->addWidget(BuildFormat());
    BuildMessages(layout);
    layout->addLayout(BuildButtons());

    FSlide->setDuration(200);
    FSlide->setEasingCurve(QEasingCurve::OutCubic);
    // The same animation runs both ways, so only a slide that ends with the panel closed hides it.
    // An opening slide leaves it shown.
    connect(FSlide, &QPropertyAnimation::finished, this, [this] {
        if (!FOpen)
            hide();
    });
    FBox->adjustSize();
    // The box is at least 460 px wide. For example, a natural width of 400 becomes 460, and a
    // natural width of 520 stays 520. The height is the natural one.
    FBox->resize(std::max(FBox->sizeHint().width(), 460), FBox->sizeHint().height());
    // The panel stays hidden until Open().
    hide();
}

// Where the outputs go.
QWidget* TkxGenerationPanel::BuildDestination()
{
    auto* where = new QGroupBox(tr("Destination"), FBox);
    auto* whereLayout = new QGridLayout(where);
    //: Choice of destination: every output goes into the folder of its own original.
    FSameFolder = new QRadioButton(tr("Beside the originals"), where);
    FSameFolder->setObjectName(QStringLiteral("checkSameFolder"));
    //: Choice of destination, followed by the folder's text box: the outputs go to that folder.
    FDestFolder = new QRadioButton(tr("Into this folder:"), where);
    FDestFolder->setObjectName(QStringLiteral("checkDestFolder"));
    // The "Into this folder" choice is checked from the start.
    FDestFolder->setChecked(true);
    FDestText = new QLineEdit(where);
    FDestText->setObjectName(QStringLiteral("textDestFolder"));
    FDestText->setPlaceholderText(tr("Folder"));
    FDestText->setMinimumWidth(240);
    auto* select = new QPushButton(QStringLiteral("..."), where);
    select->setObjectName(QStringLiteral("btnSelectDest"));
    select->setToolTip(tr("Choose the destination folder"));
    // The button is exactly as wide as its "..." text plus 24 px.
    select->setFixedWidth(select->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    // Row 0: "Beside the originals" spans all three columns. Row 1: radio button, text box,
    // chooser button. Column 1 stretches, so only the text box grows.
    whereLayout->addWidget(FSameFolder, 0, 0, 1, 3);
    whereLayout->addWidget(FDestFolder, 1, 0);
    whereLayout->addWidget(FDestText, 1, 1);
    whereLayout->addWidget(select, 1, 2);
    whereLayout->setColumnStretch(1, 1);
    // The group makes the two radio buttons exclusive. It is parented to the panel, which owns it.
    auto* whereGroup = new QButtonGroup(this);
    whereGroup->addButton(FSameFolder);
    whereGroup->addButton(FDestFolder);
    connect(select, &QPushButton::clicked, this, &TkxGenerationPanel::SelectDestination);
    // A folder typed, or a choice made, answers the hint that asked for it there and then.
    connect(FDestText, &QLineEdit::textChanged, this, &TkxGenerationPanel::DestinationChanged);
    // buttonToggled fires for both buttons on each switch, once for the one unchecked and once for
    // the one checked. DestinationChanged therefore runs twice, and each run revalidates from
    // scratch.
    connect(whereGroup, &QButtonGroup::buttonToggled, this,
            &TkxGenerationPanel::DestinationChanged);
    return where;
}

// How they are named.
QWidget* TkxGenerationPanel::BuildNaming()
{
    auto* naming = new QGroupBox(tr("File Name"), FBox);
    auto* namingLayout = new QGridLayout(naming);
    FPrefix = new QLineEdit(naming);
    FPrefix->setObjectName(QStringLiteral("textPrefix"));
    FSuffix = new QLineEdit(naming);
    FSuffix->setObjectName(QStringLiteral("textSuffix"));
    namingLayout->addWidget(new QLabel(tr("Prefix:"), naming), 0, 0);
    namingLayout->addWidget(FPrefix, 0, 1);
    namingLayout->addWidget(new QLabel(tr("Suffix:"), naming), 0, 2);
    namingLayout->addWidget(FSuffix, 0, 3);
    namingLayout->addLayout(BuildNameSchemes(naming), 1, 0, 1, 4);
    BuildTemplate(naming, namingLayout);
    // textEdited fires only for the user's edits, not for setText. The prefix and suffix go into
    // the output name, so the preview follows them.
    for (QLineEdit* edit : {FPrefix, FSuffix})
        connect(edit, &QLineEdit::textEdited, this, [this] { ShowTemplatePreview(); });
    FIfExists = new QComboBox(naming);
    FIfExists->setObjectName(QStringLiteral("listIfExists"));
    // Options() turns the selected row's index straight into a TkxIfExists. Reordering these items
    // changes what each one means.
    FIfExists->addItems(
        {tr("Add a number (never replace)"), tr("Skip the picture"), tr("Replace the file")});
    auto* existsRow = new QHBoxLayout;
    existsRow->addWidget(new QLabel(tr("If the name is taken:"), naming));
    existsRow->addWidget(FIfExists, 1);
    // Row 4 sits below the template row (2) and its preview (3), which BuildTemplate placed.
    namingLayout->addLayout(existsRow, 4, 0, 1, 4);
    namingLayout->setColumnStretch(1, 1);
    namingLayout->setColumnStretch(3, 1);
    // The group is built only after BuildNameSchemes and BuildTemplate have created all four
    // buttons. Adding them earlier would add unset pointers.
    auto* namingGroup = new QButtonGroup(this);
    namingGroup->addButton(FByName);
    namingGroup->addButton(FByIndex);
    namingGroup->addButton(FByDate);
    namingGroup->addButton(FByTemplate);
    connect(namingGroup, &QButtonGroup::buttonToggled, this, [this] { ShowTemplatePreview(); });
    return naming;
}

// Original name, index and date, with the date's pattern.
QLayout* TkxGenerationPanel::BuildNameSchemes(QWidget* naming)
{
    FByName = new QRadioButton(tr("Original Name"), naming);
    FByName->setObjectName(QStringLiteral("autoRenameOriginal"));
    // "Original Name" starts checked, so one scheme is always set. This is the case Options()
    // falls back to.
    FByName->setChecked(true);
    FByIndex = new QRadioButton(tr("Image Index"), naming);
    FByIndex->setObjectName(QStringLiteral("autoRenameIndex"));
    //: Naming scheme: the output is named after the file's date.
    FByDate = new QRadioButton(tr("Date"), naming);
    FByDate->setObjectName(QStringLiteral("autoRenameDate"));
    FByDate->setToolTip(tr("The file's date"));
    FDateFormat = new QComboBox(naming);
    FDateFormat->setObjectName(QStringLiteral("dateFormat"));
    // A default-constructed QLocale is the application's default locale.
    const QLocale locale;
    // Row 0 is the locale's short date pattern and row 1 its long one, both passed through
    // SafeDateFormat.
    FDateFormat->addItem(SafeDateFormat(locale.dateFormat(QLocale::ShortFormat)));
    FDateFormat->addItem(SafeDateFormat(locale.dateFormat(QLocale::LongFormat)));
    FDateFormat->setCurrentIndex(0);
    // Choosing a date pattern means naming by date.
    connect(FDateFormat, &QComboBox::activated, FByDate, [this] { FByDate->setChecked(true); });
    auto* schemes = new QHBoxLayout;
    schemes->addWidget(FByName);
    schemes->addWidget(FByIndex);
    schemes->addWidget(FByDate);
    schemes->addWidget(FDateFormat, 1);
    return schemes;
}

// A template of fields, and the name it gives the first picture as the user types.
void TkxGenerationPanel::BuildTemplate(QWidget* naming, QGridLayout* namingLayout)
{
    //: Naming scheme: the output is named by a template of fields.
    FByTemplate = new QRadioButton(tr("Template"), naming);
    FByTemplate->setObjectName(QStringLiteral("autoRenameTemplate"));
    FTemplate = new QLineEdit(naming);
    FTemplate->setObjectName(QStringLiteral("textTemplate"));
    // The placeholder shows the syntax by example.
    FTemplate->setPlaceholderText(QStringLiteral("{exif:DateTimeOriginal:yyyy-MM-dd}_{n:3}"));
    FTemplate->setToolTip(tr("Fields: {name}, {folder}, {n} or {n:3}, {date:yyyy-MM-dd}, "
                             "{exif:Model}, {exif:DateTimeOriginal:yyyy-MM-dd}, {width}, "
                             "{height}"));
    FTemplatePreview = new QLabel(naming);
    FTemplatePreview->setObjectName(QStringLiteral("labelTemplatePreview"));
    FTemplatePreview->setWordWrap(true);
    FTemplatePreview->hide(); // until the template is the choice
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(FByTemplate);
    templateRow->addWidget(FTemplate, 1);
    namingLayout->addLayout(templateRow, 2, 0, 1, 4);
    namingLayout->addWidget(FTemplatePreview, 3, 0, 1, 4);
    // Editing the template selects the template scheme. If it was already selected, no toggle
    // fires, so the explicit ShowTemplatePreview call is what refreshes the preview on each
    // keystroke.
    connect(FTemplate, &QLineEdit::textEdited, this, [this] {
        FByTemplate->setChecked(true);
        ShowTemplatePreview();
    });
}

// Format and its own options.
QWidget* TkxGenerationPanel::BuildFormat()
{
    auto* format = new QGroupBox(tr("Format"), FBox);
    auto* formatLayout = new QVBoxLayout(format);
    FFormat = new QComboBox(format);
    FFormat->setObjectName(QStringLiteral("listFormat"));
    // Each item carries its format's id: the captions are for people, and translated.
    for (const TkxFormatInfo& row : OutputFormats())
        FFormat->addItem(row.Caption(), int(row.Id));
    FFormat->setCurrentIndex(0);
    formatLayout->addWidget(FFormat);
    formatLayout->addWidget(BuildQualityOptions(format));
    formatLayout->addWidget(BuildPngOptions(format));
    // The PNG row starts hidden. setCurrentIndex(0) runs before the currentIndexChanged
    // connection, so FormatChanged does not run while building, and the first format's option rows
    // start as built here.
    FPngOptions->hide();
    formatLayout->addWidget(BuildMetadataOptions(format));
    formatLayout->addLayout(BuildColourOptions(format));
    connect(FFormat, &QComboBox::currentIndexChanged, this, &TkxGenerationPanel::FormatChanged);
    return format;
}

// The quality and the encoder's switches of the lossy formats.
QWidget* TkxGenerationPanel::BuildQualityOptions(QWidget* format)
{
    FJpegOptions = new QWidget(format);
    FJpegOptions->setObjectName(QStringLiteral("jpegLayout"));
    auto* jpeg = new QGridLayout(FJpegOptions);
    jpeg->setContentsMargins(0, 0, 0, 0);
    FQuality = new QSlider(Qt::Horizontal, FJpegOptions);
    FQuality->setObjectName(QStringLiteral("jpegQuality"));
    // Quality runs from 1 to 100, starts at 80, and PageUp or PageDown moves it by 10.
    FQuality->setRange(1, 100);
    FQuality->setValue(80);
    FQuality->setPageStep(10);
    FQualityValue = new QLabel(FJpegOptions);
    // The label reserves the width of "100" plus 6 px, so the slider does not shift as the number
    // gains or loses digits.
    FQualityValue->setMinimumWidth(
        FQualityValue->fontMetrics().horizontalAdvance(QStringLiteral("100")) + 6);
    FQualityValue->setNum(FQuality->value());
    // qOverload selects QLabel::setNum(int) from its overloads, so the label shows the slider's
    // value as it moves.
    connect(FQuality, &QSlider::valueChanged, FQualityValue, qOverload<int>(&QLabel::setNum));
    jpeg->addWidget(new QLabel(tr("Quality (1..100):"), FJpegOptions), 0, 0);
    jpeg->addWidget(FQuality, 0, 1);
    jpeg->addWidget(FQualityValue, 0, 2);
    FProgressive = new QCheckBox(tr("Progressive"), FJpegOptions);
    FProgressive->setObjectName(QStringLiteral("checkProgressive"));
    FChroma444 = new QCheckBox(tr("Full colour detail (4:4:4)"), FJpegOptions);
    FChroma444->setObjectName(QStringLiteral("checkChroma444"));
    FChroma444->setToolTip(tr("For graphics and text: colour edges stay sharp; files are larger"));
    FLossless = new QCheckBox(tr("Lossless"), FJpegOptions);
    FLossless->setObjectName(QStringLiteral("checkLossless"));
    FLossless->hide(); // WebP's
    // Lossless greys out the quality slider. FormatChanged sets the same enabled state when the
    // format changes, and also accounts for fixed compression.
    connect(FLossless, &QCheckBox::toggled, FQuality,
            [this](bool on) { FQuality->setEnabled(!on); });
    auto* encoding = new QHBoxLayout;
    encoding->addWidget(FProgressive);
    encoding->addWidget(FChroma444);
    encoding->addWidget(FLossless);
    encoding->addStretch(1);
    jpeg->addLayout(encoding, 1, 0, 1, 3);
    return FJpegOptions;
}

QWidget* TkxGenerationPanel::BuildPngOptions(QWidget* format)
{
    FPngOptions = new QWidget(format);
    FPngOptions->setObjectName(QStringLiteral("pngLayout"));
    auto* png = new QHBoxLayout(FPngOptions);
    png->setContentsMargins(0, 0, 0, 0);
    // Offered with the format; PNG outputs are written plainly either way.
    auto* interlaced = new QCheckBox(tr("Interlaced"), FPngOptions);
    interlaced->setObjectName(QStringLiteral("checkInterlaced"));
    png->addWidget(interlaced);
    png->addStretch();
    return FPngOptions;
}

// The metadata choices, under every format that holds metadata.
QWidget* TkxGenerationPanel::BuildMetadataOptions(QWidget* format)
{
    FMetadataOptions = new QWidget(format);
    FMetadataOptions->setObjectName(QStringLiteral("metadataLayout"));
    auto* kept = new QGridLayout(FMetadataOptions);
    kept->setContentsMargins(0, 0, 0, 0);
    // What of the sources' metadata the outputs keep. The choices keep the names their check
    // boxes had, so that what found them by name finds them still.
    FMetadata = new QComboBox(FMetadataOptions);
    FMetadata->setObjectName(QStringLiteral("checkSaveExif"));
    //: What the outputs keep of the pictures' metadata: all of it.
    FMetadata->addItem(tr("All"));
    //: What the outputs keep of the pictures' metadata: who made them and on what terms.
    FMetadata->addItem(tr("Rights only"));
    //: What the outputs keep of the pictures' metadata: nothing.
    FMetadata->addItem(tr("None"));
    // The rows map by index, 0 to 2, onto All, Rights and None in Options().
    FMetadata->setToolTip(tr("Rights only: the creator, copyright, credit, source, usage terms "
                             "and contact; no camera, no place, no comment"));
    FLocation = new QComboBox(FMetadataOptions);
    FLocation->setObjectName(QStringLiteral("checkRemoveGps"));
    // The rows map by index, 0 to 2, onto Keep, StripGps and StripLocation in Options().
    FLocation->addItem(tr("Keep the location"));
    FLocation->addItem(tr("Remove location (GPS)"));
    FLocation->addItem(tr("Remove GPS and place names"));
    FLocation->setToolTip(tr("Keep the credits and the camera, leave out where the picture "
                             "was taken"));
    // Only metadata that is kept whole can be kept without its location: the rights alone
    // never hold it. The choice waits, and keeps its state for later.
    connect(FMetadata, &QComboBox::currentIndexChanged, FLocation,
            [this](int index) { FLocation->setEnabled(index == 0); });
    //: The choice of what the outputs keep of the pictures' EXIF, IPTC, XMP and comment.
    kept->addWidget(new QLabel(tr("Keep metadata:"), FMetadataOptions), 0, 0);
    kept->addWidget(FMetadata, 0, 1);
    //: The choice of what the outputs keep of where the pictures were taken.
    kept->addWidget(new QLabel(tr("Location:"), FMetadataOptions), 1, 0);
    kept->addWidget(FLocation, 1, 1);
    // Column 1 stretches, so both combo boxes share the spare width.
    kept->setColumnStretch(1, 1);
    return FMetadataOptions;
}

// The outputs' colour space: what the file holds, not what the preview shows (the preview
// is drawn in sRGB, as the screen is taken to be).
QLayout* TkxGenerationPanel::BuildColourOptions(QWidget* format)
{
    auto* colour = new QHBoxLayout;
    FColourProfile = new QComboBox(format);
    FColourProfile->setObjectName(QStringLiteral("listColourProfile"));
    // The rows map by index onto Srgb, DisplayP3 and Keep in Options(). Row 0 is the only one
    // where the embed box is the user's to set.
    FColourProfile->addItems({tr("sRGB (for the web)"), tr("Display P3"), tr("The picture's own")});
    FColourProfile->setToolTip(
        tr("The colour space of the files written; Display P3 and the picture's own embed their "
           "profile. The preview shows sRGB."));
    FEmbedProfile = new QCheckBox(tr("Embed the profile"), format);
    FEmbedProfile->setObjectName(QStringLiteral("checkEmbedProfile"));
    colour->addWidget(new QLabel(tr("Colours:"), format));
    colour->addWidget(FColourProfile);
    colour->addWidget(FEmbedProfile);
    colour->addStretch();
    // The user's embed choice is recorded only while sRGB is selected. Under the other rows the
    // box is forced checked, and that must not overwrite what the user set for sRGB.
    connect(FEmbedProfile, &QCheckBox::toggled, this, [this](bool on) {
        if (FColourProfile->currentIndex() == 0)
            FEmbedChoice = on;
    });
    // A profile change rechecks whether the embed box is enabled and what it shows.
    connect(FColourProfile, &QComboBox::currentIndexChanged, this,
            &TkxGenerationPanel::ColourProfileChanged);
    return colour;
}

// The validation line, and the line that says what was done.
void TkxGenerationPanel::BuildMessages(QVBoxLayout* layout)
{
    // The hint frame stays hidden until ShowHint. Its label wraps, so a long message makes the box
    // taller rather than wider.
    FHint = new QFrame(FBox);
    FHint->setObjectName(QStringLiteral("hintRect"));
    auto* hint = new QHBoxLayout(FHint);
    hint->setContentsMargins(10, 6, 10, 6);
    FHintText = new QLabel(FHint);
    FHintText->setObjectName(QStringLiteral("hintText"));
    FHintText->setWordWrap(true);
    hint->addWidget(FHintText);
    FHint->hide();
    layout->addWidget(FHint);
    FNote = new QFrame(FBox);
    FNote->setObjectName(QStringLiteral("noteRect"));
    auto* note = new QHBoxLayout(FNote);
    note->setContentsMargins(10, 6, 10, 6);
    FNoteText = new QLabel(FNote);
    FNoteText->setObjectName(QStringLiteral("noteText"));
    FNoteText->setWordWrap(true);
    // Plain text shows paths and the command exactly as they are, and mouse selection lets the
    // user copy from the note.
    FNoteText->setTextFormat(Qt::PlainText);
    FNoteText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note->addWidget(FNoteText);
    FNote->hide();
    layout->addWidget(FNote);
}

QLayout* TkxGenerationPanel::BuildButtons()
{
    auto* buttons = new QHBoxLayout;
    auto* plan = new QPushButton(tr("Names..."), FBox);
    plan->setObjectName(QStringLiteral("btnPlanNames"));
    plan->setToolTip(tr("Every picture and the name it will be written under; nothing is "
                        "written"));
    // Both "Names..." and "Start" only emit signals, so the window does the listing and the
    // running.
    connect(plan, &QPushButton::clicked, this, &TkxGenerationPanel::PlanClicked);
    buttons->addWidget(plan);
    auto* copy = new QPushButton(tr("Copy as command"), FBox);
    copy->setObjectName(QStringLiteral("btnCopyCommand"));
    copy->setToolTip(tr("Puts the stampora-batch command that does what Start does on the "
                        "clipboard; nothing is written but the look it needs"));
    connect(copy, &QPushButton::clicked, this, &TkxGenerationPanel::CopyCommand);
    buttons->addWidget(copy);
    buttons->addStretch();
    auto* start = new QPushButton(tr("Start"), FBox);
    start->setObjectName(QStringLiteral("btnStart"));
    // Start is the default button of the box.
    start->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), FBox);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(start);
    buttons->addWidget(cancel);
    connect(start, &QPushButton::clicked, this, &TkxGenerationPanel::StartClicked);
    // Cancel goes through Close, which clears the hint and the note before sliding out.
    connect(cancel, &QPushButton::clicked, this, &TkxGenerationPanel::Close);
    return buttons;
}

// Reads every control as it stands and checks nothing. Validation is left to ValidateBatchOptions,
// which the callers run.
TkxBatchOptions TkxGenerationPanel::Options() const
{
    TkxBatchOptions options;
    options.SameFolder = FSameFolder->isChecked();
    options.DestFolder = FDestText->text();
    options.Prefix = FPrefix->text();
    options.Suffix = FSuffix->text();
    // The naming buttons are exclusive, so exactly one is checked. The chain tests index, date and
    // template in turn, and the remaining case is the original name.
    options.Naming = FByIndex->isChecked()      ? TkxNaming::ImageIndex
                     : FByDate->isChecked()     ? TkxNaming::Date
                     : FByTemplate->isChecked() ? TkxNaming::Template
                                                : TkxNaming::OriginalName;
    options.NameTemplate = FTemplate->text();
    // std::max turns an index of -1 (no row selected) into 0.
    options.IfExists = static_cast<TkxIfExists>(std::max(0, FIfExists->currentIndex()));
    options.Progressive = FProgressive->isChecked();
    options.Chroma444 = FChroma444->isChecked();
    options.Lossless = FLossless->isChecked();
    options.DateFormat = FDateFormat->currentText();
    options.Format = ChosenFormat();
    options.Quality = FQuality->value();
    static const TkxMetadataScope scopes[] = {TkxMetadataScope::All, TkxMetadataScope::Rights,
                                              TkxMetadataScope::None};
    // The clamp keeps the index within the three-element table. An index of -1 reads as row 0.
    options.Metadata = scopes[std::clamp(FMetadata->currentIndex(), 0, 2)];
    static const TkxLocationPolicy locations[] = {
        TkxLocationPolicy::Keep, TkxLocationPolicy::StripGps, TkxLocationPolicy::StripLocation};
    options.Location = locations[std::clamp(FLocation->currentIndex(), 0, 2)];
    // BMP and GIF hold no profile: their choice shows sRGB, whatever was chosen for the others.
    if (OutputHoldsProfile(options.Format)) {
        static const TkxColourProfile profiles[] = {
            TkxColourProfile::Srgb, TkxColourProfile::DisplayP3, TkxColourProfile::Keep};
        options.ColourProfile = profiles[std::clamp(FColourProfile->currentIndex(), 0, 2)];
        // Embedding is set only for sRGB. For example, Display P3 with the box checked gives
        // EmbedProfile false here, since, as ColourProfileChanged notes, that choice carries its
        // profile anyway. When the format holds no profile, both fields keep TkxBatchOptions' own
        // starting values.
        options.EmbedProfile =
            options.ColourProfile == TkxColourProfile::Srgb && FEmbedProfile->isChecked();
    }
    return options;
}

// Shows the preview only for the template scheme, and refits the box only when that visibility
// actually changes.
void TkxGenerationPanel::ShowTemplatePreview()
{
    const bool shown = FByTemplate->isChecked();
    // isVisibleTo(FBox) gives the label's own state even while the panel itself is hidden, where
    // isVisible would report false.
    if (FTemplatePreview->isVisibleTo(FBox) != shown) {
        FTemplatePreview->setVisible(shown);
        FitBox();
    }
    if (!shown) {
        FTemplatePreview->clear();
        return;
    }
    // The order of precedence is: a problem with the template first, then the absence of any
    // picture, then the first picture's output name, computed with the full current options at
    // position 0.
    const TkxBatchOptions options = Options();
    const QString problem = CheckNameTemplate(options.NameTemplate);
    const QString first = FirstPicture ? FirstPicture() : QString();
    if (!problem.isEmpty())
        FTemplatePreview->setText(problem);
    else if (first.isEmpty())
        FTemplatePreview->setText(tr("The first picture's name shows here."));
    else
        FTemplatePreview->setText(
            tr("First picture: %1").arg(QFileInfo(FirstOutputName(options, first, 0)).fileName()));
}

void TkxGenerationPanel::ShowHint(const QString& message)
{
    // Setting the same text again still refits, which callers that check HintText avoid.
    FHintText->setText(message);
    FHint->show();
    FitBox(); // the box grows by the line instead of squeezing the rows above it
}

void TkxGenerationPanel::ClearHint()
{
    FHintText->clear();
    FHint->hide();
    FitBox();
}

void TkxGenerationPanel::ShowNote(const QString& message)
{
    FNoteText->setText(message);
    // An empty message hides the note, so ShowNote({}) is how every caller clears it.
    FNote->setVisible(!message.isEmpty());
    FitBox();
}

QString TkxGenerationPanel::NoteText() const
{
    // A hidden note reads as empty even if its label still holds text.
    return FNote->isHidden() ? QString() : FNoteText->text();
}

// Typing in the destination never raises a hint on its own. It only updates or clears one that is
// already shown.
void TkxGenerationPanel::DestinationChanged()
{
    // What was copied no longer goes where the line says.
    if (!FNote->isHidden())
        ShowNote({});
    if (!HintShown())
        return;
    // An empty result means the options are valid. A new, different message replaces the shown
    // one, and an identical one is left as it is, so the box is not refitted.
    const QString invalid = ValidateBatchOptions(Options());
    if (invalid.isEmpty())
        ClearHint();
    else if (invalid != HintText())
        ShowHint(invalid);
}

QString TkxGenerationPanel::CopyCommand()
{
    const TkxBatchOptions options = Options();
    const QString invalid = ValidateBatchOptions(options);
    // On invalid options, the old note goes, the hint says why, and the empty return tells the
    // caller nothing was copied.
    if (!invalid.isEmpty()) {
        ShowNote({});
        ShowHint(invalid);
        return {};
    }
    ClearHint();
    // Without a CurrentLook callback, or with no look in use, lookFile stays default and the
    // command carries no look file.
    const TkxLook* look = CurrentLook ? CurrentLook() : nullptr;
    TkxCommandLook lookFile;
    if (look) {
        // The look is found at its last file, or saved under the "looks" folder of the default
        // session folder. A non-empty Error stops the copy with a hint.
        lookFile = CommandLookFile(*look, LookFile ? LookFile() : QString(),
                                   DefaultSessionFolder() + QStringLiteral("/looks"));
        if (!lookFile.Error.isEmpty()) {
            ShowNote({});
            ShowHint(tr("The look could not be saved for the command: %1").arg(lookFile.Error));
            return {};
        }
    }
    // The pictures as a run takes them (turns and crops the command cannot carry, counted).
    std::vector<TkxBatchPicture> pictures;
    int adjusted = 0;
    // Without an Entries callback the loop sees an empty list, and the command is built without
    // pictures.
    for (const TkxPictureEntry* entry :
         Entries ? Entries() : std::vector<const TkxPictureEntry*>{}) {
        pictures.push_back(TkxBatchPicture::From(*entry));
        // adjusted counts the entries for which TurnedInWindow is true, and MakeBatchCommand
        // receives that count.
        adjusted += TurnedInWindow(*entry) ? 1 : 0;
    }
    const TkxBatchCommand command = MakeBatchCommand(options, pictures, lookFile.File, adjusted);
    const QString line = command.Line();
    // The full line goes on the clipboard even when the note shows only part of it.
    QGuiApplication::clipboard()->setText(line);
    // The line itself, so that it can be read here and learnt; a very long one (a list of many
    // pictures) in part.
    constexpr int kShownLength = 600;
    // For example, a line of 1,000 characters shows its first 600 followed by one ellipsis
    // character, U+2026. A line of 600 or fewer is shown whole.
    QStringList said{tr("The command is on the clipboard:"),
                     line.size() > kShownLength ? line.left(kShownLength) + QChar(0x2026) : line};
    const QString where = QDir::toNativeSeparators(lookFile.File);
    // There are three cases: the look was saved just now, it already had a file, or the command
    // uses no look file, in which case nothing is said.
    if (lookFile.Saved)
        said << tr("The look in use was saved for it as %1.").arg(where);
    else if (!lookFile.File.isEmpty())
        said << tr("It uses the look file %1.").arg(where);
    // The command's own notes follow, one per line of the note.
    said << command.Notes;
    ShowNote(said.join(u'\n'));
    return line;
}

void TkxGenerationPanel::FitBox()
{
    // A wrapped hint is as tall as the box's width makes it.
    FBox->layout()->activate();
    const int height =
        FBox->hasHeightForWidth() ? FBox->heightForWidth(FBox->width()) : FBox->sizeHint().height();
    // The height is never below the minimum size hint, even if height-for-width gives less.
    FBox->resize(FBox->width(), std::max(height, FBox->minimumSizeHint().height()));
    // While the slide runs, the animation owns the position. When the panel is closed, the box
    // stays where SlideOut left it.
    if (FOpen && FSlide->state() != QAbstractAnimation::Running)
        FBox->move(BoxLeft(), ShownTop());
}

QString TkxGenerationPanel::HintText() const
{
    return FHintText->text();
}

bool TkxGenerationPanel::HintShown() const
{
    return !FHint->isHidden();
}

void TkxGenerationPanel::SelectDestination()
{
    QString folder;
    // A PickFolder callback replaces the dialog, and the dialog opens at the folder already typed.
    if (PickFolder)
        folder = PickFolder(this);
    else
        folder =
            QFileDialog::getExistingDirectory(this, tr("Destination Folder"), FDestText->text());
    // A cancelled choice leaves the text untouched.
    if (folder.isEmpty())
        return;
    // setText fires textChanged, so DestinationChanged then runs and revalidates a shown hint.
    FDestText->setText(WithTrailingSlash(folder));
}

TkxOutputFormat TkxGenerationPanel::ChosenFormat() const
{
    const QVariant id = FFormat->currentData();
    // With no row selected, currentData is an invalid QVariant, and the result is None.
    return id.isValid() ? TkxOutputFormat(id.toInt()) : TkxOutputFormat::None;
}

void TkxGenerationPanel::FormatChanged()
{
    const TkxFormatInfo* format = FindOutputFormat(ChosenFormat());
    // An unknown format takes no option, so every format row hides.
    const auto takes = [&](unsigned option) {
        return format != nullptr && format->Takes(option);
    };
    // The quality applies to every lossy format.
    FJpegOptions->setVisible(takes(TkxFormatOption::Quality) ||
                             takes(TkxFormatOption::FixedCompression));
    FProgressive->setVisible(takes(TkxFormatOption::Progressive));
    FChroma444->setVisible(takes(TkxFormatOption::Chroma));
    FLossless->setVisible(takes(TkxFormatOption::Lossless));
    // The slider is disabled for a fixed-compression format, or when a lossless-capable format has
    // Lossless checked.
    FQuality->setEnabled(!takes(TkxFormatOption::FixedCompression) &&
                         !(takes(TkxFormatOption::Lossless) && FLossless->isChecked()));
    // The preview is rebuilt from Options(), which now carries the new format.
    ShowTemplatePreview();
    FPngOptions->setVisible(takes(TkxFormatOption::Interlace));
    FMetadataOptions->setVisible(OutputKeepsMetadata(ChosenFormat()));
    // Whether the format holds a profile may have changed, so the colour controls are redone.
    ColourProfileChanged();
    FitBox(); // the box follows its content: one line more or less
}

void TkxGenerationPanel::ColourProfileChanged()
{
    const bool holds = OutputHoldsProfile(ChosenFormat());
    // For example: with BMP, holds is false, and the box is disabled and unchecked. With JPEG and
    // sRGB, the box is enabled and shows FEmbedChoice. With JPEG and Display P3, it is disabled
    // and checked.
    const bool srgb = !holds || FColourProfile->currentIndex() == 0;
    FColourProfile->setEnabled(holds);
    // Display P3 and the picture's own space always carry their profile; sRGB only when asked.
    FEmbedProfile->setEnabled(holds && srgb);
    // Without the blocker, a format with no profile while sRGB is selected would call
    // setChecked(false), and the toggled handler would erase FEmbedChoice.
    const QSignalBlocker quiet(FEmbedProfile);
    FEmbedProfile->setChecked(holds && (srgb ? FEmbedChoice : true));
}

int TkxGenerationPanel::HiddenTop() const
{
    // The box sits fully above the panel with 2 px to spare. For example, a box 500 px high goes
    // to -502.
    return -FBox->height() - 2;
}

int TkxGenerationPanel::ShownTop() const
{
    // When shown, the top 10 px of the box are above the panel's edge.
    return -10;
}

int TkxGenerationPanel::BoxLeft() const
{
    // Centred horizontally: a panel 1,000 px wide and a box 460 px wide give 270.
    return (width() - FBox->width()) / 2;
}

void TkxGenerationPanel::Open()
{
    FOpen = true;
    ShowNote({}); // a note of an earlier opening says nothing of this one
    // The height is set before any position is computed, because HiddenTop depends on it.
    FBox->resize(FBox->width(), FBox->sizeHint().height());
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
    // Stopping first lets Open interrupt a slide out. The new slide starts from fully hidden.
    FSlide->stop();
    if (!FAnimated) {
        FBox->move(BoxLeft(), ShownTop());
        return;
    }
    FSlide->setStartValue(QPoint(BoxLeft(), HiddenTop()));
    FSlide->setEndValue(QPoint(BoxLeft(), ShownTop()));
    FSlide->start();
}

void TkxGenerationPanel::SlideOut()
{
    FOpen = false;
    FSlide->stop();
    // When there is no animation, or the panel is already hidden, the box jumps to its hidden
    // place and the panel hides at once, since no finished signal would come to hide it.
    if (!FAnimated || !isVisible()) {
        FBox->move(BoxLeft(), HiddenTop());
        hide();
        return;
    }
    // Starting from the current position lets a close that interrupts an opening slide go back up
    // from wherever the box is.
    FSlide->setStartValue(FBox->pos());
    FSlide->setEndValue(QPoint(BoxLeft(), HiddenTop()));
    FSlide->start();
}

void TkxGenerationPanel::Close()
{
    ClearHint();
    ShowNote({});
    SlideOut();
}

void TkxGenerationPanel::resizeEvent(QResizeEvent*)
{
    // Keeps the box centred, and at its shown or hidden top, as the panel resizes. A running slide
    // is left alone, since its end points were fixed when it started.
    if (FSlide->state() != QAbstractAnimation::Running)
        FBox->move(BoxLeft(), FOpen ? ShownTop() : HiddenTop());
}

void TkxGenerationPanel::paintEvent(QPaintEvent*)
{
    // A light veil: the window behind stays readable, but clearly out of reach.
    QPainter p(this);
    // Translucent dark fill over the panel's whole rectangle. The box draws on top of it.
    p.fillRect(rect(), QColor(0x10, 0x14, 0x1A, 0x50));
}

void TkxGenerationPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape behaves like Cancel. Every other key goes to QWidget's handling.
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}
