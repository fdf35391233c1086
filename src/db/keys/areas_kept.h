// Key functions that read another table (an article's name for an index key) leave the task's
// work areas as they found them: the areas they opened are closed again, the others keep their
// order, record and the current area. A key function must change nothing outside its call.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/table/table.h"

namespace vab::db {

class AreasKept {
 public:
  AreasKept() : current_(table::workAreas().current()) {
    table::WorkAreas& w = table::workAreas();
    for (int n : w.usedAreas())
      if (table::WorkArea* a = w.area(n)) kept_.push_back({n, a->order(), a->recNo(), a->eof()});
  }
  ~AreasKept() {
    try {
      table::WorkAreas& w = table::workAreas();
      for (int n : w.usedAreas())
        if (std::none_of(kept_.begin(), kept_.end(), [n](const Area& k) { return k.number == n; })) w.close(n);
      for (const Area& k : kept_) {
        table::WorkArea* a = w.area(k.number);
        if (!a) continue;
        if (a->order() != k.order) a->setOrder(k.order);
        if (a->recNo() != k.recno || a->eof() != k.eof) a->goTo(k.eof ? a->lastRec() + 1 : k.recno);
      }
      w.select(current_);
    } catch (...) {
      // What could not be given back must not turn into a second fault while one unwinds.
    }
  }
  AreasKept(const AreasKept&) = delete;
  AreasKept& operator=(const AreasKept&) = delete;

 private:
  struct Area {
    int number;
    int order;
    uint32_t recno;
    bool eof;
  };
  int current_;
  std::vector<Area> kept_;
};

}  // namespace vab::db
