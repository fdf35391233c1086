// The general-ledger account fields of the cash and bank forms: FSZELL, the VALID of the active
// entry field, and the look-ups it is built from.
#include <cctype>

#include "db/access/access.h"
#include "finance/tables/ledger_checks.h"
#include "finance/tables/ledger_common.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/variants.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance {

using rt::Value;
using namespace ledger_common;

namespace {

const char* const kMissing = "A megadott főkönyvi szám nem ";
constexpr size_t kAccountLen = 9;

// Where the task stands (area, its order and record), put back on request.
class Place {
 public:
  Place() : area_(table::workAreas().current()) {
    if (table::WorkArea* w = table::workAreas().area(area_)) {
      open_ = !w->alias().empty();
      order_ = w->order();
      rec_ = w->recNo();
    }
  }
  void back() const {
    if (!open_) return;
    table::workAreas().select(area_);
    if (table::WorkArea* w = table::workAreas().area(area_)) {
      w->setOrder(order_);
      w->goTo(rec_);
    }
  }

 private:
  int area_ = 0, order_ = 0;
  uint32_t rec_ = 0;
  bool open_ = false;
};

std::string partnerText(double number) { return trim(rt::str(number, 6, 0)); }

// The partner table current on `number` in order 1; its name when found.
bool partnerFound(double number, std::string* name) {
  const Value d = desc("partner");
  if (!TableDesc::isDescriptor(d) || !DBSELECT(d, Value(false), Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || !w->seek(Value(number, 0), false) || w->eof()) return false;
  if (name && w->fieldCount() >= 2) *name = trim(w->fieldGet(2).stringOr(""));
  return true;
}

void writeBeside(const Value& field, const std::string& text) {
  if (field.isObject()) callIfExists("KODKIFIR", {field, Value(text)});
}

}  // namespace

bool accountWellFormed(std::string_view text) {
  const std::string t = trim(text);
  if (t.empty()) return true;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  if (t[0] == '0') return false;
  return t.find_first_not_of('0', 1) != std::string::npos || t[0] != '1';
}

bool FVALTOZTAT(const Value& field) {
  if (!VANFILE("UTOKONT.TXT")) return true;
  if (!field.isObject()) return true;
  return field.asObject()->getMember("CHANGED").logicalOr(true);
}

int FOKHANDLE() {
  const Value d = desc("foksz");
  if (!TableDesc::isDescriptor(d)) return 0;
  const std::string alias = TableDesc(d).alias();
  int area = table::workAreas().areaOf(alias);
  if (area > 0) return area;
  CurrentAreaBack back;
  Value got;
  if (DBSELECT(d, Value(false), Value(1), {}, &got)) area = table::workAreas().current();
  return area;
}

bool VANFOK(const std::string& account, bool* ledgerCard) {
  const ChartRow r = chartRow("foksz", account);
  if (ledgerCard) *ledgerCard = r.found && r.ledgerCard;
  return r.found;
}

bool LEVELELL1(const std::string& account) {
  if (trim(account).empty()) return false;
  bool card = false;
  return VANFOK(account, &card) && card;
}

bool FSZRESZKERES(const std::string& account) {
  const Value d = desc("foksz");
  Value save;
  if (!TableDesc::isDescriptor(d) || !DBSET(d, save, Value(1))) return false;
  if (table::WorkArea* w = table::workAreas().currentArea()) w->goTop();
  const Value r = callIfExists("OSZTEDIT", {d, Value(false), Value(2), Value(std::string(rt::rtrim(account)))});
  bool chosen = false;
  if (r.isArray() && !r.asArray()->items.empty()) {
    setField(activeField(), r.asArray()->at(1));
    chosen = true;
  }
  DBREST(save);
  return chosen;
}

bool LEVELELL(const std::string& account) {
  if (trim(account).empty()) return true;
  bool card = false;
  if (!VANFOK(account, &card)) {
    box(std::string(kMissing) + "létezik !");
    return false;
  }
  if (!card) return FSZRESZKERES(account);
  return true;
}

bool R_FOKELL(bool emptyAllowed, bool showText) {
  const Value d = desc("foksz");
  const Value chooser(rt::CodeBlock::fromFunction([d](rt::Args) { return callIfExists("OSZTEDIT", {d, Value(true)}); },
                                              "{||OSZTEDIT(foksz,.T.)}"));
  return callIfExists("KODELL", {d, chooser, Value(emptyAllowed), showText ? Value(true) : Value(), Value(), util::varValue("nFSzMezo")})
      .logicalOr(false);
}

bool FOLYO(const std::string& value, bool showText) {
  const Value field = activeField();
  const Place place;
  if (chartRow("foksz", trim(value)).category != 3) return true;
  bool ok = true;
  const Value d = desc("partner");
  if (TableDesc::isDescriptor(d) && DBSELECT(d, Value(false), Value(2))) {
    if (table::WorkArea* w = table::workAreas().currentArea()) w->goTop();
    const Value r = callIfExists("VEVOEDIT", {d, Value(2)});
    if (r.isArray() && !r.asArray()->items.empty()) {
      std::string account;
      for (char c : fieldText(field))
        if (c != ' ') account += c;
      const std::string joined = account + partnerText(r.asArray()->at(1).numberOr(0));
      if (joined.size() > kAccountLen) {
        // Account and partner together do not fit the field: nothing is cut, the clerk chooses again.
        box("A főkönyvi szám és a partnerszám együtt|legfeljebb 9 karakter lehet !");
        ok = false;
      } else {
        setField(field, Value(rt::padr(joined, kAccountLen)));
        if (showText) {
          table::WorkArea* w = table::workAreas().currentArea();
          writeBeside(field, w && w->fieldCount() >= 2 ? trim(w->fieldGet(2).stringOr("")) : "");
        }
      }
    }
  }
  place.back();
  return ok;
}

bool PART_VAN(const std::string& partner, bool showText) {
  const Value field = activeField();
  if (beginsWith(partner, "0")) {
    box(trim(partner) + " partnerszám nem létezik !");
    return false;
  }
  const Place place;
  const double number = rt::val(trim(partner)).value;
  std::string name;
  const bool found = partnerFound(number, &name);
  if (!found)
    box(partnerText(number) + " partnerszám nem létezik !");
  else if (showText)
    writeBeside(field, name);
  place.back();
  return found;
}

bool FSZELL(bool posting, bool showText, bool partnerSuffix, bool force) {
  const Value field = activeField();
  const std::string v = fieldText(field);
  const std::string t = trim(v);
  if (!t.empty() && !accountWellFormed(t)) return false;
  if (switchOn("VOZOVE") && (beginsWith(v, "31") || beginsWith(v, "45"))) return true;
  if (partnerSuffix) {
    for (size_t i = 1; i <= t.size(); ++i) {
      if (chartRow("foksz", t.substr(0, i)).category != 3) continue;
      if (i == t.size()) return FOLYO(v, showText);
      return PART_VAN(t.substr(i), showText);
    }
  }
  // A chooser may have put another account into the field: read it afresh.
  const auto now = [&field] { return fieldText(field); };
  if (posting) {
    if (FVALTOZTAT(field) || force) {
      if (!R_FOKELL(false, showText)) return false;
      if (!LEVELELL(now())) return false;
      if (trim(now()).empty()) return false;
    }
    return true;
  }
  if (!R_FOKELL(true, showText)) return false;
  return trim(now()).empty() || LEVELELL(now());
}

VAB_REGISTER(finance_ledger_accounts) {
  using rt::Args;
  const auto text = [](const Value& v) { return v.stringOr(""); };
  rt::registerFunction("FSZELL", [](Args a) {
    return Value(FSZELL(a[1].logicalOr(false), a[2].logicalOr(false), a[3].logicalOr(false), a[4].logicalOr(false)));
  }, 0, 4);
  rt::registerFunction("R_FOKELL", [](Args a) { return Value(R_FOKELL(a[1].logicalOr(false), a[2].logicalOr(false))); }, 0, 2);
  rt::registerFunction("LEVELELL", [text](Args a) { return Value(LEVELELL(text(a[1]))); }, 0, 1);
  rt::registerFunction("LEVELELL1", [text](Args a) { return Value(LEVELELL1(text(a[1]))); }, 0, 1);
  rt::registerFunction("VANFOK", [text](Args a) {
    bool card = false;
    const bool found = VANFOK(text(a[1]), &card);
    if (a.count() >= 2) a.ref(2) = Value(card);
    return Value(found);
  }, 0, 2);
  rt::registerFunction("FSZRESZKERES", [text](Args a) { return Value(FSZRESZKERES(text(a[1]))); }, 0, 1);
  rt::registerFunction("FVALTOZTAT", [](Args a) { return Value(FVALTOZTAT(a[1])); }, 0, 1);
  rt::registerFunction("FOLYO", [text](Args a) { return Value(FOLYO(text(a[1]), a[2].logicalOr(false))); }, 0, 2);
  rt::registerFunction("PART_VAN", [text](Args a) { return Value(PART_VAN(text(a[1]), a[2].logicalOr(false))); }, 0, 2);
  rt::registerFunction("FOKHANDLE", [](Args) { return Value(FOKHANDLE()); }, 0, 0);
}

}  // namespace vab::finance
