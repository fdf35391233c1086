#include "finance/cash_closing/period_vouchers.h"

#include <memory>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "finance/cash/voucher_window.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::closing {

using rt::Value;

namespace {

constexpr const char* kNumberPic = "9999999999.99";

// A voucher number as a comparable text: numbers right-aligned, texts as stored, both padded on
// the left to one width, so that key order and number order agree.
std::string numberKey(const Value& v) {
  std::string s;
  if (v.isNumeric()) s = rt::str(v.numberOr(0), 20, 0);
  else if (v.isString()) s = std::string(rt::rtrim(v.asString()));
  if (s.size() < 20) s.insert(0, 20 - s.size(), ' ');
  return s;
}

// -1, 0, 1: the record's bound field against a bound of the range.
int compareBound(const Value& field, const Value& bound, bool dateMode) {
  if (dateMode) {
    const rt::Date a = field.isDate() ? field.asDate() : rt::Date(), b = bound.isDate() ? bound.asDate() : rt::Date();
    return a < b ? -1 : b < a ? 1 : 0;
  }
  const std::string a = numberKey(field), b = numberKey(bound);
  return a < b ? -1 : b < a ? 1 : 0;
}

// The range as the list's second title line.
std::string rangeText(const Value& from, const Value& to, bool dateMode) {
  auto one = [dateMode](const Value& v) -> std::string {
    if (dateMode) return rt::dtoc(v.asDate());
    if (v.isNumeric()) {
      const auto& raw = v.raw();
      return rt::strDefault(std::get<rt::Number>(raw));
    }
    return v.stringOr("");
  };
  return one(from) + "-" + one(to);
}

Value block(std::function<Value()> fn, std::string src) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, std::move(src)));
}

table::WorkArea* areaOf(int n) { return table::workAreas().area(n); }

// The key of a voucher's item in PTARTET's order 2.
Value itemKey(table::WorkArea& items, const Value& number, int item) {
  if (items.fieldDef(1).type == 'C') {
    std::string n = number.isNumeric() ? rt::str(number.numberOr(0), items.fieldDef(1).len, 0) : number.stringOr("");
    if (rt::utf8Length(n) < static_cast<size_t>(items.fieldDef(1).len)) n = rt::padl(n, static_cast<size_t>(items.fieldDef(1).len));
    return Value(n + rt::str(item, 2, 0));
  }
  double n = number.numberOr(0);
  if (number.isString()) n = rt::parseNumber(std::string(rt::alltrim(number.asString())));
  return Value(rt::str(n * 100 + item, 12, 0));
}

}  // namespace

std::string SZOVV(const Value& number) {
  std::string text;
  {
    TableVisit v("ptartet", 2);
    if (table::WorkArea* w = v.w()) {
      const int last = cash::P_TET_DB();
      for (int i = 1; i <= last; ++i) {
        if (!w->seek(itemKey(*w, number, i))) break;
        text += std::string(rt::alltrim(w->fieldGet(5).stringOr(""))) + ";";
      }
    }
  }
  if (!text.empty()) text.pop_back();
  return rt::padr(text, 33);
}

Value SZEMKIF(int fieldPos) {
  table::WorkArea* w = nullptr;
  {
    const Value desc = rt::publics::get("ptarfej");
    if (TableDesc::isDescriptor(desc)) {
      const int n = table::workAreas().areaOf(TableDesc(desc).alias());
      w = n > 0 ? areaOf(n) : nullptr;
    }
  }
  const Value code = w && fieldPos >= 1 && fieldPos <= w->fieldCount() ? w->fieldGet(fieldPos) : Value(0);
  // An installation without the staff table prints and lists no signatory names (no error box per cell).
  if (!TableDesc::isDescriptor(rt::publics::get("szemely")) || !VANDBFILE("SZEMELY")) return Value(std::string(30, ' '));
  return lookup::KODKIF(Value("szemely"), code, Value(2), Value(false));
}

void PTAR_DLST(const Value& from, const Value& to, const Value& desk) {
  const Value keys = SAVSETK();
  const bool dateMode = from.isDate();
  const Value head = rt::publics::get("ptarfej");
  Value save, area;
  if (!TableDesc::isDescriptor(head) || !DBSET(head, save, Value(dateMode ? 2 : 1), &area)) {
    RESTSETK(keys);
    return;
  }
  const int fieldNo = dateMode ? 3 : 1;
  table::WorkArea* w = table::workAreas().currentArea();
  const int headArea = w->number();
  Value start = from;
  if (!dateMode && w->fieldDef(1).type == 'C' && from.isNumeric())
    start = Value(rt::str(from.numberOr(0), w->fieldDef(1).len, 0));
  else if (!dateMode && w->fieldDef(1).type == 'N' && from.isString())
    start = Value::number(rt::parseNumber(std::string(rt::alltrim(from.asString()))));
  // Number mode too starts at the first voucher numbered from dTol on: a missing number does not
  // leave the list empty.
  w->seek(start, true);
  const bool deskGiven = !rt::isEmpty(desk);
  bool show = !w->eof() && compareBound(w->fieldGet(fieldNo), to, dateMode) <= 0;
  Value work;
  std::string workName;
  if (show && deskGiven) {
    std::string stamp = rt::clock::timeString().substr(0, 8);
    std::erase(stamp, ':');
    Value name(stamp);
    const double code = desk.numberOr(0);
    const Value bWhile = block([headArea, fieldNo, to, dateMode] {
      table::WorkArea* a = areaOf(headArea);
      return Value(a && compareBound(a->fieldGet(fieldNo), to, dateMode) <= 0);
    }, "{||Field<=dIg}");
    const Value bFor = block([headArea, code] {
      table::WorkArea* a = areaOf(headArea);
      return Value(a && a->fieldGet(15).numberOr(0) == code);
    }, "{||PTPENZTKOD==nPenztar}");
    work = WORKGEN(name, bWhile, bFor);
    workName = name.stringOr(stamp);
    table::workAreas().select(headArea);
    table::WorkArea* wa = work.isNumeric() ? areaOf(static_cast<int>(work.numberOr(0))) : nullptr;
    show = wa && wa->lastRec() > 0;
  }
  if (!show) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value("Nincs bizonylat"), Value("Az adott időszakban nem készült pénztárbizonylat !")});
  } else {
    // The list's title stands in this task's copy of the descriptor only.
    DescView view(head);
    view.setTitle(R_NYELV("Pénztárbizonylatok listája", "Liste der Kassenscheine", "List of cash records") + rt::chr(255) +
                  rangeText(from, to, dateMode));
    const std::string help = WMG("K") + "," + LMG(3);
    const Value bev = util::varValue("cBevetel"), ki = util::varValue("cKiadas");
    const Value text = Value::array({Value(rt::padc(R_NYELV("Szöveg", "Text", "Text"), 33)),
                                     block([headArea] {
                                       table::WorkArea* a = areaOf(headArea);
                                       return Value(a ? SZOVV(a->fieldGet(1)) : std::string(33, ' '));
                                     }, "{||SzovV(PTSZAM)}"),
                                     Value("C")});
    auto amount = [headArea](const char* kind) {
      return block([headArea, kind] {
        table::WorkArea* a = areaOf(headArea);
        return a && a->fieldGet(2).stringOr("") == kind ? Value::number(a->fieldGet(6).numberOr(0), 2) : Value::number(0, 2);
      }, std::string("{||IIf(PTKIBE=='") + kind + "',PTOSSZEG,0)}");
    };
    const Value in = Value::array({Value(bev.stringOr("Bevétel")), amount("B"), Value("N"), Value(kNumberPic)});
    const Value out = Value::array({Value(ki.stringOr("Kiadás")), amount("K"), Value("N"), Value(kNumberPic)});
    std::string authoriser;
    if (const rt::Array& titles = db::titlesOf(view.value()); titles.size() >= 10) authoriser = titles.at(10).stringOr("");
    const Value name = Value::array({Value(authoriser), block([] { return SZEMKIF(10); }, "{||SzemKif(10)}"), Value("C")});
    Value columns = Value::array({Value(1), Value(3), text, in, out, Value(7), Value(5), name});
    Value totals = Value::array({in, out});
    const Value colour = block([headArea] {
      table::WorkArea* a = areaOf(headArea);
      return a && a->deleted() ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
    }, "{||IIf(Deleted(),{1,2},{3,4})}");
    const Value colours = Value::array({colour});
    Value bTop, bBottom;
    if (!deskGiven) {
      bTop = block([headArea, fieldNo, from, dateMode] {
        table::WorkArea* a = areaOf(headArea);
        return Value(!a || a->bof() || compareBound(a->fieldGet(fieldNo), from, dateMode) < 0);
      }, "{||Bof().or.Field<dTol}");
      bBottom = block([headArea, fieldNo, to, dateMode] {
        table::WorkArea* a = areaOf(headArea);
        return Value(!a || a->eof() || compareBound(a->fieldGet(fieldNo), to, dateMode) > 0);
      }, "{||Eof().or.Field>dIg}");
    }
    const Value enter = block([headArea] {
      table::WorkArea* a = areaOf(headArea);
      if (!a) return Value();
      return util::callOrSay("PTAR_KARB", {a->fieldGet(1), Value(4)}, "A pénztárbizonylat ablaka");
    }, "{||PTar_Karb(PTSZAM,4)}");
    const Value noEdit = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
    util::callOrSay("KODBROWSE",
                    {view.value(), Value::array({Value(0), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)}),
                     Value::array({view.head().at(2), Value(help)}), columns, totals, Value(), Value(), colours, Value(), bTop, bBottom,
                     enter, deskGiven ? work : Value(), noEdit},
                    "A bizonylatlista");
  }
  if (!workName.empty()) WORKDEL(Value(workName), work);
  if (table::WorkArea* a = areaOf(headArea)) table::workAreas().select(a->number());
  RESTSETK(keys);
  DBREST(save);
}

VAB_REGISTER(finance_closing_period_vouchers) {
  rt::registerFunction("PTAR_DLST", [](rt::Args a) { return PTAR_DLST(a[1], a[2], a[3]), Value(); }, 0, 3);
  rt::registerFunction("SZOVV", [](rt::Args a) { return Value(SZOVV(a[1])); }, 0, 1);
  rt::registerFunction("SZEMKIF", [](rt::Args a) { return SZEMKIF(static_cast<int>(a[1].numberOr(0))); }, 0, 1);
}

}  // namespace vab::finance::closing
