#include "sales/helpers/article_codes.h"

#include <filesystem>
#include <set>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/entry/code_check.h"
#include "ui/lookup/pickers.h"
#include "ui/lookup/switches.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kCheckOff = "AGTLEV_A.TXT";
constexpr const char* kGroupsOrdered = "ACSOPIND.TXT";

using vab::say;

using vab::askYes;

// A file beside the article table, "" when the article table is not found.
std::string besideArticles(const std::string& name) {
  const std::string agtor = FILEPATH("AGTOR.DBF");
  if (agtor.empty()) return "";
  return (std::filesystem::path(rt::resolveTaskPath(agtor)).parent_path() / name).string();
}

bool exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

void createEmpty(const std::string& path) {
  if (!path.empty()) rt::writeFileAtomic(path, "");
}

Value windowSpec(int top, int left, int bottom, int right) {
  return Value::array({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1), Value(-1)});
}

// The choice of a two-entry settings box (0: left with Esc); the box window is closed after.
int choose(const std::string& title, const std::string& a, const std::string& b, const Value& tipA, const Value& tipB,
           int start, const Value& spec) {
  const Value n = callIfExists("BOXMENU", {Value::array({Value(a), Value(b)}), Value::array({tipA, tipB}), Value(title),
                                           Value(start), spec});
  callIfExists("ABLAKZAR");
  return static_cast<int>(n.numberOr(0));
}

}  // namespace

bool AGKOD_E(const Value& lB) {
  if (VANFILE(kCheckOff)) return true;
  const Value table = util::varValue(rt::isEmpty(lB) ? "agtor" : "agtorb");
  const Value picker(rt::CodeBlock::fromFunction(
      [table](rt::Args) {
        const Value window = Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1), Value(1)});
        Value args[] = {table, Value(lookup::AGLSTSOR()), Value(false), window,
                        Value::array({Value(1), Value(2), Value(3), Value(4)})};
        return lookup::KODEDIT(rt::Args(std::span<Value>(args)));
      },
      "{||KODEDIT(agtor,AGLSTSOR(),.F.,{1,1,23,45,,.T.,1,1},{1,2,3,4})}"));
  Value args[] = {table, picker, Value(true), Value(), Value(), Value(), Value(util::varValue("A_KULCS").isString())};
  return entry::KODELL(rt::Args(std::span<Value>(args)));
}

int AGKODLEN() {
  const Value sample = util::varValue("A_KULCS");
  if (sample.isNumeric()) return static_cast<int>(rt::utf8Length(util::varValue("P_ASZAM_").stringOr("")));
  return static_cast<int>(rt::utf8Length(sample.stringOr("")));
}

void CEGZAKTLEV() {
  const std::string found = FILEPATH(kCheckOff);
  const std::string on = "Cikkszám ellenőrzés kell", off = "Cikkszám ellenőrzés nem kell";
  const int n = choose("Cikkszám ellenőrzés", on, off, Value("A leválogatásoknál " + rt::lower(on)),
                       Value("A leválogatásoknál " + rt::lower(off)), found.empty() ? 1 : 2, windowSpec(6, 15, 16, 55));
  if (n == 1 && !found.empty()) std::filesystem::remove(rt::resolveTaskPath(found));
  if (n == 2 && found.empty()) createEmpty(besideArticles(kCheckOff));
}

void ACSKOD_SET() {
  const std::string path = besideArticles(kGroupsOrdered);
  const bool ordered = exists(path);
  const std::string yes = "Az árucsoport törzs rendezett legyen", no = "Az árucsoport törzs ne legyen rendezett";
  const int n = choose("Árucsoport törzs", yes, no, Value(yes), Value(no), ordered ? 1 : 2, windowSpec(6, 10, 16, 57));
  const Value desc = util::varValue("arucsop");
  rt::Array* d = desc.isArray() ? desc.asArray().get() : nullptr;
  if (n == 1 && !ordered && !path.empty()) {
    createEmpty(path);
    if (d) {
      d->items.push_back(makeIndexSpec({"ACSOPKOD", "ACSOPKOD", Value("Csoport kód")}));
      d->items.push_back(makeIndexSpec({"ACSOPNEV", "HUpper(ACSOPNEV)", Value("Megnevezés")}));
    }
  }
  if (n == 2 && ordered) {
    std::filesystem::remove(path);
    if (d && d->items.size() > 3) d->items.resize(3);
  }
}

void ACSKOD_GEN() {
  if (!FILEPATH("ARUCSOP.DBF").empty()) {
    say("Az árucsoport állomány már létezik !");
    return;
  }
  const std::string path = besideArticles("ARUCSOP.DBF");
  const Value articles = util::varValue("agtor");
  if (path.empty() || !TableDesc::isDescriptor(articles) || !DBSELECT(articles, Value(false), Value(1))) return;
  table::WorkAreas& areas = table::workAreas();
  const int articleArea = areas.current();
  table::WorkArea* a = areas.currentArea();
  if (!a || a->fieldCount() < 8) return;
  const Value sample = a->fieldGet(8);
  const char type = sample.isNumeric() ? 'N' : sample.isDate() ? 'D' : sample.isLogical() ? 'L' : 'C';
  const int width = static_cast<int>(rt::utf8Length(DATATOSTR(sample)));
  table::createTable(path, {{"ACSOPKOD", type, width, 0}, {"ACSOPNEV", 'C', 20, 0}, {"ACSOPFOK", 'C', 9, 0}});
  if (!askYes("Fel kívánja tölteni a cikktörzsben található kódokkal ?")) return;

  // The distinct group codes in the order they first occur.
  std::vector<Value> codes;
  std::set<std::string> seen;
  areas.select(articleArea);
  const uint32_t at = a->recNo();
  for (a->goTop(); !a->eof(); a->skip(1)) {
    const Value code = a->fieldGet(8);
    if (rt::isEmpty(code)) continue;
    if (seen.insert(DATATOSTR(code)).second) codes.push_back(code);
  }
  a->goTo(at);
  if (codes.empty()) return;
  const Value groups = util::varValue("arucsop");
  if (!TableDesc::isDescriptor(groups) || !DBSELECT(groups, Value(true), Value(1))) return;
  table::WorkArea* g = areas.currentArea();
  for (const Value& code : codes) {
    if (!g->append()) break;
    g->fieldPut(1, code);
  }
  g->commit();
  g->unlockAll();
  areas.select(articleArea);
}

VAB_REGISTER(sales_article_codes) {
  using rt::Args;
  rt::registerFunction("AGKOD_E", [](Args a) { return Value(AGKOD_E(a[1])); }, 0, 1);
  rt::registerFunction("AGKODLEN", [](Args) { return Value(AGKODLEN()); }, 0, 0, true);
  rt::registerEntryPoint("CEGZAKTLEV", [](Args) { CEGZAKTLEV(); return Value(); }, 0, 0);
  rt::registerEntryPoint("ACSKOD_SET", [](Args) { ACSKOD_SET(); return Value(); }, 0, 0);
  rt::registerEntryPoint("ACSKOD_GEN", [](Args) { ACSKOD_GEN(); return Value(); }, 0, 0);
}

}  // namespace vab::sales
