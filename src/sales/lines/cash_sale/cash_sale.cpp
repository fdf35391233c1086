#include "sales/lines/cash_sale/cash_sale.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "master/articles/article_values.h"
#include "master/prices/entry_lines.h"
#include "master/prices/stored_lines.h"
#include "print/lists/work_name.h"
#include "sales/helpers/cash_customers.h"
#include "sales/lines/cash_sale/sale_helpers.h"
#include "sales/lines/cash_sale/sale_save.h"
#include "sales/lines/cash_sale/totals.h"
#include "ui/dialog_words.h"
#include "ui/entry/field_access.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/doc_numbers.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/work_table_files.h"
#include "util/array_values.h"

namespace vab::sales::cash_sale {

using rt::Value;
using util::callIfExists;

namespace {

const char* const kTitle = "Egyszerűsített számla tétel";
const char* const kPic = "99,999,999.99";

using lookup::common::block;
using lookup::common::check;

using util::arr;
using vab::say;
bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

Value element(const Value& a, size_t n) { return a.isArray() && a.asArray()->size() >= n ? a.asArray()->at(n) : Value(); }
Value aGetVar() { return util::varValue("aGet"); }
void setGet(size_t n, const Value& v) {
  const Value a = aGetVar();
  if (a.isArray() && a.asArray()->size() >= n) a.asArray()->items[n - 1] = v;
}
// The value being typed into the entry whose VALID runs; the form's own value without an entry.
Value typed(size_t n) {
  const Value v = entry::GETVAR();
  return v.isNil() ? element(aGetVar(), n) : v;
}
// What the entry holds goes into the line's values, so the computed fields read it.
bool takeTyped(size_t n) {
  setGet(n, typed(n));
  return true;
}

struct Sale {
  Value nRaktar;
  int nAnyag = 0;
  int lineArea = 0;
  int sztafaPos = 0;
  Value aSzStru;
  std::string customerName = std::string(30, ' ');
  std::string remark;
  util::WorkTableFiles work;  // its files go when the sale ends, however it ends
};

Value titleOf(const Value& desc, int field) { return element(element(desc, 2), static_cast<size_t>(field)); }

// Field `name` of the article table (its position, `fallback` without the name).
int articleField(table::WorkArea* art, const char* name, int fallback) {
  const int pos = art ? art->fieldPos(name) : 0;
  return pos > 0 ? pos : fallback;
}

Value amountColumn(const char* heading, std::function<double()> fn, int width, const char* src) {
  return arr({Value(heading), block([fn = std::move(fn), width] {
                return Value::number(rt::val(rt::str(fn(), width, 2)).value, 2);
              }, src),
              Value("N")});
}

Value buildColumns(const Value& agtor, int barcodePos) {
  std::vector<Value> cols{Value(2), Value(3), Value(4), Value(5), Value(6), arr({agtor, Value(3), Value(3)})};
  cols.push_back(amountColumn("Netto érték", [] { return prices::EBRUTTOSZAM(1) - prices::EBRUTTOSZAM(0); }, 11,
                              "{||Val(Str(EBRUTTOSZAM(1)-EBRUTTOSZAM(0),11,2))}"));
  cols.push_back(amountColumn("Brutto érték", [] { return prices::EBRUTTOSZAM(1); }, 11, "{||Val(Str(EBRUTTOSZAM(1),11,2))}"));
  cols.push_back(arr({agtor, Value(3), Value(2)}));
  cols.push_back(amountColumn("ÁFA érték", [] { return prices::EBRUTTOSZAM(0); }, 11, "{||Val(Str(EBRUTTOSZAM(0),11,2))}"));
  cols.push_back(arr({agtor, Value(3), Value(6)}));
  cols.push_back(amountColumn("Netto ár", [] { return prices::ENETAR(); }, 10, "{||Val(Str(ENETAR(),10,2))}"));
  cols.push_back(amountColumn("Brutto ár", [] { return prices::EBRUTAR(); }, 10, "{||Val(Str(EBRUTAR(),10,2))}"));
  if (barcodePos > 0) cols.push_back(arr({agtor, Value(3), Value(barcodePos)}));
  return arr(std::move(cols));
}

// The line form. The computed entries keep their values after the work table's own fields, in
// the slots that the record editor makes room for and that their display blocks read.
Value buildForm(const Value& agtor, const Value& nRaktar, int nAnyag, int workFields) {
  const auto entry = [](Value ref, Value valid = {}, Value picture = {}, Value fifth = {}, Value seventh = {}) {
    return arr({std::move(ref), Value(), std::move(valid), std::move(picture), std::move(fifth), Value(), std::move(seventh)});
  };
  std::vector<Value> form;
  form.push_back(entry(Value(2), {}, {}, block([] { return Value(SZTETSZAM(Value(6), Value(11))); }, "{||SZTETSZAM(6,11)}"), Value(1)));
  Value article = entry(Value(3), check([agtor, nRaktar] {
    const Value picker = block([agtor, nRaktar] { return callIfExists("CIKKEDIT", {agtor, nRaktar, Value(), Value(true)}); },
                               "{||CIKKEDIT(agtor,nRaktar,,.T.)}");
    if (!util::logicalIfExists("AGKODELL", {agtor, picker, Value(), Value(), Value(true)}, false)) return false;
    takeTyped(3);
    SZTETSZAM(Value(6), Value(11));
    return ARBEIR(Value());
  }, "{||AGKODELL(agtor,{||CIKKEDIT(agtor,nRaktar,,.T.)},,,.T.).AND.SZTETSZAM(6,11).AND.ARBEIR(nDispoAr)}"));
  article.asArray()->items.resize(10);
  article.asArray()->items[9] = util::varValue("cVKodGetPic");
  form.push_back(article);
  form.push_back(entry(Value(4), check([nRaktar, nAnyag] {
    if (typed(4).numberOr(0) <= 0) return false;
    takeTyped(4);
    if (!VANARUSZ(nRaktar, Value(nAnyag))) return false;
    // The stock check may have cut the quantity back to the stock.
    takeTyped(4);
    return SZTETSZAM(Value(8), Value(11));
  }, "{||GETVAR()>0.AND.VANARUSZ(nRaktar,nAnyag).AND.SZTETSZAM(8,11)}")));
  form.push_back(entry(Value(5), check([] { return typed(5).numberOr(0) > 0 && takeTyped(5) && SZTETSZAM(Value(8), Value(11)); },
                                       "{||GETVAR()>0.AND.SZTETSZAM(8,11)}")));
  form.push_back(entry(Value(6), check([] { return typed(6).numberOr(0) >= 0 && takeTyped(6) && SZTETSZAM(Value(8), Value(11)); },
                                       "{||GETVAR()>=0.AND.SZTETSZAM(8,11)}")));
  const struct {
    Value heading;
    const char* picture;
    std::function<Value()> fn;
    const char* src;
  } computed[] = {
      {titleOf(agtor, 3), nullptr, [] { return prices::TEAGKIF(3); }, "{||TEAGKIF(3)}"},
      {Value("ÁFA kulcs"), "99", [] { return prices::TEAGKIF(6); }, "{||TEAGKIF(6)}"},
      {Value("Brutto ár"), kPic, [] { return Value::number(prices::GEKEREKEAR()); }, "{||GEKEREKEAR()}"},
      {Value("Netto érték"), kPic, [] { return TESZAM(Value("N")); }, "{||TESZAM('N')}"},
      {Value("ÁFA érték"), kPic, [] { return TESZAM(Value("A")); }, "{||TESZAM('A')}"},
      {Value("Brutto érték"), kPic, [] { return TESZAM(Value("B")); }, "{||TESZAM('B')}"},
  };
  int k = 0;
  for (const auto& c : computed) {
    const int slot = workFields + ++k;
    const Value spec = arr({c.heading, block([slot] { return callIfExists("RGET", {Value(slot)}); }, "{||RGET(" + std::to_string(slot) + ")}"),
                            Value("C"), Value(slot), Value("")});
    form.push_back(entry(spec, {}, c.picture ? Value(c.picture) : Value(), block(c.fn, c.src), Value(1)));
  }
  return arr(std::move(form));
}

Value buildPositions(size_t entries) {
  std::vector<Value> pos(entries);
  for (int i = 0; i < 4 && 7 + static_cast<size_t>(i) < entries; ++i) pos[7 + static_cast<size_t>(i)] = arr({Value(i - 3), Value(38)});
  return arr(std::move(pos));
}

Value buildFooters(const Value& qtyStru) {
  auto text = [](double v) { return Value(rt::transform(Value::number(v), kPic)); };
  return arr({arr({Value(3), block([qtyStru] { return Value(SZSUMSTR(Value(1), qtyStru)); }, "{||SZSUMSTR(1,aSzStru[4])}")}),
              arr({Value(7), block([text] { return text(SZSZLAOSSZ(Value(true))); }, "{||Transform(SZSZLAOSSZ(.T.),cPic)}")}),
              arr({Value(8), block([text] { return text(SZSZLAOSSZ(Value(false))); }, "{||Transform(SZSZLAOSSZ(.F.),cPic)}")}),
              arr({Value(10), block([text] {
                     // Two walks of the table: one after the other, gross first.
                     const double gross = SZSZLAOSSZ(Value(false));
                     const double net = SZSZLAOSSZ(Value(true));
                     return text(gross - net);
                   }, "{||Transform(SZSZLAOSSZ(.F.)-SZSZLAOSSZ(.T.),cPic)}")})});
}

// ---- the closing ---------------------------------------------------------------------------

void setHeaderMode(const Value& number, const char* mode) {
  const Value fej = rt::publics::get("szlafej");
  if (!DBSELECT(fej, Value(false), Value(1))) return;
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h->seek(number, false) || !DB_IO(fej, DBIO_RLOCK)) return;
  h->fieldPut(10, Value(mode));
  DB_IO(fej, DBIO_COMMIT);
  DB_IO(fej, DBIO_UNLOCK);
}

// The lines of the work table as they are stored: every live record takes a line number, the
// ones without article or quantity are not stored.
std::vector<SaleLine> saleLines(Sale& s) {
  std::vector<SaleLine> out;
  auto& areas = table::workAreas();
  table::WorkArea* w = areas.area(s.work.area);
  table::WorkArea* art = areas.area(s.nAnyag);
  if (!w) return out;
  const Value agtor = rt::publics::get("agtor");
  const int settle = articleField(art, "AELSZAR", 13);
  const int vat = articleField(art, "AAFA", 6);
  areas.select(s.work.area);
  int counter = 0;
  for (w->goTop(); !w->eof(); w->skip(1)) {
    if (w->deleted()) continue;
    ++counter;
    const Value qty = w->fieldGet(4);
    const Value article = w->fieldGet(3);
    if (qty.numberOr(0) == 0 || isEmptyArg(article)) continue;
    SaleLine l;
    l.item = counter;
    l.article = article;
    l.quantity = qty;
    l.price = w->fieldGet(5);
    l.discount = w->fieldGet(6);
    const Value fields = lookup::KODKIF(agtor, article, arr({Value(settle), Value(vat), Value(18)}), Value(false));
    areas.select(s.work.area);
    l.settlement = element(fields, 1).numberOr(0);
    l.vatCode = element(fields, 2);
    // The stock-keeping mark read as the stock check reads it ("I" keeps stock as an empty one).
    l.stockKept = !articles::stockHandlingOff(element(fields, 3));
    out.push_back(l);
  }
  return out;
}

void closing(Sale& s) {
  auto& areas = table::workAreas();
  table::WorkArea* w = areas.area(s.work.area);
  if (!w || w->lastRec() == 0) return;
  std::vector<SaleLine> lines = saleLines(s);
  if (lines.empty()) return;  // nothing to store: no header without lines
  const std::string answer =
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Számlakészítés indítható ?"), Value("Számla/KP számla/Nem"), Value("SKN")})
          .stringOr("");
  const bool cash = answer == "K";
  if (!cash && answer != "S") return;

  Value name, remark;
  double customer = 0;
  bool proceed = false;
  areas.select(s.work.area);
  if (cash) {
    name = KPSZOSSZDISP(Value(std::string(static_cast<size_t>(KPVNEVLEN()), ' ')), &remark);
    if (const auto codes = cashCustomerFileCodes(); codes && !codes->empty()) customer = codes->front();
    proceed = !isEmptyArg(name);
  } else {
    proceed = SZOSSZDISP();
  }
  if (!proceed) return;

  const Value fej = rt::publics::get("szlafej");
  if (!DBSELECT(fej, Value(false), Value(1))) return;
  const Value aGet = aGetVar();
  const Value site = rt::publics::get("nTphKod");
  setGet(2, Value(rt::clock::today()));
  setGet(23, site);
  SaleDocument doc;
  doc.warehouse = s.nRaktar;
  doc.exactPrices = rt::publics::get("lEgzaktAr").logicalOr(false);
  doc.lines = std::move(lines);
  Value mode;
  if (cash) {
    const Value today(rt::clock::today());
    doc.header = {{2, today}, {3, today}, {4, today}};
    if (customer != 0) {
      doc.header.emplace_back(5, Value::number(customer));
      doc.header.emplace_back(6, Value::number(customer));
    }
    mode = Value("KP ");
    doc.header.emplace_back(7, Value("KP vásárlás"));
    doc.header.emplace_back(10, mode);
    doc.header.emplace_back(13, Value(rt::publics::get("lPenzugy").logicalOr(false) ? 2 : 6));
    doc.header.emplace_back(17, remark);
    doc.header.emplace_back(23, site);
    doc.header.emplace_back(24, name);
  } else {
    const size_t n = aGet.isArray() ? aGet.asArray()->size() : 0;
    for (size_t i = 2; i <= n; ++i)
      if (const Value v = element(aGet, i); !isEmptyArg(v)) doc.header.emplace_back(static_cast<int>(i), v);
    mode = element(aGet, 10);
  }

  double total = 0;
  switch (storeSale(doc, &total)) {
    case docstore::WriteOutcome::Written: break;
    case docstore::WriteOutcome::Left:
      say("A számla tárolása megszakadt !|A pénztári számla következő indításakor a program befejezi.");
      return;
    case docstore::WriteOutcome::NoNumber:
      say("Nincs számlaszám, a számla nem került tárolásra !");
      return;
    default:
      say("A számla nem került tárolásra !");
      return;
  }
  setGet(1, doc.number);

  // Printing.
  const bool receiptQuestion = util::varValue("SMPtarGep").logicalOr(false) && mode.stringOr("").rfind("KP", 0) == 0;
  const std::string print =
      receiptQuestion
          ? callIfExists("RMESSAGEBOX", {Value(), Value("Nyomtatás"), Value("Blokkot vagy számlát és blokkot is nyomtat ?"),
                                         Value("Blokk/Mindkettő/Nem nyomtat"), Value("BMN")})
                .stringOr("")
          : callIfExists("RMESSAGEBOX", {Value(), Value("Nyomtatás"), Value("Nyomtatás indítható ?"), Value(), Value("IN")}).stringOr("");
  if (print.empty() || std::string("INSBM").find(print) == std::string::npos) return;
  const bool receiptOnly = print == "B";
  if (receiptOnly) callIfExists("SZLAOSSZIR", {Value::number(total)});
  if (print == "I" || print == "M") util::callOrSay("SZAMLANYOM", {doc.number}, "A számla nyomtatása");
  // "N" keeps the payment mode the header has; a receipt alone is a card payment.
  if (receiptOnly) {
    setHeaderMode(doc.number, "BNK");
    callIfExists("INKEY", {Value(5)});
    callIfExists("ABLAKZAR");
  }
}

}  // namespace

bool SZARUROGZ(const Value&) {
  VAB_PROC("SZARUROGZ");
  auto& areas = table::workAreas();
  const int home = areas.current();
  finishBrokenSales();

  Sale s;
  s.nRaktar = rt::publics::get("nTphKod");
  rt::PrivateScope scope;
  const Value fej = rt::publics::get("szlafej");
  scope.declare("aGet", Value::array(std::vector<Value>(element(fej, 2).isArray() ? element(fej, 2).asArray()->size() : 27)));
  scope.declare("lJovair", Value(false));
  // Barcodes are not tried in this sale's article checks; other windows keep theirs.
  scope.declare("lVonalkod", Value(false));
  for (const char* n : {"aWorkDbf", "nAnyag", "TBFldVez", "TBFldPos", "aTetSumBlock", "aSzStru", "cPic", "nRaktar"}) scope.declare(n);

  const Value agtor = rt::publics::get("agtor");
  const Value szlatet = rt::publics::get("szlatet");
  Value artArea, lineArea;
  auto refuse = [&](const Value& desc) {
    const std::string title = TableDesc::isDescriptor(desc) ? TableDesc(desc).title() : std::string();
    say((title.empty() ? std::string("Egy állomány") : "A(z) " + title) + " nem nyitható meg !|Az egyszerűsített számla nem indítható.");
    if (areas.area(home)) areas.select(home);
    return false;
  };
  if (!TableDesc::isDescriptor(agtor) || !DBSELECT(agtor, Value(false), Value(1), Value(), &artArea)) return refuse(agtor);
  s.nAnyag = static_cast<int>(artArea.numberOr(0));
  table::WorkArea* art = areas.area(s.nAnyag);
  const int barcodePos = art->fieldPos("AVONALKOD");
  const table::FieldDef articleDef = art->fieldDef(1);
  if (!TableDesc::isDescriptor(szlatet) || !DBSELECT(szlatet, Value(false), Value(1), Value(), &lineArea)) return refuse(szlatet);
  s.lineArea = static_cast<int>(lineArea.numberOr(0));
  table::WorkArea* lines = areas.area(s.lineArea);
  s.sztafaPos = lines->fieldPos("SZTAFA");
  std::vector<Value> stru;
  for (const table::FieldDef& f : lines->structure())
    stru.push_back(arr({Value(f.name), Value(std::string(1, f.type)), Value(f.len), Value(f.dec)}));
  s.aSzStru = arr(std::move(stru));
  const table::FieldDef qty = lines->fieldDef(4), price = lines->fieldDef(5), discount = lines->fieldDef(6);
  std::vector<table::FieldDef> fields{{"SZSRSZ0", 'N', 3, 0},
                                      {"SZSRSZ", 'N', 3, 0},
                                      {"SZCIKK", articleDef.type, articleDef.len, 0},
                                      {"SZMENNY", 'N', qty.len, qty.dec},
                                      {"SZEGYSAR", 'N', price.len, price.dec},
                                      {"SZKEDV", 'N', discount.len, discount.dec}};

  // The work table: "WX" and the time of day, counted up until the name is this sale's alone.
  std::string id;
  try {
    const WorkName claimed = claimWorkName("WX");
    id = claimed.id;
    s.work.path = claimed.path;
    table::createTable(s.work.path + ".DBF", fields);
    s.work.area = areas.use({s.work.path + ".DBF", id, false, false, {}});
  } catch (const rt::RuntimeError&) {
    s.work.area = 0;
  }
  if (s.work.area == 0) {
    say("A munkaállomány nem hozható létre !");
    if (areas.area(home)) areas.select(home);
    return false;
  }
  const Value desc = makeDescriptor(
      TableHead{id, kTitle, false, {}},
      arr({Value(""), Value("Sorszám"), Value("Árukód"), Value("Mennyiség"), Value("Egységár"), Value("Árengedmény (%)")}),
      arr({Value(""), Value("Srsz."), Value("Árukód"), Value("Mennyiség"), Value("Egységár"), Value("Áreng.")}));
  rt::assignVar("aWorkDbf", desc);
  rt::assignVar("nAnyag", Value(s.nAnyag));
  rt::assignVar("nRaktar", s.nRaktar);
  rt::assignVar("aSzStru", s.aSzStru);
  rt::assignVar("cPic", Value(kPic));
  const Value columns = buildColumns(agtor, barcodePos);
  const Value form = buildForm(agtor, s.nRaktar, s.nAnyag, static_cast<int>(fields.size()));
  rt::assignVar("TBFldVez", form);
  rt::assignVar("TBFldPos", buildPositions(form.asArray()->size()));
  rt::assignVar("aTetSumBlock", buildFooters(element(s.aSzStru, 4)));

  areas.select(s.work.area);
  table::WorkArea* work = areas.area(s.work.area);
  work->clearRelations();
  work->addRelation(s.nAnyag, "SZCIKK");

  const Value oldF5 = callIfExists("SETKEY_R", {Value(-4)});
  const Value oldF6 = callIfExists("SETKEY_R", {Value(-5), block([] {
    ARJAVIT(callIfExists("GETTBROWS"));
    return Value();
  }, "{||ARJAVIT(oBrowse)}")});
  const std::string keyHelp = callIfExists("WMG", {Value("KNMj")}).stringOr("") + ",F6:Árak";
  const std::string title = std::string(kTitle) + (rt::publics::get("lHun").logicalOr(false) ? "ei" : ".Lieferscheintitel");
  Value browse, lastKey;
  std::vector<Value> args{desc,
                          arr({Value(10), Value(0), Value::number(callIfExists("RMAXROW").numberOr(24) - 3), Value(77), Value(), Value(true),
                               Value(9), Value(1)}),
                          arr({Value(title), Value(keyHelp)}),
                          columns, browse, Value(), Value(true), Value(), Value(true), Value(), Value(), Value(), Value(),
                          callIfExists("MFILL", {columns}), Value(0), Value(), lastKey};
  if (rt::functionExists("TETBROWSE")) rt::callFunction("TETBROWSE", rt::Args(std::span<Value>(args)));
  callIfExists("SETKEY_R", {Value(-4), oldF5});
  callIfExists("SETKEY_R", {Value(-5), oldF6});

  closing(s);
  if (table::WorkArea* wk = areas.area(s.work.area)) wk->clearRelations();
  if (areas.area(home)) areas.select(home);
  return false;
}

VAB_REGISTER(sales_cash_sale) {
  rt::registerEntryPoint("SZARUROGZ", [](rt::Args a) { return Value(SZARUROGZ(a[1])); }, 0, 1);
}

}  // namespace vab::sales::cash_sale
