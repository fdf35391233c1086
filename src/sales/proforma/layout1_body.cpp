#include "sales/proforma/layout1_body.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "db/access/access.h"
#include "master/prices/decimals.h"
#include "master/prices/stored_lines.h"
#include "platform/print/printer_device.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/output_device.h"
#include "sales/helpers/print_counts.h"
#include "sales/helpers/print_rows.h"
#include "sales/invoice_print/item_lines.h"
#include "sales/invoice_print/page_header.h"
#include "sales/invoice_print/print_job.h"
#include "sales/invoice_print/print_settings.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/proforma/layout1_header.h"
#include "sales/proforma/shared_ops.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::sales {

using rt::Value;
using header_parts::say;
using header_parts::sayBold;

namespace proforma1 {

void settleVat(std::vector<VatGroup>& groups) {
  for (VatGroup& g : groups) g.vat = rt::roundHalfAway(rt::money::percentOf(g.net, g.rate), 0);
  if (groups.size() > 1)
    std::stable_sort(groups.begin(), groups.end(), [](const VatGroup& x, const VatGroup& y) { return x.rate < y.rate; });
}

}  // namespace proforma1

namespace {

using proforma1::VatGroup;

const char* const kWhat = "Az előszámla nyomtatása";

double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
std::string pic(double v, const char* picture) { return rt::transform(Value::number(v), picture); }

Value fieldOf(table::WorkArea* w, std::string_view name) {
  const int pos = w ? w->fieldPos(name) : 0;
  return pos > 0 ? w->fieldGet(pos) : Value();
}
std::string text(table::WorkArea* w, std::string_view name) { return DATATOSTR(fieldOf(w, name)); }

// The run's state, and what it gives back however it ends: the left margin, and a print job
// that did not reach its end is dropped (the printing window closed, the printer let go).
struct Run {
  int nFejArea = 0, nTetArea = 0, nAgtorArea = 0;
  Value headerArg;
  Value order;
  int nLap = 0;
  bool lGrafic = false;
  bool lForint = true;
  double nDevSzorzo = 0;
  double nSorLap = 58;
  bool lTMegj = false;
  int nTetel = 0;
  std::vector<VatGroup> aAfa;
  double Ossz = 0, nFtOssz = 0;

  bool jobOpen = false, windowOpen = false;
  bool marginChanged = false;
  int nBalMargoMent = 0;

  ~Run() {
    try {
      if (jobOpen) {
        if (lGrafic) RPRINTCLOSE();
        else SETDEVICES();
      }
    } catch (...) {
    }
    try {
      if (windowOpen) util::callIfExists("ABLAKZAR");
    } catch (...) {
    }
    try {
      if (marginChanged) SETBALMARGO(Value(nBalMargoMent));
    } catch (...) {
    }
  }
  void toHeader() const { table::workAreas().select(nFejArea); }
  void toLines() const { table::workAreas().select(nTetArea); }
  void header() {
    toHeader();
    Value page(nLap);
    ESZFEJNYOM(page, headerArg);
    nLap = static_cast<int>(page.numberOr(nLap));
  }
};

// The print job opened for the printer or the PDF file; false when a text printer is not ready.
bool openJob(Run& run) {
  run.lGrafic = util::varValue("SMGrafic").logicalOr(false);
  if (run.lGrafic) {
    run.nBalMargoMent = SETBALMARGO();
    run.marginChanged = true;
    SETBALMARGO(Value(0));
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ", {Value(true)}));
    run.windowOpen = true;
    run.jobOpen = true;
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value("12.Courier New"));
  } else {
    if (!util::logicalIfExists("PRINTTESZT", {}, false)) return false;
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ"));
    run.windowOpen = true;
    run.jobOpen = true;
    util::callIfExists("SETDEVICEP");
  }
  return true;
}

// The article and order-line tables, the lines related to both article tables by article code.
bool openLines(Run& run) {
  auto& areas = table::workAreas();
  int agtor1Area = 0;
  openArticleTables(run.nAgtorArea, agtor1Area);
  const Value lines = rt::publics::get("rendtet");
  if (!TableDesc::isDescriptor(lines) || !DBSELECT(lines, Value(false), Value(1))) return false;
  run.nTetArea = areas.current();
  table::WorkArea* t = areas.currentArea();
  t->clearRelations();
  for (int a : {run.nAgtorArea, agtor1Area})
    if (a > 0) t->addRelation(a, "RTCIKKSZAM");
  run.lTMegj = t->fieldPos("TMEGJ") > 0;
  return true;
}

// One order line: its item block, its home-currency value and its VAT group.
void printLine(Run& run, table::WorkArea* t) {
  auto& areas = table::workAreas();
  table::WorkArea* a = run.nAgtorArea > 0 ? areas.area(run.nAgtorArea) : nullptr;
  const double nNetto = prices::NET1AR();
  if (row() > run.nSorLap) {
    run.header();
    run.toLines();
  }
  const double c = util::varValue("K_POS").numberOr(0);
  const double R = row() + 1;
  say(R, c, rt::str(++run.nTetel, 2));
  say(R, c + 3, std::string(rt::alltrim(text(a, "ANEV"))));
  const double discount = fieldOf(t, "RTARENGEDM").numberOr(0);
  if (discount != 0) {
    R_SAY(R, c + 56, fieldOf(t, "RTEGYSAR"));
    say(R, col() + 1, std::string(discount > 0 ? "Áreng.:" : "Felár :") + rt::str(std::fabs(discount), 3) + " %");
  }
  const std::string itj = text(a, "AITJ");
  say(R + 1, c + 3, std::string(!itj.empty() && itj[0] != ' ' ? "ITJ" : "SZTJ") + ":" + std::string(rt::ltrim(itj)));
  say(R + 1, c + 15, "C.:" + std::string(rt::ltrim(text(a, "ASZAM"))));
  const std::string vatCode = text(a, "AAFA");
  if (run.lForint) say(R + 1, c + 32, rt::isEmpty(Value(vatCode)) ? std::string("ÁFA mentes") : "ÁFA:" + vatCode + "%");
  say(R + 1, c + 41, text(a, "AMEE"));
  R_SAY(R + 1, c + 46, fieldOf(t, "RTMENNY"));
  areas.select(run.nTetArea);
  const double unit = prices::KEREK1AR();
  R_SAY(R + 1, col() + 1, Value::number(unit), Value("9999999.99"));
  R_SAY(R + 1, col() + 3, Value::number(nNetto), Value("99999999.99"));
  if (run.lTMegj) {
    const std::string remark = fieldOf(t, "TMEGJ").stringOr("");
    if (!rt::isEmpty(Value(remark))) {
      const size_t n = rt::mlCount(remark, 79);
      for (size_t i = 1; i <= n; ++i) {
        const std::string line(rt::rtrim(rt::memoLine(remark, 79, i)));
        if (!rt::alltrim(line).empty()) say(row() + 1, c + 3, line);
      }
    }
  }
  areas.select(run.nTetArea);
  if (!run.lForint) run.nFtOssz += rt::val(prices::RFTSZAM(1, run.nDevSzorzo)).value;
  const double rate = rt::val(vatCode).value;
  auto g = std::find_if(run.aAfa.begin(), run.aAfa.end(), [rate](const VatGroup& x) { return x.rate == rate; });
  if (g == run.aAfa.end()) g = run.aAfa.insert(run.aAfa.end(), VatGroup{rate, 0, 0});
  // Kept to the cent: the line values are, and the rounding test below compares the sum.
  g->net = rt::roundHalfAway(g->net + nNetto, 4);
}

void printLines(Run& run) {
  run.toLines();
  table::WorkArea* t = table::workAreas().currentArea();
  if (!t->seek(run.order, false)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value("Hibás számla !"), Value("A számlatételek nem talalhatók !")});
    return;
  }
  run.header();
  run.toLines();
  const int numberPos = t->fieldPos("RTRENDSZAM");
  while (!t->eof() && rt::valuesEqual(t->fieldGet(numberPos), run.order, false)) {
    if (fieldOf(t, "RTMENNY").numberOr(0) != 0) printLine(run, t);
    run.toLines();
    t->skip();
  }
  if (row() > run.nSorLap) run.header();
}

void printTotals(Run& run) {
  const double c = util::varValue("K_POS").numberOr(0);
  run.toHeader();
  run.Ossz = 0;
  for (const VatGroup& g : run.aAfa) run.Ossz += g.net;
  run.Ossz = rt::roundHalfAway(run.Ossz, 4);
  if (run.lForint) {
    say(row() + 2, c + 35, "Előszámla összege ÁFA nélkül:");
    sayBold(row(), c + 68, pic(run.Ossz, "999999999.99"));
    const double rounded = rt::roundHalfAway(run.Ossz, prices::N_KEREK());
    if (rounded != run.Ossz) {
      say(row() + 1, c + 35, "Előszámla összege kerekítve :");
      run.Ossz = rounded;
      sayBold(row(), c + 68, pic(run.Ossz, "999999999.99"));
    }
    if (!run.aAfa.empty()) {
      say(row() + 1, 0, " ");
      proforma1::settleVat(run.aAfa);
      if (run.aAfa.size() > 1) {
        for (const VatGroup& g : run.aAfa) {
          say(row() + 1, c + 38, rt::str(g.rate, 2) + " % " + "adóalap :");
          say(row(), c + 56, pic(g.net, "999999999.99"));
          if (std::fabs(g.vat) >= 0.01) {
            say(row() + 1, c + 38, "Forgalmi adó " + rt::str(g.rate, 2) + " % :");
            say(row(), c + 68, pic(g.vat, "999999999.99"));
          }
          run.Ossz += g.vat;
        }
      } else {
        const VatGroup& g = run.aAfa.front();
        say(row() + 1, c + 38, "Ált. forgalmi adó (" + rt::str(g.rate, 2) + " %) :");
        say(row(), c + 67, pic(g.vat, "9999999999.99"));
        run.Ossz += g.vat;
      }
    }
  }
  const Value currency = ESZFDEVNEM();
  const bool hasCurrency = !rt::isEmpty(currency);
  say(row() + 2, c + 35,
      "Előszámla végösszege  " + (hasCurrency ? "(" + currency.stringOr("") + ")" : std::string(5, ' ')) + " :");
  sayBold(row(), c + 67, pic(run.Ossz, "9999999999.99"));

  say(row() + 2, c + 3, "Azaz ");
  ARSZOVEG(BETUVEL(run.Ossz, currency));
  run.toHeader();
  if (!run.lForint) {
    say(row() + 2, c + 8,
        "( " + std::string(rt::alltrim(pic(run.nDevSzorzo, "999.99999"))) + " HUF/" + currency.stringOr("") + " )");
    say(row() + 2, c + 3, "Azaz ");
    ARSZOVEG(BETUVEL(run.nFtOssz));
    run.toHeader();
  }
}

void printClosing(Run& run) {
  run.toHeader();
  if (row() + ESZLAZAR1(Value(true)).numberOr(0) > 62) run.header();
  run.toHeader();
  ESZLAZAR1();
}

void endJob(Run& run) {
  const double c = util::varValue("K_POS").numberOr(0);
  if (run.lGrafic) {
    RPAGECLOSE(Value::number(c), Value(TO_852(MARIR())), true);
    run.windowOpen = false;
    util::callIfExists("ABLAKZAR");
    util::callIfExists("RPREVIEW", {Value(TESZTPRN())});
    run.jobOpen = false;
    RPRINTCLOSE();
  } else {
    if (const double n = MARSOR(); n > 50 && n < 70) say(n, c, MARIR());
    const std::string draft = PR_V(9);
    PRINTCODES(draft);
    const std::string tenCpi = PR_V(1);
    PRINTCODES(tenCpi);
    print::PrinterDevice::eject();
    run.jobOpen = false;
    SETDEVICES();
    run.windowOpen = false;
    util::callIfExists("ABLAKZAR");
  }
}

}  // namespace

void ESZNYOM(const Value& /*unused*/, const Value& headerArg) {
  auto& areas = table::workAreas();
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt"}) scope.declare(n);
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(5));

  Run run;
  run.nFejArea = areas.current();
  run.headerArg = headerArg;
  if (!openJob(run)) return;
  run.toHeader();

  const PrintPosition at = readPrintPosition("PRSZAMLA.TXT", Value(3), Value(5));
  if (at.row > 0) rt::assignVar("K_ROW", Value::number(at.row));
  if (at.col > 0) rt::assignVar("K_POS", Value::number(at.col));

  run.order = fieldOf(h, "RRENDSZAM");
  // The order's exchange rate is the header's RDEVSZORZ (empty or 0 for a home-currency order).
  run.nDevSzorzo = fieldOf(h, "RDEVSZORZ").numberOr(0);
  run.lForint = run.nDevSzorzo == 0;
  if (run.lGrafic) {
    run.nSorLap = G_SOR_LAP() - 2;
  } else {
    // A text printer's page: the rows of the print settings, less the two of the graphic page.
    const double rows = util::varValue("SMSor_Lap").numberOr(0);
    run.nSorLap = (rows > 0 ? rows : 60) - 2;
  }

  if (openLines(run)) printLines(run);
  printTotals(run);
  printClosing(run);
  endJob(run);
  run.toHeader();
}

VAB_REGISTER(sales_proforma_body1) {
  rt::registerFunction("ESZNYOM", [](rt::Args a) {
    ESZNYOM(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::sales
