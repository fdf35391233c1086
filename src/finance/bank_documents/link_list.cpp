// The list of bank documents with their linked invoices (B_S_LST) and the removal of one invoice
// link of a document (BSKTOR).
#include "db/access/access.h"
#include "finance/bank_documents/matching.h"
#include "finance/bank_documents/statements.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/tables/money.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/money.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/closed_period.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
using reads::yes;
using util::callIfExists;
using namespace lookup::common;

namespace {

constexpr int kEnter = 13, F6 = -5;

std::string letterOf(const Value& kind) { return rt::left(kind.stringOr(""), 1) == "+" ? "B" : "K"; }

// A block with the bank table current again afterwards.
Value action(std::function<void()> fn, std::string src) {
  return block([fn = std::move(fn)] {
    CurrentAreaBack back;
    fn();
    return Value();
  }, std::move(src));
}

}  // namespace

std::string linkedInvoiceText(const Value& serial, const std::string& letter) {
  const std::vector<Value> links = BSKVISZ(serial, letter);
  if (links.empty()) return std::string(11, ' ');
  const Value& first = links.front();
  const std::string text = first.isString() ? first.asString() : DATATOSTR(first);
  return text + (links.size() > 1 ? "+" : " ");
}

namespace {

// The bank documents with their linked invoices. Enter shows the values linked to the current
// document, or, where a link is to be removed, removes one of its links.
void bankDocumentLinks(bool unlink) {
  const Value desc = bankbiz();
  if (!TableDesc::isDescriptor(desc)) {
    say("A bankbizonylatok ebben a telepítésben nincsenek meg !");
    return;
  }
  const Value keys = callIfExists("SAVSETK");
  DeletedHidden hidden;
  CurrentAreaBack back;
  Value save, area;
  if (!DBSET(desc, save, Value(1), &area)) {
    callIfExists("RESTSETK", {keys});
    return;
  }
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  setKey(F5, action([] { util::callOrSay("BSZAMLA", {bankField(kSorszam), Value("B")}, "A bizonylathoz tartozó számlák (BSZAMLA)"); },
                    "{||BSZAMLA(BBSORSZAM,'B')}"));
  setKey(F6, action([] { util::callOrSay("BBIZ_KARB", {bankField(kSorszam), Value(4)}, "A bankbizonylat ablaka (BBIZ_KARB)"); },
                    "{||BBIZ_KARB(BBSORSZAM,4)}"));
  const Value enter =
      unlink ? action([] { BSKTOR(bankField(kSorszam), Value(letterOf(bankField(kTipus))), Value()); }, "{||BSKTOR(BBSORSZAM)}")
             : action([] {
                 util::callOrSay("SZKAPCSTOR", {Value("B"), bankField(kSorszam)}, "A bizonylathoz kapcsolt számlák (SZKAPCSTOR)");
               }, "{||SZKAPCSTOR('B',BBSORSZAM)}");
  const std::string help =
      WMG("K") + (unlink ? util::pick3(",Enter:Kapcsolat törlése,F5:Számla,F6:Bankbiz.", ",Enter:Verbindung löschen,F5:Rechnung,F6:Bankbeleg",
                                       ",Enter:Remove link,F5:Invoice,F6:Voucher")
                         : util::pick3(",Enter:Összerendelt értékek,F5:Számla,F6:Bankbiz.", ",Enter:Verbindete Werte,F5:Rechnung,F6:Bankbeleg",
                                       ",Enter:Connected values,F5:Invoice,F6:Voucher"));
  const Value linked = Value::array({Value("Kapcsolódó;számlaszám"), block([] {
    return Value(linkedInvoiceText(bankField(kSorszam), letterOf(bankField(kTipus))));
  }, "{||BSKVISZ1(BBSORSZAM,BBTIPUS)}"), Value("C")});
  const auto side = [](const char* dir) {
    return block([dir] {
      const bool match = rt::left(bankField(kTipus).stringOr(""), 1) == dir;
      return Value::number(match ? rt::roundHalfAway(bankField(kOsszeg).numberOr(0), 2) : 0.0, 2);
    }, std::string("{||Round(IIF(Left(BBTIPUS,1)=='") + dir + "',BBOSSZEG,0),2)}");
  };
  const Value income = Value::array({Value("Bevétel"), side("+"), Value("N")});
  const Value expense = Value::array({Value("Kiadás"), side("-"), Value("N")});
  const Value partnerName = Value::array({rt::publics::get("partner"), Value(6), Value(3)});
  const Value columns = Value::array({Value(1), Value(5), partnerName, linked, income, expense});
  const Value win = Value::array({Value(0), Value(0), Value(23), Value(77), Value(), Value(true), Value(3), Value(1)});
  util::callOrSay("KODBROWSE",
                  {desc, win, Value::array({Value(TableDesc(desc).title()), Value(help)}), columns, Value::array({income, expense}),
                   Value(), Value(), Value(), Value(false), Value(), Value(), enter, Value(),
                   Value::array(std::vector<Value>(6, Value(false)))},
                  "A bankbizonylatok listája");
  callIfExists("RESTSETK", {keys});
  if (table::WorkArea* b = bankArea()) table::workAreas().select(b->number());
  DBREST(save);
}

}  // namespace

void B_S_LST() { bankDocumentLinks(false); }

void BSKTOR(const Value& serialArg, const Value& letterArg, const Value& third) {
  table::WorkArea* w = bankArea();
  // From the menu, with no document in hand: the clerk picks it in the list of the documents
  // with their invoices, and Enter removes one of its links.
  if (serialArg.isNil() && (!w || w->eof() || table::workAreas().currentArea() != w)) {
    bankDocumentLinks(true);
    return;
  }
  rt::PrivateScope scope;
  scope.declare("nS");
  if (!w || w->eof()) return;
  // Called without a document: the current one, on its natural side.
  const Value serial = serialArg.isNil() ? bankField(kSorszam) : serialArg;
  const Value letter = letterArg.isNil() ? Value(letterOf(bankField(kTipus))) : letterArg;
  if (!sales::NAPDELL(bankField(kDatum), fieldsOf(*w).get(*w, kFeladJel))) return;
  std::string side = letter.stringOr("") == "B" ? "+" : "-";
  const std::vector<Value> invoices = linkedEitherSide(serial, side);
  if (invoices.empty()) {
    say("Nincs számlával összerendelve !");
    return;
  }
  if (invoices.size() == 1) {
    if (Value* s = rt::varRef("nS")) *s = invoices.front();
  } else {
    // The invoices of the document; Enter takes the row's invoice number. The invoice list is a
    // picker, whose Enter runs the row block bAVEnterBlk (and leaves the list open for Esc).
    const Value take = blockArgs([](rt::Args a) {
      Value row = a[1];
      Value number = row.isArray() && !row.asArray()->items.empty() ? row.asArray()->at(1) : Value();
      if (number.isNil())
        if (table::WorkArea* cur = table::workAreas().currentArea(); cur && !cur->eof()) number = cur->fieldGet(1);
      callIfExists("SZKER1", {number});
      return Value();
    }, "{|a|SZKER1(a[1])}");
    scope.declare("bAVEnterBlk", take);
    const Value previous = keyOf(kEnter);
    setKey(kEnter, take);
    {
      CurrentAreaBack back;
      util::callOrSay("BSZAMLA", {serial, Value("B"), third}, "A bizonylathoz tartozó számlák (BSZAMLA)");
    }
    setKey(kEnter, previous);
  }
  const Value chosen = util::varValue("nS");
  if (rt::isEmpty(chosen) || chosen.isNil()) return;
  if (!yes(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Valóban töröljük a kapcsolatot ?"), Value(), Value("IN")}))) return;
  CurrentAreaBack back;
  const bool present = rt::functionExists("KAPOCS");
  const Value removed =
      util::callOrSay("KAPOCS", {Value(side), chosen, serial, Value(), Value(3), Value("B")}, "A számlakapcsolat törlése (KAPOCS)");
  if (!present || !removed.logicalOr(true)) return;
  util::callOrSay("SZKESZALL", {Value::array({chosen}), Value(side)}, "A számla kiegyenlítettsége (SZKESZALL)");
}

VAB_REGISTER(finance_bank_link_list) {
  using rt::Args;
  rt::registerEntryPoint("B_S_LST", [](Args) { return B_S_LST(), Value(); }, 0, 1);
  rt::registerEntryPoint("BSKTOR", [](Args a) { return BSKTOR(a[1], a[2], a[3]), Value(); }, 0, 3);
  rt::registerFunction("BSKVISZ1", [](Args a) { return Value(linkedInvoiceText(a[1], letterOf(a[2]))); }, 2, 2);
}

}  // namespace vab::finance::bank
