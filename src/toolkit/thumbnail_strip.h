// TkxThumbnailStrip: a horizontal strip of small pictures, one per picture file of a folder,
// for choosing one with a click (or the arrow keys). The thumbnails are made with the codec's
// thumbnail routine (TkxBitmap::LoadThumbnailFromFile), at the screen's pixel density, on a
// thread of the strip's own after the folder is listed: the cells are there at once, and each
// thumbnail shows as it arrives. The strip is meant for small folders of ready-made pictures,
// not for a photo library.
//
// Thread affinity: main thread. The decoding thread touches no widget; loading another folder,
// or destroying the strip, stops it after the thumbnail it is making and drops what it made.
#pragma once

#include "worker_thread.h"

#include <QListWidget>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class TkxThumbnailStrip : public QListWidget {
    Q_OBJECT
public:
    explicit TkxThumbnailStrip(QWidget* parent = nullptr);
    ~TkxThumbnailStrip() override;

    // The cell of one picture (the thumbnail fits inside it, less a small margin); 110 x 110
    // unless set. Set it before loading a folder.
    void SetItemSize(QSize size);
    QSize ItemSize() const { return FItemSize; }

    // Replaces the strip's pictures by those of folder (not its sub-folders) whose names match
    // the codec's file types, sorted by name. A file the codec cannot read gets an empty cell
    // (its name still in the tool tip), so that one bad file does not hide the others. A
    // missing folder gives an empty strip. Nothing is chosen afterwards. The thumbnails follow
    // (ThumbnailsLoaded).
    void LoadFolder(const QString& folder);
    // Whether thumbnails of the folder are still being made.
    bool Loading() const { return FLoading; }
    const QString& Folder() const { return FFolder; }

    // The full path of the picture at index, or an empty text outside 0 … count − 1.
    QString FileAt(int index) const;
    QStringList Files() const;
    // The picture the user chose last, or an empty text.
    QString SelectedFile() const { return FileAt(currentRow()); }

signals:
    // The user chose a picture: a click on it (again, too) or moving the choice with the keys.
    // Choosing from code with setCurrentRow reports it too.
    void FileChosen(const QString& fileName);
    // Every thumbnail of the folder loaded last has arrived (or could not be made).
    void ThumbnailsLoaded();

public:
    // For tests: called on the decoding thread before each thumbnail; a test that blocks in it
    // holds the thread there. Set it before loading.
    std::function<void()> WorkerGate;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void StopLoading();
    void ThumbnailArrived(int row, const QImage& image, qreal ratio);
    void RowChanged(int row);
    void ItemClicked(QListWidgetItem* item);

    QSize FItemSize{110, 110};
    QString FFolder;
    int FRowAtPress = -1; // the chosen row when the mouse went down: a click on it re-chooses
    bool FLoading = false;
    // Makes the thumbnails of the folder loaded last; stopped by the next load, which drops what
    // it made and has not arrived yet.
    TkxWorkerThread FWorker;
};
