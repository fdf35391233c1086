// The head of a cash book page: firm, print date and page, title, period and desk, and on the
// pages of the voucher table the column headings between two double rules.
#include "finance/cash_closing/cash_book.h"
#include "finance/cash_closing/cash_book_run.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::finance::closing {

using rt::Value;
using namespace cash_book_detail;

namespace {

const char* byLanguage(const char* hu, const char* de, const char* en) {
  switch (static_cast<int>(util::varValue("R_Nyelv").numberOr(1))) {
    case 2: return de;
    case 3: return en;
    default: return hu;
  }
}

// A double rule over the width, from column 2: drawn (with a blank at column 0 of the next row
// first; `below` draws it one row lower), or of "═" characters on the next row.
void headerRule(bool graphic, int width, bool below) {
  const double row = R_P_ROW().numberOr(0) + 1;
  if (graphic) {
    R_SAY(row, 0, Value(" "));
    RVONAL(Value(2), width, below ? row + 1 : row, Value(2));
  } else {
    R_SAY(row, 2, Value(rt::replicate("═", width)));
  }
}

}  // namespace

void ZARASFEJ(const Value& page, const Value& from, const Value& to, const Value& deskName, const Value& currency,
              const Value& noHeadings, const Value& printDate) {
  const bool graphic = graphicPrint();
  const std::string cur = currency.stringOr(" Ft");
  const int w = cur != " Ft" ? 38 : 0;
  const int half = w / 2;
  const std::string dateLabel = byLanguage("Dátum", "Datum", "Date");
  code(5);
  R_SAY(1, 2, util::varValue("FelhNev"));
  R_SAY(1, 66 + w,
        Value(dateLabel + " : " + DATATOSTR(printDate) + rt::str(page.numberOr(1), 4) + byLanguage(".lap", ".Seite", ".Page")));
  double row = R_P_ROW().numberOr(0) + 2;
  code(7);
  R_SAY(row, 35 + half, Value(byLanguage("Időszaki pénztárjelentés", "Cassenausweis", "Cash report")));
  code(8);
  row = R_P_ROW().numberOr(0) + 1;
  if (from.isDate() && to.isDate() && from.asDate() == to.asDate())
    R_SAY(row, 41 + half, Value(DATATOSTR(from)));
  else
    R_SAY(row, 35 + half, Value(DATATOSTR(from) + " - " + DATATOSTR(to)));
  if (!rt::isEmpty(deskName)) R_SAY(R_P_ROW().numberOr(0) + 1, 38 + half, deskName);
  code(6);
  if (!noHeadings.isNil()) {
    R_SAY(R_P_ROW().numberOr(0) + 1, 2, Value(""));
    return;
  }
  headerRule(graphic, 90 + w, true);
  row = R_P_ROW().numberOr(0) + 2;
  R_SAY(row, 2, Value(dateLabel));
  R_SAY(row, R_P_COL().numberOr(0) + 7, Value("Bizonyl. Jog- Főkönyvi"));
  if (w > 0) {
    const std::string gap(11, ' ');
    R_SAY(row, 75, Value(cur + gap + cur + gap + " Ft" + gap + " Ft"));
  }
  row = R_P_ROW().numberOr(0) + 1;
  R_SAY(row, 16, Value("szám   cím    szám"));
  R_SAY(row, R_P_COL().numberOr(0) + 5, Value("Szöveg"));
  R_SAY(row, R_P_COL().numberOr(0) + 26, Value("Bevétel"));
  R_SAY(row, R_P_COL().numberOr(0) + 8, Value("Kiadás"));
  if (w > 0) {
    R_SAY(row, R_P_COL().numberOr(0) + 7, Value("Bevétel"));
    R_SAY(row, R_P_COL().numberOr(0) + 8, Value("Kiadás    Szorzó"));
  }
  headerRule(graphic, 90 + w, false);
}

}  // namespace vab::finance::closing
