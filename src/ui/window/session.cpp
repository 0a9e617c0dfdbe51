/*
 * Keeps the window's work across runs: it brings back the last session's look and pictures,
 * watches the window's signals to mark the work as changed, and writes the session after a quiet
 * pause or at close. Restore queues the pictures that still exist through the picture set and
 * files each one by name in FPending. As PicturesAdded sees them arrive, it gives them their turn,
 * flip and crop, and AddingFinished ends the restore. Until StartTracking, Touch does nothing, so
 * what the start does is not counted as a change. From then on, Unsaved compares a fingerprint
 * with the baseline taken at the last restore or save.
 */
#include "session.h"

#include "chain_panel.h"
#include "crop_window.h"
#include "file_system.h"
#include "main_window.h"
#include "picture_list.h"
#include "picture_set.h"
#include "preview_view.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <exception>

namespace {

const QString kRecentKey = QStringLiteral("looks/recent");
// The most pictures named in the note about those that are gone; the rest are counted.
constexpr int kNamedMissing = 8;

// The entry takes the turn, flip and crop it was left with. A crop is kept within the picture
// as it is now (the file may have changed since): what falls outside is cut off, and a crop
// with nothing left is dropped (the next render sets it to the whole picture when it is on).
void Apply(const TkxSessionPicture& picture, TkxPictureEntry& entry)
{
    entry.Angle = picture.Angle;
    entry.Flip = picture.Flip;
    entry.CropEnabled = picture.CropEnabled;
    // At 90 or 270 degrees the picture's sides swap, so the crop is bounded by the turned size.
    // For example, a 4000×3000 picture turned 90 limits Left and Right to 3000 and Top and Bottom
    // to 4000.
    const bool quarter = picture.Angle == 90 || picture.Angle == 270;
    const float width = quarter ? entry.ImageSize.Y : entry.ImageSize.X;
    const float height = quarter ? entry.ImageSize.X : entry.ImageSize.Y;
    TkxRect crop = picture.CropRect;
    // std::max keeps the upper bound at 0 or more, since std::clamp needs its low bound not above
    // its high one.
    crop.Left = std::clamp(crop.Left, 0.0f, std::max(width, 0.0f));
    crop.Right = std::clamp(crop.Right, 0.0f, std::max(width, 0.0f));
    crop.Top = std::clamp(crop.Top, 0.0f, std::max(height, 0.0f));
    crop.Bottom = std::clamp(crop.Bottom, 0.0f, std::max(height, 0.0f));
    // With a width of 3000, a crop from 3200 to 3500 clamps to 3000..3000. Its width is 0, so the
    // empty rectangle is stored.
    entry.CropRect = crop.Width() > 0 && crop.Height() > 0 ? crop : TkxRect{};
}

TkxSessionPicture Record(const TkxPictureEntry& entry)
{
    TkxSessionPicture picture;
    // Full names: a name relative to where the window started means nothing at the next start.
    picture.File = QDir::isAbsolutePath(entry.FileName)
                       ? entry.FileName
                       : QDir::current().absoluteFilePath(entry.FileName);
    picture.SubFolder = entry.SubFolder;
    picture.Angle = entry.Angle;
    picture.Flip = entry.Flip;
    picture.CropEnabled = entry.CropEnabled;
    picture.CropRect = entry.CropRect;
    return picture;
}

// A look file's name as the menu shows it: the name, then its folder (the home folder as "~").
QString MenuText(const QString& path)
{
    const QFileInfo info(path);
    QString folder = QDir::toNativeSeparators(info.path());
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    // Matching home plus a separator keeps a sibling folder whose name merely begins with the home
    // folder's name from being shortened. With home "/home/u", the folder "/home/u/looks" becomes
    // "~/looks".
    if (folder == home || folder.startsWith(home + QDir::separator()))
        folder = QLatin1Char('~') + folder.mid(home.size());
    // A name may hold "&", which a menu would take for an accelerator.
    return stampora::PrintableText(QStringLiteral("%1  —  %2").arg(info.fileName(), folder))
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Parented to the window, so Qt deletes it with the window.
TkxWindowSession::TkxWindowSession(TkxMainWindow& window, QString folder, int quietMs,
                                   std::function<std::unique_ptr<QSettings>()> openSettings)
    : QObject(&window)
    , FWindow(window)
    , FFolder(std::move(folder))
    , FOpenSettings(std::move(openSettings))
{
    // Single-shot and restarted by every Touch, so the save comes quietMs after the last change,
    // not the first.
    FQuiet.setSingleShot(true);
    FQuiet.setInterval(quietMs);
    connect(&FQuiet, &QTimer::timeout, this, &TkxWindowSession::QuietTimeout);

    // What the user changes: the look, the list, a picture's turn or crop.
    connect(&FWindow.Look(), &TkxLook::Changed, this, &TkxWindowSession::Touch);
    TkxPictureSet& pictures = FWindow.Pictures();
    connect(&pictures, &TkxPictureSet::Added, this, &TkxWindowSession::PicturesAdded);
    connect(&pictures, &TkxPictureSet::Removed, this, &TkxWindowSession::Touch);
    connect(&pictures, &TkxPictureSet::Cleared, this, [this] {
        // What was still to come of the last session went with the rest.
        FPending.clear();
        FRestored.clear();
        FArrived.clear();
        Touch();
    });
    // The baseline waits for the last picture the start queued, so those arrivals, with the crops
    // Apply gave them, are part of it rather than a change.
    connect(&pictures, &TkxPictureSet::AddingFinished, this, [this] {
        if (FRestoring)
            RestoreFinished();
        if (FStartupArrivals)
            TakeBaseline();
        FStartupArrivals = false;
    });
    TkxPreviewView* preview = FWindow.Preview();
    connect(preview, &TkxPreviewView::RotateLeftClicked, this, &TkxWindowSession::Touch);
    connect(preview, &TkxPreviewView::RotateRightClicked, this, &TkxWindowSession::Touch);
    connect(preview, &TkxPreviewView::CropClicked, this, &TkxWindowSession::Touch);
    connect(FWindow.CropWindow(), &TkxCropWindow::CropChanged, this, &TkxWindowSession::Touch);
}

// ---- Restoring ---------------------------------------------------------------------------------

QStringList TkxWindowSession::Restore(bool look, bool pictures)
{
    QStringList notes;
    // Without a folder there is nothing to read: no notes, and nothing is restored.
    if (FFolder.isEmpty())
        return notes;
    TkxSession session;
    const TkxSessionReadResult read = ReadSession(FFolder, session);
    for (const QString& problem : read.Problems)
        notes << tr("The last session could not be restored in full: %1").arg(problem);

    if (look && read.HasLook) {
        FWindow.Look().LoadBytes(session.Look, SessionLookPath(FFolder));
        // The panel is refreshed so that it shows the look just loaded.
        FWindow.ChainPanel()->RefreshAll();
        FLookFile = session.LookFile;
        FLookDigest = session.LookDigest;
    }
    if (!pictures || !read.HasPictures)
        return notes;

    QStringList missing;
    QStringList files;
    QStringList subFolders;
    // FPending maps each file name to a queue of indices into FRestored. A file listed twice gets
    // its two records in saved order as its two copies arrive.
    for (std::size_t i = 0; i < session.Pictures.size(); ++i) {
        const TkxSessionPicture& picture = session.Pictures[i];
        if (!SessionFileExists(picture.File)) {
            missing << QDir::toNativeSeparators(picture.File);
            continue;
        }
        FPending[picture.File].push_back(FRestored.size());
        // The selection travels with the picture as a flag, because skipping missing pictures
        // shifts the indices.
        FRestored.push_back({picture, int(i) == session.Selected});
        files << picture.File;
        subFolders << picture.SubFolder;
    }
    FArrived.assign(FRestored.size(), false);
    if (!missing.isEmpty()) {
        // With 11 missing pictures, the first 8 are named, followed by "… and 3 more".
        QStringList named = missing.mid(0, kNamedMissing);
        if (missing.size() > kNamedMissing)
            named << tr("… and %1 more").arg(missing.size() - kNamedMissing);
        notes << tr("The last session's pictures that are no longer there were left out:") +
                     QLatin1Char('\n') + named.join(QLatin1Char('\n'));
    }
    // When Add reports nothing queued, the records are dropped here and FRestoring stays false.
    if (FWindow.Pictures().Add(files, subFolders) > 0) {
        FRestoring = true;
    } else {
        FPending.clear();
        FRestored.clear();
        FArrived.clear();
    }
    return notes;
}

void TkxWindowSession::StartTracking(bool changed)
{
    FTracking = true;
    // Pictures the start queued are arriving still: they are part of the start.
    FStartupArrivals = FWindow.Pictures().Adding();
    FUnsaved = false;
    FQuiet.stop();
    if (!FStartupArrivals)
        TakeBaseline();
    // A start told to keep what it was given marks it unsaved and starts the quiet timer like any
    // change.
    if (changed)
        Touch();
}

QByteArray TkxWindowSession::Fingerprint() const
{
    const TkxSession session = Current();
    // A digest over the look bytes followed by the list bytes of Current(), so a difference in
    // either changes it.
    return LookDigestOf(session.Look + SessionListBytes(session));
}

void TkxWindowSession::TakeBaseline()
{
    FBaseline = Fingerprint();
}

bool TkxWindowSession::Unsaved() const
{
    // While the start's pictures still arrive there is no baseline yet, so only a signalled change
    // counts.
    return FUnsaved || (FTracking && !FStartupArrivals && Fingerprint() != FBaseline);
}

void TkxWindowSession::PicturesAdded(int first, int count)
{
    TkxPictureSet& pictures = FWindow.Pictures();
    int select = -1;
    bool others = false;
    // Each new entry is matched by file name against FPending. The front index is taken, so copies
    // of one file are consumed in saved order.
    for (int index = first; index < first + count; ++index) {
        TkxPictureEntry* entry = pictures.At(index);
        const auto pending = FPending.find(entry->FileName);
        // An entry with no record waiting was not part of the restore.
        if (pending == FPending.end() || pending->empty()) {
            others = true;
            continue;
        }
        const std::size_t restored = pending->front();
        pending->pop_front();
        if (pending->empty())
            FPending.erase(pending);
        FArrived[restored] = true;
        Apply(FRestored[restored].Picture, *entry);
        if (FRestored[restored].Selected)
            select = index;
    }
    // The saved selection is applied only when nothing is selected yet, so a choice the user made
    // meanwhile stays.
    if (select >= 0 && FWindow.PictureList()->SelectedIndex() < 0)
        FWindow.PictureList()->SetSelectedIndex(select);
    // Pictures added during the start's arrivals are left out, since the baseline taken afterwards
    // includes them.
    if (others && !FStartupArrivals)
        Touch();
}

void TkxWindowSession::RestoreFinished()
{
    FRestoring = false;
    FPending.clear();
    FRestored.clear();
    FArrived.clear();
    // If the saved selection never arrived, the first picture is selected when there is none.
    FWindow.PictureList()->SelectFirstIfNone();
}

// ---- Saving ------------------------------------------------------------------------------------

void TkxWindowSession::Touch()
{
    if (!FTracking)
        return;
    FUnsaved = true;
    // Without a folder the work is still marked unsaved, but no timer is started, since Save would
    // write nothing.
    if (!FFolder.isEmpty())
        FQuiet.start();
}

QByteArray TkxWindowSession::LookBytes() const
{
    try {
        return FWindow.Look().Bytes();
    } catch (const std::exception&) {
        return {}; // a picture watermark that cannot be encoded: no look to keep
    }
}

TkxSession TkxWindowSession::Current() const
{
    TkxSession session;
    session.Look = LookBytes();
    session.LookFile = FLookFile;
    session.LookDigest = FLookDigest;
    const TkxPictureSet& pictures = FWindow.Pictures();
    // Room for the window's pictures plus any restored ones not yet arrived.
    session.Pictures.reserve(std::size_t(pictures.Count()) + FRestored.size());
    for (int i = 0; i < pictures.Count(); ++i)
        session.Pictures.push_back(Record(*pictures.At(i)));
    session.Selected = FWindow.PictureList()->SelectedIndex();
    // Closed while the last session was still coming back: what has not arrived stays in it.
    for (std::size_t i = 0; i < FRestored.size(); ++i) {
        if (FArrived[i])
            continue;
        // Example: the window holds 3 pictures with none selected, and the selected restored
        // picture has not arrived; it is appended at index 3 and becomes the selection.
        if (FRestored[i].Selected && session.Selected < 0)
            session.Selected = int(session.Pictures.size());
        session.Pictures.push_back(FRestored[i].Picture);
    }
    return session;
}

TkxStatus TkxWindowSession::Save()
{
    FQuiet.stop();
    // Without a folder, saving counts as done, so Unsaved turns false.
    if (FFolder.isEmpty()) {
        FUnsaved = false;
        TakeBaseline();
        return TkxStatus::Done();
    }
    const TkxStatus written = WriteSession(FFolder, Current());
    // On failure FUnsaved and the old baseline stay, so Unsaved remains true and closing tries
    // again.
    if (!written)
        return written;
    FUnsaved = false;
    FSaveFailed = false;
    TakeBaseline();
    return TkxStatus::Done();
}

void TkxWindowSession::QuietTimeout()
{
    const TkxStatus saved = Save();
    if (saved)
        return;
    // Said once, not at every change; closing the window says it again and asks.
    if (!FSaveFailed)
        FWindow.ShowStatus(tr("The session could not be saved: %1").arg(saved.Reason()));
    FSaveFailed = true;
}

bool TkxWindowSession::SaveAtClose()
{
    if (!Unsaved())
        return true;
    const TkxStatus saved = Save();
    if (saved)
        return true;
    const QString& reason = saved.Reason();
    // When set, this hook answers in place of the message box.
    const auto& ask = FWindow.Dialogs.CloseWithoutSession;
    if (ask)
        return ask(&FWindow, reason);
    QMessageBox box(QMessageBox::Warning, tr("Quit"),
                    tr("The work in this window could not be kept for the next start."),
                    QMessageBox::NoButton, &FWindow);
    box.setInformativeText(stampora::PrintableText(reason, true));
    QPushButton* quit = box.addButton(tr("Quit Anyway"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    // Only "Quit Anyway" lets the window close; Cancel or dismissing the box keeps it open.
    return box.clickedButton() == quit;
}

// ---- The linked look file ----------------------------------------------------------------------

void TkxWindowSession::LinkLookFile(const QString& path)
{
    FLookFile = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    // The digest of the look as it is now; LookFileChanged compares against it later.
    FLookDigest = LookDigestOf(LookBytes());
    SetRecentLooks(WithRecent(RecentLooks(), FLookFile));
    // The link is part of the session, so linking is a change.
    Touch();
}

bool TkxWindowSession::LookFileChanged() const
{
    // With no linked file, the look never counts as changed.
    return !FLookFile.isEmpty() && LookDigestOf(LookBytes()) != FLookDigest;
}

bool TkxWindowSession::ConfirmClose()
{
    if (!LookFileChanged())
        return true;
    const QString name = QFileInfo(FLookFile).fileName();
    // Any answer other than Save or Discard, including one from the hook, keeps the window open.
    int answer = QMessageBox::Cancel;
    if (FWindow.Dialogs.AskSaveLook) {
        answer = FWindow.Dialogs.AskSaveLook(&FWindow, name);
    } else {
        QMessageBox box(QMessageBox::Question, tr("Quit"),
                        stampora::PrintableText(tr("Save changes to %1?").arg(name)),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &FWindow);
        box.setInformativeText(
            stampora::PrintableText(tr("The look was changed since it was loaded from or saved "
                                       "to %1. The window starts with it as it is now either way.")
                                        .arg(QDir::toNativeSeparators(FLookFile)),
                                    true));
        box.setDefaultButton(QMessageBox::Save);
        answer = box.exec();
    }
    switch (answer) {
    case QMessageBox::Save:
        // A failed save has said why; the window stays so that nothing is lost.
        return FWindow.SaveLookTo(FLookFile);
    case QMessageBox::Discard:
        // The file stays as it was; the window keeps the changes, no longer as that file's.
        FLookFile.clear();
        FLookDigest.clear();
        Touch();
        return true;
    default:
        return false;
    }
}

// ---- Recent looks ------------------------------------------------------------------------------

QStringList TkxWindowSession::WithRecent(QStringList list, const QString& path)
{
    // For [a, b, c] and path b the result is [b, a, c]. With 10 entries and a new path, the 11th
    // is cut off.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > MaxRecentLooks)
        list.removeLast();
    return list;
}

QStringList TkxWindowSession::RecentLooks() const
{
    // FOpenSettings opens the settings anew each call, and the unique_ptr closes them at the end
    // of the statement.
    const QStringList stored = FOpenSettings()->value(kRecentKey).toStringList();
    QStringList kept;
    for (const QString& path : stored) {
        // Empty names, repeats and files that no longer exist are skipped.
        if (!path.isEmpty() && !kept.contains(path) && SessionFileExists(path))
            kept << path;
    }
    kept = kept.mid(0, MaxRecentLooks);
    // The cleaned list is written back only when it differs, so gone files leave the settings too.
    if (kept != stored)
        SetRecentLooks(kept);
    return kept;
}

void TkxWindowSession::SetRecentLooks(const QStringList& list) const
{
    FOpenSettings()->setValue(kRecentKey, list);
}

QMenu* TkxWindowSession::MakeRecentMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("menuRecentLooks"));
    menu->setToolTipsVisible(true);
    // Rebuilt each time the menu opens, so it reflects files removed or looks linked since the
    // last time.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        menu->addSection(tr("Recent Looks"));
        const QStringList recent = RecentLooks();
        for (const QString& path : recent) {
            QAction* action = menu->addAction(MenuText(path));
            action->setToolTip(stampora::PrintableText(QDir::toNativeSeparators(path)));
            connect(action, &QAction::triggered, this,
                    [this, path] { FWindow.LoadLookFrom(path); });
        }
        if (recent.isEmpty()) {
            // A disabled placeholder stands in for an empty list, and "Clear List" is not offered.
            menu->addAction(tr("No recent looks"))->setEnabled(false);
            return;
        }
        menu->addSeparator();
        QAction* clear = menu->addAction(tr("Clear List"));
        clear->setObjectName(QStringLiteral("actionClearRecentLooks"));
        connect(clear, &QAction::triggered, this, [this] { SetRecentLooks({}); });
    });
    return menu;
}
