// TkxWindowSession: the window's work kept across runs, and the look file the work is linked to.
//
// The session is the look in use and the picture list with each picture's turn, flip and crop
// (session_file.h has the files and their format). It is saved a few seconds after the last
// change, and when the window closes, but only once something has changed since the start: a
// start that restored nothing, or that was asked to start clean, never writes over what the
// last session left until the user does something. Restoring brings the pictures back as they
// were left; those that are gone are skipped, and the user is told.
//
// The link: the look file the user last loaded (completely) or saved, and a digest of the look as
// it was then. When the look has changed since, closing asks "Save changes to NAME?"; Save writes
// it there, Discard keeps the changes in the session but drops the link (so it is not asked
// again), Cancel keeps the window open. The link is kept in the session too.
//
// Recent looks: the last ten look files loaded or saved, newest first, in the window's settings;
// files that are gone are dropped when the list is shown.
//
// Without a folder nothing is kept between runs (the tests' windows, the screenshot tour); the
// link, its question and the recent looks work all the same.
//
// Thread affinity: main thread.
#pragma once

#include "session_file.h"

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;
class TkxMainWindow;
class TkxPictureEntry;

class TkxWindowSession : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRecentLooks = 10;

    // folder: where the session lives ("" for nowhere); quietMs: the pause after the last change
    // before it is saved; openSettings: the window's settings (for the recent looks).
    TkxWindowSession(TkxMainWindow& window, QString folder, int quietMs,
                     std::function<std::unique_ptr<QSettings>()> openSettings);

    const QString& Folder() const { return FFolder; }

    // What the window starts with: the last session's look unless look is false, its pictures
    // unless pictures is false. Returns notes for the user: a damaged session file (left out),
    // pictures that are gone (skipped).
    QStringList Restore(bool look, bool pictures);
    // Changes from now on are the user's (what the start did is not one). A start that was
    // asked to keep what it was given (a look or pictures named on the command line) says so
    // with changed: it is saved like any change.
    void StartTracking(bool changed);

    // ---- Saving ---------------------------------------------------------------------------------
    // The work changed: saved after a quiet moment.
    void Touch();
    // Whether a change has not been saved yet: one that was signalled, or any difference from
    // what was last saved or restored (a change made where no signal tells, a crop the preview
    // set up).
    bool Unsaved() const;
    // The session as the window holds it now (pictures still being restored included).
    TkxSession Current() const;
    // Writes it now; failed with the reason naming the file. Without a folder: done.
    TkxStatus Save();

    // ---- The linked look file -------------------------------------------------------------------
    // The user loaded path completely, or saved to it: the look is linked to it as it is now,
    // and it leads the recent looks.
    void LinkLookFile(const QString& path);
    const QString& LookFile() const { return FLookFile; }
    // Whether the look differs from what it was when it was linked.
    bool LookFileChanged() const;

    // Asks what closing does with a changed linked look and does it; false: the window stays.
    bool ConfirmClose();
    // Saves what has not been saved, as the window closes; false: the user chose to keep the
    // window open because it could not be saved.
    bool SaveAtClose();

    // ---- Recent looks ---------------------------------------------------------------------------
    // Newest first; files that are gone are dropped (from the settings too).
    QStringList RecentLooks() const;
    // The list with path in front, without repeats, at most MaxRecentLooks long.
    static QStringList WithRecent(QStringList list, const QString& path);
    // The menu of the "Load..." button: the recent looks (choosing one loads it) and "Clear
    // List"; it fills itself each time it opens.
    QMenu* MakeRecentMenu(QWidget* parent);

private:
    void PicturesAdded(int first, int count);
    void RestoreFinished();
    QByteArray LookBytes() const;
    // What the session would write, in brief, to tell whether it differs from what is kept.
    QByteArray Fingerprint() const;
    void TakeBaseline();
    void SetRecentLooks(const QStringList& list) const;
    void QuietTimeout();

    struct Pending {
        TkxSessionPicture Picture;
        bool Selected = false;
    };

    TkxMainWindow& FWindow;
    QString FFolder;
    std::function<std::unique_ptr<QSettings>()> FOpenSettings;
    QTimer FQuiet;
    bool FTracking = false; // changes count as the user's
    bool FUnsaved = false;
    QByteArray FBaseline;    // Fingerprint of what was last restored or saved
    bool FRestoring = false; // the restored pictures are still being read
    // The restored pictures in their order; those not arrived yet are found by name.
    std::vector<Pending> FRestored;
    std::vector<bool> FArrived;
    QHash<QString, std::deque<std::size_t>> FPending;
    bool FStartupArrivals = false; // pictures queued by the start are arriving
    QString FLookFile;
    QByteArray FLookDigest;
    bool FSaveFailed = false; // reported once until a save succeeds
};
