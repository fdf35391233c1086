// The online invoice report log (OSSZAMLA: one row per step of an invoice's report) and the
// technical users of the online invoice interface (OSUGYINT). Both are tables of the data
// directory that the program only uses once their files exist.
//
// Log fields by position: 1 invoice number (OSSZLASZAM, the index key), 2 sub-number (empty on
// the registration row, 1 after), 3 date, 4 time "hh:mm:ss", 5 result ("Lezárt", a transaction
// id, "DONE", ...), 6 request kind answered (5 token, 1 manage, 3 status), 7 and 8 detail of
// the answer, 9 (only in tables of more than 8 fields) the key of the workstation that wrote it.
//
// Technical-user fields: 1 code, 2 name, 3 tax number, 4 login, 5 password, 6 signing key,
// 7 exchange key. Fields 5 to 7 are stored scrambled and are read only through
// technicalUserSecret(): never written into a request file, a log, a trace or a message.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/value.h"
#include "tax/online/notices.h"

namespace vab::tax {

// OSSZLADBF: builds the PUBLIC descriptors OSSZAMLA and OSUGYINT once per run; true when the
// log table's file exists (online reporting is installed here).
bool OSSZLADBF();

// OSUGYINTKIF (field 1-4): the trimmed field of the current technical-user row; "" after the
// message when the table has no rows. The secret fields are not answered here.
std::string OSUGYINTKIF(int field);

// The one decoder of the secret fields 5 (password), 6 (signing key) and 7 (exchange key) of
// the current technical-user row, restored from their scrambled form; nullopt when the table
// is missing or empty (after the same message), or the field is not a secret one.
std::optional<std::string> technicalUserSecret(int field);

// The current technical-user row as the request builders and the token reader use it: tax
// number and login as stored, the secrets through technicalUserSecret(). Nullopt (after the
// message) when the table is missing or empty.
struct TechnicalUser {
  std::string taxNumber, login, password, signingKey, exchangeKey;
};
std::optional<TechnicalUser> technicalUser();
// Whether the technical-user table holds a row, asked without a message; the notice (status
// line, not a box) that says how to give one.
bool technicalUserSetUp();
void noticeNoTechnicalUser();

// The stored (scrambled) form of a secret, as the technical-user list writes it.
std::string scrambledSecret(std::string_view clear);

// BEJELVOLT: true when the log holds a row of invoice `number`; then `notDone` tells whether
// none of its rows has a field 5 beginning with "DONE" (a settled duplicate's "DONE." counts);
// left as it was when the number is not logged. Reported = found and not `notDone`.
bool BEJELVOLT(const std::string& number, bool* notDone = nullptr);

// A transaction id as the service's schema types it: 1 to 30 of [+a-zA-Z0-9_].
bool isTransactionId(std::string_view text);
// The transaction id a log row holds (its result `result`, its kind `kind`, field 6): the result
// of a manage row (1), or of a status row (3) that decided nothing (no status of the service);
// "" for any other row. Never told by the length: the service's ids are 1 to 30 characters.
std::string rowTransaction(std::string_view result, double kind);

// The transaction of invoice `number` that still waits for its final answer: the id of its
// latest manage or status row that holds one, when no row after it is final (a result
// beginning with "DONE" or "ABORTED"); "" when there is none. While one waits, the invoice is
// asked about, never posted again.
std::string openTransaction(const std::string& number);

// The rows this task writes while one lives are the steps of a technical annulment: their
// sub-number (field 2) is 2, not 1, so that they never pass for the report's own steps.
struct AnnulmentRows : TaskFlagScope {
  AnnulmentRows();
};
// Whether transaction `id` of invoice `number` is a technical annulment's (its row has
// sub-number 2).
bool annulmentTransaction(const std::string& number, const std::string& id);

// One row written to the log: the fields given by position (1-8) go in, field 9 gets the
// station key when the table has more than 8 fields (unless `stationKey` is false: the row
// that only registers an invoice is no step of any station). Appended when `record` is 0, else
// that record is locked and updated. Each write is append or lock, write, commit, unlock,
// close: no lock is kept. False when the log is missing or could not be written. A text the
// log's code page cannot hold goes in with "?" for what it lacks, and a notice names the
// invoice and the field.
bool writeLogRow(const std::map<int, rt::Value>& fields, uint32_t record = 0, bool stationKey = true);

}  // namespace vab::tax
