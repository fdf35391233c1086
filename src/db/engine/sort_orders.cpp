// The sort-order choice of a browsed table (F8) and the check that an index file holds the keys
// its table's descriptor gives.
#include <algorithm>
#include <cctype>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "db/common/helpers.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/index.h"
#include "platform/table/server.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ai = access_internal;

namespace {

std::string pick(const char* const texts[4]) { return ai::byLanguage(texts[0], texts[1], texts[2], texts[3]); }

// Keys are compared whole: blanks around them and letter case do not count.
bool sameKey(std::string_view a, std::string_view b) { return rt::upper(rt::alltrim(a)) == rt::upper(rt::alltrim(b)); }

std::unique_ptr<table::IndexFile> openReadOnly(const std::string& path, table::IndexFormat fmt) {
  table::OpenOptions o;
  o.readOnly = true;
  o.shared = true;
  // An index on a database server is named by its address, which is no file to resolve.
  if (table::server::isServerPath(path)) return table::IndexFile::open(path, fmt, o);
  return table::IndexFile::open(table::resolveFileName(rt::resolveTaskPath(path), ""), fmt, o);
}

table::IndexFormat formatOfPath(const std::string& path) {
  std::string u = rt::upper(path);
  return u.size() >= 4 && u.substr(u.size() - 4) == ".CDX" ? table::IndexFormat::Cdx : table::IndexFormat::Ntx;
}

}  // namespace

bool ORDSELECT(const Value& aWin, const Value& aDBase) {
  VAB_PROC("ORDSELECT");
  static const char* const natural[4] = {"Adatbeadás sorrendje", "Eintragsreihenfolge", "Datainput order",
                                         "Datainput order"};
  static const char* const title[4] = {"Rendezettség beállítás", "Datenreihenfolge", "Sort order",
                                       "Sortiranje redova"};
  if (!aDBase.isArray() || aDBase.asArray()->size() < 4) return false;
  const rt::Array& d = *aDBase.asArray();
  auto entries = std::make_shared<rt::Array>();
  auto texts = std::make_shared<rt::Array>();
  entries->items.push_back(Value::array({Value(pick(natural))}));
  texts->items.push_back(Value(pick(natural)));

  std::string activeKey;
  bool hasActive = false;
  if (auto* wa = table::workAreas().currentArea(); wa && wa->order() > 0) {
    activeKey = wa->orderKey();
    hasActive = true;
  }
  int current = 0;
  int64_t width = 20;
  for (size_t i = 4; i <= d.size(); ++i) {
    const Value& spec = d.at(static_cast<int64_t>(i));
    Value t = ELEME(spec, 3);
    std::string key = ELEME(spec, 2).stringOr("");
    std::string text = t.isNil() ? key : t.stringOr("");
    text = rt::strtran(text, "-;");
    text = rt::strtran(text, ";", " ");
    entries->items.push_back(Value::array({Value(text)}));
    texts->items.push_back(Value(text));
    if (hasActive && activeKey == key) current = static_cast<int>(i) - 3;
    width = std::max<int64_t>(width, static_cast<int64_t>(rt::utf8Length(text)) + 5);
  }

  auto box = std::make_shared<rt::Array>();
  if (aWin.isArray()) box->items = aWin.asArray()->items;
  while (box->items.size() < 7) box->items.emplace_back();
  double top = ELEME(aWin, 1).numberOr(0), left = ELEME(aWin, 2).numberOr(0);
  box->at(1) = Value::number(top + 1);
  box->at(2) = Value::number(left + 2);
  box->at(3) = Value::number(top + 2.0 * (static_cast<double>(d.size()) - 4));
  box->at(4) = Value::number(left + static_cast<double>(width) + 4);
  box->items.emplace_back(-1);
  box->at(7) = Value(9);
  current += 1;

  std::vector<Value> args{Value(entries), Value(texts), Value(pick(title)), Value(current), Value(box)};
  Value choiceV = rt::callFunction("BOXMENU", rt::Args(std::span<Value>(args)));
  if (rt::functionExists("ABLAKZAR")) rt::callFunction("ABLAKZAR");
  int choice = static_cast<int>(choiceV.numberOr(0));
  if (choice > 0 && choice != current) {
    if (auto* wa = table::workAreas().currentArea()) {
      wa->setOrder(choice - 1);
      return true;
    }
  }
  return false;
}

std::vector<std::string> storedIndexKeys(const std::string& path) {
  std::vector<std::string> keys;
  try {
    auto f = openReadOnly(path, formatOfPath(path));
    for (size_t i = 0; i < f->orderCount(); ++i) keys.push_back(f->order(i).keyExpr());
  } catch (const rt::RuntimeError&) {
    keys.clear();
  }
  return keys;
}

bool INDKULCSELL(std::string_view cKey, std::string_view cFile) {
  // The stored key must be the descriptor's key, not merely contain it: a key wrapped in a function
  // call is another index and has to be rebuilt.
  try {
    auto f = openReadOnly(std::string(cFile), table::IndexFormat::Ntx);
    return f->orderCount() == 1 && sameKey(f->order(0).keyExpr(), cKey);
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

bool INDKULCSELLC(const Value& aDBase, std::string_view cFile) {
  try {
    auto f = openReadOnly(std::string(cFile), table::IndexFormat::Cdx);
    if (!aDBase.isArray()) return false;
    const rt::Array& d = *aDBase.asArray();
    for (size_t i = 4; i <= d.size(); ++i) {
      const Value& spec = d.at(static_cast<int64_t>(i));
      std::string tag = ELEME(spec, 1).stringOr("");
      std::string key = ELEME(spec, 2).stringOr("");
      // Each index entry's own tag must hold its key; a tag of another name with the same key does not
      // serve that entry's order.
      table::Order* o = f->findOrder(tag);
      if (!o || !sameKey(o->keyExpr(), key)) return false;
    }
    return true;
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

VAB_REGISTER(db_sort_orders) {
  using rt::Args;
  rt::registerFunction("ORDSELECT", [](Args a) { return Value(ORDSELECT(a[1], a[2])); }, 2, 2);
  rt::registerFunction("INDKULCSELL", [](Args a) { return Value(INDKULCSELL(a[1].stringOr(""), a[2].stringOr(""))); }, 2, 2);
  rt::registerFunction("INDKULCSELLC", [](Args a) { return Value(INDKULCSELLC(a[1], a[2].stringOr(""))); }, 2, 2);
}

}  // namespace vab
