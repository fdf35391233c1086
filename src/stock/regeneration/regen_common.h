// What the phases of the stock and book-value regeneration share: the run's state, the progress
// window with its refresh step, and small table helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/rt/value.h"
#include "platform/table/table.h"
#include "stock/rules/line_rule.h"
#include "util/byname.h"

namespace vab::stock::regen {

// The run's state, held by the run and handed to each phase.
struct Run {
  rt::Value dDatTol;              // start date of the revaluation
  rt::Value nCikkszam;            // the one article, empty: all
  bool single = false;            // one article only
  bool exact = false;             // lEgzaktAr: purchase batches are kept
  bool pullForward = false;       // ARREGJAV.TXT: a sale beyond the stock takes later receipts
  bool list = false;              // the revaluation list was asked for
  bool deletedSeen = false;       // deleted stock or movement records met: removed at the end
  std::string countLabel = "feldolgozott";
  std::string sectionSuffix = " feldolgozása";
  std::string docPicture = "99999999";
  int docWidth = 8;
  int raktar = 0, work = 0, agtor = 0;  // work areas
  std::string workFile;           // full path of the work table without extension
  rt::Value workDesc;             // its descriptor
  bool numericArticle = false;    // the article key is numeric
  OpeningDates opening;           // opening dates of the stock records, read after the reset
};

// The line rule's date test: a line dated before its stock record's opening date is in the
// opening stock already.
inline bool countsFromOpening(const Run& run, double warehouse, const rt::Value& article, const rt::Value& date) {
  LineFacts f;
  f.source = LineSource::Movement;
  f.day = date.isDate() ? date.asDate() : rt::Date();
  f.opening = openingOf(run.opening, rt::Value::number(warehouse), article);
  return lineMovesStock(f);
}

inline rt::Value pub(const char* name) { return rt::publics::get(name); }

// Whether an article value is that of the run (the whole key compared, trailing blanks aside).
inline bool sameArticle(const rt::Value& a, const rt::Value& b) {
  if (a.isNumeric() || b.isNumeric()) return a.numberOr(-1) == b.numberOr(-2);
  std::string x = a.stringOr(""), y = b.stringOr("");
  while (!x.empty() && x.back() == ' ') x.pop_back();
  while (!y.empty() && y.back() == ' ') y.pop_back();
  return x == y;
}

// A progress window ("E" ... "U") counting the records of one pass; the count is shown only once
// per refresh step: the larger of 3 and the record count / 200.
class Progress {
 public:
  Progress(const std::string& title, int area, double records, std::string label)
      : step_(std::max(3.0, records / 200.0)), label_(std::move(label)) {
    util::callIfExists("MOZIZ", {rt::Value("E"), rt::Value(title), rt::Value(area)});
  }
  ~Progress() { close(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void tick() {
    ++count_;
    if (std::fmod(count_, step_) < 1) show();
  }
  void close() {
    if (closed_) return;
    closed_ = true;
    show();
    util::callIfExists("MOZIZ", {rt::Value("U")});
  }
  double count() const { return count_; }

 private:
  void show() {
    util::callIfExists("MOZIZ", {rt::Value::number(count_)});
    util::callIfExists("KIVDBIR", {rt::Value::number(count_), rt::Value::number(count_), rt::Value(label_)});
  }
  double step_;
  double count_ = 0;
  std::string label_;
  bool closed_ = false;
};

// The deleted-records visibility of the task, set for a scope.
class ShowDeleted {
 public:
  explicit ShowDeleted(bool show) : was_(rt::currentTask().settings.deleted) { rt::currentTask().settings.deleted = !show; }
  ~ShowDeleted() { rt::currentTask().settings.deleted = was_; }
  ShowDeleted(const ShowDeleted&) = delete;
  ShowDeleted& operator=(const ShowDeleted&) = delete;

 private:
  bool was_;
};

inline table::WorkArea* area(int n) { return table::workAreas().area(n); }
inline table::WorkArea* current() { return table::workAreas().currentArea(); }

// {quantity, value} of the warehouse and article as the stock table holds them now; {0, 0} when
// it holds none.
inline rt::Value stockPair(double warehouse, const rt::Value& article) {
  const rt::Value r = rt::callFunction("AKTKESZ", {rt::Value::number(warehouse), article, rt::Value(true), rt::Value(true)});
  if (r.isArray() && r.asArray()->size() >= 2) return r;
  return rt::Value::array({rt::Value(0), rt::Value(0)});
}
inline double at(const rt::Value& pair, size_t i) { return pair.asArray()->at(i).numberOr(0); }

// Selects a table by its descriptor; its work area, 0 when it could not be had.
inline int selectTable(const rt::Value& desc, bool exclusive, int order, bool reindex = false) {
  if (!TableDesc::isDescriptor(desc)) return 0;
  rt::Value n;
  if (!DBSELECT(desc, rt::Value(exclusive), rt::Value(order), reindex ? rt::Value(true) : rt::Value(), &n)) return 0;
  return table::workAreas().current();
}

}  // namespace vab::stock::regen
