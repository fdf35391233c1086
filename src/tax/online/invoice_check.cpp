#include "tax/online/invoice_check.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "tax/online/exchange_files.h"
#include "tax/online/xml_schema.h"
#include "ui/dialog_words.h"
#include "ui/entry/yesno.h"
#include "ui/rows_file.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/fieldput.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::tax {

using rt::Value;
namespace fs = std::filesystem;

namespace {

// The schema check for the run: undecided, on, or off for good.
enum : int { kUndecided = 0, kOn = 1, kOff = 2 };
std::atomic<int> gSwitch{kUndecided};
std::mutex gHookMutex;
std::function<bool()> gSchemaLoads;

constexpr const char* kCrLf = "\r\n";

Value listWindow() {
  return Value::array({Value(4), Value(0), Value(19), Value(79), Value(), Value(true), Value(3), Value(1)});
}

void showList(const std::string& text, const std::string& title) {
  util::callIfExists("MEDIT", {Value(text), listWindow(), Value(title), Value(false), Value(), Value(true)});
}

using vab::say;

bool yesAnswer(const std::string& a) {
  if (a == "I") return true;
  const std::string letters = INGEN(2);
  return a.size() == 1 && !letters.empty() && a[0] == letters[0];
}

// The invoice number of the current header, blanks at both ends removed.
std::string headerNumber(table::WorkArea& h) {
  const int pos = h.fieldPos("SZAMLSZAM") > 0 ? h.fieldPos("SZAMLSZAM") : 1;
  const Value v = h.fieldGet(pos);
  if (v.isString()) return std::string(rt::alltrim(v.asString()));
  return std::string(rt::alltrim(DATATOSTR(v)));
}

// The invoice's file name in the exchange folder, as the invoice data document names it: a
// plain name, separators and ".." made "_"; "" for an empty number.
std::string documentName(const std::string& number) {
  std::string n = rt::strtran(rt::strtran(number, "/", "_"), "\\", "_");
  if (n.find("..") != std::string::npos) n = rt::strtran(n, "..", "_");
  return n;
}

// The invoice data document of the current header built anew; its text, or nullopt when it
// did not come about. The header stays current on its record.
std::optional<std::string> buildDocument(const std::string& number) {
  if (number.empty()) return std::nullopt;
  const std::string path = exchangePath("xmlkuld/" + documentName(number) + ".xml");
  std::error_code ec;
  // An earlier document of the invoice must not pass for this one.
  fs::remove(path, ec);
  DIRSTRUELL();
  {
    CurrentAreaBack back;
    std::optional<AreaPlaceBack> place;
    if (table::WorkArea* h = table::workAreas().currentArea()) place.emplace(*h);
    try {
      util::callOrSay("ONLSZLAJEL", {Value(number), Value(), Value(invoiceTimestamp())}, "Az online számla adatállomány");
    } catch (const rt::RuntimeError&) {
      // Nothing was written: the invoice is refused below.
    }
  }
  std::string text;
  if (!rt::readFile(path, text)) return std::nullopt;
  return text;
}

bool schemaLoads() {
  std::function<bool()> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gSchemaLoads;
  }
  if (hook) return hook();
  return schemaLoaded(OnlineSchema::InvoiceData);
}

// The value of the element `name` found at or after byte `from` (the element's own name: a
// longer name beginning with it is another element); `next` becomes the byte after its closing
// tag, npos when it is not found.
std::string elementValue(const std::string& xml, const std::string& name, size_t from, size_t& next) {
  next = std::string::npos;
  const std::string wanted = name + ">";
  const size_t at = from < xml.size() ? xml.find(wanted, from) : std::string::npos;
  if (at == std::string::npos) return {};
  const size_t start = at + wanted.size();
  const size_t lt = xml.find('<', start);
  if (lt == std::string::npos) return {};
  const size_t gt = xml.find('>', lt);
  next = gt == std::string::npos ? xml.size() : gt + 1;
  return xml.substr(start, lt - start);
}

}  // namespace

std::string invoiceTimestamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(rt::clock::now());
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return out;
}

int NETFRAMEWORK() { return schemaLoads() ? 0 : 1; }

bool ONLSZLAELL() {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || h->eof()) return false;
  const rt::Date today = rt::clock::today();
  const Value issued = h->fieldGet(3);
  if (!issued.isDate() || issued.asDate().julian() != today.julian()) {
    const std::string answer =
        util::callIfExists("RMESSAGEBOX", {Value(), Value(),
                                           Value("A számla kiállítás dátuma csak a mai nap lehet !|Módosíttatja a programmal ?"),
                                           Value("Pótlólagos beküldés"), Value("INP")})
            .stringOr("");
    if (yesAnswer(answer)) {
      // A date that could not be written is no date of today: the print waits.
      if (!FIELDPUT_R(3, Value(today))) return false;
    } else if (answer != "P") {
      return false;
    }
  }
  if (LXP_OS()) return OSXMLELL();
  if (!FILEPATH("Xml2XsdN.TXT").empty() || rt::findInDir(rt::taskDataDir(), "Xml2XsdN.TXT")) gSwitch = kOff;
  if (gSwitch.load() == kUndecided) {
    if (NETFRAMEWORK() != 0) {
      say("A számla xml ellenőrzést végző elem(ek) hiányoznak:|invoiceData.xsd");
      gSwitch = kOff;
    } else {
      int expected = kUndecided;
      gSwitch.compare_exchange_strong(expected, kOn);
    }
  }
  if (gSwitch.load() == kOff) return OSXMLELL();

  const std::string number = headerNumber(*h);
  const std::string errors = exchangePath("xmlkuld/" + documentName(number) + ".hiba");
  std::optional<std::string> xml = buildDocument(number);
  std::error_code ec;
  fs::remove(errors, ec);
  if (!xml) {
    say("A számla xml állománya nem készült el, a számla nem nyomtatható !");
    return false;
  }
  SchemaCheck check;
  try {
    // The document of a firm set to interface 3.0 is checked against its own schema.
    const bool v3 = xml->find("http://schemas.nav.gov.hu/OSA/3.0/data") != std::string::npos;
    check = checkAgainstSchema(*xml, v3 ? OnlineSchema::InvoiceData3 : OnlineSchema::InvoiceData);
  } catch (const std::exception&) {
    check.valid = false;
    check.messages = {"the document could not be checked"};
  }
  if (check.valid) return true;
  std::string list;
  for (const std::string& m : check.messages) list += m + kCrLf;
  if (!rt::writeFileAtomic(errors, list)) list += std::string("(") + errors + " nem írható)" + kCrLf;
  showList(list, "Számla xml hibalista");
  return false;
}

bool OSXMLELL() {
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h || h->eof()) return false;
  const std::string number = headerNumber(*h);
  const std::string xml = buildDocument(number).value_or("");
  struct Row {
    const char* element;
    size_t minLength;
    const char* name;
  };
  static const Row rows[] = {{"taxpayerId", 8, "adószám"},
                             {"countryCode", 2, "országkód"},
                             {"postalCode", 4, "ir.szám"},
                             {"city", 2, "település"},
                             {"additionalAddressDetail", 2, "cím"}};
  std::string text;
  size_t search = 0;
  for (const char* party : {"Eladó ", "Vevő "}) {
    for (const Row& r : rows) {
      // The next element is searched after this one's closing tag; after one not found, from
      // the 10th character of the text.
      size_t next = 0;
      const std::string v = elementValue(xml, r.element, search, next);
      search = next == std::string::npos ? 9 : next;
      bool wrong = rt::utf8Length(v) < r.minLength;
      if (std::string_view(r.element) == "postalCode" && rt::parseNumber(v) < 1000) wrong = true;
      if (!wrong) continue;
      if (!text.empty()) text += kCrLf;
      text += std::string(party) + r.name + " hiba : " + v;
    }
  }
  if (text.empty()) return true;
  showList(text, number + " xml hibalista");
  return false;
}

Value ELLSZTGY(const std::string& number, double rate) {
  std::vector<Value> out;
  TableVisit visit("szlatet", 1);
  table::WorkArea* w = visit.w();
  if (!w) return Value::array();
  const std::string key = number;
  if (w->seek(Value(key), false)) {
    for (; !w->eof(); w->skip(1)) {
      const std::string n = w->fieldGet(1).stringOr("");
      if (n.substr(0, key.size()) != key) break;
      if (w->deleted() || w->fieldGet(4).numberOr(0) == 0) continue;
      const double net = util::callIfExists("OSNETAR", {Value(false), Value(), Value::number(rate)}).numberOr(0);
      out.push_back(Value::array({w->fieldGet(2), Value::number(net), Value(0)}));
    }
  }
  return Value::array(std::move(out));
}

void SZLAXMLFELD(const Value& numberArg, int& errors) {
  const std::string number = numberArg.isString() ? std::string(rt::alltrim(numberArg.asString()))
                                                  : std::string(rt::ltrim(DATATOSTR(numberArg)));
  if (number.empty()) return;
  const std::string path = exchangePath("xmlkuld/" + documentName(number) + ".xml");
  std::string xml;
  if (!rt::readFile(path, xml)) return;
  size_t next = 0;
  const double xmlGross = rt::parseNumber(elementValue(xml, "invoiceGrossAmount", 0, next));
  double storedGross = 0, rate = 0;
  {
    TableVisit visit("szlafej", 1);
    table::WorkArea* h = visit.w();
    if (!h || !h->seek(Value(number), false)) return;
    storedGross = h->fieldGet(12).numberOr(0);
    const int cur = static_cast<int>(util::varValue("nSzDevPos").numberOr(0));
    if (cur > 0 && cur + 1 <= h->fieldCount()) rate = h->fieldGet(cur + 1).numberOr(0);
  }
  Value lines = ELLSZTGY(number, rate);
  std::vector<Value> rows = lines.asArray()->items;
  size_t search = 0;
  bool differs = false;
  for (Value& row : rows) {
    const std::string v = elementValue(xml, "lineNetAmount", search, next);
    const double x = next == std::string::npos ? 0 : rt::parseNumber(v);
    rt::Array& r = *row.asArray();
    r.at(3) = Value::number(x);
    if (rt::money::compare(std::fabs(rt::money::sub(std::fabs(x), std::fabs(r.at(2).numberOr(0)))), 1) > 0) differs = true;
    if (next != std::string::npos) search = next;
  }
  const std::string extra = elementValue(xml, "lineNetAmount", search, next);
  if (next != std::string::npos && rt::parseNumber(extra) != 0)
    rows.push_back(Value::array({Value(999), Value(0), Value::number(rt::parseNumber(extra))}));
  if (std::fabs(xmlGross) - storedGross > 1) {
    differs = true;
    rows.insert(rows.begin(), Value::array({Value(0), Value::number(storedGross), Value::number(xmlGross)}));
  }
  if (!differs) return;
  const std::string list = path.substr(0, path.size() - 4) + ".txt";
  if (RSARRAYSAV(Value::array(std::move(rows)), list)) ++errors;
  else say(list + " írása nem sikerült !");
}

void SZLAXMLUTOELL(const Value& rows) {
  if (!rows.isArray()) return;
  int errors = 0;
  for (const Value& r : rows.asArray()->items)
    if (r.isArray() && !r.asArray()->items.empty()) SZLAXMLFELD(r.asArray()->at(1), errors);
}

namespace invoice_check_detail {
void reset() { gSwitch = kUndecided; }
void setSchemaLoads(std::function<bool()> loads) {
  std::lock_guard lock(gHookMutex);
  gSchemaLoads = std::move(loads);
}
}  // namespace invoice_check_detail

VAB_REGISTER(tax_invoice_check) {
  rt::registerFunction("ONLSZLAELL", [](rt::Args) { return Value(ONLSZLAELL()); }, 0, 0);
  rt::registerFunction("NETFRAMEWORK", [](rt::Args) { return Value(NETFRAMEWORK()); }, 0, 0);
  rt::registerFunction("OSXMLELL", [](rt::Args) { return Value(OSXMLELL()); }, 0, 0);
  rt::registerFunction("SZLAXMLUTOELL", [](rt::Args a) { SZLAXMLUTOELL(a[1]); return Value(); }, 1, 1);
  rt::registerFunction("SZLAXMLFELD", [](rt::Args a) {
    int errors = static_cast<int>(a.count() >= 2 ? a[2].numberOr(0) : 0);
    SZLAXMLFELD(a[1], errors);
    if (a.count() >= 2) a.ref(2) = Value(errors);
    return Value();
  }, 1, 2);
  rt::registerFunction("ELLSZTGY", [](rt::Args a) { return ELLSZTGY(a[1].stringOr(""), a[2].numberOr(0)); }, 1, 2);
}

}  // namespace vab::tax
