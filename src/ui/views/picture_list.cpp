#include "picture_list.h"

#include "bitmap.h"
#include "filter.h"
#include "folder_listing.h"
#include "picture_set.h"
#include "thread_handoff.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRunnable>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Row layout, in view units.
constexpr int RowHeight = 70;
constexpr int RowMargin = 2;
constexpr int FrameWidth = RowHeight + 10;
constexpr int ThumbPadding = 2;
constexpr int TextGap = 6;
constexpr int InfoTop = 46;
constexpr int InfoWidth = 70;
constexpr int InfoHeight = 18;
const QColor FrameColor = QColor::fromRgba(0x8FE0E0E0);

std::atomic<int> g_activeDecodes{0};
std::atomic<int> g_peakDecodes{0};

struct RowGeometry {
    QRect Row, Frame, Thumb, Text, Info;
};

RowGeometry Geometry(const QRect& itemRect)
{
    RowGeometry g;
    g.Row = itemRect.adjusted(RowMargin, RowMargin, -RowMargin, -RowMargin);
    g.Frame = QRect(g.Row.left(), g.Row.top(), FrameWidth, RowHeight);
    g.Thumb = g.Frame.adjusted(ThumbPadding, ThumbPadding, -ThumbPadding, -ThumbPadding);
    const int textLeft = g.Frame.right() + 1 + TextGap;
    g.Text = QRect(textLeft, g.Row.top(), std::max(0, g.Row.right() - textLeft), RowHeight);
    g.Info = QRect(textLeft, g.Row.top() + InfoTop, InfoWidth, InfoHeight);
    return g;
}

} // namespace

// One row: the entry and its thumbnail's state.
struct PictureRow {
    enum class ThumbState { Pending, Loading, Loaded, Failed };

    TkxPictureEntry* Entry = nullptr; // the set's
    quint64 Id = 0;
    ThumbState State = ThumbState::Pending;
    QImage Image;  // as decoded, device pixels
    QImage Turned; // Image flipped and turned as TurnedAngle and TurnedFlip say, when painted
    int TurnedAngle = 0;
    bool TurnedFlip = false;
    // Cleared when the row goes, so that a decode still queued for it does not start.
    std::shared_ptr<std::atomic<bool>> Alive = std::make_shared<std::atomic<bool>>(true);
    QString Name, Type, Size;
    // Why the file cannot be read, naming it; empty while nothing says it cannot.
    QString Unreadable;

    // The thumbnail as the picture will be rendered: the decoder neither mirrors nor turns,
    // the render flips first, then turns.
    const QImage& Upright()
    {
        const int angle = Entry->Angle;
        const bool flip = Entry->Flip;
        if (Turned.isNull() || TurnedAngle != angle || TurnedFlip != flip) {
            QImage upright = flip ? Image.mirrored(true, false) : Image;
            if (angle != 0)
                upright = upright.transformed(QTransform().rotate(angle), Qt::FastTransformation);
            Turned = upright;
            TurnedAngle = angle;
            TurnedFlip = flip;
        }
        return Turned;
    }
};

namespace {

// The row shows why instead of a picture; no thumbnail is asked for.
void MarkUnreadable(PictureRow& row, const QString& reason)
{
    row.Unreadable = reason;
    row.State = PictureRow::ThumbState::Failed;
    row.Image = QImage();
    row.Turned = QImage();
    //: In place of the pixel size of a file that is not a picture or is damaged.
    row.Size = TkxPictureList::tr("Cannot be read");
}

} // namespace

class PictureModel : public QAbstractListModel {
public:
    explicit PictureModel(QObject* parent)
        : QAbstractListModel(parent)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(Rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(Rows.size()))
            return {};
        const PictureRow& row = *Rows[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return row.Name;
        if (role == Qt::ToolTipRole)
            return row.Unreadable.isEmpty() ? row.Entry->FileName : row.Unreadable;
        return {};
    }

    // Rows for entries that joined at first (the set's order is the rows' order).
    void Insert(int first, std::vector<std::unique_ptr<PictureRow>> rows)
    {
        if (rows.empty())
            return;
        beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
        for (auto& row : rows)
            row->Id = FNextId++;
        Rows.insert(Rows.begin() + first, std::make_move_iterator(rows.begin()),
                    std::make_move_iterator(rows.end()));
        endInsertRows();
    }

    void Remove(int index)
    {
        beginRemoveRows(QModelIndex(), index, index);
        Rows[std::size_t(index)]->Alive->store(false);
        Rows.erase(Rows.begin() + index);
        endRemoveRows();
    }

    void RemoveAll()
    {
        beginResetModel();
        for (const auto& row : Rows)
            row->Alive->store(false);
        Rows.clear();
        endResetModel();
    }

    // A decode ended: the row, if it still exists, takes the picture, or the reason why there
    // is none.
    void Deliver(quint64 id, const QImage& image, const QString& reason)
    {
        const auto it =
            std::find_if(Rows.begin(), Rows.end(), [id](const auto& row) { return row->Id == id; });
        if (it == Rows.end())
            return; // the row went while its thumbnail was loading
        PictureRow& row = **it;
        row.Image = image;
        row.Turned = QImage();
        row.State =
            image.isNull() ? PictureRow::ThumbState::Failed : PictureRow::ThumbState::Loaded;
        // A header that read well over pixels that do not decode.
        if (image.isNull() && !reason.isEmpty())
            MarkUnreadable(row, reason);
        const QModelIndex changed = index(int(it - Rows.begin()));
        emit dataChanged(changed, changed);
        if (!row.Unreadable.isEmpty())
            static_cast<TkxPictureList*>(QObject::parent())->UpdateUnreadable();
    }

    std::vector<std::unique_ptr<PictureRow>> Rows;

private:
    quint64 FNextId = 1;
};

class PictureRowDelegate : public QStyledItemDelegate {
public:
    PictureRowDelegate(TkxPictureList* list)
        : QStyledItemDelegate(list)
        , FList(list)
        //: The button of a row that shows the picture's EXIF and IPTC tags.
        , FInfoText(TkxPictureList::tr("Info"))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(FrameWidth + 2 * RowMargin + TextGap + InfoWidth, RowHeight + 2 * RowMargin);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        PictureModel* model = FList->FModel;
        if (index.row() < 0 || index.row() >= int(model->Rows.size()))
            return;
        PictureRow& row = *model->Rows[std::size_t(index.row())];
        const RowGeometry g = Geometry(option.rect);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);

        if (index.row() == FList->FSelected) {
            QColor highlight = option.palette.color(QPalette::Highlight);
            highlight.setAlpha(70);
            painter->setPen(Qt::NoPen);
            painter->setBrush(highlight);
            painter->drawRoundedRect(QRectF(g.Row).adjusted(-1, -1, 1, 1), 4, 4);
        }
        painter->fillRect(g.Frame, FrameColor);

        // The first paint of a row asks for its thumbnail.
        if (row.State == PictureRow::ThumbState::Pending)
            FList->RequestThumbnail(index.row());
        if (row.State == PictureRow::ThumbState::Loaded)
            DrawThumbnail(*painter, row, g.Thumb);
        if (!row.Unreadable.isEmpty())
            DrawUnreadable(*painter, option, g.Thumb);

        painter->setPen(option.palette.color(QPalette::Text));
        QFont small = option.font;
        small.setPixelSize(11);
        painter->setFont(small);
        const int line = QFontMetrics(small).height();
        const QFontMetrics metrics(small);
        QRect text = g.Text;
        text.setHeight(line);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(row.Name, Qt::ElideMiddle, text.width()));
        painter->setOpacity(0.7);
        text.translate(0, line);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.Type);
        text.translate(0, line);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.Size);

        if (row.Entry->HasInfo()) {
            painter->setOpacity(0.5);
            QStyleOptionButton button;
            button.rect = g.Info;
            button.text = FInfoText;
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            button.fontMetrics = metrics;
            painter->setFont(small);
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonRelease &&
            event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        TkxPictureEntry* entry = FList->At(index.row());
        if (!entry || !entry->HasInfo() || mouse->button() != Qt::LeftButton ||
            !Geometry(option.rect).Info.contains(mouse->position().toPoint()))
            return false;
        // The button takes its click; the row underneath is not selected by it.
        if (event->type() == QEvent::MouseButtonRelease)
            emit FList->InfoRequested(entry);
        return true;
    }

private:
    static void DrawThumbnail(QPainter& painter, PictureRow& row, const QRect& box)
    {
        const QImage& upright = row.Upright();
        const qreal dpr = std::max<qreal>(1.0, row.Image.devicePixelRatio());
        QSizeF size = QSizeF(upright.size()) / dpr;
        if (size.width() > box.width() || size.height() > box.height())
            size.scale(QSizeF(box.size()), Qt::KeepAspectRatio);
        const QRectF target(box.left() + (box.width() - size.width()) / 2,
                            box.top() + (box.height() - size.height()) / 2, size.width(),
                            size.height());
        painter.drawImage(target, upright);
    }

    static void DrawUnreadable(QPainter& painter, const QStyleOptionViewItem& option,
                               const QRect& box)
    {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QIcon sign = style->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, widget);
        const int side = std::min(32, std::min(box.width(), box.height()));
        QRect target(0, 0, side, side);
        target.moveCenter(box.center());
        sign.paint(&painter, target);
    }

    TkxPictureList* FList;
    QString FInfoText; // the "Info" button's caption
};

// ---- The list --------------------------------------------------------------------------------

TkxPictureList::TkxPictureList(TkxPictureSet& pictures, QWidget* parent)
    : QWidget(parent)
    , FPictures(pictures)
{
    setObjectName(QStringLiteral("thumbList"));
    // A handful of decodes at a time: enough to fill the screen quickly without starving the
    // render job or the window of cores.
    FPool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    FPool.setThreadPriority(QThread::IdlePriority);
    FPool.setExpiryTimeout(5000);

    FModel = new PictureModel(this);
    FView = new QListView(this);
    FView->setModel(FModel);
    FView->setItemDelegate(new PictureRowDelegate(this));
    FView->setUniformItemSizes(true);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FView->setAcceptDrops(false);
    FView->viewport()->setAcceptDrops(false);
    setAcceptDrops(true);

    //: Removes from the list every file that is not a picture or cannot be read.
    FRemoveUnreadable = new QAction(tr("Remove unreadable"), this);
    FRemoveUnreadable->setObjectName(QStringLiteral("actionRemoveUnreadable"));
    FRemoveUnreadable->setToolTip(tr("Remove the files that cannot be read from the list"));
    FRemoveUnreadable->setEnabled(false);
    connect(FRemoveUnreadable, &QAction::triggered, this, [this] { RemoveUnreadable(); });
    // The list's commands on a right click; the window adds its own around this one.
    addAction(FRemoveUnreadable);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FView);

    // Follow what the user selects, not the view's current row: a view that gets the focus with
    // no current row makes the first row current on its own, which must not select a picture.
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = FView->selectionModel()->selectedRows();
        OnUserSelected(rows.isEmpty() ? -1 : rows.first().row());
    });

    connect(&FPictures, &TkxPictureSet::Added, this, &TkxPictureList::EntriesAdded);
    connect(&FPictures, &TkxPictureSet::Removed, this, &TkxPictureList::EntryRemoved);
    connect(&FPictures, &TkxPictureSet::Cleared, this, &TkxPictureList::EntriesCleared);
    // A folder that held no pictures leaves nothing to select when one arrives later.
    connect(&FPictures, &TkxPictureSet::AddingFinished, this, [this] { FSelectArrival = false; });
    // Rows for what the set held before the list was made.
    EntriesAdded(0, FPictures.Count());
}

TkxPictureList::~TkxPictureList()
{
    // The decodes deliver to the model: none may still run when it goes.
    for (const auto& row : FModel->Rows)
        row->Alive->store(false);
    FPool.clear();
    FPool.waitForDone();
}

bool TkxPictureList::IsSupported(const QString& fileName)
{
    return HasPictureExtension(fileName);
}

int TkxPictureList::AddFiles(const QStringList& files, bool select)
{
    const int queued = FPictures.Add(files);
    if (select && queued > 0 && FSelected < 0)
        FSelectArrival = true;
    return queued;
}

void TkxPictureList::AddFolder(const QString& folder, bool select, bool subfolders)
{
    // Listed by the set's worker as the command lists a folder: the same pictures in the same
    // order, so that index names agree.
    FPictures.AddFolder(folder, subfolders);
    if (select && FSelected < 0)
        FSelectArrival = true;
}

void TkxPictureList::EntriesAdded(int first, int count)
{
    std::vector<std::unique_ptr<PictureRow>> rows;
    rows.reserve(std::size_t(std::max(0, count)));
    //: The file type shown in a picture's row, e.g. "JPG File".
    const QString typeText = tr("%1 File");
    for (int i = first; i < first + count; ++i) {
        auto row = std::make_unique<PictureRow>();
        row->Entry = FPictures.At(i);
        const QFileInfo info(row->Entry->FileName);
        row->Name = info.fileName();
        row->Type = typeText.arg(info.suffix().toUpper());
        row->Size = QStringLiteral("%1x%2")
                        .arg(qint64(row->Entry->ImageSize.X))
                        .arg(qint64(row->Entry->ImageSize.Y));
        if (!row->Entry->ReadError().isEmpty())
            MarkUnreadable(*row, row->Entry->ReadError());
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return;
    FUpdating = true;
    FModel->Insert(first, std::move(rows));
    FUpdating = false;
    if (FSelected >= first)
        FSelected += count;
    UpdateUnreadable();
    emit CountChanged(Count());
    if (FSelectArrival) {
        FSelectArrival = false;
        if (FSelected < 0)
            SelectAndAnnounce(first);
    }
}

void TkxPictureList::EntryRemoved(int index)
{
    if (index < 0 || index >= Count())
        return;
    FUpdating = true;
    FModel->Remove(index);
    FUpdating = false;
    if (FSelected == index) {
        // The picture that now stands at the selected place (or the new last one) is selected.
        SelectAndAnnounce(Count() == 0 ? -1 : std::min(index, Count() - 1));
    } else if (FSelected > index) {
        --FSelected;
        SyncView();
    }
    UpdateUnreadable();
    emit CountChanged(Count());
}

void TkxPictureList::EntriesCleared()
{
    FSelectArrival = false;
    if (FSelected >= 0)
        SelectAndAnnounce(-1);
    if (Count() == 0)
        return;
    FUpdating = true;
    FModel->RemoveAll();
    FUpdating = false;
    UpdateUnreadable();
    emit CountChanged(0);
}

int TkxPictureList::Count() const
{
    return int(FModel->Rows.size());
}

TkxPictureEntry* TkxPictureList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FModel->Rows[std::size_t(index)]->Entry;
}

int TkxPictureList::IndexOf(const TkxPictureEntry* entry) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FModel->Rows[std::size_t(i)]->Entry == entry)
            return i;
    }
    return -1;
}

int TkxPictureList::SelectedIndex() const
{
    return FSelected;
}

TkxPictureEntry* TkxPictureList::Selected() const
{
    return At(FSelected);
}

void TkxPictureList::SyncView()
{
    FUpdating = true;
    if (FSelected >= 0) {
        const QModelIndex index = FModel->index(FSelected);
        FView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        FView->scrollTo(index);
    } else {
        FView->selectionModel()->clear();
    }
    FUpdating = false;
    FView->viewport()->update();
}

void TkxPictureList::SelectAndAnnounce(int index)
{
    FSelected = index;
    SyncView();
    emit SelectionChanged(Selected());
}

void TkxPictureList::SetSelectedIndex(int index)
{
    if (index < 0 || index >= Count())
        index = -1;
    if (index == FSelected)
        return;
    SelectAndAnnounce(index);
}

void TkxPictureList::SelectFirstOnArrival()
{
    if (FSelected >= 0)
        return;
    if (Count() > 0)
        SelectAndAnnounce(0);
    else if (FPictures.Adding())
        FSelectArrival = true;
}

bool TkxPictureList::SelectFirstIfNone()
{
    if (FSelected >= 0 || Count() == 0)
        return false;
    SelectAndAnnounce(0);
    return true;
}

void TkxPictureList::OnUserSelected(int row)
{
    if (FUpdating)
        return;
    // The user selected a row (a click, the keys). A selection the user emptied (a Ctrl+click
    // on the selected row) keeps the picture selected, as the list always shows one.
    if (row < 0) {
        if (FSelected >= 0)
            QMetaObject::invokeMethod(
                this, [this] { SyncView(); }, Qt::QueuedConnection);
        return;
    }
    if (row == FSelected)
        return;
    FSelected = row;
    FView->viewport()->update();
    emit SelectionChanged(Selected());
}

void TkxPictureList::RemoveSelected()
{
    if (FSelected >= 0)
        FPictures.Remove(FSelected); // the row goes, and the selection moves, on Removed
}

void TkxPictureList::Clear()
{
    FPictures.Clear();
}

void TkxPictureList::EntryChanged(const TkxPictureEntry* entry)
{
    const int index = IndexOf(entry);
    if (index >= 0)
        FView->update(FModel->index(index));
}

// ---- Unreadable files ------------------------------------------------------------------------

QString TkxPictureList::UnreadableReason(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FModel->Rows[std::size_t(index)]->Unreadable;
}

int TkxPictureList::UnreadableCount() const
{
    return int(std::count_if(FModel->Rows.begin(), FModel->Rows.end(),
                             [](const auto& row) { return !row->Unreadable.isEmpty(); }));
}

void TkxPictureList::UpdateUnreadable()
{
    FRemoveUnreadable->setEnabled(UnreadableCount() > 0);
}

int TkxPictureList::RemoveUnreadable()
{
    // Where the selection goes when its own picture goes: the readable picture that followed
    // it, which stands at the place of the readable ones before it.
    const bool selectionGoes = FSelected >= 0 && !UnreadableReason(FSelected).isEmpty();
    int place = 0;
    if (selectionGoes) {
        for (int i = 0; i < FSelected; ++i)
            place += UnreadableReason(i).isEmpty() ? 1 : 0;
        // Nothing is selected while the rows go, so that no picture is previewed on the way.
        SelectAndAnnounce(-1);
    }
    int removed = 0;
    for (int i = Count() - 1; i >= 0; --i) {
        if (!UnreadableReason(i).isEmpty()) {
            FPictures.Remove(i); // the row goes, and a selection after it moves up, on Removed
            ++removed;
        }
    }
    if (selectionGoes && Count() > 0)
        SelectAndAnnounce(std::min(place, Count() - 1));
    return removed;
}

// ---- Thumbnails ------------------------------------------------------------------------------

void TkxPictureList::RequestThumbnail(int row)
{
    PictureRow& r = *FModel->Rows[std::size_t(row)];
    r.State = PictureRow::ThumbState::Loading;
    // Fitted into the square of the frame's longer side, so that the picture still fills the
    // frame once it is turned by its angle; in device pixels for sharp thumbnails on HiDPI.
    const qreal dpr = FView->viewport()->devicePixelRatioF();
    const float side = float((FrameWidth - 2 * ThumbPadding) * dpr);
    PictureModel* model = FModel;
    const quint64 id = r.Id;
    const QString file = r.Entry->FileName;
    std::shared_ptr<std::atomic<bool>> alive = r.Alive;
    // The pool's threads take the task under a lock of Qt's own, which the thread sanitizer
    // cannot see; the token is read by no one (the task's own captures come after it).
    static const char handOff = 0;
    QRunnable* task = QRunnable::create([model, id, file, alive, side, dpr] {
        stampora::HandOffAcquire(&handOff);
        if (!alive->load())
            return;
        const int active = ++g_activeDecodes;
        int peak = g_peakDecodes.load();
        while (active > peak && !g_peakDecodes.compare_exchange_weak(peak, active)) {
        }
        QImage image;
        QString reason;
        try {
            TkxBitmap bitmap;
            const TkxStatus status = bitmap.LoadThumbnailFromFile(file, true, side, side);
            if (status)
                image = bitmap.Image().copy();
            else
                reason = status.Reason();
        } catch (...) {
            image = QImage(); // not enough memory: the frame stays empty, the file is not blamed
        }
        --g_activeDecodes;
        image.setDevicePixelRatio(dpr);
        // The model outlives every task (the list waits for them), and a row that went
        // meanwhile is not found by its id.
        stampora::PostTo(model, [model, id, image, reason] { model->Deliver(id, image, reason); });
    });
    stampora::HandOffRelease(&handOff);
    FPool.start(task, ++FRequestOrder);
}

bool TkxPictureList::HasThumbnail(int index) const
{
    if (index < 0 || index >= Count())
        return false;
    return FModel->Rows[std::size_t(index)]->State == PictureRow::ThumbState::Loaded;
}

QImage TkxPictureList::Thumbnail(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FModel->Rows[std::size_t(index)]->Image;
}

QImage TkxPictureList::ShownThumbnail(int index) const
{
    if (!HasThumbnail(index))
        return {};
    return FModel->Rows[std::size_t(index)]->Upright();
}

bool TkxPictureList::WaitForThumbnails(int msecs)
{
    const bool done = FPool.waitForDone(msecs);
    QCoreApplication::sendPostedEvents(FModel, QEvent::MetaCall);
    return done;
}

int TkxPictureList::PeakThumbnailDecodes()
{
    return g_peakDecodes.load();
}

// ---- Drops -----------------------------------------------------------------------------------

bool TkxPictureList::CanDrop(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    // Only the first name is looked at, as the drag goes on.
    const QString first = urls.first().toLocalFile();
    return QFileInfo(first).isFile() && IsSupported(first);
}

QStringList TkxPictureList::DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

void TkxPictureList::dragEnterEvent(QDragEnterEvent* event)
{
    if (CanDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TkxPictureList::dragMoveEvent(QDragMoveEvent* event)
{
    if (CanDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TkxPictureList::dropEvent(QDropEvent* event)
{
    if (!CanDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    AddFiles(DroppedFiles(event->mimeData()));
    emit FilesDropped();
}
