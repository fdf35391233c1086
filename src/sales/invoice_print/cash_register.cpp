#include "sales/invoice_print/cash_register.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "master/prices/stored_lines.h"
#include "platform/os/process_runner.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/pauses.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/fieldput.h"
#include "util/array_values.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kRegisterType = "SAMSUNG1";
constexpr const char* kDefaultDriver = "PR350";
constexpr const char* kRoundingText = "Kerekítés eltérés";

// The message window of the register's notices: rows 21 to 23, columns 10 to 67.
Value messageWindow() {
  return Value::array({Value(21), Value(10), Value(23), Value(67), util::varValue("MSGSZIN"), Value(true), Value(5), Value(3)});
}

void notice(const Value& title, const std::string& text) { callIfExists("RMESSAGEBOX", {messageWindow(), title, Value(text)}); }
void errorNotice(const std::string& text) { notice(callIfExists("WMG", {Value("H")}), text); }

// A number from a marker file on the data path, kept when it lies strictly between the bounds.
int boundedMarker(const char* file, int fallback, double above, double below) {
  const std::optional<double> n = db::markerNumber(file);
  return n && *n > above && *n < below ? static_cast<int>(*n) : fallback;
}

std::string amountText(double amount) {
  const std::string fixed = rt::str(amount, 9, 2);
  // An amount wider than the field is sent whole rather than as asterisks.
  return fixed.find('*') == std::string::npos ? std::string(rt::ltrim(fixed)) : rt::fixedText(amount, 2);
}

// One run of the driver per command, each waited for. A command that does not run to success
// stops the receipt: the clerk is told which one.
class Register {
 public:
  Register(std::string driver, int wait) : driver_(std::move(driver)), wait_(wait) {}

  bool send(std::vector<std::string> tail) {
    std::vector<std::string> argv{driver_, kRegisterType};
    argv.insert(argv.end(), tail.begin(), tail.end());
    const std::string text = os::commandText(argv);
    rt::assignVar("cMakro", Value(text));
    const os::RunResult r = os::runAndWait(argv);
    if (!r.ok()) {
      errorNotice("A pénztárgép parancsa nem sikerült:|" + text + "|" +
                  (r.started ? "Kilépési kód: " + std::to_string(r.exitCode) : std::string("A program nem indítható.")));
      return false;
    }
    printPause(wait_, true);
    return true;
  }

 private:
  std::string driver_;
  int wait_;
};

// The driver, or nothing after a notice when none is set or it may not run.
std::optional<std::string> driverOrSay() {
  const std::string driver = registerDriver();
  if (driver.empty()) {
    errorNotice("A pénztárgép vezérlő programja nincs megadva !");
    return std::nullopt;
  }
  std::string why;
  const std::string program = registerProgram(driver, &why);
  if (!program.empty()) return program;
  errorNotice("A pénztárgép vezérlő programja nem indítható:|" + driver + "|" + why);
  return std::nullopt;
}

using util::textOf;

// The register department of an article: the first character of its group's ledger account,
// "1" for anything but 1 to 8; in the KABORIM installation its VAT code decides for 25 and 12.
std::string departmentOf(const Value& article) {
  const Value agtor = util::varValue("agtor");
  const Value group = lookup::KODKIF(agtor, article, Value(8), Value(false));
  const Value ledger = lookup::KODKIF(util::varValue("arucsop"), group, Value(3), Value(false));
  std::string dept(rt::utf8Left(rt::ltrim(textOf(ledger)), 1));
  const double d = rt::val(dept).value;
  if (d < 1 || d > 8) dept = "1";
  if (variantOn("KABORIM")) {
    const std::string vat(rt::alltrim(textOf(lookup::KODKIF(agtor, article, Value(6), Value(false)))));
    if (vat == "25") dept = "5";
    else if (vat == "12") dept = "1";
  }
  return dept;
}

}  // namespace

int registerWait() { return boundedMarker("PTARIDO.TXT", 2, 0, 20); }
int registerTextWidth() { return boundedMarker("PTARLEN.TXT", 26, 15, 30); }

std::string registerDriver() {
  // The station's own setting, out of reach of the shared data directory.
  if (const char* station = std::getenv("VAB_PTARPROG"); station && *station) return std::string(rt::alltrim(station));
  Value v;
  if (!rt::findVar("SMPtarProg", v)) return kDefaultDriver;
  return std::string(rt::alltrim(v.stringOr("")));
}

std::string registerProgram(const std::string& driver, std::string* why) {
  return os::settingProgram(driver, {kDefaultDriver}, why);
}

std::string saleLineText(const std::string& department, const std::string& name, int width, double amount) {
  std::string cut = rt::padr(rt::utf8Left(name, static_cast<size_t>(width)), static_cast<size_t>(width));
  cut = rt::strtran(rt::strtran(cut, ",", "."), "/", "\\");
  return department + "," + cut + "," + amountText(std::abs(amount));
}

void SPTARGEPIR(const Value& totalArg) {
  auto& areas = table::workAreas();
  const int headerArea = areas.current();
  table::WorkArea* h = areas.area(headerArea);
  if (!h) return;
  rt::PrivateScope scope;
  scope.declare("cMakro");
  const double total = totalArg.numberOr(0);
  if (h->deleted() || total < 0) return;
  const int sentPos = h->fieldPos("SZPTARGEP");
  auto alreadySent = [&] { return sentPos > 0 && rt::alltrim(h->fieldGet(sentPos).stringOr("")) == "I"; };
  if (!util::varValue("SMPtarGep").logicalOr(false) || alreadySent() || rt::upper(h->alias()).starts_with("SZALL")) {
    errorNotice("Nyugta már nem nyomtatható !");
    return;
  }
  const std::optional<std::string> driver = driverOrSay();
  if (!driver) return;
  // The receipt is sent under the header's lock: another station sending the same invoice
  // waits, then finds it sent.
  const bool held = h->isLocked(h->recNo());
  if (!held && !DB_IO(Value(headerArea), DBIO_RLOCK)) return;
  struct Unlock {
    int area;
    bool on;
    ~Unlock() {
      if (on) DB_IO(Value(area), DBIO_UNLOCK);
    }
  } unlock{headerArea, !held};
  h->goTo(h->recNo());
  if (alreadySent()) {
    errorNotice("Nyugta már nem nyomtatható !");
    return;
  }
  const Value number = h->fieldGet(1);
  const int wait = registerWait();
  const int width = registerTextWidth();
  Register reg(*driver, wait);

  if (!DBSELECT(util::varValue("szlatet"), Value(false), Value(1))) {
    areas.select(headerArea);
    return;
  }
  const int lineArea = areas.current();
  table::WorkArea* t = areas.area(lineArea);
  double remainder = total;
  std::string department = "1";  // the rounding line of an invoice without sale lines
  const std::string wanted(rt::rtrim(number.stringOr("")));
  if (t->seek(number)) {
    while (!t->eof() && rt::rtrim(t->fieldGet(1).stringOr("")) == wanted) {
      if (t->fieldGet("ELMENNY").numberOr(0) == 0 || t->deleted()) {
        t->skip();
        continue;
      }
      const Value article = t->fieldGet("CIKKSZAM");
      department = departmentOf(article);
      const std::string name = textOf(lookup::KODKIF(util::varValue("agtor"), article, Value(2), Value(false)));
      areas.select(lineArea);
      const double amount = rt::roundHalfAway(prices::BRUTTO1(), 0);
      areas.select(lineArea);
      remainder -= amount;
      if (!reg.send({"/T", saleLineText(department, name, width, amount)})) {
        areas.select(headerArea);
        return;
      }
      areas.select(lineArea);
      t->skip();
    }
  }
  remainder = rt::roundHalfAway(remainder, 2);
  if (remainder != 0 &&
      !reg.send({remainder > 0 ? "/T" : "/S", saleLineText(department, kRoundingText, width, remainder)})) {
    areas.select(headerArea);
    return;
  }
  areas.select(headerArea);
  if (!reg.send({"/PR", number.stringOr("") + ". szám alapján."}) || !reg.send({"/FK"}) || !reg.send({"/C"})) return;
  areas.select(headerArea);
  if (sentPos > 0 && !alreadySent()) FIELDPUT_R(sentPos, Value("I"));
  DB_IO(Value(headerArea), DBIO_COMMIT);
}

void SPTARGTEST() {
  const int wait = registerWait();
  rt::PrivateScope scope;
  scope.declare("cMakro");
  // Asked for by the clerk: without a register the test says where it is set.
  if (!util::varValue("SMPtarGep").logicalOr(false)) {
    notice(Value("Figyelem !"), "A rendszerhez nincs pénztárgép beállítva.|Beállítása: Számlázás, Pénztárgép");
    return;
  }
  const std::optional<std::string> driver = driverOrSay();
  if (!driver) return;
  Register reg(*driver, wait);
  notice(Value("Figyelem !"), "Kiír a gép egy számot a kijelzőre !");
  if (!reg.send({"/N", "12"})) return;
  notice(Value("Figyelem !"), "Ha kiírta a 12-őt a gép, akkor jó !");
  reg.send({"/C"});
}

VAB_REGISTER(sales_invoice_print_cash_register) {
  rt::registerFunction("SPTARGEPIR", [](rt::Args a) { return SPTARGEPIR(a[1]), Value(); }, 1, 1);
  rt::registerEntryPoint("SPTARGTEST", [](rt::Args) { return SPTARGTEST(), Value(); }, 0, 0);
}

}  // namespace vab::sales
