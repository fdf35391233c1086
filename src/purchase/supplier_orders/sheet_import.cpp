#include "purchase/supplier_orders/sheet_import.h"

#include <algorithm>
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
#include "purchase/supplier_orders/same_items.h"
#include "docstore/write_unit.h"
#include "ui/dialog_words.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/codepage_conv.h"

namespace vab::purchase::supplier_orders {

using office::SheetCell;
using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr const char* kKind = "BSROLV";
// The area read begins at column C: column index 1 of the form is sheet column 2 (from 0).
constexpr std::uint32_t kFirstColumn = 2;
constexpr int kDays = 10;

using vab::say;
using vab::ask;

// Cell (row, column index) of the area read, both from 1.
const SheetCell& cell(const office::SheetData& s, std::uint32_t row, std::uint32_t index) { return s.at(row - 1, index - 1 + kFirstColumn); }

std::string text(const SheetCell& c) {
  if (c.kind == SheetCell::Kind::Text) return std::string(rt::alltrim(c.text));
  if (c.kind == SheetCell::Kind::Number) {
    if (c.number == std::floor(c.number) && std::fabs(c.number) < 1e15) return rt::fixedText(c.number, 0);
    return rt::fixedText(c.number, 6);
  }
  return {};
}

// The leading number of a text, as VAL reads it (a decimal comma taken as a point).
double leadingNumber(std::string t) {
  std::replace(t.begin(), t.end(), ',', '.');
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  const size_t start = i;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') digits = true;
    else if (t[i] == '.' && !point) point = true;
    else break;
  }
  return digits ? rt::parseNumber(t.substr(start, i - start)) : 0;
}

double quantity(const SheetCell& c) {
  if (c.kind == SheetCell::Kind::Number) return std::isfinite(c.number) ? c.number : 0;
  if (c.kind == SheetCell::Kind::Text) return leadingNumber(c.text);
  return 0;
}

// A base code counts when it is not empty, its value is above 0 and its 5th or 6th character is
// "-" (1234-5, 12345-6, ...).
bool qualifies(const std::string& base) {
  if (base.empty() || !(leadingNumber(base) > 0)) return false;
  const std::string c5(rt::utf8Mid(base, 4, 1)), c6(rt::utf8Mid(base, 5, 1));
  return c5 == "-" || c6 == "-";
}

table::WorkArea* select(const char* name) {
  const Value desc = rt::publics::get(name);
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) return nullptr;
  return table::workAreas().currentArea();
}

Value window() {
  return Value::array({Value(0), Value(20), Value(23), Value(60), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
}

void showItems(const Value& rows) {
  const std::string codeHeading = "Termékkód" + callIfExists("CHR", {Value(255)}).stringOr("");
  callIfExists("BVALASZT", {window(), Value::array({Value("Megrendelt termékek"), Value(WMG("KP"))}), rows,
                            Value::array({Value(codeHeading), Value("Mennyiség"), Value("Létezik"), Value("Terméknév")}), Value(true)});
}

bool lowerEndsWith(const std::string& s, const std::string& end) {
  const std::string l = rt::lower(s);
  return l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void readOrderForm(const office::SheetData& sheet, std::string& remark, std::vector<SheetItem>& items) {
  items.clear();
  remark = text(cell(sheet, 4, 31));
  const std::uint32_t last = sheet.rows;
  for (std::uint32_t r = 7; r <= last; ++r) {
    if (text(cell(sheet, r, 1)) != "Cikkszám") continue;
    if (r + 2 > last) continue;
    const std::string base = text(cell(sheet, r + 2, 1));
    if (!qualifies(base)) continue;
    for (std::uint32_t k = 21; k <= 39; k += 2) {
      const std::string label = text(cell(sheet, r + 1, k));
      if (label.empty()) continue;
      const double q = quantity(cell(sheet, r + 2, k));
      // A size that orders nothing is no item.
      if (!(q > 0)) continue;
      items.push_back({base + "-" + label, q});
    }
  }
}

Value importOrderSheet(const std::string& path) {
  VAB_PROC("BSROLV");
  // An import a stopped run left half-written is finished first.
  docstore::writeUnitsFinish(kKind);
  const std::string shown = std::filesystem::path(path).filename().string();
  if (!lowerEndsWith(path, ".xls") && !lowerEndsWith(path, ".xlsx")) {
    say("A(z) " + shown + " nem Excel táblázat (.xls, .xlsx) !|Rendelés nem készült.");
    return Value();
  }
  office::SheetData sheet;
  if (const std::string err = office::readFirstSheet(path, sheet); !err.empty()) {
    say("A(z) " + shown + " táblázat nem olvasható: " + err + "|Rendelés nem készült.");
    return Value();
  }
  rt::PrivateScope scope;
  Value& aGet = scope.declare("aGet");
  std::string remark;
  std::vector<SheetItem> found;
  readOrderForm(sheet, remark, found);
  if (found.empty()) {
    say("A(z) " + shown + " táblázatban nincs megrendelhető tétel !|Rendelés nem készült.");
    return Value();
  }

  auto& areas = table::workAreas();
  const int back = areas.current();
  struct Back {
    int area;
    ~Back() {
      if (table::workAreas().area(area)) table::workAreas().select(area);
    }
  } backGuard{back};

  // The articles looked up.
  table::WorkArea* ag = select("agtor");
  if (!ag) return Value();
  const size_t codeWidth = ag->fieldDef(1).len > 0 ? static_cast<size_t>(ag->fieldDef(1).len) : 14;
  const size_t nameWidth = ag->fieldCount() >= 2 && ag->fieldDef(2).len > 0 ? static_cast<size_t>(ag->fieldDef(2).len) : 40;
  std::vector<Value> rows;
  bool missing = false;
  for (const SheetItem& it : found) {
    const std::string code = rt::padr(it.code, std::max(codeWidth, rt::utf8Length(it.code)));
    const bool have = ag->seek(Value(code), false) && !ag->eof() && rt::rtrim(ag->fieldGet(1).stringOr("")) == it.code;
    missing = missing || !have;
    rows.push_back(Value::array({Value(code), Value::number(it.quantity, 2), Value(have ? "Van" : "Nincs"),
                                 have ? ag->fieldGet(2) : Value(std::string(nameWidth, ' '))}));
  }
  const Value list = Value::array(rows);

  // As many items as the item number counts.
  table::WorkArea* t = select("srendtet");
  table::WorkArea* h = select("srendfej");
  if (!t || !h) return Value();
  const int itemWidth = t->fieldCount() >= 2 && t->fieldDef(2).len > 0 ? t->fieldDef(2).len : 2;
  double most = 1;
  for (int k = 0; k < itemWidth; ++k) most *= 10;
  --most;
  if (static_cast<double>(found.size()) > most) {
    say("A(z) " + shown + " táblázat " + std::to_string(found.size()) + " tétele több, mint amennyit egy rendelés befogad (" +
        rt::fixedText(most, 0) + ") !|Rendelés nem készült.");
    return Value();
  }

  if (missing)
    for (;;) {
      const std::string a = ask("A törzsben nem szereplő cikkszám található !", "KMF", rt::Value("Kilép/Megnézi/Feldolgozza"));
      if (a.starts_with("K") || a.empty() || a == " ") return Value();
      if (a.starts_with("F")) break;
      showItems(list);
    }

  // An order already made from the same sheet today: the same date, remark and items.
  const rt::Date today = rt::clock::today();
  std::vector<detail::ItemKey> keys;
  for (const SheetItem& it : found) keys.push_back({it.code, it.quantity});
  const std::vector<double> earlier = detail::sameItemDocuments("srendfej", "srendtet", [&](table::WorkArea& head) {
    const Value d = head.fieldGet(3);
    return d.isDate() && d.asDate() == today && rt::alltrim(head.fieldGet(11).stringOr("")) == remark;
  }, keys);
  std::string question = std::to_string(found.size()) + " termék megrendelése feldolgozható ?";
  if (!earlier.empty())
    question = "Ugyanezzel a dátummal, megjegyzéssel és tételekkel már van rendelés: " + detail::numberList(earlier) + " !|" + question;
  for (;;) {
    const std::string a = ask(question, "INM", rt::Value("Igen/Nem/Megnéz"));
    if (a.starts_with("N") || a.empty() || a == " ") return Value();
    if (a.starts_with("I")) break;
    showItems(list);
  }

  // The order, stored whole under its new number.
  h = select("srendfej");
  if (!h) return Value();
  std::vector<Value> header(static_cast<size_t>(std::max(h->fieldCount(), 11)));
  header[0] = Value(1);
  header[2] = Value(today);
  header[6] = Value(today + kDays);
  if (!remark.empty()) header[10] = Value(remark);
  aGet = Value::array(header);
  std::vector<Value> lines;
  for (size_t n = 0; n < found.size(); ++n)
    lines.push_back(Value::array({Value(), Value::number(static_cast<double>(n + 1), 0), Value(found[n].code), Value::number(found[n].quantity, 2)}));
  docstore::WriteUnit u;
  u.kind = kKind;
  u.headerTable = "srendfej";
  u.lineTable = "srendtet";
  u.headerNumberField = 2;
  u.numberDate = Value(today + kDays);
  u.header = Value::array(std::move(header));
  u.lines = Value::array(std::move(lines));
  const docstore::WriteOutcome outcome = docstore::writeUnitWrite(u);
  if (outcome != docstore::WriteOutcome::Written) {
    say(outcome == docstore::WriteOutcome::Left ? "A rendelés írása félbemaradt, a következő indításkor befejeződik !"
        : !u.refusal.empty()                 ? u.refusal.substr(0, u.refusal.find('|')) + "|A rendelés nem íródott ki !"
                                             : "A rendelés nem íródott ki !");
    return Value();
  }
  aGet.asArray()->items[1] = u.number;
  if (select("srendfej")) rt::callFunction("SRENDFKARB", {u.number, Value(2), Value(false)});
  return u.number;
}

void BSROLV() {
  gui::FileDialogOptions o;
  o.title = "Megnyitás";
  o.directory = rt::taskDataDir();
  // Any case of the two workbook formats.
  o.filters = {{"Szállítói rendelés (*.XLS)", "*.[xX][lL][sS];*.[xX][lL][sS][xX]"}};
  const std::optional<std::string> chosen = gui::fileDialog(o);
  if (!chosen || chosen->empty()) {
    say("Nem választott ki állományt !");
    return;
  }
  importOrderSheet(FROM_WIN(*chosen));
}

VAB_REGISTER(purchase_sheet_import) {
  rt::registerEntryPoint("BSROLV", [](Args) { BSROLV(); return Value(); }, 0, 0);
}

}  // namespace vab::purchase::supplier_orders
