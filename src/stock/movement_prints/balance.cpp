// The material balance run: criteria, the two questions, the pass over the articles and their
// stock records with the opening stock and the movement totals, the work table and its ledger
// account groups, the browse with its hot keys, and the removal of the work table's files on
// every way out.
#include "stock/movement_prints/balance.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <vector>

#include "db/access/access.h"
#include "master/articles/article_values.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/headings.h"
#include "print/lists/query_filter.h"
#include "print/lists/work_name.h"
#include "stock/forms/stock_common.h"
#include "stock/maintenance/replay.h"
#include "stock/movement_prints/opening_totals.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::stock {

using rt::Args;
using rt::Value;
namespace money = rt::money;

namespace {

table::WorkAreas& areas() { return table::workAreas(); }
Value pub(const char* name) { return rt::publics::get(name); }
using util::arr;
Value fn(std::function<Value()> f) {
  return Value(rt::CodeBlock::fromFunction([f = std::move(f)](Args) { return f(); }));
}

const char* const kBalanceFiles[][2] = {{"WS", ".NTX"}, {"WD", ".NTX"}, {"WC", ".NTX"}, {"WS", ".DBF"}};

std::string keyText(const Value& v) {
  return v.isString() ? std::string(rt::alltrim(v.asString())) : v.isNil() ? std::string() : rt::fixedText(v.numberOr(0), 0);
}

Value item(const Value& a, size_t i) {
  return a.isArray() && i >= 1 && i <= a.asArray()->size() ? a.asArray()->items[i - 1] : Value();
}

// The short heading of field `n` of a dictionary table (element 3 of its descriptor).
Value shortHeading(const char* table, int n, const char* otherwise) {
  const Value d = pub(table);
  const Value h = TableDesc::isDescriptor(d) ? item(item(d, 3), static_cast<size_t>(n)) : Value();
  return h.isString() ? h : Value(otherwise);
}

std::string ask(const std::string& text) {
  return rt::upper(rt::alltrim(
      util::callIfExists("RMESSAGEBOX", {Value(), Value("Válasszon !"), Value(text), Value(""), Value("IN")}).stringOr("")));
}

// The run's work table: its files go whatever way the run ends.
struct BalanceTable {
  std::string dir, suffix;
  int area = 0;
  BalanceTable() = default;
  BalanceTable(const BalanceTable&) = delete;
  BalanceTable& operator=(const BalanceTable&) = delete;
  ~BalanceTable() {
    if (area && areas().area(area)) areas().close(area);
    if (!suffix.empty()) removeBalanceFiles(dir, suffix);
  }
};

// One stock record's row of the run.
struct Layout {
  bool perArticle = true, valueMode = false, perKind = false, waybills = false, returns = false;
  int n = 0;           // columns; the closing stock is column n
  int kinds = 0;       // per kind: the highest code K (columns 4 .. 3 + K)
  int salesPos = 0, waybillPos = 0, returnPos = 0;
};

// Closing stock: opening + supplies + movements - sales - delivery notes + returns (taken
// positive).
double closing(Layout& l, std::vector<double>& row) {
  if (l.returnPos) row[static_cast<size_t>(l.returnPos)] = std::fabs(row[static_cast<size_t>(l.returnPos)]);
  double c = money::add(row[2], row[3]);
  for (int p = 4; p < l.salesPos; ++p) c = money::add(c, row[static_cast<size_t>(p)]);
  c = money::sub(c, row[static_cast<size_t>(l.salesPos)]);
  if (l.waybillPos) c = money::sub(c, row[static_cast<size_t>(l.waybillPos)]);
  if (l.returnPos) c = money::add(c, row[static_cast<size_t>(l.returnPos)]);
  return c;
}

// The article's name and goods group, the article table's record left where it was.
std::pair<Value, Value> nameAndGroup(const Value& article) {
  const Value agtor = pub("agtor");
  const int a = TableDesc::isDescriptor(agtor) ? areas().areaOf(TableDesc(agtor).alias()) : 0;
  table::WorkArea* wa = a ? areas().area(a) : nullptr;
  if (!wa) return {Value(""), Value("")};
  const uint32_t here = wa->recNo();
  Value key = article;
  if (key.isString()) key = Value(rt::padr(std::string(rt::rtrim(key.asString())), static_cast<size_t>(wa->fieldDef(1).len)));
  std::pair<Value, Value> r{Value(""), Value("")};
  if (wa->seek(key, false) && !wa->deleted()) r = {wa->fieldGet(2), wa->fieldGet(8)};
  wa->goTo(here);
  return r;
}

Value keyFor(table::WorkArea& w, const Value& key) {
  const table::FieldDef d = w.fieldDef(1);
  if (d.type == 'C') return Value(rt::padr(keyText(key), static_cast<size_t>(d.len)));
  return Value::number(key.isString() ? rt::val(key.asString()).value : key.numberOr(0));
}

}  // namespace

bool claimBalanceNames(const std::string& dir, std::string& suffix) {
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    std::vector<std::string> made;
    bool taken = false;
    for (const auto& f : kBalanceFiles) {
      const std::string path = dir + f[0] + suffix + f[1];
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        made.push_back(path);
        continue;
      }
      const int err = errno;
      for (const std::string& m : made) ::unlink(m.c_str());
      if (err != EEXIST) return false;
      taken = true;
      break;
    }
    if (!taken) return true;
    suffix = nextWorkName(suffix);
  }
  return false;
}

void removeBalanceFiles(const std::string& dir, const std::string& suffix) {
  std::error_code ec;
  // The table goes last: while it stands, no other run claims the name.
  for (const auto& f : kBalanceFiles) std::filesystem::remove(dir + f[0] + suffix + f[1], ec);
}

void FWORKBOV(int area, const Value& row, bool perArticle, const Value& warehouse) {
  const int here = areas().current();
  table::WorkArea* w = areas().area(area);
  if (!w || !row.isArray()) return;
  areas().select(area);
  const std::vector<Value>& cells = row.asArray()->items;
  const int n = static_cast<int>(cells.size());
  const Value key = keyFor(*w, cells[0]);
  // Rows of one ledger account add up into its record; an empty account is one of its own.
  if (!perArticle && w->seek(key, false) && keyText(w->fieldGet(1)) == keyText(cells[0]) && DB_IO(Value(area), DBIO_RLOCK)) {
    for (int f = 2; f <= n; ++f)
      w->fieldPut(f, Value::number(money::add(w->fieldGet(f).numberOr(0), cells[static_cast<size_t>(f - 1)].numberOr(0))));
    DB_IO(Value(area), DBIO_UNLOCK);
  } else if (DB_IO(Value(area), DBIO_APPEND)) {
    w->fieldPut(1, key);
    for (int f = 2; f <= n; ++f) w->fieldPut(f, Value::number(cells[static_cast<size_t>(f - 1)].numberOr(0)));
    if (perArticle) {
      const int fc = w->fieldCount();
      w->fieldPut(fc - 2, Value::number(warehouse.numberOr(0)));
      const auto [name, group] = nameAndGroup(cells[0]);
      w->fieldPut(fc - 1, name);
      w->fieldPut(fc, group);
    }
  }
  areas().select(here);
}

void balanceRollUp(int area) {
  table::WorkArea* w = areas().area(area);
  if (!w) return;
  areas().select(area);
  const int n = w->fieldCount();
  util::callIfExists("MOZIZ", {Value("E"), Value("Adatok feldolgozása"), Value(area)});
  std::vector<std::pair<std::string, std::vector<double>>> groups;
  long long count = 0;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    const std::string key = keyText(w->fieldGet(1));
    for (size_t len = 1; len < key.size(); ++len) {
      const std::string prefix = key.substr(0, len);
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == prefix; });
      if (it == groups.end()) it = groups.insert(groups.end(), {prefix, std::vector<double>(static_cast<size_t>(n) + 1, 0.0)});
      for (int f = 2; f <= n; ++f) it->second[static_cast<size_t>(f)] = money::add(it->second[static_cast<size_t>(f)], w->fieldGet(f).numberOr(0));
    }
    ++count;
    util::callIfExists("KIVDBIR", {Value(count), Value(count), Value("feldolgozott")});
  }
  const long long total = w->lastRec();
  util::callIfExists("KIVDBIR", {Value(total), Value(total), Value("feldolgozott")});
  for (const auto& g : groups) {
    if (!DB_IO(Value(area), DBIO_APPEND)) break;
    w->fieldPut(1, keyFor(*w, Value(g.first)));
    for (int f = 2; f <= n; ++f) w->fieldPut(f, Value::number(g.second[static_cast<size_t>(f)]));
  }
  DB_IO(Value(area), DBIO_COMMIT);
  util::callIfExists("MOZIZ", {Value("U")});
}

std::string KODKIFFOK(const Value& code) {
  const Value name = util::callIfExists("KODKIF", {pub("foksz"), code, Value(2), Value(false)});
  return keyText(code) + " " + std::string(rt::rtrim(name.isString() ? name.asString() : DATATOSTR(name)));
}

bool FVIZSG(const Value& test, const Value& value, const Value& criteria) {
  if (!test.logicalOr(false)) return true;
  const Value range = item(criteria, 2);
  const Value from = item(range, 1), to = item(range, 2);
  auto cmp = [](const Value& a, const Value& b) { return rt::compareValues(a, b); };
  if (!rt::isEmpty(from)) {
    if (cmp(value, from) < 0) return false;
    if (rt::isEmpty(to) && cmp(value, from) > 0) return false;
  }
  if (!rt::isEmpty(to) && cmp(value, to) > 0) return false;
  return true;
}

namespace {

// The browse of the filled work table (per article with the turnover hot keys), repeated with
// the column chooser while the balance is wider than ten columns.
void browseBalance(const Layout& l, const Value& desc, const Value& headings, int area, const std::vector<double>& activity,
                   const Value& range, const Value& warehouseRange) {
  table::WorkArea& w = *areas().area(area);
  areas().select(area);
  w.goTop();
  const int n = l.n;
  const int fc = w.fieldCount();
  std::vector<Value> cols, sums;
  const Value agtor = pub("agtor");
  auto keyHere = [area] {
    table::WorkArea* c = areas().area(area);
    return c && !c->eof() ? c->fieldGet(1) : Value();
  };
  if (l.perArticle) {
    cols.emplace_back(1);
    cols.emplace_back(fc - 1);
    cols.emplace_back(fc);
    cols.push_back(arr({shortHeading("agtor", 3, "Me."), fn([keyHere, agtor] {
                          return util::callIfExists("KODKIF", {agtor, keyHere(), Value(3), Value(false)});
                        })}));
    cols.push_back(arr({pub("tphely"), Value(fc - 2), Value(2)}));
  } else {
    cols.push_back(arr({shortHeading("foksz", 1, "Főkönyvi szám"), fn([keyHere] {
                          return Value(std::string(rt::utf8Left(KODKIFFOK(keyHere()), 35)));
                        }),
                        Value("C")}));
  }
  for (int c = 2; c <= n; ++c)
    if (c == 2 || c == n || activity[static_cast<size_t>(c)] != 0) {
      cols.emplace_back(c);
      sums.emplace_back(c);
    }
  if (l.perArticle && !l.valueMode && !util::varValue("lEgzaktAr").logicalOr(false)) {
    const int articleArea = TableDesc::isDescriptor(agtor) ? areas().areaOf(TableDesc(agtor).alias()) : 0;
    const Value value = arr({Value("Záró érték"), fn([area, articleArea, n] {
                               table::WorkArea* c = areas().area(area);
                               if (!c || c->eof()) return Value::number(0, 2);
                               const Value price = util::callIfExists("KODKIF00", {Value(articleArea), c->fieldGet(1), Value(13), Value(false)});
                               const double v = money::times(c->fieldGet(n).numberOr(0), price.isNumeric() ? price.asNumber() : 0);
                               return Value::number(rt::val(rt::str(v, 13, 2)).value, 2);
                             }),
                             Value("N")});
    cols.push_back(value);
    sums.push_back(value);
  }
  Value columns = arr(cols), sumSpec = arr(sums), full = arr(cols);

  // The run's warehouse: a lone from value, or from and to the same.
  const Value from = item(warehouseRange, 1), to = item(warehouseRange, 2);
  const double runWarehouse = !rt::isEmpty(from) && (rt::isEmpty(to) || to.numberOr(0) == from.numberOr(0)) ? from.numberOr(0) : 0;
  std::string help;
  Value oldF4, oldF5;
  if (l.perArticle) {
    for (const Value& h : {shortHeading("tphely", 2, "Raktár"), shortHeading("agtor", 2, "Megnevezés"), shortHeading("agtor", 8, "Árucsoport")})
      headings.asArray()->items.push_back(h);
    oldF4 = util::callIfExists("SETKEY_R", {Value(-3)});
    oldF5 = util::callIfExists("SETKEY_R", {Value(-4)});
    const Value period = range;
    util::callIfExists("SETKEY_R", {Value(-3), fn([keyHere, runWarehouse, period] {
                                      return util::callOrSay("FORGLISTA", {Value::number(runWarehouse), keyHere(), period}, "A forgalmi listák");
                                    })});
    if (runWarehouse == 0)
      util::callIfExists("SETKEY_R", {Value(-4), fn([keyHere, area, period] {
                                        table::WorkArea* c = areas().area(area);
                                        const Value wh = c && !c->eof() ? c->fieldGet(c->fieldCount() - 2) : Value(0);
                                        return util::callOrSay("FORGLISTA", {wh, keyHere(), period}, "A forgalmi listák");
                                      })});
    help = util::callIfExists("WMG", {Value("KP8")}).stringOr("") + ",F4:Forgalom" + (runWarehouse == 0 ? ",F5:Forgalom az adott raktárban" : "");
  } else {
    help = util::callIfExists("WMG", {Value("KP")}).stringOr("");
  }
  struct KeysBack {
    bool on;
    Value f4, f5;
    ~KeysBack() {
      if (!on) return;
      util::callIfExists("SETKEY_R", {Value(-3), f4.isNil() ? Value(rt::CodeBlock::fromFunction([](Args) { return Value(); })) : f4});
      util::callIfExists("SETKEY_R", {Value(-4), f5.isNil() ? Value(rt::CodeBlock::fromFunction([](Args) { return Value(); })) : f5});
    }
  } keysBack{l.perArticle, oldF4, oldF5};

  const std::string title = TableDesc(desc).title();
  for (;;) {
    const bool wide = full.asArray()->size() > 10;
    if (wide && rt::functionExists("FIELDSEL")) {
      std::vector<Value> args{desc, full, columns, sumSpec};
      rt::callFunction("FIELDSEL", Args(std::span<Value>(args)));
      full = args[1];
      columns = args[2];
      sumSpec = args[3];
    }
    areas().select(area);
    const size_t shown = columns.isArray() ? columns.asArray()->size() : 0;
    std::vector<Value> args{desc,
                            arr({Value(0), Value(0), rt::functionExists("RMAXROW") ? rt::callFunction("RMAXROW", std::vector<Value>{}) : Value(24), Value(77), Value(), Value(true), Value(3), Value(1)}),
                            arr({Value(title), Value(help)}),
                            columns,
                            sumSpec,
                            Value(), Value(), Value(), Value(false), Value(), Value(), Value(), Value(),
                            Value::array(std::vector<Value>(shown, Value(false)))};
    util::callOrSay("KODBROWSE", std::move(args), "A táblázat böngészése");
    if (!wide) break;
    // "N" stops; so does a question left with Esc (no answer), never an endless repeat.
    const std::string more = ask("További listákat is kér ?");
    if (more == "N" || more.empty()) break;
  }
}

}  // namespace

void RFORGLIST(bool perArticle, bool valueMode) {
  VAB_PROC("RFORGLIST");
  const int callerArea = areas().current();
  struct Back {
    int area;
    ~Back() { areas().select(area); }
  } back{callerArea};
  rt::PrivateScope scope;
  scope.declare("cID", Value(""));
  scope.declare("DbNev", Value(""));
  Layout l;
  l.perArticle = perArticle;
  l.valueMode = valueMode;

  // 1. Whether the invoice lines carry their own warehouse.
  const int invoiceLines = openForRun("szlatet", 2);
  const bool ownWarehouse = invoiceLines && areas().area(invoiceLines)->fieldPos("STRAKTAR") > 0;
  scope.declare("lVoseFez", Value(ownWarehouse));
  const std::string title = std::string(util::varValue("lHun").logicalOr(true) ? "Anyagmérleg " : "") +
                            (perArticle ? "anyagonként " : "fők.számonként ") + (valueMode ? "értékben" : "mennyiségben");

  // 2. The tables of the criteria window.
  const int forgArea = openForRun("forg", 2);
  const int agtorArea = openForRun("agtor", 1);
  if (!forgArea || !agtorArea) return;
  table::WorkArea& forg = *areas().area(forgArea);
  table::WorkArea& art = *areas().area(agtorArea);
  const table::FieldDef qtyDef = forg.fieldDef(7), whDef = forg.fieldDef(3);
  const int decimals = valueMode ? 2 : qtyDef.dec;
  art.clearRelations();
  art.addRelation(forgArea, "ASZAM");
  struct Relation {
    table::WorkArea& a;
    ~Relation() { a.clearRelations(); }
  } relation{art};

  // 3. The criteria.
  const Value agtor = pub("agtor");
  const Value specs = arr({arr({pub("forg"), Value(1), Value(5)}), Value(1), Value(8), arr({pub("raktar"), Value(1), Value(1)})});
  const Value controls =
      arr({arr({Value(true)}), arr({Value(true), Value(rt::macroBlock("{||AGKOD_E()}")), pub("P_ASZAM_")}),
           arr({Value(true), Value(rt::macroBlock("{||ACSOPELL(.T.)}"))}),
           arr({Value(true), Value(rt::macroBlock("{||KODELLEDIT(tphely,,.F.,.T.)}")), Value(util::varValue("lVoseFez").logicalOr(false) ? "999" : "99")})});
  areas().select(agtorArea);
  std::vector<Value> genArgs{Value(0), agtor, arr({Value(8), Value(15), Value(13), Value(63), Value(), Value(true), Value(3), Value(1)}),
                             Value(title), specs, controls, Value(14), Value(20)};
  Value felt;
  if (rt::functionExists("GENLEV")) felt = rt::callFunction("GENLEV", Args(std::span<Value>(genArgs)));
  else util::callOrSay("GENLEV", {}, "A feltételek megadása");
  util::callIfExists("ABLAKZAR");
  if (rt::isEmpty(felt) || !felt.isArray() || felt.asArray()->size() < 4) return;

  // 4. The answer completed: the range defaults to this month up to today, a lone warehouse
  //    from value means that warehouse.
  auto side = [&](size_t row, size_t i) -> Value& {
    Value& r = felt.asArray()->items[row - 1];
    if (!r.isArray()) r = arr({Value(), Value()});
    while (r.asArray()->size() < i) r.asArray()->items.emplace_back();
    return r.asArray()->items[i - 1];
  };
  const rt::Date today = rt::clock::today();
  if (!side(1, 1).isDate() || side(1, 1).asDate().empty()) side(1, 1) = Value(rt::Date::fromYmd(today.year(), today.month(), 1));
  if (!side(1, 2).isDate() || side(1, 2).asDate().empty()) side(1, 2) = Value(today);
  const rt::Date first = side(1, 1).asDate(), last = side(1, 2).asDate();
  const std::string header = GLEVFELT(agtor, specs, controls, felt, Value(true));
  art.clearRelations();
  areas().select(agtorArea);
  Value readers;
  const Value tests = FILTARRGEN(arr({felt.asArray()->items[1], felt.asArray()->items[2]}), arr({Value(1), Value(8)}), readers);
  const bool whGiven = !rt::isEmpty(side(4, 1));
  if (whGiven && rt::isEmpty(side(4, 2))) side(4, 2) = side(4, 1);
  const double whFrom = side(4, 1).numberOr(0), whTo = side(4, 2).numberOr(0);

  // 5. The questions.
  l.perKind = ask("Mozgásnemenkénti listát kér ?") == "I";
  const bool keepZero = ask("A 0 sorokat is kéri ?") != "N";

  // 6. The headings and the work table.
  l.waybills = util::varValue("lSzallVan").logicalOr(false);
  l.returns = util::logicalIfExists("FOLITPEK", {}, false);
  std::vector<Value> fej{Value(perArticle ? "Cikkszám" : "Fők.szlasz."), Value("Nyitókészlet"), Value("Beszállítás")};
  if (l.perKind) {
    const int kindsArea = openForRun("mozgas", 1);
    std::vector<std::pair<int, std::string>> names;
    if (table::WorkArea* m = kindsArea ? areas().area(kindsArea) : nullptr)
      for (m->goTop(); !m->eof(); m->skip(1)) {
        if (m->deleted()) continue;
        const int code = static_cast<int>(m->fieldGet(1).numberOr(0));
        l.kinds = std::max(l.kinds, code);
        names.emplace_back(code, std::string(rt::alltrim(m->fieldGet(4).stringOr(""))));
      }
    for (int k = 1; k <= l.kinds; ++k) fej.emplace_back("");
    for (const auto& [code, name] : names)
      if (code >= 1) fej[static_cast<size_t>(2 + code)] = Value(name);
  } else {
    fej.emplace_back("Növekedés");
    fej.emplace_back("Csökkenés");
  }
  fej.emplace_back("Értékesítés");
  l.salesPos = static_cast<int>(fej.size());
  if (l.waybills) {
    fej.emplace_back("Szállítóval");
    l.waybillPos = static_cast<int>(fej.size());
  }
  if (l.returns) {
    fej.emplace_back("Visszáru");
    l.returnPos = static_cast<int>(fej.size());
  }
  fej.emplace_back("Zárókészlet");
  l.n = static_cast<int>(fej.size());
  const Value headings = arr(fej);

  BalanceTable wt;
  wt.dir = rt::workDir();
  if (!wt.dir.empty() && wt.dir.back() != '/') wt.dir += '/';
  std::string suffix = rt::clock::timeString();
  std::erase(suffix, ':');
  suffix = suffix.substr(0, 6);
  const std::string failed = "A munkaállomány nem hozható létre !";
  if (!claimBalanceNames(wt.dir, suffix)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(failed)});
    return;
  }
  wt.suffix = suffix;
  const std::string id = "WS" + suffix;
  scope.declare("cID", Value(id));
  scope.declare("DbNev", Value("'" + id + "'"));
  {
    table::FieldDef keyDef;
    if (perArticle) {
      keyDef = art.fieldDef(1);
    } else {
      const int accounts = openForRun("foksz", 1);
      keyDef = accounts ? areas().area(accounts)->fieldDef(1) : art.fieldDef(4);
      keyDef.type = 'C';
    }
    std::vector<table::FieldDef> fields{{"W1", keyDef.type == 'N' ? 'N' : 'C', keyDef.len, 0}};
    for (int c = 2; c <= l.n; ++c) fields.push_back({"W" + std::to_string(c), 'N', std::max(12, qtyDef.len), decimals});
    if (perArticle) {
      fields.push_back({"W" + std::to_string(l.n + 1), 'N', whDef.len, 0});
      fields.push_back({"WANEV", 'C', art.fieldDef(2).len, 0});
      fields.push_back({"WACSOP", 'C', art.fieldDef(8).len, 0});
    }
    try {
      table::createTable(wt.dir + id + ".DBF", fields, table::Engine::DbfNtx);
      wt.area = areas().use({wt.dir + id + ".DBF", "", false, false, table::Engine::DbfNtx});
      if (!wt.area) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, "RFORGLIST", "Open error", {Value(id)}));
      table::WorkArea& w = *areas().area(wt.area);
      std::vector<std::pair<std::string, std::string>> bags{{id, "W1"}};
      if (perArticle) {
        bags.emplace_back("WD" + suffix, "Hupper(WANEV)");
        bags.emplace_back("WC" + suffix, "WACSOP");
      }
      for (const auto& [bag, key] : bags) {
        table::WorkArea::IndexCreate ic;
        ic.bagPath = wt.dir + bag + ".NTX";
        ic.keyText = key;
        w.createIndex(ic);
      }
      w.setOrder(1);
    } catch (const rt::RuntimeError&) {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(failed)});
      return;
    }
  }
  const std::string keyTitle = perArticle ? "Cikkszám" : "Főkönyvi szlasz.";
  std::vector<IndexSpec> indexes{{id, "W1", Value(keyTitle), false, perArticle ? Value(rt::macroBlock("{||AGKOD_E()}")) : Value()}};
  if (perArticle) {
    indexes.push_back({"WD" + suffix, "Hupper(WANEV)", Value("Árunév"), false, Value(rt::macroBlock("{||AGKOD_E()}"))});
    indexes.push_back({"WC" + suffix, "WACSOP", Value("Árucsoport"), false, Value(rt::macroBlock("{||ACSOPELL(.T.,.T.)}"))});
  }
  const std::string tableTitle = keyTitle + " szerinti anyagmérleg " + (valueMode ? "értékben" : "mennyiségben") + header;
  const Value desc = makeDescriptor(TableHead{id, tableTitle, false, {}}, headings, headings, indexes);
  scope.declare(id, desc);

  // 7. The pass over the articles.
  openForRun("mozgas", 1);
  const int stockArea = openForRun("raktar", 2);
  openForRun("forg", 2);
  openForRun("szlatet", 2);
  if (l.waybills) openForRun("szalltet", 2);
  openForRun("bsztet", 2);
  table::WorkArea* raktar = stockArea ? areas().area(stockArea) : nullptr;
  areas().select(agtorArea);
  art.setOrder(1);
  art.goTop();
  util::callIfExists("MOZIZ", {Value("E"), Value("Adatok feldolgozása"), Value(agtorArea)});
  // 8. Exact valuation.
  const bool exact = util::varValue("lEgzaktAr").logicalOr(false) && valueMode;
  std::vector<double> activity(static_cast<size_t>(l.n) + 1, 0.0);
  const std::vector<Value> testList = tests.isArray() ? tests.asArray()->items : std::vector<Value>{};
  const std::vector<Value> readerList = readers.isArray() ? readers.asArray()->items : std::vector<Value>{};
  int withoutColumn = 0;
  long long count = 0;
  for (; !art.eof(); art.skip(1)) {
    areas().select(agtorArea);
    bool taken = !art.deleted() && !articles::stockHandlingOff(art.fieldGet(18));
    for (size_t i = 0; taken && i < testList.size() && i < readerList.size(); ++i) {
      const Value v = readerList[i].isBlock() ? readerList[i].asBlock()->call(Args{}) : Value();
      std::vector<Value> a{v};
      taken = testList[i].isBlock() && testList[i].asBlock()->call(Args(std::span<Value>(a))).logicalOr(false);
    }
    if (taken && raktar) {
      const Value article = art.fieldGet(1);
      const Value key = perArticle ? article : art.fieldGet(4);
      const double price = art.fieldGet(13).numberOr(0);
      const std::string want = keyText(article);
      Value seekKey = article;
      if (seekKey.isString()) seekKey = Value(rt::padr(want, static_cast<size_t>(raktar->fieldDef(2).len)));
      raktar->setOrder(2);
      bool any = false;
      double lastWarehouse = 0;
      if (raktar->seek(seekKey, false))
        for (; !raktar->eof() && keyText(raktar->fieldGet(2)) == want; raktar->skip(1)) {
          if (raktar->deleted()) continue;
          const double wh = raktar->fieldGet(1).numberOr(0);
          if (whGiven && (wh < whFrom || wh > whTo)) continue;
          if (any && wh == lastWarehouse) continue;
          any = true;
          lastWarehouse = wh;
          const uint32_t rec = raktar->recNo();
          raktar->setOrder(1);
          areas().select(stockArea);
          std::vector<Value> cells(static_cast<size_t>(l.n), Value::number(0));
          cells[0] = key;
          double openingValue = 0;
          OpeningArgs how;
          how.ownWarehouse = ownWarehouse;
          how.lotValue = exact;
          how.positioned = true;
          const double q = MNYITO(article, Value::number(wh), first, openingValue, how);
          cells[1] = Value::number(exact ? openingValue : q);
          Value row = Value::array(cells);
          withoutColumn += MFORG(article, Value::number(wh), first, last, row, l.perKind, exact);
          raktar->setOrder(2);
          raktar->goTo(rec);
          std::vector<double> r(static_cast<size_t>(l.n) + 1, 0.0);
          for (int c = 2; c <= l.n; ++c) {
            r[static_cast<size_t>(c)] = item(row, static_cast<size_t>(c)).numberOr(0);
            activity[static_cast<size_t>(c)] = money::add(activity[static_cast<size_t>(c)], std::fabs(r[static_cast<size_t>(c)]));
          }
          if (valueMode && !util::varValue("lEgzaktAr").logicalOr(false))
            for (int c = 2; c <= l.n; ++c) r[static_cast<size_t>(c)] = rt::roundHalfAway(money::times(r[static_cast<size_t>(c)], price), 2);
          r[static_cast<size_t>(l.n)] = closing(l, r);
          double all = 0;
          for (int c = 2; c <= l.n; ++c) all += std::fabs(r[static_cast<size_t>(c)]);
          if (!keepZero && all == 0) continue;
          std::vector<Value> out(static_cast<size_t>(l.n));
          out[0] = key;
          for (int c = 2; c <= l.n; ++c) out[static_cast<size_t>(c - 1)] = Value::number(r[static_cast<size_t>(c)]);
          FWORKBOV(wt.area, Value::array(out), perArticle, Value::number(wh));
        }
    }
    areas().select(agtorArea);
    ++count;
    util::callIfExists("KIVDBIR", {Value(count), Value(count), Value("feldolgozott")});
  }
  // 10. The final count, the table committed.
  const long long total = art.lastRec();
  util::callIfExists("KIVDBIR", {Value(total), Value(total), Value("feldolgozott")});
  DB_IO(Value(wt.area), DBIO_COMMIT);
  util::callIfExists("MOZIZ", {Value("U")});
  areas().select(wt.area);
  if (withoutColumn > 0)
    util::callIfExists("RMESSAGEBOX",
                       {Value(), Value(), Value(std::to_string(withoutColumn) +
                                                " mozgás mozgásneme nincs a mozgásnemek között (0 vagy nagyobb a legnagyobb kódnál),|"
                                                "ezek egyik mozgásnem oszlopba sem kerültek.")});
  // 11. The groups of the accounts, the browse; the files go with `wt`.
  if (!perArticle) balanceRollUp(wt.area);
  browseBalance(l, desc, headings, wt.area, activity, arr({Value(first), Value(last)}), felt.asArray()->items[3]);
}

VAB_REGISTER(stock_balance) {
  rt::registerEntryPoint("RFORGLIST", [](Args a) {
    RFORGLIST(a[1].logicalOr(true), a[2].logicalOr(false));
    return Value();
  }, 0, 2);
  rt::registerFunction("FWORKBOV", [](Args a) {
    FWORKBOV(static_cast<int>(a[1].numberOr(0)), a[2], a[3].logicalOr(true), a[4]);
    return Value();
  }, 4, 4);
  rt::registerFunction("KODKIFFOK", [](Args a) { return Value(KODKIFFOK(a[1])); }, 1, 1);
  rt::registerFunction("FVIZSG", [](Args a) { return Value(FVIZSG(a[1], a[2], a[3])); }, 3, 3);
}

}  // namespace vab::stock
