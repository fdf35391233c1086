#include "sales/invoice_print/payable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/total_lines.h"
#include "sales/invoice_print/totals.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/variants/doc_helpers.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/words.h"
#include "sales/helpers/document_small.h"

namespace vab::sales {

using rt::Value;

namespace {

const char* const kCredit = "Jóváírás";

using namespace totline;

bool sameAmount(const Value& stored, double x) { return rt::money::same(stored.numberOr(0), x); }
// A VAT percent as the captions show it: two characters.
std::string percent(double p) { return rt::str(p, 2); }

std::string currencyOf() { return std::string(rt::alltrim(SZFDEVNEM().stringOr(""))); }
// The amount in words: a domestic document's in forints whatever its currency field says, a
// foreign one's in its currency; the sign is not said (a credit's words are those of its amount).
std::string inWords(const PrintJob& job, double amount) {
  const std::string currency = job.lForint ? std::string() : currencyOf();
  return BETUVEL(std::abs(amount), currency.empty() ? Value() : Value(currency));
}

// The advance slots as {percent, slot}, with the slot's net and VAT.
struct AdvanceSlot {
  double percent = 0;
  double net = 0, vat = 0;
};
std::vector<AdvanceSlot> slotsOf(const AdvanceDeduction& d) {
  std::vector<AdvanceSlot> out;
  if (!d.aElKulcs.isArray()) return out;
  const auto item = [](const Value& a, size_t i) {
    return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1].numberOr(0) : 0.0;
  };
  for (const Value& e : d.aElKulcs.asArray()->items) {
    if (!e.isArray() || e.asArray()->size() < 2) continue;
    const auto slot = static_cast<size_t>(e.asArray()->items[1].numberOr(0));
    out.push_back({e.asArray()->items[0].numberOr(0), item(d.aElNetto, slot), item(d.aElAfa, slot)});
  }
  return out;
}

// Line-VAT modes 0 and 1: what the advances paid, then what is left to pay, in one column.
void advanceSingleColumn(PrintJob& job, const std::vector<AdvanceSlot>& slots, double eNetto, std::string& words) {
  say(row() + 2, job.nCimPos, "Előszámlával fizetve net.:");
  sayAmountBold(row(), job.nErtPos, pic(-eNetto));
  std::vector<AdvanceSlot> byRate = slots;
  std::stable_sort(byRate.begin(), byRate.end(), [](const AdvanceSlot& a, const AdvanceSlot& b) { return a.percent < b.percent; });
  for (const AdvanceSlot& s : byRate) {
    say(row() + 1, job.nCimPos, "Ált. forgalmi adó (" + percent(s.percent) + " %) :");
    sayAmount(row(), job.nErtPos, pic(-s.vat));
  }
  say(row() + 1, job.nCimPos, "Előszámlával fizetve bru.:");
  sayAmountBold(row(), job.nErtPos, pic(-job.nEloleg));
  if (job.lGrafic) {
    RVONAL(Value(1), 41, row() + 1, Value::number(kPos() + job.nCimPos));
    R_SAY(row() + 1, 0, Value(" "));
  } else {
    R_SAY(row() + 1, kPos() + job.nCimPos, Value(rt::replicate("─", 41)));
  }
  say(row() + 2, job.nCimPos, "Fizetendő netto          :");
  sayAmountBold(row(), job.nErtPos, pic(rt::money::sub(job.nNetto, eNetto)));

  job.nNetto = 0;
  job.nAfaOssz = 0;
  const size_t n = std::min({job.aAfaKulcs.size(), job.aAfaNetto.size(), job.aAfaAdo.size()});
  if (n > 1) {
    for (size_t i = 0; i < n; ++i) {
      const std::string p = percent(ratePercent(job.aAfaKulcs[i]));
      say(row() + 1, 42, p + " % " + "adóalap :");
      sayAmount(row(), 60, pic(job.aAfaNetto[i]));
      job.nNetto = rt::money::add(job.nNetto, job.aAfaNetto[i]);
      if (rt::money::compare(std::abs(job.aAfaAdo[i]), 0.01) > 0) {
        say(row() + 1, 42, "Forgalmi adó " + p + " % :");
        sayAmount(row(), job.nErtPos, pic(job.aAfaAdo[i]));
        job.nAfaOssz = rt::money::add(job.nAfaOssz, job.aAfaAdo[i]);
      }
    }
  } else if (n == 1) {
    say(row() + 1, job.nCimPos, "Ált. forgalmi adó (" + percent(ratePercent(job.aAfaKulcs[0])) + " %) :");
    sayAmount(row(), job.nErtPos, pic(job.aAfaAdo[0]));
    job.nNetto = job.aAfaNetto[0];
    job.nAfaOssz = job.aAfaAdo[0];
  }
  job.nEloleg = rt::money::sub(job.Ossz, rt::money::add(job.nNetto, job.nAfaOssz));
  say(row() + 1, job.nCimPos, "Fizetendő brutto         :");
  sayAmountBold(row(), job.nErtPos, pic(rt::money::sub(job.Ossz, job.nEloleg)));
  words = inWords(job, rt::money::sub(job.Ossz, job.nEloleg));
}

// Line-VAT modes 2 and 3: net, VAT and gross of what the advances paid and of what is left.
void advanceThreeColumns(PrintJob& job, const std::vector<AdvanceSlot>& slots, double eNetto, std::string& words) {
  const auto amounts = [&](double net, double vat) { threeColumns(row(), job.nErtPos - 11, 11, net, vat, rt::money::add(net, vat)); };
  const std::string reference(rt::alltrim(rt::substr(util::callIfExists("ELOSZSZAM").stringOr(""), 3)));
  say(row() + 2, job.nCimPos, "Előszámlával fizetve (" + reference + " sz.)");
  for (const AdvanceSlot& s : slots) {
    say(row() + 1, job.nCimPos, percent(s.percent) + " % ÁFA :");
    amounts(s.net, s.vat);
    job.nElAfaOssz = rt::money::add(job.nElAfaOssz, s.vat);
  }
  say(row() + 1, job.nCimPos, "Összesen :");
  amounts(eNetto, job.nElAfaOssz);
  sayBold(row() + 2, job.nCimPos, "Fizetendő");
  const size_t n = std::min({job.aAfaKulcs.size(), job.aAfaNetto.size(), job.aAfaAdo.size()});
  if (n > 0) {
    job.nNetto = 0;
    job.nAfaOssz = 0;
    for (size_t i = 0; i < n; ++i) {
      say(row() + 1, job.nCimPos, rateCaption(job, i));
      amounts(job.aAfaNetto[i], job.aAfaAdo[i]);
      job.nNetto = rt::money::add(job.nNetto, job.aAfaNetto[i]);
      job.nAfaOssz = rt::money::add(job.nAfaOssz, job.aAfaAdo[i]);
    }
  }
  const std::string boldOn = PR_V(5);
  PRINTCODES(boldOn);
  say(row() + 1, job.nCimPos, "Összesen :");
  amounts(job.nNetto, job.nAfaOssz);
  const std::string boldOff = PR_V(6);
  if (!boldOff.empty()) PRINTCODES(boldOff);
  job.nEloleg = rt::money::sub(job.Ossz, rt::money::add(job.nNetto, job.nAfaOssz));
  words = inWords(job, rt::money::sub(job.Ossz, job.nEloleg));
}

// The export texts of the RIZEVAZIT installation in place of the amount in words.
void exportTexts(PrintJob& job) {
  if (row() > 55) printPageHeader(job);
  if (!job.lSzall) {
    const std::string base(rt::alltrim(SZAMLENELL(Value(pic(job.Ossz)), Value(14), Value(), Value(false))));
    const std::string currency = currencyOf();
    say(row() + 2, 0, "Adó mértéke : adómentes értékesítés. Adóalap :  " + base + " " + (currency.empty() ? "HUF" : currency));
  } else {
    R_SAY(row() + 1, kPos(), Value(" "));
  }
  const auto kg = [](double x) { return std::string(rt::alltrim(rt::transform(Value::number(x), "999,999"))); };
  // The terms are user settings: the packing weight (50 kg) and the days of payment (30).
  const auto setting = [](const char* name, double fallback) {
    Value v;
    return rt::findVar(name, v) && v.isNumeric() ? v.asNumber() : fallback;
  };
  const double packing = setting("SMExpTaraKg", 50);
  const std::string days = std::to_string(static_cast<long long>(setting("SMExpFizNap", 30)));
  // The gross weight: the net weight and the packing.
  say(row() + 1, 0, "Összes nettó súly - Gesamtgewicht: " + kg(job.nOsszSuly) + " kg.  Összes bruttó súly: " +
                        kg(job.nOsszSuly + packing) + " kg.");
  say(row() + 1, 0, "Lieferung: Ab Werk               Szállítás: a gyártól");
  say(row() + 1, 0, "Zahlung  : " + days + " Tage nettó         Fizetés  : " + days + " nap nettó");
}

}  // namespace

std::vector<std::string> advanceNumbers(const std::string& reference, size_t length,
                                        const std::function<std::string(const std::string&)>& complete) {
  std::vector<std::string> out;
  const std::string ref(rt::rtrim(reference));
  if (length == 0 || ref.size() <= 2) return out;
  auto part = [&](size_t from, size_t n) { return from < ref.size() ? ref.substr(from, n) : std::string(); };
  std::string number = rt::padr(part(2, length), length);
  const auto digit = [&](const std::string& n) { return n.size() >= length && std::isdigit(static_cast<unsigned char>(n[length - 1])); };
  const size_t cut = digit(number) ? length : length - 1;
  std::string rest = part(2 + cut, std::string::npos);
  for (;;) {
    number = rt::padr(number, length);
    if (rt::val(number).value > 10000000) {
      if (!digit(number)) number[length - 1] = ' ';
      out.push_back(number);
    }
    if (rest.empty()) break;
    number = complete(rest.substr(1, length));
    rest = rest.size() > 1 + cut ? rest.substr(1 + cut) : std::string();
  }
  return out;
}

bool splitAdvances(int headerArea, Value& vats, Value& nets, const Value& rates, AdvanceDeduction& out, bool ownSign) {
  if (!rt::functionExists("ELOSZBONT")) {
    util::callOrSay("ELOSZBONT", {}, "Az előlegszámlák levonása");
    return false;
  }
  auto& areas = table::workAreas();
  if (headerArea > 0) areas.select(headerArea);
  table::WorkArea* h = areas.currentArea();
  if (!h) return false;
  headerArea = areas.current();
  const uint32_t rec = h->recNo();
  const int numberPos = h->fieldPos("SZAMLSZAM");
  const size_t length = numberPos > 0 ? static_cast<size_t>(h->fieldDef(numberPos).len) : 10;
  const std::string reference = util::callIfExists("ELOSZSZAM").stringOr("");
  areas.select(headerArea);
  // Later numbers are completed beside the document's own number, before any look-up moves it.
  const auto complete = [](const std::string& n) {
    const Value v = util::callIfExists("SZSZAMKIEG", {Value(n)});
    return v.isString() ? v.asString() : n;
  };
  const std::vector<std::string> numbers = advanceNumbers(reference, length, complete);
  const Value invoices = rt::publics::get("szlafej");
  Value sign;  // empty: 1
  for (const std::string& number : numbers) {
    areas.select(headerArea);
    // An advance is an invoice: found among the invoice headers by its number, in their number
    // order, whatever order the document's table stands in.
    const bool credited = TableDesc::isDescriptor(invoices) &&
                          std::string(rt::alltrim(lookup::KODKIF(invoices, Value(number), Value(7), Value(false)).stringOr("")))
                              .starts_with("Jóvá");
    if (ownSign) sign = credited ? Value(-1) : Value();
    else if (credited) sign = Value(-1);
    areas.select(headerArea);
    std::vector<Value> args{Value(number), vats, nets, rates, out.aElAfa, out.aElNetto, out.aElKulcs, sign};
    rt::callFunction("ELOSZBONT", rt::Args(std::span<Value>(args)));
    vats = args[1];
    nets = args[2];
    out.aElAfa = args[4];
    out.aElNetto = args[5];
    out.aElKulcs = args[6];
  }
  areas.select(headerArea);
  h->goTo(rec);
  return true;
}

bool deductAdvances(PrintJob& job, AdvanceDeduction& out) {
  // The job's rate sums as the routine takes them: {percent, slot, code} per rate.
  std::vector<Value> rates, nets, vats;
  for (size_t i = 0; i < job.aAfaKulcs.size(); ++i) {
    rates.push_back(Value::array({Value::number(ratePercent(job.aAfaKulcs[i])), Value(static_cast<int>(i + 1)), Value(job.aAfaKulcs[i])}));
    nets.push_back(Value::number(i < job.aAfaNetto.size() ? job.aAfaNetto[i] : 0));
    vats.push_back(Value::number(i < job.aAfaAdo.size() ? job.aAfaAdo[i] : 0));
  }
  Value aAfaAdo = Value::array(vats), aAfaNetto = Value::array(nets), aAfaKulcs = Value::array(rates);
  if (!splitAdvances(job.nFejArea, aAfaAdo, aAfaNetto, aAfaKulcs, out, false)) return false;
  // The remaining amounts per rate.
  for (size_t i = 0; i < job.aAfaKulcs.size(); ++i) {
    if (aAfaNetto.isArray() && i < aAfaNetto.asArray()->size() && i < job.aAfaNetto.size())
      job.aAfaNetto[i] = aAfaNetto.asArray()->items[i].numberOr(job.aAfaNetto[i]);
    if (aAfaAdo.isArray() && i < aAfaAdo.asArray()->size() && i < job.aAfaAdo.size())
      job.aAfaAdo[i] = aAfaAdo.asArray()->items[i].numberOr(job.aAfaAdo[i]);
  }
  return true;
}

void printFinalAmount(PrintJob& job) {
  if (job.nTetAfa != 2 || variantOn("RIZEVAZIT") || job.lProforma) return;
  const int k = job.nEloleg == 0 ? 2 : 1;
  const double amount = rt::money::sub(job.Ossz, job.nEloleg);
  const std::string boldOn = PR_V(5);
  PRINTCODES(boldOn);
  R_SAY(row() + k, kPos() + job.nCimPos, Value("A számla végösszege :"));
  sayAmount(row(), job.nErtPos + 19, fitted(amount, 11), 11);
  const std::string boldOff = PR_V(6);
  if (!boldOff.empty()) PRINTCODES(boldOff);
  if (double payable = 0; cashPayable(job, amount, payable)) {
    R_SAY(row() + k, kPos() + job.nCimPos, Value("Fizetendő :"));
    sayAmount(row(), job.nErtPos + 19, fitted(payable, 11), 11);
  }
}

void printInWords(const PrintJob& job, const std::string& words) {
  if (job.lProforma) return;
  R_SAY(row() + 2, kPos() + 3, Value("azaz "));
  util::callOrSay("ARSZOVEG", {Value(words)}, "Az összeg betűvel");
}

void printForeignRate(const PrintJob& job) {
  if (job.lForint || job.lSula || variantOn("RIZEVAZIT")) return;
  table::WorkArea* h = job.nFejArea > 0 ? table::workAreas().area(job.nFejArea) : nullptr;
  if (!h || h->fieldCount() < 20) return;
  const double rate = h->fieldGet(20).numberOr(0);
  const std::string currency(rt::alltrim(SZFDEVNEM().stringOr("")));
  printForeignRate(rate, currency, rt::roundHalfAway(rt::money::times(job.Ossz, rate), prices::defaultCurrencyDecimals()));
}

void printForeignRate(double rate, const std::string& currency, double forintTotal) {
  R_SAY(row() + 2, kPos() + 8,
        Value("( " + std::string(rt::alltrim(rt::transform(Value::number(rate), "999.99999"))) + " HUF/" + currency + " )"));
  R_SAY(row() + 2, kPos() + 3, Value("azaz "));
  util::callOrSay("ARSZOVEG", {Value(BETUVEL(std::abs(forintTotal)))}, "Az összeg betűvel");
}

void writeBackPayable(PrintJob& job) {
  table::WorkArea* h = job.nFejArea > 0 ? table::workAreas().area(job.nFejArea) : table::workAreas().currentArea();
  if (!h) return;
  PrintedTotals t;
  t.total = job.Ossz;
  t.forint = job.lForint;
  t.rate = h->fieldCount() >= 21 ? h->fieldGet(20).numberOr(0) : 0;
  t.forintTotal = job.lForint ? job.Ossz : rt::roundHalfAway(rt::money::times(job.Ossz, t.rate), prices::defaultCurrencyDecimals());
  t.advance = job.nEloleg;
  t.credit = job.lHelyes && job.Ossz < 0;
  t.lines = job.nTetelSzam > 0;
  job.nFizetendo = writeBackTotals(job.nFejArea, t);
}

double writeBackTotals(int headerArea, const PrintedTotals& t) {
  const int d = prices::defaultCurrencyDecimals();
  // The advance is held in the document's currency: in forints at the document's rate.
  const double payable = t.forint ? std::abs(rt::money::sub(t.total, t.advance))
                                  : std::abs(rt::money::sub(t.forintTotal, rt::roundHalfAway(t.advance * t.rate, d)));
  auto& areas = table::workAreas();
  if (headerArea > 0) areas.select(headerArea);
  table::WorkArea* h = areas.currentArea();
  if (!h) return payable;
  const bool fields21 = h->fieldCount() >= 21;
  const double forintTotal = std::abs(t.forintTotal);
  const bool foreignValue = !t.forint && fields21 && DEVIZAS(std::string(rt::alltrim(h->fieldGet(19).stringOr(""))));

  // A counted official copy or a reported invoice keeps its header as it was printed.
  const int pld = h->fieldPos("SZLAPLD");
  const bool fixed = (pld > 0 && h->fieldGet(pld).numberOr(0) > 0) || invoiceReported();
  bool written = true;
  if (fixed) {
    const bool differs = (t.credit && !rt::alltrim(h->fieldGet(7).stringOr("")).starts_with(kCredit)) ||
                         (t.lines && h->fieldCount() >= 12 && !sameAmount(h->fieldGet(12), forintTotal)) ||
                         (t.lines && foreignValue && !sameAmount(h->fieldGet(21), std::abs(t.total)));
    if (differs)
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A nyomtatott végösszeg eltér a számla korábban nyomtatott "
                                                                  "összegétől; a számla fejét ez a nyomtatás nem módosítja.")});
  } else {
    if (t.credit) written = FIELDPUT_R(7, Value(kCredit)) && written;
    if (t.lines) {
      if (foreignValue) written = FIELDPUT_R(21, Value::number(std::abs(t.total))) && written;
      written = FIELDPUT_R(12, Value::number(forintTotal)) && written;
    }
  }
  DB_IO(Value(h->number()), DBIO_COMMIT);
  // The lock was refused after the table layer's tries and question; the trace says what.
  if (!written)
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A nyomtatott összegeket nem sikerült a számla fejébe írni: "
                                                                "a rekordot más használja.|A meg nem történt írást az "
                                                                "XF*.LOG naplóállomány őrzi.")});
  if (headerArea > 0) areas.select(headerArea);
  return payable;
}

void SZFIZNYOM(PrintJob& job) {
  auto& areas = table::workAreas();
  if (job.nFejArea > 0) areas.select(job.nFejArea);
  const bool rizev = variantOn("RIZEVAZIT");
  std::string words = inWords(job, job.Ossz);

  if (job.nEloleg > 0) {
    AdvanceDeduction d;
    if (deductAdvances(job, d)) {
      const std::vector<AdvanceSlot> slots = slotsOf(d);
      double eNetto = 0;
      for (const AdvanceSlot& s : slots) eNetto = rt::money::add(eNetto, s.net);
      if (job.nTetAfa < 2) advanceSingleColumn(job, slots, eNetto, words);
      else advanceThreeColumns(job, slots, eNetto, words);
    }
  }
  if (job.lSuru) {
    leaveCompressed(job);
    job.nCimPos -= 19;
    job.nErtPos -= 35;
  }
  printFinalAmount(job);
  if (job.lSuru) leaveCompressed(job);

  if (rizev) exportTexts(job);
  else printInWords(job, words);

  writeBackPayable(job);
  printForeignRate(job);
  if (job.nFejArea > 0) areas.select(job.nFejArea);
}

VAB_REGISTER(sales_invoice_print_payable) {
  rt::registerFunction(kPayableStage, [](rt::Args a) {
    if (PrintJob* job = printJobOf(a[1])) SZFIZNYOM(*job);
    return Value();
  }, 1, 1);
}

}  // namespace vab::sales
