/*
 * Lists a folder's picture files as a single row of equal cells, then makes their thumbnails on a
 * worker thread and hands each one back to the main thread as it is made. LoadFolder stops any
 * earlier run and rebuilds the items with signals blocked. It then starts the worker, which posts
 * each row's image to ThumbnailArrived; the worker's finishing function clears FLoading and emits
 * ThumbnailsLoaded. A delegate paints each pixmap centred over a plate that shows hover and
 * choice. FileChosen comes from two paths: RowChanged when the current row moves, and ItemClicked
 * when a click lands on the row that mousePressEvent recorded as current at the press.
 */
#include "thumbnail_strip.h"

#include "bitmap.h"
#include "filter.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace {

// The margin applies on each side, so the thumbnail's box is the cell less 2 × CellMargin in each
// direction; SetItemSize and LoadFolder both work from that.
constexpr int CellMargin = 6; // between the cell's edge and its thumbnail

// Draws a thumbnail centred in its cell over a rounded plate that shows hover and choice; the
// picture itself is never tinted, so its colours read true.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The plate is inset by 2 on each side, so the plates of neighbouring cells leave a gap
        // between them.
        const QRectF cell = QRectF(option.rect).adjusted(2, 2, -2, -2);
        const bool selected = option.state & QStyle::State_Selected;
        const bool hover = option.state & QStyle::State_MouseOver;
        if (selected || hover) {
            QColor plate = option.palette.color(QPalette::Highlight);
            // Only the plate's fill is translucent. A chosen cell also gets a 1.5-wide outline in
            // the full highlight colour; a hovered cell gets no outline.
            plate.setAlphaF(selected ? 0.28f : 0.12f);
            painter->setPen(selected ? QPen(option.palette.color(QPalette::Highlight), 1.5)
                                     : Qt::NoPen);
            painter->setBrush(plate);
            painter->drawRoundedRect(cell, 6, 6);
        }
        const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!pixmap.isNull()) {
            // The size is divided by the pixmap's device pixel ratio. A 98-unit fit made at ratio
            // 2 is 196 pixels but is laid out 98 units wide.
            const QSizeF size = pixmap.deviceIndependentSize();
            const QPointF topLeft(cell.center().x() - size.width() / 2,
                                  cell.center().y() - size.height() / 2);
            painter->drawPixmap(topLeft, pixmap);
        }
        painter->restore();
    }

    // LoadFolder gives every item FItemSize as its SizeHintRole, so with uniform item sizes each
    // cell takes that size.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return index.data(Qt::SizeHintRole).toSize();
    }
};

} // namespace

TkxThumbnailStrip::TkxThumbnailStrip(QWidget* parent)
    : QListWidget(parent)
    , FWorker(this)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMouseTracking(true); // hover plates
    setItemDelegate(new ThumbnailDelegate(this));
    connect(this, &QListWidget::currentRowChanged, this, &TkxThumbnailStrip::RowChanged);
    connect(this, &QListWidget::itemClicked, this, &TkxThumbnailStrip::ItemClicked);
}

void TkxThumbnailStrip::SetItemSize(QSize size)
{
    // Enlarged so that at least one unit is left for the thumbnail after the margins on both
    // sides: 10 × 10 becomes 13 × 13, which leaves a 1 × 1 fit.
    FItemSize = size.expandedTo(QSize(2 * CellMargin + 1, 2 * CellMargin + 1));
}

TkxThumbnailStrip::~TkxThumbnailStrip()
{
    // The worker's job uses this strip through its captured this, so the thread is stopped before
    // the strip's members go.
    StopLoading();
}

void TkxThumbnailStrip::StopLoading()
{
    FWorker.Stop(); // what it made and has not arrived yet is dropped
    FLoading = false;
}

void TkxThumbnailStrip::LoadFolder(const QString& folder)
{
    StopLoading();
    FFolder = folder;
    const QSignalBlocker blocker(this); // clearing moves the current row: that is no choice
    clear();
    // The old rows are gone, so a recorded press row could only match a wrong new row.
    FRowAtPress = -1;
    // The strip stays empty and FLoading stays false: no thread is started and ThumbnailsLoaded is
    // not emitted.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;

    // The filter's file types are split at each ';' into name patterns for QDir, with empty pieces
    // skipped.
    const QStringList patterns =
        CreateDefaultFilter()->GetFileTypes().split(u';', Qt::SkipEmptyParts);
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);

    QStringList paths;
    for (const QFileInfo& file : files) {
        auto* item = new QListWidgetItem(this);
        item->setData(Qt::UserRole, file.absoluteFilePath());
        item->setData(Qt::SizeHintRole, FItemSize);
        item->setToolTip(file.fileName());
        paths << file.absoluteFilePath();
    }
    // Still under the signal blocker, so clearing the choice neither reaches RowChanged nor emits
    // FileChosen.
    setCurrentRow(-1);
    if (paths.isEmpty())
        return;

    // Thumbnails are made at the screen's density so that they stay sharp on a HiDPI screen.
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    // The thumbnail's box is the cell less the margins: a 110 × 110 cell gives 98 × 98.
    const QSize fit = FItemSize - QSize(2 * CellMargin, 2 * CellMargin);
    FLoading = true;
    FWorker.Start(
        [this, paths, fit, ratio] {
            for (int row = 0; row < paths.size(); ++row) {
                // The gate runs before the stop check, so a test holding the thread here can
                // request a stop that takes effect at once.
                if (WorkerGate)
                    WorkerGate();
                // The stop is checked once per file, so a stop lands after the thumbnail in
                // progress.
                if (FWorker.StopRequested())
                    return;
                TkxBitmap thumbnail;
                QImage image;
                // The codec is asked for the fit in device pixels: 98 at ratio 2 asks for 196.
                if (thumbnail.LoadThumbnailFromFile(paths[row], false, float(fit.width() * ratio),
                                                    float(fit.height() * ratio)))
                    image = thumbnail.Image().copy();
                // A failed load still posts, with a null image, which ThumbnailArrived ignores, so
                // that cell stays empty.
                FWorker.Post([this, row, image, ratio] { ThumbnailArrived(row, image, ratio); });
            }
        },
        [this] {
            FLoading = false;
            emit ThumbnailsLoaded();
        });
}

void TkxThumbnailStrip::ThumbnailArrived(int row, const QImage& image, qreal ratio)
{
    if (image.isNull())
        return;
    // item returns null for a row that does not exist, and the result is then dropped.
    if (QListWidgetItem* cell = item(row)) {
        // A pixmap is made on the main thread only.
        QPixmap pixmap = QPixmap::fromImage(image);
        // Gives the pixmap the ratio it was made at, so the delegate lays it out at its logical
        // size.
        pixmap.setDevicePixelRatio(ratio);
        cell->setData(Qt::DecorationRole, pixmap);
    }
}

QString TkxThumbnailStrip::FileAt(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

QStringList TkxThumbnailStrip::Files() const
{
    QStringList files;
    for (int i = 0; i < count(); ++i)
        files << FileAt(i);
    return files;
}

void TkxThumbnailStrip::mousePressEvent(QMouseEvent* event)
{
    // Taken before the base handler, which can move the current row during the press.
    FRowAtPress = currentRow();
    QListWidget::mousePressEvent(event);
}

void TkxThumbnailStrip::RowChanged(int row)
{
    // Row −1 (nothing current) is not reported.
    if (row >= 0)
        emit FileChosen(FileAt(row));
}

// A click on the picture that was already chosen chooses it again (the user may have loaded
// another picture in between); a click that moved the choice was reported by RowChanged.
void TkxThumbnailStrip::ItemClicked(QListWidgetItem* clicked)
{
    const int clickedRow = row(clicked);
    // Equal only when the press left the choice where it was, so RowChanged did not fire. A click
    // that moved the choice is skipped here, so it is reported once.
    if (clickedRow >= 0 && clickedRow == FRowAtPress)
        emit FileChosen(FileAt(clickedRow));
    // Reset so the recorded row cannot match a later click.
    FRowAtPress = -1;
}
