// Small shared services of the document printouts and lists: the print-position offsets of the
// pre-printed forms, the test-print switch, the invoice frame test, the rows per page, name texts
// of articles and sites, an article field read under a relation, the column-sum text of browses
// and the listing of a whole code table.
#pragma once

#include <string>

#include "platform/rt/value.h"

namespace vab::sales {

// The print-position offsets of a pre-printed form, from its file on the data path list, into
// the calling printout's K_ROW, K_POS and further offsets; a missing file changes nothing.
void SETRVPRSOR();    // customer orders, confirmations, offers, cost estimates: "PRRENDAJ.TXT"
void SETSRVPRSOR();   // supplier orders: "PRSRENDV.TXT"
void SETBSZPRSOR();   // incoming-supply vouchers: "PRBSZALL.TXT"
void SETFORGPRSOR();  // goods-movement vouchers: "PRFSZALL.TXT"
void SETMLAPPRSOR();  // the same file as the goods-movement vouchers
// False when "SZLAPROB.TXT" was there at the first call, true otherwise; kept for the run.
bool TESZTPRN();
// The document frame is drawn: graphic printing, a frame setting and line VAT on one row.
bool SZLAKERET();
// Rows per page: SMSor_Lap (60 when empty); in graphic printing the print object's rows less 2.
double SORPERLAP();
// The text of field `field` of `code` in a code table, trimmed; the look-up's not-found text
// ("Hibás kód !") for a code the table lacks, "" for an empty code.
std::string codeText(const rt::Value& table, const rt::Value& code, int field = 2);
// "code name " of an article.
std::string CIKK_ES_NEV(const rt::Value& code);
// "name " of a site.
std::string TP_NEV(const rt::Value& site);
// Field `field` of the article `code`, without disturbing the current work area's relations.
rt::Value KODKIF_SZA(const rt::Value& code, const rt::Value& field);
// The prefix and the sum in the column's picture (width 12 with 2 decimals without one).
std::string COLSUMSTR(const rt::Value& sum, const rt::Value& column, const rt::Value& prefix = {});
// Lists the records of a code table (all the fields its descriptor titles, or the given ones).
void KODLIST(const rt::Value& table, const rt::Value& fields = {});

namespace print_rows_detail {
// Forgets the kept test-print answer (tests).
void reset();
}  // namespace print_rows_detail

}  // namespace vab::sales
