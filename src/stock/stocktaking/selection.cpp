#include "stock/stocktaking/selection.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/stocktaking/codes.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
namespace pub = rt::publics;

namespace {

// The task's own copies of the count-lines and stock descriptors while a count is selected.
// The program-wide arrays are never written: every other task keeps the base names.
struct Selection {
  std::unique_ptr<DescView> lines;
  std::unique_ptr<DescView> stock;
};

rt::PerTask<Selection>& selections() {
  static auto* s = new rt::PerTask<Selection>;  // lives to the end: tasks may end during exit
  return *s;
}

using vab::say;

bool headerInstallation() { return util::logicalIfExists("LVOZOVE", {}, false); }

// The header installation keeps leltarw and raktarw as program-wide copies of the base
// descriptors with the work-table engine in their heads; made once.
Value engineCopy(const Value& base) {
  std::vector<Value> items = base.asArray()->items;
  for (Value& item : items)
    if (item.isArray()) item = Value::array(item.asArray()->items);
  rt::Array& head = *items[0].asArray();
  if (head.size() > 4) head.items.resize(4);
  while (head.size() < 4) head.items.emplace_back();
  head.at(4) = util::callIfExists("WORKDBE");
  return Value::array(std::move(items));
}

// Step 1 of every selection: leltarw and raktarw exist and stand as the installation wants.
void prepareWorkDescriptors() {
  static std::mutex mu;
  std::lock_guard lk(mu);
  const Value leltar = pub::get("leltar"), raktar = pub::get("raktar");
  if (!headerInstallation()) {
    pub::set("leltarw", leltar);
    pub::set("raktarw", raktar);
    return;
  }
  const Value w = pub::get("leltarw");
  const bool made = TableDesc::isDescriptor(w) && w.asArray() != leltar.asArray();
  if (!made && TableDesc::isDescriptor(leltar)) pub::set("leltarw", engineCopy(leltar));
  const Value rw = pub::get("raktarw");
  if ((!TableDesc::isDescriptor(rw) || rw.asArray() == raktar.asArray()) && TableDesc::isDescriptor(raktar))
    pub::set("raktarw", engineCopy(raktar));
}

// A task view of `shared` whose head and index specs are the task's own; the head loses the
// marker that its stored keys were compared (the count's files are other files).
std::unique_ptr<DescView> ownView(const Value& shared) {
  auto view = std::make_unique<DescView>(shared);
  rt::Array& items = *view->value().asArray();
  for (size_t i = 4; i <= items.size(); ++i)
    if (items.at(i).isArray()) items.at(i) = Value::array(items.at(i).asArray()->items);
  rt::Array& head = view->head();
  if (head.size() > 4) head.items.resize(4);
  return view;
}

void setName(const Value& desc, size_t element, const std::string& name) {
  rt::Array& items = *desc.asArray();
  if (element > items.size() || !items.at(element).isArray()) return;
  rt::Array& part = *items.at(element).asArray();
  if (part.size() >= 1) part.at(1) = Value(name);
}

// Writes the names of a count into the task's views (made when missing).
void pointAt(const CountNames& n, const Value& linesShared, const Value& stockShared) {
  Selection& s = selections().mine();
  if (TableDesc::isDescriptor(linesShared)) {
    if (!s.lines) s.lines = ownView(linesShared);
    const Value& lines = s.lines->value();
    setName(lines, 1, n.lines);
    setName(lines, 4, n.linesIndexes[0]);
    setName(lines, 5, n.linesIndexes[1]);
    if (lines.asArray()->size() > 5) setName(lines, 6, n.linesIndexes[2]);
  }
  if (TableDesc::isDescriptor(stockShared)) {
    if (!s.stock) s.stock = ownView(stockShared);
    const Value& stock = s.stock->value();
    setName(stock, 1, n.stock);
    for (size_t i = 0; i < 3; ++i) setName(stock, 4 + i, n.stockIndexes[i]);
    // Further stock indexes (the consignment partner key) get names of the count as well: a
    // frozen copy is never opened with the live table's index files.
    const std::string stem = n.stockIndexes[0].substr(0, n.stockIndexes[0].size() - n.code.size() - 1);
    for (size_t i = 7; i <= stock.asArray()->size(); ++i) setName(stock, i, stem + std::to_string(i - 3) + n.code);
  }
}

// Entries of the data directory that match the mask, upper case, sorted by name.
std::vector<std::string> entries(std::string_view mask) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(rt::taskDataDir(), ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = rt::upper(e.path().filename().string());
    if (rt::maskMatch(mask, name)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

double numberIn(std::string_view s) { return rt::parseNumber(s); }

// The short code of an entry (characters 4 to 8) when it reads as a number above 0.
bool counted(const std::string& entry) { return numberIn(rt::substr(entry, 4, 5)) > 0; }

// The local date a file was last written; the empty date when it cannot be read.
rt::Date fileDate(const std::string& name) {
  struct stat st {};
  const std::string path = realPath(name);
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  std::tm tm{};
  const time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// "2024.03.15" for an entry: the short code holds only the year's last digit; the decade comes
// from the dates of the count's files.
std::string label(const std::string& entry, bool branch, const std::vector<std::string>& all) {
  const std::string code(rt::substr(entry, 4, 5));
  const rt::Date written = fileDate(entry);
  const rt::Date today = rt::clock::today();
  const std::string stockEntry = entry.starts_with("LEL") ? "RAK" + entry.substr(3) : entry;
  const bool stockThere = std::find(all.begin(), all.end(), stockEntry) != all.end() || !fileDate(stockEntry).empty();
  std::string year;
  const auto tryDecade = [&](const char* decade, int from) {
    const rt::Date start = rt::Date::fromYmd(from, 1, 1);
    const rt::Date coded = rt::Date::stod(decade + code);
    if (written.empty() || written < start || coded.empty() || today < coded) return false;
    const int candidate = static_cast<int>(numberIn(decade + code.substr(0, 1)));
    const rt::Date stockWritten = fileDate(stockEntry);
    if (stockThere && written.year() > candidate - 2 && !stockWritten.empty() && stockWritten.year() > candidate - 2)
      year = decade + code.substr(0, 1);
    return true;
  };
  if (!tryDecade("202", 2020)) tryDecade("201", 2010);
  if (year.empty()) year = "200" + code.substr(0, 1);
  std::string text = year + "." + code.substr(1, 2) + "." + code.substr(3, 2);
  const char site = entry.size() > 2 ? entry[2] : ' ';
  if (branch && site >= '0' && site <= '9') text = std::string(1, site) + ".bolt " + text;
  return text;
}

// The code of an entry: characters 3 to 8 for the LE scheme, 4 to 8 for a plain count.
std::string codeOf(const std::string& entry, bool plain) {
  return std::string(plain ? rt::substr(entry, 4, 5) : rt::substr(entry, 3, 6));
}

// The header pick of the header installation: the chosen header, or NIL.
Value pickHeader(std::string& code) {
  const Value lfej = pub::get("lfej");
  if (!TableDesc::isDescriptor(lfej) || !DBSELECT(lfej, Value(false), Value(1))) return {};
  table::WorkArea* wa = table::workAreas().currentArea();
  const std::string filter = "LFSTATUSZ<'9'";
  wa->setFilter(table::compileExpression(filter), filter);
  const Value picked = util::callIfExists("KODEDIT", {lfej, Value(1), Value(false), headerPickWindow()});
  const Value second = picked.isArray() && picked.asArray()->size() >= 2 ? picked.asArray()->at(2) : Value();
  if (rt::isEmpty(second)) return picked;
  if (!DBSELECT(lfej, Value(false), Value(1))) return {};
  wa = table::workAreas().currentArea();
  const Value number = picked.asArray()->at(1);
  if (!wa->seek(number, false)) return {};
  std::vector<Value> header = picked.asArray()->items;
  header.resize(2);
  header.push_back(wa->fieldGet(6));
  const Value date = wa->fieldGet(3);
  const Value time = wa->fieldCount() > 6 ? wa->fieldGet(7) : Value("");
  code = headerCode(date.isDate() ? date.asDate() : rt::Date(), time);
  return Value::array(std::move(header));
}

}  // namespace

Value headerPickWindow() {
  return Value::array({Value(2), Value(1), Value(22), Value(78), Value(), Value(true), Value(3), Value(1)});
}

std::vector<std::pair<std::string, std::string>> countChoices(bool branch) {
  const std::vector<std::string> all = entries(branch ? "LE*.DBF" : "LEL*.DBF");
  const std::vector<std::string> stocks = entries("RA*.DBF");
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& e : all)
    if (counted(e)) pairs.emplace_back(label(e, branch, stocks), e);
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return pairs;
}

bool LELTARSET(const Value& branchFlag, Value* header) {
  VAB_PROC("LELTARSET");
  prepareWorkDescriptors();
  const Value leltar = pub::get("leltar");
  const bool branch = !rt::isEmpty(branchFlag);
  const bool headers = headerInstallation();
  std::string code;
  bool plain = !branch && !headers;
  if (headers) {
    const Value picked = pickHeader(code);
    if (header) *header = picked;
    if (code.empty()) {
      say("Nincs leltár kiválasztva !");
      return false;
    }
  } else {
    const std::vector<std::string> all = entries(branch ? "LE*.DBF" : "LEL*.DBF");
    if (all.size() < 2 || !TableDesc::isDescriptor(leltar)) {
      say("Nincs leltár kijelölve !");
      return false;
    }
    std::string chosen;
    if (all.size() == 2) {
      for (const std::string& e : all)
        if (counted(e)) {
          chosen = e;
          break;
        }
    } else {
      const auto pairs = countChoices(branch);
      if (!pairs.empty()) {
        std::vector<Value> items;
        for (const auto& p : pairs) items.push_back(Value::array({Value(p.first)}));
        const Value window = Value::array({Value(6), Value(25), Value(13), Value(55), Value(), Value(true), Value(3), Value(1), Value(-1)});
        const int at = static_cast<int>(rt::callFunction("BOXMENU", {Value::array(std::move(items)), Value(), Value("Leltárak"),
                                                                      Value(pairs.size()), window})
                                            .numberOr(0));
        util::callIfExists("ABLAKZAR");
        if (at >= 1 && static_cast<size_t>(at) <= pairs.size()) chosen = pairs[static_cast<size_t>(at) - 1].second;
      }
    }
    if (chosen.empty()) return false;
    // A plain count listed among branch counts keeps its own plain names.
    if (branch && chosen.starts_with("LEL")) plain = true;
    code = codeOf(chosen, plain);
  }
  const CountNames names = countNames(code, plain);
  pointAt(names, pub::get("leltarw"), pub::get("raktar"));
  return true;
}

void LELTARRESET() {
  Selection* s = selections().find(rt::currentTask().id());
  if (!s) return;
  s->lines.reset();
  s->stock.reset();
}

void LELTARSETM(const std::string& name, std::string* file, int* warehouse) {
  const std::string upper = rt::upper(name);
  const std::string lines = upper.substr(0, std::min<size_t>(8, upper.size()));
  if (file) *file = lines + ".DBF";
  if (warehouse) *warehouse = static_cast<int>(numberIn(rt::substr(upper, 10)));
  const CountNames names = countNames(std::string(rt::substr(lines, 4, 5)), true);
  pointAt(names, pub::get("leltar"), pub::get("raktar"));
}

void selectCount(std::string_view code, bool plain) {
  prepareWorkDescriptors();
  pointAt(countNames(code, plain), pub::get("leltarw"), pub::get("raktar"));
}

Value countLines() {
  Value w = pub::get("leltarw");
  if (!TableDesc::isDescriptor(w)) w = pub::get("leltar");
  return TableDesc::isDescriptor(w) ? taskView(w) : Value();
}

Value countStock() {
  const Value r = pub::get("raktar");
  return TableDesc::isDescriptor(r) ? taskView(r) : Value();
}

Value liveStock() {
  Value r = pub::get("raktarw");
  if (!TableDesc::isDescriptor(r)) r = pub::get("raktar");
  return TableDesc::isDescriptor(r) ? taskView(r) : Value();
}

std::string selectedLinesFile() {
  const Value lines = countLines();
  return TableDesc::isDescriptor(lines) ? TableDesc(lines).file() : "LELTAR";
}

bool countSelected() {
  Selection* s = selections().find(rt::currentTask().id());
  return s && (s->lines || s->stock);
}

VAB_REGISTER(stock_count_selection) {
  rt::registerFunction("LELTARSET", [](Args a) { return Value(LELTARSET(a[1])); }, 0, 2);
  rt::registerFunction("LELTARRESET", [](Args) {
    LELTARRESET();
    return Value();
  }, 0, 0);
}

}  // namespace vab::stock::count
