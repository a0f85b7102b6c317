// The stand-in picture of a skin without its own preview, drawn by code.
#pragma once

#include <QImage>

namespace toolkit {

// Mid grey with "无预览" centred in white.
QImage DrawNoPreviewPicture(int width, int height);

}  // namespace toolkit
