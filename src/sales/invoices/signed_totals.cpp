#include "sales/invoices/signed_totals.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/invoices/totals.h"
#include "util/byname.h"

namespace vab::sales {

using rt::Value;

namespace {

bool given(const Value& v) { return !v.isNil() && !rt::isEmpty(v); }
bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); }

table::WorkArea* current() { return table::workAreas().currentArea(); }

Value fieldByName(const char* name) {
  table::WorkArea* a = current();
  const int pos = a ? a->fieldPos(name) : 0;
  return pos > 0 ? a->fieldGet(pos) : Value("");
}
Value fieldAt(int pos) {
  table::WorkArea* a = current();
  return a && pos >= 1 && pos <= a->fieldCount() ? a->fieldGet(pos) : Value();
}

bool creditNote() { return beginsWith(fieldAt(7).stringOr(""), "Jóváírás"); }

int specialKind() {
  const Value v = util::callIfExists("SPECSZLA");
  return v.isNumeric() ? static_cast<int>(v.asInt()) : 0;
}

double call(const Value& number, const Value& net, const Value& code, bool force, const Value& rewrite, Value* currency) {
  TotalsCall c;
  c.number = number;
  c.net = net.logicalOr(false);
  c.vatCode = code;
  c.force = force;
  c.rewrite = given(rewrite);
  c.currency = currency;
  return SZLAOSSZ(c);
}

// The hand-set invoices: number -> amounts (possibly none); "*" before a number keeps a credit
// note's stored amounts negated even when their signs are mixed.
struct HandSet {
  std::string path;
  std::map<std::string, std::vector<double>> rows;
  std::vector<std::string> alwaysNegated;
};
std::mutex gHandMutex;
std::map<std::string, HandSet> gHandSets;  // by the file's full path

const HandSet* handSet() {
  const std::string found = FILEPATH("SZLAKEZI.TXT");
  if (found.empty()) return nullptr;
  const std::string path = rt::resolveTaskPath(found);
  std::lock_guard lock(gHandMutex);
  auto it = gHandSets.find(path);
  if (it != gHandSets.end()) return &it->second;
  HandSet set;
  set.path = path;
  std::string text;
  if (rt::readFile(path, text)) {
    for (const std::string& raw : rt::memoLines(text, 250)) {
      std::string l(rt::alltrim(raw));
      if (l.empty() || l[0] == '#') continue;
      bool negated = false;
      if (l[0] == '*') {
        negated = true;
        l = std::string(rt::alltrim(l.substr(1)));
      }
      size_t p = l.find_first_of(" ;\t");
      const std::string number = l.substr(0, p);
      if (negated) {
        set.alwaysNegated.push_back(number);
        continue;
      }
      std::vector<double> row;
      while (p != std::string::npos) {
        const size_t b = l.find_first_not_of(" ;\t", p);
        if (b == std::string::npos) break;
        size_t used = 0;
        row.push_back(rt::parseNumber(std::string_view(l).substr(b), &used));
        if (used == 0) break;
        p = b + used;
      }
      set.rows[number] = row;
    }
  }
  return &gHandSets.emplace(path, std::move(set)).first->second;
}

bool alwaysNegated(const std::string& number) {
  const HandSet* s = handSet();
  if (!s) return false;
  for (const auto& n : s->alwaysNegated)
    if (n == number) return true;
  return false;
}

// An amount from a hand-set row.
double fromRow(const std::vector<double>& r, bool net, const Value& code) {
  auto at = [&](size_t i) { return i <= r.size() ? r[i - 1] : 0.0; };
  const std::string c = code.stringOr("");
  if (!given(code)) {
    if (!net) return at(1);
    if (r.size() == 4) return at(3) + at(4);
    return at(3) + (r.size() >= 5 ? at(5) : 0);
  }
  if (c == "27") return net ? at(3) : at(2);
  if (c == " 0") return r.size() == 4 && net ? at(4) : 0;
  if (c == "18") return r.size() >= 5 ? (net ? at(5) : at(4)) : 0;
  return 0;
}

// The breakdown last unpacked by this task, with its mixed-sign mark.
struct Unpacked {
  std::string number;
  std::string text;  // the breakdown as stored: a rewritten one is unpacked again
  double total = 0;
  std::vector<std::string> codes;
  std::vector<double> nets, vats;
  bool mixed = false;
};
std::mutex gUnpackMutex;
std::map<int, Unpacked> gUnpacked;
[[maybe_unused]] const int kUnpackedDrop = rt::addTaskEndHook([](int task) {
  std::lock_guard lock(gUnpackMutex);
  gUnpacked.erase(task);
});

std::vector<double> numbersOf(const Value& v) {
  std::vector<double> out;
  if (v.isArray())
    for (const Value& x : v.asArray()->items) out.push_back(x.numberOr(0));
  return out;
}

}  // namespace

std::string ELOSZSZAM() {
  const std::string note = fieldByName("SZMEGJ").stringOr("");
  if (beginsWith(note, "E:")) return note;
  return fieldByName("VRENDSZAM").stringOr("");
}

double SZLAOSSZR(const Value& number, const Value& net, const Value& vatCode, const Value& forceArg, const Value& rewrite,
                 Value* currency) {
  VAB_PROC("SZLAOSSZR");
  rt::PrivateScope scope;
  Value& finalDate = scope.declare("dTeljDatV", Value(""));
  bool force = given(forceArg);
  double amount = call(number, net, vatCode, force, rewrite, currency);
  const std::string ref = ELOSZSZAM();
  int sign = 1;
  if (creditNote()) {
    if ((amount > 0 && specialKind() == 0) || vatCode.isString()) amount = -amount;
    sign = -1;
  }
  const Value date = fieldAt(2);
  if (!(beginsWith(ref, "R:") || beginsWith(ref, "E:"))) return amount;
  table::WorkArea* h = current();
  if (!h) return amount;
  const int numberPos = h->fieldPos("SZAMLSZAM");
  Value length(numberPos > 0 ? h->fieldDef(numberPos).len : 10);
  Value advance(std::string(rt::substr(ref, 3, static_cast<int64_t>(length.asInt()))));
  if (rt::functionExists("ELOSZLASZAM")) {
    // ELOSZLASZAM(number, @length): the length may come back shorter.
    rt::Value argv[] = {advance, length};
    const Value normalised = rt::callFunction("ELOSZLASZAM", rt::Args(std::span<Value>(argv)));
    if (normalised.isString()) advance = normalised;
    if (argv[1].isNumeric()) length = argv[1];
  }
  const int64_t len = length.asInt();
  std::string rest(rt::substr(ref, 3 + len));
  if (trimmed(advance).empty()) return amount;
  const uint32_t rec = h->recNo();
  const int order = h->order();
  if (order != 1) h->setOrder(1);
  for (;;) {
    h->seek(Value(rt::padr(rt::rtrim(advance.stringOr("")), static_cast<size_t>(len))), false);
    const Value advanceDate = h->eof() ? Value() : h->fieldGet(2);
    if (util::logicalIfExists("AFAVALT2006", {date, advanceDate}, false)) {
      finalDate = date;
      force = true;
    } else {
      finalDate = Value("");
    }
    amount = rt::money::sub(amount, sign * call(advance, net, vatCode, force, rewrite, currency));
    table::workAreas().select(h->number());
    if (rt::alltrim(rest).empty()) break;
    Value next(std::string(rt::substr(rest, 2, len)));
    if (rt::functionExists("SZSZAMKIEG")) next = rt::callFunction("SZSZAMKIEG", {next});
    advance = next;
    rest = std::string(rt::substr(rest, 2 + len));
  }
  if (order != 1) h->setOrder(order);
  h->goTo(rec);
  return amount;
}

bool FMSPECSZLA(const Value& number, std::vector<double>* row) {
  const HandSet* s = handSet();
  if (!s) return false;
  auto it = s->rows.find(trimmed(number));
  if (it == s->rows.end()) return false;
  if (row && !it->second.empty()) *row = it->second;
  return true;
}

std::string MATELOJEL(double x) { return x < 0 ? "-" : "+"; }

double C_OSSZ(const Value& number, bool net, const Value& vatCode) {
  VAB_PROC("C_OSSZ");
  std::vector<double> row;
  const bool listed = FMSPECSZLA(number, &row);
  table::WorkArea* h = current();
  const bool delivery = h && beginsWith(rt::upper(h->alias()), "SZAL");
  const int bontPos = h && !delivery ? h->fieldPos("SZFAFABONT") : 0;
  if (bontPos > 0 && given(h->fieldGet(bontPos)) && rt::functionExists("AFAUNPACK")) {
    const bool credit = creditNote();
    const std::string n = trimmed(number);
    Unpacked u;
    {
      std::lock_guard lock(gUnpackMutex);
      u = gUnpacked[rt::currentTask().id()];
    }
    const std::string stored = h->fieldGet(bontPos).stringOr("");
    if (u.number != n || u.text != stored) {
      const Value b = rt::callFunction("AFAUNPACK", {Value(stored)});
      u = Unpacked{};
      u.number = n;
      u.text = stored;
      if (b.isArray() && b.asArray()->size() >= 4) {
        u.total = b.asArray()->at(1).numberOr(0);
        if (const Value& codes = b.asArray()->at(2); codes.isArray())
          for (const Value& c : codes.asArray()->items) u.codes.push_back(c.stringOr(""));
        u.nets = numbersOf(b.asArray()->at(3));
        u.vats = numbersOf(b.asArray()->at(4));
      }
      if (credit && !alwaysNegated(n))
        for (size_t i = 1; i < u.nets.size(); ++i)
          if (MATELOJEL(u.nets[i]) != MATELOJEL(u.nets[0]) || MATELOJEL(u.nets[i]) != MATELOJEL(u.nets[i - 1])) u.mixed = true;
      std::lock_guard lock(gUnpackMutex);
      gUnpacked[rt::currentTask().id()] = u;
    }
    double amount = 0;
    if (!given(vatCode)) {
      amount = u.total;
      if (!net)
        for (double v : u.vats) amount = rt::money::add(amount, v);
    } else {
      const std::string c = vatCode.stringOr("");
      for (size_t i = 0; i < u.codes.size(); ++i)
        if (u.codes[i] == c) amount = net ? (i < u.nets.size() ? u.nets[i] : 0) : (i < u.vats.size() ? u.vats[i] : 0);
    }
    if (credit && amount > 0 && !u.mixed) amount = -amount;
    return amount;
  }
  if (specialKind() == 1 || listed) {
    if (!row.empty()) return fromRow(row, net, vatCode);
    return SZLAOSSZR(number, Value(net), vatCode, Value(), Value(true));
  }
  return (creditNote() ? -1 : 1) * std::fabs(SZLAOSSZR(number, Value(net), vatCode, Value(), Value(true)));
}

double C_OSSZF(const Value& number, bool net, const Value& vatCode) {
  VAB_PROC("C_OSSZF");
  const int sign = creditNote() ? -1 : 1;
  std::vector<double> row;
  const bool listed = FMSPECSZLA(number, &row);
  if (listed && !row.empty()) return fromRow(row, net, vatCode);
  const double r = SZLAOSSZR(number, Value(net), vatCode, Value(), Value(true));
  if (specialKind() > 0 || listed) return sign * r;
  return sign == 1 ? r : -std::fabs(r);
}

double C_OSSZO(const Value& number) {
  if (FMSPECSZLA(number)) return C_OSSZ(number, false);
  return db::SZFEJSZORZO() * std::fabs(fieldAt(12).numberOr(0));
}

double FAMSPEC(const Value& number) {
  double vat = C_OSSZ(number, false) - C_OSSZ(number, true);
  const int sign = db::SZFEJSZORZO();
  if ((sign < 0 && vat > 0) || (sign > 0 && vat < 0)) vat = -vat;
  return vat;
}

namespace signed_detail {
void forget() {
  {
    std::lock_guard lock(gUnpackMutex);
    gUnpacked.clear();
  }
  std::lock_guard lock(gHandMutex);
  gHandSets.clear();
}
}  // namespace signed_detail

namespace {
Value szlaosszr(rt::Args a) {
  Value currency;
  const double r = SZLAOSSZR(a[1], a[2], a[3], a[4], a[5], a.count() >= 6 ? &currency : nullptr);
  if (a.count() >= 6 && !currency.isNil()) a.ref(6) = currency;
  return Value::number(r);
}
}  // namespace

VAB_REGISTER(sales_signed_totals) {
  using rt::Args;
  rt::registerFunction("SZLAOSSZR", szlaosszr, 1, 7);
  rt::registerFunction("ELOSZSZAM", [](Args) { return Value(ELOSZSZAM()); }, 0, 0);
  rt::registerFunction("FMSPECSZLA", [](Args a) {
    std::vector<double> row;
    const bool listed = FMSPECSZLA(a[1], &row);
    if (listed && !row.empty() && a.count() >= 2) {
      std::vector<Value> items;
      for (double x : row) items.push_back(Value::number(x));
      a.ref(2) = Value::array(items);
    }
    return Value(listed);
  }, 1, 2);
  rt::registerFunction("MATELOJEL", [](Args a) { return Value(MATELOJEL(a[1].numberOr(0))); }, 1, 1, true);
  rt::registerFunction("C_OSSZ", [](Args a) { return Value::number(C_OSSZ(a[1], a[2].logicalOr(false), a[3])); }, 1, 3);
  rt::registerFunction("C_OSSZF", [](Args a) { return Value::number(C_OSSZF(a[1], a[2].logicalOr(false), a[3])); }, 1, 3);
  rt::registerFunction("C_OSSZO", [](Args a) { return Value::number(C_OSSZO(a[1])); }, 1, 1);
  rt::registerFunction("FAMSPEC", [](Args a) { return Value::number(FAMSPEC(a[1])); }, 1, 1);
}

}  // namespace vab::sales
