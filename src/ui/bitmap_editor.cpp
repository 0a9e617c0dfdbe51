// Stand-in until the watermark picture editor is written.
#include "dialogs.h"

std::shared_ptr<const TkxBitmap> EditWatermarkPicture(QWidget*, std::shared_ptr<const TkxBitmap>)
{
    return nullptr;
}
