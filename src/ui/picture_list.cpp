// Stand-in until the picture list is written.
#include "picture_list.h"

// Keeps the list always empty: no file name counts as supported, both adding calls return zero,
// Count is zero, lookups return null, SelectedIndex returns −1, and selecting, removing or
// clearing changes nothing.
TPictureList::TPictureList(QWidget* parent) : QWidget(parent) {}
TPictureList::~TPictureList() = default;
bool TPictureList::IsSupported(const QString&) { return false; }
int TPictureList::AddFiles(const QStringList&) { return 0; }
int TPictureList::AddFolder(const QString&) { return 0; }
int TPictureList::Count() const { return 0; }
TkxWatermarkItem* TPictureList::At(int) const { return nullptr; }
int TPictureList::SelectedIndex() const { return -1; }
TkxWatermarkItem* TPictureList::Selected() const { return nullptr; }
void TPictureList::SetSelectedIndex(int) {}
void TPictureList::RemoveSelected() {}
void TPictureList::Clear() {}
