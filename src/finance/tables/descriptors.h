// The descriptors of the finance tables that the finance catalogue builds at start-up (cash book
// closings, desks, signing persons, voucher headers and items, legal titles, account splits,
// payment links, settlement states; the secondary chart and the supplier invoices where their
// files are found), the column sets of the voucher lists and the cash desk's language texts.
// Every descriptor is a PUBLIC named after its table; titles come in the language R_Nyelv.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::finance {

// Cash book closings without their index; the index once the table is upgraded.
rt::Value describePnaplo();
void addPnaploIndex();
rt::Value describePenztar();
rt::Value describeSzemely();
// Voucher headers with their indexes by number and by date.
rt::Value describePtarfej();
// The extension of the voucher header descriptor from the open header table (alias PTARFEJ):
// the partner indexes (by name, by the table's fourth field), the posting-status index and titles (`kompkont`), the titles of optional fields found by
// name, the posting index when `posting` and the table has PTFELJEL.
void extendPtarfej(bool kompkont, bool posting);
// Posting titles 19 to 23 when the descriptor has neither.
void PFKIEG();
// Title and heading at `nPos` of ptarfej, padding both lists; false for a position below 1.
bool PFFLSKIEG(int nPos, const std::string& cTitle, const std::string& cHead = {});
void FILESKKIEG(rt::Value& aTarget, int nSet, int nCount);
void FILKKIEG_K(rt::Value& aTarget, int nSet);
// The language texts cBevetel ... cOsszesen and the voucher header column sets.
void voucherHeaderColumns();
// Voucher items with their optional titles and column sets; the line key index separately.
rt::Value describePtartet();
void addPtartetKeyIndex();
// Legal titles (with BUBE's account titles) and their indexes chosen by JCINDEX.
rt::Value describeKpjc();
void addKpjcIndexes(int jcIndex);
rt::Value describeKhkn();
// Payment links (bszamban shares kszamban's title and heading lists) and settlement states.
rt::Value describeKszamban();
rt::Value describeBszamban();
rt::Value describeSzamlal();
// The secondary chart and the supplier invoices, each only when its file exists.
void describeFoundTables();
// Empties the cash voucher references of a link table that read as the number 0.
void PBKAPCSJAV(const rt::Value& desc);

// Texts in the three languages (by R_Nyelv), and Hungarian or German (by lHun).
std::string lang3(const char* hu, const char* de, const char* en);
std::string huDe(const char* hu, const char* de);

}  // namespace vab::finance
