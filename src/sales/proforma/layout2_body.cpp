#include "sales/proforma/layout2_body.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "db/access/access.h"
#include "docstore/numbers.h"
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
#include "sales/helpers/print_counts.h"
#include "sales/helpers/print_rows.h"
#include "sales/invoice_print/item_lines.h"
#include "sales/invoice_print/print_settings.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/invoice_print/total_lines.h"
#include "sales/proforma/layout2_header.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/value_text.h"
#include "util/words.h"

namespace vab::proforma {

using rt::Value;
namespace tl = sales::totline;

namespace {

constexpr int kF5 = -4;
constexpr double kNoteLimit = 62;  // the last row of the notes and the closing text
const char* const kTotalPicture = "999999999.99";
const char* const kWidePicture = "9999999999.99";

Value var(std::string_view name) { return util::varValue(name); }
double row() { return R_P_ROW().numberOr(0); }
double col() { return R_P_COL().numberOr(0); }
std::string text(const Value& v) { return v.isString() ? v.asString() : DATATOSTR(v); }
std::string ltrimmed(const Value& v) { return std::string(rt::ltrim(text(v))); }

Value fieldOf(table::WorkArea* w, std::string_view name) {
  const int pos = w ? w->fieldPos(name) : 0;
  return pos > 0 ? w->fieldGet(pos) : Value();
}

void code(int n) {
  const std::string c = PR_V(n);
  PRINTCODES(c);
}

// The job the run opened, ended however the run leaves: the left margin and the output device
// come back and the printing window closes, also when a step fails on the way.
struct Job {
  bool grafic = false;
  bool open = false;
  int margin = 0;
  bool marginSaved = false;

  void closeWindow() {
    // Only a window that the run opened is closed: without one the caller's window stays.
    if (!var("oWin").isNil()) util::callIfExists("ABLAKZAR");
  }
  ~Job() {
    try {
      if (open) {
        if (grafic) RPRINTCLOSE();
        else util::callIfExists("SETDEVICES");
        closeWindow();
      }
    } catch (...) {
    }
    try {
      if (marginSaved) SETBALMARGO(Value(margin));
    } catch (...) {
    }
  }
};

// What one run keeps between its steps.
struct Run {
  int nFejArea = 0, nTetArea = 0, nAgtorArea = 0, nAgtor1Area = 0;
  Value second;  // handed to the page header
  Value nLap = Value(0);
  bool lSzamla = true, lForint = true, lTMegj = false;
  double nDevSzorzo = 0, nSorLap = 58, nFtOssz = 0, Ossz = 0;
  int nTetel = 0;
  std::string currency;  // the order's currency code, trimmed ("" for the home currency)
  VatGroups vat;

  void header() {
    table::workAreas().select(nFejArea);
    ESZ2FEJNYOM(nLap, second);
    table::workAreas().select(nFejArea);
  }
};

double kPos() { return var("K_POS").numberOr(0); }

void say(double r, double c, const std::string& s) { R_SAY(r, c, Value(s)); }

void itemLine(Run& run, table::WorkArea* t, double nNetto) {
  auto& areas = table::workAreas();
  table::WorkArea* art = areas.area(run.nAgtorArea);
  const double c = kPos();
  ++run.nTetel;
  say(row() + 1, c, rt::str(run.nTetel, 2));
  say(row(), c + 3, std::string(rt::alltrim(text(fieldOf(art, "ANEV")))));
  if (const double discount = fieldOf(t, "RTARENGEDM").numberOr(0); discount != 0) {
    R_SAY(row(), c + 57, fieldOf(t, "RTEGYSAR"));
    say(row(), col() + 1, std::string(discount > 0 ? "Áreng.:" : "Felár :") + rt::str(std::abs(discount), 3) + " %");
  }
  const Value vatText = fieldOf(art, "AAFA");
  const double rate = rt::val(text(vatText)).value;
  say(row() + 1, c + 3, ltrimmed(fieldOf(art, "ASZAM")));
  say(row(), c + 17, ltrimmed(fieldOf(art, "AITJ")));
  if (run.lForint) {
    if (!rt::isEmpty(vatText)) say(row(), c + 33, text(vatText));
    else say(row(), c + 32, "Mentes");
  }
  say(row(), c + 40, text(fieldOf(art, "AMEE")));
  R_SAY(row(), c + 46, fieldOf(t, "RTMENNY"));
  areas.select(run.nTetArea);
  R_SAY(row(), col() + 2, Value::number(prices::KEREK1AR()), Value("9999999.99"));
  areas.select(run.nTetArea);
  R_SAY(row(), col() + 2, Value::number(nNetto), Value("99999999.99"));
  if (run.lTMegj) {
    const std::string note = text(fieldOf(t, "TMEGJ"));
    for (const std::string& l : rt::memoLines(note, 79))
      if (!rt::alltrim(l).empty()) say(row() + 1, c + 3, l);
  }

  if (!run.lForint) run.nFtOssz += rt::val(prices::RFTSZAM(1, run.nDevSzorzo)).value;
  areas.select(run.nTetArea);
  run.vat.add(rate, nNetto);
}

// Net total, its rounding and the VAT rows of a home-currency pro-forma.
void netAndVat(Run& run) {
  const double c = kPos();
  if (row() > run.nSorLap - 13) run.header();
  say(row() + 2, c + 37, "Előszámla összege ÁFA nélkül:");
  tl::sayBold(row(), 68, rt::transform(Value::number(run.Ossz), kTotalPicture));
  const double rounded = rt::roundHalfAway(run.Ossz, prices::N_KEREK());
  if (rounded != run.Ossz) {
    say(row() + 1, c + 37, "Előszámla összege kerekítve :");
    run.Ossz = rounded;
    tl::sayBold(row(), 68, rt::transform(Value::number(run.Ossz), kTotalPicture));
  }
  if (run.vat.groups.empty()) return;
  tl::blankRow();
  run.vat.computeVat();
  if (run.vat.groups.size() > 1) {
    run.vat.sortByRate();
    for (const auto& g : run.vat.groups) {
      say(row() + 1, c + 42, rt::str(g.rate, 2) + " % " + "adóalap :");
      say(row(), c + 60, rt::transform(Value::number(run.vat.netOf(g)), kTotalPicture));
      if (run.vat.vatOf(g) > 0) {
        say(row() + 1, c + 42, "Forgalmi adó " + rt::str(g.rate, 2) + " % :");
        say(row(), c + 68, rt::transform(Value::number(run.vat.vatOf(g)), kTotalPicture));
      }
      run.Ossz = rt::money::add(run.Ossz, run.vat.vatOf(g));
    }
  } else {
    const auto& g = run.vat.groups.front();
    say(row() + 1, c + 40, "Ált. forgalmi adó (" + rt::str(g.rate, 2) + " %) :");
    say(row(), c + 67, rt::transform(Value::number(run.vat.vatOf(g)), kWidePicture));
    run.Ossz = rt::money::add(run.Ossz, run.vat.vatOf(g));
  }
}

// "Azaz " and the amount in words behind it, in bold.
void inWords(double amount, const std::string& currency) {
  say(row() + 2, kPos() + 3, "Azaz ");
  sales::ARSZOVEG(BETUVEL(amount, currency.empty() ? Value() : Value(currency)));
}

void grandTotal(Run& run) {
  const double c = kPos();
  say(row() + 2, c + 37, "Előszámla végösszege  " + (run.currency.empty() ? std::string(5, ' ') : "(" + run.currency + ")") + " :");
  tl::sayBold(row(), 67, rt::transform(Value::number(run.Ossz), kWidePicture));
  inWords(run.Ossz, run.currency);
  table::workAreas().select(run.nFejArea);
  if (run.lForint) return;
  say(row() + 2, c + 8,
      "( " + std::string(rt::alltrim(rt::transform(Value::number(run.nDevSzorzo), "999.99999"))) + " HUF/" + run.currency + " )");
  inWords(run.nFtOssz, "");
}

void notes(Run& run, table::WorkArea* h) {
  const std::string text = fieldOf(h, "RMEGJ").stringOr("");
  const std::vector<std::string> lines = rt::memoLines(text, 79);
  if (row() + static_cast<double>(lines.size()) > kNoteLimit) run.header();
  if (rt::alltrim(text).empty()) return;
  const double c = kPos();
  say(row() + 2, c, "Megjegyzés: ");
  for (const std::string& l : lines)
    if (!rt::alltrim(l).empty()) say(row() + 1, c, l);
}

void closingText(Run& run) {
  const double n = util::callIfExists("ESZLAZAR1", {Value(true)}).numberOr(0);
  table::workAreas().select(run.nFejArea);
  if (row() + n > kNoteLimit) run.header();
  util::callIfExists("ESZLAZAR1");
  table::workAreas().select(run.nFejArea);
}

// The article tables and the order lines, related by article code; false when the lines cannot
// be read (the table said why).
bool openTables(Run& run) {
  auto& areas = table::workAreas();
  sales::openArticleTables(run.nAgtorArea, run.nAgtor1Area);
  const Value lines = rt::publics::get("rendtet");
  if (!TableDesc::isDescriptor(lines) || !DBSELECT(lines, Value(false), Value(1))) return false;
  run.nTetArea = areas.current();
  table::WorkArea* t = areas.area(run.nTetArea);
  t->clearRelations();
  for (int a : {run.nAgtorArea, run.nAgtor1Area})
    if (a > 0) t->addRelation(a, "RTCIKKSZAM");
  run.lTMegj = t->fieldPos("TMEGJ") > 0;
  return true;
}

void endGraphic(Job& job) {
  RPAGECLOSE(Value::number(kPos()), Value(TO_852(sales::MARIR())), true);
  job.closeWindow();
  util::callIfExists("RPREVIEW", {Value(sales::TESZTPRN())});
  RPRINTCLOSE();
  job.open = false;
}

void endText(Job& job) {
  code(9);
  code(1);
  if (const double n = sales::MARSOR(); n > 50 && n < 70) say(n, kPos(), sales::MARIR());
  print::PrinterDevice::eject();
  util::callIfExists("SETDEVICES");
  job.closeWindow();
  job.open = false;
}

}  // namespace

void VatGroups::add(double rate, double lineNet) {
  auto it = std::find_if(groups.begin(), groups.end(), [rate](const Group& g) { return g.rate == rate; });
  if (it == groups.end()) {
    groups.push_back({rate, static_cast<int>(groups.size()) + 1});
    net.push_back(0);
    vat.push_back(0);
    it = groups.end() - 1;
  }
  double& sum = net[static_cast<size_t>(it->idx - 1)];
  sum = rt::money::add(sum, lineNet);
}

double VatGroups::netSum() const { return rt::money::sum(net); }

void VatGroups::computeVat() {
  for (const auto& g : groups) {
    const size_t i = static_cast<size_t>(g.idx - 1);
    vat[i] = rt::roundHalfAway(rt::money::percentOf(net[i], g.rate), 0);
  }
}

void VatGroups::sortByRate() {
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.rate < b.rate; });
}

void ESZ2NYOM(const Value&, const Value& second) {
  auto& areas = table::workAreas();
  Run run;
  run.second = second;
  run.nFejArea = areas.current();
  table::WorkArea* h = areas.currentArea();
  if (!h) return;
  const bool positionFile = !FILEPATH("PRSZAMLA.TXT").empty();

  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt"}) scope.declare(n);
  scope.declare("K_ROW", Value(6));
  scope.declare("K_POS", Value(6));
  run.lSzamla = util::callIfExists("LASTKEY").numberOr(0) != kF5;
  scope.declare("lSzamla", Value(run.lSzamla));

  Job job;
  job.grafic = var("SMGrafic").logicalOr(false);
  if (job.grafic) {
    job.margin = SETBALMARGO();
    job.marginSaved = true;
    SETBALMARGO(Value(0));
    job.open = true;
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ", {Value(true)}));
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    ZTEGMENTINIT(Value("12.Courier New"));
  } else {
    if (!util::logicalIfExists("PRINTTESZT", {}, false)) return;
    job.open = true;
    rt::assignVar("oWin", util::callIfExists("PRNTJELZ"));
    util::callIfExists("SETDEVICEP");
  }
  areas.select(run.nFejArea);

  if (positionFile) {
    const sales::PrintPosition at = sales::readPrintPosition("PRSZAMLA.TXT", Value(), Value());
    if (at.row > 0) rt::assignVar("K_ROW", Value::number(at.row));
    if (at.col > 0) rt::assignVar("K_POS", Value::number(at.col));
  }

  const Value orderNumber = fieldOf(h, "RRENDSZAM");
  // The exchange rate field; empty (0) for an order in the home currency.
  const Value rate = fieldOf(h, "RDEVSZORZ");
  run.nDevSzorzo = rate.numberOr(0);
  run.lForint = rt::isEmpty(rate);
  if (job.grafic) {
    run.nSorLap = G_SOR_LAP() - 2;
  } else {
    const double rows = var("SMSor_Lap").numberOr(0);
    run.nSorLap = (rows > 0 ? rows : 60) - 2;
  }
  run.currency = std::string(rt::alltrim(util::callIfExists("ESZFDEVNEM").stringOr("")));
  areas.select(run.nFejArea);

  if (!openTables(run)) return;  // the job is dropped, not printed
  table::WorkArea* t = areas.area(run.nTetArea);

  if (!t->seek(orderNumber, false) || !docstore::sameDocumentNumber(t->fieldGet("RTRENDSZAM"), orderNumber)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value("Hibás számla !"), Value("A számlatételek nem talalhatók !")});
  } else {
    run.header();
    areas.select(run.nTetArea);
    for (; !t->eof() && docstore::sameDocumentNumber(t->fieldGet("RTRENDSZAM"), orderNumber); t->skip(1)) {
      if (t->fieldGet("RTMENNY").numberOr(0) == 0) continue;
      const double nNetto = prices::NETAR();
      areas.select(run.nTetArea);
      if (row() > run.nSorLap) {
        run.header();
        areas.select(run.nTetArea);
      }
      itemLine(run, t, nNetto);
      areas.select(run.nTetArea);
    }
    say(row() + 1, kPos(), rt::replicate("─", 80));
    if (row() > run.nSorLap) run.header();
  }

  areas.select(run.nFejArea);
  run.Ossz = run.vat.netSum();
  if (run.lForint && run.lSzamla) netAndVat(run);
  if (run.lSzamla) grandTotal(run);
  areas.select(run.nFejArea);
  notes(run, h);
  if (run.lSzamla) closingText(run);
  areas.select(run.nFejArea);

  if (job.grafic) endGraphic(job);
  else endText(job);
  areas.select(run.nFejArea);
}

VAB_REGISTER(sales_proforma_layout2_body) {
  rt::registerFunction("ESZ2NYOM", [](rt::Args a) {
    ESZ2NYOM(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::proforma
