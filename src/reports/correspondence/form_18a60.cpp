#include "reports/correspondence/form_18a60.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "finance/vat/address_split.h"
#include "finance/vat/form_file.h"
#include "finance/vat/invoice_report_text.h"
#include "finance/vat/tax_xml_text.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/dates.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "sales/helpers/variants.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::reports {

using rt::Value;
using util::callIfExists;
namespace fs = std::filesystem;
namespace text = finance::vat::report_text;

namespace {

constexpr int kRowsPerPage = 24;

Value elem(const Value& a, int64_t i) {
  return a.isArray() && i >= 1 && static_cast<size_t>(i) <= a.asArray()->size() ? a.asArray()->at(i) : Value();
}

std::string rtrimmed(const Value& v) { return v.isString() ? std::string(rt::rtrim(v.asString())) : std::string(); }

std::string pad(int n, int width) { return rt::strZero(n, width, 0); }

// The taxpayer: the firm register's record of the firm when the program has one, else the site
// record; the fields as the site table numbers them (3 name, 4 address, 7 tax number, 2 site
// name, 9 clerk, 6 phone).
struct Taxpayer {
  std::string name, address, taxNumber, clerk, phone;
};

std::string taxDigits(const Value& v) {
  if (v.isNumeric()) return std::string(rt::alltrim(rt::str(v.asNumber(), 11, 0)));
  return v.isString() ? std::string(rt::ltrim(v.asString())) : std::string();
}

Taxpayer taxpayer() {
  Taxpayer t;
  const std::vector<Value> fields{Value(3), Value(4), Value(7), Value(2), Value(9), Value(6)};
  Value v;
  Value cegek;
  if (rt::findVar("cegek", cegek) && cegek.isArray()) {
    v = lookup::KODKIF(cegek, elem(util::varValue("rTT"), 1), Value::array(fields), Value(false));
  } else if (VANDBFILE("tphely")) {
    Value tphely = util::varValue("tphely");
    if (!tphely.isArray()) tphely = Value("tphely");
    v = lookup::KODKIF(tphely, Value(1), Value::array(fields), Value(false));
  }
  if (!v.isArray()) return t;
  std::string dir = rt::upper(rt::taskDataDir());
  const bool cegDir = dir.find("CEG") != std::string::npos;
  const bool li = firmBegins("LI");
  t.name = rtrimmed(elem(v, cegDir || li ? 4 : 1));
  t.address = rtrimmed(elem(v, 2));
  t.taxNumber = std::string(rt::utf8Left(taxDigits(elem(v, 3)), 8));
  t.clerk = rtrimmed(elem(v, 5));
  t.phone = rtrimmed(elem(v, 6));
  return t;
}

int monthDays(const rt::Date& first) {
  if (rt::functionExists("HOVEGNAP")) return static_cast<int>(rt::callFunction("HOVEGNAP", {Value(first)}).numberOr(0));
  const int y = first.year(), m = first.month();
  return rt::addDays(rt::Date::fromYmd(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1), -1).day();
}

struct Row {
  std::string country, number;
  double thousands = 0;
  bool goods = false;
};

// Step through a list from its end: amounts to whole thousands in place, rows not above half a
// thousand removed (and named).
std::vector<Row> takeRows(const Value& list, std::vector<std::string>& dropped) {
  std::vector<Row> rows;
  if (!list.isArray()) return rows;
  auto& items = list.asArray()->items;
  for (size_t i = items.size(); i-- > 0;) {
    const Value& r = items[i];
    const double amount = elem(r, 2).numberOr(0);
    const double k = std::round(amount / 1000.0);
    if (!(k > 0.5)) {
      dropped.push_back(std::string(rt::alltrim(elem(r, 1).stringOr(""))) + ": " + rt::fixedText(amount, 0) + " Ft");
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (r.isArray() && r.asArray()->size() >= 2) r.asArray()->at(2) = Value::number(k);
  }
  for (const Value& r : items) {
    Row row;
    std::string id = elem(r, 1).stringOr("");
    const size_t blank = id.find(' ');
    if (blank != std::string::npos) id = id.substr(blank + 1);
    id = std::string(rt::ltrim(id));
    row.country = std::string(rt::utf8Left(id, 2));
    row.number = std::string(rt::alltrim(rt::utf8Mid(id, 2)));
    row.thousands = elem(r, 2).numberOr(0);
    row.goods = rt::upper(rt::alltrim(elem(r, 5).stringOr(""))) == "T";
    rows.push_back(row);
  }
  return rows;
}

std::string fieldId(char sheet, int page, const std::string& code) { return std::string("0") + sheet + "0" + pad(page, 3) + code; }

std::string sheetText(char sheet, const std::vector<Row>& rows, bool goods, const std::string& tax, const std::string& name) {
  std::string out;
  bool any = false;
  for (const Row& r : rows) any = any || r.goods == goods;
  if (!any) {
    out += text::mezo(fieldId(sheet, 1, "B002A"), tax);
    out += text::mezo(fieldId(sheet, 1, "B004A"), name);
    return out;
  }
  int p = 1, r = 0;
  double s = 0;
  auto head = [&] {
    out += text::mezo(fieldId(sheet, p, "B001A"), std::to_string(p));
    out += text::mezo(fieldId(sheet, p, "B002A"), tax);
    out += text::mezo(fieldId(sheet, p, "B004A"), name);
  };
  head();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (row.goods == goods) {
      ++r;
      out += text::mezo(fieldId(sheet, p, "C" + pad(r, 4) + "AA"), text::plain(row.country));
      out += text::mezo(fieldId(sheet, p, "C" + pad(r, 4) + "BA"), text::plain(row.number));
      out += text::mezo(fieldId(sheet, p, "C" + pad(r, 4) + "CA"), rt::fixedText(row.thousands, 0));
      s += row.thousands;
    }
    if (r == kRowsPerPage) {
      out += text::mezo(fieldId(sheet, p, "C0025CA"), rt::fixedText(s, 0));
      if (i + 1 < rows.size()) {
        ++p;
        head();
        r = 0;
        s = 0;
      }
    }
  }
  if (r < kRowsPerPage) out += text::mezo(fieldId(sheet, p, "C0025CA"), rt::fixedText(s, 0));
  return out;
}

}  // namespace

void periodDays(double period, bool monthly, std::string& first, std::string& last) {
  const long long n = std::llround(period);
  rt::Date a, b;
  if (monthly) {
    a = rt::Date::fromYmd(static_cast<int>(n / 100), static_cast<int>(n % 100), 1);
    first = a.dtos();
    last = first.substr(0, 6) + pad(monthDays(a), 2);
    return;
  }
  const int year = static_cast<int>(n / 10), q = static_cast<int>(n % 10);
  a = rt::Date::fromYmd(year, 3 * (q < 1 ? 1 : q > 4 ? 4 : q) - 2, 1);
  b = rt::addDays(a, 95);
  b = rt::addDays(b, -b.day());
  first = a.dtos();
  last = b.dtos();
}

std::string NY1860AXML(const Value& supplies, const Value& acquisitions, double period, bool monthly) {
  const Taxpayer t = taxpayer();
  std::string first, last;
  periodDays(period, monthly, first, last);

  const std::string tax = text::plain(t.taxNumber);
  const std::string name = TO_WIN2(t.name, true);
  finance::vat::FormFileHead h;
  h.identifier = last.substr(2, 2) + "A60";
  h.version = "1.0";
  h.hash = "becdef43969ae2602d663ca28156a282f7c130c5";
  h.programVersion = "v.2.88.0";
  h.name = name;
  h.taxNumber = t.taxNumber;
  h.from = first;
  h.to = last;

  std::vector<std::string> parts = finance::vat::CIMBONT(t.address, true);
  parts.resize(5);
  const std::string postcode = text::plain(parts[0]), town = finance::RTRIMW(parts[1]), street = finance::RTRIMW(parts[2]),
                    kind = finance::RTRIMW(parts[4]), house = text::plain(parts[3]);
  std::string out = finance::vat::formFileHead(h);
  const std::pair<const char*, std::string> fields[] = {
      {"0A0001C003A", tax},      {"0A0001C008A", name},   {"0A0001C011A", postcode},
      {"0A0001C012A", town},     {"0A0001C013A", street}, {"0A0001C014A", kind},
      {"0A0001C015A", house},    {"0A0001C022A", postcode}, {"0A0001C023A", town},
      {"0A0001C024A", street},   {"0A0001C025A", kind},   {"0A0001C026A", house},
      {"0A0001C031A", TO_WIN2(t.clerk, true)}, {"0A0001C032A", text::plain(t.phone)},
      {"0A0001D001A", first},    {"0A0001D002A", last},   {"0A0001D004A", "H"},
  };
  for (const auto& [id, value] : fields) out += text::mezo(id, value);

  std::vector<std::string> dropped;
  const std::vector<Row> out1 = takeRows(supplies, dropped);
  const std::vector<Row> in1 = takeRows(acquisitions, dropped);
  out += sheetText('B', out1, true, tax, name);
  out += sheetText('C', in1, true, tax, name);
  out += sheetText('D', out1, false, tax, name);
  out += sheetText('E', in1, false, tax, name);
  out += finance::vat::formFileClosing();

  const std::string path = (fs::path(rt::taskDataDir()) / "1860.TXT").string();
  std::string why;
  if (!rt::writeFileAtomic(path, out, &why))
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az 1860.TXT nem írható: " + path + "|" + why)});
  if (!dropped.empty()) {
    std::string msg = "Az A60 nyomtatványból kimaradtak az ezer forint alatti és negatív sorok:";
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) msg += "|" + *it;
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(msg)});
  }
  return out;
}

VAB_REGISTER(reports_form_18a60) {
  rt::registerFunction("NY1860AXML", [](rt::Args a) {
    return Value(NY1860AXML(a[1], a[2], a[3].numberOr(0), a[4].logicalOr(false)));
  }, 3, 4);
}

}  // namespace vab::reports
