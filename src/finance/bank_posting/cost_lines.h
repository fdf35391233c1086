// The generated lines of a bank document: its bank cost, second bank cost and rounding
// difference each become a BANKBIZ record of its own, linked to the document only by the
// document's serial at the start of the line's remark, and kept in step with the amounts on
// every later save (created, rewritten, deleted with its amount; all three cleared, all go).
//
// Account memory files ("BBBNKKTG.TXT" and the names made from it with "BND" and "BKK" in
// place of "BNK"): two lines of one ledger account each, line 1 the customer side ("K"), line
// 2 every other. They are read as text only: a line longer than 9 characters is cut, a missing
// or unreadable file gives blanks, and so does a line holding other than letters, digits and
// blanks. One reader and one writer serve the coding screens and the generated lines. They are
// written whole, two 9-character lines with CR LF between them and none after the second,
// through a temporary file renamed over the old one, so a reader never sees one torn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/rt/value.h"

namespace vab::docstore {
struct WriteUnit;
}

namespace vab::finance::bank {

// The line texts behind the main serial in a generated line's remark.
inline constexpr const char* kCostLineText = " BB Dev. utalás bankköltsége";
inline constexpr const char* kSecondCostLineText = " BB Dev1. utalás bankköltsége";
inline constexpr const char* kRoundingLineText = " BB D.ut.Kerekítési különbözet";

// BANKKTGGEN(side, base file, nKeszlPos, nJel): the generated lines of the current BANKBIZ
// record, whose values are `aGet` by field-map position. `aGet` is the same on return.
void BANKKTGGEN(const std::string& side, const std::string& baseFile, int keszlPos, int mode, const rt::Value& aGet);

// A new document's generated lines written inside its write unit, so that the document and its
// lines are stored whole or not at all: what the unit's journal keeps of them (the side, the base
// file, nKeszlPos and `aGet`), NIL when the document has none.
rt::Value generatedLinesSpec(const std::string& side, const std::string& baseFile, int keszlPos, const rt::Value& aGet);
// The unit's finishing step for them (holding BANKBIZ's append lock, on a fresh run and on one
// finishing a stopped run alike): each line's serial named in the journal before its record is
// appended, a line an earlier run stored or began rewritten, never a second one. False while a
// line is missing: the unit stays for the next start.
bool writeGeneratedLines(const docstore::WriteUnit& u, const rt::Value& spec);
// The coding window of each generated line of the document `serial` in record `main`, after the
// unit has stored them.
void codeGeneratedLines(const std::string& side, const std::string& baseFile, const rt::Value& serial, uint32_t main);

// Deletes every generated line of the document `serial` (its deletion).
void deleteGeneratedLines(const rt::Value& serial);

// Characters in a memory file's line: the width of an account.
inline constexpr size_t kMemoryLine = 9;
// A memory file is named by a plain file name (letters, digits, ".", "_", "-"), never a path.
bool plainMemoryName(const std::string& file);
// The two lines of the memory file at `path`, each padded to 9; a line that is no account text
// (anything but letters, digits and blanks), a missing file or one over 4096 bytes reads as blanks.
std::pair<std::string, std::string> readMemoryLines(const std::string& path);
// Writes `account` into the side's line ("K..." line 1, else line 2) of the memory file at `path`,
// keeping the other; unchanged when the line already holds it; false when it could not be written
// (the old file then stands).
bool writeMemoryLine(const std::string& path, const std::string& side, const std::string& account);

// The account memory file name of a line: the base name with "BNK" replaced by `part`.
std::string memoryFileName(const std::string& baseFile, const std::string& part);
// The account of a side ("K" line 1, any other line 2) in the memory file, padded to 9; empty
// when the file is missing or unreadable.
std::string memoryAccount(const std::string& file, const std::string& side);
// BBBKONT(side, file): true, with the account put into position 9 of `work`, when the file is
// found along the data path.
bool BBBKONT(const std::string& side, const std::string& file, const rt::Value& work);
// Writes `account` into the side's line of the memory file on the data directory, keeping the
// other line; false when it could not be written (the old file then stands).
bool writeMemoryAccount(const std::string& file, const std::string& side, const std::string& account);

// The remark of a generated line: the main serial's digits (width 6, left-trimmed) and the text.
std::string lineRemark(const rt::Value& serial, const char* text);

}  // namespace vab::finance::bank

namespace vab::finance::bank {

// The amount the own account really moves by once the bank costs and the rounding difference
// of `aGet` are applied (the "Biz.korr.összege:" label); none while the three amounts or the
// amount are all zero. A currency account: the currency amount plus the rounding difference;
// a forint account: the amount, the rounding difference, and the signed bank costs (the second
// one at the settlement rate, else the rate, to the account's decimals).
std::optional<double> correctedAmount(const rt::Value& aGet);
// "Biz.korr.összege:" followed by the amount in the picture "999,999,999.99".
std::string correctedAmountText(double amount);
// KERELTIR(nJel): shows the corrected amount beside the amount field; always true.
bool KERELTIR(int nJel);
// DDBKKORR(@nRDDBK, nJel): on a new document whose second currency differs from its currency,
// the change of the second bank cost since `nRDDBK` added to the second-currency value, the
// forint amount recomputed, and nRDDBK := the second bank cost; always true.
bool DDBKKORR(double& nRDDBK, int nJel);
// SETOSSZPOS(nJel, aFldVez): nOSor := the index of the amount field's entry, nOOszl := 20.
void SETOSSZPOS(const rt::Value& aFldVez);

}  // namespace vab::finance::bank
