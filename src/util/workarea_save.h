// An excursion into another table: DBSET records where the task stands (current work area, its
// record and order), makes the target table current in the wanted order (opening it through
// DBSELECT when it is not open in this task), and DBREST puts everything back.
#pragma once

#include <cstdint>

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

// The table of a descriptor made current: the task's work area of it when the table is open, as
// it stands, else the table opened through DBSELECT in `order`; null when neither works.
table::WorkArea* currentOrOpened(const rt::Value& desc, int order = 1);

// The task's current work area selected again however the work in between ends.
class CurrentAreaBack {
 public:
  CurrentAreaBack();
  ~CurrentAreaBack();
  CurrentAreaBack(const CurrentAreaBack&) = delete;
  CurrentAreaBack& operator=(const CurrentAreaBack&) = delete;

 private:
  int area_;
};

// Deleted records hidden for a run, the task's own setting back afterwards.
class DeletedHidden {
 public:
  DeletedHidden();
  ~DeletedHidden();
  DeletedHidden(const DeletedHidden&) = delete;
  DeletedHidden& operator=(const DeletedHidden&) = delete;

 private:
  bool was_;
};

// A table's work area back on the record and in the order it stood when this was made, and
// current again, however the work in between ends.
class AreaPlaceBack {
 public:
  explicit AreaPlaceBack(table::WorkArea& w);
  ~AreaPlaceBack();
  AreaPlaceBack(const AreaPlaceBack&) = delete;
  AreaPlaceBack& operator=(const AreaPlaceBack&) = delete;
  int area() const { return area_; }

 private:
  int area_, order_;
  uint32_t rec_;
};

}  // namespace vab
