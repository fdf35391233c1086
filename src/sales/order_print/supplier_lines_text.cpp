#include "sales/order_print/supplier_lines_text.h"

#include <string>

#include "db/access/access.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/job/job.h"
#include "print/job/rules.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/print_tables.h"
#include "sales/variants/captions.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales::order_print {

using rt::Value;
using namespace letter_parts;

namespace {

constexpr int kWidth = 78;
constexpr size_t kLongName = 41;
constexpr const char* kPageFont = "12.Courier New";

std::string repeated(const char* glyph) {
  std::string s;
  for (int i = 0; i < kWidth; ++i) s += glyph;
  return s;
}

// The week form of the heading serves both installations with a column of their own.
bool weekForm() { return firmBegins("GU") || firmBegins("TEB"); }

double rowsPerPage() {
  if (graphicPrint()) return G_SOR_LAP() - 4;
  const Value v = rt::publics::get("SMSor_Lap");
  return rt::isEmpty(v) ? 60 : v.numberOr(60);
}

// A field of the article as stored, through the code look-up; `text` gets it trimmed, or the
// look-up's not-found text for an unknown code.
Value articleField(const Value& code, int field, std::string& text) {
  const Value agtor = rt::publics::get("agtor");
  const Value v = rt::callFunction("KODKIF", {agtor, code, Value(field), Value(false)});
  text = trimmed(v);
  if (!text.empty() || !TableDesc::isDescriptor(agtor)) return v;
  table::WorkAreas& areas = table::workAreas();
  const table::WorkArea* w = areas.area(areas.areaOf(TableDesc(agtor).alias()));
  if (w && w->eof()) text = "Hibás kód !";
  return v;
}

}  // namespace

void STETFEJLEC(const Value& hungarian, Value& page) {
  const double kRow = varNumber("K_ROW"), kPos = varNumber("K_POS");
  const bool graphic = graphicPrint();
  const int counter = static_cast<int>(page.numberOr(0)) + 1;
  page = Value(counter);
  double r = row() + 2;
  if (counter > 1) {
    if (graphic) {
      RPAGECLOSE(Value::number(kPos));
      RPAGEINIT(Value(counter));
      ZTEGMENTINIT(Value(kPageFont));
    } else {
      print::PrinterDevice::eject();
    }
    // The Hungarian page word on the German letter too.
    say(0, kPos + 66, rt::str(counter, 3) + IDSTR(1, 1));
    r = kRow + 2;
  }
  const bool hun = hungarian.logicalOr(false);
  const bool week = weekForm();
  const std::string first = hun ? (week ? "Tét.Cikkszám                 Termék megnevezése          Mennyiség  Hét Menny."
                                        : "Tét.Cikkszám              Termék megnevezése            Egys.ár  Menny. Menny.")
                                : (week ? "Pos.Artikel Nr.              Artikel Bezeichnung             Menge Woche Menge"
                                        : "Pos.Artikel Nr.           Artikel Bezeichnung          Preis/M.E.  Menge Menge");
  const std::string second = hun ? "sz.                                                                      egys."
                                 : "Nr.                                                                      Einh.";
  if (graphic) {
    r = row() + 1;
    RVONAL(Value(2), kWidth, r, Value::number(kPos));
    const Value exactBefore = PRSETEXACT(Value(true));
    say(r + 1, kPos, first);
    say(r + 2, kPos, second);
    PRSETEXACT(exactBefore);
    RVONAL(Value(2), kWidth, r + 3, Value::number(kPos));
    say(r + 3, kPos, "");
  } else {
    say(r, kPos, repeated("═"));
    say(r + 1, kPos, first);
    say(r + 2, kPos, second);
    say(r + 3, kPos, repeated("═"));
  }
}

void SRNYOM(const Value& number, const Value& hungarian, Value& page) {
  const int back = table::workAreas().current();
  const double kPos = varNumber("K_POS");
  const bool graphic = graphicPrint();
  const bool hun = hungarian.logicalOr(false);
  const bool gu = firmBegins("GU"), teb = !gu && firmBegins("TEB");
  const double perPage = rowsPerPage();
  const Value items = util::varValue(printTables().items);

  table::WorkArea* w = nullptr;
  if (TableDesc::isDescriptor(items) && DBSELECT(items, Value(false), Value(1))) w = table::workAreas().currentArea();
  if (!w || !w->seek(number) || w->eof()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value("Hibás rendelés !"), Value("A rendeléstételek nem találhatók !")});
    selectArea(back);
    return;
  }
  const int itemArea = table::workAreas().current();
  STETFEJLEC(hungarian, page);
  int n = 0;
  for (; !w->eof() && sameCode(w->fieldGet(1), number); w->skip(1)) {
    const double qty = w->fieldGet(4).numberOr(0);
    if (qty == 0) continue;
    if (row() >= perPage) STETFEJLEC(hungarian, page);
    const Value code = w->fieldGet(3);
    std::string name, unit;
    articleField(code, 2, name);
    const Value unitCode = articleField(code, 3, unit);
    // A German letter names the unit in German where the unit table has a German name; the
    // stored code, blanks and all, is the key.
    if (!hun && !unit.empty()) {
      const Value key = rt::isEmpty(unitCode) ? Value(unit) : unitCode;
      if (const std::string german = codeText(rt::publics::get("meegys"), key, 3); !german.empty()) unit = german;
    }
    selectArea(itemArea);

    say(row() + 1, kPos, rt::str(++n, 2));
    say(row(), col() + 1, code.stringOr(""));
    if (rt::utf8Length(name) > kLongName) {
      sayBetween(row(), col() + 1, name, 3, 4);
      // The head goes back to the margin: the next column is counted from there again.
      if (!graphic) {
        PRINTCODES("\r");
        print::PrinterDevice::setPrc(print::PrinterDevice::prow(), 0);
      }
    } else {
      say(row(), col() + 1, name);
    }
    if (gu) {
      R_SAY(row(), kPos + 49, w->fieldGet(5), Value("9999999.99"));
      R_SAY(row(), kPos + 60, w->fieldGet(4), Value("999999.99"));
    } else {
      const std::string q = trimmed(rt::transform(Value::number(qty), "999999.99"));
      const double len = static_cast<double>(rt::utf8Length(q));
      const double end = teb ? 69 : 70;  // the column after the quantity's last digit
      if (col() >= kPos + (teb ? 66 : 64) - len) say(row() + 1, kPos, "");
      say(row(), kPos + end - len, q);
      if (teb && !rt::isEmpty(w->fieldGet(7))) say(row(), kPos + 70, trimmed(w->fieldGet(7)));
    }
    say(row(), kPos + 73, unit);
  }
  if (graphic) {
    RVONAL(Value(1), kWidth, row() + 1, Value::number(kPos));
    say(row() + 1, kPos, "");
  } else {
    say(row() + 1, kPos, repeated("─"));
  }
  if (row() >= perPage) STETFEJLEC(hungarian, page);
  selectArea(back);
}

VAB_REGISTER(order_print_supplier_lines_text) {
  rt::registerFunction(
      "SRNYOM",
      [](rt::Args a) {
        if (a.count() >= 3) {
          SRNYOM(a[1], a[2], a.ref(3));
        } else {
          Value page;
          SRNYOM(a[1], a[2], page);
        }
        return Value();
      },
      1, 3);
  rt::registerFunction(
      "STETFEJLEC",
      [](rt::Args a) {
        if (a.count() >= 2) {
          STETFEJLEC(a[1], a.ref(2));
        } else {
          Value page;
          STETFEJLEC(a[1], page);
        }
        return Value();
      },
      0, 2);
}

}  // namespace vab::sales::order_print
