/*
 * Offers small Qt dialogs for the settings panels: a colour chooser that turns a brush into a
 * solid brush, a file chooser that loads a watermark picture, and a list of a picture's EXIF and
 * IPTC tags. Each runs modally and reports a cancel as false, null or an empty string.
 * LoadWatermarkPicture does the loading for PickWatermarkPicture, and PictureTags builds the rows
 * PickPictureTag lists.
 */
#include "standin_dialogs.h"

#include "img_data.h"
#include "kx_color.h"
#include "kx_filter.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

bool EditBrushColor(QWidget* parent, TkxBrush& brush)
{
    const TkxColor current = brush.EffectiveColor();
    // QColor takes red, green, blue, then alpha, while ColorOf below takes alpha first.
    const QColor initial(int(RedOf(current)), int(GreenOf(current)), int(BlueOf(current)),
                         int(AlphaOf(current)));
    const QColor chosen = QColorDialog::getColor(initial, parent, QObject::tr("Colour"),
                                                 QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid())
        return false;
    // Starts from the brush's default style and colour, sets the solid style and the chosen
    // colour, then copies the result over the brush with Assign.
    TkxBrush solid(brush.DefaultStyle(), brush.DefaultColor());
    solid.Style = kxBrushSolid;
    solid.Color = ColorOf(std::uint32_t(chosen.alpha()), std::uint32_t(chosen.red()),
                          std::uint32_t(chosen.green()), std::uint32_t(chosen.blue()));
    brush.Assign(solid);
    return true;
}

std::shared_ptr<const TkxBitmap> LoadWatermarkPicture(const QString& fileName, QString* error)
{
    // A 1×1 bitmap gives LoadFromFile something to load into; it is handed out only after a
    // successful load.
    auto picture = std::make_shared<TkxBitmap>(1, 1);
    QString reason;
    if (!QFileInfo::exists(fileName)) {
        reason = QObject::tr("%1: the file does not exist").arg(fileName);
    } else if (!picture->LoadFromFile(fileName, 0, &reason)) {
        // LoadFromFile may fail without giving a reason, so a generic message names the file.
        if (reason.isEmpty())
            reason = QObject::tr("%1: the picture cannot be read").arg(fileName);
    } else {
        return picture;
    }
    if (error)
        *error = reason;
    return nullptr;
}

std::shared_ptr<const TkxBitmap> PickWatermarkPicture(QWidget* parent)
{
    QString types = CreateDefaultFilter()->GetFileTypes();
    // A Qt name filter separates its patterns with spaces, so semicolons in the type list become
    // spaces.
    types.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString fileName = QFileDialog::getOpenFileName(
        parent, QObject::tr("Open Picture"), QString(), QObject::tr("All Images (%1)").arg(types));
    if (fileName.isEmpty())
        return nullptr;
    QString error;
    auto picture = LoadWatermarkPicture(fileName, &error);
    if (!picture)
        QMessageBox::warning(parent, QObject::tr("Open Picture"),
                             QObject::tr("The picture could not be opened.\n\n%1").arg(error));
    return picture;
}

QList<QPair<QString, QString>> PictureTags(const TimgData& data)
{
    QList<QPair<QString, QString>> tags;
    for (const TimgData::Tag& tag : data.ExifTags())
        tags.append({tag.Description, tag.Value});
    for (int i = 0; i < data.IptcTagCount(); ++i) {
        const TimgData::Tag tag = data.IptcTag(i);
        tags.append({tag.Description, tag.Value});
    }
    return tags;
}

QString PickPictureTag(QWidget* parent, const TimgData& data)
{
    const QList<QPair<QString, QString>> tags = PictureTags(data);
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("EXIF,IPTC Tag"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (const auto& [description, value] : tags) {
        auto* row = new QListWidgetItem(QStringLiteral("%1 = %2").arg(description, value), list);
        // The dialog returns this stored description, not the shown "description = value" text.
        row->setData(Qt::UserRole, description);
    }
    // With no tags the list stays empty below this note, and OK then yields an empty string
    // because no row is current.
    if (tags.isEmpty())
        layout->addWidget(
            new QLabel(QObject::tr("The picture has no EXIF or IPTC tags."), &dialog));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (!tags.isEmpty())
        list->setCurrentRow(0);
    dialog.resize(420, 360);
    // Cancel, closing the dialog, or no current row all give an empty string.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return {};
    return list->currentItem()->data(Qt::UserRole).toString();
}
