#include "reports/correspondence/field_selection.h"

#include <optional>
#include <vector>

#include "platform/rt/codepage.h"
#include "platform/rt/files.h"
#include "platform/rt/literal.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"

namespace vab::reports {
namespace {

using rt::Value;

enum class Kind { Form, List };

using vab::say;

// The field number an entry denotes, 0 when it is a named entry.
int fieldOf(const Value& entry, Kind kind) {
  if (kind == Kind::Form) {
    if (entry.isArray() && entry.asArray()->size() >= 1 && entry.asArray()->at(1).isNumeric())
      return static_cast<int>(entry.asArray()->at(1).numberOr(0));
    return 0;
  }
  return entry.isNumeric() ? static_cast<int>(entry.numberOr(0)) : 0;
}

// The name of a named entry, nothing for a field entry.
std::optional<std::string> nameOf(const Value& entry, Kind kind) {
  Value names = entry;
  if (kind == Kind::Form) {
    if (!entry.isArray() || entry.asArray()->size() < 1) return std::nullopt;
    names = entry.asArray()->at(1);
  }
  if (names.isArray() && names.asArray()->size() >= 1 && names.asArray()->at(1).isString())
    return names.asArray()->at(1).asString();
  return std::nullopt;
}

table::WorkArea* currentTable() { return table::workAreas().currentArea(); }

// The position of the entry a name selects, 0 when none.
size_t select(const std::vector<Value>& entries, const std::string& name, Kind kind) {
  if (name == rt::upper(name)) {
    table::WorkArea* wa = currentTable();
    const int field = wa ? wa->fieldPos(name) : 0;
    if (field <= 0) return 0;
    for (size_t i = 0; i < entries.size(); ++i)
      if (fieldOf(entries[i], kind) == field) return i + 1;
    return 0;
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (auto n = nameOf(entries[i], kind); n && n->compare(0, name.size(), name) == 0) return i + 1;
  return 0;
}

// The names of the file, or nothing (after a message naming the file) when it cannot be read or
// is not a list of quoted names. An empty list: the file is blank.
std::optional<std::vector<std::string>> readNames(const std::string& path, bool& blank) {
  blank = false;
  const std::string full = rt::resolveTaskPath(path);
  std::string bytes;
  if (!rt::readFile(full, bytes)) {
    say("A mezőválasztó állomány nem olvasható: " + path);
    return std::nullopt;
  }
  if (bytes.size() > kMaxSelectionBytes || bytes.find('\0') != std::string::npos) {
    say("A mezőválasztó állomány hibás: " + path);
    return std::nullopt;
  }
  std::string text = rt::cp852ToUtf8(bytes);
  // Line breaks between the items are taken as blanks.
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  if (rt::alltrim(text).empty()) {
    blank = true;
    return std::vector<std::string>{};
  }
  Value list;
  if (!rt::readLiteral("{" + text + "}", list) || !list.isArray()) {
    say("A mezőválasztó állomány hibás: " + path);
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const Value& v : list.asArray()->items) {
    if (!v.isString()) {
      say("A mezőválasztó állomány hibás: " + path);
      return std::nullopt;
    }
    names.push_back(v.asString());
  }
  return names;
}

// Writes the names of every entry, in their order, into the blank file.
void writeNames(const std::string& path, const std::vector<Value>& entries, Kind kind) {
  table::WorkArea* wa = currentTable();
  std::string text;
  for (const Value& e : entries) {
    std::string name;
    if (auto n = nameOf(e, kind)) name = *n;
    else if (const int f = fieldOf(e, kind); f > 0 && wa && f <= wa->fieldCount()) name = wa->fieldName(f);
    else continue;
    if (!text.empty()) text += ",";
    // Between single quotes as the users write them; a name holding one its own literal form.
    text += name.find('\'') == std::string::npos ? "'" + name + "'" : rt::literalText(Value(name));
  }
  std::string error;
  if (!rt::writeFileAtomic(rt::resolveTaskPath(path), rt::fromUtf8Subst(text, rt::CodePage::Cp852), &error))
    say("A mezőválasztó állomány nem írható: " + path);
}

std::vector<Value> itemsOf(const Value& v) { return v.isArray() ? v.asArray()->items : std::vector<Value>{}; }

// The selected positions; nothing when the entries stay as they are.
std::optional<std::vector<size_t>> choose(const Value& pathArg, const std::vector<Value>& entries, Kind kind) {
  const std::string path = pathArg.isString() ? std::string(rt::alltrim(pathArg.asString())) : std::string();
  if (path.empty()) return std::nullopt;
  bool blank = false;
  const auto names = readNames(path, blank);
  if (!names) return std::nullopt;
  if (blank) {
    writeNames(path, entries, kind);
    return std::nullopt;
  }
  std::vector<size_t> chosen;
  for (const std::string& n : *names)
    if (const size_t k = select(entries, n, kind)) chosen.push_back(k);
  return chosen;
}

Value pick(const Value& pathArg, const Value& entriesArg, Kind kind) {
  const std::vector<Value> entries = itemsOf(entriesArg);
  const auto chosen = choose(pathArg, entries, kind);
  std::vector<Value> out;
  if (!chosen) out = entries;
  else
    for (size_t k : *chosen) out.push_back(entries[k - 1]);
  return Value::array(std::move(out));
}

}  // namespace

Value ROGZFLDSEL(const Value& path, const Value& specs) { return pick(path, specs, Kind::Form); }
Value LISTFLDSEL(const Value& path, const Value& columns) { return pick(path, columns, Kind::List); }

Value LEVFLDSEL(const Value& path, const Value& columnsArg, Value& options) {
  const std::vector<Value> columns = itemsOf(columnsArg);
  const auto chosen = choose(path, columns, Kind::List);
  if (!chosen) return Value::array(columns);
  const std::vector<Value> opts = itemsOf(options);
  std::vector<Value> outCols, outOpts;
  for (size_t k : *chosen) {
    outCols.push_back(columns[k - 1]);
    outOpts.push_back(k <= opts.size() ? opts[k - 1] : Value());
  }
  options = Value::array(std::move(outOpts));
  return Value::array(std::move(outCols));
}

VAB_REGISTER(reports_field_selection) {
  using rt::Args;
  rt::registerFunction("ROGZFLDSEL", [](Args a) { return ROGZFLDSEL(a[1], a[2]); }, 0, 2);
  rt::registerFunction("LISTFLDSEL", [](Args a) { return LISTFLDSEL(a[1], a[2]); }, 0, 2);
  rt::registerFunction("LEVFLDSEL", [](Args a) {
    if (a.count() < 3) {
      Value none;
      return LEVFLDSEL(a[1], a[2], none);
    }
    return LEVFLDSEL(a[1], a[2], a.ref(3));
  }, 0, 3);
}

}  // namespace vab::reports
