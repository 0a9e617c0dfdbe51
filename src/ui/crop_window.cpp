// Stand-in until the crop window is written.
#include "crop_window.h"

#include "preview_view.h"

TfrmCrop::TfrmCrop(TkxProcessor&, QWidget* parent) : QWidget(parent) {}
TfrmCrop::~TfrmCrop() = default;
void TfrmCrop::Refresh(bool) {}

void RotateSelectedPicture(TkxProcessor&, TPreviewView&, int) {}
