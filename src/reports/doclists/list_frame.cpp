#include "reports/doclists/list_frame.h"

#include <memory>
#include <span>
#include <vector>

#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/lookup/column_text.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;

Value askSortOrder(int highest) {
  std::vector<Value> args{Value(), Value(highest)};
  if (rt::functionExists("SORTBEKER")) rt::callFunction("SORTBEKER", Args(std::span<Value>(args)));
  return args[0];
}

bool QueryResult::empty() const {
  table::WorkArea* w = areaNo > 0 ? table::workAreas().area(areaNo) : nullptr;
  return !w || w->lastRec() == 0;
}

QueryResult runQuery(const Value& order, const Value& rows, const std::string& nameRoot, const Value& fields, int tableArea) {
  QueryResult q;
  q.name = nameRoot;
  std::vector<Value> args{order, rows, Value(nameRoot), fields};
  if (rt::functionExists("TEMPLSTGEN")) q.area = rt::callFunction("TEMPLSTGEN", Args(std::span<Value>(args)));
  else util::callOrSay("TEMPLSTGEN", {}, "A lista készítése");
  q.name = args[2].stringOr(nameRoot);
  q.areaNo = static_cast<int>(q.area.numberOr(0));
  q.stopped = q.area.isNil();
  q.workTable = q.areaNo > 0 && q.areaNo != tableArea;
  return q;
}

void dropWorkTable(const QueryResult& q) {
  if (q.name.empty()) return;
  util::callIfExists("WORKDEL", {Value(q.name), q.workTable ? q.area : Value()});
}

void sayNoData(const QueryResult& q) {
  // A query the user stopped in its progress window (with Esc) ends without a word.
  if (q.stopped) return;
  util::callIfExists("MMG", {Value(2)});
}

std::string nameRootNow() { return rt::strtran(util::callIfExists("TIME").stringOr("000000"), ":", ""); }

Value copyOfSet(const char* name) {
  const Value v = util::varValue(name);
  return Value::array(v.isArray() ? v.asArray()->items : std::vector<Value>{});
}

}  // namespace vab::doclists

namespace vab::doclists {

PassTable::~PassTable() {
  try {
    dropWorkTable(q);
  } catch (...) {
    // Leaving on an error already: the work table goes with the next clean-up of the work drive.
  }
}


namespace {

// Whether two column specs are one column: the same field number, or the same array.
bool oneColumn(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return a.isArray() && b.isArray() && a.asArray() == b.asArray();
}

}  // namespace

Value footerTotals(const Value& columns, const Value& totalled, const Value& workArea) {
  struct Sums {
    bool done = false;
    std::vector<double> v;
  };
  auto sums = std::make_shared<Sums>();
  const std::vector<Value> specs = totalled.isArray() ? totalled.asArray()->items : std::vector<Value>{};
  const int workNo = static_cast<int>(workArea.numberOr(0));
  auto total = [sums, specs, workNo](size_t i) {
    if (!sums->done) {
      sums->done = true;
      sums->v.assign(specs.size(), 0);
      table::WorkArea* source = table::workAreas().currentArea();
      table::WorkArea* work = workNo > 0 ? table::workAreas().area(workNo) : nullptr;
      if (source && work) {
        const uint32_t sourceRec = source->recNo(), workRec = work->recNo();
        for (work->goTop(); !work->eof(); work->skip(1)) {
          if (work != source) source->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
          for (size_t k = 0; k < specs.size(); ++k)
            sums->v[k] = rt::money::add(sums->v[k], rt::roundHalfAway(lookup::ADATGEN(specs[k]).numberOr(0), 2));
        }
        work->goTo(workRec);
        if (work != source) source->goTo(sourceRec);
      }
    }
    return i < sums->v.size() ? sums->v[i] : 0.0;
  };
  std::vector<Value> entries;
  const std::vector<Value> cols = columns.isArray() ? columns.asArray()->items : std::vector<Value>{};
  for (size_t k = 0; k < specs.size(); ++k) {
    size_t at = 0;
    for (size_t c = 0; c < cols.size() && at == 0; ++c)
      if (oneColumn(cols[c], specs[k])) at = c + 1;
    if (at == 0) continue;
    entries.push_back(Value::array({Value(static_cast<int>(at)),
                                    lookup::common::block([total, k] { return Value::number(total(k), 2); },
                                                          "{||nSum" + std::to_string(k + 1) + "}")}));
  }
  return Value::array(std::move(entries));
}

}  // namespace vab::doclists
