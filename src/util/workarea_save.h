// An excursion into another table: DBSET records where the task stands (current work area, its
// record and order), makes the target table current in the wanted order (opening it through
// DBSELECT when it is not open in this task), and DBREST puts everything back.
#pragma once

#include "platform/rt/value.h"

namespace vab {

// `table`: a table descriptor (array whose first element begins with the alias; elements after
// the third are its index specs), a work-area number, or an alias text (the table open under
// that alias, else the descriptor in the variable named after it; neither raises EG_NOALIAS). `save` receives the five-element save
// record {previous area, its record, its order, target record, target's former order}; `area`
// the target work area. True when the table was open, else DBSELECT's answer.
bool DBSET(const rt::Value& table, rt::Value& save, const rt::Value& order = {}, rt::Value* area = nullptr,
           const rt::Value& indexArg = {});
// Back to where DBSET found things; with `keepPosition` given (any value but NIL) the target
// table stays on its present record. The target's work area must be the current one.
void DBREST(const rt::Value& save, const rt::Value& keepPosition = {});

namespace table {
class WorkArea;
}

// A visit to the table of a PUBLIC descriptor in a given order: DBSET when it begins, DBREST
// (from the visited table's work area) however it ends.
class TableVisit {
 public:
  TableVisit(const char* desc, int order);
  ~TableVisit();
  TableVisit(const TableVisit&) = delete;
  TableVisit& operator=(const TableVisit&) = delete;
  // The visited table; null when it could not be made current.
  table::WorkArea* w() const;

 private:
  rt::Value save_, area_;
  bool ok_ = false;
};

}  // namespace vab
