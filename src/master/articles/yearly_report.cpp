// The quantities sold per article over a range of years (one column per year and their total),
// optionally with the other goods movements that issue stock, in a work table of its own that
// lives only for the run and is browsed whole or narrowed to the articles with or without
// turnover.
#include <filesystem>
#include <tuple>

#include "db/access/access.h"
#include "master/articles/turnover.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/utf8.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "print/lists/work_tables.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/work_table_files.h"

namespace vab::articles {

using rt::Value;

namespace {

Value pub(const char* name) { return rt::publics::get(name); }
using rt::num;

using vab::ask;

// A data block over a PRIVATE of this routine, written by name (the slots move as callees
// declare theirs).
using util::varBlock;

// The years and the goods group; false on Esc.
bool askInput(int& first, int& last, std::string& group) {
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const Value spec = Value::array({Value(2), Value(0), Value(9), Value(40), Value(), Value(true), Value(3), Value(1)});
  util::callIfExists("ABLAKNYIT", {spec, Value::array({Value("Éves forgalmi statisztika (értékesítés"),
                                                       util::callIfExists("WMG", {Value("KJ")})})});
  auto say = [](int row, const char* text) {
    util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(5), Value(text)});
  };
  auto get = [&](int row, int col, const char* name, const Value& valid, const Value& picture) {
    getList.asArray()->items.push_back(util::callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(row), Value(col), Value(), valid, varBlock(name), Value(name), picture}));
  };
  say(1, "Időszak határai");
  get(1, 20, "nKezdEv", Value(), Value("9999"));
  get(1, 30, "nVegEv", Value(rt::macroBlock("{|| nKezdEv<=nVegEv}")), Value("9999"));
  say(2, "Árucsoport");
  get(2, 20, "cCsop", Value(rt::macroBlock("{|| if(VanAruCsop(),ACsopEll(.T. ,.T.  ),.T.)}")), Value());
  util::callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(),
                                     Value::array({Value("KEZDOEV"), Value("ZAROEV"), Value("cAktCsop")})});
  int key = 27;
  auto years = [] {
    Value a, b;
    rt::findVar("nKezdEv", a);
    rt::findVar("nVegEv", b);
    return std::pair<int, int>(static_cast<int>(num(a)), static_cast<int>(num(b)));
  };
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    if (key == 27) break;
    if (key == 3 && years().first <= years().second) break;
  }
  util::callIfExists("HELPCLOSE");
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  util::callIfExists("ABLAKZAR");
  if (key != 3) return false;
  std::tie(first, last) = years();
  Value g;
  rt::findVar("cCsop", g);
  group = std::string(rt::rtrim(g.stringOr("")));
  return true;
}

// The work table of one run: its files go whatever way the run ends.
struct WorkTable {
  std::string dir, digits;
  int area = 0;
  ~WorkTable() {
    if (digits.empty()) return;
    if (area && table::workAreas().area(area)) table::workAreas().close(area);
    util::removeTableFiles(dir + "WS" + digits, {dir + "WX" + digits + ".NTX", dir + "WY" + digits + ".NTX"});
  }
};

int headerArea(const char* descName, const char* lineName, int& lineArea) {
  lineArea = 0;
  const Value h = pub(descName), l = pub(lineName);
  if (!TableDesc::isDescriptor(h) || !TableDesc::isDescriptor(l)) return 0;
  Value a;
  if (!DBSELECT(h, Value(false), Value(1), Value(), &a)) return 0;
  const int head = static_cast<int>(num(a));
  a = Value();
  if (!DBSELECT(l, Value(false), Value(2), Value(), &a)) return 0;
  lineArea = static_cast<int>(num(a));
  return head;
}

}  // namespace

void EVESFRGKIM() {
  rt::PrivateScope scope;
  const int thisYear = rt::clock::today().year();
  scope.declare("nKezdEv", Value(thisYear));
  scope.declare("nVegEv", Value(thisYear));
  scope.declare("cCsop", Value(std::string(6, ' ')));
  scope.declare("cID", Value(std::string()));
  scope.declare("DbNev", Value(std::string()));
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  int first = thisYear, last = thisYear;
  std::string group;
  if (!askInput(first, last, group)) return;
  const bool other = ask("Az egyéb felhasználást is kéri ?", "IN", Value()) == "I";
  std::string title = std::string("Éves forgalmi statisztika (értékesítés") + (other ? "és egyéb felhasználás)" : ")") + "\xC2\xA0" +
                      std::to_string(first) + (first != last ? " - " + std::to_string(last) : "");

  Value pathSave;
  const std::string drive = RDRIVEGEN(pathSave);
  struct PathBack {
    const std::string& drive;
    Value& save;
    ~PathBack() {
      if (!drive.empty()) SETPATH(save);
    }
  } pathBack{drive, pathSave};

  const int years = last - first + 1;
  const Value sample = pub("A_KULCS");
  const bool numericCodes = sample.isNumeric();
  const int codeWidth = numericCodes ? static_cast<int>(rt::utf8Length(pub("P_ASZAM_").stringOr("9999999999")))
                                     : std::max<int>(1, static_cast<int>(rt::utf8Length(sample.stringOr(std::string(14, ' ')))));
  std::vector<table::FieldDef> fields{{"W1", numericCodes ? 'N' : 'C', codeWidth, 0}, {"W2", 'C', 40, 0}, {"W3", 'C', 6, 0}};
  for (int i = 4; i <= 4 + years; ++i) fields.push_back({"W" + std::to_string(i), 'N', 15, 2});
  const int totalField = 4 + years;

  WorkTable wt;
  wt.dir = drive;
  if (wt.dir.empty()) {
    wt.dir = rt::taskDataDir();
    if (!wt.dir.empty() && wt.dir.back() != '/') wt.dir += '/';
  }
  const std::string failed = "A munkaállomány nem hozható létre !";
  try {
    std::string digits = rt::clock::timeString();
    std::erase(digits, ':');
    WDBNEVELL(wt.dir + "WS", digits);
    wt.digits = digits;
    const std::string id = "WS" + digits;
    rt::assignVar("cID", Value(id));
    rt::assignVar("DbNev", Value(wt.dir + id));
    table::createTable(wt.dir + id + ".DBF", fields, table::Engine::DbfNtx);
    wt.area = areas.use({wt.dir + id + ".DBF", "", false, false, table::Engine::DbfNtx});
    if (wt.area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "EVESFRGKIM", "Open error", {Value(id)}));
    table::WorkArea& w = *areas.area(wt.area);
    const std::string bags[] = {id, "WX" + digits, "WY" + digits};
    for (int i = 0; i < 3; ++i) {
      table::WorkArea::IndexCreate ic;
      ic.bagPath = wt.dir + bags[i] + ".NTX";
      ic.keyText = "W" + std::to_string(i + 1);
      w.createIndex(ic);
    }
    w.setOrder(1);
  } catch (const rt::RuntimeError&) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(failed)});
    areas.select(callerArea);
    return;
  }
  table::WorkArea& w = *areas.area(wt.area);

  // Pass 1: the articles of the group.
  const Value agtor = pub("agtor");
  Value a;
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1), Value(), &a)) {
    areas.select(callerArea);
    return;
  }
  const int articles = static_cast<int>(num(a));
  util::callIfExists("MOZIZ", {Value("E"), Value("Cikktörzs előkészítése")});
  {
    table::WorkArea& art = *areas.area(articles);
    double count = 0;
    for (art.goTop(); !art.eof(); art.skip()) {
      if (!art.deleted() && (group.empty() || rt::rtrim(art.fieldGet(8).stringOr("")) == group)) {
        if (!w.append()) {
          util::callIfExists("MOZIZ", {Value("U")});
          util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(failed)});
          areas.select(callerArea);
          return;
        }
        w.fieldPut(1, art.fieldGet(1));
        w.fieldPut(2, Value(rt::padr(art.fieldGet(2).stringOr(""), 40)));
        w.fieldPut(3, Value(rt::padr(art.fieldGet(8).stringOr(""), 6)));
      }
      util::callIfExists("MOZIZ", {Value::number(++count)});
    }
  }
  util::callIfExists("MOZIZ", {Value("U")});

  // Passes 2 to 4: the quantities per year.
  auto add = [&](const Value& article, const Value& date, const Value& qty) {
    if (!date.isDate() || date.asDate().empty()) return;
    const int y = date.asDate().year();
    if (y < first || y > last) return;
    if (!w.seek(article, false)) return;
    const int k = KIMINDEX(date, first);
    w.fieldPut(k, Value::number(num(w.fieldGet(k)) + num(qty)));
    w.fieldPut(totalField, Value::number(num(w.fieldGet(totalField)) + num(qty)));
  };
  struct DocPass {
    const char* caption;
    const char* head;
    const char* lines;
    bool waybill;
  };
  std::vector<DocPass> docs{{"Értékesítési számlák feldolgozása", "szlafej", "szlatet", false}};
  if (pub("lSzallVan").logicalOr(false)) docs.push_back({"Számlázatlan szállítók feldolgozása", "szallfej", "szalltet", true});
  for (const DocPass& p : docs) {
    int lineArea = 0;
    const int head = headerArea(p.head, p.lines, lineArea);
    if (!head || !lineArea) continue;
    table::WorkArea& l = *areas.area(lineArea);
    table::WorkArea& h = *areas.area(head);
    util::callIfExists("MOZIZ", {Value("E"), Value(p.caption)});
    double count = 0;
    for (l.goTop(); !l.eof(); l.skip()) {
      // A line whose header is missing has neither date nor state: it is not counted.
      if (!l.deleted() && h.seek(l.fieldGet(1), false) && (!p.waybill || num(h.fieldGet(13)) < 8))
        add(l.fieldGet(3), h.fieldGet(2), l.fieldGet(4));
      util::callIfExists("MOZIZ", {Value::number(++count)});
    }
    util::callIfExists("MOZIZ", {Value("U")});
    if (p.waybill) DB_IO(pub(p.lines), DBIO_CLOSE);
  }
  if (other && TableDesc::isDescriptor(pub("forg"))) {
    Value fa;
    if (DBSELECT(pub("forg"), Value(false), Value(2), Value(), &fa)) {
      table::WorkArea& f = *areas.area(static_cast<int>(num(fa)));
      util::callIfExists("MOZIZ", {Value("E"), Value("Egyéb felhasználás feldolgozása")});
      double count = 0;
      for (f.goTop(); !f.eof(); f.skip()) {
        if (!f.deleted() && num(f.fieldGet(3)) > 0) add(f.fieldGet(6), f.fieldGet(5), f.fieldGet(7));
        util::callIfExists("MOZIZ", {Value::number(++count)});
      }
      util::callIfExists("MOZIZ", {Value("U")});
      DB_IO(pub("forg"), DBIO_CLOSE);
    }
  }
  w.commit();

  // The result.
  areas.select(wt.area);
  if (w.lastRec() == 0) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs az időszakba eső adat !")});
    areas.select(callerArea);
    return;
  }
  std::vector<Value> titles{Value("Cikkszám"), Value("Áru megnevezése"), Value("Árucsop")};
  for (int y = first; y <= last; ++y) titles.emplace_back(std::to_string(y) + " év");
  titles.emplace_back("Összesen");
  const Value titleList = Value::array(titles);
  IndexSpec ix;
  ix.name = "WS" + wt.digits;
  ix.key = "W1";
  const Value desc = makeDescriptor(TableHead{"WS" + wt.digits, title, false, {}}, titleList, titleList, {ix});
  std::vector<Value> cols{Value(1), Value(2), Value(3), Value::array({agtor, Value(1), Value(3)})};
  std::vector<Value> sums;
  for (int i = 4; i <= totalField; ++i) {
    cols.emplace_back(i);
    sums.emplace_back(i);
  }
  const Value keys = util::callIfExists("SAVSETK");
  const int work = wt.area;
  auto articleHere = [work] {
    table::WorkArea* wa = table::workAreas().area(work);
    return wa && !wa->eof() ? wa->fieldGet(1) : Value();
  };
  util::callIfExists("SETKEY_R", {Value(-2), Value(rt::CodeBlock::fromFunction([articleHere](rt::Args) {
                                    return callOrSay("RAKT_LST", {Value(0), articleHere(), Value(4)}, "A készletlista");
                                  }))});
  util::callIfExists("SETKEY_R", {Value(-3), Value(rt::CodeBlock::fromFunction([articleHere](rt::Args) {
                                    return callOrSay("FORGLISTA", {Value(0), articleHere()}, "A forgalmi listák");
                                  }))});
  for (;;) {
    areas.select(wt.area);
    w.goTop();
    std::string answer = ask("Lista szűkítés", "TVN", Value("Teljes lista/Volt forgalom/Nem volt forgalom"));
    Value narrowName, narrow;
    if (answer == "V" || answer == "N") {
      std::string digits = rt::clock::timeString();
      std::erase(digits, ':');
      narrowName = Value(digits);
      const Value bFor(rt::macroBlock(answer == "V" ? "{||!Empty(FieldGet(FCount()))}" : "{||Empty(FieldGet(FCount()))}"));
      narrow = WORKGEN(narrowName, Value(rt::macroBlock("{||!Eof()}")), bFor);
      table::WorkArea* n = narrow.isNumeric() ? areas.area(static_cast<int>(num(narrow))) : nullptr;
      if (!n || n->lastRec() == 0) {
        util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs a kérésnek megfelelő adat !|A teljes lista következik !")});
        if (!narrowName.isNil()) WORKDEL(narrowName, narrow);
        narrow = narrowName = Value();
        answer = "T";
      }
      areas.select(wt.area);
    }
    const std::string help = util::callIfExists("WMG", {Value("KP")}).stringOr("") + ",F3:Készlet,F4:Forgalom" +
                             (answer == "V" || answer == "N" ? "" : ",F8:Sorrend váltás");
    std::vector<Value> marks(cols.size(), Value(false));
    util::callIfExists("KODBROWSE",
                       {desc, Value::array({Value(1), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)}),
                        Value::array({Value(title), Value(help)}), Value::array(cols), Value::array(sums), Value(), Value(),
                        Value(), Value(false), Value(), Value(), Value(), narrow, Value::array(std::move(marks))});
    if (!narrowName.isNil()) WORKDEL(narrowName, narrow);
    if (ask("Kér további listákat ?", "IN", Value()) != "I") break;
  }
  util::callIfExists("RESTSETK", {keys});
  areas.select(callerArea);
}

VAB_REGISTER(articles_yearly_report) {
  rt::registerEntryPoint("EVESFRGKIM", [](rt::Args) {
    EVESFRGKIM();
    return Value();
  }, 0, 0);
}

}  // namespace vab::articles
