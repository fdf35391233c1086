// The screen print: a picture of the active window printed on the default printer, left on the
// clipboard or saved as an image file.
#pragma once

#include <QImage>

#include <string>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// PRINTSCREEN(lActive, cFile).
void PRINTSCREEN(const rt::Value& active = {}, const rt::Value& file = {});
// The picture's box on the page, tenths of a millimetre from the printable area's lower-left
// corner {left, bottom, right, top}: the printable area less 10 mm at each edge, on a portrait
// page three quarters as high as wide from the top.
std::vector<double> screenPrintBox(const std::vector<double>& paperSize, bool portrait);
// Writes a GIF file (256 colours); false when it could not be written.
bool saveGif(const QImage& image, const std::string& path);

}  // namespace vab
