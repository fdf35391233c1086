#include "sales/order_print/cost_estimate.h"

#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/gui/events.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/document_numbers.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/cost_items.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letter_setup.h"
#include "sales/order_print/print_tables.h"
#include "util/byname.h"

namespace vab::sales::order_print {

using rt::Value;
using namespace letter_parts;

namespace {

constexpr double kWidth = 75;
constexpr size_t kMemoWidth = 75;

struct Estimate {
  bool offer = false;
  bool lwc = false;
  bool delivery = false;  // lSzallito
  bool lPrinter = true;
  double left = 4, right = 41;
  double rowsPerPage = 60;
  int headerArea = 0;
  Value page = Value(0);
  Value site;
  Value options;
};

std::string kindWord(const Estimate& e, const char* offer, const char* order) { return e.offer ? offer : order; }

// The remark wrapped at 75 columns, one trimmed line a row; a line reaching the last rows of the
// page calls the letterhead again with the page counter as it stands.
void remark(Estimate& e, table::WorkArea& h) {
  const std::string text = h.fieldGet(13).stringOr("");
  if (trimmed(text).empty()) return;
  for (const std::string& line : rt::memoLines(text, kMemoWidth)) {
    say(row() + 1, e.left, trimmed(line));
    if (row() >= e.rowsPerPage - 3) {
      rt::callFunction("CEGFEJLEC", {Value::number(e.left), e.site, e.page, Value()});
      selectArea(e.headerArea);
    }
  }
}

// The place of the estimate: the site address from its sixth character, cut before its first
// blank, or before a comma that comes earlier; an address without a blank is taken whole.
std::string place(const Value& site) {
  std::string addr = codeText(rt::publics::get("tphely"), site, 4);
  addr = rt::utf8Length(addr) > 5 ? rt::substr(addr, 6) : std::string();
  addr = std::string(rt::rtrim(addr));
  if (const size_t blank = addr.find(' '); blank != std::string::npos) {
    const size_t comma = addr.find(',');
    addr.erase(comma < blank ? comma : blank);
  }
  return addr.empty() ? addr : addr + ", ";
}

void title(const Estimate& e) {
  const double r = row() + 3;
  if (e.lPrinter && e.delivery) {
    const std::string big = PR_V(14) + "\x1b" "w\x01" "\x1b" "W\x01" "Szállítólevél" "\x1b" "W" + std::string(1, '\0') + "\x1b" "w" +
                            std::string(1, '\0') + PR_V(15);
    say(r, e.left + (kWidth - 30) / 2, big);
  } else if (e.lPrinter) {
    const std::string text = kindWord(e, "Költségvetési ajánlat", "Költségvetés");
    say(r, e.left + (kWidth - static_cast<double>(rt::utf8Length(text))) / 2, text);
  } else if (e.offer) {
    say(r, e.left + (kWidth - 17) / 2, "A j á n l a t");
  } else {
    say(r, e.left + (kWidth - 44) / 2, "R e n d e l é s  -  v i s s z a i g a z o l á s");
  }
}

void addressee(Estimate& e, table::WorkArea& h) {
  const Value partner = rt::publics::get("partner");
  const Value payer = h.fieldGet(7), customer = h.fieldGet(6);
  const std::string name = codeText(partner, payer, 2);
  const std::vector<std::string> lines = addressLines(codeText(partner, payer, 6), 25);
  const bool other = !sameCode(payer, customer);
  std::string toName, toAddress;
  if (other) {
    const std::vector<std::string> to = addressLines(codeText(partner, customer, 6), 25);
    auto at = [&to](size_t i) { return i < to.size() ? std::string(rt::rtrim(to[i])) : std::string(); };
    toName = "Száll. cím : " + codeText(partner, customer, 2);
    toAddress = at(1) + " " + at(0) + ", " + at(2);
  }
  const bool phone = e.lwc || VANFILE("VEVTELSZ.TXT");
  const std::string phoneText = phone ? codeText(partner, customer, 8) : std::string();
  selectArea(e.headerArea);

  title(e);
  say(row() + 3, e.left, kindWord(e, "Ajánlatkérő:", "Megrendelő :"));
  sayBetween(row(), col() + 1, name, 5, 6);
  say(row(), col() + 2, "( " + trimmed(Value(rt::str(customer.numberOr(0), 5))) + " )");
  for (size_t i = 0; i < 3; ++i) say(row() + 1, e.left + 13, i < lines.size() ? lines[i] : std::string());
  if (phone) say(row() + 1, e.left + 13, phoneText);
  if (other) {
    say(row() + 1, e.left, toName);
    say(row() + 1, e.left + 13, toAddress);
  }
}

void references(Estimate& e, table::WorkArea& h) {
  const Value dateField = h.fieldGet(3);
  const std::string ordered = rt::isEmpty(dateField) || !dateField.isDate() ? std::string() : rt::dtoc(dateField.asDate());
  const std::string today = rt::dtoc(rt::clock::today());
  const std::string number = kindWord(e, "A", "B") + rt::transform(h.fieldGet(2), SZLA_PIC());
  const std::string theirRef = trimmed(h.fieldGet(5)), theirClerk = trimmed(h.fieldGet(4));
  const Value sites = rt::publics::get("tphely");
  const std::string ourClerk = codeText(sites, e.site, 9), ourPhone = codeText(sites, e.site, 6);
  selectArea(e.headerArea);
  const std::string ours = e.delivery ? "Szállító" : kindWord(e, "Ajánlat", "Visszaigazolás");
  const std::string theirs = kindWord(e, "Ajánlatkérésük", "Megrendelésük");
  say(row() + 2, e.left, theirs + " száma : " + theirRef);
  say(row(), e.right, ours + " száma : ");
  sayBetween(row(), col(), number, 5, 6);
  say(row() + 1, e.left, theirs + " kelte : " + ordered);
  say(row(), e.right, ours + " kelte : " + today);
  say(row() + 1, e.left, "Ügyintézőjük : " + theirClerk);
  say(row(), e.right, "Ügyintézőnk : " + ourClerk);
  say(row() + 1, e.right, "Tel/Fax: " + ourPhone);
}

// Parity, shipping and payment mode and, without LW_C, the deadline.
void terms(Estimate& e, table::WorkArea& h) {
  double r = row() + 1;
  if (e.delivery) return;
  const std::string asked = kindWord(e, "Kért s", "S");
  if (const std::string parity = trimmed(h.fieldGet(10)); !parity.empty()) say(++r, e.left, "Átvétel helye : " + parity);
  const std::string mode = codeText(rt::publics::get("szallmod"), h.fieldGet(11), 2);
  const std::string pay = codeText(rt::publics::get("fizmod"), h.fieldGet(9), 3);
  selectArea(e.headerArea);
  say(++r, e.left, asked + "zállítási mód: " + mode);
  say(++r, e.left, "Fizetési mód  : " + pay);
  if (!e.lwc) {
    const Value deadline = h.fieldGet(8);
    if (deadline.isDate()) {
      const std::string words = rt::callFunction("MDY", {deadline}).stringOr("");
      selectArea(e.headerArea);
      say(++r, e.left, asked + "zállítási határidő: " + words);
    } else {
      say(++r, e.left, "Száll.határidő: " + trimmed(deadline));
    }
  }
}

void printEstimate(Estimate& e, table::WorkArea& h) {
  e.site = h.fieldGet(1);
  rt::callFunction("CEGFEJLEC", {Value::number(e.left), e.site, e.page, Value()});
  selectArea(e.headerArea);
  addressee(e, h);
  references(e, h);

  KTGVNYOM(h.fieldGet(2), Value(e.offer), e.page, e.options);
  selectArea(e.headerArea);

  if (e.lwc) remark(e, h);
  terms(e, h);
  selectArea(e.headerArea);
  if (!e.lwc) remark(e, h);
  selectArea(e.headerArea);

  const std::string where = place(e.site);
  const std::string when = rt::callFunction("MDY", {Value(rt::clock::today())}).stringOr("");
  selectArea(e.headerArea);
  say(row() + 2, e.left, where + when);
  rt::callFunction("RENDVEG");
  selectArea(e.headerArea);
}

}  // namespace

void KTGVPRN(const Value& number, const Value& offerArg) {
  Estimate e;
  e.offer = offerArg.logicalOr(false);
  e.lwc = variantOn("LW_C");
  // A browse hands over F4 in the GUI coding, a key block in the older one.
  e.delivery = gui::key::guiToClassic(static_cast<int>(rt::callFunction("LASTKEY").numberOr(0))) == gui::key::classic::fn(4);
  const Value rowsSetting = util::varValue("SMSor_Lap");

  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "lPrinter"}) scope.declare(n);
  Value& cVezer = scope.declare("cVezer", Value(""));
  scope.declare("lSzallito", Value(e.delivery));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(4));
  AreaKeeper keep;
  e.rowsPerPage = rt::isEmpty(rowsSetting) ? 60 : rowsSetting.numberOr(60);

  const char* const questions[] = {"Költséghelyenként rendeztett", "Felhasznált elemek részletesen",
                                   "Költséghelyenkénti részösszegekkel"};
  std::vector<Value> prompts, letters, defaults;
  for (const char* q : questions) {
    prompts.emplace_back(q);
    letters.emplace_back("IN");
    defaults.emplace_back("N");
  }
  e.options = rt::callFunction("MMESSAGEBOX", {Value::array(prompts), Value::array(prompts), Value::array(letters),
                                               Value::array(defaults), Value(), Value("Paraméter megadás")});
  if (!e.options.isArray() || e.options.asArray()->items.empty()) return;
  selectArea(keep.area());

  // The print file is read once the options are given: Esc evaluates nothing of it.
  const LetterSetup setup = readLetterSetup("PRRENDAJ.TXT");
  e.lPrinter = setup.lPrinter;
  const LetterEdges edges = takeLetterSetup(setup, e.offer, cVezer);
  e.left = edges.left;
  e.right = edges.right;

  // The header before any output: a number that is not there opens no print job.
  e.headerArea = keep.area();
  table::WorkArea* h = table::workAreas().area(e.headerArea);
  if (h && h->order() != 1) h->setOrder(1);  // the number's order; the caller's comes back
  if (!h || !h->seek(number) || h->deleted()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen rendelésszám !")});
  } else {
    const bool graphic = graphicPrint();
    LetterRun run(setup, graphic, graphic ? std::string() : rt::callFunction("PR_VI", {Value(1)}).stringOr(""));
    if (run.started()) {
      PRINTCODES(PR_V(2));
      if (graphic) e.rowsPerPage = G_SOR_LAP() - 4;
      selectArea(e.headerArea);
      printEstimate(e, *h);
      run.finish("RPRINTSET");
    }
  }
  closeTable("orszag");
  closeTable("szerzkod");
}

VAB_REGISTER(sales_cost_estimate) {
  rt::registerFunction("KTGVPRN", [](rt::Args a) {
    KTGVPRN(a[1], a[2]);
    return Value();
  }, 1, 2);
}

}  // namespace vab::sales::order_print
