#include "master/prices/promo_prices.h"

#include <filesystem>
#include <map>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "util/byname.h"
#include "util/work_table_files.h"

namespace vab::prices {

using rt::Value;
using util::callIfExists;

namespace {

Value pub(const char* name) { return util::varValue(name); }

Value blockOf(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](rt::Args) { return fn(); }));
}

Value say(const std::string& text, const char* letters = nullptr) {
  return callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(), letters ? Value(letters) : Value()});
}

// True when record field 1 holds `code`: numbers by value, texts whole (trailing blanks aside),
// so the promotion of "A-10" never answers for "A-1".
bool sameArticle(const Value& stored, const Value& code) {
  if (stored.isNumeric() || code.isNumeric()) return stored.numberOr(-1) == code.numberOr(-2);
  return rt::rtrim(stored.stringOr("")) == rt::rtrim(code.stringOr(""));
}

// The promotional table current at the first record of `code`; the work area, 0 when the table
// is not in use. The caller's area is selected again by the guard.
struct AreaBack {
  int area = table::workAreas().current();
  ~AreaBack() { table::workAreas().select(area); }
};

table::WorkArea* seekArticle(const Value& code) {
  const Value desc = pub("specar");
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) return nullptr;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return nullptr;
  Value key = code;
  if (code.isString() && w->fieldCount() >= 1) {
    const auto f = w->structure().front();
    if (f.type == 'C') key = Value(rt::padr(code.asString(), static_cast<size_t>(f.len)));
  }
  if (!w->seek(key, false)) return nullptr;
  return w;
}

Value pricesOf(table::WorkArea& w) {
  std::vector<Value> p;
  for (int i = 4; i <= 7; ++i) p.push_back(Value::number(w.fieldGet(i).numberOr(0), 2));
  return Value::array(std::move(p));
}

rt::Date dateOf(const Value& v) { return v.isDate() ? v.asDate() : rt::Date(); }

}  // namespace

Value SPECARVAN(const Value& code, rt::Date& date, rt::Date& end) {
  AreaBack back;
  Value answer = Value::array();
  table::WorkArea* w = seekArticle(code);
  if (!w) return answer;
  for (; !w->eof() && sameArticle(w->fieldGet(1), code); w->skip()) {
    const rt::Date first = dateOf(w->fieldGet(2)), last = dateOf(w->fieldGet(3));
    // An empty first or last day never holds a date.
    if (date.empty() || first.empty() || last.empty()) continue;
    if (first <= date && last >= date) {
      answer = pricesOf(*w);
      date = first;
      end = last;
    }
  }
  return answer;
}

Value SPECARVAN(const Value& code, rt::Date start, uint32_t& recNo) {
  AreaBack back;
  recNo = 0;
  Value answer = Value::array();
  table::WorkArea* w = seekArticle(code);
  if (!w) return answer;
  for (; !w->eof() && sameArticle(w->fieldGet(1), code); w->skip()) {
    if (dateOf(w->fieldGet(2)) == start) {
      recNo = w->recNo();
      answer = pricesOf(*w);
    }
  }
  return answer;
}

double promoGross(double net, double rate) { return rt::roundHalfAway(rt::money::percentOf(net, rt::money::add(100, rate)), 1); }
double promoNet(double gross, double rate) { return rt::money::quotient(rt::money::times(gross, 100), rt::money::add(100, rate), 1); }

double articleVatRate() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w || w->fieldPos("AAFA") <= 0 || w->eof()) return 0;
  return rt::val(rt::alltrim(w->fieldGet("AAFA").stringOr(""))).value;
}

bool SPECARSET(const Value&, const Value&) {
  const Value field = callIfExists("XGETACTIVE");
  if (!field.isObject()) return true;
  const Value v = field.asObject()->callMethod("GetData", {});
  return v.numberOr(0) >= 0;
}

namespace {

// A PRIVATE of the maintenance window, read and written by name.
using util::varBlock;

// The group and the period; false on Esc.
bool askPeriod(bool withGroup, std::string& group, rt::Date& from, rt::Date& to) {
  Value oldGetList;
  const bool hadGetList = rt::findVar("GetList", oldGetList);
  const Value getList = Value::array();
  if (hadGetList) rt::assignVar("GetList", getList);
  const int bottom = withGroup ? 10 : 9;
  const Value spec = Value::array({Value(2), Value(4), Value(bottom), Value(45), Value(), Value(true), Value(3), Value(1)});
  callIfExists("ABLAKNYIT", {spec, Value::array({Value("Akciós ártábla rögzítés"), callIfExists("WMG", {Value("Kk")})})});
  std::vector<Value> helps;
  int row = 1;
  auto label = [&](const char* text) {
    callIfExists("SAYGEN", {Value(), Value(), Value(), Value(row), Value(2), Value(text)});
  };
  auto get = [&](const char* name, const Value& valid, const Value& picture) {
    getList.asArray()->items.push_back(callIfExists(
        "GETGEN", {Value(), Value(), Value(), Value(row), Value(19), Value(), valid, varBlock(name), Value(name), picture}));
  };
  if (withGroup) {
    label("Árucsoport kódja");
    get("cACsop", Value(rt::macroBlock("{|| ACsopEll(.T.,.T.)}")), Value("@!"));
    helps.emplace_back("ACSOP");
    ++row;
  }
  label("Érv.kezdőnapja  ");
  get("dKezd", Value(), Value());
  helps.emplace_back("DATTOL");
  ++row;
  label("Érv.végnapja    ");
  get("dVeg", blockOf([] {
        const rt::Date a = dateOf(util::varValue("dKezd")), b = dateOf(util::varValue("dVeg"));
        return Value(a <= b);
      }),
      Value());
  helps.emplace_back("DATIG");
  callIfExists("HELPCOLLECT", {getList, Value(), Value(), Value(), Value::array(std::move(helps))});
  int key = 27;
  while (rt::functionExists("READMODALR")) {
    key = static_cast<int>(rt::callFunction("READMODALR", {getList, Value(), Value(10)}).numberOr(27));
    if (key == 27) break;
    if (key == 3) {
      if (!dateOf(util::varValue("dKezd")).empty()) break;
      say("Töltse ki a dátumokat !");
    }
  }
  callIfExists("HELPCLOSE");
  getList.asArray()->items.clear();
  if (hadGetList) rt::assignVar("GetList", oldGetList);
  callIfExists("ABLAKZAR");
  if (key != 3) return false;
  group = std::string(rt::rtrim(util::varValue("cACsop").stringOr("")));
  from = dateOf(util::varValue("dKezd"));
  to = dateOf(util::varValue("dVeg"));
  return true;
}

// What the browse showed of a stored record in the gross entry mode: the prices as shown and as
// stored, so that a cell the clerk left alone keeps its stored net price.
struct Shown {
  double gross[4];
};

}  // namespace

void SPECARROGZ() {
  const bool gross = VANFILE("DMERLEG.TXT");
  const Value agtor = pub("agtor"), specar = pub("specar");
  auto& areas = table::workAreas();
  AreaBack back;
  if (!TableDesc::isDescriptor(specar)) {
    say("Az akciós ártábla (SPECAR) nincs használatban !");
    return;
  }
  Value artArea;
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1), Value(), &artArea)) return;
  const int articles = static_cast<int>(artArea.numberOr(0));
  table::WorkArea* art = areas.area(articles);
  const int groupPos = art ? art->fieldPos("ACSOP") : 0;
  const size_t groupWidth = groupPos > 0 ? static_cast<size_t>(art->structure()[static_cast<size_t>(groupPos - 1)].len) : 6;

  rt::PrivateScope scope;
  scope.declare("cACsop", Value(std::string(groupWidth, ' ')));
  scope.declare("dKezd", Value(rt::Date()));
  scope.declare("dVeg", Value(rt::Date()));
  std::string group;
  rt::Date from, to;
  if (!askPeriod(groupPos > 0, group, from, to)) return;

  // The work table: W1 follows the article code's type and width.
  const Value sample = pub("A_KULCS");
  const std::string picture = pub("P_ASZAM_").stringOr("");
  std::vector<table::FieldDef> fields;
  if (sample.isNumeric()) {
    const int width = std::max<int>(1, static_cast<int>(rt::utf8Length(picture.empty() ? "9999999999" : picture)));
    if (picture.starts_with("@")) fields.push_back({"W1", 'C', std::max(1, width - 3), 0});
    else fields.push_back({"W1", 'N', width, 0});
  } else {
    fields.push_back({"W1", 'C', std::max<int>(1, static_cast<int>(rt::utf8Length(sample.stringOr(std::string(14, ' '))))), 0});
  }
  for (const char* n : {"W2", "W3", "W4", "W5"}) fields.push_back({n, 'N', 11, 2});
  fields.push_back({"W6", 'N', 10, 0});
  fields.push_back({"W7", 'C', 10, 0});

  util::WorkTableFiles wt;  // its files go whatever way the run ends
  std::string id;
  try {
    const WorkName claimed = claimWorkName("WS");
    id = claimed.id;
    wt.path = claimed.path;
    table::createTable(wt.path + ".DBF", fields, table::Engine::DbfNtx);
    wt.area = areas.use({wt.path + ".DBF", "", false, false, table::Engine::DbfNtx});
    if (wt.area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "SPECARROGZ", "Open error", {Value(id)}));
    table::WorkArea::IndexCreate ic;
    ic.bagPath = wt.path + ".NTX";
    ic.keyText = "HUpper(W7)";
    areas.area(wt.area)->createIndex(ic);
    areas.area(wt.area)->setOrder(1);
  } catch (const rt::RuntimeError&) {
    say("A munkaállomány nem hozható létre !");
    return;
  }
  table::WorkArea& w = *areas.area(wt.area);

  // The rows: every article of the group, with the prices stored for this first day.
  std::map<uint32_t, Shown> shown;  // work row → gross prices shown
  callIfExists("MOZIZ", {Value("E"), Value("Árkarbantartás előkészítése")});
  double count = 0;
  for (art->goTop(); !art->eof(); art->skip()) {
    callIfExists("MOZIZ", {Value::number(++count)});
    if (!group.empty() && !rt::rtrim(art->fieldGet(groupPos).stringOr("")).starts_with(group)) continue;
    const Value code = art->fieldGet(1);
    uint32_t rec = 0;
    const Value prices = SPECARVAN(code, from, rec);
    areas.select(articles);
    const double rate = articleVatRate();
    if (!w.append()) break;
    w.fieldPut(1, code);
    w.fieldPut(7, Value(rt::padr(art->fieldGet(2).stringOr(""), 10)));
    if (rec) {
      Shown s{};
      for (int i = 0; i < 4; ++i) {
        double p = prices.asArray()->at(i + 1).numberOr(0);
        if (gross) p = s.gross[i] = promoGross(p, rate);
        w.fieldPut(2 + i, Value::number(p, 2));
      }
      if (gross) shown[w.recNo()] = s;
    }
    w.fieldPut(6, Value(static_cast<long long>(rec)));
  }
  callIfExists("MOZIZ", {Value("U")});
  w.commit();
  areas.select(wt.area);
  w.goTop();

  const Value titles = Value::array({Value("Termék"), Value("Egységár 1"), Value("Egységár 2"), Value("Egységár 3"), Value("Egységár 4"),
                                     Value(), Value()});
  IndexSpec ix;
  ix.name = id;
  ix.key = "HUpper(W7)";
  ix.title = Value("Cikknév szerint");
  // The work table is this run's alone, held exclusively: its cells need no record lock.
  const Value desc = makeDescriptor(TableHead{id, "Akciós árjegyzék karbantartás", true, {}}, titles, titles, {ix});
  rt::PrivateScope workScope;
  workScope.declare(id, desc);

  const std::vector<int> order = gross ? std::vector<int>{2, 3, 4, 5} : std::vector<int>{4, 5, 2, 3};
  std::vector<Value> cols{Value(1), Value::array({agtor, Value(1), Value(2)})};
  std::vector<Value> marks{Value(false), Value(false)};
  for (size_t i = 0; i < order.size(); ++i) {
    cols.emplace_back(order[i]);
    const bool first = i == 0;
    marks.push_back(blockOf([first, gross] { return Value(SPECARSET(Value(first), Value(gross))); }));
  }
  const Value keys = callIfExists("SAVSETK");
  callIfExists("SETKEY_R", {Value(-5), blockOf([&areas, area = wt.area] {
                              table::WorkArea* wa = areas.area(area);
                              return callIfExists("VKODNYOM", {wa && !wa->eof() ? wa->fieldGet(1) : Value()});
                            })});
  const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + ",Enter:Javít,F6:Címke nyomtatás";
  callIfExists("KODBROWSE", {desc, Value::array({Value(1), Value(1), Value(23), Value(76), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value("Akciós árjegyzék karbantartás"), Value(help)}), Value::array(cols), Value(),
                             Value(), Value(), Value(), Value(false), Value(), Value(), blockOf([] { return Value(); }),
                             Value(wt.area), Value::array(std::move(marks))});
  callIfExists("RESTSETK", {keys});

  const std::string answer = rt::upper(say("Az adatrögzítést jóváhagyja ?", "IN").stringOr(""));
  if (answer != "I") return;

  int failed = 0;
  w.setOrder(1);
  for (w.goTop(); !w.eof(); w.skip()) {
    double p[4];
    bool any = false;
    for (int i = 0; i < 4; ++i) any = (p[i] = w.fieldGet(2 + i).numberOr(0)) != 0 || any;
    const uint32_t was = static_cast<uint32_t>(w.fieldGet(6).numberOr(0));
    if (!was && !any) continue;
    const Value code = w.fieldGet(1);
    // In the gross mode a cell left as shown keeps its stored net price: turning it back would
    // move it (99.99 shows 127.0, which is 100.0 net).
    bool keep[4] = {false, false, false, false};
    if (gross) {
      double rate = 0;
      if (DBSELECT(agtor, Value(false), Value(1)) && areas.currentArea()->seek(code, false)) rate = articleVatRate();
      const auto s = shown.find(w.recNo());
      for (int i = 0; i < 4; ++i) {
        keep[i] = s != shown.end() && s->second.gross[i] == p[i];
        p[i] = promoNet(p[i], rate);
      }
    }
    // The record is looked for again: another workstation may have stored this period since.
    uint32_t rec = 0;
    SPECARVAN(code, from, rec);
    if (!rec) std::fill(std::begin(keep), std::end(keep), false);
    Value spArea;
    if (!DBSELECT(specar, Value(false), Value(1), Value(), &spArea)) {
      ++failed;
      continue;
    }
    table::WorkArea& sp = *areas.area(static_cast<int>(spArea.numberOr(0)));
    if (rec) {
      sp.goTo(rec);
      if (!DB_IO(specar, DBIO_RLOCK)) {
        ++failed;
        continue;
      }
    } else {
      if (!DB_IO(specar, DBIO_APPEND)) {
        ++failed;
        continue;
      }
      sp.fieldPut(1, code);
      sp.fieldPut(2, Value(from));
      sp.fieldPut(3, Value(to));
    }
    for (int i = 0; i < 4; ++i)
      if (!keep[i]) sp.fieldPut(4 + i, Value::number(p[i], 2));
    DB_IO(specar, DBIO_COMMIT);
    DB_IO(specar, DBIO_UNLOCK);
    areas.select(wt.area);
  }
  if (failed) say("Az akciós árak egy része nem került rögzítésre (" + std::to_string(failed) + " tétel) !");
}

void SPECARLST() {
  const Value agtor = pub("agtor"), specar = pub("specar");
  AreaBack back;
  if (!TableDesc::isDescriptor(specar)) {
    say("Az akciós ártábla (SPECAR) nincs használatban !");
    return;
  }
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1))) return;
  if (!DBSELECT(specar, Value(false), Value(1))) return;
  const Value cols = Value::array({Value(1), Value::array({agtor, Value(1), Value(2)}), Value(4), Value(5), Value(6), Value(7),
                                   Value(2), Value(3)});
  const Value marks = Value::array(std::vector<Value>(8, Value(false)));
  callIfExists("KODBROWSE", {specar, Value::array({Value(1), Value(1), Value(23), Value(76), Value(), Value(true), Value(3), Value(1)}),
                             Value::array({Value(TableDesc(specar).title()), callIfExists("WMG", {Value("K")})}), cols, Value(),
                             Value(), Value(), Value(), Value(false), Value(), Value(), blockOf([] { return Value(); }), Value(),
                             marks});
}

VAB_REGISTER(prices_promo) {
  rt::registerFunction("SPECARVAN", [](rt::Args a) {
    if (a.count() >= 4) {
      uint32_t rec = 0;
      const Value r = SPECARVAN(a[1], dateOf(a[2]), rec);
      a.ref(4) = Value(static_cast<long long>(rec));
      return r;
    }
    rt::Date date = dateOf(a[2]), end = dateOf(a[3]);
    const Value r = SPECARVAN(a[1], date, end);
    if (!rt::isEmpty(r)) {
      if (a.count() >= 2) a.ref(2) = Value(date);
      if (a.count() >= 3) a.ref(3) = Value(end);
    }
    return r;
  }, 1, 4);
  rt::registerEntryPoint("SPECARROGZ", [](rt::Args) {
    SPECARROGZ();
    return Value();
  }, 0, 0);
  rt::registerFunction("SPECARSET", [](rt::Args a) { return Value(SPECARSET(a[1], a[2])); }, 0, 2);
  rt::registerEntryPoint("SPECARLST", [](rt::Args) {
    SPECARLST();
    return Value();
  }, 0, 0);
}

}  // namespace vab::prices
