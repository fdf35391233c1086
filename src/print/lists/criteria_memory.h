// The criteria window's three memories: a saved report's criteria handed over through the run
// context of the thread that runs it, the previous accepted criteria of a call site (offered
// again with F3), and the thread's query log that the list save reads (LEVPARAM).
// GENLEV calls these in the order of its run; each is usable and tested on its own.
#pragma once

#include <string>
#include <vector>

#include "platform/rt/memvar.h"
#include "platform/rt/value.h"

namespace vab {

// ---- call site
// The key of the routine `level` frames above the caller of this function: its name followed by
// its line, right-aligned in six characters.
std::string criteriaCallSite(int level);
// True when another criteria window (GENLEV) is further up the call chain.
bool criteriaWindowNested();

// ---- saved-list hand-over
// The run context of the current function thread (element 3 of its cargo); NIL when none.
rt::Value savedListRunContext();
// In a function thread with a run context and not nested: declares cKimFldSpec, cLekFldSpec,
// aSortEltol, cFeltSpec and nFeltDb in `scope` from the context's elements 1, 2, 4, 6 and 7.
void takeOverSavedList(rt::PrivateScope& scope);
// cLekFldSpec exists, is not empty and the window is not nested.
bool savedListMode();

struct SavedListMapping {
  bool mapped = false;        // the window works on the saved list's criteria only
  bool returnAtOnce = false;  // the list names this table but none of its criteria: no window
  rt::Value callerSpecs, callerRows;
  std::vector<long> positions;  // each kept criterion's position in the caller's aSpecs
  rt::Value numbers;            // the number shown before each kept criterion
  long lowest = 999, highest = 0;  // the kept criteria in the query's numbering
  bool listFieldsTaken = false;
  rt::Value listFields;  // cKimFldSpec, blanked while the window runs
};
// Maps a saved list's criteria onto this window (specs, controls and rows replaced by the kept
// criteria); does nothing outside saved-list mode or when the list does not name `dataBase`.
SavedListMapping mapSavedList(const std::string& dataBase, rt::Value& specs, rt::Value& controls, rt::Value& rows,
                              const rt::Value& offset);
// The saved criteria values into the window's rows and entry fields (FELTSPECFELD).
void fillSavedCriteria(const SavedListMapping& m, const rt::Value& gets);
// Back to the caller's specs and rows, the window's rows at their positions; cKimFldSpec back.
void undoSavedListMapping(const SavedListMapping& m, rt::Value& specs, rt::Value& rows);

// ---- previous criteria (one store per program, a saved set per thread number)
struct PreviousCriteria {
  rt::Value rows;   // the accepted aFelt (a copy)
  rt::Value cargo;  // {alias, cargo} pairs of the accepting task's work areas
  std::string key;
  size_t count = 0;
  int thread = 0;
  bool present = false;
};
// The thread's own saved set becomes current when another thread stored last.
void loadPreviousCriteria(int thread);
// A copy of the current set, read whole.
PreviousCriteria previousCriteria();
// The current set is of this call site, has `count` criteria and at least one value.
bool canOfferPrevious(const std::string& key, size_t count);
// The F3 block: puts the current set (as it is when pressed) into rows and entry fields.
rt::Value previousCriteriaBlock(const rt::Value& rows, const rt::Value& gets);
// On accept: the rows and the cargo values of the calling task's own work areas 1 to 30 (which
// are cleared) become the current set and the thread's saved set.
void storePreviousCriteria(const rt::Value& rows, const std::string& key, int thread);

// ---- query log (aLekerd of the function thread)
// Appends {aSpecs, aFelt, cDataBase}; a new query starts when the log already holds that table.
void logQuery(const rt::Value& specs, const rt::Value& rows, const std::string& dataBase);

namespace criteria_memory_detail {
void reset();  // tests
}

}  // namespace vab
