#include "ui/texts/lang.h"

#include <algorithm>
#include <array>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "util/byname.h"
#include "util/environment.h"

namespace vab {

using rt::Value;

namespace {

// A variable's number when it exists and is a non-zero number, else 0.
int numberVar(std::string_view name) {
  Value v;
  if (!rt::findVar(name, v) || !v.isNumeric()) return 0;
  return static_cast<int>(v.asInt());
}

bool emptyText(std::string_view s) { return rt::alltrim(s).empty(); }

std::string_view variant(const std::array<std::string_view, 4>& texts, int code) {
  if (code < 1 || code > 4) return {};
  return texts[static_cast<size_t>(code - 1)];
}

bool twoLanguages() { return util::logicalIfExists("MENUKETNYELV", {}, false); }

std::string pick(const std::array<std::string_view, 4>& texts) {
  std::string text(variant(texts, R_NYELV_KOD()));
  if (!emptyText(text) && twoLanguages()) text += " / " + std::string(texts[0]);
  if (emptyText(text)) {
    int fallback = numberVar("R_Nyelv_D");
    if (fallback == 0) fallback = 1;
    text = variant(texts, fallback);
    if (!emptyText(text) && twoLanguages()) text += " / " + std::string(texts[0]);
  }
  if (emptyText(text)) text = texts[0];
  return text;
}

}  // namespace

int R_NYELV_KOD() {
  int code = numberVar("R_Nyelv");
  if (code == 0) code = 1;
  Value hun;
  if (rt::findVar("lHun", hun) && hun.isLogical() && !hun.asLogical() && code < 2) code = 2;
  const std::string name = programFileMarkerName();
  if (name.find("_E.") != std::string::npos) code = 3;
  else if (name.find("_D.") != std::string::npos) code = 2;
  return code;
}

std::string R_NYELV(std::string_view hu, std::string_view de, std::string_view en, std::string_view sr) {
  return pick({hu, de, en, sr});
}

std::string R_NYELV(const Value& texts) {
  std::array<std::string_view, 4> v{};
  if (texts.isArray()) {
    const auto& items = texts.asArray()->items;
    for (size_t i = 0; i < 4 && i < items.size(); ++i)
      if (items[i].isString()) v[i] = items[i].asString();
  }
  return pick(v);
}

int R_NYELVM() {
  // Every three-variant table is indexed with this: Serbian (4) reads the English texts, and
  // a code outside the four languages (a planted R_Nyelv) counts as Hungarian.
  const int code = R_NYELV_KOD();
  if (code < 1 || code > 4) return 1;
  return std::min(3, code);
}

std::string txt(std::string_view hu, std::string_view de, std::string_view en) {
  switch (R_NYELVM()) {
    case 2: return std::string(de);
    case 3: return std::string(en);
    default: return std::string(hu);
  }
}

VAB_REGISTER(ui_lang) {
  rt::registerFunction("R_NYELV_KOD", [](rt::Args) { return Value(R_NYELV_KOD()); }, 0, 0, true);
  rt::registerFunction("R_NYELV", [](rt::Args a) { return Value(R_NYELV(a[1])); }, 1, 1);
  rt::registerFunction("R_NYELVM", [](rt::Args) { return Value(R_NYELVM()); }, 0, 0, true);
}

}  // namespace vab
