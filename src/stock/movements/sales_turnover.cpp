#include "stock/movements/sales_turnover.h"

#include <span>
#include <string>
#include <vector>

#include "app/shell/basemenu.h"
#include "db/access/access.h"
#include "platform/rt/call.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "stock/forms/stock_common.h"
#include "stock/movements/turnover_lists.h"
#include "stock/rules/line_rule.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"
#include "util/callstack.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

using rt::call;
Value arr(std::vector<Value> items) { return Value::array(std::move(items)); }
table::WorkArea* current() { return table::workAreas().currentArea(); }
double num(const char* name) {
  table::WorkArea* wa = current();
  if (!wa || wa->eof()) return 0;
  const int pos = wa->fieldPos(name);
  return pos > 0 ? wa->fieldGet(pos).numberOr(0) : 0;
}
bool deduction() { return num("ELEGYSAR") < 0; }
std::string code(const Value& v) { return std::string(rt::alltrim(v.isString() ? v.asString() : rt::str(v.numberOr(0), 14, 0))); }

// The two twins differ only in these.
struct Twin {
  bool invoice;
  const char* lines;
  const char* headers;
  Tri col6, col7, allWord, oneWord;
};

const Twin kInvoices{true,
                     "szlatet",
                     "szlafej",
                     {"Elszám. áron", "Verrechnungspreis", "Booking price "},
                     {"Eladási áron", " Verkaufspr.", "Sales price"},
                     {"értékesítése", "Auslieferung", "sales"},
                     {"kiszállításai", "Auslieferungen", "deliveries"}};
const Twin kDeliveryNotes{false,
                          "szalltet",
                          "szallfej",
                          {"Elszám. áron", " Einkaufspr.", "Purchase price"},
                          {"Eladási áron", " Verkaufspr.", " Sales price"},
                          {" értékesítése", " Auslieferung", " sales"},
                          {"kiszállításai", "Auslieferungen", "sales"}};

// A field of the current line's document header, by position.
Value header(const Twin& t, int n) {
  table::WorkArea* wa = current();
  if (!wa || wa->eof()) return {};
  const int back = wa->number();
  const Value v = lookup::KODKIF(rt::publics::get(t.headers), wa->fieldGet(1), Value(n), Value(false));
  table::workAreas().select(back);
  return v;
}

// The line's net value in forints: its header's rate (1 when empty) goes to nDev_Sz first.
double salesValue(const Twin& t) {
  Value rate = header(t, 20);
  if (rt::isEmpty(rate)) rate = Value(1);
  rt::assignVar("nDev_Sz", rate);
  const std::string text = call("SZFTSZAM", {Value(1), rate}).stringOr("0");
  return rt::parseNumber(rt::alltrim(text));
}

std::string siteName(const Value& w) {
  const Value n = util::callIfExists("TP_NEV", {w});
  return n.isString() ? n.asString()
                      : std::string(rt::alltrim(lookup::KODKIF(rt::publics::get("tphely"), w, Value(2), Value(false)).stringOr(""))) + " ";
}

std::string articleName(const Value& a) {
  const Value n = util::callIfExists("CIKK_ES_NEV", {a});
  return n.isString() ? n.asString() : code(a) + " " + std::string(rt::rtrim(lookup::KODKIF(rt::publics::get("agtor"), a, Value(2), Value(false)).stringOr("")));
}

void list(const Twin& t, const Value& nRsz, const Value& nSzam, const Value& aDatTolIg) {
  const Value lines = rt::publics::get(t.lines);
  if (!TableDesc::isDescriptor(lines) || !TableDesc::isDescriptor(rt::publics::get(t.headers))) {
    NINCSADAT(Value(2));
    return;
  }
  std::string name = rt::clock::timeString();
  std::erase(name, ':');
  // The descriptor's title is changed only while the browse is open.
  struct TitleBack {
    rt::Array& head;
    Value old;
    ~TitleBack() { head.at(2) = old; }
  } titleBack{TableDesc(lines).head(), TableDesc(lines).head().at(2)};

  const Value partner = rt::publics::get("partner"), agtor = rt::publics::get("agtor"), headers = rt::publics::get(t.headers);
  const Value shortTitles = TableDesc(lines).array().at(3);
  const Value qtyHeading = shortTitles.isArray() && shortTitles.asArray()->size() >= 4 ? shortTitles.asArray()->at(4) : Value("Menny.");
  const Value qtyCol =
      t.invoice ? arr({qtyHeading, block([] { return Value::number(TETMENNY(), 2); }, "{||TETMENNY()}"), Value("N"), rt::publics::get("Sz_MePic")})
                : arr({qtyHeading, block([] { return Value::number(rt::roundHalfAway(TETMENNY(), 2), 2); }, "{||Round(TETMENNY(),2)}"), Value("N")});
  const Value col6 = arr({Value(byLanguage(t.col6)), block([] { return Value::number(rt::roundHalfAway(SZLAERTE(), 2), 2); }, "{||Round(SZLAERTE(),2)}"),
                          Value("N")});
  const Value col7 = arr({Value(byLanguage(t.col7)), block([t] { return Value::number(salesValue(t), 2); },
                                                            "{||Val(SZFTSZAM(1,IIF(Empty(nDev_Sz:=KODKIF(szlafej,FieldGet(1),20,.F.)),1,nDev_Sz)))}"),
                          Value("N")});
  std::vector<Value> columns{Value(1), arr({headers, Value(1), Value(23)}), arr({headers, Value(1), Value(2)}),
                             arr({headers, Value(1), arr({partner, Value(5), Value(3)})}), qtyCol, col6, col7};
  const Value colArticle = arr({agtor, Value(3), Value(2)});

  rt::PrivateScope scope;
  scope.declare("nOsszMenny", Value(0));
  scope.declare("nOsszErtE", Value(0));
  scope.declare("nOsszErt", Value(0));
  scope.declare("aTetSumBlock");
  scope.declare("nDev_Sz", Value(1));

  Value save;
  if (!DBSET(lines, save, Value(2))) {
    DBREST(save);
    return;
  }
  table::WorkArea* wa = current();
  const int lineArea = wa->number();
  std::string help = call("WMG", {Value("K")}).stringOr("");
  Value enter;
  // From inside the invoice line editor the list opens no document.
  if (!VOLTPROC(Value("SZTETKARB"))) {
    const bool invoice = t.invoice;
    enter = block([invoice] {
      std::vector<Value> args{current()->fieldGet(1), Value(4)};
      if (!invoice) args.insert(args.end(), {Value(), Value(true)});
      return util::callOrSay("SZAMLAKARB", std::move(args), byLanguage({"A bizonylat megtekintése", "Die Belegansicht", "The document view"}));
    }, t.invoice ? "{||SZAMLAKARB(FieldGet(1),4)}" : "{||SZAMLAKARB(FieldGet(1),4,,.T.)}");
    help += "," + call("LMG", {Value(3)}).stringOr("");
  }
  wa->goTop();
  const bool oneSite = nRsz.numberOr(0) != 0;
  const int siteField = t.invoice ? wa->fieldPos("STRAKTAR") : 0;
  const double site = nRsz.numberOr(0);
  // Type "2" lines, deleted lines and, for delivery notes, invoiced or cancelled ones are left out.
  const auto base = [t, oneSite, site, siteField](bool typeTwoToo) {
    table::WorkArea* a = current();
    // The stock runs' line rule: what they post is what the list shows.
    LineFacts f;
    f.source = t.invoice ? LineSource::Invoice : LineSource::DeliveryNote;
    f.deleted = a->deleted();
    f.kind = a->fieldGet(7).stringOr("");
    f.kindTwoCounts = typeTwoToo;
    if (!t.invoice) f.state = header(t, 13);
    if (!lineMovesStock(f)) return false;
    if (oneSite) {
      const double here = siteField > 0 ? a->fieldGet(siteField).numberOr(0) : header(t, 23).numberOr(0);
      if (here != site) return false;
    }
    return true;
  };
  const auto noData = [&] {
    NINCSADAT(Value(2));
    DBREST(save);
  };
  const Value window = arr({Value(0), Value(0), call("RMAXROW"), Value(77), Value(), Value(true), Value(3), Value(1)});
  Value workName = Value(name);

  if (rt::isEmpty(nSzam)) {
    columns.push_back(colArticle);
    const Value forBlock = block([base, oneSite] { return Value(base(!oneSite)); }, "{||LSZURO()}");
    const Value work = WORKGEN(workName, block([] { return Value(true); }, "{||.T.}"), forBlock, Value(), Value(), Value(), Value(true));
    table::workAreas().select(lineArea);
    if (!work.isNumeric() || work.asNumber() == 0) return noData();
    if (oneSite) {
      columns[1] = arr({headers, Value(1), Value(2)});
      columns[2] = arr({headers, Value(1), Value(3)});
    }
    const std::string title = (oneSite ? siteName(nRsz) : std::string()) + byLanguage(t.allWord);
    DescView view(lines);  // the list's title in this task only
  view.setTitle(title);
    columns.push_back(Value(8));
    const Value cols = arr(columns);
    const Value colours = block([] { return current()->deleted() ? arr({Value(1), Value(2)}) : arr({Value(3), Value(4)}); },
                                "{||IIF(Deleted(),{1,2},{3,4})}");
    wa->goTop();
    call("KODBROWSE", {lines, window, arr({Value(title), Value(help)}), cols, arr({col6, col7}), Value(), Value(), colours, Value(false),
                       Value(), Value(), enter, work, call("MFILL", {cols})});
    WORKDEL(workName, work);
    DBREST(save);
    return;
  }

  if (!wa->seek(nSzam, false)) return noData();
  const rt::Array* range = aDatTolIg.isArray() ? aDatTolIg.asArray().get() : nullptr;
  const bool dated = range && range->size() >= 1 && range->at(1).isDate();
  const rt::Date from = dated ? range->at(1).asDate() : rt::Date();
  const rt::Date to = dated && range->size() >= 2 && range->at(2).isDate() ? range->at(2).asDate() : rt::Date();
  const std::string article = code(nSzam);
  const Value whileBlock = block([article] { return Value(code(current()->fieldGet(3)) == article); }, "{||FieldGet(3)==nSzam}");
  const Value forBlock = block([base, t, dated, from, to] {
    if (!base(false)) return Value(false);
    if (!dated) return Value(true);
    const Value d = header(t, 2);
    // An empty last date leaves the range open at its end.
    return Value(d.isDate() && !(d.asDate() < from) && (to.empty() || !(to < d.asDate())));
  }, "{||LSZURO().and.Between(KODKIF(szlafej,FieldGet(1),2,.F.),aDatTolIg[1],aDatTolIg[2])}");
  const Value key = oneSite ? Value() : block([t] { return Value::number(header(t, 23).numberOr(0)); }, "{||KODKIF(szlafej,FieldGet(1),23,.F.)}");
  const Value work = WORKGEN(workName, whileBlock, forBlock, key, Value(), Value(), Value(true));
  table::workAreas().select(lineArea);
  if (!work.isNumeric() || work.asNumber() == 0) return noData();
  if (oneSite) {
    columns[1] = arr({headers, Value(1), Value(2)});
    columns[2] = arr({headers, Value(1), Value(3)});
  }
  // The totals, once, before the browse opens.
  double qty = 0, booked = 0, sold = 0;
  table::WorkArea* w = table::workAreas().area(static_cast<int>(work.asNumber()));
  uint32_t first = 0;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    wa->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
    if (!first) first = wa->recNo();
    qty += TETMENNY();
    booked += SZLAERTE();
    sold += salesValue(t);
  }
  w->goTop();
  table::workAreas().select(lineArea);
  wa->goTo(first);
  rt::assignVar("nOsszMenny", Value::number(qty, 2));
  rt::assignVar("nOsszErtE", Value::number(rt::roundHalfAway(booked, 2), 2));
  rt::assignVar("nOsszErt", Value::number(rt::roundHalfAway(sold, 2), 2));
  const std::string title = (oneSite ? siteName(nRsz) : std::string()) + articleName(nSzam) + byLanguage(t.oneWord);
  DescView view(lines);  // the list's title in this task only
  view.setTitle(title);
  columns.push_back(arr({Value(byLanguage({"Elsz.egys.ár", "Einkaufspr.", "Purchase price"})),
                         block([] { return Value::number(rt::roundHalfAway(SZLAERTEAR(), 2), 2); }, "{||Round(SZLAERTEAR(),2)}"), Value("N")}));
  columns.push_back(arr({Value(byLanguage({"Elad.egys.ár", "Verkaufspr.", "Sales price"})),
                         block([] { return Value::number(rt::roundHalfAway(call("KEREKAR").numberOr(0), 2), 2); }, "{||Round(KEREKAR(),2)}"),
                         Value("N")}));
  const auto sumText = [](const char* var) {
    return block([var] {
      const Value v = util::varValue(var);
      const Value text = util::callIfExists("COLSUMSTR", {v});
      return text.isString() ? text : Value(rt::str(v.numberOr(0), 14, 2));
    }, std::string("{||COLSUMSTR(") + var + ")}");
  };
  rt::assignVar("aTetSumBlock", arr({arr({Value(5), sumText("nOsszMenny")}), arr({Value(6), sumText("nOsszErtE")}),
                                     arr({Value(7), sumText("nOsszErt")})}));
  const Value cols = arr(columns);
  Value browseState, lastKey;
  std::vector<Value> args{view.value(), window, arr({Value(title), Value(help)}), cols, browseState, Value(), Value(), Value(), Value(), Value(),
                          Value(), enter, work, call("MFILL", {cols}), Value(), Value(), lastKey};
  util::callOrSay("TETBROWSE", std::move(args), byLanguage({"A tételes lista", "Die Postenliste", "The item list"}));
  WORKDEL(workName, work);
  DBREST(save);
}

}  // namespace

double TETMENNY() { return deduction() ? 0 : num("ELMENNY"); }
double SZLAERTE() { return deduction() ? 0 : rt::money::times(num("ELMENNY"), num("ELSZAMAR")); }
double SZLAERTEAR() { return deduction() ? 0 : num("ELSZAMAR"); }

void SZLFEJTET_LST(const Value& nRsz, const Value& nSzam, const Value& aDatTolIg) {
  VAB_PROC("SZLFEJTET_LST");
  list(kInvoices, nRsz, nSzam, aDatTolIg);
}

void SZALFT_LST(const Value& nRsz, const Value& nSzam, const Value& aDatTolIg) {
  VAB_PROC("SZALFT_LST");
  list(kDeliveryNotes, nRsz, nSzam, aDatTolIg);
}

VAB_REGISTER(stock_sales_turnover) {
  // A fourth argument is taken and left alone.
  rt::registerFunction("SZLFEJTET_LST", [](Args a) { SZLFEJTET_LST(a[1], a[2], a[3]); return Value(); }, 0, 4);
  rt::registerFunction("SZALFT_LST", [](Args a) { SZALFT_LST(a[1], a[2], a[3]); return Value(); }, 0, 4);
  rt::registerFunction("TETMENNY", [](Args) { return Value::number(TETMENNY()); }, 0, 0);
  rt::registerFunction("SZLAERTE", [](Args) { return Value::number(SZLAERTE()); }, 0, 0);
  rt::registerFunction("SZLAERTEAR", [](Args) { return Value::number(SZLAERTEAR()); }, 0, 0);
  rt::registerFunction("OSSZKIIR", [](Args) { return Value(); }, 0, -1);
}

}  // namespace vab::stock
