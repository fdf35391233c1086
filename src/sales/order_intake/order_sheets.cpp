#include "sales/order_intake/order_sheets.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>

#include "db/access/access.h"
#include "platform/gui/controls.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "docstore/write_unit.h"
#include "sales/order_intake/mailbox.h"
#include "sales/order_intake/web_mail.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/margin_sheet.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/value_text.h"

namespace vab::sales::order_intake {

using rt::Value;
using util::callIfExists;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKind = "RENDIMPORT";

using vab::say;

// The byte offset `n` characters after `pos` (the end at most).
size_t advance(const std::string& s, size_t pos, size_t n) {
  while (pos < s.size() && n > 0) {
    ++pos;
    while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
    --n;
  }
  return std::min(pos, s.size());
}

std::string chars(const std::string& s, size_t pos, size_t n) {
  if (pos >= s.size()) return {};
  return s.substr(pos, advance(s, pos, n) - pos);
}

// The leading number of a text as the runtime reads it: blanks skipped, a sign, digits with one
// point; 0 when no number begins there. `rest` gets what follows it.
double leadingNumber(std::string_view s, std::string_view* rest = nullptr) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') digits = true;
    else if (s[i] == '.' && !point) point = true;
    else break;
  }
  if (rest) *rest = s.substr(digits ? i : 0);
  return digits ? rt::parseNumber(s.substr(start, i - start)) : 0;
}

// An article number taken as a number, as the article field holds it: its digits.
std::string articleText(double n) { return rt::fixedText(std::floor(std::fabs(n)), 0); }

table::WorkArea* select(const char* name) {
  const Value desc = util::varValue(name);
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) return nullptr;
  return table::workAreas().currentArea();
}

// The review mark of a new header: -1 where field 14 is two wide, else 0 (left unwritten).
Value reviewMark(table::WorkArea& w) {
  return w.fieldCount() >= 14 && w.fieldDef(14).len == 2 ? Value(-1) : Value();
}

double salePrice(const std::string& article) {
  const Value agtor = util::varValue("agtor");
  if (!TableDesc::isDescriptor(agtor)) return 0;
  const int here = table::workAreas().current();
  const double p = lookup::KODKIF(agtor, Value(article), Value(7), Value(false)).numberOr(0);
  table::workAreas().select(here);
  return p;
}

// Stores one order whole: the header values by field number, the items' fields 2 to 5.
docstore::WriteOutcome storeOrder(std::vector<Value> header, const std::vector<std::vector<Value>>& items, const Value& numberDate,
                        Value& number, uint32_t& record, std::string& refusal) {
  std::vector<Value> lines;
  for (const auto& l : items) lines.push_back(Value::array(l));
  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = "rendfej";
  u.lineTable = "rendtet";
  u.headerNumberField = 2;
  u.numberDate = numberDate;
  u.header = Value::array(std::move(header));
  u.lines = Value::array(std::move(lines));
  u.undoOnRefusal = true;
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  number = u.number;
  record = u.headerRecord;
  refusal = u.refusal;
  return outcome;
}

// The saved copy of a marker-layout mail: date and time, a letter when that name is taken.
void saveCopy(const Value& folderArg, const std::string& ext, const std::string& text) {
  const std::string given = folderArg.stringOr("");
  if (rt::alltrim(given).empty()) return;
  std::string folder;
  if (!rt::tryResolvePath(rt::taskDataDir(), given, folder)) return;
  std::string t = rt::clock::timeString();
  t.erase(std::remove(t.begin(), t.end(), ':'), t.end());
  const std::string base = rt::clock::today().dtos() + t;
  const std::string content = FROM_WIN2(FROM_WIN(text));
  static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (size_t i = 0; i <= letters.size(); ++i) {
    const std::string path = (fs::path(folder) / (base + (i == 0 ? std::string() : std::string(1, letters[i - 1])) + ext)).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    const bool ok = rt::writeAll(fd, content);
    ::close(fd);
    if (!ok) ::unlink(path.c_str());
    return;
  }
}

bool markerOrder(const Value& mail, const Value& saving, const Value& folder, bool printed) {
  if (!mail.isArray() || mail.asArray()->size() < 5) return false;
  const rt::Array& m = *mail.asArray();
  std::string marker = "Cikksz";
  if (util::logicalIfExists("LVOZOVE", {}, false)) {
    if (m.at(2).stringOr("").find("WEBSHOP") == std::string::npos) return false;
    marker = "Cikk:";
  }
  const Value body = m.at(5);
  const std::string raw = body.isArray() && !body.asArray()->items.empty() ? body.asArray()->at(1).stringOr("") : std::string();
  // Both keep the mail as it came, as a mail file.
  if (saving.logicalOr(false)) saveCopy(folder, ".eml", raw);
  if (printed)
    rt::callFunction("MEMONYOMR", {m.at(1), Value(raw), Value(rt::callFunction("TESZTPRN").logicalOr(true)), Value(true)});
  std::vector<MarkerItem> items;
  std::string name;
  if (!readMarkerMail(FROM_WIN2(raw), marker, items, name) || items.empty()) return false;

  table::WorkArea* h = select("rendfej");
  if (!h || !select("rendtet")) return false;
  h = select("rendfej");
  std::vector<Value> header(static_cast<size_t>(h->fieldCount()));
  const rt::Date today = rt::clock::today();
  header[0] = Value(1);
  header[2] = Value(today);
  header[7] = Value(today + 2);
  if (!name.empty() && header.size() >= 13) header[12] = Value(name);
  if (header.size() >= 14) header[13] = reviewMark(*h);
  std::vector<std::vector<Value>> lines;
  for (size_t i = 0; i < items.size(); ++i)
    lines.push_back({Value(), Value::number(static_cast<double>(i + 1)), Value(items[i].article), Value(items[i].quantity, 2),
                     Value(items[i].price, 2)});
  Value number;
  uint32_t rec = 0;
  std::string refusal;
  const docstore::WriteOutcome outcome = storeOrder(std::move(header), lines, Value(today + 2), number, rec, refusal);
  if (!refusal.empty()) {
    // The mailbox intake reports its mails in one box; on its own the clerk is told at once.
    Value faults;
    if (rt::findVar(kMailFaults, faults) && faults.isArray()) faults.asArray()->items.emplace_back(refusal);
    else say(refusal + "|A levélből nem készült rendelés !");
  }
  return outcome == docstore::WriteOutcome::Written;
}

// ---- the sheet's cells ----------------------------------------------------------------------

std::string cellText(const office::SheetCell& c) {
  if (c.kind == office::SheetCell::Kind::Text) return std::string(rt::alltrim(c.text));
  if (c.kind == office::SheetCell::Kind::Number) {
    if (c.number == std::floor(c.number) && std::fabs(c.number) < 1e15) return rt::fixedText(c.number, 0);
    return rt::fixedText(c.number, 6);
  }
  return {};
}

// A number cell, or a text that is a number as a whole (a decimal comma taken as a point).
bool cellNumber(const office::SheetCell& c, double& out) {
  out = 0;
  if (c.kind == office::SheetCell::Kind::Empty) return true;
  if (c.kind == office::SheetCell::Kind::Number) {
    out = c.number;
    return std::isfinite(out);
  }
  std::string t(rt::alltrim(c.text));
  if (t.empty()) return true;
  std::replace(t.begin(), t.end(), ',', '.');
  std::string_view rest;
  out = leadingNumber(t, &rest);
  return rest.empty() && t.find_first_of("0123456789") != std::string::npos;
}

// A date cell (a serial day number), the "dd.mm.yyyy" text, or the "YYYY-MM-DD" text the older
// format's reader gives.
bool cellDate(const office::SheetCell& c, rt::Date& out) {
  out = rt::Date();
  if (c.kind == office::SheetCell::Kind::Empty) return true;
  if (c.kind == office::SheetCell::Kind::Number) {
    if (c.number < 1 || c.number > 2958465) return false;
    out = rt::Date::fromYmd(1899, 12, 30) + static_cast<int64_t>(std::floor(c.number));
    return !out.empty();
  }
  const std::string t(rt::alltrim(c.text));
  if (t.empty()) return true;
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(t.c_str(), "%2d.%2d.%4d%c", &d, &m, &y, &tail) == 3 && t.size() == 10) {
  } else if (std::sscanf(t.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 && t.size() >= 10 && t[4] == '-') {
  } else {
    return false;
  }
  if (!rt::Date::validYmd(y, m, d)) return false;
  out = rt::Date::fromYmd(y, m, d);
  return true;
}

}  // namespace

bool readMarkerMail(const std::string& text, const std::string& articleMarker, std::vector<MarkerItem>& items, std::string& name) {
  items.clear();
  name.clear();
  static const std::string qtyMarker = "Rendelt db:", priceMarker = "Egységár:", nameMarker = "Név:";
  size_t search = 0;
  for (;;) {
    const size_t found = text.find(articleMarker, search);
    if (found == std::string::npos) break;
    // The next search starts ten characters on: a marker nearer than that is not an item.
    search = advance(text, found, 10);
    MarkerItem item;
    item.article = articleText(leadingNumber(chars(text, found + articleMarker.size(), 8)));
    const size_t q = text.find(qtyMarker, search);
    const size_t p = text.find(priceMarker, search);
    if (q == std::string::npos || p == std::string::npos) return false;
    item.quantity = leadingNumber(chars(text, q + qtyMarker.size(), 8));
    item.price = leadingNumber(chars(text, p + priceMarker.size(), 8));
    items.push_back(item);
  }
  if (const size_t n = text.find(nameMarker, search); n != std::string::npos) {
    name = chars(text, n + nameMarker.size(), 250);
    // What follows "Egyéb" is not the name, nor the two characters before it.
    if (const size_t e = name.find("Egyéb"); e != std::string::npos) {
      const size_t keep = rt::utf8Length(name.substr(0, e));
      name = chars(name, 0, keep >= 2 ? keep - 2 : 0);
    }
    name = std::string(rt::alltrim(name));
  }
  return true;
}

bool RENDMFELDCC1(const Value& mail, const Value& saving, const Value& folder) { return markerOrder(mail, saving, folder, false); }
bool RENDMFELD1(const Value& mail, const Value& saving, const Value& folder) { return markerOrder(mail, saving, folder, true); }

bool readSheetRows(const office::SheetData& sheet, int customerWidth, std::vector<SheetRow>& rows, std::string& why) {
  rows.clear();
  const double customerLimit = std::pow(10.0, std::max(1, customerWidth));
  for (std::uint32_t r = 1; r < sheet.rows; ++r) {
    SheetRow row;
    row.row = r + 1;
    row.reference = cellText(sheet.at(r, 0));
    if (row.reference.empty()) break;
    const auto bad = [&](const char* column, std::uint32_t col) {
      const std::string v = cellText(sheet.at(r, col));
      why = "Hibás sor a táblázatban: " + std::to_string(row.row) + ". sor, " + column + " oszlop" +
            (v.empty() ? std::string(" (üres)") : " (" + v + ")");
      return false;
    };
    double article = 0;
    if (!cellDate(sheet.at(r, 1), row.deadline)) return bad("B", 1);
    row.contact = cellText(sheet.at(r, 2));
    if (!cellNumber(sheet.at(r, 6), article) || article < 1 || article != std::floor(article)) return bad("G", 6);
    row.article = articleText(article);
    if (!cellNumber(sheet.at(r, 10), row.customer) || row.customer < 0 || row.customer != std::floor(row.customer) ||
        row.customer >= customerLimit)
      return bad("K", 10);
    if (!cellNumber(sheet.at(r, 14), row.quantity)) return bad("O", 14);
    if (!cellDate(sheet.at(r, 15), row.orderDate)) return bad("P", 15);
    rows.push_back(std::move(row));
  }
  return true;
}

Value RENDMFELDCC(const Value& file, Value* recnos) {
  VAB_PROC("RENDMFELDCC");
  if (recnos) *recnos = Value::array();
  const std::string given = file.stringOr("");
  std::string path;
  // A bare name lies in the task's data directory.
  if (!rt::tryResolvePath(rt::taskDataDir(), given, path)) path = given;
  office::SheetData sheet;
  if (const std::string err = office::readFirstSheet(path, sheet); !err.empty()) {
    lookup::OPENERROR(given + ": " + err);
    return Value();
  }
  table::WorkArea* items = select("rendtet");
  table::WorkArea* h = select("rendfej");
  if (!h || !items) return Value();
  std::vector<SheetRow> rows;
  std::string why;
  if (!readSheetRows(sheet, h->fieldCount() >= 6 ? h->fieldDef(6).len : 4, rows, why)) {
    say(why + "|A táblázatból nem készült rendelés !");
    return Value::array();
  }
  std::vector<Value> numbers, records;
  const int fields = h->fieldCount();
  const Value mark = reviewMark(*h);
  for (size_t i = 0; i < rows.size();) {
    size_t end = i;
    while (end < rows.size() && rows[end].reference == rows[i].reference) ++end;
    const SheetRow& first = rows[i];
    std::vector<Value> header(static_cast<size_t>(fields));
    header[0] = Value(1);
    if (!first.orderDate.empty()) header[2] = Value(first.orderDate);
    if (!first.contact.empty()) header[3] = Value(first.contact);
    header[4] = Value(first.reference);
    if (first.customer > 0) header[5] = header[6] = Value::number(first.customer);
    if (!first.deadline.empty()) header[7] = Value(first.deadline);
    if (header.size() >= 14) header[13] = mark;
    std::vector<std::vector<Value>> lines;
    for (size_t k = i; k < end; ++k)
      lines.push_back({Value(), Value::number(static_cast<double>(k - i + 1)), Value(rows[k].article), Value(rows[k].quantity, 2),
                       Value(salePrice(rows[k].article), 2)});
    Value number;
    uint32_t rec = 0;
    const Value numberDate = first.deadline.empty() ? Value(rt::clock::today()) : Value(first.deadline);
    std::string refusal;
    const docstore::WriteOutcome outcome = storeOrder(std::move(header), lines, numberDate, number, rec, refusal);
    if (outcome != docstore::WriteOutcome::Written) {
      say((refusal.empty() ? std::string() : refusal.substr(0, refusal.find('|')) + "|") + "A(z) " + std::to_string(first.row) +
          ". sor (" + first.reference + ") rendelése nem íródott ki, a táblázat további sorai kimaradtak !");
      break;
    }
    numbers.push_back(number);
    records.push_back(Value::number(rec));
    i = end;
  }
  if (recnos) *recnos = Value::array(std::move(records));
  return Value::array(std::move(numbers));
}

void RFELDCC(const Value& fileArg) {
  VAB_PROC("RFELDCC");
  std::string file = fileArg.isString() ? std::string(rt::alltrim(fileArg.asString())) : std::string();
  if (file.empty()) {
    gui::FileDialogOptions o;
    o.title = "Megnyitás";
    o.directory = rt::taskDataDir();
    o.filters = {{"Excel (*.XLS)", "*.XLS;*.XLSX"}};
    const std::optional<std::string> chosen = gui::fileDialog(o);
    if (!chosen || chosen->empty()) {
      say("Nem választott ki állományt !");
      return;
    }
    file = *chosen;
  }
  file = FROM_WIN(file);
  Value recnos;
  const Value made = RENDMFELDCC(Value(file), &recnos);
  if (made.isArray() && !made.asArray()->items.empty()) rt::callFunction("RENDFEJLST", {Value(2), Value(false), recnos});
}

VAB_REGISTER(sales_order_intake_sheets) {
  using rt::Args;
  rt::registerFunction("RENDMFELDCC1", [](Args a) { return Value(RENDMFELDCC1(a[1], a[2], a[3])); }, 0, 9);
  rt::registerFunction("RENDMFELD1", [](Args a) { return Value(RENDMFELD1(a[1], a[2], a[3])); }, 0, 9);
  rt::registerEntryPoint("RFELDCC", [](Args a) { RFELDCC(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("RENDMFELDCC", [](Args a) {
    Value recnos;
    Value r = RENDMFELDCC(a[1], &recnos);
    if (a.count() >= 2) a.ref(2) = recnos;
    return r;
  }, 1, 2);
  // The error of an opened workbook: its description and arguments after the message.
  rt::registerFunction("OPENERROR", [](Args a) {
    std::string text;
    const Value& e = a[1];
    if (e.isString()) {
      text = e.asString();
    } else if (e.isObject()) {
      if (const Value d = e.asObject()->getMember("description"); d.isString()) {
        std::string line;
        for (char c : d.asString() + "\n") {
          if (c == '\n' || c == '\r') {
            if (!rt::alltrim(line).empty()) text += (text.empty() ? "" : "|") + FROM_WIN(std::string(rt::alltrim(line)));
            line.clear();
          } else {
            line += c;
          }
        }
      }
      if (const Value args = e.asObject()->getMember("args"); args.isArray()) {
        std::string joined;
        for (const Value& v : args.asArray()->items) joined += DATATOSTR(v);
        if (!joined.empty()) text += (text.empty() ? "" : "|") + joined;
      }
    }
    lookup::OPENERROR(text);
    return Value();
  }, 0, 1);
}

}  // namespace vab::sales::order_intake
