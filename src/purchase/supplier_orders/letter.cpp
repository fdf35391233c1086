#include "purchase/supplier_orders/letter.h"

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/print/printer_device.h"
#include "platform/table/table.h"
#include "master/partners/country.h"
#include "print/job/job.h"
#include "print/job/text_out.h"
#include "print/text/printer_codes.h"
#include "purchase/supplier_orders/letter_items.h"
#include "sales/helpers/print_rows.h"
#include "sales/helpers/variants.h"
#include "sales/order_print/letter_helpers.h"
#include "sales/order_print/letter_parts.h"
#include "sales/order_print/letter_setup.h"
#include "sales/variants/captions.h"
#include "ui/browse/numpicture.h"
#include "ui/form/form_values.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::purchase::supplier_orders {

using rt::Value;
using namespace sales::order_print::letter_parts;

namespace {

constexpr const char* kFont = "12.Courier New";
constexpr int kF4 = -3, kF5 = -4;

rt::PerTask<SupplierLetterTables>& letterTables() {
  static rt::PerTask<SupplierLetterTables> m;
  return m;
}

Value descOf(const std::string& name) { return rt::publics::get(name); }

// The list's keys: both print keys give the same letter, so both carry the print's caption.
struct ListKeys {
  ListKeys() {
    using lookup::common::block;
    using lookup::common::fieldOfRow;
    lookup::common::setKey(kF4, block([] { return rt::callFunction("SLEVELPH", {fieldOfRow(2), Value(true), Value(false)}); },
                                      "{||SLevelpH(FieldGet(2),.T.,.F.)}"));
    lookup::common::setKey(kF5, block([] { return rt::callFunction("SRENDFKARB", {fieldOfRow(2), Value(4)}); },
                                      "{||SRendFKarb(FieldGet(2),4)}"));
  }
  ~ListKeys() {
    lookup::common::setKey(kF4, Value());
    lookup::common::setKey(kF5, Value());
  }
  ListKeys(const ListKeys&) = delete;
  ListKeys& operator=(const ListKeys&) = delete;
  static std::string help() { return WMG("K") + ",Nyomtatás:Enter,Nyomtatás:F4,Megnéz:F5"; }
};

// The number a marker file of the data directory holds; 0 without it.
double numberInFile(const char* name) {
  const std::string dir = rt::taskDataDir();
  const auto found = rt::findInDir(dir, name);
  std::string text;
  if (!found || !rt::readFile(dir + "/" + *found, text)) return 0;
  return rt::val(trimmed(text)).value;
}

// A numeric field's text form as STR gives it, at the field's width and decimals.
std::string fieldText(const table::WorkArea& w, int n, const Value& v) {
  const table::FieldDef f = w.fieldDef(n);
  return rt::str(v.numberOr(0), f.len, f.dec);
}

// The user settings a PDF choice of the letter changes, back when the letter ends.
struct SettingsBack {
  bool changed = false;
  Value spool, printer, pdf;
  ~SettingsBack() {
    if (!changed) return;
    rt::publics::set("SMSpool", spool);
    rt::publics::set("SMPRTIP_G", printer);
    rt::assignVar("SMPdf", pdf);
  }
};

}  // namespace

SupplierLetterTables& supplierLetterTables() { return letterTables().mine(); }

namespace {
struct RowsSwitch {
  std::mutex m;
  std::function<bool()> fn;
};
RowsSwitch& rowsSwitch() {
  static RowsSwitch s;
  return s;
}
}  // namespace

bool supplierRowsCompressed() {
  std::function<bool()> fn;
  {
    std::lock_guard lock(rowsSwitch().m);
    fn = rowsSwitch().fn;
  }
  return fn ? fn() : false;
}

std::function<bool()> setSupplierRowsCompressed(std::function<bool()> fn) {
  std::lock_guard lock(rowsSwitch().m);
  std::swap(rowsSwitch().fn, fn);
  return fn;
}

void useSupplierLetterTables(bool request) {
  SupplierLetterTables& t = supplierLetterTables();
  t.header = request ? "srendfja" : "srendfej";
  t.items = request ? "srendtta" : "srendtet";
}

void newLetterSheet(bool graphic, int page) {
  if (graphic) {
    rt::callFunction("RSEGMENTCLOSE");
    RPAGECLOSE(Value::number(varNumber("K_POS")));
    RPAGEINIT(Value(page));
    ZTEGMENTINIT(Value(kFont));
  } else {
    print::PrinterDevice::eject();
  }
}

void pageBreak(SupplierLetter& l, bool backToItems, bool earlierTitle) {
  selectArea(l.headerArea);
  if (rt::functionExists("SVFEJNYOM")) {
    std::vector<Value> args{l.page, Value(l.language), Value(l.request)};
    if (earlierTitle) args.emplace_back(true);
    rt::callFunction("SVFEJNYOM", rt::Args(std::span<Value>(args)));
    l.page = args[0];
  } else {
    // Without the page header the letter keeps its pages: counted, and from the second on a
    // fresh sheet whose rows start under the top margin.
    const int page = static_cast<int>(l.page.numberOr(0)) + 1;
    l.page = Value(page);
    if (page > 1) {
      newLetterSheet(l.graphic, page);
      R_P_ROW(Value::number(varNumber("K_ROW")));
    }
  }
  selectArea(backToItems && l.itemArea > 0 ? l.itemArea : l.headerArea);
}

void SVISSZNYH() {
  VAB_PROC("SVISSZNYH");
  // 1. The work area comes back; the letter pair on the order tables.
  const AreaKeeper keep;
  useSupplierLetterTables(false);
  const Value head = descOf("srendfej");
  if (!TableDesc::isDescriptor(head)) return;

  // 2. Title and key help.
  const std::string title = util::varValue("lHun").logicalOr(false) ? "Saját megrendelések" : "*************";
  const std::string help = ListKeys::help();

  // 3. The keys for the list's time.
  const ListKeys keys;
  const Value enter = lookup::common::block(
      [] { return rt::callFunction("SLEVELPH", {lookup::common::fieldOfRow(2), Value(false), Value(false)}); },
      "{||SLevelpH(FieldGet(2),.F.,.F.)}");

  // 4. The browse until it is left.
  browseOrderHeaders(head, title, help, enter, 9);
}

void browseOrderHeaders(const Value& head, const std::string& caption, const std::string& help, const Value& enter, int planSeventh) {
  // The columns, none editable in the cell.
  auto lookupCol = [](const char* table, int here, int there) { return Value::array({util::varValue(table), Value(here), Value(there)}); };
  std::vector<Value> cols{Value(2), Value(3), lookupCol("partner", 6, 3), lookupCol("szallmod", 10, 2), lookupCol("fizmod", 8, 3),
                          Value(9), Value(4), Value(11)};
  const Value edits = Value::array(std::vector<Value>(cols.size(), Value(false)));

  // The headers by number, the list on the newest.
  if (!DBSELECT(head, Value(false), Value(1))) return;
  const Value start = lookup::common::block([] { return rt::callFunction("KBRGOBOTTOM"); }, "{||KBrGoBottom()}");

  const Value win = Value::array({Value(0), Value(1), Value(13), Value(79), Value(), Value(true), Value(planSeventh), Value(1)});
  rt::callFunction("KODBROWSE", {head, win, Value::array({Value(caption), Value(help), start}), Value::array(std::move(cols)), Value(),
                                 Value(), Value(), Value(), Value(), Value(), Value(), enter, Value(), edits});
}

void SLEVELPH(const Value& number, const Value& /*flag: not read*/, const Value& requestArg) {
  VAB_PROC("SLEVELPH");
  SupplierLetter l;
  l.request = requestArg.logicalOr(false);
  // 1. The switches.
  l.compressed = supplierRowsCompressed();
  l.whole = util::logicalIfExists("CSAKEGESZ", {}, false);
  l.fofado = sales::variantOn("FOFADO");
  l.lkatoze = sales::variantOn("LKATOZE");
  l.busut = util::logicalIfExists("BUSUT", {}, false);

  // 2. The PRIVATE values of the routines it calls; the tables.
  rt::PrivateScope scope;
  for (const char* n : {"oPrint", "oWin", "oLapTxt", "nK_Pos0", "dTeljDat", "lPrinter"}) scope.declare(n);
  Value& cVezer = scope.declare("cVezer", Value(""));
  scope.declare("K_ROW", Value(3));
  scope.declare("K_POS", Value(4));
  useSupplierLetterTables(l.request);
  const Value headDesc = descOf(supplierLetterTables().header);
  const Value itemDesc = descOf(supplierLetterTables().items);
  l.articleTable = firmBegins("ZOKAVI") ? "agtorb" : "agtor";
  if (!TableDesc::isDescriptor(headDesc) || !TableDesc::isDescriptor(itemDesc)) return;

  // 3. The caller's work area back at the end; the header table.
  const AreaKeeper keep;
  l.headerArea = table::workAreas().areaOf(TableDesc(headDesc).alias());
  if (l.headerArea <= 0) {
    if (!DBSELECT(headDesc, Value(false), Value(1))) return;
    l.headerArea = table::workAreas().current();
  }
  selectArea(l.headerArea);
  table::WorkArea* h = table::workAreas().area(l.headerArea);
  // 11. (ahead of the output) Called on another record, the order is sought; an order that is
  // not there prints nothing.
  if (h->eof() || !sameCode(h->fieldGet(2), number)) {
    if (!h->seek(number) && h->order() != 1) {
      h->setOrder(1);
      h->seek(number);
    }
    if (h->eof() || !sameCode(h->fieldGet(2), number)) return;
  }
  const uint32_t headerRec = h->recNo();

  // 4. The printer set-up.
  const sales::order_print::LetterSetup setup = sales::order_print::readLetterSetup("PRRENDAJ.TXT");
  rt::assignVar("lPrinter", Value(setup.lPrinter));
  sales::SETRVPRSOR();
  rt::assignVar("nK_Pos0", Value::number(varNumber("K_POS")));
  cVezer = Value(setup.control);
  selectArea(l.headerArea);

  // 5. Currency and supplier.
  const int devizaPos = h->fieldPos("SDEVIZA");
  l.currency = devizaPos > 0 ? trimmed(h->fieldGet(devizaPos)) : std::string();
  l.local = l.currency.empty() || rt::upper(l.currency) == "HUF";
  l.domestic = partners::BELFOLDI(Value(4), h->fieldGet(6));
  l.decimals = l.local ? 0 : 2;
  selectArea(l.headerArea);
  h->goTo(headerRec);

  // 6. The language: asked only for a foreign currency where the dialog is installed.
  if (!l.local && VANFILE("IDNYSZLA.TXT")) {
    const std::string answer = rt::upper(rt::callFunction("NYELVVAL").stringOr("M"));
    if (!answer.empty() && answer != "M") {
      l.letter = answer;
      l.language = sales::NYELVPOS(answer);
    }
    selectArea(l.headerArea);
    h->goTo(headerRec);
  }

  // 7. Partner article numbers.
  if (l.lkatoze) l.makerNumbers = rt::callFunction("KATOCIKKSZ").logicalOr(false);

  // 8. The earlier orders' open items.
  if (l.fofado) {
    const std::string answer = rt::upper(rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value("A megelőző, nem teljesített rendeléseket is nyomtatja ?"),
                                                                         Value(), Value("IN")})
                                             .stringOr(""));
    l.earlier = !answer.empty() && std::string("IJY").find(answer[0]) != std::string::npos;
    selectArea(l.headerArea);
    h->goTo(headerRec);
  }

  // 9. A PDF printer chosen for this letter only.
  SettingsBack settingsBack;
  const Value printerBefore = util::varValue("SMPRTIP_G");
  const Value pdfBefore = util::varValue("SMPdf");
  if (util::logicalIfExists("BUSUTPDF", {}, false)) {
    settingsBack.pdf = pdfBefore;
    settingsBack.spool = util::varValue("SMSpool");
    settingsBack.printer = printerBefore;
    settingsBack.changed = true;
    rt::publics::set("SMSpool", Value(true));
  }

  // 10. The output.
  l.graphic = graphicPrint();
  const std::string first = sales::order_print::PR_VI(Value(1));
  sales::order_print::LetterRun run(setup, l.graphic, first);
  if (!run.started()) return;
  selectArea(l.headerArea);
  h->goTo(headerRec);

  // 12. The first page header.
  pageBreak(l, false);
  h = table::workAreas().area(l.headerArea);
  h->goTo(headerRec);

  // 13. The VAT date; the rows of a graphic page.
  {
    Value date = h->fieldGet(7);
    const int notePos = h->fieldPos("SMEGJ");
    if (rt::functionExists("AFADAT")) date = rt::callFunction("AFADAT", {date, notePos > 0 ? h->fieldGet(notePos) : Value("")});
    rt::assignVar("dTeljDat", date);
  }
  if (l.graphic) l.rows = G_SOR_LAP() - 2 - numberInFile("SORCSOKK.TXT");

  // 14. The articles.
  const Value artDesc = descOf(l.articleTable);
  if (TableDesc::isDescriptor(artDesc) && DBSELECT(artDesc, Value(false), Value(1))) {
    l.articleArea = table::workAreas().current();
    table::WorkArea* a = table::workAreas().currentArea();
    l.makerPos = a->fieldPos("ARCIKKSZ");
    if (!l.lkatoze && l.makerPos > 0) l.makerNumbers = util::logicalIfExists("GYARTOCIKKSZ", {}, false);
    l.tariffPos = a->fieldPos("AVAMTARIFA");
  }

  // 15. The items, related to their articles.
  bool any = false;
  if (DBSELECT(itemDesc, Value(false), Value(1))) {
    l.itemArea = table::workAreas().current();
    table::WorkArea* t = table::workAreas().currentArea();
    t->clearRelations();
    if (l.articleArea > 0) t->addRelation(l.articleArea, "STCIKKSZAM");
    l.notePos = t->fieldPos("STMEGJ");
    l.discountPos = t->fieldPos("STARENGEDM");
    if (l.discountPos > 0) l.discountPic = browse::B_P_GEN(fieldText(*t, l.discountPos, Value(0)));
    l.posWidth = std::max(1, t->fieldDef(2).len);
    l.pricePic = rt::padl(PIC_GEN(fieldText(*t, 5, Value(0)), false, 0), 12, "9");
    if (l.busut) l.rows -= util::callIfExists("RVLAPCS").numberOr(4);
    // 16. The order's first item.
    any = t->seek(number) && !t->eof();
  }

  // 17.-18. The items, then the totals and the closing.
  if (any) {
    printItems(l, number);
    selectArea(l.headerArea);
    table::workAreas().area(l.headerArea)->goTo(headerRec);
    printTotalsAndClosing(l);
  }

  // 19. The end of the output; a compressed page keeps its margin in the wider pitch.
  if (table::WorkArea* t = l.itemArea > 0 ? table::workAreas().area(l.itemArea) : nullptr) t->clearRelations();
  if (l.graphic && l.compressed) rt::assignVar("K_POS", Value::number(varNumber("K_POS") / 1.405));
  run.finish("RPRINTSET");

  // 20. The tables the page header opened; the caller's area comes back with `keep`.
  closeTable("Orszag");
  closeTable("Szerzkod");
}

VAB_REGISTER(purchase_supplier_letter) {
  rt::registerEntryPoint("SVISSZNYH", [](rt::Args) {
    SVISSZNYH();
    return Value();
  }, 0, 0);
  rt::registerFunction("SLEVELPH", [](rt::Args a) {
    SLEVELPH(a[1], a[2], a[3]);
    return Value();
  }, 1, 3);
}

}  // namespace vab::purchase::supplier_orders
