// The head office's import of a branch's archive: the values every table section shares, the
// sections' interface, and the two steps every section is built from (record merge, document
// merge).
//
// An archive is merged whole or not at all:
// - check: every section that applies reads each received table it will use whole (header,
//   size, memo, key types and widths, the copied positions agreeing in name and type) and gives
//   a refusal naming file, record and field; the sections that ask (partners) ask here;
// - lock: the file locks of every central table any section touches are taken before the first
//   write; one another station holds refuses the archive with the table named, nothing written;
// - journal: the checked received tables are copied into a folder of the data directory and a
//   journal naming it is placed (the document write journals' files), so a merge stopped part
//   way is finished by the next import or start; then every section writes.
//
// The received tables are opened without their index files, so no key text a branch sent is
// ever compiled; their records are read in physical order with the deleted ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::branch {

// Names the sections register under (registerImportSection); DATAIMPORT runs each that is
// registered, in this order, after the document sections of its own.
inline constexpr const char* kSectionPartners = "DATAIMPORT_PARTNER";     // PARTNER
inline constexpr const char* kSectionArticles = "DATAIMPORT_AGTOR";       // AGTOR
inline constexpr const char* kSectionStock = "DATAIMPORT_RAKTAR";         // RAKTAR
inline constexpr const char* kSectionMachines = "DATAIMPORT_GEP";         // KIREND\GEP
inline constexpr const char* kSectionWorksheets = "DATAIMPORT_MLAP";      // KIREND\MLAP
inline constexpr const char* kSectionCash = "DATAIMPORT_PENZTAR";         // PTARFEJ, PTARTET, KSZAMBAN
inline constexpr const char* kSectionLots = "DATAIMPORT_BESZALL";         // BESZALL
inline constexpr const char* kSectionLotUse = "DATAIMPORT_KGYKSZL";       // KGYKSZL
inline constexpr const char* kSectionReceiptLog = "DATAIMPORT_MFOGAD";    // MFOGAD
inline constexpr const char* kSectionStockTaking = "DATAIMPORT_LELTAR";   // stock-taking files

// Rows of the receipt ranges (aFogadTart), 1-based as the receipt log numbers them.
enum ReceiptRow : int {
  kRowInvoices = 1,
  kRowSupplies = 2,
  kRowMovements = 3,
  kRowPartners = 4,
  kRowArticles = 5,
  kRowCash = 6,
};

// The values of one import, read and set by every section.
struct ImportFrame {
  // The staging folder the archive was unpacked into (a real path ending in '/'): a received
  // table `name` is the file of that name + ".DBF" in it, any case.
  std::string cFogadDir;
  std::string cAzon;      // branch id, two digits
  int nKirTelep = 0;      // its number; the invoice section may take the site of the first invoice
  int nTelepkod = 0;      // copy taken before any section runs
  bool lRazun = false;    // installation switch LRAZUN, taken once
  bool lFelulir = false;  // the re-import question answered "I"
  bool lTetotKp = false;  // "TETOT_KP.TXT" on the path
  bool lBik = false;      // the user firm name begins with "B.I.K"
  bool restricted = false;  // started with the restricted-run parameter
  // First and last key per receipt row (index 0 is row 1); NIL while none.
  std::array<std::array<rt::Value, 2>, 6> aFogadTart{};
  int64_t nOlvas = 0, nMasolt = 0, nLepes = 5;

  // Set while a merge stopped part way is finished: a central record beyond `appendedFrom` of
  // its table (the record count when the stopped run began writing) was appended by that run
  // and takes the received record as a new one would.
  bool finishing = false;
  std::map<std::string, uint32_t> appendedFrom;  // central file name (upper case) -> record count
  // What a section's check leaves for its writes (answers given, positions found), by name:
  // texts, numbers, dates and logicals only, which the journal keeps for a finish.
  std::map<std::string, rt::Value> values;

  rt::Value& receipt(int row, int which) { return aFogadTart[static_cast<size_t>(row - 1)][static_cast<size_t>(which - 1)]; }
};

// Why a received archive is refused: the file, the record (0: the file as a whole) and the
// field (empty: the record or file as a whole).
struct Refusal {
  std::string file;
  uint32_t record = 0;
  std::string field;
  std::string reason;
  // The message the user is shown.
  std::string text() const;
};

// A table section. `applies` tests its condition (received and central files present, the
// switches, `restricted` where the section is left out of a restricted run); `check` reads what
// it will merge and may ask (it runs before anything is written, and never at a finish); `touches` names the descriptors
// (PUBLIC names, upper case) of the central tables it writes; `write` merges. A section whose
// write fails leaves the journal for the next run.
struct ImportSection {
  std::string name;
  std::function<bool(ImportFrame&)> applies;
  std::function<std::optional<Refusal>(ImportFrame&)> check;
  std::function<std::vector<std::string>(const ImportFrame&)> touches;
  std::function<bool(ImportFrame&)> write;
};

// Registers a section under its name, in the function registry too (so the registry's exists
// test finds it); the registered function runs nothing.
void registerImportSection(const ImportSection& section);
// The section registered under `name` when the registry knows the name, else nullptr.
const ImportSection* importSection(std::string_view name);

// ---- received tables -------------------------------------------------------------------------

// The real path of a received table's file (any case of name and extension), "" when absent.
std::string receivedFile(const ImportFrame& frame, std::string_view table, std::string_view ext = ".DBF");
bool receivedExists(const ImportFrame& frame, std::string_view table);
// Opens a received table in a new work area of the calling task under `alias`, exclusively,
// read-only and without any index; the work area, 0 when it cannot be opened.
int openReceived(const ImportFrame& frame, std::string_view table, std::string_view alias = "IMPORT");

// What a check asks of a received table against its central twin.
struct TableCheck {
  std::string table;       // received name, also the central descriptor's PUBLIC name
  std::string descriptor;  // central descriptor when it differs from `table`
  int keyField = 1;        // compared in type and width with the central key (0: no key)
  bool keyConvertible = false;  // a key of the other type (N <-> C) is converted, not refused
  bool keyWidthMustAgree = false;  // the invoice-number width: refused when it differs
  // Positions the section converts itself (not compared in type).
  std::vector<int> ownConversions;
  // Compared by type only; names may differ (a position whose names differ is never copied).
  bool typesOnly = false;
  // Called for each received record (1-based) with the received area current: a refusal of its
  // own (a serial beyond the branch's range).
  std::function<std::optional<Refusal>(table::WorkArea& received, uint32_t record)> eachRecord;
};
// Reads the received table whole: its header and size agree with its records, a memo file is
// there when a memo field is, every record reads, and the copied positions agree with the
// central table's. Nothing when it holds; a missing received file holds (the section is passed).
std::optional<Refusal> checkReceived(const ImportFrame& frame, const TableCheck& check);

// The positions both layouts have that the merge copies: the smaller field count.
int copyCount(table::WorkArea& central, table::WorkArea& received);
// The current central record was appended by a merge of this archive that stopped part way: it
// takes the received record as a new one would.
bool appendedByStoppedRun(const ImportFrame& frame, table::WorkArea& central);

// ---- the merge steps -------------------------------------------------------------------------

// One received record against its central twin.
struct RecordContext {
  ImportFrame& frame;
  table::WorkArea& central;
  table::WorkArea& received;
  rt::Value key;              // the sought key (converted)
  bool receivedDeleted = false;
  bool appended = false;      // the central record was appended now (or by a stopped run)
  int copyCount = 0;
};

struct RecordMerge {
  std::string descriptor;  // PUBLIC name of the central descriptor
  std::string received;    // received table name
  int keyField = 1;
  int receiptRow = 0;      // 0: none
  std::string title;       // progress title
  // The sought key from the received key (default: itself).
  std::function<rt::Value(RecordContext&, const rt::Value&)> keyOf;
  // After the fields are copied into an appended record (the record is locked).
  std::function<void(RecordContext&)> onAppend;
  // The rule for an existing record, before the deleted-flag rule (locks on its own).
  std::function<void(RecordContext&)> onExisting;
  // Whether a deleted central record whose received twin is not deleted is recalled.
  std::function<bool(RecordContext&)> mayRecall;
  // Whether position p is copied into an appended record (default: every position both have).
  std::function<bool(RecordContext&, int p)> copies;
  // The whole loop body instead of the steps above (FORG's own rule).
  std::function<void(RecordContext&)> ownRule;
};
// False when a central record could not be locked or a write failed (the journal stays).
bool recordMerge(ImportFrame& frame, const RecordMerge& merge);

// The lines of one document against its central lines.
struct GroupContext {
  ImportFrame& frame;
  table::WorkArea& central;
  table::WorkArea& received;
  rt::Value key;
  int copyCount = 0;
};

struct GroupMerge {
  std::string descriptor;
  std::string received;
  std::string title;
  // The document key of a received line (default: field 1), sought and compared with the
  // central lines' field 1 as it stands.
  std::function<rt::Value(const rt::Value&)> keyOf;
  // A row: the received fields in order, then the deleted flag.
  std::function<void(GroupContext&, std::vector<rt::Value>& row)> onRow;
  // After a row is written into a central line (new or existing).
  std::function<void(GroupContext&, const std::vector<rt::Value>& row)> afterWrite;
  // Whether existing central lines are written over / recalled.
  std::function<bool(GroupContext&)> overwriteExisting;
  std::function<bool(GroupContext&)> recallExisting;
};
bool groupMerge(ImportFrame& frame, const GroupMerge& merge);

// Whether two keys are the same: numbers by value, texts without trailing blanks.
bool sameKey(const rt::Value& a, const rt::Value& b);

// ---- the run -----------------------------------------------------------------------------------

// Checks, locks, journals and writes the sections that apply, in order. On a refusal nothing is
// written and `refusal` says why. True when every section wrote whole.
bool runSections(ImportFrame& frame, const std::vector<const ImportSection*>& sections,
                 Refusal* refusal = nullptr);
// Finishes the merges stopped runs left in the task's data directory; the number finished.
int finishStoppedImports();

namespace import_detail {
// Called before each write of a merge (the received table's name, the received record): tests
// stop a station there. The receipt log calls it with record 0 before its append and 1 before
// its fields, the stock-taking files ("LELTAR") with the file's number in the run.
void setWriteHook(std::function<void(const std::string& section, int64_t record)> hook);
// The call every write of a section makes first, the loops of the sections' own included.
void beforeWrite(const std::string& section, int64_t record);
int journalCount();
}  // namespace import_detail

}  // namespace vab::branch
