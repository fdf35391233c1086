#include "finance/debtors/invoice_numbers.h"

#include <filesystem>
#include <string>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::debtors {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kCrLf = "\r\n";

// The numeric value of an invoice number: the digits after its leading blanks.
double numberValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// A number as the report writes a run's end: at most 10 digits, no leading blanks.
std::string plain(double n) { return std::string(rt::alltrim(rt::str(n, 10))); }

// A text in the bytes of a code page (a character the page lacks stands as "?").
std::string bytesOf(const std::string& text, rt::CodePage cp) { return rt::fromUtf8Subst(text, cp); }

std::string yearText(const rt::Date& from, const rt::Date& to) {
  const rt::Date& d = from.empty() ? to : from;
  return d.empty() ? std::string() : rt::fixedText(d.year(), 0);
}

}  // namespace

std::string invoiceNumberFileName(const rt::Date& from, const rt::Date& to) { return "SZLASZAM" + yearText(from, to) + ".TXT"; }

std::string invoiceNumberReport(const rt::Date& from, const rt::Date& to, const std::function<void()>& visited) {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return {};
  // A number is taken by its prefix only when the period has a first day.
  const std::string prefix = from.empty() ? std::string() : yearText(from, to);
  rt::ShowDeletedScope shown(true);
  std::string out, deleted;
  bool open = false;
  double previous = 0;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    if (visited) visited();
    const std::string number = w->fieldGet(1).stringOr("");
    const Value done = w->fieldGet(2);
    const rt::Date day = done.isDate() ? done.asDate() : rt::Date();
    const bool inPeriod = day >= from && day <= to;
    if (!inPeriod && (prefix.empty() || !number.starts_with(prefix))) continue;
    const double n = numberValue(number);
    if (!open) {
      out += bytesOf(number, rt::CodePage::Cp852);
      open = true;
    } else if (n != previous + 1) {
      out += "-" + plain(previous) + kCrLf + bytesOf(number, rt::CodePage::Cp852);
    }
    if (w->deleted()) deleted += bytesOf(number, rt::CodePage::Cp852) + kCrLf;
    previous = n;
  }
  if (open) out += "-" + plain(previous);
  if (!deleted.empty()) out += kCrLf + bytesOf("Törölt:", rt::CodePage::Cp1250) + kCrLf + deleted;
  return out;
}

void SZSZAMELL() {
  VAB_PROC("SZSZAMELL");
  const Value period = util::callOrSay("DATBEKER", {Value(rt::clock::today()), Value("Időszak"), Value(true)}, "A dátumbekérés");
  if (!period.isArray() || period.asArray()->size() < 2) return;
  const Value a = period.asArray()->at(1), b = period.asArray()->at(2);
  const rt::Date from = a.isDate() ? a.asDate() : rt::Date();
  const rt::Date to = b.isDate() ? b.asDate() : rt::Date();
  Value szlafej;
  if (!rt::findVar("szlafej", szlafej) || !TableDesc::isDescriptor(szlafej)) return;
  Value save;
  if (!DBSET(szlafej, save, Value(1))) return;
  table::WorkArea* w = table::workAreas().currentArea();
  callIfExists("MOZIZ", {Value("E"), Value("Számlaszámok elenőrzése"), Value(), Value(), Value::number(static_cast<double>(w->lastRec()))});
  double counter = 0;
  const std::string report = invoiceNumberReport(from, to, [&] { callIfExists("MOZIZ", {Value::number(++counter)}); });
  callIfExists("MOZIZ", {Value("U")});
  DBREST(save);
  const std::string path = (std::filesystem::path(rt::taskDataDir()) / invoiceNumberFileName(from, to)).string();
  std::string error;
  if (!rt::writeFileReplacing(path, report, &error)) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A számlaszámok listája nem írható ki:|" + path + "|" + error)});
    return;
  }
  callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A számlaszámok ellenőrzésének eredménye:|" + path)});
}

VAB_REGISTER(finance_debtors_invoice_numbers) {
  rt::registerEntryPoint("SZSZAMELL", [](rt::Args) {
    SZSZAMELL();
    return Value();
  }, 0, 0);
}

}  // namespace vab::finance::debtors
