// The report of goods sold valued at purchase cost (ELABELST): its settings and selection form,
// its two work tables (one row per article, one per counted sales line), the collection that
// fills them and the browse that shows them. What one run knows is kept in a ReportRun that the
// three stages hand on; the work tables belong to the run and are removed however it ends.
#pragma once

#include <string>

#include "platform/rt/types.h"
#include "platform/rt/value.h"

namespace vab::stock::cos {

// The selection of the form, the settings read at the start and the open work tables.
struct ReportRun {
  // Settings and switches.
  bool lSzall = false;       // delivery notes instead of invoices
  bool exact = false;        // lEgzaktAr: settlement prices from the lots, error list, F5/F7
  bool femir = false;        // LFEMIR: payment mode, gross columns, stored line values
  bool groupTable = false;   // the goods-group table is there
  bool byAccount = false;    // grouping by the groups' ledger accounts
  bool filledSiteOnly = true;  // only documents with a site code count
  bool partnerField = false;   // "CEGELABE.TXT"
  int siteCount = 0;
  int lastSite = 0;          // code of the last site record

  // Selection.
  rt::Date dDattol, dDatig;
  std::string cTol, cIg;     // product-group range, trimmed
  int nTelep = 0;
  std::string cFizmod;       // trimmed
  double nPartKod = 0;
  rt::Value nCikk;           // the empty article value (A_KULCS) when none is given
  double nSzallKod = 0;

  std::string title;

  // Tables.
  rt::Value head, lines;     // szlafej/szlatet or szallfej/szalltet
  int lineArea = 0, headArea = 0, articleArea = 0, groupArea = 0;
  int straktarPos = 0;       // STRAKTAR in the sales-line table, 0 when absent
  int btraktarPos = 0;       // BTRAKTAR in the supply-line table, 0 when absent
  int qtyWidth = 0, qtyDecimals = 0, valueWidth = 0;

  // The work tables: CostSalesTotals ("WD…", indexes by W9 and "W1…" by W1) and CostSalesLines
  // ("WS…", index by W1), in the work directory.
  std::string workDir;
  rt::Value pathSave;        // the data path list before the work directory was added
  bool pathAdded = false;
  rt::Value totals, salesLines;  // their descriptors
  int totalsArea = 0, linesArea = 0;
  bool deletedBefore = true;     // SET DELETED before the form

  bool articleGiven() const;
};

// ELABELST([lSzall]): the whole report; NIL.
void ELABELST(const rt::Value& lSzall = {});

namespace report_detail {
// The sales line passes the run's site test (STRAKTAR of the line, else the header's site).
bool siteMatches(const ReportRun& run, const rt::Value& lineSite, const rt::Value& headerSite);
// The article's product-group code passes the run's range.
bool groupMatches(const ReportRun& run, const std::string& group);
// Field `field` of the goods group `code` (the group table may have no index); empty when the
// group is not there.
std::string groupField(const ReportRun& run, const std::string& code, int field);
// The title of the run as the browse shows it.
std::string reportTitle(const ReportRun& run);
}  // namespace report_detail

}  // namespace vab::stock::cos
