// The sales invoices one bank document or cash voucher pays, in a list with a totals line; F5
// shows the row's invoice, Ctrl+Up/Ctrl+Down step the calling voucher list and open the list
// again for its new voucher.
#include <cmath>
#include <string>
#include <vector>

#include "finance/settlement/linked_documents.h"
#include "finance/settlement/view_support.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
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

constexpr const char* kPicture = "999,999,999.99";

std::string amountPicture() {
  const Value p = callIfExists("TAG1");
  return p.isString() && !p.asString().empty() ? p.asString() : std::string(kPicture);
}

// The unsigned gross total of a sales invoice, in its currency or in forints; 0 when none.
double invoiceTotal(const Value& number, bool foreign) {
  if (rt::functionExists("SZLAOSSZKIF")) return std::fabs(rt::callFunction("SZLAOSSZKIF", {number, Value(foreign)}).numberOr(0));
  // Without the gross-total routine the stored total stands in.
  return std::fabs(lookup::KODKIF(rt::publics::get("szlafej"), number, Value(12), Value(false)).numberOr(0));
}

}  // namespace

std::string COLSUMSTRP(const Value& value, const Value& picture) {
  const std::string p = picture.isString() && !picture.asString().empty() ? picture.asString() : std::string("999,999,999");
  return rt::transform(value, p);
}

void SZLABIZMOVE(const Value& callerData, const Value& key) {
  // The invoice list closes; the voucher list moves and opens it again with F5.
  stepCaller(callIfExists("ASZBRDATAGET"), callerData, key, 65652,
             {"{||oBrowse:up()}", "{||oBrowse:down()}", "{||oBrowse:forceStable()}", "{||PostAppEvent(xbeP_Keyboard,xbeK_F5,,oBrowse)}"});
}

void BSZAMLA(const Value& voucher, const Value& kindArg, const Value& keyHelpArg) {
  const std::vector<Value> titles{Value(txt("Számlaszám", "Rechnungsnr", "Invoice nr.")),
                                  Value(txt("Számla;típusa", "Typ", "Type")),
                                  Value(txt("Partner", "Kunde", "Customer")),
                                  Value(txt("Számla;dátuma", "Rechnungsdatum", "Invoice;date")),
                                  Value(txt("Teljesítés;dátuma", "Lieferdatum", "Delivery;date")),
                                  Value(txt("Összerendelt;összeg", "Wert;Verbindet", "Associated;value")),
                                  Value(txt("Számla;összege", "Wert der;Rechnung", "Value of;invoice"))};
  DeletedHidden hidden;
  if (rt::isEmpty(voucher)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nemlétező bankbizonylat szám !")});
    return;
  }
  const bool bank = kindArg.isNil() || startsWith(kindArg, "B");
  const SavedKeys keysBack;

  const std::string picture = amountPicture();
  std::vector<Value> rows;
  double nOssz = 0, nOsszB = 0;
  std::string currency;
  bool foreign = false;
  {
    Value save, area;
    if (!DBSET(rt::publics::get("kszamban"), save, Value(bank ? 2 : 3), &area)) return;
    table::WorkArea& link = *table::workAreas().currentArea();
    const int field = bank ? 2 : 4;
    const Value key = link.fieldGet(field).isString() ? Value(trimmed(Value(DATATOSTR(voucher)))) : numberOf(voucher);
    if (link.seek(key, false) && sameKey(link.fieldGet(field), key)) {
      if (rt::publics::get("DEVIZAS").logicalOr(false)) {
        currency = bank ? trimmed(lookup::KODKIF(rt::publics::get("bankbiz"), link.fieldGet(2), Value(23), Value(false)))
                        : trimmed(lookup::KODKIF(rt::publics::get("ptarfej"), link.fieldGet(4), Value(17), Value(false)));
        foreign = !currency.empty() && currency != "HUF";
      }
      const bool progress = rt::functionExists("MOZIZ");
      callIfExists("MOZIZ", {Value("E"), Value(txt("Értékesítési számlák", "Rechnungen", "Invoices") + util::varValue("cFeldolg").stringOr("")),
                             area});
      int step = 0;
      const int pos = static_cast<int>(rt::publics::get("nSzDevPos").numberOr(0));
      for (; !link.eof() && sameKey(link.fieldGet(field), key); link.skip(1)) {
        const Value number = link.fieldGet(1);
        double total = invoiceTotal(number, foreign);
        double linked = link.fieldGet(3).numberOr(0);
        const Value head = rt::publics::get("szlafej");
        const Value payer = lookup::KODKIF(head, number, Value(6), Value(false));
        const Value invoiced = lookup::KODKIF(head, number, Value(3), Value(false));
        const Value performed = lookup::KODKIF(head, number, Value(2), Value(false));
        const std::string invoiceCurrency = pos > 0 ? trimmed(lookup::KODKIF(head, number, Value(pos), Value(false))) : std::string();
        if (foreign && !bank && invoiceCurrency.empty()) {
          // A forint invoice paid from a currency voucher: its link value in the voucher's currency.
          total = invoiceTotal(number, false);
          const double rate = lookup::KODKIF(rt::publics::get("ptarfej"), link.fieldGet(4), Value(18), Value(false)).numberOr(0);
          linked = rate == 0 ? 0 : rt::money::quotient(linked, rate, 2);
        }
        const Value partner = rt::publics::get("partner");
        const Value name = partner.isNil() ? Value("") : lookup::KODKIF(partner, payer, Value(3), Value(false));
        rows.push_back(Value::array({Value(trimmed(Value(DATATOSTR(number)))), Value("Értékesítési"), Value(trimmed(name)), invoiced,
                                     performed, Value(rt::transform(Value::number(linked, 2), picture)),
                                     Value(rt::transform(Value::number(total, 2), picture))}));
        nOssz = rt::money::add(nOssz, linked);
        nOsszB = rt::money::add(nOsszB, total);
        callIfExists("MOZIZ", {Value::number(++step)});
      }
      if (progress) callIfExists("MOZIZ", {Value("U")});
      setKey(key::F5, Value(rt::CodeBlock::fromFunction([](rt::Args a) {
        const Value row = a[1];
        const Value number = row.isArray() && !row.asArray()->items.empty() ? row.asArray()->at(1) : Value();
        return callOrSay("SZAMLAKARB", {number, Value(4)}, txt("A számla megtekintése", "Die Rechnungsansicht", "The invoice view"));
      }, "{|a|SzamlaKarb(a[1],4)}")));
    }
    table::workAreas().select(static_cast<int>(area.numberOr(0)));
    DBREST(save);
  }
  if (rows.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(txt("Az adott bizonylathoz nem kapcsolódik számla !", "Keine verbindete Rechnung !",
                                                             "No invoice associated !"))});
    return;
  }
  std::string help = keyHelpArg.isString() && !rt::isEmpty(keyHelpArg) ? keyHelpArg.asString() : std::string("Kilép:Esc,F5:Megtekint");
  const Value callerData = callIfExists("GETKBROWSDATA");
  std::vector<Value> heads = titles;
  if (foreign) heads[5] = Value(heads[5].asString() + " " + currency);
  const Value oldUp = setKey(key::CtrlUp, blockOf([callerData] { SZLABIZMOVE(callerData, Value(65574)); return Value(); },
                                                  "{||SzlaBizMove(oHivoBrowsData,65574)}"));
  const Value oldDown = setKey(key::CtrlDown, blockOf([callerData] { SZLABIZMOVE(callerData, Value(65576)); return Value(); },
                                                      "{||SzlaBizMove(oHivoBrowsData,65576)}"));
  help += ",Ctrl+Fel:Előző bizonylat,Ctrl+Le:Következő bizonylat";
  const std::string title = "A(z) " + trimmed(Value(DATATOSTR(voucher))) + ".számú " + (bank ? "bank" : "pénztár") + "bizonylathoz tartozó számlák";
  Value totals;
  if (rows.size() > 1) {
    totals = Value::array(
        {Value::array({Value(1), blockOf([] { return Value(txt("Össz.", "Summe", "Total")); }), Value("C")}),
         Value::array({Value(6), blockOf([&nOssz, picture] { return Value(COLSUMSTRP(Value::number(nOssz, 2), Value(picture))); }), Value("N")}),
         Value::array({Value(7), blockOf([&nOsszB, picture] { return Value(COLSUMSTRP(Value::number(nOsszB, 2), Value(picture))); }), Value("N")})});
  }
  const Value window = Value::array({Value(2), Value(1), Value(22), Value(76), Value(), Value(true), Value(3), Value(1)});
  callOrSay("BVALASZT", {window, Value::array({Value(title), Value(help)}), Value::array(rows), Value::array(heads), Value(true), Value(), totals},
            txt("A bizonylat számlái", "Die Rechnungen des Belegs", "The invoices of the record"));
  setKey(key::CtrlUp, oldUp);
  setKey(key::CtrlDown, oldDown);
}

VAB_REGISTER(finance_settle_voucher_invoices) {
  rt::registerFunction("BSZAMLA", [](rt::Args a) {
    BSZAMLA(a[1], a[2], a[3]);
    return Value();
  }, 0, 3);
  rt::registerFunction("SZLABIZMOVE", [](rt::Args a) {
    SZLABIZMOVE(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("COLSUMSTRP", [](rt::Args a) { return Value(COLSUMSTRP(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::finance::settle
