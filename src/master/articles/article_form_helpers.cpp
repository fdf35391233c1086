#include "master/articles/article_form_helpers.h"

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/types.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::articles {

using rt::Value;

namespace {

int lang() {
  const int n = static_cast<int>(rt::publics::get("R_Nyelv").numberOr(1));
  return n == 2 || n == 3 ? n : 1;
}

}  // namespace

bool VANAG() {
  Value aGet;
  rt::findVar("aGet", aGet);
  const Value code = aGet.isArray() && !aGet.asArray()->items.empty() ? aGet.asArray()->at(1) : Value();
  if (rt::isEmpty(code)) return false;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return false;
  const uint32_t rec = wa->recNo();
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool wasHiding = hideDeleted;
  hideDeleted = false;
  const bool found = wa->seek(code, false);
  if (found)
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott termékkód már létezik, nem adható meg újra !")});
  hideDeleted = wasHiding;
  wa->goTo(rec);
  return !found;
}

bool CSAKRAZUN() {
  if (!util::logicalIfExists("LRAZUN", {}, false)) return true;
  if (rt::callFunction("FILE", {Value("KOZPONT.TXT")}).logicalOr(false)) return true;
  Value site;
  rt::findVar("nTphKod", site);
  return site.isNumeric() && site.numberOr(0) == 3;
}

std::string A_WMG(const std::string& key) {
  const int l = lang();
  auto pick = [l](const char* hu, const char* de, const char* en) { return std::string(l == 2 ? de : l == 3 ? en : hu); };
  if (key == "1") return pick("Árutörzs adat ", "Artikeldaten ", "Article record ");
  if (key == "3") return pick("Nemlétező áru kód", "Falsche Artikelnummer", "Article data does not exist");
  if (key == "5") return pick("Árutörzs leválogatás", "Artikelselektion", "Article record selection");
  return "";
}

VAB_REGISTER(articles_form_helpers) {
  rt::registerFunction("VANAG", [](rt::Args) { return Value(VANAG()); }, 0, 0);
  rt::registerFunction("CSAKRAZUN", [](rt::Args) { return Value(CSAKRAZUN()); }, 0, 0);
  rt::registerFunction("A_WMG", [](rt::Args a) { return Value(A_WMG(a[1].stringOr(""))); }, 0, 1);
}

}  // namespace vab::articles
