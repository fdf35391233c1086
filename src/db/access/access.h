// The database access layer: table descriptors, table selection and the one table-operation
// routine with its timed retries, opening tables and checking their indexes, and the data path
// list. Business code hands a descriptor to DBSELECT / DB_IO and never names a file or an index.
//
// A descriptor is one shared array kept in a PUBLIC variable named after the table's file name:
//   [1] head {file name (also the alias), title, lock flag, [engine name or session], [verified]}
//   [2] field titles, [3] short column headings or NIL, [4..n] one index spec per index
//   index spec {index file or tag, key text, [title], [unique], [unused], [condition text]}
// The layer changes the lock flag, the verified marker and (CDX) the key texts in place, so every
// holder of the array sees them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/value.h"

namespace vab {

// ---- descriptors ---------------------------------------------------------------------------

// One index of a table, as element 4.. of a descriptor holds it.
struct IndexSpec {
  std::string name;       // [1] NTX file name (no extension) or CDX tag
  std::string key;        // [2] key expression text
  rt::Value title{};      // [3] title in the sort-order choice, or NIL
  bool unique = false;    // [4] .T. only
  rt::Value extra{};      // [5] not read by this layer
  rt::Value condition{};  // [6] condition text, or NIL
};

// The head of a descriptor, element 1.
struct TableHead {
  std::string file;    // [1] file name without path or extension, upper case; also the alias
  std::string title;   // [2] in the current language
  bool lock = false;   // [3] held exclusively or under a file lock taken through the layer
  rt::Value engine{};  // [4] engine name text or a server session object; NIL: default engine
};

// Builds the array of a descriptor.
rt::Value makeDescriptor(const TableHead& head, rt::Value fieldTitles = {}, rt::Value headings = {},
                         const std::vector<IndexSpec>& indexes = {});
rt::Value makeIndexSpec(const IndexSpec& spec);
// Reads an index spec array; missing optional elements give the defaults.
IndexSpec indexSpecFrom(const rt::Value& spec);

// Typed view of a descriptor array (shares it; changes go into the array).
class TableDesc {
 public:
  // A value that is not a descriptor array raises an argument error.
  explicit TableDesc(const rt::Value& descriptor);
  static bool isDescriptor(const rt::Value& v);

  const rt::Value& value() const { return v_; }
  rt::Array& array() const { return *v_.asArray(); }
  rt::Array& head() const;

  std::string file() const;
  std::string title() const;
  // The lock state of the calling task's work area of this table (false when it is not open
  // there); the descriptor is shared by every window, so the state is not kept in it.
  bool lockFlag() const;
  void setLockFlag(bool on) const;
  // Head element 4, NIL when absent.
  rt::Value engine() const;
  // Head element 5 exists: the stored keys were compared in this run.
  bool verified() const;
  void markVerified() const;  // grows the head to five elements

  int indexCount() const;  // elements beyond the third
  IndexSpec index(int n) const;  // 1-based
  rt::Array& indexArray(int n) const;
  void setIndexKey(int n, const std::string& key) const;

  // The alias the table is opened under: file name + the archive suffix.
  std::string alias() const;

 private:
  rt::Value v_;
};

// ---- a task's own view of a descriptor -----------------------------------------------------

// A list or a form that shows a table under a title, headings or field titles of its own works
// on a copy of the descriptor for its time. While the view lives, the calling task reads the
// copy wherever it reads the shared descriptor (TableDesc, the dictionary's titles and headings,
// column headings, taskView); every other task reads the shared one as it stands. Nothing is put
// back, and a runtime error on the way leaves nothing behind. Views nest: a view of a descriptor
// the task already views starts from the task's copy. Head, field titles and headings are
// copied (headings that are the field titles stay one array); the index specs stay shared.
class DescView {
 public:
  explicit DescView(const rt::Value& descriptor);
  ~DescView();
  DescView(const DescView&) = delete;
  DescView& operator=(const DescView&) = delete;

  // The task's copy: what the list or the form hands on.
  const rt::Value& value() const { return copy_; }
  rt::Array& head() const;
  void setTitle(const std::string& title) const;  // head element 2
  rt::Array& fieldTitles() const;                 // element 2
  rt::Array* headings() const;                    // element 3, nullptr when it is not an array

 private:
  rt::Value copy_;
  uint64_t id_;
};

// The descriptor as the calling task sees it: the copy of its innermost view of `descriptor`
// (given as the shared array or as a copy), else `descriptor` itself.
rt::Value taskView(const rt::Value& descriptor);

// ---- table selection and operations --------------------------------------------------------

// Operation codes of DB_IO.
enum DbOp : int {
  DBIO_OPEN_SHARED = 1,
  DBIO_OPEN_EXCLUSIVE = 2,
  DBIO_FLOCK = 3,
  DBIO_RLOCK = 4,
  DBIO_CLOSE = 5,
  DBIO_UNLOCK = 6,
  DBIO_COMMIT = 7,
  DBIO_APPEND = 8,
  DBIO_NOTFOUND = 9,  // DB_ERROR only: the table's file was not found
};

// Makes a table current in the calling task: opens it with its indexes when the task has not
// (exclusively when a lock is wanted), else takes or drops a file lock when the wanted state
// differs from the lock flag; sets the index order (default 1, 0 the record order).
// xTable: a descriptor or a work-area number. nArea receives the table's work area.
bool DBSELECT(const rt::Value& xTable, const rt::Value& lLock = {}, const rt::Value& nOrder = {},
              const rt::Value& lReindex = {}, rt::Value* nArea = nullptr);

// One table operation, tried eleven times 0.1 s apart; then the error box (a retry question
// for the exclusive open and the locks). xTable: a descriptor; a work-area number for codes 3 to
// 8; a file name without extension for codes 1 and 2. cAnswer receives the last answer letter;
// nArea the work area. False when the operation failed and the user gave up.
bool DB_IO(const rt::Value& xTable, int nOp, rt::Value* cAnswer = nullptr, rt::Value* nArea = nullptr);

// Opens the table file at `path` (a full path, not looked for on the data path list) in a free
// work area of the calling task under `alias`: shared and read-only, or exclusive; tried as
// DB_IO tries an open, then its error box naming `path`'s file. The work area, 0 when the
// table stayed in use elsewhere. Jobs that work on the data directory's files whole (backup,
// restore, the year archive) hold its tables this way.
int openTableFile(const std::string& path, const std::string& alias, bool exclusive);

// The error box of a failed operation (9: file not found), with its error log file
// "XA"+hhmmss+".LOG" in the task's data directory. Returns the letter chosen.
std::string DB_ERROR(const rt::Value& xTable, int nOp);

// The Hungarian definite article before a word ("Az " / "A "); other languages: the word.
std::string NEVELO(std::string_view word);

// Single-user mode: lNetwork as the calling task sees it (its PRIVATE, else the PUBLIC) is .F.
bool singleUser();

// ---- opening tables and checking indexes ---------------------------------------------------

// Finds the table on the data path list and opens it in a new work area (exclusive when lExcl).
bool DBOPEN(const rt::Value& aTable, bool lExcl, rt::Value* nArea = nullptr);
// Makes sure every index exists and holds its entry's key, rebuilds what does not (all of them
// when lReindex is not empty), attaches them and sets the order.
bool DBOPENIND(const rt::Value& aDBase, const rt::Value& nOrder, const rt::Value& lReindex = {});
// The index extension with its point for a work area (0: the current one) and a descriptor.
std::string INDFILEEXT(int area = 0, const rt::Value& aDBase = {});
bool INDFILEVAN(const std::string& nameNoExt, const rt::Value& head, const std::string& ext);
bool INDCDXVAN(const std::string& nameNoExt, const rt::Value& head);
bool VANINDFILE(const std::string& file);
bool VANMEGINDFILE(const rt::Value& list, const rt::Value& aDBase);
// Opens (lNew) or retitles the progress window for building index element i of the descriptor.
void INDJELZ(const rt::Value& aDBase, int i, bool lNew);

// ---- data paths ----------------------------------------------------------------------------

// Creates lNetwork and builds the data path list ("" then the lines of "SETPATH.DEF") and the
// environment path list.
void PATHGEN();
// The file's name with the directory prefix it was found under, "" when found nowhere. A
// non-empty wide argument also searches PATH, a text one the program's directory as well.
// Prefixes may be Windows paths ("F:\ADAT\"); names match case-insensitively; everything is
// resolved against the task's data directory, never the process's current directory.
std::string FILEPATH(std::string_view file, const rt::Value& wide = {});
bool VANFILE(std::string_view file, const rt::Value& wide = {});
bool VANDBFILE(std::string_view table);
// The calling task's current data directory (a path-list prefix); with a text sets it.
std::string AKTPATH(const rt::Value& path = {});
std::string GETAKTPATH();
rt::Value GETPATH();
void SETPATH(const rt::Value& list);
void SETARCHIV(const rt::Value& dir = {}, const rt::Value& suffix = {});
// With an argument, it becomes the archive suffix; returns the archive directory.
std::string GETARCHIV(const rt::Value* suffix = nullptr);
std::string archiveDir();
std::string archiveSuffix();
bool ARCHIVNEM(int mode);
bool DIRVAN(std::string_view dir);
bool DIRMAKE(std::string_view dir);
// The real file for a prefixed name (prefix + name as the path list gives it), resolved against
// the task's data directory; "" when it cannot be mapped. With a server database set, a table
// or index file directly in the data directory is that table or index on the server (a
// "postgresql://..." path of the table engine); every other file stays where it is.
std::string realPath(std::string_view prefixed);

// The station's server database: the setting VAB_DATABASE of the environment
// ("postgresql://[user@]host[:port]/database"), or what setServerDatabase gave; "" when the
// tables are files of the data directory. An address that holds a password, or is no server
// address, is refused (EG_ARG) at the first table that would go there.
std::string serverDatabase();
// Sets the server database for the run (empty: the tables are files again); nullopt goes back
// to the environment's setting.
void setServerDatabase(std::optional<std::string> location);
// Whether a path realPath gave names a table or index on the server.
bool onServer(std::string_view realPath);

// ---- settings for tests ----------------------------------------------------------------------

namespace access_detail {
// The wait between tries (DB_IO and index attach); default: rt::taskSleep.
void setRetryWait(std::function<void(int ms)> wait);
// Forgets the module-wide state (path lists, archive, data directories, open-time decisions,
// reindex run).
void resetForTests();
}  // namespace access_detail

}  // namespace vab
