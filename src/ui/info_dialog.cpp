// Stand-in until the information dialog is written.
#include "dialogs.h"

void ShowPictureInfo(QWidget*, TkxWatermarkItem&) {}
QString SelectPictureTag(QWidget*, TkxWatermarkItem&) { return {}; }
