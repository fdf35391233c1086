// Table engines, server sessions and collation; the sort-order choice and the index key check;
// closing all tables, packing and the small file helpers of the database layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"
#include "platform/table/dbf.h"

namespace vab::table {
class WorkArea;
}

namespace vab {

// ---- engines and sessions -----------------------------------------------------------------

// The run's default engine name ("DBFNTX", "FOXCDX", "ADSDBE" or "ODBCDBE"). The engine set-up
// sets it once at start-up; "DBFNTX" and "FOXCDX" also become the table engine's default.
std::string defaultEngineName();
void setDefaultEngineName(std::string_view name);

// The engine name of a table: its descriptor's own engine text, else the default.
std::string DRIVER(const rt::Value& aDBase = {});
bool LADSDBE(const rt::Value& aDBase = {});
bool LCDX(const rt::Value& aDBase = {});
bool LODBCDBE(const rt::Value& aDBase = {});
// The session the calling task opens its tables through, NIL when none.
rt::Value ADSSESSION();
// The table is a native server table (ADT mode on, no own engine or session); without an
// argument the ADT mode alone. ADT mode is decided once per run.
bool ADSADT(const rt::Value& aDBase = {});
// Installs and activates the Hungarian collation (number 16) of the compound-index engine.
void COLLATSET();
// 16 once COLLATSET has run, else 0.
int activeCollation();

// A database-server session. The server client does not exist on this system: Connect fails
// with a clear message naming the missing server, and tables of such a session cannot open.
class DacSession : public rt::Object {
 public:
  std::string className() const override { return "DacSession"; }
  rt::Value getMember(std::string_view name) override;
  rt::Value callMethod(std::string_view name, rt::Args args) override;
  bool connected() const { return false; }
};
// The text shown where a server connection is asked for.
std::string serverUnavailableText();
rt::Value DacSessionNew();

// ---- sort-order choice and index key check ------------------------------------------------

// The sort-order choice box of the current work area; true when another order was chosen.
bool ORDSELECT(const rt::Value& aWin, const rt::Value& aDBase);
// Whether the NTX file's header holds the key expression (case-insensitive, equal key).
bool INDKULCSELL(std::string_view cKey, std::string_view cFile);
// Whether the CDX file holds the key expression of every index spec of the descriptor.
bool INDKULCSELLC(const rt::Value& aDBase, std::string_view cFile);
// The key expressions stored in an index file (NTX: one; CDX: one per tag), as written.
std::vector<std::string> storedIndexKeys(const std::string& path);

// ---- closing, packing, file helpers ---------------------------------------------------------

void DB_CLOSEALL(int nMax = 25);
void DB_C_ERROR();
// Removes the records marked as deleted for good. The new table is written beside the old one
// and put in its place in one rename, so a crash leaves either whole.
void FIZTORLOT(const rt::Value& aDBase);
// The pack behind it, for a table open exclusively in `wa` through its descriptor: the kept
// records are written beside the table and renamed into its place, then the table is opened again
// exclusively with its indexes rebuilt. `step` hears 0 (start), 1 (work copy written) and 4 (new
// table in place).
void PACKKEPT(const rt::Value& aDBase, table::WorkArea& wa, const std::function<void(int step)>& step = {});
bool ZTVANMEZO(std::string_view cTable, std::string_view cField);
int ISDRIVEREADY(std::string_view cDrive);
// Runs a program synchronously from an argument vector (no shell). "ErrLev" gives the last
// exit code. False when the program could not be started.
rt::Value RUNCMD(const rt::Value& cCmd, const rt::Value& cTail = {}, const rt::Value& lCmdExe = {});
int lastExitCode();
int AGP_RUNSHELL(std::string_view cFile, std::string_view cParams = {}, std::string_view cDir = {}, int nShow = 0);
int PDAYPOSMIN();
int SZELHOSSZ(std::string_view cText);
std::string ILLCNVNTOC(std::string_view cUser, const rt::Value& xRight);
rt::Value ILLCNVCTON(std::string_view cUser, std::string_view cCode);

// ---- structure upgrades ----------------------------------------------------------------------

// Brings the table of the descriptor to the structure given ({name, type, width, decimals}
// each): fields matched by name may be wider, have more decimals or move; new fields come in
// blank anywhere. Takes it exclusively (held elsewhere: the access layer's box, false, nothing
// changed); a table whose structure equals the one given is left as it is (true). Every record,
// value, deletion mark and memo reference is kept; the file is replaced in one rename and the
// indexes rebuilt; the table is closed afterwards. A structure that would cut or lose a stored
// value (a longer text, a number that does not fit, another type, a left-out field holding a
// value) raises an error naming the table, the field and the record, the table untouched.
// With `lKonv` a number that becomes text keeps its digits right-aligned in the new width (one
// too wide is refused as above), and a field of a name the table lacks takes the values of the
// table's field at its position when the new structure leaves that one out (a renamed field);
// a numeric text that becomes a number keeps its value (a text that is no number, or one that
// does not fit, is refused as above).
bool DBCONV(const rt::Value& aDBase, const rt::Value& aStruct, bool lKonv = false);

// A record of the new structure while DBCONV copies it: each field's stored text (code page
// bytes, its full width), which a fill may change.
class ConvertRecord {
 public:
  ConvertRecord(uint8_t* record, const std::vector<int>& offsets, const std::vector<table::FieldDef>& fields,
                uint32_t recno)
      : record_(record), offsets_(offsets), fields_(fields), recno_(recno) {}
  // 1-based field of the new structure.
  std::string raw(int field) const;
  // Stores the text in the field, blank-padded on the right; false when it is too long.
  bool setRaw(int field, std::string_view text);
  const table::FieldDef& field(int n) const { return fields_[static_cast<size_t>(n - 1)]; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  uint32_t recNo() const { return recno_; }
  bool deleted() const { return record_[0] == '*'; }
  void setDeleted(bool on) { record_[0] = on ? '*' : ' '; }

 private:
  uint8_t* record_;
  const std::vector<int>& offsets_;
  const std::vector<table::FieldDef>& fields_;
  uint32_t recno_;
};
// Fills a record of the new structure after its values were carried over; false refuses the
// conversion as a value that would be lost does, naming the field put in `field`. It must give
// the same result for the same record every time (the copy is checked against a second pass).
using ConvertFill = std::function<bool(ConvertRecord& record, std::string& field)>;
// DBCONV with a fill for every record (the century of identifiers, numbers made from texts).
bool DBCONV(const rt::Value& aDBase, const rt::Value& aStruct, bool lKonv, const ConvertFill& fill);
// The table rewritten whole in its own structure, each record through the fill (a job that
// changes values of many records: taken exclusively, one rename, stands as before or after).
bool rewriteTable(const rt::Value& aDBase, const ConvertFill& fill);

namespace engine_detail {
// Forgets the ADT mode, the collation, the default engine and the run-wide values.
void resetForTests();
// Called at each step of a pack (1: work copy written, 2: new table beside the old one,
// 3: old indexes removed, 4: new table in place, 5: indexes rebuilt); tests stop the process there.
void setPackStepHook(std::function<void(int step)> hook);
// Called at each step of a conversion (1: work copy written and checked, 2: new table beside the
// old one, 3: new table in place, 4: indexes rebuilt).
void setConvertStepHook(std::function<void(int step)> hook);
}  // namespace engine_detail

}  // namespace vab
