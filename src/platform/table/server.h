// The table engine's second back end: tables on a PostgreSQL database server.
//
// A table or index path of the form
//     postgresql://[user@]host[:port]/database/NAME.DBF
// names a table on the server (the host may be a socket folder, written %2F for each '/').
// Everything else of the engine stays as it is: a work area opens, walks, seeks, locks and
// writes a server table through the same calls as a DBF file.
//
// On the server, a table NAME is the SQL table "name": a record-number column recno$ (the
// primary key), the deleted mark deleted$ and one column per field: C and M as text (UTF-8;
// character fields without their trailing blanks), N and F as numeric, D as date, L as
// boolean, the binary field types as bytea; a blank field is NULL. The catalog vab$tables keeps
// each table's structure and record count, vab$orders its index orders. Each order is a key
// column k$<id> of the table, kept by the engine in the program's own key encoding (bytea, so
// that every key expression works the same as in an index file), with a SQL index on (key,
// recno$); seeks and walks in an order are keyset queries that bring a window of records at a
// time, never a query a record.
//
// Locks are the server's advisory locks, held by the session of the task that took them: each
// task (window) has its own session to each server it uses, as each station has its own.
// Sign-in: the user named in the path (default: the system user), the password only from the
// user's libpq password file (~/.pgpass, or the file PGPASSFILE names, which libpq reads only
// when nobody else may read it). TLS as the address's sslmode (and sslrootcert, each '/' as %2F)
// or PGSSLMODE says, else when the server offers it. A path holding a password in any form is
// refused before anything goes to a server, and no password is ever part of a message.
//
// Every session sets its link's limits from the environment, in seconds (0: off):
// VAB_DATABASE_KEEPALIVE (10; a silent link probed that often, given up after three probes),
// VAB_DATABASE_LINK_TIMEOUT (30; data sent and not acknowledged for that long ends the link),
// VAB_DATABASE_IDLE_TIMEOUT (30; the server ends a session idle that long inside a transaction,
// so a dead station's save never holds the others up) and VAB_DATABASE_LOCK_TIMEOUT (10; the
// longest wait on a lock the server holds for another session).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/dbf.h"
#include "platform/table/index.h"

namespace vab::table::server {

// Whether a path names a table or index on a database server.
bool isServerPath(std::string_view path);

// A server path taken apart.
struct Address {
  std::string user, host, port, database;
  std::string sslmode, sslrootcert;  // from "?sslmode=...&sslrootcert=..." after the database
  std::string location;  // "postgresql://[user@]host[:port]/database[?...]": one session per task each
  std::string name;      // the table's or index's name: what follows the database, upper case
};
// Raises EG_ARG for a path that does not name a server table (or holds a password).
Address parseAddress(std::string_view path);
// The path as the engine keeps it: '\' as '/', the name upper case.
std::string normalPath(std::string_view path);
// `location` joined with a table or index name.
std::string pathOf(const std::string& location, std::string_view name);

// DbfFile::create, DbfFile::open and tableHeld for server paths.
void createTable(const std::string& path, const std::vector<FieldDef>& fields, Engine engine);
std::unique_ptr<DbfFile> openTable(const std::string& path, Engine engine, bool exclusive, bool readOnly,
                                   bool* shared);
bool tableHeld(const std::string& path);
bool tableExists(const std::string& path);
// Whether a table (a .DBF path) or an index (any other) is on the server.
bool fileExists(const std::string& path);
// The engine a server table was made for (its memo and index layout when copied to files).
Engine tableEngine(const std::string& path);
// IndexFile::open for a server path: the orders of an index as its catalog gives them, to be
// read without the table (positioning needs the table's own handle).
std::unique_ptr<IndexFile> openIndex(const std::string& path, IndexFormat format);
// Drops a table with its orders (refused with EG_SHARED while anyone has it open).
void dropTable(const std::string& path);
// The tables of a server database, by name (upper case, sorted).
std::vector<std::string> tableNames(const std::string& location);

// Copies every table of a data directory to a server database, or of a server database to a
// data directory (`from` and `to`: one a folder, the other a server location): structure,
// records in their order with their deleted marks, memos; numbers as their digits stand. Each
// table is read back from the copy and compared with its source record by record, field by field
// as the program reads it (numbers digit by digit). The copy is whole or leaves nothing: to a
// server it is one transaction; to a new folder it is made in a work folder beside it, renamed
// to the folder once every table is checked; to a folder that is there already, in a work folder
// inside it whose files are renamed into place (a copy killed part way is taken out by the next
// copy into that folder, tables it had moved in included). A table the target already holds
// stops the copy before anything is written. What the target cannot hold as the source does (a
// NUL byte in a text, which the server keeps as a blank; a date that is no date, or a file's
// number field that holds no number, both read as empty and copied blank) is told in `notes`,
// one line a table and field; a number the target field cannot hold raises an error naming the
// table, record and field. Index orders are not copied: they are built from the tables where
// they are opened.
struct CopyReport {
  std::vector<std::string> tables;
  uint64_t records = 0;
  std::vector<std::string> notes;
};
CopyReport copyData(const std::string& from, const std::string& to);

// The document write unit on the server: the work between begin and commit is one transaction
// of the calling task's session to that server, which a killed station never leaves half done.
// Nests: only the outermost commit commits; a rollback anywhere rolls the whole back.
void beginTransaction(const std::string& location);
void commitTransaction(const std::string& location);
void rollbackTransaction(const std::string& location);
bool inTransaction(const std::string& location);

// The subcodes of the server's runtime errors a caller acts on: the connection went (at a
// commit, whether it was done is not known), or the server ended this transaction to break two
// stations' wait on each other (rolled back, to be tried again).
inline constexpr int kConnectionLost = 9001;
inline constexpr int kDeadlock = 9002;

// Whether the calling task's session to `location` lost its server (made again at its next
// statement outside a transaction).
bool connectionLost(const std::string& location);
// Whether the calling task's last transaction to `location` was ended to break a deadlock.
bool deadlockEnded(const std::string& location);
// After such an end: waits (as long as the lock timeout allows) until the lock that transaction
// waited for is let go, that is, until the other station's transaction is over.
void awaitDeadlockWinner(const std::string& location);
// Whether the table of `tablePath` holds, as committed, a live record whose field `field`
// (character or numeric) is `value`; asked on a session of its own, made now. Empty when the
// server cannot be reached within `waitMs`.
std::optional<bool> committedRecordWith(const std::string& tablePath, const std::string& field, const std::string& value,
                                        int waitMs);

// Statements the calling task sent to the server so far (for checks that a walk brings records
// a window at a time).
uint64_t statementCount();
// The times the calling task waited on the server for answers (a pipeline of statements counts once).
uint64_t exchangeCount();

}  // namespace vab::table::server
