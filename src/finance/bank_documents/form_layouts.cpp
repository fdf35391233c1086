// The layouts of the bank document form: which catalogue entries a new document shows, in which
// order, with which WHEN and VALID blocks replaced, for the entry from the kind menus and
// invoice selections and for the entry inside a statement; and the lists of an existing
// document (modify, delete, view, taking into a statement) with their function keys.
#include <algorithm>
#include <cmath>

#include "finance/bank_documents/bank_window.h"
#include "finance/bank_posting/bank_checks.h"
#include "finance/bank_posting/bank_switches.h"
#include "finance/bank_posting/currency_arith.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "ui/form/form_values.h"
#include "app/menu/hotkeys.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::finance::bank {

using rt::Value;
using namespace form_detail;

namespace {

bool on(const char* name) { return util::varValue(name).logicalOr(false); }
std::string text(const BankWindow& w, int n) { return w.at(n).stringOr(""); }
double num(const BankWindow& w, int n) { return w.at(n).numberOr(0); }

bool blank(const std::string& s) { return rt::alltrim(s).empty(); }
bool receipt(const BankWindow& w) { return text(w, kTipus).starts_with("+"); }
bool rateModel2() { return util::callIfExists("DEVTIP").numberOr(0) == 2; }
bool stockKept(const BankWindow& w) { return w.nKeszlPos != 0; }
// The kind ends in "NBM" (a non-bank movement).
bool nonBank(const std::string& kind) { return kind.size() >= 3 && kind.substr(kind.size() - 3) == "NBM"; }

void moveTop(BankWindow& w, double by) {
  if (!w.aWin.isArray()) return;
  Value& top = w.aWin.asArray()->at(1);
  top = Value::number(top.numberOr(4) - by);
}

// The three assignments of a currency entry: currency := `dev`, currency amount := the forint
// amount, forint amount := 0.
void currencyFromAmount(BankWindow& w, const std::string& dev) {
  w.put(kDeviza, Value(dev));
  w.put(kDevertek, w.at(kOsszeg));
  w.put(kOsszeg, Value::number(0, 2));
}

Value samePair(BankWindow* win) {
  return logicBlock([win] { return textEquals(win->at(kDeviza).stringOr(""), win->at(kSzdeviza).stringOr("")); },
                    "{||aGet[23]=aGet[27]}");
}

// The rate's WHEN on an account with a kept stock: a receipt asks the rate (BSZSET) where a rate
// model is in use; a payment takes it from the stock (SETBBDEVKESZL).
Value stockRateWhen(BankWindow* win, bool withFlag) {
  return logicBlock([win, withFlag] {
    if (receipt(*win)) return util::callIfExists("DEVTIP").numberOr(0) > 0 ? BSZSET(kDeviza, kDevszorz) : true;
    std::vector<Value> args{win->at(kCsekk), Value(win->nJel), Value(win->nKeszlPos), Value(1)};
    if (withFlag) args.emplace_back(true);
    return named("SETBBDEVKESZL", std::move(args)).logicalOr(false);
  }, "{||if(aGet[3]='+',if(DevTip()>0,BSzSet(23,25),.T.),SetBBDevKeszl(aGet[12],nJel,nKeszlPos,1))}");
}
Value stockRateValid(BankWindow* win) {
  return logicBlock([win] { return receipt(*win) ? num(*win, kDevszorz) > 0 : true; }, "{||if(aGet[3]='+',aGet[25]>0,.T.)}");
}

// The stock's rate put into position 29 (BBDEVKESZL's third element).
void stockRateInto29(BankWindow& w) {
  const Value stock = named("BBDEVKESZL", {w.at(kCsekk), Value(w.nJel), Value(w.nKeszlPos), Value(1)});
  if (stock.isArray() && stock.asArray()->size() >= 3) formSet(kSzdevsz, stock.asArray()->at(3));
}

void jobSpec(BankWindow& w) {
  if (!w.jobNumbers) return;
  if (!catalogueSpec(w, kJobPos).isNil()) add(w, kJobPos);
  else if (w.altJobSpec.isArray() && !listed(w, kFokm)) w.aFldVez.asArray()->items.push_back(w.altJobSpec);
}

void list(BankWindow& w, std::initializer_list<int> positions) {
  w.aFldVez = Value::array();
  for (int p : positions) add(w, p);
}

// A. From the kind menus and invoice selections.
void outsideStatement(BankWindow& w) {
  BankWindow* win = &w;
  const std::string kind = text(w, kTipus);
  const bool invoiceCurrency = !blank(w.settling.invoiceCurrency);
  const bool secondOn = w.aGetLength >= 28 && masDev();
  if (nonBank(kind)) {
    list(w, {kSorszam, kSzam, kDatum, kParner, kFok, kElfok, kKozlem});
    if (on("lKett")) add(w, kFokm);
    jobSpec(w);
    if (invoiceCurrency) {
      if (secondOn) {
        add(w, kSzdeviza), add(w, kSzdevsz), add(w, kSzdevert);
        readOnly(w, kDeviza);
        setWhen(w, kDevszorz, samePair(win));
      }
      add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
    }
    add(w, kOsszeg);
    w.nRo = num(w, kOsszeg);
    setValid(w, kOsszeg, logicBlock([win] { return bankOSSZELL(win->at(kOsszeg), Value::number(win->nRo)); }, "{||OsszEll(aGet[15],nRo)}"));
    return;
  }
  setValid(w, kFizeth, logicBlock([win] { return BBDATELL(win->at(kFizeth)) && SETNAPSZIN(win->at(kFizeth)); },
                                  "{||BBDatEll(aGet[16]).and.SetNapSzin(aGet[16])}"));
  setValid(w, kPcsekk, logicBlock([win] { return BBCSEKKELL(win->at(kPcsekk)); }, "{||BBCsekkEll(aGet[8])}"));
  list(w, {kSorszam, kSzam, kDatum, kElo, kParner, kPcsekk, kFok, kCsekk, kTelj, kKozlem, kFizeth});
  if (invoiceCurrency) {
    const std::string account = w.accountCurrency;
    const Value ftToDev = logicBlock([] { return FTDSZAMOL(); }, "{||FtDSzamol()}");
    if (blank(account)) {
      add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
      if (receipt(w)) {
        add(w, kDbankktg);
        if (masDev()) add(w, kDdbnkktg), add(w, kDkerelt);
      }
    } else if (textEquals(account, w.settling.invoiceCurrency) && textEquals(w.settling.invoiceCurrency, account)) {
      add(w, kDeviza), add(w, kDevszorz);
      if (stockKept(w))
        setWhen(w, kDevszorz, logicBlock([win] { stockRateInto29(*win); return DFTSZAMOL(); },
                                         "{|aKeszlet|aKeszlet:=BBDevKeszl(aGet[12],nJel,nKeszlPos,1),GetSet(29,aKeszlet[3]),DFtSzamol()}"));
      add(w, kDevertek);
      if (receipt(w)) add(w, kDbankktg);
      setWhen(w, kDevertek, ftToDev);
    } else {
      add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
      if (receipt(w)) add(w, kDbankktg);
      setWhen(w, kDevertek, ftToDev);
      if (secondOn) {
        add(w, kSzdeviza), add(w, kSzdevsz), add(w, kSzdevert);
        readOnly(w, kDeviza);
        setWhen(w, kDevszorz, samePair(win));
      }
    }
  }
  add(w, kOsszeg);
  if (on("lKett")) add(w, kFokm);
  jobSpec(w);
  setValid(w, kCsekk, logicBlock([] {
                 return !rt::publics::exists("sbank") ||
                        util::logicalIfExists("KODELLEDIT", {rt::publics::get("sbank"), Value(false), Value(false)}, true);
               },
                                 "{||KodEllEdit(sbank,.F.,.F.)}"));
}

Value devToFtValid(BankWindow*) {
  return logicBlock([] { return BBDEVOSSZELL(kDevertek) && DFTSZAMOL(Value(true)); }, "{||BbDevOsszEll(24).and.DFtSzamol(.T.)}");
}

// B. Inside a statement.
void insideStatement(BankWindow& w) {
  BankWindow* win = &w;
  const std::string account = w.accountCurrency;
  const std::string invoice = w.settling.invoiceCurrency;
  const bool invoiceCurrency = !blank(invoice);
  const bool choiceA = w.cashFlow.currencyDocument, choiceB = w.cashFlow.otherCurrency;
  list(w, {kSorszam, kParner, kElo, kPcsekk, kFok, kKozlem});
  setValid(w, kParner, logicBlock([win] { return PARTELL(win->nJel, true); }, "{||PartEll(nJel,.T. )}"));
  if (invoiceCurrency) {
    if (rateModel2()) {
      add(w, kTelj);
      setWhen(w, kTelj, Value());
    }
    if (blank(account)) {
      currencyFromAmount(w, invoice);
      if (!masDev()) {
        add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
        readOnly(w, kDeviza);
      } else {
        w.put(kSzdeviza, Value(invoice));
        w.put(kSzdevert, w.at(kDevertek));
        add(w, kSzdeviza), add(w, kSzdevsz), add(w, kSzdevert), add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
        readOnly(w, kDeviza);
        setWhen(w, kDevszorz, samePair(win));
        add(w, kDbankktg), add(w, kDdbnkktg), add(w, kDkerelt);
      }
    } else if (textEquals(account, invoice) && textEquals(invoice, account)) {
      currencyFromAmount(w, invoice);
      add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
      editable(w, kTelj);
      readOnly(w, kDeviza);
      setWhen(w, kDevertek, logicBlock([] { return DFTDSZAMOL(Value(false)); }, "{||DFtDSzamol(.F.)}"));
      if (stockKept(w)) {
        setWhen(w, kDevszorz, stockRateWhen(win, false));
        setValid(w, kDevszorz, logicBlock([win] {
                   return (receipt(*win) ? num(*win, kDevszorz) > 0 : true) && DFTSZAMOL(Value(true));
                 }, "{||if(aGet[3]='+',aGet[25]>0,.T.).and.DFtSzamol(.T.)}"));
        if (const Value s = catalogueSpec(w, kOsszeg); s.isArray()) SETYESNOEDIT(s, Value());
      }
      if (receipt(w) && w.map.count > 25) add(w, kDbankktg);
    } else {
      currencyFromAmount(w, invoice);
      w.put(kSzdeviza, Value(account));
      if (masDev()) {
        add(w, kSzdeviza), add(w, kSzdevert), add(w, kSzdevsz), add(w, kDdbnkktg);
        setValid(w, kSzdevert, logicBlock([win] { return DEVVSZAM(Value(num(*win, kSzdevert) > 0)).logicalOr(false); },
                                          "{||DevVSzam(aGet[28]>0)}"));
        setWhen(w, kSzdevsz, logicBlock([] { return DEVVSZAM(Value(false)).logicalOr(false); }, "{||DevVSzam(.F.)}"));
        if (stockKept(w)) {
          if (receipt(w) || rt::upper(text(w, kKozlem)).starts_with("X")) {
            setWhen(w, kSzdevsz, logicBlock([] { return DEVVSZAM(Value(true)).logicalOr(false); }, "{||DevVSzam(.T.)}"));
          } else {
            setWhen(w, kSzdevsz, logicBlock([win] { stockRateInto29(*win); return false; },
                                            "{|aKeszlet|aKeszlet:=BBDevKeszl(aGet[12],nJel,nKeszlPos,1),GetSet(29,aKeszlet[3]),.F.}"));
            setValid(w, kDevertek, falseBlock());
          }
        }
      }
      add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
      editable(w, kTelj);
      readOnly(w, kDeviza);
      setWhen(w, kDevertek, logicBlock([] { return DFTDSZAMOL(Value(false)); }, "{||DFtDSzamol(.F.)}"));
    }
  } else if (!blank(account)) {
    w.put(kDeviza, Value(account));
    w.put(kDevertek, Value::number(0, 2));
    add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
    if (choiceB) {
      setWhen(w, kDevertek, logicBlock([] { return DDEVSZAMOL(Value(false)); }, "{||DDevSzamol(.F.)}"));
    } else {
      setWhen(w, kDevertek, trueBlock());
      setValid(w, kDevertek, devToFtValid(win));
      setWhen(w, kOsszeg, falseBlock());
    }
  }
  if (choiceA) {
    if (rateModel2() && BTDATNINCS(w.aFldVez)) add(w, kTelj);
    if (choiceB && w.map.count > 27) {
      if (!blank(account)) w.put(kSzdeviza, Value(account));
      add(w, kSzdeviza), add(w, kSzdevsz), add(w, kSzdevert);
      setWhen(w, kDevszorz, samePair(win));
    }
    add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
    editable(w, kDevertek);
    setValid(w, kDevertek, devToFtValid(win));
    readOnly(w, kOsszeg);
    setValid(w, kKozlem, logicBlock([] { return BBMEGJELL(); }, "{||BBMegjEll()}"));
    if (masDev()) add(w, kDbankktg), add(w, kDdbnkktg), add(w, kDkerelt);
  } else if (!blank(account) && rateModel2() && (stockKept(w) || rt::upper(text(w, kCsekk)).starts_with("KOMPEN"))) {
    if (BTDATNINCS(w.aFldVez)) add(w, kTelj);
    setWhen(w, kTelj, Value());
    setWhen(w, kDevszorz, logicBlock([] { return BSZSET(kDeviza, kDevszorz); }, "{||BSzSet(23,25)}"));
  }
  if (!w.lSzaml && !blank(account) && stockKept(w)) {
    add(w, kDevszorz);
    setWhen(w, kDevszorz, stockRateWhen(win, true));
    setValid(w, kDevszorz, stockRateValid(win));
    add(w, kDevertek);
    setWhen(w, kDevertek, trueBlock());
    setValid(w, kDevertek, devToFtValid(win));
    add(w, kOsszeg);
    setWhen(w, kOsszeg, falseBlock());
  } else {
    add(w, kOsszeg);
  }
  if (on("lKett")) add(w, kFokm);
  jobSpec(w);
  if (w.lSzaml) {
    w.nRo = num(w, kOsszeg);
    setValid(w, kOsszeg, logicBlock([win] { return bankOSSZELL(win->at(kOsszeg), Value::number(win->nRo)); }, "{||OsszEll(aGet[15],nRo)}"));
  }
  if (on("lKett")) {
    setValid(w, kFokm, catalogueSpec(w, kFokm).isArray() ? elem(catalogueSpec(w, kFokm), 3) : Value());
    setWhen(w, kFokm, logicBlock([win] { return win->lMasodKell; }, "{||lMasodKell}"));
  }
  if (rateModel2() && util::logicalIfExists("LVOGAP", {}, false)) {
    Value rebuilt = Value::array();
    bool hasDate = false;
    for (const Value& s : w.aFldVez.asArray()->items) {
      const int p = specPosition(s);
      if (p == kTelj) hasDate = true;
      if ((p == kSzdeviza || p == kDeviza) && !hasDate) {
        rebuilt.asArray()->items.push_back(Value::array({Value(kTelj), Value(), logicBlock([win] {
          const Value d = win->at(kTelj);
          return !d.isDate() || !(rt::clock::today() < d.asDate());
        }, "{||aGet[13]<=Date()}")}));
        hasDate = true;
      }
      if (p == kSzdevsz) setElem(s, 2, logicBlock([] { return BSZSET(kSzdeviza, kSzdevsz); }, "{||BSzSet(27,29)}"));
      if (p == kDevszorz) {
        setElem(s, 2, logicBlock([] { return BSZSET(kDeviza, kDevszorz); }, "{||BSzSet(23,25)}"));
        if (!blank(account) && stockKept(w) && text(w, kTipus).starts_with("-")) {
          setElem(s, 2, stockRateWhen(win, false));
          setElem(s, 3, stockRateValid(win));
        }
      }
      rebuilt.asArray()->items.push_back(s);
    }
    w.aFldVez = rebuilt;
  }
  if (w.aWin.isArray()) {
    const int shown = static_cast<int>(w.aFldVez.asArray()->size());
    w.aWin.asArray()->at(1) = Value(std::max(0, (23 - shown) / 2));
  }
}

bool linkedToInvoices(const BankWindow& w) {
  return util::logicalIfExists("VANBESZLA", {w.at(kSorszam)}, false) ||
         util::logicalIfExists("VANKISZLA", {w.at(kSorszam)}, false);
}

bool vogapField() { return util::logicalIfExists("LVOGAP", {}, false) && !firmBegins("DEMIGU"); }

Value keyBlock(std::function<Value()> fn, const std::string& text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }, text));
}

// The short form of a non-bank movement.
void existingNonBank(BankWindow& w) {
  BankWindow* win = &w;
  list(w, {kSorszam, kSzam, kDatum, kParner, kFok, kElfok, kKozlem, kOsszeg});
  if (on("lKett")) add(w, kFokm);
  jobSpec(w);
  w.nRo = num(w, kOsszeg);
  setValid(w, kOsszeg, logicBlock([win] { return bankOSSZELL(win->at(kOsszeg), Value::number(win->nRo)); }, "{||OsszEll(aGet[15],nRo)}"));
  w.lSzaml = linkedToInvoices(w);
  if (!rt::isEmpty(w.at(kDeviza))) add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
  if (vogapField()) add(w, kFaj);
  w.formMode = w.nJel;
  w.browseForm = w.nJel == 4;
}

// The statement `serial` is closed (KIVONAT field 8).
bool statementClosed(const Value& serial) {
  const Value kivonat = rt::publics::exists("kivonat") ? rt::publics::get("kivonat") : Value();
  if (!kivonat.isArray() || rt::isEmpty(serial) || serial.numberOr(0) <= 0) return false;
  return lookup::KODKIF(kivonat, serial, Value(8), Value(false)).logicalOr(false);
}

// The general form of every other kind.
void existingGeneral(BankWindow& w) {
  BankWindow* win = &w;
  list(w, {kSorszam, kKivonat, kTipus, kSzam, kDatum, kParner, kPcsekk, kFok, kJelol, kCsekk, kTelj, kKozlem, kOsszeg, kFizeth});
  if (on("lKett")) add(w, kFokm);
  jobSpec(w);
  const std::string account = w.accountCurrency;
  const bool currencyDoc = !rt::isEmpty(w.at(kDeviza)) && !blank(text(w, kDeviza)) ? true : !blank(account);
  if (currencyDoc) {
    for (const Value& spec : w.aFldVez.asArray()->items) readOnly(w, specPosition(spec));
    if (masDev() && !rt::isEmpty(w.at(kSzdevert))) {
      add(w, kSzdeviza), add(w, kSzdevsz), add(w, kSzdevert);
      readOnly(w, kDeviza);
      setWhen(w, kDevszorz, samePair(win));
      moveTop(w, 2);
    }
    add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
    if (w.map.count >= 26) add(w, kDbankktg);
    if (masDev() && w.map.count >= 30) {
      add(w, kDdbnkktg);
      w.nRDDBK = num(w, kDdbnkktg);
      add(w, kDkerelt);
    }
    if (rt::isEmpty(w.at(kDevertek)) || (!blank(account) && textEquals(text(w, kBank), account))) {
      setWhen(w, kDevertek, logicBlock([] { return FTDSZAMOL(Value(false)); }, "{||FtDSzamol(.F.)}"));
      readOnly(w, kDeviza);
      w.put(kBank, Value(account));
    }
    moveTop(w, 2);
  }
  if (w.nJel == 2) {
    w.lSzaml = linkedToInvoices(w);
    if (statementClosed(w.at(kKivonat))) {
      BBNEMVALT(2);
      w.refused = true;
      return;
    }
    if (!w.lSzaml) setValid(w, kParner, logicBlock([win] { return PARTELL(win->nJel, true); }, "{||PartEll(nJel,.T. )}"));
    w.loadedStatement = w.at(kKivonat);
    if (num(w, kKivonat) != 0) {
      const Value stored = w.at(kKivonat);
      setValid(w, kKivonat, logicBlock([win, stored] { return KIVELL(stored, win->at(kKivonat)); }, "{||KivEll(FieldGet(2 ),aGet[2 ])}"));
    } else {
      setValid(w, kCsekk, logicBlock([] {
                 return util::logicalIfExists("KODELLEDIT", {rt::publics::get("sbank"), Value(false), Value(false)}, true);
               }, "{||KodEllEdit(sbank ,.F. ,.F.  )}"));
    }
    if (w.nKeszlPos != 0 && !blank(account)) {
      if (!w.lSzaml) {
        setWhen(w, kDevertek, trueBlock());
        setValid(w, kDevertek, logicBlock([win] { return num(*win, kDevertek) > 0 && DFTDSZAMOL(Value(true)); },
                                          "{||aGet[24 ]>0.and.DFtDSzamol(.T.)}"));
      }
      setWhen(w, kDevszorz, logicBlock([win] {
                if (receipt(*win)) return true;
                const bool set = named("SETBBDEVKESZL", {win->at(kCsekk), Value(win->nJel), Value(win->nKeszlPos), Value(), Value(true)})
                                     .logicalOr(false);
                return set && DFTSZAMOL(Value(rt::upper(text(*win, kKozlem)).starts_with("X")));
              }, "{||if(aGet[3 ]='+',.T., SetBBDevKeszl(aGet[12 ],nJel,nKeszlPos,,.T.).and. DFtSzamol(Upper(aGet[14 ])='X'))}"));
      setValid(w, kDevszorz, logicBlock([win] {
                 return (receipt(*win) ? num(*win, kDevszorz) > 0 : true) && DFTSZAMOL(Value(true));
               }, "{||if(aGet[3 ]='+',aGet[25 ]>0,.T.).and.DFtSzamol(.T.)}"));
      if (const Value s = catalogueSpec(w, kOsszeg); s.isArray() && s.asArray()->size() >= 7) setElem(s, 7, Value());
      setWhen(w, kDeviza, falseBlock());
    }
  }
  if (currencyDoc) {
    w.formMode = w.nJel == 5 ? 2 : w.nJel;
  } else {
    w.formMode = std::min(w.nJel, 4);
    if (w.nJel != 4) w.keyHelp = ",PgDn:Jóváhagyás";
  }
  // Function keys (F2 to F10 were saved before the layout).
  if (w.nJel == 4) {
    SETKEY_R(-4, keyBlock([] {
      const Value b = rt::publics::exists("bankbiz") ? rt::publics::get("bankbiz") : Value();
      table::WorkArea* a = table::workAreas().currentArea();
      return util::callOrSay("BSZAMLA", {a ? a->fieldGet(1) : Value()}, "A kapcsolódó számlák");
    }, "{||Bszamla(FieldGet(1))}"));
    w.keyHelp += std::string(",F5:") + util::pick3("Kapcsolódó számlák", "Verbindete Rechnungen", "Connected invoices");
    if (VOLTPROC(Value("VBIZDISP"))) {
      SETKEY_R(-1, keyBlock([] {
        table::WorkArea* a = table::workAreas().currentArea();
        Value currency;
        if (on("DEVIZAS") && a && a->fieldCount() >= 23) {
          const Value f = a->fieldGet(23);
          if (!rt::isEmpty(f) && f.stringOr("") != "HUF") currency = f;
        }
        return util::callOrSay("TSZLAKERES", {Value("B"), Value(), Value(), currency}, "Az összerendelés");
      }, "{||TSzlaKeres('B',,,...)}"));
      w.keyHelp += std::string(",F2:") + util::pick3("Összerendelés", "Verbinden", "Connect");
    }
  }
  if (currencyDoc && w.nJel == 2) {
    SETKEY_R(-3, keyBlock([] { return BFTEDIT(), Value(); }, "{||BFtEdit()}"));
    w.keyHelp += std::string(",F4:") + util::pick3("Kerekítés korrekció", "Rundungskorrektion", "Rounding correction");
  }
  if (!rt::isEmpty(w.transferList)) {
    list(w, {kSorszam, kTipus, kParner, kPcsekk, kDatum, kSzam, kCsekk, kKozlem, kOsszeg, kFizeth});
    readOnly(w, kTipus);
    setWhen(w, kParner, logicBlock([win] { return !win->lSzaml; }, "{||!lSzaml}"));
    for (int p : {kPcsekk, kDatum}) {
      setWhen(w, p, Value());
      if (const Value s = catalogueSpec(w, p); s.isArray() && s.asArray()->size() >= 7 && !rt::isEmpty(elem(s, 7))) setElem(s, 7, Value());
    }
    setWhen(w, kOsszeg, logicBlock([win] { return !win->lSzaml; }, "{||!lSzaml}"));
    if (currencyDoc) {
      add(w, kDeviza), add(w, kDevszorz), add(w, kDevertek);
      readOnly(w, kDeviza);
    }
    if (vogapField()) add(w, kFaj);
  }
  w.title = w.title + LMG(std::min(w.nJel, 4), Value(true));
  w.browseForm = true;
}

}  // namespace

void buildExistingLayout(BankWindow& w) {
  w.aFldVez = Value::array();
  w.title = [&] {
    const Value d = rt::publics::exists("bbiztip") ? rt::publics::get("bbiztip") : Value();
    const std::string name = d.isArray() ? std::string(rt::alltrim(lookup::KODKIF(d, w.at(kTipus), Value(2), Value(false)).stringOr(""))) : "";
    return name + " ";
  }();
  w.keyHelp.clear();
  if (nonBank(text(w, kTipus))) existingNonBank(w);
  else existingGeneral(w);
}

void buildNewDocumentLayout(BankWindow& w) {
  w.aFldVez = Value::array();
  if (w.where.stringOr("") == "S") outsideStatement(w);
  else insideStatement(w);
}

}  // namespace vab::finance::bank
