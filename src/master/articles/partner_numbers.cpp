// Partner article numbers (MSCIKK, PCIKKKARB, MSCKARB, MCNEV): one partner's numbers are edited
// in a work table holding every article, then written into MCIKK row by row under record locks.
// The work table gets a name of its own in the work directory (another window or workstation
// starting in the same second takes the next one), and its files go however the run ends.
#include "master/articles/partner_numbers.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/keys/areas_kept.h"
#include "master/partners/partner_form.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/work_table_files.h"
#include "util/array_values.h"

namespace vab::articles {

using rt::Args;
using rt::Value;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int kEsc = 27, kAccepted = 3;

using util::arr;
Value window(int top, int left, int bottom, int right) {
  return arr({Value(top), Value(left), Value(bottom), Value(right), Value(), Value(true), Value(3), Value(1)});
}

// The work directory with its separator, as the list generator's work tables use it.
std::string workDirectory() {
  const Value d = callIfExists("RDRIVE");
  if (d.isString() && !rt::alltrim(d.asString()).empty()) return d.asString();
  return rt::workDir() + "/";
}

// The work table of one run: its area is closed and its files removed at the end.
struct WorkTable {
  std::string dir, name, second;  // second: the name-order index's file name
  int area = 0;
  ~WorkTable() {
    if (name.empty()) return;
    if (area && table::workAreas().area(area)) table::workAreas().close(area);
    util::removeTableFiles(dir + name, {dir + second + ".NTX"});
  }
};

// The partner's short name, trimmed.
std::string partnerShortName(const Value& nPart) {
  const Value partner = var("partner");
  if (!TableDesc::isDescriptor(partner)) return "";
  db::AreasKept kept;
  return std::string(rt::alltrim(lookup::KODKIF(partner, nPart, Value(3), Value(false)).stringOr("")));
}

}  // namespace

std::string MCNEV(const Value& code) {
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* art = areas.area(areas.areaOf("AGTOR"));
  if (!art || art->fieldCount() < 2) return std::string(40, ' ');
  const int width = art->structure()[1].len;
  // No code is no article (an empty key would find the first one).
  if (!code.isString() || rt::alltrim(code.asString()).empty()) return std::string(static_cast<size_t>(width), ' ');
  const int order = art->order();
  const uint32_t rec = art->recNo();
  const bool eof = art->eof();
  // The code order, whatever order a browse left the table in.
  if (order != 1) art->setOrder(1);
  std::string name = art->seek(code, false) ? art->fieldGet(2).stringOr("") : "";
  if (order != 1) art->setOrder(order);
  art->goTo(eof ? art->lastRec() + 1 : rec);
  return rt::padr(name, static_cast<size_t>(width));
}

void MSCKARB(const Value& aDbf) {
  VAB_PROC("MSCKARB");
  if (!TableDesc::isDescriptor(aDbf)) return;
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(4)));
  const Value fields = arr({arr({Value(1), Value(), Value(), Value(), Value(), Value(), Value(true)}), arr({Value(3)}), arr({Value(4)})});
  callIfExists("AGETGEN", {aDbf, fields, Value(2)});
  const bool locked = DB_IO(aDbf, DBIO_RLOCK);
  const Value keys = callIfExists("SAVSETK");
  table::WorkArea* wa = current();
  const uint32_t here = wa ? wa->recNo() : 0;
  const std::string title = "Idegen cikkszám " + LMG(2, Value(true));
  const int result = static_cast<int>(
      callIfExists("AGETINP", {aDbf, window(6, 5, 12, 77), arr({Value(title)}), fields, Value(2), Value(), Value(true)}).numberOr(kEsc));
  callIfExists("RESTSETK", {keys});
  bool written = false;
  if (result == kAccepted && locked) {
    callIfExists("AGETFELD", {fields, Value(2)});
    DB_IO(aDbf, DBIO_COMMIT);
    written = true;
  }
  if (locked) DB_IO(aDbf, DBIO_UNLOCK);
  if (!written) callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  callIfExists("REFRESHBROWSE", {aDbf, Value::number(here), Value(true)});
}

void PCIKKKARB(const Value& nPart) {
  VAB_PROC("PCIKKKARB");
  table::WorkAreas& areas = table::workAreas();
  const int callerArea = areas.current();
  struct Back {
    int area;
    ~Back() { table::workAreas().select(area); }
  } back{callerArea};
  const Value agtor = var("agtor"), mcikk = var("MCikk");
  if (!TableDesc::isDescriptor(agtor) || !TableDesc::isDescriptor(mcikk)) return;
  Value a;
  if (!DBSELECT(agtor, Value(false), Value(1), Value(), &a)) return;
  const int articleArea = static_cast<int>(a.numberOr(0));
  a = Value();
  if (!DBSELECT(mcikk, Value(false), Value(1), Value(), &a)) return;
  const int numberArea = static_cast<int>(a.numberOr(0));
  table::WorkArea* numbers = areas.area(numberArea);
  table::WorkArea* articles = areas.area(articleArea);
  if (!numbers || !articles || numbers->fieldCount() < 4) return;
  const std::vector<table::FieldDef> structure = numbers->structure();
  // The partner code as wide as its field, so that its key text is the one the index holds
  // whichever way the code came (a typed entry, a literal, a call).
  const Value partnerCode(rt::Number{rt::roundHalfAway(nPart.numberOr(0), 0), 0, structure[1].len});

  WorkTable wt;
  try {
    wt.dir = workDirectory();
    std::string digits = rt::clock::timeString();
    std::erase(digits, ':');
    std::string name = "WS" + digits;
    WDBNEVELL(wt.dir, name);
    wt.name = name;
    wt.second = std::string(rt::utf8Left(name, 7)) + "W";
    table::createTable(wt.dir + name + ".DBF", structure, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = wt.dir + name + ".DBF";
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    wt.area = areas.use(spec, 0);
    if (wt.area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "PCIKKKARB", "Open error", {Value(name)}));
    table::WorkArea& w = *areas.area(wt.area);
    const std::pair<std::string, std::string> bags[] = {{name, "MSCIKK"}, {wt.second, "Hupper(MCNev(MSCIKK))"}};
    for (const auto& [bag, key] : bags) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = wt.dir + bag + ".NTX";
      ic.keyText = key;
      w.createIndex(ic);
    }
    w.setOrder(1);
  } catch (const rt::RuntimeError&) {
    say("A munkaállomány nem hozható létre !");
    return;
  }
  table::WorkArea& w = *areas.area(wt.area);

  // The descriptor, under the work table's own name for the browse's Enter text.
  const Value headings = db::headingsOf(mcikk) ? Value::array(db::headingsOf(mcikk)->items) : Value::array();
  IndexSpec byCode{wt.name, "MSCIKK", Value("Cikkszám")};
  IndexSpec byName{wt.second, "Hupper(MCNev(MSCIKK))", Value("Cikk neve")};
  const Value desc = makeDescriptor(TableHead{wt.name, partnerShortName(partnerCode) + " partner cikkszámainak megadása", false, {}},
                                    Value::array(headings.asArray()->items), Value::array(headings.asArray()->items), {byCode, byName});
  rt::PrivateScope scope;
  scope.declare("cID", Value(wt.name));
  scope.declare(wt.name, desc);

  callIfExists("MOZIZ", {Value("E"), Value("Előkészítés")});
  double count = 0;
  for (articles->goTop(); !articles->eof(); articles->skip()) {
    const Value article = articles->fieldGet(1);
    const Value key = rt::callFunction("MC", {partnerCode, article});
    const bool found = numbers->seek(key, false);
    if (!w.append()) break;
    w.fieldPut(1, article);
    w.fieldPut(3, found ? numbers->fieldGet(3) : Value(""));
    w.fieldPut(4, found ? numbers->fieldGet(4) : Value(""));
    callIfExists("MOZIZ", {Value::number(++count)});
  }
  callIfExists("MOZIZ", {Value("U")});
  w.commit();
  areas.select(wt.area);
  w.goTop();

  const Value oldF5 = keyOf(F5);
  setKey(F5, block([] { return callIfExists("AGTOR_KARB", {fieldOfRow(1), Value(4)}); }, "{||AGTOR_KARB(FieldGet(1),4)}"));
  const Value enter = block([desc] { MSCKARB(desc); return Value(); }, "{||MscKarb(&cID.)}");
  const Value columns = arr({Value(1), Value(3), Value(4), arr({agtor, Value(1), Value(2)})});
  callIfExists("KODBROWSE", {desc, arr({Value(2), Value(1), Value(22), Value(78), Value(), Value(true), Value(1), Value(1)}),
                             arr({Value(TableDesc(desc).title()), Value(WMG("KM") + ",F5:Cikk megtekintés")}), columns, Value(),
                             Value(), Value(), Value(), Value(), Value(), Value(), enter, Value(),
                             Value::array(std::vector<Value>(4, Value(false)))});
  setKey(F5, oldF5);

  const std::string answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A rögzített adatok feldolgozhatók ?"), Value(), Value("IN")})
                                 .stringOr("");
  // The box answers with the yes letter of the current language.
  if (!answer.empty() && std::string("IJYD").find(rt::upper(answer)[0]) != std::string::npos) {
    callIfExists("MOZIZ", {Value("E"), Value("Feldolgozás")});
    int refused = 0;
    count = 0;
    areas.select(numberArea);
    for (w.goTop(); !w.eof(); w.skip()) {
      callIfExists("MOZIZ", {Value::number(++count)});
      const bool cleared = rt::isEmpty(w.fieldGet(3));
      const bool found = numbers->seek(rt::callFunction("MC", {partnerCode, w.fieldGet(1)}), false);
      if (cleared && !found) continue;
      bool held = false;
      if (found) {
        held = DB_IO(mcikk, DBIO_RLOCK);
      } else if ((held = DB_IO(mcikk, DBIO_APPEND))) {
        numbers->fieldPut(1, w.fieldGet(1));
        numbers->fieldPut(2, partnerCode);
      }
      if (!held) {
        ++refused;
        continue;
      }
      if (cleared) {
        numbers->deleteRecord();
      } else {
        numbers->fieldPut(3, w.fieldGet(3));
        numbers->fieldPut(4, w.fieldGet(4));
      }
      DB_IO(mcikk, DBIO_UNLOCK);
    }
    callIfExists("MOZIZ", {Value("U")});
    DB_IO(mcikk, DBIO_COMMIT);
    if (refused > 0) say(std::to_string(refused) + " cikkszám nem módosult: más munkahely használja.");
  }
}

void MSCIKK() {
  VAB_PROC("MSCIKK");
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  callIfExists("ABLAKNYIT", {window(2, 4, 8, 50), arr({Value(partners::P_WMG("1")), Value(WMG("KV"))})});
  auto code = std::make_shared<Value>(Value(0));
  const Value codeBlock(rt::CodeBlock::fromFunction([code](Args b) {
    if (b.count() >= 1 && !b[1].isNil()) *code = b[1];
    return *code;
  }, "{|x|if(x==NIL,nPart,nPart:=x)}"));
  const Value partner = var("partner");
  const Value valid = block([partner] {
    return Value(callIfExists("KODELLEDIT", {partner, Value(false), Value(false), Value(), Value(2),
                                             arr({Value(1), Value(2), Value(3), Value(4)}), Value(2)})
                     .logicalOr(true));
  }, "{||KODELLEDIT(partner,.F.,.F.,,2,{1,2,3,4},2)}");
  const std::string label = txt("Partnerkód", "Kundennummer", "Customer code");
  while (rt::functionExists("READMODALR")) {
    *code = Value(0);
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(1), Value(2), Value(label)});
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(1), Value(3 + static_cast<int>(rt::utf8Length(label))), Value(), valid, codeBlock,
                   Value("nPart"), Value("9999")}));
    callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), arr({Value("PARTBEKER")})});
    const int key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(kEsc));
    callIfExists("HELPCLOSE");
    getList.asArray()->items.clear();
    if (key == kEsc) break;
    if (code->numberOr(0) == 0) continue;
    PCIKKKARB(*code);
  }
  callIfExists("ABLAKZAR");
  if (hadGetList) rt::assignVar("GetList", oldGetList);
}

VAB_REGISTER(articles_partner_numbers) {
  rt::registerEntryPoint("MSCIKK", [](Args) { MSCIKK(); return Value(); }, 0, 0);
  rt::registerFunction("PCIKKKARB", [](Args a) { PCIKKKARB(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("MSCKARB", [](Args a) { MSCKARB(a[1]); return Value(); }, 1, 1);
  // Read only: the work table's name order is built with it.
  rt::registerFunction("MCNEV", [](Args a) { return Value(MCNEV(a[1])); }, 1, 1, true);
}

}  // namespace vab::articles
