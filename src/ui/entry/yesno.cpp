#include "ui/entry/yesno.h"

#include <algorithm>

#include "platform/rt/registry.h"
#include "ui/texts/lang.h"

namespace vab {

std::string INGEN(int n) {
  static const char* const captions[] = {"", "Ja/Nein", "Yes/No"};
  static const char* const letters[] = {"IN", "JN", "YN"};
  const int lang = std::clamp(R_NYELVM(), 1, 3);
  return n == 1 ? captions[lang - 1] : letters[lang - 1];
}

VAB_REGISTER(ui_yesno) {
  rt::registerFunction("INGEN", [](rt::Args a) { return rt::Value(INGEN(a[1].isNumeric() ? static_cast<int>(a[1].asInt()) : 0)); },
                       0, 1, true);
}

}  // namespace vab
