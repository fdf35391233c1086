// The payments of one invoice: a browse over the invoice's own link records, each row showing
// the bank document or cash voucher it names.
#include "finance/settlement/payments.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/settlement/linked_documents.h"
#include "finance/settlement/view_support.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/helpers/partner_helpers.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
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

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value linkField(int n) {
  table::WorkArea* w = current();
  return w && !w->eof() ? w->fieldGet(n) : Value();
}

bool cashLink() { return !rt::isEmpty(linkField(4)); }

Value round2(const Value& v) { return Value::number(rt::roundHalfAway(v.numberOr(0), 2), 2); }

// The order of two link keys: -1, 0, 1; texts without their trailing blanks.
int compareKey(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) {
    const std::string x(rt::rtrim(a.stringOr(""))), y(rt::rtrim(b.isString() ? b.asString() : DATATOSTR(b)));
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const double x = a.numberOr(0), y = b.numberOr(0);
  return x < y ? -1 : x > y ? 1 : 0;
}

Value column(const std::string& title, std::function<Value()> fn, const char* type, const char* picture = nullptr) {
  std::vector<Value> spec{Value(title), blockOf(std::move(fn)), Value(type)};
  if (picture) spec.emplace_back(picture);
  return Value::array(std::move(spec));
}

}  // namespace

Value BBTELJ(const Value& serial) {
  Value result = Value(rt::Date());
  Value save;
  if (!DBSET(rt::publics::get("bankbiz"), save, Value(1))) return result;
  table::WorkArea& w = *current();
  if (!rt::isEmpty(serial) && w.seek(serial, false) && sameKey(w.fieldGet(1), serial)) {
    const std::string kind = w.fieldGet(3).stringOr("");
    if (kind.size() > 1 && kind.compare(1, 3, "NBM") == 0) result = w.fieldGet(5);
    else if (!rt::isEmpty(w.fieldGet(2))) {
      const Value statement = w.fieldGet(2);
      const Value date = lookup::KODKIF(rt::publics::get("kivonat"), statement, Value(3), Value(false));
      if (date.isDate()) result = date;
    }
  }
  DBREST(save);
  return result;
}

double BBFTOSSZ(const Value& serial, const Value& value) {
  if (rt::isEmpty(serial)) return 0;
  CurrentAreaBack back;
  const double rate = lookup::KODKIF(rt::publics::get("bankbiz"), serial, Value(25), Value(false)).numberOr(0);
  return rt::money::times(rate, value.numberOr(0));
}

Value SZFIZKIF(int bankField, int cashField) {
  const bool cash = cashLink();
  const Value number = linkField(cash ? 4 : 2);
  if (!cash && bankField == 5) return BBTELJ(number);
  Value value;
  {
    CurrentAreaBack back;
    value = lookup::KODKIF(rt::publics::get(cash ? "ptarfej" : "bankbiz"), number, Value(cash ? cashField : bankField), Value(false));
  }
  if (cash && cashField == 6) {
    CurrentAreaBack back;
    value = Value::number(rt::money::add(value.numberOr(0), callIfExists("PTKEREKITT", {number}).numberOr(0)), 2);
  }
  return value;
}

void SZFKIVONAT() {
  const Value serial = linkField(2);
  if (rt::isEmpty(serial)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nem banki teljesítés !")});
    return;
  }
  Value statement;
  {
    CurrentAreaBack back;
    statement = lookup::KODKIF(rt::publics::get("bankbiz"), serial, Value(2), Value(false));
  }
  if (rt::isEmpty(statement)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A bankbizonylat nincs kivonathoz rendelve !")});
    return;
  }
  callOrSay("KIVON_KARB", {statement, Value(4)}, "A bankkivonat (KIVON_Karb)");
}

void TELJBIZMOVE(const Value& callerData, const Value& key) {
  stepCaller(callIfExists("GETKBROWSDATA"), callerData, key, 65651,
             {"{||oHivoBrowsData:oBrowse:Up()}", "{||oHivoBrowsData:oBrowse:Down()}", "{||oHivoBrowsData:oBrowse:forceStable()}",
              "{||PostAppEvent(xbeP_Keyboard,xbeK_F4,,oBrowse)}"});
}

void BP_BIZDISP() {
  const bool cash = cashLink();
  const Value number = linkField(cash ? 4 : 2);
  CurrentAreaBack back;
  if (cash) callOrSay("PTAR_KARB", {number, Value(4)}, txt("A pénztárbizonylat megtekintése", "Die Kassescheinansicht", "The cash record view"));
  else callOrSay("BBIZ_KARB", {number, Value(4)}, txt("A bankbizonylat megtekintése", "Die Bankscheinansicht", "The bank record view"));
}

void BP_KAPCSTOR(Value& removed, const Value& valueBlock, Value& value) {
  const Value browse = callIfExists("GETKBROWS");
  double before = 0;
  if (valueBlock.isBlock()) {
    before = rt::evalBlock(valueBlock, {}).numberOr(0);
    value = Value::number(0, 2);
  }
  const Value invoice = linkField(1);
  const bool cash = cashLink();
  const Value number = linkField(cash ? 4 : 2);
  bool now = false;
  {
    Value save;
    if (DBSET(rt::publics::get(cash ? "ptarfej" : "bankbiz"), save, Value(1))) {
      table::WorkArea& w = *current();
      if (!rt::isEmpty(number) && w.seek(number, false) && sameKey(w.fieldGet(1), number))
        now = SZKAPCSTOR(Value(cash ? "P" : "B"), w.fieldGet(1), invoice);
      DBREST(save);
    }
  }
  if (now) removed = Value(true);
  if (now && browse.isObject()) {
    form::callObj(browse, "RefreshCurrent");
    value = Value::number(before, 2);
  }
}

void SZFIZET(const Value& nSzlaszam, const Value& cIrany, const Value& dFizHat, const Value& nPart) {
  const bool sales = cIrany.stringOr("") == "+";
  const std::string cBankBiz = txt("Bankbiz. ", "Banksch. ", "Bank rec.");
  const std::string cPtarBiz = txt("Pénztárb.", "Kassesch.", "Cash rec.");
  DeletedHidden hidden;
  const Value callerBrowse = callIfExists("GETKBROWS");
  const bool severing = severingAllowed();
  table::WorkArea* caller = current();
  const bool fromList = caller && rt::upper(caller->alias()).find("SZLAFEJ") != std::string::npos;
  rt::PrivateScope scope;
  scope.declare("lUjraSzam");  // paid amounts are recomputed while the window is open

  // The invoice's currency and rate.
  const int pos = sales ? static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0)) : 20;
  std::string cSzlaDev;
  double nDevSzorz = 0;
  if (pos > 0) {
    CurrentAreaBack back;
    cSzlaDev = trimmed(sales ? KODKIFKS(nSzlaszam, Value(pos)) : KODKIFBS(nSzlaszam, Value(pos)));
    if (!cSzlaDev.empty() && cSzlaDev != "HUF")
      nDevSzorz = (sales ? KODKIFKS(nSzlaszam, Value(pos + 1)) : KODKIFBS(nSzlaszam, Value(pos + 1))).numberOr(0);
  }
  const bool foreign = !cSzlaDev.empty() && cSzlaDev != "HUF";
  if (!foreign) cSzlaDev.clear();
  const bool dated = !rt::isEmpty(dFizHat);

  const std::string linkedTitle = txt("Összerendelt;érték", "Wert Verbindet", "Associated;value");
  std::vector<Value> cols{
      column(txt("Bizonylat;  típus", "Typ", "Type"), [cBankBiz, cPtarBiz] { return Value(cashLink() ? cPtarBiz : cBankBiz); }, "C"),
      column(txt("Biz.szám", "Scheinnummer", "Number"), [] {
        const Value n = rt::isEmpty(linkField(2)) ? linkField(4) : linkField(2);
        return Value(rt::padl(trimmed(Value(DATATOSTR(n))), 10));
      }, "C"),
      column(linkedTitle, [] {
        table::WorkArea* w = current();
        return Value::number(w && !w->eof() && !w->deleted() ? sales::NTAG(w->fieldGet(3)) : 0, 2);
      }, "N"),
      column(txt("Bizonylat értéke", "Wert des Belegs", "Value of the record"), [] { return Value::number(sales::NTAG(SZFIZKIF(15, 6)), 2); },
             "N"),
      column(txt("Dátum", "Datum", "Date"), [] { return SZFIZKIF(5, 3); }, "D"),
      column(txt("Típus", "Typ", "Type"), [] { return SZFIZKIF(3, 2); }, "C")};
  std::vector<int> summed{3};
  if (foreign) {
    cols[3] = column(txt("Bizonylat értéke", "Wert des Belegs", "Value of the record"),
                     [] { return Value::number(sales::NTAG(SZFIZKIF(24, 6)), 2); }, "N");
    cols.push_back(column(linkedTitle + " Ft-ban", [] { return round2(Value::number(BBFTOSSZ(linkField(2), linkField(3)))); }, "N"));
    const std::string dev = cSzlaDev;
    const bool salesDir = sales;
    cols.push_back(column(txt("Árfolyam-;különbözet", "Marge", "Turn in the;rate"), [nDevSzorz, dev, salesDir] {
      return round2(callIfExists("ARFNYERX", {linkField(2), linkField(3), linkField(4), Value::number(nDevSzorz, 5),
                                              Value(salesDir ? "+" : "-"), Value(dev)}));
    }, "N"));
    cols.push_back(column("Árfolyam", [] { return SZFIZKIF(25, 18); }, "N", "999.99999"));
    summed.push_back(7);
    summed.push_back(8);
  }
  int left = 2;
  if (dated) {
    const Value due = dFizHat, partner = nPart;
    cols[3] = column("Késedelmi kamat", [due, partner] {
      return Value::number(sales::NTAG(callIfExists("KKAMATOSSZ", {due, SZFIZKIF(5, 3), linkField(3), partner})), 2);
    }, "N");
    summed.push_back(4);
    cols.push_back(column(txt("Késés;(nap)", "Verspätung;(Tag)", "Late in pay.;(day)"), [due] {
      const double days = callIfExists("KESNAP", {due, SZFIZKIF(5, 3)}).numberOr(0);
      return Value::number(std::min(9999.0, std::max(days, 0.0)), 0);
    }, "N", "9999"));
    left = 1;
    cols[5].asArray()->at(1) = Value("Típ.");
  }
  if (foreign)
    for (int c : {2, 3}) cols[static_cast<size_t>(c)].asArray()->at(1) = Value(cols[static_cast<size_t>(c)].asArray()->at(1).asString() + ";" + rt::padl(cSzlaDev, 15));
  const Value window = Value::array({Value(5), Value(left), Value(22), Value(75), Value(), Value(true), Value(3), Value(1)});
  Value aFldSpec = Value::array(cols);
  std::vector<Value> sumList;
  for (int c : summed) sumList.push_back(cols[static_cast<size_t>(c - 1)]);
  const Value sums = Value::array(sumList);

  // The three tables; the link table by invoice number.
  Value saveBank, saveCash, saveLink, linkArea, bankArea, cashArea;
  const bool bankOpen = DBSET(rt::publics::get("bankbiz"), saveBank, Value(1), &bankArea);
  const bool cashOpen = DBSET(rt::publics::get("ptarfej"), saveCash, Value(1), &cashArea);
  const Value linkDesc = rt::publics::get(sales ? "kszamban" : "bszamban");
  const bool linkOpen = DBSET(linkDesc, saveLink, Value(1), &linkArea);
  double nOssz = 0, nOsszB = 0;
  Value lTorolt(false), nTorolt = Value::number(0, 2);
  if (linkOpen) {
    table::WorkArea& link = *current();
    const Value key = link.fieldGet(1).isString() ? Value(trimmed(Value(DATATOSTR(nSzlaszam)))) : numberOf(nSzlaszam);
    if (!link.seek(key, false) || !sameKey(link.fieldGet(1), key)) {
      if (callIfExists("LASTKEY").numberOr(0) != 27) callIfExists("MMG", {Value(2)});
    } else {
      const Value top = blockOf([key] {
        table::WorkArea* w = current();
        return Value(!w || w->bof() || compareKey(w->fieldGet(1), key) < 0);
      }, "{||Bof().or.FieldGet(1)<nSzlaszam}");
      const Value bottom = blockOf([key] {
        table::WorkArea* w = current();
        return Value(!w || w->eof() || compareKey(w->fieldGet(1), key) > 0);
      }, "{||FieldGet(1)>nSzlaszam.or.Eof()}");
      const uint32_t first = link.recNo();
      int rows = 0;
      const Value col3 = cols[2].asArray()->at(2), col4 = cols[3].asArray()->at(2);
      for (; !link.eof() && compareKey(link.fieldGet(1), key) == 0; link.skip(1)) {
        nOssz = rt::money::add(nOssz, rt::evalBlock(col3, {}).numberOr(0));
        nOsszB = rt::money::add(nOsszB, rt::evalBlock(col4, {}).numberOr(0));
        ++rows;
      }
      link.goTo(first);
      Value footers;
      if (rows > 1) footers = Value::array({Value::array({Value(3), footer(nOssz)}), Value::array({Value(4), footer(nOsszB)})});

      const SavedKeys keysBack;
      if (severing)
        setKey(key::F9, blockOf([&lTorolt, &nTorolt, &nOssz, col3] {
                 // nTorolt is the row's value only when this press removed its link, else 0.
                 BP_KAPCSTOR(lTorolt, col3, nTorolt);
                 nOssz = rt::money::sub(nOssz, nTorolt.numberOr(0));
                 return Value();
               }, "{||BP_KapcsTor(@lTorolt,aFldSpec[3,2],@nTorolt)}"));
      const std::string code = programCode();
      if (code.substr(0, 1) == "P") setKey(key::F5, blockOf([] { SZFKIVONAT(); return Value(); }, "{||SzFKivonat()}"));
      const bool f4 = code == "ROZI" && startsWith(util::varValue("FELHNEV"), "VOZOVE");
      if (f4)
        setKey(key::F4, blockOf([&lTorolt] {
                 Value changed = lTorolt;
                 if (util::callOrSay("KPBMOD", {changed}, "A kártyás fizetés módosítása (KPBMOD)").logicalOr(false)) lTorolt = Value(true);
                 return Value();
               }, "{||KPBMOD(@lTorolt)}"));
      const DescView view(linkDesc);
      const std::string title =
          trimmed(Value(DATATOSTR(nSzlaszam))) +
          txt(" számla bank- és pénztárbizonylatai", " Rechnung Bank- und Kassescheine", " invoice bank and cash records");
      view.setTitle(title);
      std::string help = keyHelp("KS");
      if (code.substr(0, 1) != "V") help += ",F5:" + txt("Kivonat", "Auszug", "Bank statement");
      if (severing) help += ",F9:" + txt("Kapcsolat megszüntetés", "Verbindung abschaffen", "Sever connection");
      if (f4) help += ",F4:Módosít";
      Value oldUp, oldDown;
      if (fromList) {
        help += ",Ctrl+Fel:Előző,Ctrl+Le:Következő";
        const Value callerData = callIfExists("GETKBROWSDATA");
        oldUp = setKey(key::CtrlUp, blockOf([callerData] { TELJBIZMOVE(callerData, Value(65574)); return Value(); },
                                            "{||TeljBizMove(oHivoBrowsData,65574)}"));
        oldDown = setKey(key::CtrlDown, blockOf([callerData] { TELJBIZMOVE(callerData, Value(65576)); return Value(); },
                                                "{||TeljBizMove(oHivoBrowsData,65576)}"));
      }
      const Value colour = blockOf([] {
        table::WorkArea* w = current();
        return w && w->deleted() ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
      });
      const size_t n = cols.size();
      const Value enter = blockOf([] { BP_BIZDISP(); return Value(); }, "{||BP_BizDisp()}");
      callOrSay("KODBROWSE", {view.value(), window, Value::array({Value(title), Value(help)}), aFldSpec, sums, Value(), Value(),
                              Value::array(std::vector<Value>(n, colour)), Value(false), top, bottom, enter, Value(),
                              Value::array(std::vector<Value>(n, Value(false))), Value(), Value(), Value(false), Value(), footers},
                txt("A számla kiegyenlítései", "Die Ausgleichungen", "The payments"));
      if (fromList) {
        setKey(key::CtrlUp, oldUp);
        setKey(key::CtrlDown, oldDown);
      }
    }
    table::workAreas().select(static_cast<int>(linkArea.numberOr(0)));
    DBREST(saveLink);
  }
  if (cashOpen) {
    table::workAreas().select(static_cast<int>(cashArea.numberOr(0)));
    DBREST(saveCash);
  }
  if (bankOpen) {
    table::workAreas().select(static_cast<int>(bankArea.numberOr(0)));
    DBREST(saveBank);
  }
  if (lTorolt.logicalOr(false) && callerBrowse.isObject()) form::callObj(callerBrowse, "RefreshCurrent");
}

VAB_REGISTER(finance_settle_payments) {
  rt::registerFunction("SZFIZET", [](rt::Args a) {
    SZFIZET(a[1], a[2], a[3], a[4]);
    return Value();
  }, 0, 4);
  rt::registerFunction("SZFIZKIF", [](rt::Args a) {
    return SZFIZKIF(static_cast<int>(a[1].numberOr(0)), static_cast<int>(a[2].numberOr(0)));
  }, 0, 2);
  rt::registerFunction("BBFTOSSZ", [](rt::Args a) { return Value::number(BBFTOSSZ(a[1], a[2])); }, 0, 2);
  rt::registerFunction("BBTELJ", [](rt::Args a) { return BBTELJ(a[1]); }, 0, 1);
  rt::registerFunction("SZFKIVONAT", [](rt::Args) {
    SZFKIVONAT();
    return Value();
  }, 0, 0);
  rt::registerFunction("TELJBIZMOVE", [](rt::Args a) {
    TELJBIZMOVE(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("BP_BIZDISP", [](rt::Args) {
    BP_BIZDISP();
    return Value();
  }, 0, 0);
  rt::registerFunction("BP_KAPCSTOR", [](rt::Args a) {
    Value removed = a[1], value = a[3];
    BP_KAPCSTOR(removed, a[2], value);
    if (a.count() >= 1) a.ref(1) = removed;
    if (a.count() >= 3) a.ref(3) = value;
    return Value();
  }, 0, 3);
}

}  // namespace vab::finance::settle
