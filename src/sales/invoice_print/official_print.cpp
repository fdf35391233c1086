#include "sales/invoice_print/official_print.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/partners/country.h"
#include "platform/rt/memvar.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/invoice_print/print_language.h"
#include "sales/online/reporting_rules.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

constexpr double kRoadFreightNet = 5000000;  // net total from which the road-freight declaration is due

std::mutex gMutex;
std::optional<bool> gNoTest;

Value field(table::WorkArea& h, int pos) { return pos >= 1 && pos <= h.fieldCount() ? h.fieldGet(pos) : Value(); }
using rt::text;

// The payer's country code and tax number from the partner table ("" for an unknown payer).
struct Payer {
  std::string country, taxNumber;
};
Payer payerOf(const Value& code) {
  Payer p;
  const Value partner = util::varValue("partner");
  if (!TableDesc::isDescriptor(partner) || rt::isEmpty(code)) return p;
  const int taxPos = ADOSZPOS();
  std::vector<Value> positions{Value(partners::ORSZPOS())};
  if (taxPos > 0) positions.emplace_back(taxPos);
  const Value got = lookup::KODKIF(partner, code, Value::array(std::move(positions)), Value(false));
  if (!got.isArray()) return p;
  const auto& items = got.asArray()->items;
  if (!items.empty()) p.country = text(items[0]);
  if (items.size() > 1) p.taxNumber = text(items[1]);
  return p;
}

// SZLAOSSZR(number, flags...): a total of the invoice, the header selected again afterwards.
double invoiceTotal(int headerArea, const Value& number, std::vector<Value> flags) {
  flags.insert(flags.begin(), number);
  const double v = util::callIfExists("SZLAOSSZR", std::move(flags)).numberOr(0);
  table::workAreas().select(headerArea);
  return v;
}

}  // namespace

bool NINCSPROBA() {
  {
    std::lock_guard lock(gMutex);
    if (gNoTest) return *gNoTest;
  }
  const bool on = !FILEPATH("SZPPROBN.TXT").empty();
  std::lock_guard lock(gMutex);
  if (!gNoTest) gNoTest = on;
  return *gNoTest;
}

int SZLANYTIP(Value& pldPos, const Value& noBox, Value* pdf) {
  VAB_PROC("SZLANYTIP");
  auto& areas = table::workAreas();
  const int headerArea = areas.current();
  table::WorkArea* h = areas.currentArea();
  const int pos = h ? h->fieldPos("SZLAPLD") : 0;
  pldPos = Value(pos);
  if (pos == 0) return 1;
  if (h->deleted()) return 2;
  auto back = [&] {
    areas.select(headerArea);
    return areas.area(headerArea);
  };

  // Whether the invoice's VAT is due for reporting, by the rule in force on the invoice date.
  const Value number = field(*h, 1);
  const Value payerCode = field(*h, 6);
  const Value invoiceDate = field(*h, 3);
  const Value performance = field(*h, 2);
  const Payer payer = payerOf(payerCode);
  h = back();
  const bool domestic = partners::domesticCountry(payer.country);
  const bool taxEmpty = rt::alltrim(payer.taxNumber).empty();
  const online::ReportingRule& rule = online::reportingRuleAt(invoiceDate.isDate() ? invoiceDate.asDate() : rt::Date());
  std::optional<double> net;
  double vat = 0;
  const auto vatContent = [&] {
    if (!net) {
      const double gross = invoiceTotal(headerArea, number, {Value(false), Value(), Value(true), Value(true)});
      net = invoiceTotal(headerArea, number, {Value(true), Value(true), Value(), Value(true)});
      vat = gross - *net;
    }
    return vat;
  };
  const rt::Date performed = performance.isDate() ? performance.asDate() : rt::Date();
  const double total = field(*h, 12).numberOr(0);
  const bool vatDue = online::vatDueForReporting(rule, performed, total, domestic, vatContent);
  // A domestic payer without a tax number is asked about (a private person, or a firm whose
  // number is missing) where the buyer's tax number has been due on the invoice since 2018: the
  // first rule's thresholds, whatever the rule of the day reports.
  const bool askPayer = online::vatDueForReporting(online::reportingRuleAt(rt::Date()), performed, total, domestic, vatContent);
  h = back();
  bool noTaxMark = askPayer && taxEmpty;

  // An invoice that is reported goes through its data check and submission before its first
  // official print; refused, it can only be test-printed.
  const bool neverPrinted = rt::isEmpty(field(*h, pos));
  bool toRegister = false;
  if (neverPrinted && online::payerReported(rule, domestic, payer.taxNumber)) {
    const Value start = util::callIfExists("ONLSZLADAT");
    h = back();
    const bool started = start.isDate() && !start.asDate().empty() && invoiceDate.isDate() && invoiceDate.asDate() >= start.asDate();
    if (started && util::logicalIfExists("ONLSZLAKELL", {Value(vatDue)}, false)) {
      back();
      const bool ok = util::callOrSay("ONLSZLAELL", {}, "Az online számla ellenőrzés").logicalOr(false);
      back();
      if (!ok) return 1;
      toRegister = true;
    }
  }
  h = back();
  if (!neverPrinted) return 2;

  auto registerInvoice = [&] {
    back();
    util::callOrSay("ONLSZLABEJEGYZ", {}, "Az online számla nyilvántartás");
    back();
  };
  if (!rt::isEmpty(noBox) || NINCSPROBA()) {
    const int type = rt::isEmpty(noBox) ? 3 : 2;
    if (toRegister) registerInvoice();
    return type;
  }

  // The choice.
  std::vector<std::string> entries{util::pick3("Próba számla", "Testdruck", "Test copy"),
                                   util::pick3("Hivatalos számla", "Offizielle Rechnung", "Official sample")};
  std::vector<std::string> help = entries;
  const bool privateAndCompany = noTaxMark;
  if (privateAndCompany) {
    help[1] = entries[1] + " ÁFA " + std::string(rt::ltrim(rt::transform(Value::number(std::fabs(vat)), "9999 999 999"))) +
              ",- Ft !!!";
    entries[1] += " magánszemélynek";
    entries.emplace_back("Hivatalos számla cégnek (adószám!!)");
    help.push_back(entries.back());
  }
  const bool pdfOffered = util::logicalIfExists("PDFSZLAKELL", {}, false);
  if (pdfOffered) {
    entries.emplace_back("Hivatalos számla pdf-be");
    help.push_back(entries.back());
  }
  back();
  std::vector<Value> items, helps;
  for (size_t i = 0; i < entries.size(); ++i) {
    items.push_back(Value::array({Value(entries[i])}));
    helps.emplace_back(help[i]);
  }
  // Radio buttons from row 2, column 2; BOXMENU sets the height and widens the box as needed.
  const Value spec = Value::array({Value(2), Value(2), Value(10), Value(29), Value(), Value(true), Value(9), Value(1), Value(-1)});
  int choice = static_cast<int>(util::callIfExists("BOXMENU", {Value::array(std::move(items)), Value::array(std::move(helps)),
                                                               Value(util::pick3("Számla nyomtatás", "Rechnung drucken", "Invoice print")),
                                                               Value(2), spec})
                                    .numberOr(0));
  if (choice < 0 || choice > static_cast<int>(entries.size())) choice = 0;
  if (pdfOffered && choice == static_cast<int>(entries.size())) {
    if (pdf) *pdf = Value(true);
    choice = 2;
  }
  // The official print to a private person: nobody's tax number to ask for; reported only where
  // the rule in force reports private persons too.
  if (privateAndCompany && choice == 2) {
    noTaxMark = false;
    if (!rule.privatePersons) toRegister = false;
  }
  int type = choice;
  util::callIfExists("ABLAKZAR");
  back();

  if (askPayer) {
    if (noTaxMark) {
      // The payer's tax number is entered on its partner form.
      util::callOrSay("PARTKARB", {payerCode, Value(2)}, "A partner adatainak módosítása");
      back();
    } else {
      type = std::min(type, 2);
    }
  }
  // The invoice that passed its online check is registered when it is printed officially.
  if (type == 2 && toRegister) registerInvoice();

  if (util::logicalIfExists("PAGEVKFT", {}, false)) {
    if (!net) net = invoiceTotal(headerArea, number, {Value(true), Value(true), Value(true), Value(true)});
    if (*net >= kRoadFreightNet) util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Ne felejtsen el EKAER bejelentést tenni !")});
    back();
  }
  return type;
}

namespace official_print_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gNoTest.reset();
}
}  // namespace official_print_detail

VAB_REGISTER(sales_official_print) {
  using rt::Args;
  rt::registerFunction("SZLANYTIP", [](Args a) {
    Value pos = a[1];
    Value pdf = a[3];
    const int type = SZLANYTIP(pos, a[2], &pdf);
    if (a.count() >= 1) a.ref(1) = pos;
    if (a.count() >= 3) a.ref(3) = pdf;
    return Value(type);
  }, 0, 3);
  rt::registerFunction("NINCSPROBA", [](Args) { return Value(NINCSPROBA()); }, 0, 0);
}

}  // namespace vab::sales
