// The voucher item query PTT_LEV with its criteria PTT_LEV2 and the computed values PTERTEK,
// PTTAFA and PTFOKKELL. The query reads the shared tables without locks; each cycle has a work
// table of its own name, erased when the cycle ends. The item table follows its voucher through a
// relation for the time of the query, so every header criterion and column reads the item's own
// voucher.
#include "finance/cash_closing/item_query.h"

#include "finance/cash/value_at.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;
using lookup::KODKIF;
namespace fld = db::fld;
using util::callIfExists;
using util::callOrSay;
using namespace lookup::common;

inline Value elemAt(const Value& a, size_t n) { return cash::detail::at(a, static_cast<int>(n)); }

namespace {

constexpr const char* kTitle = "Pénztárbizonylat tételek leválogatása";
constexpr const char* kPic = "9999999999.99";
constexpr size_t kListBytes = 64 * 1024;  // a longer "BJCLIST.TXT" is no list of accounts

Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
using rt::text;

table::WorkArea* areaOf(const char* var) {
  const Value desc = rt::publics::get(var);
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  const int n = table::workAreas().areaOf(TableDesc(desc).alias());
  return n > 0 ? table::workAreas().area(n) : nullptr;
}

// The item under the cursor: the current work area, else the item table's own.
table::WorkArea* itemArea() {
  table::WorkArea* cur = table::workAreas().currentArea();
  return cur ? cur : areaOf("ptartet");
}
Value itemField(int n) {
  table::WorkArea* t = areaOf("ptartet");
  return t && !t->eof() && n <= t->fieldCount() ? t->fieldGet(n) : Value();
}

// Fields of the item's voucher: {PTKIBE, PTDSZORZ} and the like, by a look-up on the number.
Value headerFields(const Value& number, std::vector<Value> fields) {
  // No item under the cursor (an empty table, the criteria window sizing its rows): no voucher.
  if (number.isNil()) return Value::array(std::vector<Value>(fields.size()));
  return KODKIF(rt::publics::get("ptarfej"), number, arr(std::move(fields)), Value(false));
}

bool isVatItem(table::WorkArea& t) {
  const std::string account = text(t.fieldGet(4));
  return account.starts_with("46") && text(t.fieldGet(5)).find('%') != std::string::npos;
}

// A criteria check by name; a check that is not there lets the value through.
Value check(const std::string& name, std::function<std::vector<Value>()> args, std::string src) {
  return block([name, args = std::move(args)] { return Value(util::logicalIfExists(name, args(), true)); }, std::move(src));
}
Value codeCheck(const char* table, std::vector<Value> rest, std::string src) {
  return check("KODELLEDIT", [table, rest] {
    std::vector<Value> a{rt::publics::get(table)};
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
  }, std::move(src));
}
Value accountCheck() {
  if (callIfExists("LMUNKASZAM").logicalOr(false)) return {};
  return check("KODELLOEDIT", [] {
    return std::vector<Value>{rt::publics::get("foksz"), Value(true), Value(true), util::varValue("nFSzMezo")};
  }, "{||KODELLOEDIT(FOKSZ,.T.,.T.,nFSzMezo)}");
}
Value personCheck() { return codeCheck("szemely", {Value(true), Value(true), Value(true)}, "{||KODELLEDIT(szemely,.T.,.T.,.T.)}"); }
Value letters(std::string allowed) {
  return check("GLELL", [allowed] { return std::vector<Value>{Value(allowed)}; }, "{||GLELL('" + allowed + "')}");
}

std::string yesLetter() { return LOG_DISP(true); }

// The work table's name: the time of day without colons.
std::string timeName() {
  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  return name;
}

// The forint value of the current item for the criterion: rate × amount as PTDEVTOFT rounds it
// (an empty rate giving 0), through a 13-character text with 2 decimals.
double forintCriterion() {
  const Value rate = elemAt(headerFields(itemField(1), {Value(18)}), 1);
  const double v = callIfExists("PTDEVTOFT", {rate, itemField(6)}).numberOr(0);
  return rt::parseNumber(rt::str(v, 13, 2));
}

Value computedN(const std::string& heading, std::function<double()> fn, std::string src, bool picture = true) {
  std::vector<Value> c{Value(heading), block([fn = std::move(fn)] { return VALTRANSFORM(Value(fn(), 2), kPic); }, std::move(src)), Value("N")};
  if (picture) c.emplace_back(kPic);
  return arr(std::move(c));
}
Value computedC(const Value& heading, std::function<std::string()> fn, std::string src) {
  return arr({heading, block([fn = std::move(fn)] { return Value(fn()); }, std::move(src)), Value("C")});
}
Value headerLookup(int field) { return fld::lookup(rt::publics::get("ptarfej"), Value(1), Value(field)); }

// The cached list of given accounts; kept once a non-empty list was read.
std::mutex gListLock;
std::vector<std::string> gList;

std::vector<std::string> readAccountList() {
  std::vector<std::string> out;
  const std::string path = FILEPATH("BJCLIST.TXT");
  if (path.empty()) return out;
  std::ifstream in(rt::resolveTaskPath(path), std::ios::binary);
  std::string content;
  content.resize(kListBytes + 1);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(in.gcount()));
  if (content.size() > kListBytes) return out;
  size_t start = 0;
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line(rt::alltrim(std::string_view(content).substr(start, end - start)));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = std::string(rt::alltrim(line));
    // A line of control bytes is no account.
    const bool printable = std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!line.empty() && printable) out.push_back(line);
    start = end + 1;
  }
  return out;
}

// Everything one cycle or the query took, given back on every way out.
struct PttCycle {
  Value keys;
  bool keysSaved = false;
  bool hid = false;
  bool hidSaved = false;
  std::string workName;
  Value workArea;
  int itemArea = 0;
  bool windowOpen = false;
  ~PttCycle() {
    if (keysSaved) callIfExists("RESTSETK", {keys});
    if (hidSaved) rt::currentTask().settings.deleted = hid;
    if (workArea.isNumeric() && static_cast<int>(workArea.asNumber()) != itemArea)
      callIfExists("WORKDEL", {Value(workName), workArea});
    if (windowOpen) callIfExists("ABLAKZAR");
  }
};

struct PttRelation {
  table::WorkArea* items = nullptr;
  ~PttRelation() {
    if (items) items->clearRelations();
  }
};

}  // namespace

double PTERTEK(const Value& nDirection, const Value& lForint) {
  table::WorkArea* t = itemArea();
  if (!t || t->eof()) return 0;
  const Value head = headerFields(t->fieldGet(1), {Value(2), Value(18)});
  const std::string kind = text(elemAt(head, 1));
  const Value rate = elemAt(head, 2);
  const double multiplier = !rt::isEmpty(lForint) && !rt::isEmpty(rate) ? rate.numberOr(1) : 1;
  const int dir = static_cast<int>(nDirection.numberOr(0));
  const bool match = (dir == 1 && kind == "B") || (dir == 2 && kind == "K");
  return match ? rt::money::times(t->fieldGet(6).numberOr(0), multiplier) : 0;
}

double PTTAFA(const Value& nWhat) {
  table::WorkArea* t = itemArea();
  if (!t || t->eof()) return 0;
  const int what = static_cast<int>(nWhat.numberOr(0));
  double value = what == 1 ? 0 : t->fieldGet(6).numberOr(0);
  if (what > 0) {
    const uint32_t rec = t->recNo();
    const Value number = t->fieldGet(1);
    t->skip(1);
    // Only the VAT item of the same voucher belongs to the item.
    if (!t->eof() && rt::valuesEqual(t->fieldGet(1), number, true) && isVatItem(*t))
      value = rt::money::add(value, t->fieldGet(6).numberOr(0));
    t->goTo(rec);
  }
  return value;
}

Value PTFOKKELL(const Value& xReset) {
  std::lock_guard lock(gListLock);
  if (!rt::isEmpty(xReset)) {
    gList.clear();
    return {};
  }
  if (gList.empty()) gList = readAccountList();
  table::WorkArea* t = itemArea();
  const std::string account = t && !t->eof() ? std::string(rt::alltrim(text(t->fieldGet(4)))) : std::string();
  for (const std::string& entry : gList)
    if (account.starts_with(entry)) return Value("I");
  return Value("N");
}

Value PTT_LEV2(const Value& nFirst) {
  const Value ptartet = rt::publics::get("ptartet");
  const Value ptarfej = rt::publics::get("ptarfej");
  std::vector<Value> rows, specs;
  auto add = [&](Value row, Value spec) {
    rows.push_back(std::move(row));
    specs.push_back(std::move(spec));
  };
  const Value pbizPic = util::varValue("cPBiz_Pic");
  add(Value(1), arr({Value(true), Value(), pbizPic}));
  add(Value(2), arr({Value(true)}));
  add(Value(3), arr({Value(true), codeCheck("kpjc", {Value(true), Value(true), Value(), callIfExists("JCINDEX")},
                                            "{||KODELLEDIT(kpjc,.T.,.T.,NIL,JCINDEX())}")}));
  add(Value(4), arr({Value(), accountCheck(), Value("999999999")}));
  add(Value(5), arr({}));
  add(Value(6), arr({Value(true)}));
  Value secondary;
  if (callIfExists("LMUNKASZAM").logicalOr(false))
    secondary = check("R_FOKELL_M", [] { return std::vector<Value>{Value(true), Value()}; }, "{||R_FOKELL_M(.T.,NIL)}");
  else
    secondary = accountCheck();
  add(Value(7), arr({Value(), secondary, Value("999999999")}));
  add(headerLookup(2), arr({Value(), letters(" KB"), Value("!@")}));
  add(headerLookup(3), arr({Value(true)}));
  add(headerLookup(4), arr({Value(true), codeCheck("partner", {Value(false), Value(true), Value(), Value(2), util::varValue("PartFoSp"), Value(2)},
                                                   "{||KODELLEDIT(partner,.F.,.T.,NIL,2,PartFoSp,2)}"),
                            util::varValue("cPart_Pic")}));
  add(headerLookup(5), arr({}));
  add(headerLookup(7), arr({Value(), Value(), Value("999")}));
  for (int f = 8; f <= 11; ++f) add(headerLookup(f), arr({Value(), personCheck(), Value("999")}));
  Value window = arr({Value(3), Value(9), Value(13), Value(68), Value(), Value(true), Value(3), Value(1)});
  if (util::varValue("lTobbPenzt").logicalOr(false)) {
    add(headerLookup(15), arr({Value(), codeCheck("penztar", {Value(false), Value(true), Value(true)}, "{||KODELLEDIT(penztar,.F.,.T.,.T.)}")}));
    window.asArray()->at(1) = Value(2);
  }
  if (util::varValue("DEVIZAS").logicalOr(false)) {
    add(headerLookup(17), arr({Value(), check("V_DEVIZA", [] { return std::vector<Value>{Value(true), Value(true)}; }, "{||V_DEVIZA(.T.,.T.)}"),
                               Value("@!")}));
    add(computedN("Érték Ft-ban", forintCriterion, "{||Val(Str(PTDEVTOFT(KodKif(ptarfej,PTTSOR,18,.F.),PTTOSSZEG),13,2))}", false),
        arr({Value(true)}));
  }
  if (VANFILE("BJCLIST.TXT"))
    add(computedC(Value("Adott fők.számok"), [] { return text(PTFOKKELL()); }, "{||PTFOKKELL()}"),
        arr({Value(), letters(" I"), Value("@!")}));
  int jobPos = 0;
  {
    Value save, area;
    if (TableDesc::isDescriptor(ptartet) && DBSET(ptartet, save, Value(1), &area)) {
      if (table::WorkArea* t = table::workAreas().currentArea()) jobPos = t->fieldPos("PTTEMASZAM");
      DBREST(save);
    }
  }
  if (jobPos > 0 && rt::varExists("tema")) {
    add(Value(jobPos), arr({Value(true),
                            check("KODELLEDIT", [] {
                              return std::vector<Value>{util::varValue("tema"), Value(true), Value(true), Value(), callIfExists("TEMASOR"),
                                                        util::varValue("aTemaFld")};
                            }, "{||KODELLEDIT(tema,.T.,.T.,NIL,TEMASOR(),aTemaFld)}"),
                            Value("@!")}));
    if (callIfExists("LRULAMUZ").logicalOr(false))
      add(arr({util::varValue("tema"), Value(jobPos), Value(3)}),
          arr({Value(true), check("KODELLEDIT", [] { return std::vector<Value>{util::varValue("rprojekt"), Value(false), Value(true), Value(true)}; },
                                  "{||KODELLEDIT(rprojekt,.F.,.T.,.T.)}"),
               Value("@!")}));
  }
  // The VAT-items row: its caption comes from the debtors' part.
  const Value vatCaption = rt::functionExists("CAFATINSZOV") ? rt::callFunction("CAFATINSZOV", std::vector<Value>{})
                                                             : Value(R_NYELV("ÁFA tételek (Igen/Nem)", "MWS Posten (Ja/Nein)", "VAT records (Jes/No)"));
  add(computedC(vatCaption, [] {
    table::WorkArea* t = itemArea();
    const Value account = t && !t->eof() ? t->fieldGet(4) : Value("");
    return callIfExists("AFAFOKSZ", {account}).logicalOr(false) ? yesLetter() : std::string("N");
  }, "{||IIf(AFAFOKSZ(PTTFOKSZ),cIgen,'N')}"),
      arr({Value(), letters(" N" + yesLetter()), Value("!")}));
  int azonPos = 0;
  {
    Value save, area;
    if (TableDesc::isDescriptor(ptarfej) && DBSET(ptarfej, save, Value(1), &area)) {
      if (table::WorkArea* h = table::workAreas().currentArea()) azonPos = h->fieldPos("PTAZON");
      DBREST(save);
    }
  }
  if (azonPos > 0) {
    if (firmBegins("FEZOFUZ")) {
      add(computedC(Value("Járat"), [] { return callIfExists("VUROAZON", {Value(1), Value(true)}).stringOr(""); }, "{||VUROAZON(1,.T.)}"),
          arr({Value(true)}));
      add(computedC(Value("Szállító"), [] { return callIfExists("VUROAZON", {Value(2), Value(true)}).stringOr(""); }, "{||VUROAZON(2,.T.)}"),
          arr({Value(true)}));
    } else {
      add(headerLookup(azonPos), arr({Value(true)}));
    }
  }
  const Value rowList = arr(rows);
  std::vector<Value> args{nFirst, ptartet, window, Value(kTitle), rowList, arr(specs), Value(16), Value(35), Value(), Value(), Value("")};
  Value felt;
  if (rt::functionExists("GENLEV")) felt = rt::callFunction("GENLEV", rt::Args(std::span<Value>(args)));
  else callOrSay("GENLEV", {}, "A szűrési feltételek ablaka (GENLEV)");
  if (!felt.isArray()) felt = Value::array();
  return arr({felt, rowList, Value(kTitle), args[10].isString() ? args[10] : Value("")});
}

void PTT_LEV(const Value& xMode) {
  const Value ptartet = rt::publics::get("ptartet");
  const Value ptarfej = rt::publics::get("ptarfej");
  if (!TableDesc::isDescriptor(ptartet) || !TableDesc::isDescriptor(ptarfej)) {
    say("A pénztárbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  CurrentAreaBack back;
  const Value colour = block([] {
    table::WorkArea* t = areaOf("ptartet");
    return colourPair(t && t->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");
  rt::PrivateScope scope;
  Value& aSor = scope.declare("aSor", Value::array());
  Value& aFelt = scope.declare("aFelt", Value());
  if (!DBSELECT(ptarfej, Value(false), Value(1))) return;
  const int headerNo = table::workAreas().current();
  if (!DBSELECT(ptartet, Value(false), Value(1))) return;
  table::WorkArea* items = table::workAreas().currentArea();
  PttRelation relation{items};
  items->clearRelations();
  items->addRelation(headerNo, "PTTSOR");
  const bool receipts = !rt::isEmpty(xMode);
  for (;;) {
    PttCycle cycle;
    cycle.itemArea = items->number();
    table::workAreas().select(items->number());
    const Value step = PTT_LEV2(Value(0));
    cycle.windowOpen = true;
    aFelt = elemAt(step, 1);
    const Value rows = elemAt(step, 2);
    if (!aFelt.isArray() || aFelt.asArray()->items.empty()) break;
    cycle.workName = timeName();
    const size_t count = rows.isArray() ? rows.asArray()->size() : 0;
    {
      std::vector<Value> sortArgs{aSor, Value::number(static_cast<double>(count))};
      if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", rt::Args(std::span<Value>(sortArgs)));
      aSor = sortArgs[0];
    }
    bool& hide = rt::currentTask().settings.deleted;
    cycle.hid = hide;
    cycle.hidSaved = true;
    hide = firmBegins("ZE");
    table::workAreas().select(items->number());
    items->goTop();
    std::vector<Value> genArgs{aSor, aFelt, Value(cycle.workName), rows};
    const Value area = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", rt::Args(std::span<Value>(genArgs)))
                                                        : callOrSay("TEMPLSTGEN", {}, "A leválogatás (TEMPLSTGEN)");
    cycle.workName = genArgs[2].stringOr(cycle.workName);
    cycle.workArea = area;
    table::WorkArea* work = area.isNumeric() ? table::workAreas().area(static_cast<int>(area.asNumber())) : nullptr;
    if (!work || work->lastRec() == 0) {
      callIfExists("MMG", {Value(2)});
      continue;
    }
    table::workAreas().select(items->number());
    const Value enter = block([] {
      CurrentAreaBack b;
      cash::PTAR_KARB(itemField(1), 4);
      return Value();
    }, "{||PTAR_KARB(PTTSOR,4)}");
    std::string title = std::string(kTitle) + text(elemAt(step, 4)) + callIfExists("GLEVSORT", {ptartet, rows, aSor}).stringOr("");
    cycle.keys = callIfExists("SAVSETK");
    cycle.keysSaved = true;
    setKey(F2, block([] {
      CurrentAreaBack b;
      cash::PTAR_KARB(itemField(1), 2);
      return Value();
    }, "{||PTAR_KARB(PTTSOR,2)}"));
    setKey(F5, block([] {
      CurrentAreaBack b;
      callOrSay("BSZAMLA", {itemField(1), Value("P")}, "A pénztárbizonylathoz tartozó számlák (BSZAMLA)");
      return Value();
    }, "{||BSZAMLA(PTTSOR,'P')}"));
    // The column set.
    Value columns, sums;
    if (receipts) {
      const Value in = computedN("Bevétel", [] { return PTERTEK(Value(1)); }, "{||VALTRANSFORM(PTERTEK(1),'9999999999.99')}");
      const Value out = computedN("Kiadás", [] { return PTERTEK(Value(2)); }, "{||VALTRANSFORM(PTERTEK(2),'9999999999.99')}");
      std::vector<Value> c{Value(1), Value(2), headerLookup(3), in, out, Value(4), Value(3), Value(5)};
      std::vector<Value> s{in, out};
      if (util::varValue("lKett").logicalOr(false)) c.insert(c.begin() + 6, Value(7));
      if (callIfExists("VANDEVPENZ").logicalOr(false)) {
        const Value inFt =
            computedN("Bevétel Ft", [] { return PTERTEK(Value(1), Value(true)); }, "{||VALTRANSFORM(PTERTEK(1,.T.),'9999999999.99')}");
        const Value outFt =
            computedN("Kiadás Ft", [] { return PTERTEK(Value(2), Value(true)); }, "{||VALTRANSFORM(PTERTEK(2,.T.),'9999999999.99')}");
        c.insert(c.begin() + 5, {headerLookup(17), inFt, outFt});
        s.push_back(outFt);
        s.push_back(inFt);
      }
      columns = arr(c);
      sums = arr(s);
    } else {
      const Value lst = util::varValue("PttLstSp");
      const Value sum = util::varValue("PttSumSp");
      columns = lst.isArray() ? arr(lst.asArray()->items) : arr({});
      sums = sum.isArray() ? arr(sum.asArray()->items) : arr({});
    }
    // Net, VAT and gross where the VAT items are left out and the firm keeps its books so.
    size_t vatRow = 0;
    for (size_t i = 1; i <= count; ++i) {
      const Value r = rows.asArray()->at(i);
      if (r.isArray() && r.asArray()->size() >= 2 && r.asArray()->at(2).isBlock() &&
          r.asArray()->at(2).asBlock()->source().find("AFAFOKSZ") != std::string::npos)
        vatRow = i;
    }
    const std::string vatWanted(rt::alltrim(text(elemAt(elemAt(aFelt, vatRow), 1))));
    if (vatRow > 0 && vatWanted == "N" && rt::upper(CURDRIVEDIR()).find("CEG") != std::string::npos) {
      const Value net = computedN("Nettó", [] { return PTTAFA(Value(0)); }, "{||PTTAFA(0)}");
      const Value vat = computedN("Áfa", [] { return PTTAFA(Value(1)); }, "{||PTTAFA(1)}");
      const Value gross = computedN("Bruttó", [] { return PTTAFA(Value(2)); }, "{||PTTAFA(2)}");
      columns = arr({Value(1), Value(2), headerLookup(3), Value(4), Value(3), Value(5), net, vat, gross});
      sums = arr({net, vat, gross});
    }
    const std::string help = WMG("KSP") + ",F2:" + R_NYELV("Módosít", "Ändern", "Change", "Ispravka") + ",F5:Számla";
    // The title lives in the task's own view of the item table while the browse is open.
    DescView view(ptartet);
    view.setTitle(title);
    table::workAreas().select(items->number());
    const Value edits = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
    callOrSay("KODBROWSE", {view.value(), arr({Value(0), Value(0), Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                            arr({Value(title), Value(help)}), columns, sums, Value(), Value(), arr({colour}), Value(), Value(), Value(),
                            enter, area, edits},
              "A pénztárbizonylat tételek listája");
  }
}

VAB_REGISTER(finance_closing_item_query) {
  rt::registerEntryPoint("PTT_LEV", [](rt::Args a) { return PTT_LEV(a[1]), Value(); }, 0, 1);
  rt::registerFunction("PTT_LEV2", [](rt::Args a) { return PTT_LEV2(a[1]); }, 0, 1);
  rt::registerFunction("PTERTEK", [](rt::Args a) { return Value(PTERTEK(a[1], a[2]), 2); }, 1, 2);
  rt::registerFunction("PTTAFA", [](rt::Args a) { return Value(PTTAFA(a[1]), 2); }, 1, 1);
  rt::registerFunction("PTFOKKELL", [](rt::Args a) { return PTFOKKELL(a[1]); }, 0, 1);
}

}  // namespace vab::finance::closing
