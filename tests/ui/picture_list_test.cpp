#include "bitmap.h"
#include "image_compare.h"
#include "picture_list.h"
#include "picture_set.h"
#include "views_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMetaObject>
#include <QMimeData>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString Landscape()
{
    return TestData(QStringLiteral("camera_canon_digital_ixus.jpg"));
} // 640 × 480
QString Portrait()
{
    return TestData(QStringLiteral("adobergb_canon_eos_7d.jpg"));
} // 600 × 900

TEST(PictureList, SupportedFilesGoByTheirWholeExtensionInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {
        {"photo.JPG", true},  {"photo.jpeg", true}, {"a/b.c/scan.TiFf", true},
        {"icon.ico", true},   {"photo", false},     {"notes.txt", false},
        {"cut.jp", false},    {"cut.pn", false},    {"archive.jpg.zip", false},
        {"photo.webp", true}, {"phone.HEIC", true}, {"web.avif", true},
        {"photo.jxl", false},
    };
    for (const auto& [name, supported] : cases)
        EXPECT_EQ(TkxPictureList::IsSupported(QString::fromLatin1(name)), supported) << name;
}

TEST(PictureList, AddingAFolderTakesItsPicturesOnlyAndRowsShowTypeAndSize)
{
    TempFolder folder;
    QFile::copy(Landscape(), folder.Path(QStringLiteral("b.jpg")));
    QFile::copy(Portrait(), folder.Path(QStringLiteral("a.JPG")));
    MakePicture(folder, QStringLiteral("c.jpeg"), 30, 20);
    QFile text(folder.Path(QStringLiteral("readme.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    ASSERT_TRUE(QDir(folder.Root()).mkdir(QStringLiteral("sub.jpg"))); // a folder, skipped
    QFile::copy(Landscape(), folder.Path(QStringLiteral("sub.jpg/inside.jpg")));

    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    QSignalSpy counts(&list, &TkxPictureList::CountChanged);
    QSignalSpy selections(&list, &TkxPictureList::SelectionChanged);
    list.AddFolder(folder.Root());
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(QFileInfo(list.At(0)->FileName).fileName(), QStringLiteral("a.JPG"));
    EXPECT_EQ(QFileInfo(list.At(2)->FileName).fileName(), QStringLiteral("c.jpeg"));
    EXPECT_EQ(list.At(1)->ImageSize, (TkxPoint{640, 480}));
    EXPECT_GE(counts.count(), 1);     // rows come as their entries are ready
    EXPECT_EQ(selections.count(), 0); // adding selects nothing by itself
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(list.View()->model()->data(list.View()->model()->index(1, 0)).toString(),
              QStringLiteral("b.jpg"));

    // The step after adding selects the first picture, and later adds keep the selection.
    EXPECT_TRUE(list.SelectFirstIfNone());
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).value<TkxPictureEntry*>(), list.At(0));
    list.SetSelectedIndex(2);
    EXPECT_EQ(list.AddFiles({Landscape(), folder.Path(QStringLiteral("readme.txt")),
                             QStringLiteral("/nowhere/missing.txt")}),
              1);
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    EXPECT_FALSE(list.SelectFirstIfNone());
    EXPECT_EQ(list.SelectedIndex(), 2);
    EXPECT_EQ(list.Count(), 4);
}

struct RemoveCase {
    const char* Name;
    int Rows;
    int Selected;
    int ExpectedIndex;    // after the removal
    int ExpectedOriginal; // which original row is then selected, −1 for none
};

class PictureListRemove : public ::testing::TestWithParam<RemoveCase> {};

// A folder is listed by the set's worker in its turn: its pictures stand where it was given,
// between the files added before and after it. While the worker is held the event loop runs and
// nothing has arrived; a folder held when the set is cleared brings nothing.
TEST(PictureList, FoldersAreListedOffTheMainThreadInTheirTurn)
{
    TempFolder folder;
    ASSERT_TRUE(QDir(folder.Root()).mkdir(QStringLiteral("in")));
    QFile::copy(Landscape(), folder.Path(QStringLiteral("in/x.jpg")));
    QFile::copy(Portrait(), folder.Path(QStringLiteral("in/y.jpg")));
    TkxPictureSet pictures;
    QSemaphore gate;
    // A safety net only: a test that fails while the worker is held must not hang.
    pictures.WorkerGate = [&gate] {
        gate.tryAcquire(1, 60000);
    };
    TkxPictureList list(pictures);
    const auto answers = [&list] {
        bool answered = false;
        QMetaObject::invokeMethod(
            &list, [&] { answered = true; }, Qt::QueuedConnection);
        return WaitFor([&] { return answered; });
    };

    list.AddFiles({Landscape()});
    list.AddFolder(folder.Path(QStringLiteral("in")), true);
    list.AddFiles({Portrait()});
    EXPECT_TRUE(pictures.Adding());
    EXPECT_TRUE(answers());
    EXPECT_EQ(list.Count(), 0);
    gate.release(5); // the file, the folder, its two pictures, the last file
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << QFileInfo(list.At(i)->FileName).fileName();
    EXPECT_EQ(names, QStringList({QFileInfo(Landscape()).fileName(), "x.jpg", "y.jpg",
                                  QFileInfo(Portrait()).fileName()}));
    EXPECT_EQ(list.SelectedIndex(), 0);

    list.AddFolder(folder.Path(QStringLiteral("in")));
    EXPECT_TRUE(answers());
    pictures.Clear();
    list.AddFiles({Portrait()});
    gate.release(2);
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->FileName, Portrait());
}

TEST_P(PictureListRemove, TheSelectionKeepsItsPlaceOrMovesToTheNewLastRow)
{
    const RemoveCase& c = GetParam();
    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    for (int i = 0; i < c.Rows; ++i)
        list.AddFiles({Landscape()});
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    std::vector<TkxPictureEntry*> original;
    for (int i = 0; i < c.Rows; ++i)
        original.push_back(list.At(i));
    list.SetSelectedIndex(c.Selected);

    QSignalSpy selections(&list, &TkxPictureList::SelectionChanged);
    list.RemoveSelected();
    EXPECT_EQ(list.Count(), c.Rows - 1);
    EXPECT_EQ(list.SelectedIndex(), c.ExpectedIndex);
    TkxPictureEntry* expected = c.ExpectedOriginal < 0 ? nullptr : original[c.ExpectedOriginal];
    EXPECT_EQ(list.Selected(), expected);
    // The picture now in the selected place counts as newly selected.
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).value<TkxPictureEntry*>(), expected);
    EXPECT_EQ(list.View()->currentIndex().row(), c.ExpectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Rows, PictureListRemove,
                         ::testing::Values(RemoveCase{"Middle", 3, 1, 1, 2},
                                           RemoveCase{"Last", 3, 2, 1, 1},
                                           RemoveCase{"First", 3, 0, 0, 1},
                                           RemoveCase{"Only", 1, 0, -1, -1}),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(PictureList, RemoveWithoutSelectionDoesNothingAndClearEmptiesTheList)
{
    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    list.AddFiles({Landscape(), Portrait()});
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    list.RemoveSelected();
    EXPECT_EQ(list.Count(), 2);

    list.SetSelectedIndex(1);
    QSignalSpy selections(&list, &TkxPictureList::SelectionChanged);
    QSignalSpy counts(&list, &TkxPictureList::CountChanged);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedIndex(), -1);
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).value<TkxPictureEntry*>(), nullptr);
    EXPECT_EQ(counts.count(), 1);
}

// Files that are no pictures sat in the list as "JPG File 0x0" with an empty frame.
TEST(PictureList, UnreadableFilesAreMarkedWithTheDecodersReason)
{
    TempFolder folder;
    const QString good = MakePicture(folder, QStringLiteral("good.jpg"), 40, 30);
    const QString gone = MakePicture(folder, QStringLiteral("gone.png"), 40, 30);
    const QString text = folder.Path(QStringLiteral("notes.jpg"));
    const QString empty = folder.Path(QStringLiteral("empty.png"));
    for (const auto& [path, bytes] :
         {std::pair{text, QByteArray("not a picture at all\n")}, std::pair{empty, QByteArray()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    QAction* remove = list.RemoveUnreadableAction();
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    list.AddFiles({good, text, empty, gone});
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    ASSERT_EQ(list.Count(), 4);

    EXPECT_TRUE(list.UnreadableReason(0).isEmpty());
    EXPECT_EQ(list.UnreadableCount(), 2);
    EXPECT_TRUE(remove->isEnabled());
    QAbstractItemModel* model = list.View()->model();
    for (int row : {1, 2}) {
        const QString file = list.At(row)->FileName;
        // The words a batch run reports for the file, naming it; shown as the row's tooltip.
        TkxBitmap bitmap;
        const TkxStatus decoded = bitmap.LoadFromFile(file);
        ASSERT_FALSE(decoded.Ok());
        EXPECT_EQ(list.UnreadableReason(row), decoded.Reason());
        EXPECT_TRUE(list.UnreadableReason(row).contains(QFileInfo(file).fileName()));
        EXPECT_EQ(model->data(model->index(row, 0), Qt::ToolTipRole).toString(), decoded.Reason());
    }
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ToolTipRole).toString(), good);

    // A file that fails when its thumbnail is decoded is marked then, with that reason.
    ASSERT_TRUE(QFile::remove(gone));
    list.resize(300, 400);
    list.show();
    QApplication::processEvents(); // the rows painted ask for their thumbnails
    ASSERT_TRUE(list.WaitForThumbnails());
    EXPECT_TRUE(list.HasThumbnail(0));
    EXPECT_TRUE(list.UnreadableReason(3).contains(QStringLiteral("gone.png")));
    EXPECT_EQ(list.UnreadableCount(), 3);
}

struct UnreadableCase {
    const char* Name;
    const char* Rows; // R readable, U unreadable
    int Selected;
    int ExpectedOriginal; // the original row selected afterwards, −1 for none
    int SelectionChanges;
};

class PictureListRemoveUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(PictureListRemoveUnreadable, OnlyThoseGoAndTheSelectionStaysOnAReadablePicture)
{
    const UnreadableCase& c = GetParam();
    TempFolder folder;
    const QString readable = MakePicture(folder, QStringLiteral("r.png"), 20, 10);
    const QString unreadable = folder.Path(QStringLiteral("u.jpg"));
    QFile file(unreadable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();

    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    const QString rows = QString::fromLatin1(c.Rows);
    for (QChar kind : rows)
        list.AddFiles({kind == u'R' ? readable : unreadable});
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    std::vector<TkxPictureEntry*> original;
    for (int i = 0; i < list.Count(); ++i)
        original.push_back(list.At(i));
    list.SetSelectedIndex(c.Selected);

    QSignalSpy selections(&list, &TkxPictureList::SelectionChanged);
    list.RemoveUnreadableAction()->trigger();
    ASSERT_EQ(list.Count(), int(rows.count(u'R')));
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.At(i)->FileName, readable);
    EXPECT_EQ(list.UnreadableCount(), 0);
    EXPECT_FALSE(list.RemoveUnreadableAction()->isEnabled());
    EXPECT_EQ(list.Selected(), c.ExpectedOriginal < 0 ? nullptr : original[c.ExpectedOriginal]);
    EXPECT_EQ(selections.count(), c.SelectionChanges);
    EXPECT_EQ(list.View()->currentIndex().row(), list.SelectedIndex());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PictureListRemoveUnreadable,
    ::testing::Values(UnreadableCase{"ReadableSelectedStays", "RURU", 2, 2, 0},
                      UnreadableCase{"SelectedGoesToTheNextReadable", "RUUR", 1, 3, 2},
                      UnreadableCase{"LastSelectedGoesToTheNewLast", "RURU", 3, 2, 2},
                      UnreadableCase{"NothingReadableLeft", "UU", 0, -1, 1}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(PictureList, ClickingARowSelectsIt)
{
    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    list.resize(260, 400);
    list.AddFiles({Landscape(), Portrait(), Landscape()});
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    list.show();
    QSignalSpy selections(&list, &TkxPictureList::SelectionChanged);
    QListView& view = *list.View();
    const QRect second = view.visualRect(view.model()->index(1, 0));
    SendMouse(*view.viewport(), QEvent::MouseButtonPress, QPointF(second.center()), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(*view.viewport(), QEvent::MouseButtonRelease, QPointF(second.center()),
              Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(list.SelectedIndex(), 1);
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).value<TkxPictureEntry*>(), list.At(1));

    // "Info" (46 below the row's top, right of the 80-wide frame) takes its own click.
    QSignalSpy info(&list, &TkxPictureList::InfoRequested);
    ASSERT_TRUE(list.At(2)->HasInfo());
    const QRect third = view.visualRect(view.model()->index(2, 0));
    const QPointF button(third.left() + 2 + 80 + 6 + 20, third.top() + 2 + 46 + 9);
    SendMouse(*view.viewport(), QEvent::MouseButtonPress, button, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*view.viewport(), QEvent::MouseButtonRelease, button, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).value<TkxPictureEntry*>(), list.At(2));
    EXPECT_EQ(list.SelectedIndex(), 1);
    list.WaitForThumbnails();
}

// The view makes its first row current when it gets the focus with none; that is not the user
// choosing a picture (generation clears the selection and must find it still empty), while the
// keys still select.
TEST(PictureList, FocusDoesNotSelectButTheKeysDo)
{
    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    list.resize(260, 400);
    list.AddFiles({Landscape(), Portrait(), Landscape()});
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    list.show();
    list.SetSelectedIndex(1);
    list.SetSelectedIndex(-1);
    QSignalSpy selections(&list, &TkxPictureList::SelectionChanged);
    QListView& view = *list.View();
    view.setFocus(Qt::TabFocusReason);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&view, &focusIn);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(selections.count(), 0);

    list.SetSelectedIndex(0);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(list.SelectedIndex(), 1);
    list.WaitForThumbnails();
}

// Drops: only the first name decides whether the drag is taken; the drop adds what is supported.
TEST(PictureList, DropsAreJudgedByTheirFirstFile)
{
    TempFolder folder;
    const QString text = folder.Path(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString jpeg = Landscape();

    auto mime = [](const QStringList& files) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
        return data;
    };
    std::unique_ptr<QMimeData> textFirst(mime({text, jpeg}));
    std::unique_ptr<QMimeData> jpegFirst(mime({jpeg, text}));
    std::unique_ptr<QMimeData> missing(mime({folder.Path(QStringLiteral("gone.jpg"))}));
    EXPECT_FALSE(TkxPictureList::CanDrop(textFirst.get()));
    EXPECT_TRUE(TkxPictureList::CanDrop(jpegFirst.get()));
    EXPECT_FALSE(TkxPictureList::CanDrop(missing.get()));

    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    QSignalSpy dropped(&list, &TkxPictureList::FilesDropped);
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, textFirst.get(), Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(&list, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDragEnterEvent taken(QPoint(5, 5), Qt::CopyAction, jpegFirst.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&list, &taken);
    EXPECT_TRUE(taken.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, jpegFirst.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &drop);
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->FileName, jpeg);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(list.SelectedIndex(), -1);
}

// Thumbnails are asked for by painting rows, decoded on the bounded pool and handed to their rows.
TEST(PictureListThumbnails, RowsRemovedWhileLoadingDropTheirResultsAndTheRestGetTheirOwn)
{
    TkxPictureSet pictures;
    auto list = std::make_unique<TkxPictureList>(pictures);
    list->resize(260, 2000); // about 27 rows painted at once
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << (i % 2 == 0 ? Landscape() : Portrait());
    list->AddFiles(files);
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    list->show();
    QApplication::processEvents(); // lays out and paints the visible rows: their decodes start
    ASSERT_FALSE(list->HasThumbnail(0));

    // Rows go while their decodes run or wait: first row 0, so that every later row moves up
    // by one (a result delivered by position would land on a picture of the other shape), then
    // everything from 10 on.
    list->SetSelectedIndex(0);
    list->RemoveSelected(); // the former row 1 (portrait) is now first
    list->SetSelectedIndex(10);
    while (list->Count() > 10)
        list->RemoveSelected();
    QApplication::processEvents();
    ASSERT_TRUE(list->WaitForThumbnails());

    ASSERT_EQ(list->Count(), 10);
    for (int i = 0; i < list->Count(); ++i) {
        ASSERT_TRUE(list->HasThumbnail(i)) << i;
        const QImage thumb = list->Thumbnail(i);
        const bool landscape = list->At(i)->FileName == Landscape();
        EXPECT_EQ(thumb.width() > thumb.height(), landscape) << i;
        EXPECT_LE(std::max(thumb.width(), thumb.height()), 80) << i;
    }
    EXPECT_GE(TkxPictureList::PeakThumbnailDecodes(), 1);
    EXPECT_LE(TkxPictureList::PeakThumbnailDecodes(), list->ThumbnailThreadLimit());
    EXPECT_LE(list->ThumbnailThreadLimit(), 4);

    // Rows never painted ask for nothing; destroying the list while decodes run is safe.
    list->AddFiles(files);
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    QApplication::processEvents();
    list->Clear();
    list->AddFiles(files);
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    QApplication::processEvents();
    list.reset();
    QApplication::processEvents();
}

// A row shows its picture as it will be rendered, whichever way the file stores it, and follows
// the rotation buttons.
TEST(PictureListThumbnails, ShowEveryOrientationUpright)
{
    TkxPictureSet pictures;
    TkxPictureList list(pictures);
    list.resize(260, 1000);
    QStringList files;
    for (int n = 0; n <= 8; ++n)
        files << TestData(QStringLiteral("orientation_%1.jpg").arg(n));
    list.AddFiles(files);
    ASSERT_TRUE(WaitFor([&] { return !pictures.Adding(); }));
    list.show();
    QApplication::processEvents();
    ASSERT_TRUE(list.WaitForThumbnails());
    for (int i = 0; i < list.Count(); ++i) {
        const QString name = QFileInfo(list.At(i)->FileName).fileName();
        const QImage shown = list.ShownThumbnail(i);
        ASSERT_FALSE(shown.isNull()) << name.toStdString();
        EXPECT_GT(shown.width(), shown.height()) << name.toStdString();
        EXPECT_TRUE(GridMatches(name, shown, GroundTruth(name)["grid3x3_display_srgb"], 14));
    }
    // Turned a quarter to the right and back, the mirrored one shows as rendered each time.
    TkxPictureEntry* mirrored = list.At(2);
    mirrored->Angle = 90;
    EXPECT_LT(list.ShownThumbnail(2).width(), list.ShownThumbnail(2).height());
    mirrored->Angle = 0;
    EXPECT_TRUE(GridMatches(QStringLiteral("orientation_2-back"), list.ShownThumbnail(2),
                            GroundTruth("orientation_2.jpg")["grid3x3_display_srgb"], 14));
}

} // namespace
