// The currency and rate tables, described at start-up from the files present, and the rate model.
#include "master/currencies/rate_tables.h"

#include <atomic>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/dictionary.h"
#include "db/engine/engine.h"
#include "platform/rt/dates.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/entry/code_check.h"
#include "ui/lookup/pickers.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::currencies {

using db::Tri;
using rt::Value;
namespace pub = rt::publics;

namespace {

// The rate model of the run: 0 until FILESDEV fixes 1 or 2.
std::atomic<int> gModel{0};
std::atomic<bool> gFiveFields{false};

Value list(std::initializer_list<Tri> items) {
  Value a = Value::array();
  for (const Tri& t : items) a.asArray()->items.emplace_back(db::tr(t));
  return a;
}

// The index specs of a catalogue layout (DEVIZA's dated variants, ARF, ARFM), by name.
IndexSpec catalogueIndex(const db::CatalogueTable& t, const char* name, const Value& title) {
  IndexSpec s;
  for (const db::CatalogueIndex& ix : t.indexes)
    if (ix.name == name) s.key = ix.key;
  s.name = name;
  s.title = title;
  return s;
}

const db::CatalogueTable& catalogueLayout(const char* file, const char* variant = nullptr) {
  const db::Catalogue& c = db::Catalogue::builtin();
  const db::CatalogueTable* t = variant ? c.variant(file, variant) : c.table(file);
  return *t;  // the catalogue holds them all (tables.txt)
}

void setField(rt::Array& titles, rt::Array* headings, int n, const std::string& title, const std::string& heading) {
  titles.at(n) = Value(title);
  if (headings) headings->at(n) = Value(heading);
}

// DEVIZA and DEVIZA0 of the forint-rate model.
void describeForintRates(bool kavadazoti) {
  const Value titles4 = list({{"Devizanem", "Währungskode", "Currency"},
                              {"Dátum", "Datum", "Date"},
                              {"Vételi;árfolyam", "Kauf", "Buying course"},
                              {"Eladási;árfolyam", "Verkauf", "Selling course"}});
  const db::CatalogueTable& dated = catalogueLayout("DEVIZA", "DATED4");
  // The index titles come from the four-field list whatever layout the file turns out to have.
  const Value codeTitle = titles4.asArray()->at(1), dateTitle = titles4.asArray()->at(2);
  IndexSpec byDate = catalogueIndex(dated, "DEV_KDAT", Value("Dev.nem+Dátum"));
  if (LADSDBE()) byDate.key = "DEVKOD+Descend(Right(DtoS(DEVDAT),8))";
  Value desc = makeDescriptor(TableHead{"DEVIZA", db::tr({"Forint árfolyamok", "Kurs", "Course"}), false, {}}, titles4,
                              titles4,
                              {catalogueIndex(dated, "DEV_KOD", codeTitle), byDate,
                               catalogueIndex(dated, "DEV_DAT", dateTitle)});
  pub::set("deviza", desc);

  bool five = false;
  {
    CurrentAreaBack back;
    if (DBSELECT(desc, Value(false), Value(1))) {
      if (table::WorkArea* w = table::workAreas().currentArea()) five = w->fieldCount() == 5;
      DB_IO(desc, DBIO_CLOSE);
    }
  }
  gFiveFields = five;
  if (five) {
    desc.asArray()->at(2) = list({{"Deviza kód", "Währungskode", "Currency"},
                                  {"Egység", "Einheit", "Unit"},
                                  {"Vétel", "Kauf", "Buying course"},
                                  {"Eladás", "Verkauf", "Selling course"},
                                  {"Dátum", "Datum", "Date"}});
    desc.asArray()->at(3) = list({{"Dev.kód", "Währung", "Currency"},
                                  {"Egys.", "Einh.", "Unit"},
                                  {"Vétel", "Kauf", "Buy"},
                                  {"Eladás", "Verkauf", "Sell"},
                                  {"Dátum", "Datum", "Date"}});
    if (kavadazoti) {
      rt::Array& t = *desc.asArray()->at(2).asArray();
      rt::Array* h = desc.asArray()->at(3).asArray().get();
      setField(t, h, 3, "Unicredit", "Unicredit");
      setField(t, h, 4, "MNB", "MNB");
    }
  }
  // A setting nothing in the system creates: asked for by existence first.
  if (util::varValue("lKozepArf").logicalOr(false)) {
    rt::Array& t = *desc.asArray()->at(2).asArray();
    rt::Array* h = desc.asArray()->at(3).asArray().get();
    for (int n : {3, 4}) {
      // In the four-field layout the two lists are one: the heading is what stays.
      t.at(n) = Value("Középárfolyam");
      h->at(n) = Value("Közép-;árfolyam");
    }
  }

  const Value d0 = db::describe("DEVIZA0", {"Devizanemek", "Devise", "Currencies"},
                                {{{"Devizanem kód", "Währungskode", "Currency"}, {"Dev.kód", "Kode", "Currency"}},
                                 {{"Deviza neve", "Währungsname", "Currency name"},
                                  {"Deviza név", "Währungsname", "Currency name"}},
                                 {{"Egység", "Einheit", "Unit"}, {"Egys.", "Einh.", "Unit"}}},
                                true);
  db::titleIndexByField(d0, 1, 1);
  gModel = 1;
}

// ARF and ARFM of the bank-rate model.
void describeBankRates() {
  const bool fourDigitYears = pub::get("lEv2000").logicalOr(false);
  const db::CatalogueTable& arfT = catalogueLayout("ARF");
  const db::CatalogueTable& arfmT = catalogueLayout("ARFM");
  const std::string date = fourDigitYears ? "DtoS(ARDAT)" : "DtoC(ARDAT)";
  const std::string firm = db::firmName();
  const bool variant = db::beginsWith(firm, "VOGAP") || db::beginsWith(firm, "FEMUS");

  IndexSpec byCurrency = catalogueIndex(arfT, "ARF_B", Value("dev.nem"));
  IndexSpec byBank = catalogueIndex(arfT, "ARF_BD", Value("bank+dev.nem"));
  IndexSpec byBankDay = catalogueIndex(arfT, "ARF_BDI", Value("bank+dev.nem+Dátum"));
  IndexSpec byDayBank = catalogueIndex(arfT, "ARF_BID", Value("bank+Dátum+dev.nem"));
  byBankDay.key = "ARBANK+ARDEV+" + date;
  byDayBank.key = "ARBANK+" + date + "+ARDEV";
  if (fourDigitYears) pub::set("bDtoChar", Value(rt::macroBlock("{|d|DtoS(d)}")));
  IndexSpec template1 = catalogueIndex(arfmT, "ARFM_KOD", Value("Devizanem"));
  if (variant) {
    byCurrency.name = "ARF_DEV", byCurrency.key = "ARDEV";
    byBank.name = "ARF_BAN", byBank.key = "ARBANK+ARDEV";
    byBankDay.name = "ARF_OSZ";
    byDayBank.name = "ARF_OSZ1";
    template1.name = "ARFM_DEV", template1.key = "Hupper(ARDEV)";
  }

  const Value titles = Value::array({Value("Deviza"), Value("Bank"), Value("Dátum"), Value("Egység"), Value("Vétel"),
                                     Value("Eladás"), Value("Közép"), Value("Dollár"), Value("Keresztárfolyam"),
                                     Value("1 $")});
  pub::set("arf", makeDescriptor(TableHead{"ARF", db::tr({"Devizaárfolyamok", "Kurs", "Course"}), false, {}}, titles,
                                 titles, {byCurrency, byBank, byBankDay, byDayBank}));
  const Value mTitles = Value::array({Value("Deviza"), Value("Egység"), Value("Vétel"), Value("Eladás"), Value("Közép"),
                                      Value("Dollár"), Value("1 $")});
  pub::set("arfm", makeDescriptor(TableHead{"ARFM", db::tr({"Devizaárfolyam", "Kurs", "Course"}), false, {}}, mTitles,
                                  mTitles, {template1}));
  gModel = 2;  // over the forint rates when both sets are there
}

}  // namespace

void FILESDEV() {
  // Once a run in the program; a second dictionary run (a test's) decides from its own files.
  gModel = 0;
  gFiveFields = false;
  pub::set("bDtoChar", Value(rt::macroBlock("{|d|DtoC(d)}")));
  if (VANDBFILE("DEVIZA0") && VANDBFILE("DEVIZA"))
    describeForintRates(util::logicalIfExists("KAVADAZOTI", {}, false));
  if (VANDBFILE("ARF") && !db::beginsWith(db::firmName(), "ZIPENIZ")) describeBankRates();
  // The bank codes that the bank-rate screens check and step through.
  if (VANDBFILE("VBANK")) {
    const Value vbank = db::describe("VBANK", {"Bankok", "Banken", "Banks"},
                                     {{{"Bankkód", "Bankkode", "Bank code"}}, {{"Bank neve", "Bankname", "Bank name"}}});
    db::titleIndexByField(vbank, 1, 1);
  }
}

int DEVTIP() { return gModel.load(); }

bool devizaHasUnit() { return gFiveFields.load(); }

Value DEVDBF() { return pub::get(DEVTIP() == 1 ? "deviza0" : "deviza"); }

bool V_DEVIZA(const Value& emptyOk, const Value& showName, const Value& lBov, const Value& namePlace) {
  const Value table = DEVDBF();
  const bool keyHelp = !rt::isEmpty(lBov);
  const Value picker(rt::CodeBlock::fromFunction(
      [table, keyHelp](rt::Args) {
        Value args[] = {table, Value(1), Value(keyHelp),
                        Value::array({Value(1), Value(1), Value(23), Value(45), Value(), Value(true), Value(1),
                                      Value(1)})};
        return lookup::KODEDIT(rt::Args(std::span<Value>(args)));
      },
      "{||KODEDIT(aDevDbf,1,!Empty(lBov),{1,1,23,45,NIL,.T.,1,1})}"));
  // KODELL: table, picker, empty allowed, describe, no block after, field 2, ..., place.
  Value args[] = {table, picker, emptyOk, showName, Value(), Value(2), Value(), Value(), namePlace};
  return entry::KODELL(rt::Args(std::span<Value>(args)));
}

std::string DEV_IND(const std::string& code, rt::Date date) {
  return code + rt::descend(rt::right(date.dtos(), 8));
}

std::string dateKeyText(rt::Date date) {
  const Value b = pub::get("bDtoChar");
  if (b.isBlock()) {
    Value arg[] = {Value(date)};
    const Value v = rt::evalBlock(b, arg);
    if (v.isString()) return v.asString();
  }
  return rt::dtoc(date);
}

namespace currencies_detail {
void resetForTests() {
  gModel = 0;
  gFiveFields = false;
}
}  // namespace currencies_detail

VAB_REGISTER(master_currency_tables) {
  using rt::Args;
  rt::registerFunction("FILESDEV", [](Args) { FILESDEV(); return Value(); }, 0, 0);
  rt::registerFunction("DEVTIP", [](Args) { return Value(DEVTIP()); }, 0, 0, true);
  rt::registerFunction("DEVDBF", [](Args) { return DEVDBF(); }, 0, 0);
  rt::registerFunction("V_DEVIZA", [](Args a) { return Value(V_DEVIZA(a[1], a[2], a[3], a[4])); }, 0, 4);
  // An index key: runs in restricted mode, so it is registered side-effect free.
  rt::registerFunction(
      "DEV_IND",
      [](Args a) {
        const std::string code = a[1].isString() ? a[1].asString() : std::string();
        return Value(DEV_IND(code, a[2].isDate() ? a[2].asDate() : rt::Date()));
      },
      2, 2, true);
}

}  // namespace vab::currencies
