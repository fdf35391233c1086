#include "master/prices/purchase_prices.h"

#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "ui/form/form_values.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::prices {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF3 = -2, kF4 = -3, kF9 = -8;

Value desc() { return util::varValue("BSZARAK"); }
table::WorkArea* current() { return table::workAreas().currentArea(); }

Value blockOf(std::function<Value()> fn) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return fn(); }));
}

Value& aGetAt(size_t n) {
  static Value none;
  Value a;
  if (!rt::findVar("aGet", a) || !a.isArray() || n < 1 || n > a.asArray()->size()) return none = Value();
  return a.asArray()->at(static_cast<int64_t>(n));
}

// `code` padded to the width of field 1 of `w` when that is a text, so a seek finds only it.
Value keyFor(table::WorkArea& w, const Value& code) {
  if (code.isString() && w.fieldCount() >= 1 && w.structure().front().type == 'C')
    return Value(rt::padr(code.asString(), static_cast<size_t>(w.structure().front().len)));
  return code;
}

bool sameCode(const Value& stored, const Value& code) {
  if (stored.isNumeric() || code.isNumeric()) return stored.numberOr(-1) == code.numberOr(-2);
  return rt::rtrim(stored.stringOr("")) == rt::rtrim(code.stringOr(""));
}

void refreshBrowse(bool all) {
  const Value b = callIfExists("GETKBROWS");
  if (b.isObject()) form::callObj(b, all ? "RefreshAll" : "RefreshCurrent");
}

// The values a record needs before it is stored.
bool complete() {
  const Value date = aGetAt(3);
  return !rt::isEmpty(aGetAt(1)) && !rt::isEmpty(aGetAt(2)) && date.isDate() && !date.asDate().empty() &&
         aGetAt(4).numberOr(0) > 0;
}

}  // namespace

std::string BA_WMG(int n) { return n == 1 ? "Beszállító ár adat " : std::string(); }

double DEVSZAR(const Value& currency, double price) {
  const Value deviza = util::varValue("deviza");
  if (!TableDesc::isDescriptor(deviza)) return price;
  // A currency missing from the table gives 0 for both.
  const Value found = lookup::KODKIF(deviza, currency, Value::array({Value(3), Value(4)}), Value(false));
  const double unit = elem(found, 1).numberOr(0), rate = elem(found, 2).numberOr(0);
  return unit != 0 && rate != 0 ? rt::money::quotient(rt::money::times(price, unit), rate, 1) : price;
}

bool BSZAR_KARB(int mode, const Value& article) {
  const Value d = desc();
  if (!TableDesc::isDescriptor(d)) return false;
  const size_t titles = TableDesc(d).array().at(2).isArray() ? TableDesc(d).array().at(2).asArray()->size() : 4;
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(std::max<size_t>(titles, 4))));
  Value save;
  if (!DBSET(d, save, Value(1))) {
    DBREST(save);
    return false;
  }
  table::WorkArea* w = current();
  const Value partner = util::varValue("partner"), agtor = util::varValue("agtor");
  const Value supplierOk = blockOf([partner] {
    return Value(util::logicalIfExists("KODELLEDIT", {partner, Value::array({Value(1), Value(2), Value(3), Value(4)}), Value(false),
                                                      Value(false), Value(2), Value(), Value(2)},
                                       true));
  });
  const Value dateOk = blockOf([] { return Value(util::logicalIfExists("DATELL1", {aGetAt(3)}, true)); });
  const Value articleOk = blockOf([agtor] {
    return Value(util::logicalIfExists("KODELLEDIT", {agtor, Value::array({Value(1), Value(2), Value(3), Value(4)}), Value(false),
                                                      Value(true), callIfExists("AGLSTSOR")},
                                       true));
  });
  const Value priceOk = blockOf([] { return Value(aGetAt(4).numberOr(0) > 0); });
  const Value fields = Value::array({Value::array({Value(2), Value(), supplierOk, Value(), Value::array({partner, Value(2)})}),
                                     Value::array({Value(3), Value(), dateOk}),
                                     Value::array({Value(1), Value(), articleOk, Value(), Value::array({agtor, Value(2)})}),
                                     Value::array({Value(4), Value(), priceOk})});
  bool locked = false;
  if (mode == 2 || mode == 3) {
    if (!w || w->eof() || !DB_IO(d, DBIO_RLOCK)) {
      DBREST(save);
      return false;
    }
    locked = true;
  }
  callIfExists("AGETGEN", {d, fields, Value(mode)});
  Value previous;
  rt::findVar("aElozo", previous);
  if (mode == 1 && previous.isArray() && previous.asArray()->size() >= 3 && !rt::isEmpty(previous.asArray()->at(1))) {
    aGetAt(2) = previous.asArray()->at(2);
    aGetAt(3) = previous.asArray()->at(3);
  }
  if (!rt::isEmpty(article)) aGetAt(1) = article;
  const Value words = util::varValue("KarbAkcio");
  const std::string action =
      words.isArray() && mode >= 1 && static_cast<size_t>(mode) <= words.asArray()->size() ? words.asArray()->at(mode).stringOr("") : "";
  const Value key = callIfExists("AGETINP", {d, Value::array({Value(7), Value(15), Value(12), Value(63), Value(), Value(true), Value(3), Value(1)}),
                                             Value::array({Value(BA_WMG(1) + action), Value("")}), fields, Value(mode)});
  bool result = false;
  if ((mode == 1 || mode == 2) && key.numberOr(0) == 3) {
    if (!complete()) {
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az árukód, a szállító, a dátum és a 0-nál nagyobb ár kitöltése kötelező !|Az adat nem került rögzítésre.")});
    } else {
      if (mode == 1) locked = DB_IO(d, DBIO_APPEND);
      if (locked) {
        callIfExists("AGETFELD", {fields, Value(mode)});
        DB_IO(d, DBIO_COMMIT);
        result = true;
        Value aGet;
        rt::findVar("aGet", aGet);
        if (rt::varExists("aElozo") && aGet.isArray()) rt::assignVar("aElozo", Value::array(aGet.asArray()->items));
      }
    }
    if (!result) callIfExists("AGETMEGJR");
  } else if (mode == 1 || mode == 2) {
    callIfExists("AGETMEGJR");
  }
  if (mode == 3 && locked && callIfExists("MMG", {Value(1)}).logicalOr(false)) {
    w->deleteRecord();
    DB_IO(d, DBIO_COMMIT);
    result = true;
  }
  if (mode == 3 || mode == 4) callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  if (locked) DB_IO(d, DBIO_UNLOCK);
  DBREST(save);
  if (result) refreshBrowse(mode == 1);
  return result;
}

void BSZAR_FELV() {
  rt::PrivateScope scope;
  scope.declare("aElozo", Value::array(std::vector<Value>(4)));
  while (BSZAR_KARB(1)) {
  }
}

Value BSZAR_LIST(const Value& modeArg, const Value& article, const Value& picker) {
  const Value d = desc();
  if (!TableDesc::isDescriptor(d)) return {};
  auto& areas = table::workAreas();
  const int back = areas.current();
  const Value keys = callIfExists("SAVSETK");
  rt::PrivateScope scope;
  scope.declare("aElozo", Value::array(std::vector<Value>(4)));
  Value a;
  if (!DBSELECT(d, Value(false), Value(1), Value(), &a)) {
    callIfExists("RESTSETK", {keys});
    areas.select(back);
    return {};
  }
  const int area = static_cast<int>(a.numberOr(0));
  table::WorkArea& w = *areas.area(area);
  const int mode = rt::isEmpty(modeArg) ? 4 : static_cast<int>(modeArg.numberOr(4));
  auto& settings = rt::currentTask().settings;
  const bool deletedWas = settings.deleted;
  if (mode == 4) settings.deleted = true;
  struct Restore {
    std::function<void()> fn;
    ~Restore() { fn(); }
  };
  DescView view(d);  // the list's title in this task only
  Value& titleSlot = view.head().at(2);
  const Value oldTitle = titleSlot;
  Restore restore{[&, mode] {
    if (mode == 4) settings.deleted = deletedWas;
    areas.select(back);
    callIfExists("RESTSETK", {keys});
  }};
  w.goTop();
  const bool one = !rt::isEmpty(article);
  Value top, bottom;
  if (one) {
    w.setOrder(2);
    if (!w.seek(keyFor(w, article), false)) {
      const std::string answer =
          rt::upper(callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs az adott cikkből ártábla !|Rögzít ?"), Value(), Value("IN")})
                        .stringOr(""));
      // A record is stored only through the form, so never without supplier, date and price.
      if (answer != "I" || !BSZAR_KARB(1, article)) return {};
      areas.select(area);
      w.setOrder(2);
      if (!w.seek(keyFor(w, article), false)) return {};
    }
    const Value code = article;
    top = blockOf([area, code] {
      table::WorkArea* t = table::workAreas().area(area);
      return Value(!t || t->bof() || (!sameCode(t->fieldGet(1), code) && rt::rtrim(t->fieldGet(1).stringOr("")) < rt::rtrim(code.stringOr(""))));
    });
    bottom = blockOf([area, code] {
      table::WorkArea* t = table::workAreas().area(area);
      return Value(!t || t->eof() || (!sameCode(t->fieldGet(1), code) && rt::rtrim(t->fieldGet(1).stringOr("")) > rt::rtrim(code.stringOr(""))));
    });
  }
  Value enter;
  if (rt::isEmpty(picker)) enter = blockOf([mode] { return Value(BSZAR_KARB(mode)); });
  titleSlot = Value(oldTitle.stringOr("") + " listája");
  std::string action = callIfExists("LMG", {Value(mode - 1)}).stringOr("");
  const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + "," + action + ",F3:Új,F4:Módosít,F9:Töröl";
  const Value partner = util::varValue("partner");
  std::vector<Value> cols;
  if (!one) {
    cols = {Value(1), Value::array({partner, Value(2), Value(3)}), Value(3), Value(4)};
  } else {
    auto inCurrency = [area](const char* cur) {
      return blockOf([area, cur] {
        table::WorkArea* t = table::workAreas().area(area);
        const double v = DEVSZAR(Value(cur), t && !t->eof() ? t->fieldGet(4).numberOr(0) : 0);
        const std::string text = rt::str(v, 8, 1);
        return Value::number(text.find('*') != std::string::npos ? 0 : rt::val(rt::alltrim(text)).value, 1);
      });
    };
    cols = {Value::array({partner, Value(2), Value(3)}), Value(3), Value(4), Value::array({Value("EUR Ár"), inCurrency("EUR"), Value("N")}),
            Value::array({Value("USD Ár"), inCurrency("USD"), Value("N")})};
  }
  const Value colour = blockOf([area] {
    table::WorkArea* t = table::workAreas().area(area);
    const bool del = t && !t->eof() && t->deleted();
    return Value::array({Value(del ? 1 : 3), Value(del ? 2 : 4)});
  });
  const Value art = article;
  for (const auto& [k, m] : {std::pair{kF3, 1}, std::pair{kF4, 2}, std::pair{kF9, 3}})
    callIfExists("SETKEY_R", {Value(k), blockOf([m = m, art] { return Value(BSZAR_KARB(m, art)); })});
  Value start;
  if (mode < 4) start = blockOf([] { return callIfExists("KBRGOBOTTOM"); });
  Value open;
  if (one && util::logicalIfExists("ZAVOBUMED", {}, false)) {
    // Only the records of dates with stock left on a supply lot, when there are such.
    std::vector<Value> taken;
    const uint32_t from = w.recNo();
    for (; !w.eof() && sameCode(w.fieldGet(1), article); w.skip())
      if (VANLOTKESZL(article, w.fieldGet(3))) taken.emplace_back(static_cast<long long>(w.recNo()));
    areas.select(area);
    w.goTo(from);
    if (!taken.empty()) {
      w.goTo(static_cast<uint32_t>(taken.front().numberOr(0)));
      const Value list = Value::array(std::move(taken));
      open = blockOf([list] { return callIfExists("SETLIMITED", {list}); });
    }
  }
  std::vector<Value> noEdit(cols.size(), Value(false));
  const Value win = Value::array({Value(3), Value(one ? 20 : 5), Value(20), Value(73), Value(), Value(true), Value(3), Value(1)});
  areas.select(area);
  return callIfExists("KODBROWSE", {view.value(), win, Value::array({titleSlot, Value(help), start, open}), Value::array(cols), Value(),
                                    Value(2), Value(4), Value::array(std::vector<Value>(cols.size(), colour)), Value(), top, bottom,
                                    enter, Value(), Value::array(std::move(noEdit))});
}

Value BSZAR_LEV2(const Value&, const Value& title) {
  const Value d = desc(), agtor = util::varValue("agtor"), partner = util::varValue("partner");
  const Value fields = Value::array({Value(1), Value::array({agtor, Value(1), Value(2)}), Value(2), Value::array({partner, Value(2), Value(3)}),
                                     Value(3), Value(4)});
  Value pickerCols;
  if (util::logicalIfExists("ZAFATLINE", {}, false)) {
    pickerCols = Value::array({Value(1), Value::array({Value("Név és cím"), blockOf([] { return rt::callFunction("NEVCIMKIFP"); })}), Value(8),
                               Value(7), Value(5)});
  } else {
    pickerCols = Value::array({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7)});
  }
  const Value specs = Value::array(
      {Value::array({Value(true), blockOf([] { return Value(util::logicalIfExists("AGKOD_E", {}, true)); }), Value("@!")}), Value(),
       Value::array({Value(false), blockOf([partner, pickerCols] {
                       return Value(util::logicalIfExists("KODELLEDIT", {partner, pickerCols, Value(true), Value(false), Value(2), Value(), Value(2)}, true));
                     })}),
       Value(), Value::array({Value(true)}), Value::array({Value(true)})});
  Value criteria, header("");
  Value save;
  if (TableDesc::isDescriptor(d) && DBSET(d, save, Value(1))) {
    std::vector<Value> args{Value(0), d, Value::array({Value(7), Value(2), Value(12), Value(75), Value(), Value(true), Value(3), Value(1)}),
                            title, fields, specs, Value(26), Value(30), Value(), Value(), header};
    if (rt::functionExists("GENLEV")) criteria = rt::callFunction("GENLEV", Args(std::span<Value>(args)));
    header = args[10];
  }
  DBREST(save);
  return Value::array({criteria, fields, header});
}

void BSZAR_LEV() {
  const Value d = desc();
  if (!TableDesc::isDescriptor(d)) return;
  const std::string kTitle = "Beszerzési árak leválogatása";
  rt::PrivateScope scope;
  scope.declare("aFelt", Value());
  scope.declare("aSor", Value());
  Value save;
  if (!DBSET(d, save, Value(1))) {
    DBREST(save);
    return;
  }
  const int area = table::workAreas().current();
  Value order = Value::array();
  for (;;) {
    table::workAreas().select(area);
    const Value sor = BSZAR_LEV2(Value(0), Value(kTitle));
    rt::assignVar("aSor", sor);
    const Value criteria = sor.asArray()->at(1), fields = sor.asArray()->at(2);
    if (rt::isEmpty(criteria) || callIfExists("LASTKEY").numberOr(0) == 27) {
      callIfExists("ABLAKZAR");
      break;
    }
    rt::assignVar("aFelt", criteria);
    const std::string header = kTitle + sor.asArray()->at(3).stringOr("");
    std::string stamp = rt::clock::timeString().substr(0, 8);
    std::erase(stamp, ':');
    std::vector<Value> sortArgs{order, Value(static_cast<long long>(criteria.isArray() ? criteria.asArray()->size() : 0))};
    if (rt::functionExists("SORTBEKER")) {
      rt::callFunction("SORTBEKER", Args(std::span<Value>(sortArgs)));
      order = sortArgs[0];
    }
    callIfExists("ABLAKZAR");
    std::vector<Value> tempArgs{order, criteria, Value(stamp), fields};
    const Value work = rt::functionExists("TEMPLSTGEN") ? rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(tempArgs))) : Value();
    table::WorkArea* wa = work.isNumeric() ? table::workAreas().area(static_cast<int>(work.asNumber())) : nullptr;
    if (!wa || wa->lastRec() == 0) {
      callIfExists("MMG", {Value(2)});
      callIfExists("WORKDEL", {tempArgs[2], work});
      continue;
    }
    DescView view(d);  // the list's title in this task only
    view.setTitle(header + callIfExists("GLEVSORT", {d, fields, order}).stringOr(""));
    const Value& titleSlot = view.head().at(2);
    const std::string help = callIfExists("WMG", {Value("K")}).stringOr("") + "," + callIfExists("LMG", {Value(3)}).stringOr("");
    table::workAreas().select(area);
    callIfExists("KODBROWSE", {view.value(), Value::array({Value(3), Value(5), Value(20), Value(73), Value(), Value(true), Value(3), Value(1)}),
                               Value::array({titleSlot, Value(help)}), fields, Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                               blockOf([] { return Value(BSZAR_KARB(4)); }), work,
                               Value::array(std::vector<Value>(fields.asArray()->size(), Value(false)))});
    callIfExists("WORKDEL", {tempArgs[2], work});
  }
  table::workAreas().select(area);
  DBREST(save);
}

double BSZLOTKESZL(const Value& id, const Value& item) {
  const Value lots = util::varValue("beszall");
  double left = 0;
  Value save;
  if (TableDesc::isDescriptor(lots) && DBSET(lots, save, Value(2))) {
    table::WorkArea* w = current();
    if (w && w->seek(callIfExists("BSZT", {id, item}), false)) left = rt::money::sub(w->fieldGet(4).numberOr(0), w->fieldGet(5).numberOr(0));
  }
  DBREST(save);
  return left;
}

bool VANLOTKESZL(const Value& article, const Value& date) {
  const Value items = util::varValue("bsztet"), heads = util::varValue("bszfej");
  if (!TableDesc::isDescriptor(items) || !TableDesc::isDescriptor(heads) || !date.isDate()) return false;
  bool found = false;
  Value save;
  if (DBSET(items, save, Value(2))) {
    table::WorkArea* w = current();
    const int itemArea = table::workAreas().current();
    Value ha;
    table::WorkArea* h = DBSELECT(heads, Value(false), Value(1), Value(), &ha) ? table::workAreas().area(static_cast<int>(ha.numberOr(0))) : nullptr;
    table::workAreas().select(itemArea);
    Value key = article;
    if (w && article.isString() && w->fieldCount() >= 3 && w->structure()[2].type == 'C')
      key = Value(rt::padr(article.asString(), static_cast<size_t>(w->structure()[2].len)));
    for (bool ok = w && w->seek(key, false);
         ok && !w->eof() && sameCode(w->fieldGet(3), article); w->skip()) {
      if (h && h->seek(w->fieldGet(1), false) && h->fieldGet(4).isDate() && h->fieldGet(4).asDate() == date.asDate() &&
          BSZLOTKESZL(w->fieldGet(1), w->fieldGet(2)) > 0) {
        found = true;
        break;
      }
      table::workAreas().select(itemArea);
    }
  }
  DBREST(save);
  return found;
}

VAB_REGISTER(prices_purchase) {
  rt::registerFunction("BSZAR_KARB", [](Args a) { return Value(BSZAR_KARB(static_cast<int>(a[1].numberOr(4)), a[2])); }, 0, 2);
  rt::registerEntryPoint("BSZAR_FELV", [](Args) {
    BSZAR_FELV();
    return Value();
  }, 0, 0);
  rt::registerFunction("BA_WMG", [](Args a) { return Value(BA_WMG(static_cast<int>(a[1].numberOr(1)))); }, 0, 1, true);
  rt::registerFunction("BSZAR_LIST", [](Args a) { return BSZAR_LIST(a[1], a[2], a[3]); }, 0, 3);
  rt::registerFunction("DEVSZAR", [](Args a) { return Value::number(DEVSZAR(a[1], a[2].numberOr(0)), 1); }, 0, 2);
  rt::registerFunction("BSZAR_LEV2", [](Args a) { return BSZAR_LEV2(a[1], a[2]); }, 0, 2);
  rt::registerEntryPoint("BSZAR_LEV", [](Args) {
    BSZAR_LEV();
    return Value();
  }, 0, 0);
  rt::registerFunction("VANLOTKESZL", [](Args a) { return Value(VANLOTKESZL(a[1], a[2])); }, 0, 2);
  rt::registerFunction("BSZLOTKESZL", [](Args a) { return Value::number(BSZLOTKESZL(a[1], a[2]), 3); }, 0, 2);
}

}  // namespace vab::prices
