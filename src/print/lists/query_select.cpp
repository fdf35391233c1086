#include "print/lists/query_select.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>

#include "db/access/access.h"
#include "db/engine/engine.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/lists/fast_range.h"
#include "print/lists/lists_util.h"
#include "print/lists/progress.h"
#include "print/lists/query_filter.h"
#include "print/lists/work_name.h"
#include "ui/browse/datablocks.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/column_text.h"
#include "util/byname.h"
#include "util/entry_check.h"
#include "util/hungarian.h"
#include "util/value_text.h"

namespace vab {

using rt::Args;
using rt::Value;

namespace {

using lists_detail::elem;

// The work directory with its separator: RDRIVE's when it gives one, else the user's own.
std::string workDirectory() {
  const Value d = util::callIfExists("RDRIVE");
  if (d.isString() && !rt::alltrim(d.asString()).empty()) return d.asString();
  return rt::workDir() + "/";
}

// aSortField belongs to the task that made the work table: a PRIVATE of the calling task, so
// that two windows listing at once each read their own columns.
void setSortFields(const Value& specs) {
  rt::Task& t = rt::currentTask();
  for (auto it = t.privates.rbegin(); it != t.privates.rend(); ++it)
    if (it->name == "ASORTFIELD") {
      it->value = specs;
      return;
    }
  t.privates.push_back(rt::PrivateVar{"ASORTFIELD", specs});
}

int decimalsOf(const std::string& text) {
  const size_t dot = text.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(rt::utf8Length(text) - dot - 1);
}

// The declared width of a look-up column's shown field, 0 when it is not a plain field.
int shownFieldWidth(int lookArea, const Value& shown) {
  table::WorkArea* w = table::workAreas().area(lookArea);
  if (!w || !shown.isNumeric()) return 0;
  const int f = static_cast<int>(shown.asInt());
  if (f < 1 || f > w->fieldCount()) return 0;
  return w->file().fields()[static_cast<size_t>(f - 1)].len;
}

struct Column {
  table::FieldDef def;
  bool growable = false;  // no declared width: widened when a longer value comes
};

std::vector<Value> buildStructure(const Value& aSor, const Value& aFields, std::vector<Column>& cols) {
  table::WorkAreas& was = table::workAreas();
  table::WorkArea& base = was.need("TEMPSTRUGEN");
  const int baseArea = base.number();
  std::vector<Value> specs, blocks;
  cols.clear();
  const uint32_t n = base.lastRec();
  // As many digits as the last record number has, six at least.
  cols.push_back({{"REKSZAM", 'N', std::max<int>(6, static_cast<int>(std::to_string(n).size())), 0}, false});
  blocks.push_back(Value(rt::CodeBlock::fromFunction([](Args) {
    return Value(static_cast<double>(table::workAreas().need("REKSZAM").recNo()), 0);
  })));
  const size_t count = aSor.isArray() ? aSor.asArray()->size() : 0;
  for (size_t i = 1; i <= count; ++i) {
    const Value& entry = elem(aSor, i);
    if (rt::isEmpty(entry)) continue;
    const int pos = static_cast<int>(entry.isNumeric() ? entry.asNumber() : rt::val(entry.stringOr("")).value);
    const Value& spec = elem(aFields, static_cast<size_t>(pos));
    Value typeV;
    std::string text = lookup::CADATGEN(spec, &typeV);
    std::string type = typeV.isString() && !typeV.asString().empty() ? rt::upper(typeV.asString().substr(0, 1)) : "C";
    int dec = type == "N" ? decimalsOf(text) : 0;
    if (type == "M") {
      type = "C";
      text = std::string(20, ' ');
    }
    const std::string work = "WORK" + LTRIMSTR(Value(static_cast<int>(i)));
    Column col;
    Value block;
    if (spec.isNumeric()) {
      const int f = static_cast<int>(spec.asInt());
      const table::FieldDef& fd = base.file().fields()[static_cast<size_t>(f - 1)];
      if (fd.type == 'L') {
        col.def = {fd.name, 'C', 1, 0};
        block = LOGFLDBLK(f);
      } else if (fd.type == 'M') {
        col.def = {fd.name, 'C', 20, 0};
        block = FLDBLK(f);
      } else {
        // The field's own width and decimals: the text of the first record may be shorter.
        col.def = {fd.name, fd.type, fd.len, fd.dec};
        block = FLDBLK(f);
      }
    } else if (spec.isArray() && elem(spec, 1).isArray()) {
      const Value saved = lookup::DBORDSAV(elem(spec, 1));
      Value area;
      DBSELECT(elem(spec, 1), Value(false), Value(1), Value(), &area);
      const int lookArea = area.isNumeric() ? static_cast<int>(area.asInt()) : was.current();
      bool isExpr = false;
      if (lookup::VANDBREL(baseArea, lookArea, &isExpr)) {
        block = browse::MFLDGETBLK(lookArea, elem(spec, 3));
        if (!saved.isNil())
          if (table::WorkArea* la = was.area(lookArea)) la->setOrder(static_cast<int>(saved.asInt()));
      } else {
        block = isExpr ? browse::KKIF00(Value(lookArea), elem(spec, 2), elem(spec, 3), Value())
                       : browse::KKIF0(Value(lookArea), elem(spec, 2), elem(spec, 3), Value());
      }
      const int declared = shownFieldWidth(lookArea, elem(spec, 3));
      was.select(baseArea);
      const Value v = rt::evalBlock(block);
      const char vt = rt::valType(v);
      if (!v.isNil() && std::string(1, vt) != type && std::string("CNDL").find(vt) != std::string::npos) type = std::string(1, vt);
      const int width = std::max<int>(declared, static_cast<int>(rt::utf8Length(text)));
      col.def = {work, type[0], width, dec};
      col.growable = declared == 0;
    } else {
      const Value v = lookup::ADATGEN(spec);
      const char vt = rt::valType(v);
      type = std::string("CNDL").find(vt) != std::string::npos ? std::string(1, vt) : "C";
      dec = type == "N" ? decimalsOf(text) : 0;
      col.def = {work, type[0], static_cast<int>(rt::utf8Length(text)), dec};
      col.growable = true;
      block = elem(spec, 2);
    }
    if (col.def.type == 'D') col.def.len = 8;
    if (col.def.type == 'L') col.def.len = 1;
    if (col.def.type == 'N') col.def.len = std::max(col.def.len, col.def.dec > 0 ? col.def.dec + 2 : 1);
    col.def.len = std::max(col.def.len, 1);
    cols.push_back(col);
    blocks.push_back(block);
    specs.push_back(spec);
  }
  setSortFields(Value::array(std::move(specs)));
  was.select(baseArea);
  return blocks;
}

bool anySort(const Value& aSor) {
  if (!aSor.isArray()) return false;
  for (const auto& e : aSor.asArray()->items)
    if (!rt::isEmpty(e)) return true;
  return false;
}

bool anyCriterion(const Value& aFelt) {
  if (!aFelt.isArray()) return false;
  for (const auto& r : aFelt.asArray()->items)
    if (FELTKELL(r)) return true;
  return false;
}

std::string typeLetter(const table::FieldDef& f) { return std::string(1, f.type); }

// The sort key of the work table on fields 2 onwards.
std::string sortKey(const std::vector<table::FieldDef>& fields) {
  std::string key;
  if (fields.size() > 2) {
    Value k("");
    for (size_t i = 1; i < fields.size(); ++i) {
      const Value next = util::callIfExists("INDMAKRGEN", {k, Value(fields[i].name), Value(typeLetter(fields[i]))});
      if (next.isString()) k = next;
    }
    key = k.stringOr("");
  } else if (fields.size() == 2) {
    key = WINDMAKRGEN(fields[1].name, typeLetter(fields[1])).stringOr("");
  }
  if (key.find('+') == std::string::npos && rt::upper(key).starts_with("DTOC(") && key.ends_with(")"))
    key = key.substr(5, key.size() - 6);
  return key;
}

table::Engine workEngine() {
  const table::Engine e = table::defaultEngine();
  if (ADSSESSION().isNil() && !LADSDBE()) return e;
  return table::Engine::DbfNtx;
}

// A number's width as a field of `dec` decimals needs it.
int numberWidth(double v, int dec) { return static_cast<int>(rt::fixedText(v, dec).size()); }

// The work table made by this run, widened when a value without a declared width outgrows it.
struct WorkTable {
  std::string path, indexPath, key;
  table::Engine engine = table::Engine::DbfNtx;
  int area = 0;
  bool own = false;  // made here (not the caller's area)
  std::vector<Column> cols;

  void widenFor(const std::vector<Value>& values) {
    if (!own || std::none_of(cols.begin(), cols.end(), [](const Column& c) { return c.growable; })) return;
    bool grow = false;
    std::vector<table::FieldDef> defs;
    for (size_t j = 0; j < cols.size(); ++j) {
      table::FieldDef d = cols[j].def;
      if (own && cols[j].growable && j < values.size()) {
        const Value& v = values[j];
        int need = d.len;
        if (d.type == 'C' && v.isString()) need = static_cast<int>(rt::utf8Length(v.asString()));
        if (d.type == 'N' && v.isNumeric()) need = numberWidth(v.asNumber(), d.dec);
        if (need > d.len) {
          d.len = std::min(d.type == 'C' ? 254 : 19, std::max(need, d.len + d.len / 2));
          cols[j].def.len = d.len;
          grow = true;
        }
      }
      defs.push_back(d);
    }
    if (!grow) return;
    table::WorkAreas& was = table::workAreas();
    const int back = was.current();
    was.area(area)->commit();
    was.close(area);
    table::restructure(path, defs, engine);
    table::OpenSpec spec;
    spec.file = path;
    spec.shared = false;
    spec.engine = engine;
    was.use(spec, area);
    was.select(back);
  }

  // The sort index, built once over what was copied: sorting the rows at the end costs far less
  // than keeping the index up to date row by row.
  void buildIndex() {
    if (!own || key.empty()) return;
    table::WorkArea::IndexCreate ic;
    ic.bagPath = indexPath;
    ic.keyText = key;
    table::workAreas().area(area)->createIndex(ic);
  }

  // Closes and deletes what this run made.
  void discard() {
    if (!own) return;
    table::workAreas().close(area);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!key.empty()) std::filesystem::remove(indexPath, ec);
  }
};

}  // namespace

Value WINDMAKRGEN(const std::string& field, const std::string& type) {
  const std::string t = rt::upper(type);
  if (t == "N") return Value(field);
  if (t == "C") return Value((LADSDBE() ? "Upper(" : "HUpper(") + field + ")");
  if (t == "D") return Value("DtoC(" + field + ")");
  if (t == "L") return Value("Log_Disp(" + field + ")");
  return Value();
}

std::vector<Value> TEMPSTRUGEN(const Value& aSor, const Value& aFields, std::vector<table::FieldDef>& structure) {
  std::vector<Column> cols;
  auto blocks = buildStructure(aSor, aFields, cols);
  structure.clear();
  for (const auto& c : cols) structure.push_back(c.def);
  return blocks;
}

Value TEMPLSTGEN(const Value& aSor, const Value& aFelt, std::string& name, Value aFields, const QueryOptions& opt) {
  table::WorkAreas& was = table::workAreas();
  table::WorkArea& base = was.need("TEMPLSTGEN");
  const int baseArea = base.number();
  const uint32_t savedRec = base.recNo();
  const bool savedEof = base.eof();
  if (!anySort(aSor) && !anyCriterion(aFelt)) return Value(baseArea);
  if (!aFields.isArray()) {
    std::vector<Value> all;
    for (int i = 1; i <= base.fieldCount(); ++i) all.push_back(Value(i));
    aFields = Value::array(std::move(all));
  }
  const int savedOrder = base.order();
  auto restoreBase = [&](bool record) {
    was.select(baseArea);
    if (table::WorkArea* b = was.area(baseArea)) {
      b->setOrder(savedOrder);
      if (record) {
        if (savedEof) b->goTo(b->lastRec() + 1);
        else b->goTo(savedRec);
      }
    }
  };

  WorkTable wt;
  // A run that a runtime error ends half-way (a block, a value too wide for its field) takes the
  // work table it made with it.
  struct DiscardOnError {
    WorkTable& wt;
    int pending = std::uncaught_exceptions();
    ~DiscardOnError() {
      if (std::uncaught_exceptions() <= pending) return;
      try {
        wt.discard();
      } catch (...) {
      }
    }
  } discardOnError{wt};
  std::vector<Value> copy = buildStructure(aSor, aFields, wt.cols);
  Value valueBlocks, seek;
  Value testBlocks = FILTARRGEN(aFelt, aFields, valueBlocks, &seek);
  std::vector<Value> tests = testBlocks.asArray()->items, values = valueBlocks.asArray()->items;

  std::vector<table::FieldDef> defs;
  for (const auto& c : wt.cols) defs.push_back(c.def);
  if (opt.target.isNumeric()) {
    wt.area = static_cast<int>(opt.target.asInt());
    was.select(wt.area);
    was.need("TEMPLSTGEN");
  } else {
    const std::string dir = workDirectory();
    WDBNEVELL(dir + "WD", name);
    wt.engine = workEngine();
    wt.path = rt::resolveTaskPath(dir + "WD" + name + ".DBF");
    table::createTable(wt.path, defs, wt.engine);
    table::OpenSpec spec;
    spec.file = wt.path;
    spec.shared = false;
    spec.engine = wt.engine;
    wt.area = was.use(spec, 0);
    wt.own = true;
    if (defs.size() > 1) {
      wt.key = sortKey(defs);
      if (!wt.key.empty()) {
        wt.indexPath = rt::resolveTaskPath(dir + "WI" + name + was.area(wt.area)->indexExtension());
        table::compileIndexExpression(wt.key);  // a key that cannot be built fails before the scan
      }
    }
  }
  was.select(baseArea);
  const bool show = rt::isEmpty(opt.silent);
  bool progressOpen = false;
  auto stepFor = [](double records) { return std::max<int64_t>(static_cast<int64_t>(rt::roundHalfAway(records / 200, 0)), 5); };
  int64_t step = stepFor(base.lastRec());

  // Fast path: the header table gives the document numbers of the items.
  Value keys = Value::array();
  const bool startSeek = opt.start.isString() || opt.start.isNumeric();
  if (!startSeek && opt.nWork.isNil() && seek.isNil()) {
    if (show) {
      MOZIZ(Value("E"), Value(), Value(), Value(true));
      progressOpen = true;
    }
    int nDel = 0;
    keys = TGGYORSIT(aFelt, aFields, nDel);
    if (!keys.asArray()->items.empty() && nDel >= 1 && static_cast<size_t>(nDel) <= tests.size()) {
      tests.erase(tests.begin() + (nDel - 1));
      values.erase(values.begin() + (nDel - 1));
    }
  }

  const bool reverse = elem(opt.reverse, 1).isBlock();
  const bool scanStart = reverse || !opt.start.isNil();
  const int skipBy = reverse ? -1 : 1;
  if (!scanStart) base.setOrder(0);
  if (!reverse) base.goTop();
  if (opt.afterTop.isBlock()) rt::evalBlock(opt.afterTop);
  if (startSeek && !reverse) base.seek(opt.start, true);

  table::WorkArea* nWork = opt.nWork.isNumeric() ? was.area(static_cast<int>(opt.nWork.asInt())) : nullptr;
  std::function<bool()> atEnd = [&] { return base.eof(); };
  if (reverse) {
    const Value stop = elem(opt.reverse, 1);
    atEnd = [&base, stop] { return base.bof() || base.eof() || rt::evalBlock(stop).logicalOr(false); };
  }
  if (nWork) {
    atEnd = [nWork] { return nWork->eof(); };
    if (show) {
      MOZIZ(Value("E"), Value(), opt.nWork, Value(true));
      progressOpen = true;
    }
    step = stepFor(nWork->lastRec());
    nWork->goTop();
  } else {
    if (show && !progressOpen) {
      MOZIZ(Value("E"), Value(), Value(), Value(true));
      progressOpen = true;
    }
    if (opt.start.isNil() && seek.isArray()) {
      const rt::Array& r = *seek.asArray();
      const int field = static_cast<int>(r.at(1).asInt());
      base.setOrder(static_cast<int>(r.at(2).asInt()));
      base.seek(r.at(3), true);
      const Value end = r.at(4);
      if (r.size() >= 5) {
        const size_t len = static_cast<size_t>(r.at(5).asInt());
        atEnd = [&base, field, end, len] {
          return base.eof() || queryCompare(Value(HUPPER(rt::utf8Left(base.fieldGet(field).stringOr(""), len))), end) > 0;
        };
      } else {
        atEnd = [&base, field, end] { return base.eof() || queryCompare(base.fieldGet(field), end) > 0; };
      }
    }
  }

  uint32_t copied = 0;
  int64_t counter = 1;
  Value stop(false);
  std::vector<Value> row(copy.size());
  auto visit = [&] {
    if (nWork) base.goTo(static_cast<uint32_t>(nWork->fieldGet(1).numberOr(0)));
    bool ok = true;
    for (size_t i = 0; i < tests.size() && ok; ++i) {
      Value v = rt::evalBlock(values[i]);
      ok = rt::evalBlock(tests[i], std::span<Value>(&v, 1)).logicalOr(false);
    }
    bool justCopied = false;
    if (ok) {
      for (size_t j = 0; j < copy.size(); ++j) row[j] = rt::evalBlock(copy[j]);
      wt.widenFor(row);
      table::WorkArea& t = *was.area(wt.area);
      t.append();
      for (size_t j = 0; j < row.size() && static_cast<int>(j) < t.fieldCount(); ++j)
        if (!row[j].isNil()) t.fieldPut(static_cast<int>(j + 1), row[j]);
      ++copied;
      justCopied = true;
      was.select(baseArea);
      if (opt.afterCopy.isBlock()) rt::evalBlock(opt.afterCopy);
      was.select(baseArea);
    }
    return justCopied;
  };
  // The progress display and the user's stop: 0 go on, 1 end the run (List), 2 Exit.
  auto report = [&](bool justCopied) {
    if (!show) return;
    ++counter;
    // Refreshed every `step` records and after every tenth copy.
    if (counter % step == 0 || (justCopied && copied % 10 == 0)) KIVDBIR(Value(static_cast<long long>(counter)), Value(copied), Value(), &stop);
  };
  auto answer = [&]() -> int {
    if (!stop.logicalOr(false)) return 0;
    const std::string a = LMEGALLIT();
    if (a == "K" || a == "V" || a == "E") return 2;
    if (a == "L") return 1;
    stop = Value(false);
    return 0;
  };
  auto exitRun = [&] {
    if (progressOpen) MOZIZ(Value("U"));
    wt.discard();
    restoreBase(true);
    return Value();
  };

  if (keys.asArray()->items.empty()) {
    while (!atEnd()) {
      const bool c = visit();
      if (opt.everyVisit.isBlock()) rt::evalBlock(opt.everyVisit);
      report(c);
      if (nWork) nWork->skip(1);
      else base.skip(skipBy);
      const int a = answer();
      if (a == 2) return exitRun();
      if (a == 1) break;
    }
  } else {
    base.setOrder(savedOrder);
    // A key that is a field of the table is read as that field (what evaluating it gives), not
    // compiled text evaluated for every line.
    const int keyOrder = base.order();
    const int keyField = keyOrder > 0 ? base.fieldPos(rt::alltrim(base.orderKey())) : 0;
    auto keyNow = [&] { return keyField > 0 && base.order() == keyOrder ? base.fieldGet(keyField) : base.keyValue(); };
    for (const auto& key : keys.asArray()->items) {
      if (!base.seek(key, false)) continue;
      while (!base.eof() && queryCompare(keyNow(), key) == 0) {
        const bool c = visit();
        report(c);
        base.skip(1);
        const int a = answer();
        if (a == 2) return exitRun();
        if (a == 1) {  // List: on with the next document
          stop = Value(false);
          break;
        }
      }
    }
  }

  if (show) KIVDBIR(Value(static_cast<long long>(base.lastRec())), Value(copied), Value(), &stop);
  wt.buildIndex();
  table::WorkArea& t = *was.area(wt.area);
  // A work table made here is the run's alone: written out without waiting for the disk.
  if (wt.own) t.writeBack();
  else t.commit();
  if (progressOpen) MOZIZ(Value("U"));
  t.goTop();
  restoreBase(true);
  return Value(wt.area);
}

VAB_REGISTER(print_lists_query_select) {
  rt::registerFunction(
      "TEMPLSTGEN",
      [](Args a) {
        std::string name = a[3].isString() ? a[3].asString() : LTRIMSTR(a[3]);
        QueryOptions o{a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]};
        Value r = TEMPLSTGEN(a[1], a[2], name, a[4], o);
        if (a.count() >= 3) a.ref(3) = Value(name);
        return r;
      },
      3, 12);
  rt::registerFunction(
      "TEMPSTRUGEN",
      [](Args a) {
        std::vector<table::FieldDef> s;
        auto blocks = TEMPSTRUGEN(a[1], a[2], s);
        if (a.count() >= 3) a.ref(3) = table::structureToArray(s);
        return Value::array(std::move(blocks));
      },
      2, 3);
  rt::registerFunction("WINDMAKRGEN", [](Args a) { return WINDMAKRGEN(a[1].stringOr(""), a[2].stringOr("")); }, 2, 2);
}

}  // namespace vab
