#include "sales/order_print/letter.h"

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
#include "platform/rt/task.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/document_numbers.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/letter_graphic.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letter_setup.h"
#include "sales/order_print/print_tables.h"
#include "sales/variants/captions.h"
#include "util/byname.h"

namespace vab::sales::order_print {

using rt::Value;
using namespace letter_parts;

namespace {

constexpr size_t kMemoWidth = 75;

// The values one letter works with.
struct Letter {
  bool offer = false;
  bool lwc = false;
  bool delivery = false;  // lSzallito
  bool lPrinter = true;
  double left = 4, right = 41;
  double rowsPerPage = 60;
  int headerArea = 0;
  std::string letter;  // the language letter chosen, "" when none was asked
  int language = 1;
  Value page = Value(0);
  Value site;

  // Starts the next page with its letterhead, as the item print does.
  void nextPage() {
    page = Value::number(page.numberOr(0) + 1);
    rt::callFunction("CEGFEJLEC", {Value::number(left), site, page, Value(letter)});
  }
};

// The remark wrapped at 75 columns, one trimmed line a row, a new page with the letterhead when a
// line reaches the last rows.
void remark(Letter& l, table::WorkArea& h) {
  const std::string text = h.fieldGet(13).stringOr("");
  if (trimmed(text).empty()) return;
  for (const std::string& line : rt::memoLines(text, kMemoWidth)) {
    say(row() + 1, l.left, trimmed(line));
    if (row() >= l.rowsPerPage - 3) l.nextPage();
  }
}

// The terms block: parity, delivery and payment mode, deadline, the terms-and-conditions texts.
void terms(Letter& l, table::WorkArea& h) {
  double r = row() + 1;
  const bool hu = l.language == 1;
  if (const std::string parity = trimmed(h.fieldGet(10)); !parity.empty())
    say(++r, l.left, std::string(hu ? "Átvétel helye : " : "Parität : ") + parity);
  const std::string mode = codeText(rt::publics::get("szallmod"), h.fieldGet(11), 2);
  say(++r, l.left, (hu ? std::string(l.offer ? "Kért s" : "S") + "zállítási mód: " : std::string("Art der Lieferung: ")) + mode);
  if (hu) {
    say(++r, l.left, "Fizetési mód  : " + codeText(rt::publics::get("fizmod"), h.fieldGet(9), 3));
  } else {
    say(++r, l.left, "Zahlungsweise : " + trimmed(Value(IDKODNEV(rt::publics::get("fizmod"), Value(l.language), h.fieldGet(9)))));
  }
  selectArea(l.headerArea);
  if (!l.lwc) {
    const Value deadline = h.fieldGet(8);
    if (deadline.isDate()) {
      say(++r, l.left, std::string(l.offer ? "Kért s" : "S") + "zállítási határidő: " + rt::callFunction("MDY", {deadline}).stringOr(""));
    } else {
      say(++r, l.left, "Száll.határidő: " + trimmed(deadline));
    }
  }
  ++r;
  for (const std::string& line : termsTexts(h.fieldGet(12).stringOr(""), kMemoWidth, l.headerArea)) say(++r, l.left, line);
}

// The place of the letter: the site address from its sixth character, cut before its first
// blank or comma.
std::string place(const Value& site) {
  std::string addr = codeText(rt::publics::get("tphely"), site, 4);
  addr = rt::utf8Length(addr) > 5 ? rt::substr(addr, 6) : std::string();
  const size_t cut = addr.find_first_of(" ,");
  if (cut != std::string::npos) addr.erase(cut);
  return addr.empty() ? addr : addr + ", ";
}

void addressee(Letter& l, table::WorkArea& h) {
  const Value partner = rt::publics::get("partner");
  const Value payer = h.fieldGet(7), customer = h.fieldGet(6);
  const std::string name = codeText(partner, payer, 2);
  const std::vector<std::string> lines = addressLines(codeText(partner, payer, 6), 25);
  selectArea(l.headerArea);
  say(row() + 2, l.left, IDSTR(l.offer ? 15 : 14, l.language) + ":");
  sayBetween(row(), col() + 1, name, 5, 6);
  say(row(), col() + 2, "( " + trimmed(Value(rt::str(customer.numberOr(0), 5))) + " )");
  for (int i = 0; i < 3; ++i) say(row() + 1, l.left + 13, i < static_cast<int>(lines.size()) ? lines[i] : std::string());
  if (l.lwc || VANFILE("VEVTELSZ.TXT")) say(row() + 1, l.left + 13, codeText(partner, customer, 8));
  if (!sameCode(payer, customer)) {
    const std::vector<std::string> to = addressLines(codeText(partner, customer, 6), 25);
    auto at = [&to](size_t i) { return i < to.size() ? std::string(rt::rtrim(to[i])) : std::string(); };
    say(row() + 1, l.left, "Száll. cím : " + codeText(partner, customer, 2));
    say(row() + 1, l.left + 13, at(1) + " " + at(0) + ", " + at(2));
  }
  selectArea(l.headerArea);
}

void references(Letter& l, table::WorkArea& h, const std::string& docWord) {
  if (l.language == 4) return;
  const Value dateField = h.fieldGet(3);
  const std::string ordered = rt::isEmpty(dateField) || !dateField.isDate() ? std::string() : rt::dtoc(dateField.asDate());
  const std::string today = rt::dtoc(rt::clock::today());
  const std::string number = std::string(l.offer ? "A" : "B") + rt::transform(h.fieldGet(2), SZLA_PIC());
  const std::string theirRef = trimmed(h.fieldGet(5)), theirClerk = trimmed(h.fieldGet(4));
  const Value sites = rt::publics::get("tphely");
  const std::string ourClerk = codeText(sites, l.site, 9), ourPhone = codeText(sites, l.site, 6);
  selectArea(l.headerArea);
  auto block = [&](const std::string& refLabel, const std::string& numLabel, const std::string& dateLabel,
                   const std::string& ourDateLabel, const std::string& theirClerkLabel, const std::string& ourClerkLabel) {
    say(row() + 2, l.left, refLabel + theirRef);
    say(row(), l.right, numLabel);
    sayBetween(row(), col(), number, 5, 6);
    say(row() + 1, l.left, dateLabel + ordered);
    say(row(), l.right, ourDateLabel + today);
    say(row() + 1, l.left, theirClerkLabel + theirClerk);
    say(row(), l.right, ourClerkLabel + ourClerk);
    say(row() + 1, l.right, "Tel/Fax: " + ourPhone);
  };
  if (l.language == 1) {
    const std::string cw = l.offer ? "Ajánlatkérésük" : "Megrendelésük";
    block(cw + " száma : ", docWord + " száma : ", cw + " kelte : ", docWord + " kelte : ", "Ügyintézőjük : ", "Ügyintézőnk : ");
  } else if (l.language == 2) {
    const std::string dw = l.offer ? "Angebot" : "Auftragsbestätigung";
    block("Ihre Anfragenr. : ", dw + " Nr : ", "vom : ", dw + "sdatum : ", "Ihr Sachbearbeiter : ", "Unser Sachbearbeiter : ");
  } else {
    const std::string dw = l.offer ? "offer" : "confirmation of order";
    block("Number of your inquiry : ", "Number of the " + dw + " : ", "Date of your inquiry : ", "Date of the " + dw + " : ",
          "Your contact person : ", "Our contact person : ");
  }
}

void caption(const Letter& l) {
  static const char* const kOffer[] = {"Ajánlat", "Angebot", "Offer", ""};
  static const char* const kOrder[] = {"Rendelés-visszaigazolás", "Auftragsbestätigung", "Confirmation of order", ""};
  const std::string text = (l.offer ? kOffer : kOrder)[l.language - 1];
  const double top = varNumber("K_ROW");
  if (l.lPrinter && l.delivery) {
    const std::string big = PR_V(14) + "\x1b" "w\x01" "\x1b" "W\x01" "Szállítólevél" "\x1b" "W" + std::string(1, '\0') + "\x1b" "w" +
                            std::string(1, '\0') + PR_V(15);
    sayBetween(top, l.left, big, 5, 6);
  } else if (l.lPrinter) {
    sayBetween(top, l.left, text, 5, 6);
  } else {
    sayBetween(top, l.left + (75 - static_cast<double>(rt::utf8Length(text))) / 2, text, 5, 6);
  }
}

void printLetter(Letter& l, table::WorkArea& h) {
  // Language: asked only for an order in a foreign currency.
  if (!rt::isEmpty(h.fieldGet(16))) {
    l.letter = rt::upper(rt::callFunction("NYELVVAL").stringOr("M"));
    if (l.letter.empty()) l.letter = std::string("M");
    if (l.letter != "M") l.language = NYELVPOS(l.letter);
    selectArea(l.headerArea);
  }
  caption(l);
  std::string docWord;
  if (l.delivery) docWord = "Szállító";
  else if (l.language == 1) docWord = l.offer ? "Ajánlat" : "Visszaigazolás";
  else docWord = IDSTR(l.offer ? 13 : 12, l.language);

  l.site = h.fieldGet(1);
  // Page 0: the sheet the caption stands on is the first one, and the letterhead shares it.
  rt::callFunction("CEGFEJLEC", {Value::number(l.left), l.site, Value(0), Value(l.letter)});
  selectArea(l.headerArea);
  addressee(l, h);
  references(l, h, docWord);

  std::vector<Value> args{h.fieldGet(2), Value(l.offer), l.page, Value(l.language)};
  rt::callFunction("RNYOM", rt::Args(std::span<Value>(args)));
  l.page = args[2];
  selectArea(l.headerArea);

  if (l.lwc) remark(l, h);
  if (!l.delivery) terms(l, h);
  selectArea(l.headerArea);
  if (!l.lwc) remark(l, h);
  selectArea(l.headerArea);

  const Value today(rt::clock::today());
  const std::string when = l.language == 1 ? rt::callFunction("MDY", {today}).stringOr("")
                                           : rt::callFunction("MDYN", {today, Value(false)}).stringOr("");
  say(row() + 2, l.left, place(l.site) + when);
  selectArea(l.headerArea);
  rt::callFunction("RENDVEG", {Value(), Value(), Value(l.language)});
  selectArea(l.headerArea);
}

}  // namespace

void LEVELP(const Value& number, const Value& offerArg) {
  const bool lwc = variantOn("LW_C");
  const bool sulava = util::logicalIfExists("LSULAVA", {}, false);
  const Value rowsSetting = util::varValue("SMSor_Lap");
  if (sulava) {
    LEVELP1(number, offerArg, Value(false));
    return;
  }
  Letter l;
  l.offer = offerArg.logicalOr(false);
  l.lwc = lwc;
  // A browse hands over F4 in the GUI coding, a key block in the older one.
  l.delivery = gui::key::guiToClassic(static_cast<int>(rt::callFunction("LASTKEY").numberOr(0))) == gui::key::classic::fn(4);

  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "lPrinter"}) scope.declare(n);
  Value& cVezer = scope.declare("cVezer", Value(""));
  scope.declare("lSzallito", Value(l.delivery));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(4));
  AreaKeeper keep;
  l.rowsPerPage = rt::isEmpty(rowsSetting) ? 60 : rowsSetting.numberOr(60);

  const LetterSetup setup = readLetterSetup("PRRENDAJ.TXT");
  l.lPrinter = setup.lPrinter;
  const LetterEdges edges = takeLetterSetup(setup, l.offer, cVezer);
  l.left = edges.left;
  l.right = edges.right;

  const bool graphic = graphicPrint();
  LetterRun run(setup, graphic, graphic ? std::string() : rt::callFunction("PR_VI", {Value(1)}).stringOr(""));
  if (!run.started()) return;
  if (graphic) l.rowsPerPage = G_SOR_LAP() - 4;

  l.headerArea = keep.area();
  table::WorkArea* h = table::workAreas().area(l.headerArea);
  if (h && h->order() != 1) h->setOrder(1);  // the order number's order; the caller's comes back
  const bool found = h && h->seek(number) && !h->deleted();
  if (!found) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen rendelésszám !")});
    run.discard();
  } else {
    printLetter(l, *h);
    run.finish();
  }
  closeTable("szerzkod");
}

VAB_REGISTER(sales_order_letter) {
  rt::registerFunction("LEVELP", [](rt::Args a) {
    LEVELP(a[1], a[2]);
    return Value();
  }, 1, 2);
}

}  // namespace vab::sales::order_print
