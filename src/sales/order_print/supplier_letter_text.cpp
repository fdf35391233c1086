#include "sales/order_print/supplier_letter_text.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/invoice_print/print_job.h"
#include "sales/order_print/dates_words.h"
#include "sales/order_print/letter_helpers.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letter_setup.h"
#include "sales/order_print/print_list.h"
#include "sales/order_print/print_tables.h"
#include "sales/order_print/supplier_lines_text.h"
#include "sales/orders/list_guards.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::sales::order_print {

using rt::Value;
using namespace letter_parts;

namespace {

constexpr double kWidth = 75;
constexpr size_t kAddressWidth = 25;

// The values one letter works with.
struct Letter {
  bool hun = true;
  bool lPrinter = true;
  double left = 2;
  Value page = Value(0);
  Value site;
  int headerArea = 0;

  // A new sheet with its letterhead; the page number runs on.
  void nextPage() {
    page = Value::number(page.numberOr(0) + 1);
    letterhead();
  }
  void letterhead() const { rt::callFunction("CEGFEJLEC", {Value::number(left), site, page, Value()}); }
  // A text in bold or underlined on the default printer, plain on a named device.
  void between(double r, double c, const std::string& text, int on, int off) const {
    if (lPrinter) sayBetween(r, c, text, on, off);
    else say(r, c, text);
  }
};

// The place of the letter: the address of site 1 past its postcode, cut before the first blank,
// or before a comma that comes first; an address without a blank is taken whole.
std::string townOfTheFirm() {
  std::string town(rt::utf8Mid(codeText(rt::publics::get("tphely"), Value(1), 4), 5));
  const size_t blank = town.find(' ');
  if (blank == std::string::npos) return town;
  const size_t comma = town.find(',');
  return town.substr(0, comma < blank ? comma : blank);
}

void supplierBlock(Letter& l, table::WorkArea& h) {
  const Value partners = rt::publics::get("partner");
  const Value supplier = h.fieldGet(6);
  const std::string name(rt::rtrim(codeText(partners, supplier, 2)));
  const std::vector<std::string> address = addressLines(codeText(partners, supplier, 6), kAddressWidth);
  const std::string phone = codeText(partners, supplier, 8);
  selectArea(l.headerArea);
  say(row() + 3, l.left, l.hun ? "Szállító :" : "Firma :");
  l.between(row() + 1, l.left + 10, name + " (" + rt::str(supplier.numberOr(0), 4) + ")", 5, 6);
  for (size_t i = 0; i < 3; ++i) say(row() + 1, l.left + 13, i < address.size() ? address[i] : std::string());
  if (variantOn("LW_C") || VANFILE("VEVTELSZ.TXT")) say(row() + 1, l.left + 13, phone);
  say(row() + 1, l.left, l.hun ? "Ügyintéző :" : "Sachbearb. :");
  say(row() + 1, l.left + 10, trimmed(h.fieldGet(4)));
}

void ourReferences(Letter& l, table::WorkArea& h) {
  const double c = l.left + 36;
  const std::string word = l.hun ? "Rendelésünk" : "Bestell";
  const Value number = h.fieldGet(2);
  const std::string numberText = number.isNumeric() ? rt::str(number.asNumber(), h.fieldDef(2).len, h.fieldDef(2).dec)
                                                    : number.stringOr("");
  say(row() + 2, c, word + (l.hun ? " száma : " : "nummer : "));
  l.between(row(), col(), "L" + numberText, 5, 6);
  const Value date = h.fieldGet(3);
  if (date.isDate() && !rt::isEmpty(date)) say(row() + 1, c, word + (l.hun ? " kelte : " : " Datum : ") + rt::dtoc(date.asDate()));
  const Value sites = rt::publics::get("tphely");
  const std::string clerk = codeText(sites, l.site, 9), phone = codeText(sites, l.site, 6);
  selectArea(l.headerArea);
  say(row() + 1, c, (l.hun ? "Ügyintézőnk : " : "Unser Sachbearb. : ") + clerk);
  say(row() + 1, c, "Tel/Fax: " + phone);
  if (const std::string parity(rt::rtrim(h.fieldGet(9).stringOr(""))); !rt::alltrim(parity).empty())
    say(row() + 1, c, (l.hun ? "Paritás : " : "Parität : ") + parity);
}

void printLetter(Letter& l, table::WorkArea& h) {
  l.site = h.fieldGet(1);
  const Value number = h.fieldGet(2);
  l.letterhead();
  selectArea(l.headerArea);

  // The title, underlined on the default printer; spaced out on a named device.
  const double r = row() + 3;
  if (l.lPrinter) l.between(r, l.left + (kWidth - 17) / 2, l.hun ? "Rendelés" : "Bestellung", 7, 8);
  else if (l.hun) say(r, l.left + (kWidth - 17) / 2, "R e n d e l é s");
  else say(r, l.left + (kWidth - 12) / 2, "Bestellung");

  supplierBlock(l, h);
  ourReferences(l, h);

  SRNYOM(number, Value(l.hun), l.page);
  selectArea(l.headerArea);
  if (row() > 55) l.nextPage();
  selectArea(l.headerArea);

  if (const std::string remark = h.fieldGet(11).stringOr(""); !trimmed(remark).empty()) {
    say(row() + 1, l.left, "");
    for (const std::string& line : rt::memoLines(remark, static_cast<size_t>(kWidth))) {
      say(row() + 1, l.left, trimmed(line));
      if (row() > 60) l.nextPage();
    }
    selectArea(l.headerArea);
  }

  const std::string town = townOfTheFirm();
  const rt::Date today = rt::clock::today();
  say(row() + 3, l.left, town + "," + (l.hun ? MDY(today) : MDYN(today, false)));
  selectArea(l.headerArea);
  RENDVEG();
  selectArea(l.headerArea);
}

}  // namespace

void SLEVELP(const Value& number, const Value& hungarian) {
  Letter l;
  l.hun = hungarian.logicalOr(false);
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "lPrinter"}) scope.declare(n);
  Value& cVezer = scope.declare("cVezer", Value(""));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(2));
  AreaKeeper keep;

  const LetterSetup setup = readLetterSetup("PRRENDAJ.TXT");
  l.lPrinter = setup.lPrinter;
  rt::assignVar("lPrinter", Value(l.lPrinter));
  cVezer = Value(setup.control);
  SETSRVPRSOR();
  l.left = varNumber("K_POS");

  const bool graphic = graphicPrint();
  LetterRun run(setup, graphic, graphic ? std::string() : PR_VI(Value(1)));
  if (!run.started()) return;

  l.headerArea = keep.area();
  table::WorkArea* h = table::workAreas().area(l.headerArea);
  if (!h || !h->seek(number) || h->eof() || h->deleted()) {
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen rendelésszám !")});
    run.discard();
    return;
  }
  printLetter(l, *h);
  run.finish();
}

void SVISSZNYOM(const Value& offerArg) {
  using namespace lookup::common;
  constexpr int F6 = -5;
  VAB_PROC("SVISSZNYOM");
  const bool lAj = offerArg.logicalOr(false);
  // 1. The columns: number, date, supplier, deadline, payment, parity, delivery mode, contact,
  // remark; none editable.
  std::vector<Value> cols{Value(2), Value(3), lookupCol("partner", 6, 3), Value(7), Value(8), Value(9),
                          lookupCol("szallmod", 10, 2), Value(4), Value(11)};
  const Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));

  // 2. The letters of this task print from the supplier-order tables.
  useSupplierPrintTables(false);
  const AreaBack areaBack;
  const Value dbFej = util::varValue(printTables().header);
  if (!TableDesc::isDescriptor(dbFej)) return;

  // 3. Title and key help. F4 prints the same letter as Enter and says so.
  const std::string title = "Saját megrendelések";
  std::string help = WMG("K") + ",Nyomtatás:Enter,Nyomtatás:F4,Megnéz:F5,Nyomtatás pozicionálás:F6";
  const Value start = block([] { return rt::callFunction("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");

  // 4. The headers by number.
  if (!DBSELECT(dbFej, Value(false), Value(1))) return;
  const DescView view(dbFej);
  view.setTitle(title);

  // 5. The hot keys put aside for the list's time.
  const orders::KeysAside keysAside;
  const Value enter = block([lAj] { return rt::callFunction("SLEVELPH", {fieldOfRow(2), Value(true), Value(lAj)}); },
                            "{||SLevelpH(FieldGet(2),.T.,lAj)}");
  setKey(F4, block([lAj] { return rt::callFunction("SLEVELPH", {fieldOfRow(2), Value(false), Value(lAj)}); },
                   "{||SLevelpH(FieldGet(2),.F.,lAj)}"));
  setKey(F5, block([] { return rt::callFunction("SRENDFKARB", {fieldOfRow(2), Value(4)}); }, "{||SRendFKarb(FieldGet(2),4)}"));
  setKey(F6, block([] { return printPositionKey(), Value(); }, "{||NyPosSet(\"Nyomtatás pozícionálása\",\"PRRENDAJ.TXT\")}"));

  // 6. The spreadsheet export, where the mail library and the routine are there.
  if (const int64_t library = exportLibrary(); library > 0 && exportRoutineThere("ExcVNyom", library)) {
    setKey(F7, block([library] { return callExportRoutine("ExcVNyom", library, {fieldOfRow(2), Value(""), Value(false), Value(true)}); },
                     "{||ExcVNyom(FieldGet(2),\"\",.F.,.T.)}"));
    help += ",F7:Rendelés excel-be";
  }

  // 7. The browse, until the clerk leaves it; 8. the work area and the keys come back.
  const Value win = Value::array({Value(1), Value(1), Value(22), Value(79), Value(), Value(true), Value(3), Value(1)});
  rt::callFunction("KODBROWSE", {dbFej, win, Value::array({Value(title), Value(help), start}), Value::array(std::move(cols)),
                                 Value(), Value(), Value(), Value(), Value(), Value(), Value(), enter, Value(), edits});
}

VAB_REGISTER(order_print_supplier_letter_text) {
  rt::registerEntryPoint("SVISSZNYOM", [](rt::Args a) { return SVISSZNYOM(a[1]), Value(); }, 0, 1);
  rt::registerFunction("SLEVELP", [](rt::Args a) { return SLEVELP(a[1], a[2]), Value(); }, 1, 2);
}

}  // namespace vab::sales::order_print
