// The document write unit: every business document (its number, its lines with what follows
// from each, its header, the finishing writes) is stored through it, whole or not at all, beside
// other stations and after a kill.
//
// - The number. A unit without one draws it here: holding the header table's append lock, the
//   next number of the table's counter that no header (live or cancelled) and no open journal
//   holds; the journal naming it is in place before the lock is let go. A save that stores
//   nothing gives the number back while the counter still stands on it.
// - The journal. Before the first write the unit's whole image is written and synced to a file
//   in the data directory named by header table, number, station and task, put in place so that
//   two writers never hold one name; the writer holds it locked while it lives. Each step that
//   must not be done twice (a line's stock posting, the finishing step) is recorded done only
//   after it is written.
// - The order. The whole save runs under the header table's append lock: the lines (each
//   followed by its step), then the header, then the finishing step. A reader never sees a
//   header before all of its lines are stored.
// - After a kill. The next start of the function or of the program on any station finishes an
//   orphaned journal (its writer gone: the lock is free) exactly once, or takes the document back
//   whole when its check refuses it now, and says which in the processing log. A line whose step
//   may or may not have been written when the writer died is handed to the kind's repair, which
//   makes what follows from it exact again (the stock keys recomputed from the documents).
// - On a database server (the header table there): the whole unit, its number drawn, its start
//   step, its lines with their steps, its header and its finishing step, is one transaction of
//   the task's session, and no journal is written. The locks it gives back are let go after the
//   commit, so a second station draws from the counter as committed. A refusal, a write or
//   finishing step given up, a runtime error or a killed station rolls the whole back: nothing
//   of it is stored, the counter stands where it stood, and nothing is left for a next start
//   (Left never comes from the server; a failed write there is Undone).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/numbers.h"
#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::docstore {

struct WriteUnit {
  std::string kind;         // the writer: its steps are registered under this name
  std::string headerTable;  // descriptor names of the header and the line table
  std::string lineTable;
  int headerNumberField = 1;  // the header field that holds the number (index order 1 on it);
                              // the lines hold it in field 1 and their running number in field 2
  rt::Value number;           // NIL: the unit draws it from the header table's counter
  rt::Value numberDate;       // the date whose year numbers a drawn document
  rt::Value numberSite;       // set by the unit: the site whose counter drew it
  // The site numbering of SZLASZGENP instead of the header table's counter: the number of the
  // year and the site cTphKod, from the counter table or after the highest stored number, with
  // the header's date field and the index order by number.
  bool siteNumbering = false;
  int numberDateField = 0;
  int numberOrder = 1;
  bool numberDrawn = false;   // set by the unit: the number was drawn here
  rt::Value header;  // header values by field number; NIL elements stay empty
  rt::Value lines;   // per line its values by field number: 1 is set by the unit, 2 (the running
                     // number) too where the line leaves it NIL
  rt::Value extra;   // what the steps need
  // A write refused in the run itself takes back what the run wrote (its lines, and its header)
  // instead of leaving the unit for the next start; its finishing step has not run then.
  bool undoOnRefusal = false;
  // Set by the unit: an earlier run reached the finishing step and stopped in it, so a step
  // whose writes cannot be told apart when done twice must not repeat them.
  bool finishBegun = false;
  // Set by the unit once written: the records of the header and of the first line.
  uint32_t headerRecord = 0;
  uint32_t firstLineRecord = 0;
  // Set by the unit while a run holds its journal: the file and its descriptor, and the link
  // records an earlier run left in it (see writeUnitAddOnce).
  std::string journalPath;
  int journalFd = -1;
  std::string linkRecords;
  // Set by the unit when a value of the document cannot be stored in its field as it is (its
  // type, width, decimals or range; a line past what the running number holds): the line and
  // the field, as the clerk is told it. Nothing is written then (Refused).
  std::string refusal;
};

// What became of a unit.
enum class WriteOutcome {
  Written,   // everything is in the tables
  Refused,   // the kind's check or start step refused it: nothing was written
  Undone,    // a write was refused and what the run wrote was taken back
  Left,      // stopped part way; the journal finishes it at the next start
  NoNumber,  // no number could be drawn (a lock wait given up): nothing was written
};

// Writes the unit under its journal; the drawn number is left in unit.number.
WriteOutcome writeUnitWrite(WriteUnit& unit);
// The same: true when written whole.
bool writeUnitRun(WriteUnit& unit);
// Finishes the units that stopped runs left (only those of `kind` when given). The number of
// units finished.
int writeUnitsFinish(std::string_view kind = {});

// The finishing step of a kind: runs after the header, on a fresh run and on a finished one
// alike, so it must do each of its writes only once. False: the unit stays for the next start.
void registerWriteUnitFinish(const std::string& kind, std::function<bool(const WriteUnit&)> step);

// The check of a kind before anything of it is written, on a fresh run and on a finished one
// alike, holding the header table's append lock until the header is in. False refuses the unit:
// nothing of it is written (a finished one's lines are taken back) and its journal goes.
void registerWriteUnitHeaderCheck(const std::string& kind, std::function<bool(const WriteUnit&)> check);

// The step of a kind after each line it writes (line i, 1-based, committed): what follows from
// that line alone, such as its stock posting. A step recorded done is never repeated.
void registerWriteUnitLineStep(const std::string& kind, std::function<void(const WriteUnit&, int)> step);

// The repair of a kind for line i whose step may or may not have been written by a writer that
// died: makes what follows from the line exact from the stored documents (its stock keys
// recomputed). Without one the step is taken again.
void registerWriteUnitLineRepair(const std::string& kind, std::function<void(const WriteUnit&, int)> repair);

// The step of a kind that a fresh run takes once its journal is in place and before the first
// write, while the caller still holds what it locked: what must not be done twice by two
// stations, such as marking the source used. False: the unit is dropped with its journal and
// nothing is written. A unit finished at a later start does not take it again, so its finishing
// step must do what it did as well.
void registerWriteUnitStart(const std::string& kind, std::function<bool(const WriteUnit&)> step);

// What a line's step writes into a record of another table (an order line's delivered
// quantity, the day's returns movement) is made exactly once for the line, beside other
// stations and after a kill. Holding the record's lock, the step names the record, the value
// before and the change in the unit's journal (synced) before it writes, and records it done
// after the write. A later run of the same line (the repair after a kill) finds an earlier
// change it cannot tell done from its record done by the value: the value before means not
// written, the value after written; anything else is written to the processing log and left as
// it stands. Every write through here, by any station, first settles under the record's lock
// the changes of stopped writers that name the record, so no other change comes between a
// stopped change and its test.
enum class LinkOutcome {
  Added,   // written now
  Had,     // an earlier run of the line had written it: not written again
  Failed,  // the record could not be had: nothing written
};
// Adds `delta` to the numeric field `field` of record `record` of the table open in `area`, as
// line `line`'s step of the unit.
LinkOutcome writeUnitAddOnce(const WriteUnit& u, int line, int area, uint32_t record, int field, double delta);
// A record numbered `number` (its field 1) that line `line`'s step appends to the table open in
// `area`, holding the table's append lock: named in the journal before it is appended (Added),
// or found appended by an earlier run of the line (Had: not appended again).
LinkOutcome writeUnitAppending(const WriteUnit& u, int line, int area, const rt::Value& number);
// The record named by writeUnitAppending is appended, its values in.
void writeUnitAppended(const WriteUnit& u, int line, int area);
// The number an earlier run named through writeUnitAppending for line `line` in the table open
// in `area` (as the journal holds it: letters and digits), empty when none: a run that died
// after naming it appends under that number, or rewrites the record it left.
std::string writeUnitNamedNumber(const WriteUnit& u, int line, int area);
// A stock key (warehouse, article) that line `line`'s repair cannot post exactly once: made
// again from the documents (KESZLKULCSREG) once the unit's header is in, for the documents of
// some kinds count only under their header.
void writeUnitRemakeKey(const WriteUnit& u, const rt::Value& warehouse, const rt::Value& article);
// Settles the changes that stopped writers named for record `record` of the table open in
// `area` (the caller holds the record's lock): for a writer that changes the record without a
// unit. False when a finisher holds such a writer's journal (try again after letting go).
bool writeUnitSettleLinks(int area, uint32_t record);

// Changes of a stored document.
//
// A change edits a stored document in place (its lines changed, added or deleted, its totals
// written again) and posts what follows from it. Its journal is written when the change begins,
// with the lines as the change found them, and held while the change lives; the change's writes
// (the stock differences, the totals) follow, and the journal goes once they are all written.
// A writer gone before that leaves the journal behind: the next start of the function or of the
// program hands it to the kind's repair, which makes what follows from the document exact from
// the stored documents (the stock of every key the lines named before or name now, the totals
// from the lines), and says so in the processing log.
//
// On a database server (the header table there) the change from its begin to the end of its
// writes is one transaction of the task's session, without a journal: a killed station or a
// write given up leaves none of it. A change given up so is then repaired at once, in a
// transaction of its own, as a next start would repair it from its journal. A change that the
// clerk edits between its begin and its writes (`entry`) keeps its journal for that time (no
// transaction stays open while a clerk types, holding its locks), and its writes are one
// transaction.
struct ChangeUnit {
  std::string kind;  // the writer: its repair is registered under this name
  std::string headerTable;
  std::string lineTable;
  rt::Value number;
  rt::Value before;  // the lines as the change found them: per line its values by field number
  rt::Value extra;   // what the repair needs
  bool entry = false;  // the clerk edits the document between the begin and the writes
  // Set by the unit: the server whose transaction the change holds, the journal while the
  // change holds it, and for a repair the link records the stopped change left in it.
  std::string transaction;
  std::string journal;
  int journalFd = -1;
  std::string linkRecords;
};

// Writes and holds the change's journal (on a server: begins its transaction) before the first
// write of the change. False when it cannot be written (nothing is changed then).
bool changeUnitBegin(ChangeUnit& unit);
// The change's writes, then its journal goes. False: a write was given up; the journal stays
// for the next start, whose repair makes the document's stock and totals exact.
bool changeUnitWrite(ChangeUnit& unit, const std::function<bool()>& writes);
// A change that wrote nothing: its journal goes.
void changeUnitDrop(ChangeUnit& unit);
// The change's journal as a unit's, for its take-back's writes into other tables' records
// (writeUnitAddOnce and its kin, the line being what the change calls it): made exactly once by
// the change and its repair alike. Without a journal the writes are plain.
WriteUnit changeUnitLinks(const ChangeUnit& unit);
// Repairs the changes that stopped writers left (only those of `kind` when given). The number
// of changes repaired.
int changeUnitsFinish(std::string_view kind = {});
// writeUnitsFinish(writeKind), then changeUnitsFinish of each of `changeKinds` in turn, from one
// listing of the data directory where none of them finds anything to finish. The number finished.
int stoppedUnitsFinish(std::string_view writeKind, const std::vector<std::string_view>& changeKinds);
// The repair of a kind for a change whose writer died part way; false leaves it for the next
// start.
void registerChangeUnitRepair(const std::string& kind, std::function<bool(const ChangeUnit&)> repair);

// The first value of a record (by field number, from field `from`) that the table open in `w`
// cannot store as it is, told as "<what> <FIELD> mezőjébe nem írható: <value>"; empty when all
// can. The unit checks every document with it before its first write; a writer that adds records
// to a stored document checks each the same way before its first.
std::string recordMisfit(table::WorkArea& w, const rt::Value& values, int from, const std::string& what);

namespace write_unit_detail {
// Called before each write of a unit ("line" with its number, "step" with the line's number,
// "header", "finish"): tests stop a station there.
void setWriteHook(std::function<void(const std::string& step, int n)> hook);
// The journal files left in the task's data directory.
int journalCount();
// The change journals left in the task's data directory.
int changeJournalCount();
}  // namespace write_unit_detail

}  // namespace vab::docstore
