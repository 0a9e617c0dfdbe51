#include "info_dialog.h"

#include "dialogs.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

TkxInfoDialog::TkxInfoDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(tr("Information"));
    setMinimumSize(300, 200);
    setSizeGripEnabled(true);
    // The size the user last gave it; wide enough at first for the longest tag names and a
    // good part of their values.
    const QSize stored = OpenSettings()->value(QLatin1String(SizeKey)).toSize();
    resize(stored.isValid() ? stored.expandedTo(minimumSize()) : QSize(560, 480));

    auto* title = new QLabel(tr("Image Information"), this);
    title->setObjectName(QStringLiteral("HudWindow1"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 11.0 / 9.0);
    titleFont.setBold(true);
    title->setFont(titleFont);

    FInfoList = new QTreeWidget(this);
    FInfoList->setObjectName(QStringLiteral("InfoList"));
    FInfoList->setColumnCount(2);
    //: Column of the information dialog: the tag's name ("Components Configuration").
    FInfoList->setHeaderLabels({tr("Tag"), tr("Value")});
    FInfoList->setRootIsDecorated(false);
    FInfoList->setUniformRowHeights(true);
    FInfoList->setAlternatingRowColors(true);
    FInfoList->setSelectionMode(QAbstractItemView::SingleSelection);
    FInfoList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FInfoList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FInfoList->setTextElideMode(Qt::ElideRight);
    FInfoList->setWordWrap(false);
    FInfoList->header()->setSectionResizeMode(QHeaderView::Interactive);
    FInfoList->header()->setStretchLastSection(true);
    FInfoList->setColumnWidth(0, 150);
    connect(FInfoList, &QTreeWidget::itemDoubleClicked, this,
            &TkxInfoDialog::InfoListDoubleClicked);

    // A picture without tags would otherwise show a blank white box that looks broken.
    FEmpty = new QLabel(tr("No EXIF or IPTC tags"), FInfoList->viewport());
    FEmpty->setAlignment(Qt::AlignCenter);
    FEmpty->setEnabled(false);
    auto* emptyLayout = new QVBoxLayout(FInfoList->viewport());
    emptyLayout->addWidget(FEmpty);

    FSelect = new QPushButton(tr("Select"), this);
    FSelect->setObjectName(QStringLiteral("btnSelect"));
    FSelect->setMinimumWidth(91);
    FSelect->setVisible(false);
    connect(FSelect, &QPushButton::clicked, this, &QDialog::accept); // btnSelectClick

    FClose = new QPushButton(tr("Close"), this);
    FClose->setMinimumWidth(91);
    FClose->setAutoDefault(false);
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FSelect);
    buttons->addWidget(FClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(FInfoList, 1);
    layout->addLayout(buttons);

    FEmpty->setVisible(true);
}

void TkxInfoDialog::FillInfoDialog(const TkxPictureEntry& entry)
{
    FInfoList->clear();
    if (entry.ExifData().HasMetadata()) {
        for (const QString& line : entry.TagLines) {
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                AddInfoRow(line, QString());
            else
                AddInfoRow(line.left(equals), line.mid(equals + 1));
        }
    }
    FEmpty->setVisible(FInfoList->topLevelItemCount() == 0);
    FitNameColumn();
}

// The names whole where the dialog has room for them, leaving the values at least a third.
void TkxInfoDialog::FitNameColumn()
{
    FInfoList->resizeColumnToContents(0);
    const int most = std::max(120, FInfoList->viewport()->width() * 2 / 3);
    FInfoList->setColumnWidth(0, std::clamp(FInfoList->columnWidth(0), 80, most));
}

std::unique_ptr<QSettings> TkxInfoDialog::OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Stampora"), QStringLiteral("Stampora"));
}

void TkxInfoDialog::done(int result)
{
    OpenSettings()->setValue(QLatin1String(SizeKey), size());
    QDialog::done(result);
}

void TkxInfoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The view has its real width now.
    FitNameColumn();
}

void TkxInfoDialog::AddInfoRow(const QString& name, const QString& value)
{
    auto* row = new QTreeWidgetItem(FInfoList, {name, value});
    // Long values (comments, maker data) are cut at the edge; the tool tip shows them whole.
    row->setToolTip(0, name);
    row->setToolTip(1, value);
    FEmpty->setVisible(false);
}

void TkxInfoDialog::SetSelectMode(bool on)
{
    FSelect->setVisible(on);
    FSelect->setDefault(on);
    FClose->setText(on ? tr("Cancel") : tr("Close"));
}

bool TkxInfoDialog::SelectMode() const
{
    return !FSelect->isHidden();
}

QString TkxInfoDialog::ChosenTag() const
{
    if (result() != QDialog::Accepted)
        return {};
    const QList<QTreeWidgetItem*> selected = FInfoList->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// A double click selects only while the dialog was opened to choose a tag; when it only shows
// the tags, a double click must not close it.
void TkxInfoDialog::InfoListDoubleClicked()
{
    if (SelectMode())
        accept();
}

void ShowPictureInfo(QWidget* parent, TkxPictureEntry& entry)
{
    TkxInfoDialog dialog(parent);
    dialog.FillInfoDialog(entry);
    dialog.exec();
}

QString SelectPictureTag(QWidget* parent, TkxPictureEntry& entry)
{
    TkxInfoDialog dialog(parent);
    dialog.FillInfoDialog(entry);
    dialog.SetSelectMode(true);
    dialog.exec();
    return dialog.ChosenTag();
}
