// Document counters (ALLOMANY) and running identifiers (KULCSOK or ALLOMANY): named counters
// that hand out numbers. A number taken is never handed out twice, also between workstations:
// a counter row is advanced under its record lock, and a missing row is created under a
// creation lock of the counter table, so two first takes never make two rows.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab {

// kind: counter name or a descriptor; count: numbers to take (default 1); date: per-year counter
// and the year of a composed number; take: .T. takes, else only reads; compose: not empty makes
// a document number; site: site number (a text only from SZLASZGENP); form: "C" text, else a
// number ("N" starts sites from 10 on at 50001). A take the user cancels answers 0.
rt::Value UJSORSZ(const rt::Value& kind, const rt::Value& count = {}, const rt::Value& date = {},
                  const rt::Value& take = {}, const rt::Value& compose = {}, const rt::Value& site = {},
                  const rt::Value& form = {});
// The document number of a counter value: year (two or four digits), site character, number.
rt::Value composeDocumentNumber(double number, int year, bool fourDigitYear, int siteNumber,
                                const std::string& siteChar, bool textForm);
// The site character: the digit, or a letter from site 10 on (10 "A", 11 "B", ...).
std::string siteCharacter(int site);

// The candidate key of a newly appended current record moved past the keys of trailing records
// (field: key field number, default 1).
double KULCSELL(double key, const rt::Value& field = {});

// The counter table that serves running identifiers (KULCSOK, else ALLOMANY), NIL when none;
// the by-reference values get its year field, counter field and whether it is open already.
rt::Value VANALLOMANY(rt::Value* yearField = nullptr, rt::Value* counterField = nullptr,
                      rt::Value* alreadyOpen = nullptr);
// The next identifier of a named counter; peek NIL takes it, anything else only reads.
// Without a counter table: the last key of the current table plus one, taken under a lock.
// 0 when a take was refused (the user gave up a lock wait): never an identifier.
double AZONGEN2(const rt::Value& name, const rt::Value& peek = {}, const rt::Value& date = {});
// Loads the counter named after the table from the table's last key.
void KULCSTOLT2(const rt::Value& aDBase, const rt::Value& date = {}, const rt::Value& digits = {});
// When document counters live in ALLOMANY (lKulcsDbf) and it has no row named after the
// table's file: adds that row with the table's last serial (field `field` of its last record in
// order 1, the whole number) and, with a date field, that record's year.
void KULCSTOLT(const rt::Value& aTable, const rt::Value& field, const rt::Value& dateField = {});

namespace counters_detail {
// Forgets the choice of counter table.
void resetForTests();
}  // namespace counters_detail

}  // namespace vab
