// Code 128 in code set B: the font string of a text (start B, the text, its check character,
// stop) and the test page of the two Code 128 faces.
#include <filesystem>

#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/graphic/barcode.h"
#include "print/job/job.h"
#include "tools/labels/label_job.h"
#include "tools/labels/labels.h"
#include "util/byname.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

namespace {

bool graphicOn() {
  if (util::varValue("SMGrafic").logicalOr(false)) return true;
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Címkenyomtatás csak grafikus módban lehetséges !")});
  return false;
}

}  // namespace

std::string CODE128B(const std::string& text) {
  int64_t sum = 104;
  int64_t i = 0;
  for (int code : print::bars::characterCodes(text)) sum += static_cast<int64_t>(code - 32) * ++i;
  const int v = static_cast<int>(((sum % 103) + 103) % 103);
  const int check = v == 0 ? 174 : v < 94 ? v + 32 : v + 71;
  return rt::chr(209) + text + rt::chr(check) + rt::chr(224);
}

void BARCODE128() {
  if (!graphicOn()) return;
  const std::string sample = "Manatee";
  const std::string encoded = CODE128B(sample);
  LabelJob job;
  job.page(1);
  job.segment("10.Courier New CE");
  auto p = job.printer();
  if (!p) return;
  const print::PrintFont textFont = p->font();
  const double textWidth = p->fontWidth(), textHeight = p->fontHeight();
  const std::vector<std::string> faces = p->fontFaces();
  const std::string first = print::bars::lastFaceStartingWith(faces, "Code128bWin");
  const std::string second = print::bars::lastFaceStartingWith(faces, "Code 128");
  auto useText = [&] {
    p->configureFont(textFont.spec());
    p->setFontWidth(textWidth);
    p->setFontHeight(textHeight);
  };
  auto useFace = [&](const std::string& face, double factor) {
    if (face.empty()) p->configureFont("");
    else p->setFace(face);
    p->setFontWidth(p->fontWidth() * factor);
    p->setFontHeight(p->fontHeight() * factor);
  };
  // Columns are those of the text font.
  const double col10 = TR_X(10);
  p->stringAt(col10, 800, sample);
  useFace(first, 1);
  p->stringAt(col10, 550, encoded);
  useFace(second, 2);
  // The sample's font string as bytes, for checking what the printer was handed.
  rt::writeFileAtomic(rt::resolveTaskPath("proba1.txt"), rt::fromUtf8Subst(encoded, rt::CodePage::Cp852));
  p->stringAt(col10, 300, encoded);
  double y = 2700;
  for (int c = 50; c <= 74; ++c, y -= 80) {
    useText();
    const double x1 = TR_X(3 * (c - 50)), x2 = TR_X(3 * (c - 50) + 5);
    useFace(second, 2);
    p->stringAt(x1, y, rt::chr(c));
    useText();
    p->stringAt(x2, y, rt::chr(c));
  }
  job.closePage(false);
  job.preview(callIfExists("TESZTPRN"));
}

VAB_REGISTER(tools_code128) {
  using rt::Args;
  rt::registerFunction("CODE128B", [](Args a) { return Value(CODE128B(a[1].stringOr(""))); }, 1, 1, true);
  rt::registerEntryPoint("BARCODE128", [](Args) {
    BARCODE128();
    return Value();
  }, 0, 0);
}

}  // namespace vab::labels
