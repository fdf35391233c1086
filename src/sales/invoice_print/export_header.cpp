#include "sales/invoice_print/export_header.h"

#include <string>

#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "sales/invoice_print/page_header.h"
#include "sales/variants/captions.h"
#include "ui/lookup/advance_checks.h"
#include "util/byname.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::sales {

using rt::Value;
using namespace header_parts;

namespace {

constexpr double kRightColumn = 58;  // on the page, not from the form's origin

// The two heading rows of each heading set.
const char* const kHeadings[2][2] = {
    {"Tit.Benennung                                           Zoll Tarif Auftrag Nr.       Menge  Gewicht    Preis  Gesamtpreis",
     "Tét.Megnevezés                                                Nr.                   Db/Stk       kg  EUR/M.E. Össz ár EUR"},
    {"Tit.Benennung                           Zoll-Tarif Große           Auftrag Nr.       Menge  Gewicht    Preis  Gesamtpreis",
     "Tét.Megnevezés                               Nr.                                    Db/Stk       kg  EUR/M.E. Össz ár EUR"},
};

double nextRow() { return R_P_ROW().numberOr(0) + 1; }

}  // namespace

std::string exportTitle(bool delivery, bool special, bool advance) {
  if (delivery) return "SZÁLLÍTÓ-LIEFERSCHEIN";
  if (special) return "SZÁMLÁVAL EGY TEKINTET ALÁ ESŐ OKIRAT-RECHNUNG";
  if (advance) return "ELŐLEG SZÁMLA - VORSCHUSS RECHNUNG";
  return "SZÁMLA-RECHNUNG";
}

void SZFEJEXPORT(const PageHeaderState& s, table::WorkArea& header) {
  table::WorkArea* h = &header;
  auto back = [h] { reselect(h->number()); };
  const double R = s.nRow, C = s.nCol;
  const bool graphic = graphicOutput();

  // 1. Dates as the German reader writes them (the header puts the format back); bold.
  rt::currentTask().settings.dateFormat = "dd.mm.yyyy";
  code(5);

  // 2. The buyer.
  const Value buyer = fieldOf(*h, "VEVOKOD");
  std::string name = lookUp("partner", buyer, 2, false), rest;
  DARABOL(name, rest, 60);
  const std::string address = rt::strtran(lookUp("partner", buyer, 6, false), "|", "\r\n");
  say(R + 5, C, name);
  if (!rest.empty()) say(nextRow(), C, rest);
  say(nextRow(), C, CIMMEZO(address, 2));
  say(nextRow(), C, CIMMEZO(address, 3));
  if (const int pos = partnerFieldPos("PEUADO"); pos > 0) {
    const std::string eu = lookUp("partner", buyer, pos, false);
    if (!eu.empty()) say(nextRow(), C, IDSTR(20, s.nNyelv) + " " + eu);
  }
  say(nextRow(), C, "Fax:" + lookUp("partner", buyer, 8, false));

  // 3. The seller and the document, in the right-hand column.
  const Value ownSite = util::varValue("TelepSzam");
  say(R + 12, kRightColumn, lookUp("tphely", ownSite, 3, false));
  code(6);
  say(nextRow(), kRightColumn, "Közösségi adószám: " + lookUp("tphely", ownSite, 10, false));
  code(5);
  back();
  say(nextRow(), kRightColumn, std::string(s.lSzall ? "Szállító/Liefersch. Nr.:" : "Számlaszám/Rechnung Nr.:") + documentNumber(*h));
  code(6);
  if (const Value date = fieldOf(*h, "SZAMLDAT"); !rt::isEmpty(date)) say(nextRow(), kRightColumn, "Datum: " + DATATOSTR(date));
  say(nextRow(), kRightColumn, "Liefer Termin: " + DATATOSTR(fieldOf(*h, "SZALLDAT")));

  // 4. The title.
  if (graphic) {
    ZTEGMENTINIT(Value("15.Times New Roman"));
    PRSETBAZISNEXT();
  }
  code(5);
  bool special = false;
  if (!s.lSzall) specialKind(special);
  back();
  const bool advance = !s.lSzall && !special && lookup::ELOSZLA();
  back();
  const std::string title = exportTitle(s.lSzall, special, advance);
  if (graphic && !s.lSzall && (special || advance)) {
    // The long titles do not fit in the large type.
    ZTEGMENTINIT(Value("12.Courier New"));
    PRSETBAZISNEXT();
  }
  say(nextRow(), C, title);
  const double titleRow = R_P_ROW().numberOr(0);

  // 5.-6. Back to the text type; the condensed grid of the item lines.
  if (graphic) {
    ZTEGMENTINIT(Value("12.Courier New"));
    PRSETBAZISNEXT();
  }
  codes(1, 3);
  const double kPos = toCondensedGrid();

  // 7.-9. The heading between two rules.
  RVONAL(Value(1), 122, titleRow + 1, Value::number(kPos - 0.5));
  const int set = static_cast<int>(util::varValue("nMASzlatip").numberOr(0));
  if (set == 1 || set == 2) {
    say(titleRow + 2, kPos, kHeadings[set - 1][0]);
    say(titleRow + 3, kPos, kHeadings[set - 1][1]);
  }
  RVONAL(Value(1), 122, R_P_ROW().numberOr(0) + 0.9, Value::number(kPos - 0.5));

  // 10. The print position below the heading.
  say(nextRow(), kPos, "");
  code(6);
}

VAB_REGISTER(sales_invoice_print_export_header) { registerHeaderLayout(kExportHeaderLayout, SZFEJEXPORT); }

}  // namespace vab::sales
