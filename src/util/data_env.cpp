#include "util/data_env.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "util/byname.h"

namespace vab {
namespace {

using rt::Value;

std::mutex gMutex;
Value gSaved;  // the path list of the current data, taken once per run

Value cloneList(const Value& list) {
  std::vector<Value> items;
  if (list.isArray()) items = list.asArray()->items;
  return Value::array(std::move(items));
}

// Entries of the data directory named "A*." (no extension) whose second character is a digit.
std::vector<std::string> archiveNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(rt::taskDataDir(), ec)) {
    const std::string n = e.path().filename().string();
    if (n.size() >= 2 && (n[0] == 'A' || n[0] == 'a') && n.find('.') == std::string::npos &&
        n[1] >= '0' && n[1] <= '9')
      names.push_back(std::string(rt::alltrim(n)));
  }
  std::sort(names.begin(), names.end(), std::greater<>());
  return names;
}

}  // namespace

void resetSavedPath() {
  std::lock_guard lock(gMutex);
  gSaved = Value();
}

Value GETSAVPATH() {
  std::lock_guard lock(gMutex);
  return gSaved.isNil() ? Value() : cloneList(gSaved);
}

std::string MENU0() {
  Value saved;
  {
    std::lock_guard lock(gMutex);
    if (gSaved.isNil() || (gSaved.isArray() && gSaved.asArray()->size() == 0)) {
      Value p = GETPATH();
      if (!p.isArray()) {
        PATHGEN();
        p = GETPATH();
      }
      gSaved = cloneList(p);
    }
    saved = cloneList(gSaved);
  }
  const std::vector<std::string> names = archiveNames();
  if (names.empty()) return "";

  std::vector<Value> rows{Value::array({Value("Aktuális adatok")})};
  std::vector<Value> descriptions{Value("Aktuális adatok")};
  std::vector<std::string> texts{"Aktuális adatok"};
  for (const auto& n : names) {
    const std::string text = n.substr(1) + " év";
    texts.push_back(text);
    rows.push_back(Value::array({Value(text)}));
    descriptions.push_back(Value(text + "i archív adatok"));
  }
  int start = 1;
  if (Value cur = GETPATH(); cur.isArray() && cur.asArray()->size() > 0) {
    const std::string first = cur.asArray()->at(1).stringOr("");
    if (!first.empty()) {
      for (size_t i = 0; i < names.size(); ++i)
        if (first.rfind(names[i], 0) == 0) {
          start = static_cast<int>(i) + 2;
          break;
        }
    }
  }
  // The choice box belongs to the entry-field services; without it nothing is chosen.
  if (!rt::functionExists("BOXMENU")) return "";
  const Value spec = Value::array({Value(6), Value(15), Value(11), Value(53), Value(), Value(true), Value(3), Value(1),
                                   Value(-1.0, 1)});
  const Value chosen = rt::callFunction(
      "BOXMENU", {Value::array(rows), Value::array(descriptions), Value("Adatkörnyezet"), Value(start), spec});
  const int row = static_cast<int>(chosen.numberOr(0));
  std::string result;
  if (row >= 1 && row <= static_cast<int>(texts.size())) {
    result = texts[static_cast<size_t>(row - 1)];
    if (row == 1) {
      SETPATH(saved);
    } else {
      std::vector<Value> list{Value(names[static_cast<size_t>(row - 2)] + "\\")};
      for (const Value& v : saved.asArray()->items) list.push_back(v);
      SETPATH(Value::array(std::move(list)));
    }
    Value root = util::callIfExists("ROOTWINDOW");
    if (root.isObject()) {
      const Value base = root.asObject()->getMember("cargo");
      const std::string title = base.stringOr("") + std::string(15, ' ') +
                                rt::publics::get("FelhNev").stringOr("") + " " + result;
      Value arg(title);
      root.asObject()->callMethod("setTitle", rt::Args(std::span<Value>(&arg, 1)));
    }
  }
  util::callIfExists("ABLAKZAR");
  return result;
}

VAB_REGISTER(data_env) {
  rt::registerFunction("MENU0", [](rt::Args) { return Value(MENU0()); }, 0, 0);
  rt::registerFunction("GETSAVPATH", [](rt::Args) { return GETSAVPATH(); }, 0, 0);
}

}  // namespace vab
