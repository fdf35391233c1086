// The field catalogue of the bank document form: one GetFieldSpec for every aGet position the
// open BANKBIZ has, with the WHEN and VALID blocks, pictures, look-ups and defaults of the
// window, and the small tools the layouts use to list entries and change their blocks.
#include <cmath>
#include <span>
#include <vector>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "finance/bank_documents/bank_window.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/currency_arith.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/form/form_values.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::finance::bank {

using rt::Value;

namespace form_detail {

Value logicBlock(std::function<bool()> fn, const std::string& text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return Value(fn()); }, text));
}
Value trueBlock() { return logicBlock([] { return true; }, "{||.T.}"); }
Value falseBlock() { return logicBlock([] { return false; }, "{||.F.}"); }

bool listed(const BankWindow& w, int position) {
  if (!w.aFldVez.isArray()) return false;
  for (const Value& s : w.aFldVez.asArray()->items)
    if (specPosition(s) == position) return true;
  return false;
}

void add(BankWindow& w, int position) {
  const Value spec = catalogueSpec(w, position);
  if (spec.isNil() || listed(w, position)) return;
  if (!w.aFldVez.isArray()) w.aFldVez = Value::array();
  w.aFldVez.asArray()->items.push_back(spec);
}

void setWhen(BankWindow& w, int position, const Value& block) {
  if (const Value spec = catalogueSpec(w, position); spec.isArray()) setElem(spec, 2, block);
}
void setValid(BankWindow& w, int position, const Value& block) {
  if (const Value spec = catalogueSpec(w, position); spec.isArray()) setElem(spec, 3, block);
}
void readOnly(BankWindow& w, int position) {
  const Value spec = catalogueSpec(w, position);
  if (!spec.isArray()) return;
  setElem(spec, 2, falseBlock());
  SETYESNOEDIT(spec, Value(true));
}
void editable(BankWindow& w, int position) {
  const Value spec = catalogueSpec(w, position);
  if (!spec.isArray()) return;
  setElem(spec, 2, trueBlock());
  SETYESNOEDIT(spec, Value());
}

Value named(const char* name, std::vector<Value> args) {
  return util::callOrSay(name, std::move(args), std::string("A(z) ") + name + " rutin");
}

}  // namespace form_detail

using namespace form_detail;

namespace {

Value pub(const char* name) { return rt::publics::exists(name) ? rt::publics::get(name) : Value(); }

double num(const BankWindow& w, int n) { return w.at(n).numberOr(0); }
std::string text(const BankWindow& w, int n) { return w.at(n).stringOr(""); }

// KodEllEdit(table, ...) by name: the code check of a code entry; a code table this
// installation does not describe has no codes to check against.
bool codeCheck(const char* table, std::vector<Value> flags) {
  if (!TableDesc::isDescriptor(pub(table))) return true;
  std::vector<Value> args{pub(table)};
  for (auto& f : flags) args.push_back(f);
  return util::logicalIfExists("KODELLEDIT", std::move(args), true);
}

bool dateCheck(const Value& d) { return util::logicalIfExists("DATELL1", {d}, true); }

bool accountCheck() { return util::logicalIfExists("FSZELL", {util::varValue("lfelad"), Value(true)}, true); }

// {table, column} of a look-up, NIL when the table is not described.
Value lookupOf(const char* table, const Value& column) {
  const Value d = pub(table);
  return d.isArray() ? Value::array({d, column}) : Value();
}

// The secondary account against the ledger account: after a 6, 7 or 8 account a "5" account,
// or a "6" one of another class; after any other account a "7" or "6" one.
bool secondaryRule(const BankWindow& w) {
  const std::string main = text(w, kFok), second = text(w, kFokm);
  const char m = main.empty() ? ' ' : main[0], s = second.empty() ? ' ' : second[0];
  if (m == '6' || m == '7' || m == '8') return s == '5' || (s == '6' && s != m);
  return s == '7' || s == '6';
}

}  // namespace

int specPosition(const Value& spec) {
  const Value ref = elem(spec, 1);
  if (ref.isNumeric()) return static_cast<int>(ref.asNumber());
  const FieldRef r = fieldRefOf(spec);
  return r.slot;
}

Value catalogueSpec(const BankWindow& w, int position) {
  if (position < 1 || static_cast<size_t>(position) >= w.catalogue.size()) return Value();
  return w.catalogue[static_cast<size_t>(position)];
}

void buildCatalogue(BankWindow& w) {
  BankWindow* win = &w;
  w.catalogue.assign(static_cast<size_t>(kJobPos + 1), Value());
  const Value desc = pub("bankbiz");
  // The entry description of a position: its element 1 the position itself where the table's field has the
  // same number, else the table's field reached from the position (a table without the second
  // currency keeps its later fields four places down).
  auto spec = [&](int pos, Value when = {}, Value valid = {}, Value picture = {}, Value look = {}, Value def = {},
                  Value mark = {}) {
    const int field = pos == kJobPos ? w.map.temaszam : w.map.field(pos);
    if (field == 0) return;
    const Value ref = field == pos ? Value(pos) : Value::array({desc, Value(pos - field), Value(field)});
    w.catalogue[static_cast<size_t>(pos)] = Value::array({ref, when, valid, picture, look, def, mark});
  };
  spec(kSorszam, falseBlock(), {}, {}, {}, {}, Value(true));
  for (int p : {kKivonat, kSzam, kPcsekk, kJelol, kKozlem, kPbank, kBank, kNyomt, kRogzdat, kRogzkod}) spec(p);
  spec(kTipus, {}, logicBlock([] { return codeCheck("bbiztip", {Value(false), Value(false), Value(true)}); },
                              "{||KodEllEdit(bbiztip,.F.,.F.,.T.)}"),
       Value("@!"), lookupOf("bbiztip", Value(2)));
  spec(kDatum, {}, logicBlock([win] { return !rt::isEmpty(win->at(kDatum)) && dateCheck(win->at(kDatum - 1)); },
                              "{||!Empty(aGet[5]).and.DATELL1(aGet[5 -1])}"),
       {}, {}, Value(rt::clock::today()));
  spec(kParner, logicBlock([win] { return !win->lSzaml; }, "{||!lSzaml}"),
       logicBlock([win] { return PARTELL(win->nJel, false); }, "{||PartEll(nJel,.F. )}"), {}, lookupOf("partner", Value(2)),
       {}, w.lSzaml ? Value(true) : Value());
  const Value fszMezo = util::varValue("nFSzMezo");
  auto ledgerValid = [win] {
    Value flag(win->lMasodKell);
    const bool ok = accountCheck() && OTOSB(flag, win->aGet);
    win->lMasodKell = flag.logicalOr(false);
    return ok;
  };
  spec(kFok, {}, logicBlock(ledgerValid, "{||FSzEll(lfelad,.T.).and.OtosB(@lMasodKell,aGet)}"), {}, lookupOf("foksz", fszMezo));
  spec(kCsekk, {}, logicBlock([] { return codeCheck("sbank", {Value(false), Value(false)}); }, "{||KodEllEdit(sbank,.F.,.F.)}"));
  spec(kTelj, logicBlock([win] { return !win->lSzaml; }, "{||!lSzaml}"),
       logicBlock([win] {
         const Value d = win->at(kTelj);
         return rt::isEmpty(d) || !d.isDate() || dateCheck(Value(rt::addDays(d.asDate(), -1)));
       }, "{||Empty(aGet[13]).or.Datell1(aGet[13]-1)}"));
  const Value position(rt::CodeBlock::fromFunction(
      [win](rt::Args) { return util::callIfExists("SETOSSZPOS", {Value(win->nJel), win->aFldVez}); },
      "{||SetOsszPos(nJel,aFldVez)}"));
  spec(kOsszeg, logicBlock([win] { return !win->lSzaml; }, "{||!lSzaml}"),
       logicBlock([] { return BBOSSZELL(); }, "{||BbOsszEll()}"), {}, position, {}, w.lSzaml ? Value(true) : Value());
  spec(kFizeth, logicBlock([win] { return SETNAPSZIN(win->at(kFizeth)); }, "{||SetNapSzin(aGet[16])}"),
       logicBlock([win] {
         bool ok = true;
         if (!rt::isEmpty(win->at(kFizeth)) && !rt::isEmpty(win->at(kTelj)))
           ok = util::logicalIfExists("DATELL3", {win->at(kTelj), win->at(kFizeth)}, true);
         return ok && SETNAPSZIN(win->at(kFizeth));
       }, "{||if(!Empty(aGet[16]).and.!Empty(aGet[13]),Datell3(aGet[13],aGet[16]),.T.).and.SetNapSzin(aGet[16])}"));
  spec(kElo, {}, logicBlock([] { return codeCheck("elof", {Value(true), Value(true), Value(true)}); },
                            "{||KodEllEdit(elof,.T.,.T.,.T.)}"));
  spec(kElfok, {}, logicBlock(ledgerValid, "{||FSzEll(lfelad,.T.).and.OtosB(@lMasodKell,aGet)}"), {}, lookupOf("foksz", fszMezo));
  spec(kFokm, logicBlock([win] { return win->lMasodKell; }, "{||lMasodKell}"),
       logicBlock([win] { return accountCheck() && secondaryRule(*win); }, "{||FSzEll(lfelad,.T.).and.<secondary rule>}"), {},
       lookupOf("foksz", fszMezo));
  const Value currencyCheck = logicBlock([] { return util::logicalIfExists("V_DEVIZA", {Value(false), Value(true)}, true); },
                                         "{||V_Deviza(.F.,.T.)}");
  spec(kDeviza, {}, currencyCheck, Value("@!"), lookupOf("deviza", Value(2)));
  spec(kDevertek, logicBlock([] { return DFTSZAMOL(); }, "{||DFtSzamol()}"),
       logicBlock([] { return BBDEVOSSZELL(kDevertek); }, "{||BbDevOsszEll(24)}"));
  spec(kDevszorz, {}, logicBlock([win] { return num(*win, kDevszorz) > 0; }, "{||aGet[25]>0}"));
  if (w.map.count > 25)
    spec(kDbankktg, {}, logicBlock([win] { return num(*win, kDbankktg) >= 0; }, "{||aGet[26]>=0}"));
  if (masDev() || w.map.secondCurrency()) {
    spec(kSzdeviza, {}, logicBlock([] {
           return util::logicalIfExists("V_DEVIZA", {Value(false), Value(true)}, true) && SZDEVVALT();
         }, "{||V_Deviza(.F.,.T.).and.SzDevValt()}"),
         Value("@!"), lookupOf("deviza", Value(2)));
    const Value differ = logicBlock([win] { return !textEquals(text(*win, kDeviza), text(*win, kSzdeviza)); },
                                    "{||aGet[23]#aGet[27]}");
    spec(kSzdevert, differ,
         logicBlock([] { return BBDEVOSSZELL(kSzdevert) && DSZFTSZAMOL(Value(true)); }, "{||BbDevOsszEll(28).and.DSzFtSzamol(.T.)}"));
    spec(kSzdevsz, differ,
         logicBlock([win] { return num(*win, kSzdevsz) > 0 && DSZFTSZAMOL(Value(true)); }, "{||aGet[29]>0.and.DSzFtSzamol(.T.)}"));
    spec(kDdbnkktg, {}, logicBlock([win] {
           if (num(*win, kDdbnkktg) < 0) return false;
           // nRDDBK goes by reference: the window keeps the cost already applied, so a second pass
           // of the check adds only what changed since.
           std::vector<Value> args{Value::number(win->nRDDBK, 2), Value(win->nJel)};
           bool ok = false;
           if (rt::functionExists("DDBKKORR")) {
             ok = rt::callFunction("DDBKKORR", rt::Args(std::span<Value>(args))).logicalOr(false);
             win->nRDDBK = args[0].numberOr(win->nRDDBK);
           } else {
             ok = named("DDBKKORR", args).logicalOr(false);
           }
           return ok && named("KERELTIR", {Value(win->nJel)}).logicalOr(false);
         }, "{||aGet[30]>=0.and.DDBKKorr(@nRDDBK,nJel).and.KerEltIr(nJel)}"));
    const Value rounding(rt::CodeBlock::fromFunction(
        [win](rt::Args) { return util::callIfExists("KERELTIR", {Value(win->nJel)}); }, "{||KerEltIr(nJel)}"));
    spec(kDkerelt, {}, logicBlock([win] { return named("KERELTIR", {Value(win->nJel)}).logicalOr(false); }, "{||KerEltIr(nJel)}"),
         {}, rounding);
  }
  const std::string firm = rt::upper(FELHNEV());
  if (util::logicalIfExists("LVOGAP", {}, false) && !firm.starts_with("DEMIGU"))
    spec(kFaj, {}, logicBlock([] { return codeCheck("bbfaj", {Value(false), Value(false), Value(true)}); },
                              "{||KodEllEdit(bbfaj,.F.,.F.,.T.)}"),
         Value("99"), lookupOf("bbfaj", Value(2)));
  if (w.temaExists && w.map.temaszam > 0) {
    spec(kJobPos, {}, logicBlock([] {
           return codeCheck("tema", {Value(true), Value(true), Value(true), util::callIfExists("TEMASOR"), util::varValue("aTemaFld")});
         }, "{||KodEllEdit(tema,.T.,.T.,.T.,TemaSor(),aTemaFld)}"),
         {}, lookupOf("tema", Value(2)));
    w.jobNumbers = true;
    // The field is the job number whatever the table's title calls it; the titles of the full
    // field list stop before it, where an installation keeps it.
    rt::Array& titles = db::titlesOf(desc);
    const size_t at = static_cast<size_t>(w.map.temaszam);
    if (titles.items.size() < at) titles.items.resize(at, Value(""));
    if (!titles.items[at - 1].stringOr("").starts_with("Munka")) titles.items[at - 1] = Value("Munkaszám");
  }
  if (w.jobNumbers)
    w.altJobSpec = Value::array({Value(kFokm), Value(),
                                 logicBlock([] { return util::logicalIfExists("FSZELL_M", {Value(false), Value(true)}, true); },
                                            "{||FSzEll_M(.F.,.T.)}"),
                                 Value(), lookupOf("fokszm", Value(2))});
}

}  // namespace vab::finance::bank
