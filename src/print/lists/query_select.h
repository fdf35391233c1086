// The query engine of the selection lists: the records of the selected table that meet a list's
// criteria are copied into a work table "WD" + name in the work directory, indexed ("WI" + name)
// by the chosen sort columns. aSortField describes the sort columns of the calling task's last
// work table.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/dbf.h"

namespace vab {

// The parameters after the first four, as the lists pass them (all optional).
struct QueryOptions {
  rt::Value start;       // 5: text or number sought softly in the current order; .T.: current order from the top
  rt::Value nWork;       // 6: area whose field 1 names the base records to visit
  rt::Value target;      // 7: open area to append into (no table, no index made)
  rt::Value afterCopy;   // 8: block after each copied record
  rt::Value silent;      // 9: no progress window
  rt::Value afterTop;    // 10: block after the go-top
  rt::Value reverse;     // 11: {stop block}: backwards from the current record
  rt::Value everyVisit;  // 12: block for every visited record of the ordinary scan
};

// The work area of the filled work table; the base table's own area when neither a sort column
// nor a criterion is set; NIL when the user stopped with Exit (the work table is then closed and
// deleted). `name` receives the name actually used.
rt::Value TEMPLSTGEN(const rt::Value& aSor, const rt::Value& aFelt, std::string& name, rt::Value aFields,
                     const QueryOptions& opt = {});

// The copy blocks of the work table (block 1: the base record number) and its structure; the
// calling task's aSortField gets the specs of the sort columns.
std::vector<rt::Value> TEMPSTRUGEN(const rt::Value& aSor, const rt::Value& aFields, std::vector<table::FieldDef>& structure);

// The index key of a work table sorted by one column; NIL for a type other than N, C, D, L.
rt::Value WINDMAKRGEN(const std::string& field, const std::string& type);

}  // namespace vab
