#include "sales/helpers/document_small.h"

#include <mutex>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;
using util::callIfExists;

namespace {

// The key and the account of BANKVALASZ's last call.
struct LastChoice {
  std::mutex m;
  bool any = false;
  Value key, account;
};
LastChoice& last() {
  static LastChoice l;
  return l;
}

bool sameKey(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isString()) return a.asString() == b.asString();
  if (a.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isDate()) return a.asDate() == b.asDate();
  if (a.isLogical()) return a.asLogical() == b.asLogical();
  return false;
}

Value choose(const std::vector<std::string>& entries) {
  if (entries.empty()) return Value();
  if (entries.size() == 1) return Value(entries[0]);
  std::string& device = rt::currentTask().settings.device;
  const std::string was = device;
  device = "SCREEN";
  std::vector<Value> items(entries.begin(), entries.end());
  const Value spec = Value::array({Value(6), Value(15), Value(16), Value(55), Value(), Value(true), Value(3), Value(1), Value(-1)});
  const int n = static_cast<int>(
      callIfExists("BOXMENU", {Value::array(items), Value::array(items), Value("Bankszámlaszámok"), Value(1), spec}).numberOr(0));
  callIfExists("ABLAKZAR");
  device = was;
  return n >= 1 && static_cast<size_t>(n) <= entries.size() ? Value(entries[n - 1]) : Value();
}

}  // namespace

std::string ADOSZAM(const Value& x) {
  std::string given;
  double n = 0;
  if (x.isString()) {
    given = x.asString();
    std::string digits = given;
    std::erase(digits, '-');
    n = rt::val(digits).value;
  } else {
    n = x.numberOr(0);
  }
  if (n > 10000000000.0) return rt::transform(Value::number(n), "99999999-9-99");
  return x.isString() && !rt::isEmpty(x) ? given : std::string();
}

Value BANKVALASZ(const Value& key) {
  const std::string path = FILEPATH("BANKSZLA.TXT");
  std::string text;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), text) || rt::utf8Length(text) <= 10) return Value();
  {
    std::lock_guard lock(last().m);
    if (!rt::isEmpty(key) && last().any && sameKey(key, last().key)) return last().account;
  }
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lines of at most 79 characters: a longer one goes on as the next line.
    while (!line.empty()) {
      const std::string_view piece = rt::utf8Left(line, 79);
      const std::string entry(rt::alltrim(piece));
      if (!entry.empty()) entries.push_back(entry);
      line.remove_prefix(piece.size());
    }
    start = end + 1;
  }
  const Value account = choose(entries);
  std::lock_guard lock(last().m);
  last().any = true;
  last().key = key;
  last().account = account;
  return account;
}

std::string NYELVGEN(const Value& code) {
  const std::string c = rt::upper(code.stringOr(""));
  switch (c.empty() ? ' ' : c.back()) {
    case 'A': return "angolul";
    case 'N': return "németül";
    case 'F': return "franciául";
    case 'O': return "orosz";
    case 'S': return "spanyolul";
    default: return "idegen nyelven";
  }
}

void SZBORITPR(const Value& number) {
  table::WorkAreas& areas = table::workAreas();
  const int kept = areas.current();
  const Value desc = util::varValue("DB_File");
  if (TableDesc::isDescriptor(desc) && DBSELECT(desc, Value(false), Value(1))) {
    table::WorkArea* a = areas.currentArea();
    if (a && a->seek(number) && !a->deleted()) {
      const int payer = a->fieldPos("FIZETOKOD");
      if (payer > 0) {
        const Value partner = a->fieldGet(payer);
        util::callOrSay("BORITPR", {partner}, "A boríték nyomtatás");
      }
    }
  }
  areas.select(kept);
}

Value SZFDEVNEM() {
  table::WorkArea* a = table::workAreas().currentArea();
  if (!a || a->fieldCount() < 19) return Value("");
  return a->fieldGet(19);
}

namespace document_small_detail {
void reset() {
  std::lock_guard lock(last().m);
  last().any = false;
  last().key = last().account = Value();
}
}  // namespace document_small_detail

VAB_REGISTER(sales_document_small) {
  using rt::Args;
  rt::registerFunction("ADOSZAM", [](Args a) { return Value(ADOSZAM(a[1])); }, 0, 1, true);
  rt::registerFunction("BANKVALASZ", [](Args a) { return BANKVALASZ(a[1]); }, 0, 1);
  rt::registerFunction("NYELVGEN", [](Args a) { return Value(NYELVGEN(a[1])); }, 0, 1, true);
  rt::registerFunction("SZBORITPR", [](Args a) { SZBORITPR(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("SZFDEVNEM", [](Args) { return SZFDEVNEM(); }, 0, 0, true);
}

}  // namespace vab::sales
