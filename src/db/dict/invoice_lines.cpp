// The invoice line table: titles of the optional fields, the amount width and quantity picture,
// the line column sets, and the VAT-code field added on request with its assignment job.
//
// The job must run once after the field is added, even when the start is cut off between the
// two: a pending mark goes into the data directory before the table is replaced and is removed
// only when the job has ended, so a later start (or one where the job exists) runs it then.
#include <filesystem>

#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

const char* const kVatJobPending = "AFABEALL.PND";

table::WorkArea* lineArea() { return openArea("SZLATET"); }

int fieldOfLines(std::string_view name) {
  table::WorkArea* a = lineArea();
  return a ? a->fieldPos(name) : 0;
}

// The data directory file of the pending mark.
std::string pendingMarkPath() { return realPath(AKTPATH() + kVatJobPending); }

bool vatJobPending() { return std::filesystem::exists(pendingMarkPath()); }

// Runs the VAT-code assignment when it is there; the mark goes only when it has ended.
void runVatJob() {
  if (!rt::functionExists("AFABEALLIT")) return;
  rt::callFunction("AFABEALLIT");
  std::error_code ec;
  std::filesystem::remove(pendingMarkPath(), ec);
}

// The rate of the line's invoice, kept in nDev_Sz, or 1 for a home-currency invoice.
const char* const kRate = "IIF(Empty(nDev_Sz:=KODKIF(szlafej,FieldGet(1),20,.F.)),1,nDev_Sz)";

}  // namespace

void describeInvoiceLines(const DictRun& run) {
  const Value szlatet = describe(
      "SZLATET", {"Számla tételek", "Rechnungsposten", "Invoice items"},
      {{{"Számlaszám", "Scheinnr", "Invoice Nr"}, {"Szlaszám", "Lief.Nr.", "Invoice Nr"}},
       {{"Tételszám", "Postennr", "Item number"}, {"T.", "P.", "Pos;nr"}},
       {{"Árukód", "Artikelnr.", "Article code"}, {"Áru", "Art.Nr", "Art.;code"}},
       {{"Mennyiség", "Menge", "Amount"}, {"Menny.", "Menge", "Amount"}},
       {{"Netto ár", "Nettopreis", "Net price"}, {"Netto ár", "Netto Pr", "Net;price"}},
       {{"Árengedmény %", "Rabatt %", "Discount %"}, {"ÁE", "Rab.", "Disc.;%"}},
       {{"Árutörzs", "Artikel Typ", "Article Type"}, {"Árutörzs", "Art.Typ", "Art.;Type"}},
       {{"Elszámolóár", "Einkaufspreis", "Purchase price"}, {"Elsz.ár", "Eink.Pr.", "Purch.;cost"}},
       {{"Rendelés tétel", "Bestellposten", "Order nr."}, {"R.tét", "Rechn. Nr.", "Order nr."}}},
      true);
  titleIndexByField(szlatet, 1, 1);
  titleIndexByField(szlatet, 2, 3);
  TableDesc(szlatet).indexArray(2).at(5) = pub::get("bV_ARUNN");
  openForLook(szlatet);
  // Titles of the optional fields the table has.
  const std::string remark = titlesOf(pub::get("szlafej")).size() >= 17 ? titlesOf(pub::get("szlafej")).at(17).asString() : "";
  auto title = [&](int n, const std::string& t, const std::string& h) {
    if (n > 0) FTOMBKIEG(szlatet, n, t, h.empty() ? t : h);
  };
  title(fieldOfLines("TMEGJ"), remark, remark);
  const bool sutu = switchOn("SUTU");
  title(fieldOfLines("STRAKTAR"), sutu ? tr({"Raktár", "Lager", "Warehouse"}) : "Tárolóhely",
        sutu ? tr({"Raktár", "Lager", "Warehouse"}) : "Tár");
  const std::string vatRate = tr({"Áfa;kulcs", "MWS %", "VAT %"});
  title(fieldOfLines("TAFAKOD") > 0 ? fieldOfLines("TAFAKOD") : fieldOfLines("SZTAFA"), vatRate, vatRate);
  title(fieldOfLines("TNETTO"), "Tét.nettó érték", "Tétel nettó;érték");
  title(fieldOfLines("TAFA"), "Tét.ÁFA érték", "Tétel ÁFA;érték");
  title(fieldOfLines("SZTERMSZAM"), "Termelési számok", "");
  if (const int n = fieldOfLines("SZMERET"); n > 0) {
    const std::string block[] = {"Méret", "Motorszám", "Rend.szám", "Egységsúly", "Súly szorzandó", remark, "Számlacsoport", "Rajzszám"};
    for (int i = 0; i < 8; ++i) title(n + i, block[i], block[i]);
  }
  // The amount width and the quantity picture from the real fields.
  if (table::WorkArea* a = lineArea()) {
    const Value price = a->fieldGet(5), qty = a->fieldGet(4);
    if (price.isNumeric()) pub::set("Sz_ArLen", Value(static_cast<int>(rt::strDefault(price.asNumeric()).size()) + 1));
    if (qty.isNumeric()) {
      std::string pic = rt::strDefault(qty.asNumeric());
      for (char& c : pic)
        if (c != '.' && c != ',') c = '9';
      if (pic.size() < 10) pic = std::string(10 - pic.size(), '9') + pic;
      pub::set("Sz_MePic", Value(pic));
    }
  }
  pub::create("nDev_Sz", Value());
  // The line column sets.
  const Value agtor = pub::get("agtor");
  const bool byCode = articleListsByCode();
  const std::string qtyHeading = db::headingsOf(szlatet)->at(4).asString();
  const Value qty = fld::computed(qtyHeading, "VALTRANSFORM(IIF(FieldGet(5)<0,0,FieldGet(4)),Sz_MePic)", "N");
  const Value unit = fld::computed(run.szEgysegar, std::string("Val(SZFTSZAME(0,") + kRate + "))", "N");
  const Value value = fld::computed(run.ertek + " Ft", std::string("Val(SZFTSZAME(1,") + kRate + "))", "N");
  // Text, so that no total adds it.
  const Value inCurrency = fld::computed(
      run.ertek + tr({" Dev", ";in Devise", ";in curr."}),
      "IIF(Empty(nDev_Sz:=KODKIF(szlafej,FieldGet(1),20,.F.)),Space(16),Str(NETAR(),12,2)+' '+KODKIF(szlafej,FieldGet(1),19,.F.))",
      "C");
  Value fo = Value::array({fld::field(1), fld::field(2), byCode ? fld::field(3) : fld::lookup(agtor, Value(3), Value(2)), qty,
                           fld::field(5), fld::field(6), unit, value, inCurrency, fld::field(7), fld::field(8), fld::field(9)});
  Value sum = elementsOf(fo, {8, 9});
  auto& items = fo.asArray()->items;
  if (const int n = fieldOfLines("TMEGJ"); n > 0) items.emplace_back(n);
  if (pub::get("lEgzaktAr").logicalOr(false)) {
    items.push_back(fld::computed("Érték elsz.áron", "VALTRANSFORM(Round(IIF(FieldGet(5)<0,0,FieldGet(4))*FieldGet(8),2),'9999999.99')", "N"));
    sum.asArray()->items.push_back(items.back());
  }
  if (const int n = fieldOfLines("TNETTO"); n > 0) {
    items.emplace_back(n);
    items.emplace_back(fieldOfLines("TAFA"));
    sum.asArray()->items.emplace_back(n);
    sum.asArray()->items.emplace_back(fieldOfLines("TAFA"));
  }
  items.push_back(fld::computed("Számla;Me./Ért.jóv.", "SZLATTIP()", "C"));
  pub::set("SzlaTFoSp", fo);
  pub::set("SzlaTLstSp", fo);
  pub::set("SzlaTSumSp", sum);
  const Value fo1 = Value::array({fld::field(1), fld::field(2), fld::lookup(pub::get("agtor1"), Value(3), Value(2)),
                                  fo.asArray()->at(4), fld::field(5), fld::field(6), fo.asArray()->at(7), fo.asArray()->at(8),
                                  fo.asArray()->at(9)});
  pub::set("SzlaT1FoSp", fo1);
  pub::set("SzlaT1LstSp", fo1);
  pub::set("SzlaT1SumSp", elementsOf(fo1, {8, 9}));
}

void finishInvoiceLines() {
  const Value szlatet = pub::get("szlatet");
  table::WorkArea* a = lineArea();
  // A table that did not open is neither titled for nor converted.
  if (!a) {
    if (vatJobPending()) runVatJob();
    return;
  }
  std::vector<table::FieldDef> st = a->structure();
  int n = a->fieldPos("SZTAFA");
  const bool due = n == 0 && VANFILE("SZTAFA.TXT");
  DB_IO(szlatet, DBIO_CLOSE);
  bool converted = false;
  if (due) {
    st.push_back({"SZTAFA", 'C', 2, 0});
    std::string err;
    // The job is owed from the moment the table may have the field.
    rt::writeFileAtomic(pendingMarkPath(), "SZTAFA\r\n", &err);
    converted = DBCONV(szlatet, table::structureToArray(st));
    if (converted) n = static_cast<int>(st.size());
    else {
      std::error_code ec;
      std::filesystem::remove(pendingMarkPath(), ec);
    }
  }
  if (n > 0) FTOMBKIEG(szlatet, n, tr({"ÁFA kulcs", "MWS %", "VAT %"}), tr({"ÁFA", "MWS", "VAT"}));
  if (converted) DB_CLOSEALL();
  if (n > 0 && vatJobPending()) runVatJob();
}

}  // namespace vab::db
