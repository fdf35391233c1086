#include "sales/invoice_print/payable.h"

#include <cctype>
#include <cmath>
#include <span>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/totals.h"
#include "sales/invoice_print/copy_captions.h"
#include "sales/variants/doc_helpers.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/words.h"
#include "sales/helpers/document_small.h"

namespace vab::sales {

using rt::Value;

namespace {

const char* const kCredit = "Jóváírás";

bool sameAmount(const Value& stored, double x) { return rt::roundHalfAway(stored.numberOr(0) - x, 6) == 0; }

double row() { return R_P_ROW().numberOr(0); }
double kPos() { return util::varValue("K_POS").numberOr(0); }
std::string fitted(double x) {
  return SZAMLENELL(Value(rt::transform(Value::number(x), "999,999,999.99")), Value(11), Value(true), Value(true));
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

bool deductAdvances(PrintJob& job, AdvanceDeduction& out) {
  if (!rt::functionExists("ELOSZBONT")) {
    util::callOrSay("ELOSZBONT", {}, "Az előlegszámlák levonása");
    return false;
  }
  auto& areas = table::workAreas();
  if (job.nFejArea > 0) areas.select(job.nFejArea);
  table::WorkArea* h = areas.currentArea();
  if (!h) return false;
  const uint32_t rec = h->recNo();
  const int numberPos = h->fieldPos("SZAMLSZAM");
  const size_t length = numberPos > 0 ? h->fieldGet(numberPos).stringOr("").size() : 10;
  const std::string reference = util::callIfExists("ELOSZSZAM").stringOr("");
  const auto complete = [](const std::string& n) {
    const Value v = util::callIfExists("SZSZAMKIEG", {Value(n)});
    return v.isString() ? v.asString() : n;
  };
  // The job's rate sums as the routine takes them: {percent, slot, code} per rate.
  std::vector<Value> rates, nets, vats;
  for (size_t i = 0; i < job.aAfaKulcs.size(); ++i) {
    rates.push_back(Value::array({Value::number(ratePercent(job.aAfaKulcs[i])), Value(static_cast<int>(i + 1)), Value(job.aAfaKulcs[i])}));
    nets.push_back(Value::number(i < job.aAfaNetto.size() ? job.aAfaNetto[i] : 0));
    vats.push_back(Value::number(i < job.aAfaAdo.size() ? job.aAfaAdo[i] : 0));
  }
  Value aAfaAdo = Value::array(vats), aAfaNetto = Value::array(nets), aAfaKulcs = Value::array(rates);
  Value sign;  // empty: 1
  for (const std::string& number : advanceNumbers(reference, length, complete)) {
    areas.select(job.nFejArea);
    // A credited advance counts against the invoice.
    if (h->seek(Value(number)) && std::string(rt::alltrim(h->fieldGet(7).stringOr(""))).starts_with("Jóvá")) sign = Value(-1);
    std::vector<Value> args{Value(number), aAfaAdo, aAfaNetto, aAfaKulcs, out.aElAfa, out.aElNetto, out.aElKulcs, sign};
    rt::callFunction("ELOSZBONT", rt::Args(std::span<Value>(args)));
    aAfaAdo = args[1];
    aAfaNetto = args[2];
    out.aElAfa = args[4];
    out.aElNetto = args[5];
    out.aElKulcs = args[6];
  }
  areas.select(job.nFejArea);
  h->goTo(rec);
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
  const double amount = rt::roundHalfAway(job.Ossz - job.nEloleg, 9);
  const std::string boldOn = PR_V(5);
  PRINTCODES(boldOn);
  R_SAY(row() + k, kPos() + job.nCimPos, Value("A számla végösszege :"));
  R_SAY(row(), kPos() + job.nErtPos + 19, Value(fitted(amount)));
  const std::string boldOff = PR_V(6);
  if (!boldOff.empty()) PRINTCODES(boldOff);
  if (double payable = 0; cashPayable(job, amount, payable)) {
    R_SAY(row() + k, kPos() + job.nCimPos, Value("Fizetendő :"));
    R_SAY(row(), kPos() + job.nErtPos + 19, Value(fitted(payable)));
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
  const Value rate = h->fieldGet(20);
  const std::string currency(rt::alltrim(SZFDEVNEM().stringOr("")));
  R_SAY(row() + 2, kPos() + 8,
        Value("( " + std::string(rt::alltrim(rt::transform(rate, "999.99999"))) + " HUF/" + currency + " )"));
  const double forintGross = rt::roundHalfAway(job.Ossz * rate.numberOr(0), prices::defaultCurrencyDecimals());
  R_SAY(row() + 2, kPos() + 3, Value("azaz "));
  util::callOrSay("ARSZOVEG", {Value(BETUVEL(forintGross))}, "Az összeg betűvel");
}

void writeBackPayable(PrintJob& job) {
  auto& areas = table::workAreas();
  if (job.nFejArea > 0) areas.select(job.nFejArea);
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  const bool fields21 = h->fieldCount() >= 21;

  // What the header should hold after this print.
  const bool credit = job.lHelyes && job.Ossz < 0;
  const int d = prices::defaultCurrencyDecimals();
  const double rate = fields21 ? h->fieldGet(20).numberOr(0) : 0;
  double forintTotal = std::abs(job.Ossz);
  bool foreignValue = false;
  if (job.lForint) {
    job.nFizetendo = std::abs(rt::roundHalfAway(job.Ossz - job.nEloleg, 9));
  } else {
    const double forintGross = rt::roundHalfAway(job.Ossz * rate, d);
    forintTotal = std::abs(forintGross);
    foreignValue = fields21 && DEVIZAS(std::string(rt::alltrim(h->fieldGet(19).stringOr(""))));
    // The advance is held in the document's currency: in forints at the invoice's rate.
    job.nFizetendo = std::abs(rt::roundHalfAway(forintGross - rt::roundHalfAway(job.nEloleg * rate, d), 9));
  }
  const bool lines = job.nTetelSzam > 0;

  // A counted official copy or a reported invoice keeps its header as it was printed.
  const int pld = h->fieldPos("SZLAPLD");
  const bool fixed = (pld > 0 && h->fieldGet(pld).numberOr(0) > 0) || invoiceReported();
  if (fixed) {
    const bool differs = (credit && !rt::alltrim(h->fieldGet(7).stringOr("")).starts_with(kCredit)) ||
                         (lines && h->fieldCount() >= 12 && !sameAmount(h->fieldGet(12), forintTotal)) ||
                         (lines && foreignValue && !sameAmount(h->fieldGet(21), std::abs(job.Ossz)));
    if (differs)
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A nyomtatott végösszeg eltér a számla korábban nyomtatott "
                                                                  "összegétől; a számla fejét ez a nyomtatás nem módosítja.")});
  } else {
    if (credit) FIELDPUT_R(7, Value(kCredit));
    if (lines) {
      if (foreignValue) FIELDPUT_R(21, Value::number(std::abs(job.Ossz)));
      FIELDPUT_R(12, Value::number(forintTotal));
    }
  }
  DB_IO(rt::publics::get("szlafej"), DBIO_COMMIT);
  areas.select(job.nFejArea);
}

}  // namespace vab::sales
