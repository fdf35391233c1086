// The linked-documents view: the vouchers that pay an invoice, or the invoices a voucher settles,
// copied into a work table of this call and browsed; Enter opens a row's document read-only, F9
// removes a row's link and re-runs the invoice's settled state.
#include "finance/settlement/linked_documents.h"

#include <cmath>
#include <string>
#include <vector>

#include "finance/settlement/view_support.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::settle {

using rt::Value;
using util::callIfExists;
using util::callOrSay;
using namespace view;

namespace {

Value linkTable(bool sales) { return rt::publics::get(sales ? "kszamban" : "bszamban"); }

int salesCurrencyPos() { return static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0)); }

Value numeric2(double v) { return Value::number(rt::roundHalfAway(v, 2), 2); }

// The sum of link field 3 over the records from the current one whose field `field` is `key`.
double sumFrom(table::WorkArea& w, int field, const Value& key) {
  double sum = 0;
  for (; !w.eof() && sameKey(w.fieldGet(field), key); w.skip(1)) sum = rt::money::add(sum, w.fieldGet(3).numberOr(0));
  return sum;
}

// The total linked value of `key` in field `field` of a link table (order `order`).
double linkedSum(bool sales, int order, int field, const Value& key) {
  Value save, area;
  if (!DBSET(linkTable(sales), save, Value(order), &area)) return 0;
  table::WorkArea* w = table::workAreas().currentArea();
  double sum = 0;
  const Value k = w->fieldGet(field).isString() ? Value(key.isString() ? key : Value(DATATOSTR(key))) : numberOf(key);
  if (w->seek(k, false)) sum = sumFrom(*w, field, k);
  DBREST(save);
  return sum;
}

// The voucher is past free change (its period closed, or posted): NAPDELL1 on its date and its
// posting mark, as the account-coding screens ask it; false for a voucher not found.
bool voucherPosted(bool bank, const Value& number) {
  Value save;
  if (!DBSET(rt::publics::get(bank ? "bankbiz" : "ptarfej"), save, Value(1))) return false;
  table::WorkArea& w = *table::workAreas().currentArea();
  Value date, mark;
  const bool found = !rt::isEmpty(number) && w.seek(number, false) && sameKey(w.fieldGet(1), number);
  if (found) {
    date = w.fieldGet(bank ? 5 : 3);
    if (const int pos = w.fieldPos(bank ? "BBFELJEL" : "PTFELJEL"); pos > 0) mark = w.fieldGet(pos);
  }
  DBREST(save);
  return found && util::logicalIfExists("NAPDELL1", {date, mark}, false);
}

using vab::yes;

Value invoiceTotal(bool foreign) {
  if (rt::functionExists("SZLA_OSSZ")) return rt::callFunction("SZLA_OSSZ", {Value(foreign)});
  // Without the gross-total routine the stored total stands in.
  return table::workAreas().currentArea()->fieldGet(12);
}

}  // namespace

Value SZLAGYUJT(int kind, const Value& number, Value& summary) {
  Value save;
  if (!DBSET(rt::publics::get(kind == 1 ? "szlafej" : "bszlafej"), save, Value(1))) return {};
  table::WorkArea& w = *table::workAreas().currentArea();
  Value result;
  if (w.seek(number, false) && sameKey(w.fieldGet(1), number)) {
    if (kind == 1) {
      const int pos = salesCurrencyPos();
      const bool foreign = pos > 0 && !rt::isEmpty(w.fieldGet(pos));
      result = Value(startsWith(w.fieldGet(7), "Jóváír"));
      summary = Value::array({w.fieldGet(2), w.fieldGet(4), Value::number(std::fabs(invoiceTotal(foreign).numberOr(0)), 2),
                              pos > 0 ? w.fieldGet(pos) : Value("")});
    } else {
      const bool foreign = !rt::isEmpty(w.fieldGet(20));
      result = Value(startsWith(w.fieldGet(2), "J:"));
      summary = Value::array({w.fieldGet(3), w.fieldGet(5), w.fieldGet(foreign ? 22 : 12), w.fieldGet(20)});
    }
  }
  DBREST(save);
  return result;
}

Value BIZGYUJT(Value& summary, const Value& currency) {
  table::WorkArea* link = table::workAreas().currentArea();
  if (!link || link->eof()) return {};
  const bool bank = !rt::isEmpty(link->fieldGet(2));
  const Value number = link->fieldGet(bank ? 2 : 4);
  const std::string text = trimmed(Value(DATATOSTR(number)));
  Value save;
  if (!DBSET(rt::publics::get(bank ? "bankbiz" : "ptarfej"), save, Value(1))) return {};
  table::WorkArea& w = *table::workAreas().currentArea();
  Value result;
  if (w.seek(number, false) && sameKey(w.fieldGet(1), number)) {
    if (bank) {
      result = Value(startsWith(w.fieldGet(3), "-"));
      Value date = callIfExists("BANKBIZDAT");
      if (!date.isDate()) date = w.fieldGet(5);
      summary = Value::array({Value("B"), Value(text), date, numeric2(BBDEVOSSZD(currency)), currency});
    } else {
      result = Value(trimmed(w.fieldGet(2)) == "K");
      summary = Value::array({Value("P"), Value(text), w.fieldGet(3), w.fieldGet(6), w.fieldGet(17)});
    }
  }
  DBREST(save);
  return result;
}

double KAPCSERTEK() {
  table::WorkArea* row = table::workAreas().currentArea();
  if (!row || row->eof()) return 0;
  const bool sales = startsWith(row->fieldGet(1), "É");
  const Value number = sales ? row->fieldGet(2) : numberOf(row->fieldGet(2));
  return linkedSum(sales, 1, 1, sales ? Value(trimmed(number)) : number);
}

double SKAPCSERTEK() {
  table::WorkArea* row = table::workAreas().currentArea();
  if (!row || row->eof()) return 0;
  const bool cash = startsWith(row->fieldGet(1), "P");
  const Value number = cash ? Value(trimmed(row->fieldGet(2))) : numberOf(row->fieldGet(2));
  return rt::money::add(linkedSum(true, cash ? 3 : 2, cash ? 4 : 2, number), linkedSum(false, cash ? 3 : 2, cash ? 4 : 2, number));
}

bool KAPCSTOR1(bool sales, const Value& invoice, const Value& voucher, const Value& kind, const Value& value) {
  const Value browse = callIfExists("GETKBROWS");
  if (!yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value(txt("Megszünteti az összerendelést ?", "Verbindung abschaffen ?", "Sever connection ?")),
                                         Value(), Value("IN")})))
    return false;
  // A voucher of a closed period or already posted: asked again, as its coding screen asks.
  if (voucherPosted(startsWith(kind, "B"), startsWith(kind, "B") ? numberOf(voucher) : voucher) &&
      !yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az adott bizonylat feladása már megtörtént !|Az összerendelést ennek ellenére megszünteti ?"),
                                        Value(), Value("IN")})))
    return false;
  const std::string direction = sales ? "+" : "-";
  const Value number = !sales && invoice.isString() ? numberOf(invoice) : invoice;
  if (sales && util::logicalIfExists("LKIGI", {}, false))
    callOrSay("ITKESZSET", {Value::array({number}), Value::array({value}), Value(true)}, "Az ITKeszSet");
  {
    CurrentAreaBack back;
    const Value removed = callOrSay("KAPOCS", {Value(direction), number, voucher, Value(), Value(3), kind},
                                    txt("Az összerendelés megszüntetése (KAPOCS)", "Die Verbindung (KAPOCS)", "The link removal (KAPOCS)"));
    // Nothing removed (no routine, a lock refused): nothing to recompute, no removal to report.
    if (!removed.logicalOr(false)) return false;
    callOrSay("SZKESZALL", {Value::array({number}), Value(direction)},
              txt("A számla rendezettsége (SZKESZALL)", "Der Rechnungsstand (SZKESZALL)", "The invoice state (SZKESZALL)"));
  }
  if (browse.isObject()) form::callObj(browse, "RefreshCurrent");
  return true;
}

bool SZKAPCSTOR(const Value& cBizTip, const Value& xBizSzam, const Value& xSzlaSzam) {
  const std::string tip = cBizTip.stringOr("");
  const bool invoiceMode = !tip.empty() && std::string("KS").find(tip) != std::string::npos;
  const bool sales = tip == "K";
  const Value window = Value::array({Value(1), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
  DeletedHidden hidden;
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  table::WorkArea* caller = areas.area(callerArea);
  struct Back {
    int area, order;
    uint32_t rec;
    ~Back() {
      auto& areas = table::workAreas();
      areas.select(area);
      if (table::WorkArea* w = areas.area(area)) {
        w->setOrder(order);
        if (rec) w->goTo(rec);
      }
    }
  } back{callerArea, caller ? caller->order() : 0, caller ? caller->recNo() : 0};

  double nOssz = 0, nOsszB = 0;
  bool lTorol = false, lPBKonv = false;
  int rows = 0;
  uint32_t startRow = 0;
  Value invoiceCurrency;
  WorkTable wt;
  const bool devizas = rt::publics::get("DEVIZAS").logicalOr(false);

  if (invoiceMode) {
    const std::vector<Value> headings{Value(txt("Bizonylat típus", "Typ", "Type")),
                                      Value(txt("Bizonylat-;szám", "Scheinnummer", "Number")),
                                      Value(txt("Összerendelt;érték", "Wert;Verbindet", "Associated;value")),
                                      Value(txt("Bizonylat;dátuma", "Datum", "Date")),
                                      Value(txt("Bizonylat;értéke", "Wert des;Belegs", "Value of;the record")),
                                      Value(txt("Dev.", "Devise", "Currency"))};
    if (!wt.create({{"W1", 'C', 15, 0}, {"W2", 'C', 10, 0}, {"W3", 'N', 13, 2}, {"W4", 'D', 8, 0}, {"W5", 'N', 13, 2}, {"W6", 'C', 3, 0}},
                   headings))
      return false;
    Value save, area;
    if (DBSET(linkTable(sales), save, Value(1), &area)) {
      table::WorkArea& link = *areas.currentArea();
      lPBKonv = link.fieldCount() >= 4 && link.fieldGet(4).isNumeric();
      // The number in the type the link table keeps it (a supplier invoice's is a number).
      const Value key = link.fieldGet(1).isString() ? Value(xBizSzam.isString() ? xBizSzam : Value(DATATOSTR(xBizSzam))) : numberOf(xBizSzam);
      if (link.seek(key, false))
        for (; !link.eof() && sameKey(link.fieldGet(1), key); link.skip(1)) {
          const Value number = link.fieldGet(1);
          invoiceCurrency = sales ? (salesCurrencyPos() > 0 ? KODKIFKS(number, Value(salesCurrencyPos())) : Value(""))
                                  : KODKIFBS(number, Value(20));
          Value summary;
          const Value outgoing = BIZGYUJT(summary, invoiceCurrency);
          if (!outgoing.isLogical()) continue;  // the voucher is gone: no row
          const auto& s = *summary.asArray();
          const double nErtek = link.fieldGet(3).numberOr(0);
          table::WorkArea& w = *wt.w();
          if (!w.append()) continue;
          w.fieldPut(1, Value(std::string(s.at(1).stringOr("") == "B" ? "Banki" : "Pénzt.") + " " +
                              (outgoing.asLogical() ? "kiadás" : "bevétel")));
          w.fieldPut(2, s.at(2));
          w.fieldPut(3, Value::number(nErtek, 2));
          if (s.at(3).isDate()) w.fieldPut(4, s.at(3));
          w.fieldPut(5, Value::number(s.at(4).numberOr(0), 2));
          w.fieldPut(6, Value(s.at(5).stringOr("")));
          ++rows;
          nOssz = rt::money::add(nOssz, nErtek);
          nOsszB = rt::money::add(nOsszB, s.at(4).numberOr(0));
        }
      areas.select(static_cast<int>(area.numberOr(0)));
      DBREST(save);
    }
  } else {
    const bool bank = tip == "B";
    const std::vector<Value> headings{Value(txt("Számla típus", "Typ", "Type")),
                                      Value(txt("Számlaszám", "Scheinnummer", "Number")),
                                      Value(txt("Összerendelt;érték", "Wert;Verbindet", "Associated;value")),
                                      Value(txt("Teljesítés;dátuma", "Lieferdatum", "Delivery;date")),
                                      Value(txt("Fizetési;határidő", "Fälligkeit", "Due date")),
                                      Value(txt("Számla;értéke", "Wert des;Belegs", "Value of;the record")),
                                      Value(txt("Dev.", "Devise", "Currency"))};
    if (!wt.create({{"W1", 'C', 15, 0}, {"W2", 'C', 10, 0}, {"W3", 'N', 13, 2}, {"W4", 'D', 8, 0}, {"W5", 'D', 8, 0}, {"W6", 'N', 13, 2},
                    {"W7", 'C', 3, 0}},
                   headings))
      return false;
    const int order = bank ? 2 : 3, field = bank ? 2 : 4;
    const std::string highlight = rt::isEmpty(xSzlaSzam) ? std::string() : trimmed(Value(DATATOSTR(xSzlaSzam)));
    for (int pass = 1; pass <= 2; ++pass) {
      Value save, area;
      if (!DBSET(linkTable(pass == 1), save, Value(order), &area)) continue;
      table::WorkArea& link = *areas.currentArea();
      const Value key = link.fieldGet(field).isString() && xBizSzam.isNumeric() ? Value(DATATOSTR(xBizSzam))
                        : !link.fieldGet(field).isString() ? numberOf(xBizSzam)
                                                          : xBizSzam;
      if (link.seek(key, false))
        for (; !link.eof() && sameKey(link.fieldGet(field), key); link.skip(1)) {
          Value summary;
          const Value credit = SZLAGYUJT(pass, link.fieldGet(1), summary);
          if (!credit.isLogical()) continue;  // the invoice is gone: no row
          const auto& s = *summary.asArray();
          const std::string number = trimmed(Value(DATATOSTR(link.fieldGet(1))));
          const double nErtek = link.fieldGet(3).numberOr(0);
          table::WorkArea& w = *wt.w();
          if (!w.append()) continue;
          w.fieldPut(1, Value(std::string(pass == 1 ? "Ért." : "Száll.") + " " + (credit.asLogical() ? "jóváírás" : "számla")));
          w.fieldPut(2, Value(number));
          w.fieldPut(3, Value::number(nErtek, 2));
          if (s.at(1).isDate()) w.fieldPut(4, s.at(1));
          if (s.at(2).isDate()) w.fieldPut(5, s.at(2));
          w.fieldPut(6, Value::number(s.at(3).numberOr(0), 2));
          if (devizas) w.fieldPut(7, Value(s.at(4).stringOr("")));
          if (!highlight.empty() && highlight == number && !startRow) startRow = w.recNo();
          ++rows;
          nOssz = rt::money::add(nOssz, nErtek);
          nOsszB = rt::money::add(nOsszB, s.at(3).numberOr(0));
        }
      areas.select(static_cast<int>(area.numberOr(0)));
      DBREST(save);
    }
  }

  if (rows == 0) {
    callIfExists("MMG", {Value(0)});
    return false;
  }
  table::WorkArea& w = *wt.w();
  w.commit();
  areas.select(wt.files.area);
  w.goTop();
  if (startRow) w.goTo(startRow);

  const SavedKeys keysBack;

  std::string help = keyHelp("KS");
  if (programCode().substr(0, 1) == "P") {
    setKey(key::F5, blockOf([] { BSZLAKARTON(); return Value(); }, "{||BSZLAKARTON()}"));
    help += ",F5:" + txt("Számla karton", "Rechnung Kartei", "Invoice file-card");
  }
  const std::string severText = ",F9:" + txt("Összerendelés megszüntetés", "Verbindung abschaffen", "Sever connection");
  const Value doc = xBizSzam;
  Value title, columns, sums, footers, colours;
  Value enter;
  const int work = wt.files.area;
  auto row = [work](int n) {
    table::WorkArea* r = table::workAreas().area(work);
    return r ? r->fieldGet(n) : Value();
  };
  if (invoiceMode) {
    title = Value(trimmed(Value(DATATOSTR(xBizSzam))) + (sales ? " értékesítési" : " szállítói") + " számla teljesítés adatai");
    std::vector<Value> cols{Value(1), Value(2), Value(4),
                            Value::array({Value(txt("Összerendelt;érték", "Wert;Verbindet", "Associated;value")),
                                          blockOf([] { return numeric2(SKAPCSERTEK()); }, "{||Val(Str(SKapcsErtek(),13,2))}"), Value("N")}),
                            Value(5)};
    if (!rt::isEmpty(invoiceCurrency)) cols.emplace_back(6);
    columns = Value::array(std::move(cols));
    sums = Value::array({Value(3)});
    enter = blockOf([row, lPBKonv] { SZMEGNEZ(row(1), row(2), Value(lPBKonv)); return Value(); }, "{||SzMegnez(W1,W2,lPBKonv)}");
    if (!(programCode() == "VAB" && util::varValue("lPenzugy").logicalOr(false))) {
      setKey(key::F9, blockOf([row, sales, doc, lPBKonv, &lTorol, &nOssz] {
               const double nErtek = row(3).numberOr(0);
               const Value voucher = startsWith(row(1), "B") || lPBKonv ? numberOf(row(2)) : row(2);
               lTorol = KAPCSTOR1(sales, doc, voucher, row(1), row(3));
               if (lTorol) nOssz = rt::money::sub(nOssz, nErtek);
               return Value();
             }, "{||KapcsTor1(...)}"));
      help += severText;
    }
    footers = Value::array({Value::array({Value(4), footer(nOssz)}), Value::array({Value(5), footer(nOsszB)})});
  } else {
    title = Value(trimmed(Value(DATATOSTR(xBizSzam))) + (tip == "B" ? " bank" : " pénztár") + "bizonylathoz kapcsolt számlák");
    std::vector<Value> cols{Value(1), Value(2), Value(4), Value(5),
                            Value::array({Value(txt("Összerendelt;érték", "Wert;Verbindet", "Associated;value")),
                                          blockOf([] { return numeric2(KAPCSERTEK()); }, "{||Val(Str(KapcsErtek(),13,2))}"), Value("N")}),
                            Value(6)};
    if (devizas) cols.emplace_back(7);
    columns = Value::array(std::move(cols));
    sums = Value::array({Value(3), Value(6)});
    enter = blockOf([row] { SZMEGNEZ(row(1), row(2)); return Value(); }, "{||SzMegnez(W1,W2)}");
    // A voucher's links may always be severed here.
    setKey(key::F9, blockOf([row, doc, cBizTip, &lTorol, &nOssz] {
             const double nErtek = row(3).numberOr(0);
             lTorol = KAPCSTOR1(startsWith(row(1), "É"), row(2), doc, cBizTip, row(3));
             if (lTorol) nOssz = rt::money::sub(nOssz, nErtek);
             return Value();
           }, "{||KapcsTor1(...)}"));
    help += severText;
    if (!rt::isEmpty(xSzlaSzam)) {
      const std::string highlight = trimmed(Value(DATATOSTR(xSzlaSzam)));
      const Value colour = blockOf([row, highlight] {
        return trimmed(row(2)) == highlight ? Value::array({Value(3), Value(4)}) : Value::array({Value(1), Value(2)});
      });
      colours = Value::array(std::vector<Value>(columns.asArray()->size(), colour));
    }
    if (rows > 1) footers = Value::array({Value::array({Value(5), footer(nOssz)}), Value::array({Value(6), footer(nOsszB)})});
  }
  Value& head = wt.desc.asArray()->at(1).asArray()->at(2);
  head = title;
  const size_t n = columns.asArray()->size();
  callOrSay("KODBROWSE", {wt.desc, window, Value::array({title, Value(help)}), columns, sums, Value(), Value(), colours, Value(false),
                          Value(), Value(), enter, Value(), Value::array(std::vector<Value>(n, Value(false))), Value(), Value(),
                          Value(false), Value(), footers},
            txt("A kapcsolt bizonylatok", "Die verbundenen Belege", "The linked records"));
  return lTorol;
}

VAB_REGISTER(finance_settle_linked_documents) {
  rt::registerFunction("SZKAPCSTOR", [](rt::Args a) { return Value(SZKAPCSTOR(a[1], a[2], a[3])); }, 0, 3);
  rt::registerFunction("SZLAGYUJT", [](rt::Args a) {
    Value summary = a.count() >= 3 ? a[3] : Value();
    const Value r = SZLAGYUJT(static_cast<int>(a[1].numberOr(1)), a[2], summary);
    if (a.count() >= 3) a.ref(3) = summary;
    return r;
  }, 0, 3);
  rt::registerFunction("BIZGYUJT", [](rt::Args a) {
    Value summary = a[1];
    const Value r = BIZGYUJT(summary, a[2]);
    if (a.count() >= 1) a.ref(1) = summary;
    return r;
  }, 0, 2);
  rt::registerFunction("KAPCSERTEK", [](rt::Args) { return Value::number(KAPCSERTEK(), 2); }, 0, 0);
  rt::registerFunction("SKAPCSERTEK", [](rt::Args) { return Value::number(SKAPCSERTEK(), 2); }, 0, 0);
  rt::registerFunction("KAPCSTOR1", [](rt::Args a) {
    return Value(KAPCSTOR1(a[1].logicalOr(false), a[2], a[3], a[4], a[5]));
  }, 0, 5);
}

}  // namespace vab::finance::settle
