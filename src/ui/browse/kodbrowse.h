// KODBROWSE: the table browse window. Opens the window over the current table through the
// browse generator, runs its own event loop in the calling thread (picking, in-place editing,
// incremental search, the browse keys) and answers the values of the picked record, {} when
// nothing was picked. A browse opened inside another one keeps and restores the outer state.
#pragma once

#include "platform/rt/value.h"

namespace vab::browse {

// The nineteen parameters; the pointers are the caller's variables (written back).
struct KodBrowseCall {
  rt::Value aDataBase;              // 1 the table descriptor
  rt::Value aAblak;                 // 2 the window plan
  rt::Value title;                  // 3 a text or {title, key help, start block, open block}
  rt::Value* fldSpec = nullptr;     // 4 in/out: the columns
  rt::Value* sumSpec = nullptr;     // 5 in/out: the totalled columns
  rt::Value nKodFNo;                // 6 the code field (first result value)
  rt::Value retFld;                 // 7 further result values: a field number or an array of them/blocks
  rt::Value colorBlocks;            // 8
  rt::Value flag9;                  // 9 (not read)
  rt::Value bBof, bEof;             // 10, 11 bounds
  rt::Value bEdit;                  // 12 the record action
  rt::Value dbWork;                 // 13 the work area of the rows
  rt::Value mezoEdit;               // 14 edit marks per column
  rt::Value cellEdit;               // 15 cell-edit block (or its text)
  rt::Value pictures;               // 16
  rt::Value* fitRec = nullptr;      // 17 in/out
  rt::Value flag18;                 // 18 (not read)
  rt::Value sumBlock;               // 19 footer sums
};

rt::Value KODBROWSE(KodBrowseCall& call);

}  // namespace vab::browse
