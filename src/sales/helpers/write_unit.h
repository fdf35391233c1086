// Documents written record by record (a header, then its lines, each committed on its own) as
// one unit: before the first write a journal in the data directory names the document and holds
// everything it is to be; it is removed after the last write. A run that stops part way (a
// refused append or lock, a killed program) leaves the journal, and the next start of the
// function or of the program finishes the document from its first missing line: the header
// when it is missing, every line once, then the writer's finishing step. The journal file is held
// locked by the run that writes it, so a unit still being written is never taken over.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"

namespace vab::sales {

struct WriteUnit {
  std::string kind;         // the writer: its finishing step is registered under this name
  std::string headerTable;  // descriptor names of the header and the line table
  std::string lineTable;
  int headerNumberField = 1;  // the header field that holds the number (index order 1 on it);
                              // the lines hold it in field 1 and their running number in field 2
  rt::Value number;
  rt::Value header;  // header values by field number; NIL elements stay empty
  rt::Value lines;   // per line its values by field number (1 and 2 are set by the writer)
  rt::Value extra;   // what the finishing step needs
  // A write refused in the run itself takes back what the run wrote (the header and the lines
  // it appended) instead of leaving the unit for the next start; its finishing step has not run
  // then. A unit whose records cannot be taken back is left for the next start as usual.
  bool undoOnRefusal = false;
  // Set by the writer: an earlier run reached the finishing step and stopped in it, so a step
  // whose writes cannot be told apart when done twice (a stock posting) must not repeat them.
  bool finishBegun = false;
};

// What became of a unit.
enum class WriteOutcome {
  Written,  // everything is in the tables
  Refused,  // the kind's header check refused it: nothing was written
  Undone,   // a write was refused and what the run wrote was taken back
  Left,     // stopped part way; the journal finishes it at the next start
};

// Writes the unit under its journal. False when a write was refused or the journal could not
// be made; what is written then stays and, with its journal, is finished at the next start.
bool writeUnitRun(const WriteUnit& unit);
// The same, telling what became of the unit.
WriteOutcome writeUnitWrite(const WriteUnit& unit);
// Finishes the units that stopped runs left (only those of `kind` when given). The number of
// units finished.
int writeUnitsFinish(std::string_view kind = {});
// The finishing step of a kind: runs after the last line, on a fresh run and on a finished one
// alike, so it must do each of its writes only once. False: the unit stays for the next start.
void registerWriteUnitFinish(const std::string& kind, std::function<bool(const WriteUnit&)> step);

// The check of a kind before its header is appended, on a fresh run and on a finished one alike:
// it runs holding the header table's header lock, which stays held until the header is
// committed, so no other station appends a header between the check and the write. False
// refuses the unit: nothing of it is written and its journal goes.
void registerWriteUnitHeaderCheck(const std::string& kind, std::function<bool(const WriteUnit&)> check);

// The step of a kind after each line it writes (line i, 1-based, committed): what follows from
// that line alone, such as its stock posting. A line written by a stopped run is not stepped
// again, so nothing of it is posted twice.
void registerWriteUnitLineStep(const std::string& kind, std::function<void(const WriteUnit&, int)> step);

// The step of a kind that a fresh run takes once its journal is in place and before the first
// write, while the caller still holds what it locked (an append gives record locks back): what
// must not be done twice by two stations, such as marking the source used. False: the unit is
// dropped with its journal and nothing is written. A unit finished at a later start does not
// take it again, so its finishing step must do what it did as well.
void registerWriteUnitStart(const std::string& kind, std::function<bool(const WriteUnit&)> step);

namespace write_unit_detail {
// Called before each write of a unit ("header", "line" with its number, "finish"): tests stop a
// station there.
void setWriteHook(std::function<void(const std::string& step, int n)> hook);
// The journal files left in the task's data directory.
int journalCount();
}  // namespace write_unit_detail

}  // namespace vab::sales
