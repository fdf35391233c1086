// The order and offer reports: criteria, sort order, a query into a work table and a
// full-screen browse of the result, over the headers or the items, for orders or offers. The
// pass itself is shared with the other order reports.
#pragma once

#include <functional>
#include <string>

#include "platform/rt/value.h"

namespace vab::table {
class WorkArea;
}

namespace vab::sales::order_intake {

// What the order reports build their criteria and columns from.
namespace report_parts {
rt::Value block(std::function<rt::Value()> fn, std::string src);
table::WorkArea* current();
// Field n of the current record; NIL past the last field or without a table.
rt::Value fieldOfCurrent(int n);
// The PUBLIC table descriptor of that name; NIL when it is none.
rt::Value desc(const char* name);
// A criterion asked as a range, and one asked as a single value checked by `valid`.
rt::Value range();
rt::Value checked(const rt::Value& valid, const rt::Value& picture = {});
}  // namespace report_parts

// The header report; runs until the criteria window is left.
void REND_KIM(bool lAj);
// {aFelt, criteria fields, title, criteria text} of the header report.
rt::Value REND_KIM2(bool lAj);
// The item report; runs until the criteria window is left.
void REND_KIMT(bool lAj);
rt::Value REND_KIMT2(bool lAj);
// "K" when the current item's completion mark (field 10) holds anything, else "N".
std::string RTKESZ();
// The current item's net unit price (nMode 0) or net value (1), times its order's currency
// multiplier rounded to forints when the header has one. No header: the value unconverted.
double RENDTERT(const rt::Value& aHeader, int nMode);

// "Kimutatás az ajánlatokról" / "Kimutatás a megrendelésekről".
std::string reportTitle(bool lAj);

// What one pass of a report browses, after the criteria were taken.
struct ReportPass {
  rt::Value table;        // descriptor of the table the query runs over and the browse shows
  rt::Value fields;       // criteria field list, as GENLEV took it
  rt::Value felt;         // the values entered
  rt::Value sort;         // sort order for TEMPLSTGEN (asked with SORTBEKER when `askSort`)
  bool askSort = true;
  std::string title;      // the browse's title (report title, criteria text, …)
  bool sortInTitle = false;  // GLEVSORT's text of the sort order appended to the title
  rt::Value columns;
  rt::Value totals;       // the totalled columns (elements of `columns`) or NIL
  std::string help;       // the key-help line
  rt::Value open;         // the Enter action
  // Before the browse opens, with the work area of its rows (keys that work on the list).
  std::function<void(const rt::Value& area)> beforeBrowse;
};
// Sort order, query into a work table named after the time of day, the browse under the
// pass's title (in this task only), and the work table deleted whatever happened; the
// criteria window is closed before the query.
void runReportPass(ReportPass& pass);
// The criteria window of these reports: {7, 16, 12, right, NIL, .T., 3, 1}.
rt::Value criteriaWindow(int right = 62);
// The partner and agent checks of the criteria.
rt::Value partnerCheck();
rt::Value agentCheck();
rt::Value articleCheck();
// GENLEV(NIL, table, window, title, fields, options, 14, 25, 1, 1, @text): {aFelt, text}.
rt::Value askCriteria(const rt::Value& table, const rt::Value& window, const std::string& title, const rt::Value& fields,
                      const rt::Value& options);
// The open action: the order (offer) header form on the number in field `field`, mode 4.
rt::Value openOrderAction(int field, bool lAj);
// The descriptor of a code table that an installation may lack; NIL without its file, so a
// check then accepts any code.
rt::Value lookupTable(const char* name);
// A column showing a look-up of a code table; the plain field when the installation lacks the
// table.
rt::Value lookupColumn(const char* table, int keyField, int showField);
// The first 40 characters of a text with every CR LF turned into one blank.
std::string noteColumnText(const std::string& text);

}  // namespace vab::sales::order_intake
