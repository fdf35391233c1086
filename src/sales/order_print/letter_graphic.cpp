#include "sales/order_print/letter_graphic.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "master/prices/stored_lines.h"
#include "platform/gui/controls.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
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
#include "print/pdf/pdf_output.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/amount_width.h"
#include "sales/helpers/variants.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letter_setup.h"
#include "sales/order_print/print_tables.h"
#include "sales/variants/captions.h"
#include "ui/browse/numpicture.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::sales::order_print {

using rt::Value;
using namespace letter_parts;

void roundNets(std::vector<VatEntry>& entries, double total) {
  if (entries.empty()) return;
  size_t most = 0;
  double mostDiff = -1, sum = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const double r = rt::roundHalfAway(entries[i].net, 0);
    const double d = std::fabs(r - entries[i].net);
    if (d > mostDiff + 1e-9) {
      mostDiff = d;
      most = i;
    }
    entries[i].net = r;
    sum += r;
  }
  const double diff = rt::roundHalfAway(total - sum, 2);
  if (diff != 0) entries[most].net = rt::roundHalfAway(entries[most].net + diff, 2);
}

namespace {

struct Run {
  bool offer = false;
  bool delivery = false;
  bool graphic = false;
  bool forint = true;
  std::string currency;
  std::string letter;
  int language = 1;
  double rows = 60;
  double left = 2;
  Value page = Value(0);
  int headerArea = 0;
  int itemArea = 0;
};

double K() { return varNumber("K_POS"); }
void at(double r, double c, const std::string& text) { say(r, K() + c, text); }

// The header routine of the graphic layout, with the header table selected.
void header(Run& run, bool withDelivery = false) {
  selectArea(run.headerArea);
  std::vector<Value> args{run.page, Value(run.language), Value(run.offer)};
  if (withDelivery) args.emplace_back(run.delivery);
  rt::callFunction("VIFEJNYOM", rt::Args(std::span<Value>(args)));
  run.page = args[0];
  selectArea(run.itemArea > 0 ? run.itemArea : run.headerArea);
}

std::string money(double v, const char* pic, int width, bool strip, bool hungarian) {
  return SZAMLENELL(Value(rt::transform(Value::number(v, 2), pic)), Value(width), strip ? Value(true) : Value(),
                    hungarian ? Value(true) : Value());
}

// A text between the condensed codes when it is wider than `room`.
void sayFitted(double r, double c, const std::string& text, size_t room) {
  if (rt::utf8Length(text) > room) {
    codes(3);
    at(r, c, text);
    codes(4);
  } else {
    at(r, c, text);
  }
}

void banner() {
  const std::string dir = rt::taskDataDir();
  const auto name = rt::findInDir(dir, "SZLAFEJL.BMP");
  if (!name) return;
  const std::string path = dir + "/" + *name;
  const double k = K(), top = varNumber("K_ROW");
  if (LPDF(currentPrintObject())) {
    NYOMTATBMPPDF(path, k, top + 0.5, k + 80, top + 7.5);
    return;
  }
  auto bmp = std::make_shared<gui::Bitmap>();
  std::vector<Value> args{Value(path)};
  if (!bmp->callMethod("LoadFile", rt::Args(std::span<Value>(args))).logicalOr(false)) return;
  if (auto p = currentRPrinter()) p->image(TR_X(k), TR_Y(top + 0.5), TR_X(k + 80), TR_Y(top + 7.5), bmp->image());
}

void lines(Run& run, const Value& number, std::vector<VatEntry>& vat, double& total) {
  const Value articles = rt::publics::get("agtor");
  int artArea = 0, tariffPos = 0;
  if (DBSELECT(articles, Value(false), Value(1))) {
    artArea = table::workAreas().current();
    tariffPos = table::workAreas().currentArea()->fieldPos("AVAMTARIFA");
  }
  if (!DBSELECT(rt::publics::get(printTables().items), Value(false), Value(1))) return;
  run.itemArea = table::workAreas().current();
  table::WorkArea* t = table::workAreas().currentArea();
  t->clearRelations();
  if (artArea > 0) t->addRelation(artArea, "RTCIKKSZAM");
  table::WorkArea* a = table::workAreas().area(artArea);
  const int remarkPos = t->fieldPos("RTMEGJ");
  const size_t posWidth = static_cast<size_t>(std::max(1, t->fieldDef(2).len));
  const size_t articleRoom = 15 > posWidth + 1 ? 15 - posWidth - 1 : 0;
  const table::FieldDef discField = t->fieldDef(6);
  const std::string discLayout = discField.dec > 0
                                     ? std::string(static_cast<size_t>(discField.len - discField.dec - 1), '9') + "." +
                                           std::string(static_cast<size_t>(discField.dec), '9')
                                     : std::string(static_cast<size_t>(discField.len), '9');
  const std::string discPic = browse::B_P_GEN(discLayout);
  const Value units = rt::publics::get("meegys");

  if (!t->seek(number)) return;
  int position = 0;
  for (; !t->eof() && sameCode(t->fieldGet(1), number); t->skip()) {
    if (t->deleted() || t->fieldGet(4).numberOr(0) == 0) continue;
    const uint32_t rec = t->recNo();
    const double net = prices::NET1AR();
    const std::string itemRemark = remarkPos > 0 ? trimmed(t->fieldGet(remarkPos)) : std::string();
    const double remarkRows = remarkPos > 0 && !itemRemark.empty() ? static_cast<double>(rt::mlCount(itemRemark)) : 0;
    if (row() >= run.rows - 3 - remarkRows) {
      header(run);
      t->goTo(rec);
    }
    const bool inArticles = a && !a->eof();
    const Value articleCode = t->fieldGet(3);
    const std::string unit = IDKODNEV(units, Value(run.language), inArticles ? a->fieldGet(3) : Value(""));
    std::string articleText = trimmed(articleCode);
    if (rt::utf8Length(articleText) < articleRoom) articleText = rt::padr(articleText, articleRoom);
    std::string tariff = inArticles ? trimmed(a->fieldGet(5)) : std::string();
    if (inArticles && tariffPos > 0 && !trimmed(a->fieldGet(tariffPos)).empty()) tariff = trimmed(a->fieldGet(tariffPos));

    ++position;
    const double r1 = row() + 1;
    at(r1, 0, rt::str(position, static_cast<int>(posWidth)));
    at(r1, static_cast<double>(posWidth) + 1, IDKODNEV(articles, Value(run.letter), articleCode));
    selectArea(run.itemArea);
    t->goTo(rec);

    const double discount = t->fieldGet(6).numberOr(0);
    if (discount != 0) {
      codes(9);
      const std::string list = money(t->fieldGet(5).numberOr(0), "999999999.99", 8, run.forint, false);
      const size_t k = list.find_first_not_of(' ') == std::string::npos ? list.size() : list.find_first_not_of(' ');
      const double c = 38 + static_cast<double>(k);
      const double r = col() >= K() + c ? row() + 1 : row();
      at(r, c, trimmed(list) + " ");
      const std::string pct = rt::transform(Value::number(std::fabs(discount), discField.dec), discPic);
      say(row(), col() + 1, std::string(discount > 0 ? "Áreng.:" : "Felár :") + pct + (rt::utf8Length(discPic) <= 3 ? " %" : "%"));
      codes(10);
    }

    const std::string vatCode = run.forint ? (inArticles ? a->fieldGet(6).stringOr("") : std::string()) : std::string(" 0");
    const double rate = rt::val(vatCode).value;
    const double vatAmount = rt::roundHalfAway(rt::money::percentOf(net, rate), 0);
    const double r2 = row() + 1;
    sayFitted(r2, static_cast<double>(posWidth) + 1, articleText, articleRoom);
    sayFitted(r2, 16, tariff, 6);
    at(r2, 23, std::string(rt::substr(unit, 1, 4)));
    at(r2, 28, SZAMLENELL(Value(rt::str(t->fieldGet(4).numberOr(0), 12, 2)), Value(9)));
    at(r2, 37, money(prices::KEREK1AR(), "999999999.99", 9, run.forint, false));
    at(r2, 46, money(net, "999999999.99", 12, false, true));
    at(r2, 60, vatCode);
    at(r2, 63, money(vatAmount, "999999999.99", 12, true, false));
    at(r2, 75, money(net + vatAmount, "9999999999.99", 13, false, true));
    if (!itemRemark.empty())
      for (const std::string& line : rt::memoLines(itemRemark))
        if (!trimmed(line).empty()) at(row() + 1, static_cast<double>(posWidth) + 1, trimmed(line));

    auto it = std::find_if(vat.begin(), vat.end(), [&](const VatEntry& e) { return e.code == vatCode; });
    if (it == vat.end()) it = vat.insert(vat.end(), VatEntry{vatCode, rate, 0, 0});
    it->net += net;
    total += net;
    selectArea(run.itemArea);
    t->goTo(rec);
  }
}

void totals(Run& run, table::WorkArea& h, std::vector<VatEntry>& vat, double total) {
  if (run.graphic) {
    const double r = row() + 1;
    RVONAL(Value(1), 88, r, Value::number(K()));
    R_P_ROW(Value::number(r));
  } else {
    at(row() + 1, 0, rt::replicate("─", 88));
  }
  double ossz = total;
  selectArea(run.headerArea);
  const std::string remark = h.fieldGet(13).stringOr("");
  const double r = trimmed(remark).empty() ? 0 : std::min<double>(20, static_cast<double>(rt::mlCount(trimmed(remark))));
  if (row() >= run.rows - 2 - r) header(run);
  selectArea(run.headerArea);
  auto amount = [](double v) { return money(v, "999,999,999.99", 11, true, true); };
  double vatTotal = 0;
  if (run.forint) {
    roundNets(vat, total);
    say(row() + 1, 0, " ");
    for (VatEntry& e : vat) e.vat = rt::roundHalfAway(rt::money::percentOf(e.net, e.rate), 0);
    std::stable_sort(vat.begin(), vat.end(), [](const VatEntry& a, const VatEntry& b) { return a.code < b.code; });
    for (const VatEntry& e : vat) {
      const double rr = row() + 1;
      at(rr, 30, trimmed(e.code).empty() ? std::string("Adómentes:") : e.code + " % ÁFA :");
      at(rr, 47, amount(e.net));
      at(rr, 64, amount(e.vat));
      at(rr, 77, amount(e.net + e.vat));
      vatTotal += e.vat;
      ossz += e.vat;
    }
  } else {
    codes(5);
    const double rr = row() + 2;
    at(rr, 30, IDSTR(8, run.language));
    at(rr, 47, amount(ossz));
    at(rr, 64, amount(vatTotal));
    at(rr, 77, amount(ossz));
    codes(6);
  }
  codes(5);
  std::string caption = run.language == 1 ? std::string("Végösszeg :") : IDSTR(9, run.language);
  if (run.language != 1 && !run.currency.empty()) caption = rt::strtran(caption, ":", run.currency + " :");
  const double rr = row() + 2;
  at(rr, 30, caption);
  at(rr, 77, amount(ossz));
  codes(6);
}

void closing(Run& run, table::WorkArea& h) {
  const int entryArea = table::workAreas().current();
  const std::string remark = h.fieldGet(13).stringOr("");
  const std::string codesText = h.fieldGet(12).stringOr("");
  const std::vector<TermsCode> terms = termsCodes(codesText, 79, entryArea);
  double termLines = 0;
  for (const TermsCode& t : terms) termLines += 1 + (t.found ? static_cast<double>(t.lines.size()) : 0);
  const double m = trimmed(remark).empty() ? 0 : static_cast<double>(rt::mlCount(remark));
  const double closingLines = rt::callFunction("RENDVEG", {Value(1)}).numberOr(0);
  selectArea(entryArea);
  if (row() + (m < 20 ? m + 1 : 0) + 1 + closingLines + 1 + termLines > run.rows) header(run);
  selectArea(entryArea);
  if (!trimmed(remark).empty()) {
    at(row() + 1, 0, "");
    for (const std::string& line : rt::memoLines(remark, 88)) {
      at(row() + 1, 0, trimmed(line));
      if (row() >= run.rows - 3) header(run, true);
      selectArea(entryArea);
    }
  }
  for (const TermsCode& t : termsCodes(codesText, 100, entryArea)) {
    at(row() + 1, 0, "");
    for (const std::string& line : t.lines) at(row() + 1, 0, line);
  }
  selectArea(entryArea);
  const std::string town = rt::callFunction("FELHSZEKH").stringOr("");
  at(row() + 2, 0, town + "," + rt::callFunction("MDY", {Value(rt::clock::today())}).stringOr(""));
  selectArea(entryArea);
  rt::callFunction("RENDVEG");
  selectArea(entryArea);
}

}  // namespace

void LEVELP1(const Value& number, const Value& offerArg, const Value& deliveryArg) {
  Run run;
  const Value rowsSetting = util::varValue("SMSor_Lap");
  run.rows = rt::isEmpty(rowsSetting) ? 60 : rowsSetting.numberOr(60);
  run.offer = offerArg.logicalOr(false);
  run.delivery = !rt::isEmpty(deliveryArg);
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "lPrinter"}) scope.declare(n);
  Value& cVezer = scope.declare("cVezer", Value(""));
  scope.declare("lSzallito", Value(run.delivery));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(2));
  usePrintTables(run.offer);
  AreaKeeper keep;
  const Value headerDesc = rt::publics::get(printTables().header);
  if (!TableDesc::isDescriptor(headerDesc)) return;
  run.headerArea = table::workAreas().areaOf(TableDesc(headerDesc).alias());
  if (run.headerArea <= 0) return;
  selectArea(run.headerArea);
  table::WorkArea* h = table::workAreas().area(run.headerArea);
  // Called on another record of the header table, the order is sought first.
  if (h->eof() || !sameCode(h->fieldGet(2), number)) {
    if (!h->seek(number)) return;
  }

  const LetterSetup setup = readLetterSetup("PRRENDAJ.TXT");
  rt::assignVar("lPrinter", Value(setup.lPrinter));
  rt::callFunction("SETRVPRSOR");
  cVezer = Value(setup.control);
  selectArea(run.headerArea);

  run.currency = trimmed(h->fieldGet(15));
  run.forint = rt::isEmpty(h->fieldGet(16));
  if (!run.forint && (VANFILE("IDNYSZLA.TXT") || firmBegins("SULAVA"))) {
    std::string answer = rt::upper(rt::callFunction("NYELVVAL").stringOr("M"));
    if (answer.empty()) answer = std::string("M");
    run.letter = answer;
    if (answer != "M") run.language = NYELVPOS(answer);
    selectArea(run.headerArea);
  }

  run.graphic = graphicPrint();
  LetterRun print(setup, run.graphic);
  if (!print.started()) return;
  codes(4);
  codes(2);
  rt::callFunction("PRSETBAZISNEXT");
  codes(5);
  if (run.graphic) banner();
  header(run);
  if (run.graphic) {
    run.rows = G_SOR_LAP() - 2;
    const std::string dir = rt::taskDataDir();
    if (const auto name = rt::findInDir(dir, "SORCSOKK.TXT")) {
      std::string text;
      if (rt::readFile(dir + "/" + *name, text)) run.rows -= rt::val(trimmed(text)).value;
    }
  }

  std::vector<VatEntry> vat;
  double total = 0;
  const Value items = rt::publics::get(printTables().items);
  bool any = false;
  if (TableDesc::isDescriptor(items) && DBSELECT(items, Value(false), Value(1))) {
    table::WorkArea* t = table::workAreas().currentArea();
    any = t->seek(number);
  }
  if (any) {
    lines(run, number, vat, total);
    totals(run, *h, vat, total);
    selectArea(run.headerArea);
    closing(run, *h);
  }
  // The relation to the articles was the letter's own.
  if (table::WorkArea* t = run.itemArea > 0 ? table::workAreas().area(run.itemArea) : nullptr) t->clearRelations();
  print.finish("RPRINTSET");
  closeTable("orszag");
  closeTable("szerzkod");
}

VAB_REGISTER(sales_order_letter_graphic) {
  rt::registerFunction("LEVELP1", [](rt::Args a) {
    LEVELP1(a[1], a[2], a[3]);
    return Value();
  }, 1, 3);
}

}  // namespace vab::sales::order_print
