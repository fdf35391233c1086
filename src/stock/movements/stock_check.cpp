#include "stock/movements/stock_check.h"

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "master/articles/article_values.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/forms/stock_common.h"
#include "ui/entry/field_access.h"
#include "ui/entry/yesno.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/doc_numbers.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock {

using rt::Args;
using rt::Value;

namespace {

// A marker-file switch read once per run; threads that race compute the same answer.
class CachedMarker {
 public:
  explicit CachedMarker(const char* file) : file_(file) {}
  bool on() {
    int s = state_.load(std::memory_order_acquire);
    if (s < 0) {
      s = VANFILE(file_) ? 1 : 0;
      state_.store(s, std::memory_order_release);
    }
    return s == 1;
  }
  void reset() { state_.store(-1, std::memory_order_release); }

 private:
  const char* file_;
  std::atomic<int> state_{-1};
};

CachedMarker& checkOff() {
  static CachedMarker m("KESZLETN.TXT");
  return m;
}
CachedMarker& strictMode() {
  static CachedMarker m("KESZLETZ.TXT");
  return m;
}

bool yes(const std::string& answer) {
  const std::string a = rt::upper(rt::alltrim(answer));
  return !a.empty() && std::string("IYJ").find(a[0]) != std::string::npos;
}

std::string quantityText(double q) { return rt::fixedText(q, 2); }

Value articleField(const Value& article, int field) {
  return lookup::KODKIF(rt::publics::get("agtor"), article, Value(field), Value(false));
}

bool sameCode(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
  return a.numberOr(0) == b.numberOr(0);
}

Value say(const std::string& text, const Value& captions = {}, const Value& letters = {}) {
  const Value win = Value::array({Value(19), Value(2), Value(23), Value(40), Value(), Value(true), Value(5), Value(3)});
  return rt::callFunction("RMESSAGEBOX", {win, Value(lookup::HMG(1)), Value(text), captions, letters});
}

std::string shortText(double n) {
  return byLanguage({"Nincs raktáron a kért mennyiség !|", "Die angeforderte Menge ist nicht auf Lager !|Es gibt ",
                     "Required amount is not in stocks !|There are "}) +
         quantityText(n) + byLanguage({" van !", " !", " !"});
}

}  // namespace

namespace stock_check_detail {
void resetForTests() {
  checkOff().reset();
  strictMode().reset();
}
}  // namespace stock_check_detail

bool VANARU(const Value& warehouse, const Value& article, const Value& quantity, const Value& booked, const Value& skip,
            const Value& refuse, const Value& credit, size_t args) {
  VAB_PROC("VANARU");
  const std::string confirm = byLanguage({"|Jóváhagyja ?", "|Bestätigen ?", "|Confirm ?"});
  const std::string warning = byLanguage({"|Készlet értékelési hibát okoz !", "|Führt zu Fehlkalkulation der Bestände !",
                                          "|Leads to stocks miscalculation !"});
  const std::string correct = byLanguage({"|Javítsa !", "Bitte korrigieren !", "Please correct !"});
  const Value field = entry::XGETACTIVE();
  const auto fieldValue = [&] { return form::callObj(field, "GetData").numberOr(0); };
  const auto setField = [&](double v) { form::callObj(field, "SetData", {Value::number(v, 2)}); };

  if (checkOff().on()) return true;
  const bool femir = rt::publics::get("lFemir").logicalOr(false);
  const double limit = rt::publics::get("nMennyLimit").numberOr(0);
  if (femir && limit != 0 && !rt::isEmpty(credit) && std::fabs(fieldValue()) > limit + 0.001) {
    say(byLanguage({"Nem volt eladva a kért mennyiség !|", "Angeforderte Menge wurde nicht verkauft !",
                    "Required amount not sold !"}) +
        quantityText(limit) + byLanguage({" volt !", " auf Lager !", " in stocks !"}) + "|" +
        byLanguage({"Javítsa !", "Bitte korrigieren !", "Please correct !"}));
    return false;
  }
  double requested = quantity.numberOr(0);
  if (requested <= 0) return true;
  if (articles::stockHandlingOff(articleField(article, 18))) return true;
  if (femir && !util::logicalIfExists("VANFEMIRARU", {warehouse, article, Value::number(fieldValue(), 2)}, true)) {
    say(shortText(limit) + correct);
    return false;
  }
  const bool strict = strictMode().on();
  double others = 0;
  if (strict) others = util::callIfExists("R_OSSZARU", {article, warehouse}).numberOr(0);
  // Leaving the form with PgDn is checked like Enter: a shortage is never let through unasked.
  if ((args > 4 && skip.numberOr(0) == 1) || !rt::isEmpty(credit)) return true;

  Value save;
  if (!DBSET(rt::publics::get("raktar"), save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  const double mult = rt::publics::get("nVKodSzorz").numberOr(0);
  if (mult != 0 && mult != 1) {
    requested = fieldValue() * mult;
    setField(requested);
    rt::publics::set("nVKodSzorz", Value(1));
  }
  const double unit = rt::publics::get("lAgMeEgys").numberOr(0);
  if (rt::publics::get("lAgMeEll").logicalOr(false) && unit != 0 &&
      std::llround(requested * 100) % std::llround(unit * 100) != 0) {
    const Value answer = rt::callFunction(
        "RMESSAGEBOX", {Value(), Value(),
                        Value("A mennyiség nem egész számú többszöröse|a csomagolási egységnek (" +
                              std::string(rt::ltrim(rt::str(unit, 12, 2))) + ")|Jóváhagyja ?"),
                        Value(), Value("IN")});
    if (!yes(answer.stringOr(""))) {
      DBREST(save);
      return false;
    }
  }
  bool result = true;
  if (wa->seek(db::RAKKULCS(warehouse, article), false)) {
    double available = 0;
    for (; !wa->eof() && wa->fieldGet(1).numberOr(0) == warehouse.numberOr(0) && sameCode(wa->fieldGet(2), article);
         wa->skip(1)) {
      if (wa->deleted()) continue;
      available = rt::money::add(available, rt::money::sub(rt::money::add(wa->fieldGet(3).numberOr(0), wa->fieldGet(6).numberOr(0)),
                                                           wa->fieldGet(8).numberOr(0)));
    }
    available = rt::money::add(available, booked.numberOr(0));
    if (rt::money::compare(rt::money::sub(rt::money::sub(available, requested), others), -0.01) < 0) {
      if (strict) {
        std::string note;
        if (others != 0) note = "|További tételeken " + std::string(rt::ltrim(rt::str(others, 12, 2))) + " felhasználás található !";
        say(shortText(available) + note + correct);
        result = false;
      } else {
        const Value answer = say(shortText(available) + warning + confirm, Value(INGEN(1)), Value(INGEN(2)));
        if (!yes(answer.stringOr(""))) {
          if (rt::isEmpty(refuse)) setField(available);
          else result = false;
        }
      }
    }
  } else if (strict) {
    say(byLanguage({"Nincs raktáron a kért anyag !", "Die angeforderte Ware ist nicht auf Lager !",
                    "Required amount is not in stocks !"}));
    result = false;
  } else {
    const Value answer = say(byLanguage({"Nincs raktáron a kért anyag !|Készlet értékelési hibát okoz !",
                                         "Die angeforderte Ware ist nicht auf Lager !", "Required amount is not in stocks !"}) +
                                 confirm,
                             Value(INGEN(1)), Value(INGEN(2)));
    if (!yes(answer.stringOr(""))) {
      if (rt::isEmpty(refuse)) setField(0);
      else result = false;
    }
  }
  DBREST(save);
  return result;
}

bool VANARUF(const Value& warehouse, const Value& articleArea) {
  const Value get = util::varValue("aGet");
  const auto at = [&](size_t n) { return get.isArray() && get.asArray()->size() >= n ? get.asArray()->at(n) : Value(); };
  Value keeping;
  if (table::WorkArea* wa = table::workAreas().area(static_cast<int>(articleArea.numberOr(0))); wa && !wa->eof())
    keeping = wa->fieldGet(18);
  // The skip flag is the article's stock-keeping switch: "1" or more means no check.
  const Value skip = Value(articles::stockHandlingOff(keeping) ? 1 : 0);
  return VANARU(warehouse, at(3), at(4), Value(0), skip, Value(), Value(), 5);
}

double ATLAR(const Value& warehouse, const Value& article) {
  if (warehouse.numberOr(0) == 0) return articleField(article, 13).numberOr(0);
  Value save;
  if (!DBSET(rt::publics::get("raktar"), save, Value(1))) {
    DBREST(save);
    return 0;
  }
  table::WorkArea* wa = table::workAreas().currentArea();
  double price;
  if (wa->seek(db::RAKKULCS(warehouse, article), false) && !wa->deleted()) {
    const double qty = rt::money::sub(rt::money::add(wa->fieldGet(3).numberOr(0), wa->fieldGet(6).numberOr(0)), wa->fieldGet(8).numberOr(0));
    const double value = rt::money::sub(rt::money::add(wa->fieldGet(4).numberOr(0), wa->fieldGet(7).numberOr(0)), wa->fieldGet(9).numberOr(0));
    // No quantity left: the settlement price stands in as the unit price.
    price = qty != 0 ? value / qty : articleField(article, 13).numberOr(0);
  } else {
    price = articleField(article, 13).numberOr(0);
  }
  DBREST(save);
  return price;
}

VAB_REGISTER(stock_movements_check) {
  rt::registerFunction("VANARU", [](Args a) { return Value(VANARU(a[1], a[2], a[3], a[4], a[5], a[6], a[7], a.count())); }, 0, 8);
  rt::registerFunction("VANARUF", [](Args a) { return Value(VANARUF(a[1], a[2])); }, 0, 2);
  rt::registerFunction("ATLAR", [](Args a) { return Value::number(ATLAR(a[1], a[2])); }, 0, 2);
}

}  // namespace vab::stock
