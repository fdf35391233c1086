#include "stock/lots/dispositions/entry.h"

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/task.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "stock/lots/disposition_tables.h"
#include "ui/browse/kbrowse_registry.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::stock::lots {

using rt::Args;
using rt::Value;

namespace {

using rt::at;

std::string say(const std::string& text, const char* letters = nullptr) {
  std::vector<Value> args{Value(), Value(), Value(text)};
  if (letters) {
    args.push_back(Value());
    args.push_back(Value(letters));
  }
  return util::callIfExists("RMESSAGEBOX", std::move(args)).stringOr("");
}

bool femir() { return rt::publics::get("lFemir").logicalOr(false); }

// Deleted records hidden (or shown) for a walk, the task's setting put back after it.
class DeletedHidden {
 public:
  explicit DeletedHidden(bool hide) : flag_(rt::currentTask().settings.deleted), was_(flag_) { flag_ = hide; }
  ~DeletedHidden() { flag_ = was_; }
  DeletedHidden(const DeletedHidden&) = delete;
  DeletedHidden& operator=(const DeletedHidden&) = delete;

 private:
  bool& flag_;
  bool was_;
};

double numberOf(const Value& v) {
  if (v.isNumeric()) return v.asNumber();
  return rt::parseNumber(rt::alltrim(v.stringOr("")));
}

bool sameArticle(const Value& a, const Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.numberOr(-1) == b.numberOr(-2);
  return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
}

// The article as the copy's key holds it (a text code at the field's width).
std::string articleText(const Value& article, int width) {
  if (article.isNumeric()) return rt::str(article.asNumber(), width > 0 ? width : 10, 0);
  return width > 0 ? rt::padr(article.stringOr(""), static_cast<size_t>(width)) : article.stringOr("");
}

// A value for a field of that definition: numbers into text fields right-aligned at its width.
Value fitTo(const table::FieldDef& f, const Value& v) {
  if (f.type == 'C' && v.isNumeric()) return Value(rt::str(v.asNumber(), f.len, 0));
  if (f.type == 'N' && v.isString()) return Value::number(numberOf(v));
  return v;
}

struct EntryState {
  std::string total;
};
rt::PerTask<EntryState>& entryState() {
  static rt::PerTask<EntryState> s;
  return s;
}

// The entry table of one call: gone on every way out.
struct EntryTable {
  WorkTable t;
  ~EntryTable() {
    if (!t.alias.empty()) dropWorkTable(t.alias);
  }
};

double entryTotal(table::WorkArea& w) {
  const uint32_t here = w.recNo();
  double sum = 0;
  for (w.goTop(); !w.eof(); w.skip(1))
    if (!w.deleted()) sum = rt::money::add(sum, rt::money::times(w.fieldGet(2).numberOr(0), w.fieldGet(4).numberOr(0)));
  w.goTo(here);
  return sum;
}

Value typedValue() { return util::callIfExists("GETVAR"); }

Value check(std::function<bool()> fn, std::string text) {
  return Value(rt::CodeBlock::fromFunction([fn = std::move(fn)](Args) { return Value(fn()); }, std::move(text)));
}

}  // namespace

std::string lastEntryTotal() { return entryState().mine().total; }

bool DISPBESUMIR() {
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return true;
  const std::string text = " Összes rögzített mennyiség:" + rt::str(entryTotal(*w), 11, 3) + " ";
  entryState().mine().total = text;
  util::callIfExists("SAYGEN", {Value(), Value(), Value(), Value(21), Value(12), Value(text)});
  return true;
}

bool DISPOKELL(const Value& article) {
  if (!femir()) return false;
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return false;
  Value save;
  bool typed = false;
  if (DBSET(agtor, save)) {
    table::WorkArea* w = table::workAreas().currentArea();
    const int type = w ? w->fieldPos("ATIPUS") : 0;
    if (w && type > 0 && w->seek(article, false)) typed = !rt::isEmpty(w->fieldGet(type));
  }
  DBREST(save);
  return typed;
}

bool DISZPOELL(const Value& article, const Value& area, const Value& useKey, const Value& key) {
  if (!DISPOKELL(article)) return true;
  if (rt::isEmpty(area)) return false;
  auto& areas = table::workAreas();
  table::WorkArea* copy = areas.area(static_cast<int>(area.numberOr(0)));
  if (!copy) return false;
  const int back = areas.current();
  areas.select(copy->number());
  bool found = false;
  {
    DeletedHidden hidden(true);
    const Value sought = !rt::isEmpty(useKey) && useKey.logicalOr(false) ? key : Value(articleText(article, copy->fieldDef(3).len));
    found = copy->seek(sought, false);
  }
  areas.select(back);
  return found;
}

bool DISPOOK(const Value& area, Value& missing, const Value& useKey, const Value& key) {
  auto& areas = table::workAreas();
  table::WorkArea* lines = areas.currentArea();
  std::string text;
  bool all = true;
  if (lines) {
    const int linesArea = lines->number();
    const uint32_t here = lines->recNo();
    const int articleField = lines->fieldPos("BCIKKSZAM");
    for (lines->goTop(); !lines->eof(); lines->skip(1)) {
      const Value article = articleField > 0 ? lines->fieldGet(articleField) : Value();
      const bool ok = DISZPOELL(article, area, useKey, key);
      areas.select(linesArea);
      if (ok) continue;
      all = false;
      if (!text.empty()) text += ", ";
      text += std::string(rt::alltrim(DATATOSTR(article)));
      if (rt::utf8Length(text) > 40) text += "|";
    }
    lines->goTo(here);
  }
  missing = Value(text);
  return all;
}

bool DISZPOSZALL(const Value& supply) {
  if (!femir()) return false;
  const Value beszall = rt::publics::get("beszall");
  if (!TableDesc::isDescriptor(beszall)) return false;
  Value save;
  bool sold = false;
  if (DBSET(beszall, save, Value(2))) {
    table::WorkArea* lots = table::workAreas().currentArea();
    DeletedHidden hidden(true);
    // Every lot of the supply, whatever item it came from: the key of item 0 without its item
    // part is where the supply's lots begin.
    std::string prefix = db::BSZT(Value::number(numberOf(supply)), Value(0)).stringOr("");
    if (prefix.size() >= 3) prefix.resize(prefix.size() - 3);
    lots->seek(Value(prefix), true);
    for (; !lots->eof() && numberOf(lots->fieldGet(6)) == numberOf(supply); lots->skip(1)) {
      if (lots->deleted()) continue;
      if (!rt::isEmpty(lots->fieldGet(5))) {
        sold = true;
        break;
      }
    }
  }
  DBREST(save);
  if (sold) say("A beszállítóból már történt értékesítés,|nem törölhető !");
  return sold;
}

bool DISPOFELV(const Value& workName, const Value& item, const Value& article, const Value& quantity, Value& area) {
  auto& areas = table::workAreas();
  const int back = areas.current();
  rt::PrivateScope scope;
  scope.declare("aWorkDbf");
  if (!DISPOKELL(article)) {
    say("Az adott áruhoz nem adhat meg diszpozíciót !");
    return false;
  }
  const Value beszall = rt::publics::get("beszall");
  if (!TableDesc::isDescriptor(beszall)) return false;
  // The lot table's structure; a table the caller had open stays open.
  const bool wasOpen = areas.areaOf(TableDesc(beszall).alias()) != 0;
  if (!DBSELECT(beszall, Value(false), Value(1))) {
    areas.select(back);
    return false;
  }
  const std::vector<table::FieldDef> lotStructure = areas.currentArea()->structure();
  if (!wasOpen) DB_IO(beszall, DBIO_CLOSE);

  const WorkTable copyTable = openLotCopy(workName.stringOr(""), beszall, lotStructure);
  if (!copyTable) {
    areas.select(back);
    return false;
  }
  DescriptorSwap swap("beszall", copyTable.descriptor);
  area = Value(copyTable.area);
  table::WorkArea* copy = areas.area(copyTable.area);
  const std::vector<table::FieldDef> copyStructure = copy->structure();

  const Value unit = util::callIfExists("KODKIF", {rt::publics::get("agtor"), article, Value(3), Value(false)});
  const std::string title = "Diszpozíció megadás ( " + std::string(rt::ltrim(rt::str(quantity.numberOr(0), 11, 3))) + " " +
                            std::string(rt::alltrim(unit.stringOr(""))) + " )";
  EntryTable entry;
  entry.t = createEntryTable(copyStructure, title);
  if (!entry.t) {
    areas.select(back);
    return false;
  }
  scope.declare("aWorkDbf", entry.t.descriptor);
  table::WorkArea* rows = areas.area(entry.t.area);

  // The line's rows in the copy: the run of its article and item number.
  const double itemNo = item.numberOr(0);
  std::vector<uint32_t> run;
  std::vector<std::vector<Value>> kept;
  {
    DeletedHidden hidden(true);
    const std::string key = articleText(article, copy->fieldDef(3).len) + rt::str(itemNo, 3, 0);
    if (copy->lastRec() > 0 && copy->seek(Value(key), false)) {
      for (; !copy->eof() && sameArticle(copy->fieldGet(3), article) && copy->fieldGet(7).numberOr(-1) == itemNo;
           copy->skip(1)) {
        run.push_back(copy->recNo());
        kept.push_back({Value::number(static_cast<double>(kept.size() + 1)), copy->fieldGet(5), copy->fieldGet(9),
                        copy->fieldGet(4), copy->fieldGet(11), copy->fieldGet(10)});
      }
    }
  }
  for (const auto& k : kept) {
    if (!rows->append()) break;
    for (size_t i = 0; i < k.size(); ++i)
      if (!k[i].isNil()) rows->fieldPut(static_cast<int>(i + 1), k[i]);
  }
  rows->commit();
  rows->goTop();

  const auto sumShown = [] { return DISPBESUMIR(); };
  const Value edits = Value::array(
      {Value(false),
       check([sumShown] {
         const Value v = typedValue();
         if (v.numberOr(-1) < 0) return false;
         // The row takes its running number once its pieces are typed; the total counts them.
         if (table::WorkArea* w = table::workAreas().currentArea()) {
           if (rt::isEmpty(w->fieldGet(1))) w->fieldPut(1, Value::number(static_cast<double>(w->recNo())));
           w->fieldPut(2, v);
         }
         return sumShown();
       }, "{||GETVAR()>=0.and.FSORSZGEN().and.DISPBESUMIR()}"),
       check([] { return !rt::isEmpty(typedValue()); }, "{||!Empty(GETVAR())}"),
       check([sumShown] {
         const Value v = typedValue();
         if (v.numberOr(-1) < 0) return false;
         if (table::WorkArea* w = table::workAreas().currentArea()) w->fieldPut(4, v);
         return sumShown();
       }, "{||GETVAR()>=0.and.DISPBESUMIR()}"),
       Value(),
       check([] { return typedValue().numberOr(-1) >= 0; }, "{||GETVAR()>=0}")});
  const bool fresh = rows->lastRec() == 0;
  if (fresh) {
    rows->append();
    rows->commit();
    rows->goTop();
  }
  // A first entry starts in the pieces column of its blank row.
  const Value opening = fresh ? Value(rt::CodeBlock::fromFunction([](Args) {
    const Value grid = browse::GETKBROWS();
    if (grid.isObject())
      if (auto c = std::dynamic_pointer_cast<gui::Control>(grid.asObject())) {
        gui::postKey(c, gui::key::Right);
        gui::postKey(c, gui::key::Enter);
      }
    return Value();
  }, "{||__Keyboard(Chr(4)+Chr(13))}")) : Value();
  const Value window = Value::array({Value(3), Value(3), Value(20), Value(74), Value(), Value(true), Value(3), Value(1)});
  const Value caption = Value::array({Value(title), util::callIfExists("WMG", {Value("KN")}), opening});
  const double needed = quantity.numberOr(0);
  for (;;) {
    areas.select(entry.t.area);
    std::vector<Value> args{entry.t.descriptor, window, caption,
                            Value::array({Value(1), Value(2), Value(3), Value(4), Value(5), Value(6)}),
                            Value(), Value(), Value(), Value(), Value(false), Value(), Value(), Value(), Value(), edits};
    rt::callFunction("KODBROWSE", rt::Args(std::span<Value>(args)));
    rows = areas.area(entry.t.area);
    if (!rows) break;
    const double total = entryTotal(*rows);
    if (std::fabs(total - needed) < 0.0005) break;
    const std::string question = "A tételsorban megadott mennyiség|(" + std::string(rt::ltrim(rt::str(needed, 10, 2))) +
                                 ")|nem egyezik a|" + "diszpozcióknál megadott mennyiség adatok összegével|(" +
                                 std::string(rt::ltrim(rt::str(total, 10, 2))) + ")|Jóváhagyja ?";
    if (say(question, "IN") == "I") break;
    rows->goTop();
  }

  // The entered rows into the copy: the line's rows overwritten in key order, the rest appended.
  bool result = false;
  if (rows && rows->lastRec() > 0) {
    struct Entered {
      Value pieces, dispo, qty, design, price;
      bool deleted;
    };
    std::vector<Entered> entered;
    {
      DeletedHidden shown(false);
      for (rows->goTop(); !rows->eof(); rows->skip(1))
        entered.push_back({rows->fieldGet(2), rows->fieldGet(3), rows->fieldGet(4), rows->fieldGet(5), rows->fieldGet(6),
                           rows->deleted()});
    }
    areas.select(copyTable.area);
    const table::FieldDef articleDef = copy->fieldDef(3);
    const bool hasPrice = copy->fieldCount() >= 10;
    bool written = true;
    for (size_t i = 0; i < entered.size() && written; ++i) {
      const Entered& e = entered[i];
      if (i < run.size()) {
        copy->goTo(run[i]);
        written = DB_IO(Value(copyTable.area), DBIO_RLOCK);
        if (written && copy->deleted()) copy->recall();
      } else {
        if (e.deleted) continue;
        written = DB_IO(Value(copyTable.area), DBIO_APPEND);
        if (written) {
          copy->fieldPut(3, fitTo(articleDef, article));
          copy->fieldPut(7, Value::number(itemNo));
        }
      }
      if (!written) break;
      copy->fieldPut(5, Value::number(e.pieces.numberOr(0)));
      copy->fieldPut(9, e.dispo);
      copy->fieldPut(4, e.qty);
      copy->fieldPut(11, e.design);
      if (hasPrice) copy->fieldPut(10, e.price);
      if (e.deleted) copy->deleteRecord();
      DB_IO(Value(copyTable.area), DBIO_COMMIT);
      DB_IO(Value(copyTable.area), DBIO_UNLOCK);
    }
    // Rows of the line beyond what was entered now stand for nothing.
    for (size_t i = entered.size(); i < run.size() && written; ++i) {
      copy->goTo(run[i]);
      if (!DB_IO(Value(copyTable.area), DBIO_RLOCK)) break;
      copy->deleteRecord();
      DB_IO(Value(copyTable.area), DBIO_COMMIT);
      DB_IO(Value(copyTable.area), DBIO_UNLOCK);
    }
    result = written;
  }
  areas.select(back);
  return result;
}

void DISPBEFELD(const Value& area, const Value& supply) {
  const Value site = at(util::varValue("aGet"), 1);
  if (rt::isEmpty(area)) return;
  auto& areas = table::workAreas();
  const int back = areas.current();
  const int copyArea = static_cast<int>(area.numberOr(0));
  table::WorkArea* copy = areas.area(copyArea);
  const Value beszall = rt::publics::get("beszall");
  if (!copy || !TableDesc::isDescriptor(beszall)) return;
  if (!rt::functionExists("BESZALLAZ")) {
    util::callOrSay("BESZALLAZ", {}, "A beszállítási tételek számozása");
    areas.select(back);
    return;
  }
  Value lotArea;
  if (!DBSELECT(beszall, Value(false), Value(1), Value(), &lotArea)) {
    areas.select(back);
    return;
  }
  table::WorkArea* lots = areas.area(static_cast<int>(lotArea.numberOr(0)));
  const std::vector<table::FieldDef> lotFields = lots->structure();
  const auto def = [&](int n) { return lotFields[static_cast<size_t>(n - 1)]; };
  const bool hasPrice = lots->fieldCount() >= 10 && rt::upper(lots->fieldName(10)) == "BSZTELADAR";

  // A number that names a lot already, live or deleted, is passed over.
  const auto taken = [&](const Value& number) {
    DeletedHidden shown(false);
    return lots->seek(fitTo(def(1), number), false);
  };
  const auto ours = [&](const Value& number, const Value& article, const Value& itemNo) {
    DeletedHidden shown(false);
    return lots->seek(fitTo(def(1), number), false) && !lots->deleted() && numberOf(lots->fieldGet(6)) == numberOf(supply) &&
           lots->fieldGet(7).numberOr(-1) == itemNo.numberOr(-2) && sameArticle(lots->fieldGet(3), article);
  };
  const auto draw = [&]() -> Value {
    for (int tries = 0; tries < 1000; ++tries) {
      const Value n = rt::callFunction("BESZALLAZ", {site});
      if (!n.isNumeric() || n.asNumber() <= 0) return Value();
      if (!taken(n)) return n;
    }
    return Value();
  };

  bool complete = true;
  {
    DeletedHidden hidden(true);
    copy->goTop();
  }
  while (complete) {
    {
      DeletedHidden hidden(true);
      if (copy->eof()) break;
    }
    const Value article = copy->fieldGet(3);
    const Value itemNo = copy->fieldGet(7);
    // Each piece: its number noted in the copy row first, so that a run stopped between the
    // lot and the row's count is taken up again without a second lot.
    while (copy->fieldGet(5).numberOr(0) > 0) {
      Value number = copy->fieldGet(1);
      const bool pending = !rt::isEmpty(number);
      bool written = pending && ours(number, article, itemNo);
      if (!written) {
        if (!pending || taken(number)) number = draw();
        if (number.isNil()) {
          complete = false;
          break;
        }
        areas.select(copyArea);
        if (!DB_IO(Value(copyArea), DBIO_RLOCK)) {
          complete = false;
          break;
        }
        copy->fieldPut(1, fitTo(def(1), number));
        DB_IO(Value(copyArea), DBIO_COMMIT);
        DB_IO(Value(copyArea), DBIO_UNLOCK);
        areas.select(lots->number());
        if (!DB_IO(beszall, DBIO_APPEND)) {
          complete = false;
          break;
        }
        lots->fieldPut(1, fitTo(def(1), number));
        lots->fieldPut(2, fitTo(def(2), site));
        lots->fieldPut(3, fitTo(def(3), article));
        lots->fieldPut(4, copy->fieldGet(4));
        lots->fieldPut(6, fitTo(def(6), supply));
        lots->fieldPut(7, itemNo);
        lots->fieldPut(9, copy->fieldGet(9));
        if (hasPrice) lots->fieldPut(10, copy->fieldGet(10));
        lots->fieldPut(11, copy->fieldGet(11));
        DB_IO(beszall, DBIO_COMMIT);
        DB_IO(beszall, DBIO_UNLOCK);
      }
      areas.select(copyArea);
      if (!DB_IO(Value(copyArea), DBIO_RLOCK)) {
        complete = false;
        break;
      }
      copy->fieldPut(5, Value::number(copy->fieldGet(5).numberOr(0) - 1));
      copy->fieldPut(1, def(1).type == 'C' ? Value(std::string()) : Value(0));
      DB_IO(Value(copyArea), DBIO_COMMIT);
      DB_IO(Value(copyArea), DBIO_UNLOCK);
    }
    if (!complete) break;
    DeletedHidden hidden(true);
    copy->skip(1);
  }
  areas.select(back);
  if (complete) {
    dropWorkArea(copyArea);
  } else {
    say("Nem minden diszpozícióból lett beszállítási tétel,|a diszpozíciók megmaradtak !");
  }
  areas.select(back);
}

VAB_REGISTER(stock_lots_disposition_entry) {
  rt::registerFunction("DISPOFELV", [](Args a) {
    Value area = a[5];
    const bool r = DISPOFELV(a[1], a[2], a[3], a[4], area);
    if (a.count() >= 5) a.ref(5) = area;
    return Value(r);
  }, 4, 5);
  rt::registerFunction("DISPBESUMIR", [](Args) { return Value(DISPBESUMIR()); }, 0, 0);
  rt::registerFunction("DISPOKELL", [](Args a) { return Value(DISPOKELL(a[1])); }, 1, 1);
  rt::registerFunction("DISZPOELL", [](Args a) { return Value(DISZPOELL(a[1], a[2], a[3], a[4])); }, 1, 4);
  rt::registerFunction("DISPOOK", [](Args a) {
    Value missing = a[2];
    const bool r = DISPOOK(a[1], missing, a[3], a[4]);
    if (a.count() >= 2) a.ref(2) = missing;
    return Value(r);
  }, 1, 4);
  rt::registerFunction("DISZPOSZALL", [](Args a) { return Value(DISZPOSZALL(a[1])); }, 1, 1);
  rt::registerFunction("DISPBEFELD", [](Args a) { DISPBEFELD(a[1], a[2]); return Value(); }, 2, 2);
}

}  // namespace vab::stock::lots
