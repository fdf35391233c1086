// The account coding window of one stored bank document (BBIZ_KONT), the coded mark (BBKONTOK),
// the ledger account of an own bank account (BANKFOK) and the account memory files of the
// generated lines.
#include "finance/bank_posting/coding.h"

#include <cctype>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/trace/trace.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_tables.h"
#include "finance/bank_posting/coding_rules.h"
#include "finance/bank_posting/cost_lines.h"
#include "finance/bank_posting/value_reads.h"
#include "finance/cash/value_at.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/money.h"
#include "finance/tables/walk_holds.h"
#include "platform/gui/fiber.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using cash::detail::at;
using lookup::common::check;
using rt::Value;
using reads::text;
using util::callIfExists;

namespace {

constexpr int kAccepted = 3;
constexpr int kF5 = -4;

using vab::yes;
using vab::askYes;

Value pub(const char* name) { return rt::publics::get(name); }

// A code explanation beside an entry: {descriptor, field} of a code table, NIL without it.
Value codeText(const char* table, const Value& field) {
  const Value d = pub(table);
  return TableDesc::isDescriptor(d) ? Value::array({d, field}) : Value();
}

// One entry description: {field, WHEN, VALID, picture, text beside, default, shown, help}.
Value entry(int field, const Value& when = {}, const Value& valid = {}, const Value& picture = {}, const Value& beside = {},
            bool shown = false, const Value& help = {}) {
  return Value::array({Value(field), when, valid, picture, beside, Value(), shown ? Value(true) : Value(), help});
}
void setShown(const Value& spec, bool shown) { setElem(spec, 7, shown ? Value(true) : Value()); }

// OTOSB(@lMasodKell, aGet) by name: sets whether the secondary account is needed.
bool otosb(Value& lMasodKell) {
  if (!rt::functionExists("OTOSB")) return true;
  std::vector<Value> args{lMasodKell, util::varValue("aGet")};
  const Value r = rt::callFunction("OTOSB", rt::Args(args));
  lMasodKell = args[0];
  return r.logicalOr(true);
}

}  // namespace

// ---- account memory files -----------------------------------------------------------------

std::pair<std::string, std::string> readAccountMemory(const std::string& file) {
  if (!plainMemoryName(file)) return {std::string(kMemoryLine, ' '), std::string(kMemoryLine, ' ')};
  return readMemoryLines(rt::resolveTaskPath(file));
}

bool writeAccountMemory(const std::string& file, const std::string& side, const std::string& account) {
  return plainMemoryName(file) && writeMemoryLine(rt::resolveTaskPath(file), side, account);
}

// ---- BANKFOK, BBKONTOK ---------------------------------------------------------------------

std::string BANKFOK(const Value& account) {
  const std::optional<Value> v = sbankField(text(account), "SFOKSZAM");
  return v ? text(*v) : std::string();
}

bool BBKONTOK() {
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t || t->eof()) return false;
  const BankFields m = fieldsOf(*t);
  if (m.kontell == 0 && !(KOMPKONT() && m.has(kKontJel))) return false;
  bool took = false;
  if (!holdRecord(*t, took)) return false;
  if (m.kontell > 0) {
    t->fieldPut(m.kontell, Value("I"));
  } else {
    m.put(*t, kKontJel, Value("K"));
    const Value rogz = util::varValue("nRogz");
    if (m.has(kKontRogz)) m.put(*t, kKontRogz, rogz.isNumeric() ? rogz : Value(0));
    if (m.has(kKontDat)) m.put(*t, kKontDat, Value(rt::clock::today()));
  }
  const bool ok = DB_IO(Value(t->number()), DBIO_COMMIT);
  if (ok && m.kontell > 0 && TRACEKELL())
    GTRACE(Value::array({Value(t->alias()), Value::number(static_cast<double>(t->recNo()), 0), t->order() > 0 ? t->keyValue() : t->fieldGet(1)}),
           Value("K"));
  if (took) t->dbrunlock(t->recNo());
  return ok;
}

// ---- BBIZ_KONT -------------------------------------------------------------------------------

bool BBIZ_KONT(const CodingArgs& a) {
  table::WorkArea* t = table::workAreas().currentArea();
  const Value desc = bankbiz();
  if (!t || t->eof() || !TableDesc::isDescriptor(desc)) return false;
  const int area = t->number();
  const uint32_t record = t->recNo();
  const BankFields m = fieldsOf(*t);
  auto field = [&](int pos) { return m.get(*t, pos); };
  const std::string kind = text(field(kTipus));
  const std::string kindCode = kind.size() > 1 ? kind.substr(1) : std::string();
  const Value serial = field(kSorszam);

  // A document handed over already is coded again only when the user says so.
  if (m.feljel == 0) {
    const Value posted = callIfExists("NAPDELL1", {field(kDatum), m.has(kFeladJel) ? field(kFeladJel) : Value()});
    table::workAreas().select(area);
    if (posted.logicalOr(false) && !askYes("Az adott bizonylat feladása már megtörtént !|A kontírozást ennek ellenére javítja ?"))
      return false;
  }
  // The partner of a document with linked invoices stays as it is.
  bool partnerEditable = !rt::isEmpty(a.partnerEditable);
  if (partnerEditable && (SZAMVISZ(serial, "+") > 0 || SZAMVISZ(serial, "-") > 0)) partnerEditable = false;
  table::workAreas().select(area);
  t->goTo(record);
  bool took = false;
  if (!holdRecord(*t, took)) return false;

  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(t->fieldCount()))));
  // The caller's pending entry list comes back with the scope.
  scope.declare("GetList", Value::array());
  Value& lMasodKell = scope.declare("lMasodKell", Value(false));
  (void)aGet;
  const bool lFelad = util::varValue("lfelad").logicalOr(false);
  const Value nameField = util::varValue("nFSzMezo").isNumeric() ? util::varValue("nFSzMezo") : Value(2);
  const std::string accountCurrency = BANKDEVNEM(text(field(kCsekk)));
  table::workAreas().select(area);
  const bool forintAccount = rt::alltrim(accountCurrency).empty();

  // The entries, in order.
  auto f = [&](int pos) { return m.field(pos); };
  auto accountValid = [lFelad, &lMasodKell](bool emptyAllowed, int slot) {
    return check([=, &lMasodKell] {
      if (emptyAllowed && rt::isEmpty(at(util::varValue("aGet"), slot))) return true;
      return FSZELL(lFelad, true) && otosb(lMasodKell);
    }, emptyAllowed ? "{||Empty(aGet[19]).or.(FSzEll(lFelad,.T.).and.OtosB(@lMasodKell,aGet))}"
                    : "{||FSzEll(lFelad,.T.).and.OtosB(@lMasodKell,aGet)}");
  };
  std::vector<Value> list;
  list.push_back(entry(f(kSorszam), {}, {}, {}, {}, true));
  list.push_back(entry(f(kTipus), {}, {}, {}, {}, true));
  list.push_back(entry(f(kFok), {}, accountValid(false, f(kFok)), {}, codeText("foksz", nameField), false, Value("TARTOZIK")));
  list.push_back(entry(f(kElfok), {}, accountValid(true, f(kElfok)), {}, codeText("foksz", nameField), false, Value("KOVETEL")));
  if (m.has(kFokm))
    list.push_back(entry(f(kFokm), check([&lMasodKell] { return lMasodKell.logicalOr(false); }, "{||lMasodKell}"),
                         check([lFelad] { return secondaryAccountValid(lFelad, util::varValue("aGet")); },
                               "{||FSzEll(lFelad,.T.).and.BBMASODSZ(aGet)}"),
                         {}, codeText("foksz", nameField)));
  list.push_back(entry(f(kKivonat), {}, {}, {}, {}, true));
  list.push_back(entry(f(kSzam), {}, {}, {}, {}, true));
  list.push_back(entry(f(kDatum), {}, {}, {}, {}, true));
  list.push_back(entry(f(kParner), {},
                       partnerEditable ? check([] { return callIfExists("PARTELL", {Value(2), Value(true)}).logicalOr(true); },
                                               "{||PARTELL(2,.T.)}")
                                       : Value(),
                       {}, codeText("partner", Value(2)), !partnerEditable));
  list.push_back(entry(f(kPcsekk), {}, {}, {}, {}, true));
  const bool noOwnAccount = rt::isEmpty(field(kCsekk));
  list.push_back(entry(f(kCsekk), {},
                       noOwnAccount ? check([] {
                         return callIfExists("KODELLEDIT", {pub("sbank"), Value(false), Value(false)}).logicalOr(false);
                       }, "{||KODELLEDIT(sbank,.F.,.F.)}")
                                    : Value(),
                       {}, {}, !noOwnAccount));
  list.push_back(entry(f(kTelj), {}, {}, {}, {}, true));
  list.push_back(entry(f(kKozlem)));
  const size_t amountAt = list.size();
  list.push_back(entry(f(kOsszeg), {}, {}, {}, {}, true));
  list.push_back(entry(f(kElo), {}, {}, {}, {}, true));

  // The currency entries of the installation.
  auto bkdevft = [](bool second) {
    return check([second] {
      callIfExists("BKDEVFT");
      if (second) callIfExists("BKSZDEVFT");
      return true;
    }, second ? "{||BKDEVFT().and.BKSZDEVFT()}" : "{||BKDEVFT()}");
  };
  auto rateCheck = [](int slot, bool recompute, bool second) {
    return check([=] { return rateValid(at(util::varValue("aGet"), slot), recompute, second); },
                 second ? "{||aGet[25]>0.and.BKDEVFT().and.BKSZDEVFT()}" : "{||aGet[25]>0.and.BKDEVFT()}");
  };
  auto deviza = [](bool emptyAllowed) {
    return check([emptyAllowed] { return callIfExists("V_DEVIZA", {Value(emptyAllowed), Value(true)}).logicalOr(false); },
                 emptyAllowed ? "{||V_DEVIZA(.T.,.T.)}" : "{||V_DEVIZA(.F.,.T.)}");
  };
  const Value layout = Value::array({Value(0), Value(35)});
  std::vector<std::pair<Value, bool>> currencyEntries;  // entry, with the layout position
  if (KOMPKONT()) {
    if (m.has(kFaj))
      list.push_back(entry(f(kFaj), {}, check([] {
        return callIfExists("KODELLEDIT", {pub("bbfaj"), Value(false), Value(false), Value(true)}).logicalOr(false);
      }, "{||KODELLEDIT(bbfaj,.F.,.F.,.T.)}"), Value("99"), codeText("bbfaj", Value(2))));
    const bool inCurrency = !rt::alltrim(text(field(kDeviza))).empty();
    const std::string upperAccount = rt::upper(rt::ltrim(text(field(kCsekk))));
    if (inCurrency) {
      const Value open28 = check([slot = f(kSzdevert)] { return !rt::isEmpty(at(util::varValue("aGet"), slot)); }, "{||!Empty(aGet[28])}");
      currencyEntries.push_back({entry(f(kDevertek), {}, bkdevft(true)), false});
      currencyEntries.push_back({entry(f(kDeviza), {}, deviza(false), Value("@!"), codeText("deviza", Value(2))), true});
      currencyEntries.push_back({entry(f(kDevszorz), {}, rateCheck(f(kDevszorz), true, true)), false});
      if (m.has(kSzdevert)) currencyEntries.push_back({entry(f(kSzdevert), {}, check([] {
                                                             callIfExists("BKSZDEVFT");
                                                             return true;
                                                           }, "{||BKSZDEVFT()}")), false});
      if (m.has(kSzdeviza)) currencyEntries.push_back({entry(f(kSzdeviza), open28, deviza(true), Value("@!"), codeText("deviza", Value(2))), true});
      if (m.has(kSzdevsz)) currencyEntries.push_back({entry(f(kSzdevsz), open28, rateCheck(f(kSzdevsz), false, false)), false});
      // On a forint account the currency entries are shown only.
      if (forintAccount)
        for (auto& e : currencyEntries) setShown(e.first, true);
      setShown(list[amountAt], false);
      size_t k = amountAt + 1;
      for (auto& e : currencyEntries) list.insert(list.begin() + static_cast<long>(k++), e.first);
    } else if ((kindCode.starts_with("EBK") || kindCode.starts_with("ABK")) && upperAccount.starts_with("HITEL")) {
      currencyEntries.push_back({entry(f(kDevertek), {}, bkdevft(true)), false});
      currencyEntries.push_back({entry(f(kDeviza), {}, deviza(false), Value("@!"), codeText("deviza", Value(2))), true});
      currencyEntries.push_back({entry(f(kDevszorz), {}, rateCheck(f(kDevszorz), true, true)), false});
      setShown(list[amountAt], false);
      size_t k = amountAt;
      for (auto& e : currencyEntries) list.insert(list.begin() + static_cast<long>(k++), e.first);
    }
  } else if (!forintAccount && rt::upper(rt::alltrim(accountCurrency)) != "HUF" && m.currency()) {
    list.push_back(entry(f(kDevszorz), {}, rateCheck(f(kDevszorz), true, false)));
    list.push_back(entry(f(kDevertek), {}, {}, {}, {}, true));
    list.push_back(entry(f(kDeviza), {}, {}, {}, {}, true));
    // The amount follows from the rate: never entered.
    setElem(list[amountAt], 2, check([] { return false; }, "{||.F.}"));
  }
  // Entries of fields the table lacks are left out.
  std::vector<Value> kept;
  for (const Value& e : list)
    if (at(e, 1).numberOr(0) > 0) kept.push_back(e);
  list = std::move(kept);
  // The layout positions of the currency codes.
  Value aPosV = Value::array();
  Value fieldsV = Value::array(list);
  for (size_t i = 0; i < list.size(); ++i)
    for (const auto& e : currencyEntries)
      if (e.second && e.first.asArray().get() == list[i].asArray().get())
        form::APOSKIEG(aPosV, static_cast<int64_t>(i + 1), layout);

  table::workAreas().select(area);
  t->goTo(record);
  callIfExists("AGETGEN", {desc, fieldsV, Value(2), Value(40)});
  table::workAreas().select(area);

  // Adjustments of the call.
  const bool nbm = kindCode.starts_with("NBM");
  DescView view(desc);
  rt::Array& titles = view.fieldTitles();
  if (nbm && !rt::isEmpty(a.generated)) {
    auto& items = fieldsV.asArray()->items;
    for (size_t i = 0; i < items.size(); ++i)
      if (at(items[i], 1).numberOr(0) == f(kElfok)) {
        items.erase(items.begin() + static_cast<long>(i));
        break;
      }
  }
  if (!rt::isEmpty(a.fromList)) {
    std::string bankAccount = BANKFOK(field(kCsekk));
    if (nbm) bankAccount = text(util::varValue("cPenzfok"));
    table::workAreas().select(area);
    Value* g = rt::varRef("aGet");
    if (g && g->isArray() && f(kElfok) > 0 && static_cast<size_t>(f(kElfok)) <= g->asArray()->size())
      g->asArray()->items[static_cast<size_t>(f(kElfok) - 1)] = Value(rt::padr(bankAccount, 9));
    const bool receipt = kind.starts_with("+");
    if (util::logicalIfExists("LVOGAP", {}, false)) {
      const std::string tail(rt::rtrim(kind));
      const bool costKind = tail.ends_with("ABK") || tail.ends_with("EBK");
      auto& items = fieldsV.asArray()->items;
      if (receipt && !costKind) {
        size_t i9 = items.size(), i19 = items.size();
        for (size_t i = 0; i < items.size(); ++i) {
          if (at(items[i], 1).numberOr(0) == f(kFok)) i9 = i;
          if (at(items[i], 1).numberOr(0) == f(kElfok)) i19 = i;
        }
        if (i9 < items.size() && i19 < items.size()) std::swap(items[i9], items[i19]);
      }
      if (titles.size() >= static_cast<size_t>(kElfok)) {
        titles.items[kFok - 1] = Value(receipt ? "Követel" : "Tartozik");
        titles.items[kElfok - 1] = Value(receipt ? "Tartozik" : "Követel");
      }
    }
  }

  // The window: F5 shows the linked invoices while it is open.
  const Value oldF5 = lookup::common::keyOf(kF5);
  lookup::common::setKey(kF5, lookup::common::block([serial] {
    callIfExists("BSZAMLA", {serial});
    return Value();
  }, "{||BSZAMLA(aGet[1])}"));
  const Value win = Value::array({Value(1), Value(5), Value(12), Value(72), Value(), Value(true), Value(3), Value(1)});
  const Value title = Value::array({Value("Bankbizonylat kontírozás módosítása"), Value(",F5:Számlák")});
  table::workAreas().select(area);
  t->goTo(record);
  const int key = static_cast<int>(
      callIfExists("AGETINP", {view.value(), win, title, fieldsV, Value(2), aPosV, Value(false)}).numberOr(27));
  lookup::common::setKey(kF5, oldF5);
  table::workAreas().select(area);
  t->goTo(record);

  bool saved = false;
  if (key == kAccepted) {
    callIfExists("AGETFELD", {fieldsV, Value(2)});
    table::workAreas().select(area);
    t->goTo(record);
    // A handed-over document changed in a way the ledger must see; without the installation's
    // test every change counts.
    if (m.feljel > 0 && !rt::alltrim(text(t->fieldGet(m.feljel))).empty() &&
        (!rt::functionExists("FBizValt") || callIfExists("FBizValt", {serial, desc}).logicalOr(true))) {
      table::workAreas().select(area);
      t->goTo(record);
      t->fieldPut(m.feljel, Value("M"));
    }
    table::workAreas().select(area);
    saved = DB_IO(Value(area), DBIO_COMMIT);
    t->goTo(record);
    const std::string debit = text(field(kFok));
    if (!rt::isEmpty(a.side) && !rt::isEmpty(a.memoryFile)) writeAccountMemory(text(a.memoryFile), text(a.side), debit);
    if (KOMPKONT() && rt::isEmpty(a.generated)) {
      const std::string secondary = text(field(kFokm));
      const std::string credit = text(field(kElfok));
      auto fits = [&](const std::string& acc) {
        const std::vector<std::string> triples = VAN_KK(acc);
        return FOKSZJO(acc, triples.empty() ? std::string() : secondary, Value(false));
      };
      table::workAreas().select(area);
      if (fits(debit) && fits(credit) && askYes("A kontírozás megfelelő ?", {.window = MESSAGW()})) {
        table::workAreas().select(area);
        t->goTo(record);
        BBKONTOK();
      }
    }
  } else {
    callIfExists("AGETMEGJR");
  }
  table::workAreas().select(area);
  t->goTo(record);
  if (took) t->dbrunlock(record);
  callIfExists("ABLAKZAR");
  table::workAreas().select(area);
  t->goTo(record);
  if (!rt::isEmpty(a.fromList) && m.kontell > 0 && rt::functionExists("KontOkMsg") &&
      util::logicalIfExists("KontOkMsg", {}, false)) {
    table::workAreas().select(area);
    t->goTo(record);
    BBKONTOK();
  }
  table::workAreas().select(area);
  t->goTo(record);
  return saved;
}

VAB_REGISTER(finance_bank_coding) {
  rt::registerFunction("BBIZ_KONT", [](rt::Args a) {
    CodingArgs c{a[1], a[2], a[3], a[4], a[5]};
    BBIZ_KONT(c);
    return Value();
  }, 0, 5);
  rt::registerFunction("BBKONTOK", [](rt::Args) { return Value(BBKONTOK()); }, 0, 0);
  rt::registerFunction("BANKFOK", [](rt::Args a) { return Value(BANKFOK(a[1])); }, 1, 1);
  rt::registerFunction("BKIVSZ", [](rt::Args) { return Value(std::string()); }, 0, 0);
  rt::registerFunction("BBMASODSZ", [](rt::Args a) {
    return Value(secondaryAccountValid(util::varValue("lFelad").logicalOr(false), a[1]));
  }, 0, 1);
}

}  // namespace vab::finance::bank
