#include "finance/tables/descriptors.h"

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/dictionary.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::finance {

using rt::Value;
namespace pub = rt::publics;
namespace fld = db::fld;

namespace {

const char* const kPic = "9999999999.99";

struct Title {
  const char* hu;
  const char* de;
  const char* en;
};
// A title and its heading in three languages; a heading without a Hungarian text is missing.
struct TitleRow {
  Title title;
  Title heading;
};

std::string pick(const Title& t) { return lang3(t.hu, t.de, t.en); }

Value list(const std::vector<std::string>& texts) {
  Value a = Value::array();
  for (const std::string& t : texts) a.asArray()->items.emplace_back(t);
  return a;
}

// The descriptor in its PUBLIC; headings NIL: the very list of the titles.
Value publish(const char* var, const std::string& file, const std::string& title, Value titles, Value headings,
              const std::vector<IndexSpec>& ix = {}) {
  if (headings.isNil()) headings = titles;
  Value d = makeDescriptor(TableHead{file, title, false, {}}, titles, headings, ix);
  if (!pub::exists(var)) pub::create(var, Value());
  pub::set(var, d);
  return d;
}

Value fromRows(const std::vector<TitleRow>& rows, bool headingsToo, std::vector<std::string>* heads) {
  std::vector<std::string> titles;
  for (const TitleRow& r : rows) {
    titles.push_back(pick(r.title));
    if (headingsToo) heads->push_back(r.heading.hu ? pick(r.heading) : std::string());
  }
  return list(titles);
}

IndexSpec index(const std::string& tag, const std::string& key, const Value& title, const Value& extra = {}) {
  IndexSpec s;
  s.name = tag;
  s.key = key;
  s.title = title;
  s.extra = extra;
  return s;
}

Value titleOf(const Value& d, int n) {
  rt::Array& t = db::titlesOf(d);
  return n >= 1 && static_cast<size_t>(n) <= t.size() ? t.at(n) : Value("");
}

void appendIndex(const Value& d, const IndexSpec& s) { TableDesc(d).array().items.push_back(makeIndexSpec(s)); }

Value ptarfej() { return pub::get("ptarfej"); }

bool vanDevPenz() { return rt::functionExists("VANDEVPENZ") && util::logicalIfExists("VANDEVPENZ", {}, false); }
bool foreignColumns() { return vanDevPenz() && rt::functionExists("PTDEVTOFT"); }

}  // namespace

std::string lang3(const char* hu, const char* de, const char* en) { return db::tr(db::Tri{hu, de, en}); }

std::string huDe(const char* hu, const char* de) { return pub::get("lHun").logicalOr(true) ? hu : de; }

// ---- cash book closings, desks, persons ------------------------------------------------------

Value describePnaplo() {
  static const std::vector<TitleRow> rows = {
      {{"Nyitódátum", "Öffnungsdatum", "Opening date"}, {"Nyitó;dátum", "Öffnungs-;datum", "Opening;date"}},
      {{"Záródátum", "Schlussdatum", "Closing date"}, {"Záró;dátum", "Schluss-;datum", "Closing;date"}},
      {{"Nyitóegyenleg", "Startbilanz", "Opening balance"}, {"Nyitóegyenleg", "Start-;bilanz", "Opening;balance"}},
      {{"Össz.bevétel", "Einnahme insg.", "Cash received"}, {"Bevétel;összesen", "Einnahme;insg.", "Cash;received"}},
      {{"Össz.kiadás", "Ausgabe insg.", "Cash spent"}, {"Kiadás;összesen", "Ausgabe;insg.", "Cash;spent"}},
      {{"Egyenleg", "Bilanz", "Cash balance"}, {"Egyenleg", "Bilanz", "Cash;balance"}},
      {{"Pénztár", "Kasse", "Code"}, {"P.", "K.", "Code"}},
      {{"Dev.nem", "Währung", "Currency"}, {"Dev.;nem", "Währ.", "Currency"}},
  };
  std::vector<std::string> heads;
  const Value titles = fromRows(rows, true, &heads);
  return publish("pnaplo", "PNAPLO", lang3("Pénztárnapló", "Kassenbilanz", "Cash book"), titles, list(heads));
}

void addPnaploIndex() { appendIndex(pub::get("pnaplo"), index("PNPENZT", "PNPENZTAR", Value("Pénztár"))); }

Value describePenztar() {
  static const std::vector<TitleRow> rows = {
      {{"Kód", "Kasse", "Code"}, {"Kód", "Kasse", "Code"}},
      {{"Pénztár neve", "Kassenbezeichnung", "Description"}, {"Pénztár neve", "Kassenbezeichnung", "Description"}},
      {{"Főkönyvi karton", "Buchungskonto", "Account nr"}, {"Főkönyvi karton", "Buchungskonto", "Account nr"}},
      {{"Dev.nem", "Währung", "Currency"}, {"Dev.nem", "Währung", "Currency"}},
      {{"Címletek", "Banknoten", "Denominations"},
       {"Címletek felsorolása (pontosvesszővel elválasztva)", "Banknotenliste (mit Semikolon separiert)",
        "Denominations (with semicolon separated)"}},
      {{"Dev.szorzó", "Kurs", "Course"}, {"Dev.szorzó", "Kurs", "Course"}},
      {{"Tiltás", "Verbot", "Remark"}, {"Tiltás", "Verbot", "Remarks"}},
  };
  std::vector<std::string> heads;
  const Value titles = fromRows(rows, true, &heads);
  return publish("Penztar", "PENZTAR", lang3("Pénztárak", "Kassen", "Checkout"), titles, list(heads));
}

Value describeSzemely() { return publish("Szemely", "SZEMELY", "Személyek", list({"Kód", "Személy", "Jog"}), Value()); }

// ---- voucher headers ---------------------------------------------------------------------------

Value describePtarfej() {
  static const std::vector<TitleRow> rows = {
      {{"Bizonylatszám", "Scheinnummer", "Voucher nr"}, {"Bizonylat;szám", "Scheinnr.", "Voucher nr"}},
      {{"Kiadás/Bevétel", "Ausgabe(K)/Einnahme(B)", "Expence(K)/Receipt(B)"}, {"Ki;Be", "Aus(K);Ein(B)", "Expence(K);Receipt(B)"}},
      {{"Bizonylat dátuma", "Scheindatum", "Date"}, {"Dátum", "Datum", "Date"}},
      {{"Partner", "Partner", "Customer"}, {"Partner", "Partner", "Customer"}},
      {{"Partner", "Partner", "Customer"}, {nullptr, nullptr, nullptr}},
      {{"Összeg", "Betrag", "Value"}, {nullptr, nullptr, nullptr}},
      {{"Mellékletek [db]", "Beilagen [Stk]", "Appendices[Pcs]"}, {"Mell.;db", "Beil.;Stk", "Append.;[Pcs]"}},
      {{"Kiállító", "Aussteller", "Drawer"}, {"Kiáll.", "Ausst.", "Drawer"}},
      {{"Ellenőr", "Prüfer", "Auditor"}, {"Ellenőr", "Prüfer", "Auditor"}},
      {{"Utalványozó", "Anweiser", "Remitter"}, {"Utalv.", "Anweiser", "Remitter"}},
      {{"Pénztáros", "Kassier", "Treasurer"}, {"Pénzt.", "Kassier", "Treasurer"}},
      {{"Teljesítés napja", "Erfüllungsdatum", "Date"}, {"Teljesítés;napja", "Erfüllungs-;datum", "Payment date"}},
      {{"Rögz.napja", "Eintragsdatum", "Date of input"}, {nullptr, nullptr, nullptr}},
      {{"R.kód", "Eintr.", "User ID"}, {nullptr, nullptr, nullptr}},
      {{"Pénztár kód", "Kassennr.", "Code"}, {"Pénztár;kód", "Kassen;nr", "Code"}},
      {{"Számla kapcsolat", "Rechnungsverbindung", "Related invoice"}, {"Számla;kapcs.", "Rechnungs-;verbind.", "Related inv."}},
      {{"Dev.nem", "Devise", "Currency"}, {"Dev.;nem", "Dev.", "Curr."}},
      {{"Dev.szorz.", "Dev.kurs", "Course"}, {"Dev.;szorz.", "Dev.;kurs", "Course"}},
  };
  std::vector<std::string> heads;
  const Value titles = fromRows(rows, true, &heads);
  const rt::Array& t = *titles.asArray();
  return publish("ptarfej", "PTARFEJ", lang3("Pénztárbizonylat", "Kassenschein", "Cash record"), titles, list(heads),
                 {index("PTF_SZ", "PTSZAM", t.at(1)), index("PTF_DAT", "PTDATUM", t.at(3))});
}

void FILESKKIEG(Value& aTarget, int nSet, int nCount) {
  static const char* const sets[4][3] = {{"Könyvel.státusz", "Felad.sorsz.", "Könyvelés azon."},
                                         {"Kö.;st.", "Fel.;ssz.", "Könyv.;azon."},
                                         {"Kötésszám", "Exp.számlaszám", "Hitel azon."},
                                         {"Kötésszám", "Export;számlaszám", "Hitel;azonosító"}};
  if (!aTarget.isArray() || nSet < 1 || nSet > 4) return;
  for (int i = 0; i < std::min(nCount, 3); ++i) aTarget.asArray()->items.emplace_back(sets[nSet - 1][i]);
}

void FILKKIEG_K(Value& aTarget, int nSet) {
  static const char* const sets[2][2] = {{"K.teljesít.napja", "Könyvelés napja"}, {"K.telj.;napja", "Könyvel.;napja"}};
  if (!aTarget.isArray() || nSet < 1 || nSet > 2) return;
  for (const char* t : sets[nSet - 1]) aTarget.asArray()->items.emplace_back(t);
}

void PFKIEG() {
  const Value d = ptarfej();
  if (!TableDesc::isDescriptor(d) || TableDesc(d).array().size() >= 6 || db::titlesOf(d).size() >= 19) return;
  Value titles = TableDesc(d).array().at(2), heads = TableDesc(d).array().at(3);
  FILESKKIEG(titles, 1, 3);
  if (heads.isArray() && heads.asArray() != titles.asArray()) FILESKKIEG(heads, 2, 3);
  db::FTOMBKIEG(d, 22, "ÁFA beszám.napja");
  db::FTOMBKIEG(d, 23, "ÁFA b.vég");
}

bool PFFLSKIEG(int nPos, const std::string& cTitle, const std::string& cHead) {
  if (nPos < 1) return false;
  return db::FTOMBKIEG(ptarfej(), nPos, cTitle, cHead);
}

void extendPtarfej(bool kompkont, bool posting) {
  const Value d = ptarfej();
  table::WorkArea* wa = table::workAreas().area(table::workAreas().areaOf("PTARFEJ"));
  if (!wa) return;
  // The partner indexes, the second on the table's fourth field; the posting-status index and
  // the further titles.
  appendIndex(d, index("PTF_PRT", "PTPARTNER", Value("Partner név")));
  appendIndex(d, index("PTF_PRK", wa->fieldCount() >= 4 ? wa->fieldName(4) : "PTPARKOD", Value("Partner kód"),
                       util::varValue("bV_PARTNN")));
  if (kompkont) {
    appendIndex(d, index("PTF_KST", "PTKONYVST", titleOf(d, 19)));
    db::FTOMBKIEG(d, 24, "K.teljesít.napja", "K.telj.;napja");
    db::FTOMBKIEG(d, 25, "ÁFA b.vég", "ÁFA b.vég");
  }
  auto at = [wa](const char* name) { return wa->fieldPos(name); };
  if (const int p = at("PTAZON"); p > 0) PFFLSKIEG(p, "Azonosító");
  if (const int p = at("PTUZLAG"); p > 0) PFFLSKIEG(p, "Üzletág");
  if (const int p = at("PTDKESZL"); p > 0) {
    PFFLSKIEG(p, lang3("Deviza egyenleg", "Währungs Bilanz", "Currency balance"),
              lang3("Deviza;egyenleg", "Währungs;Bilanz", "Currency;balance"));
    if (p < wa->fieldCount())
      PFFLSKIEG(p + 1, lang3("Forint egyenleg", "Forintbilanz", "Forint balance"),
                lang3("Forint;egyenleg", "Forint;Bilanz", "Forint;balance"));
  }
  if (const int p = at("PTKONTELL"); p > 0) db::FTOMBKIEG(d, p, "Kont.ellenőrzés", "Kont.;ell.");
  if (const int p = at("PAFAKAT"); p > 0) PFFLSKIEG(p, "Áfa kat.", "Áfa;kat.");
  const int feljel = at("PTFELJEL");
  if (posting && feljel > 0) {
    PFFLSKIEG(feljel, "Felad.jel", "Felad.;jel");
    if (const int p = at("PTFELAZON"); p > 0) PFFLSKIEG(p, "Felad.azon", "Felad.;azon");
    appendIndex(d, index("PTF_FJEL", "PTFELJEL", Value("Feladás jel")));
  }
}

void voucherHeaderColumns() {
  pub::set("cBevetel", Value(lang3("Bevétel", "Einnahme", "Receipt")));
  pub::set("cKiadas", Value(lang3("Kiadás", "Ausgabe", "Expense")));
  pub::set("cEgyenleg", Value(lang3("Egyenleg", "Bilanz", "Balance")));
  pub::set("cFeldolg", Value(lang3(" feldolgozása", " bearbeitung", " processing")));
  pub::set("cIdoszak", Value(lang3("Időszak határai", "Zeitperiode", "Input period")));
  pub::set("cOsszesen", Value(lang3("Összesen", "Insgesamt", "Total")));
  const std::string bev = pub::get("cBevetel").stringOr(""), ki = pub::get("cKiadas").stringOr("");
  const Value in = fld::computed(bev, "IIf(FieldGet(2)=='B',FieldGet(6),0)", "N", kPic);
  const Value out = fld::computed(ki, "IIf(FieldGet(2)=='K',FieldGet(6),0)", "N", kPic);
  Value set = db::fieldSet({1, 2, 3, 5});
  auto add = [&set](const Value& v) { set.asArray()->items.push_back(v); };
  add(in);
  add(out);
  Value sums = Value::array({in, out});
  if (pub::get("lTobbPenzt").logicalOr(false)) {
    if (foreignColumns()) {
      const std::string huf = huDe(" Ft-ban", " HUF");
      const Value inFt = fld::computed(bev + huf, "PTDEVTOFT(FieldGet(18),IIf(FieldGet(2)=='B',FieldGet(6),0),1)", "N", kPic);
      const Value outFt = fld::computed(ki + huf, "PTDEVTOFT(FieldGet(18),IIf(FieldGet(2)=='K',FieldGet(6),0),1)", "N", kPic);
      add(Value(17));
      add(inFt);
      add(outFt);
      add(Value(18));
      sums.asArray()->items.push_back(inFt);
      sums.asArray()->items.push_back(outFt);
    }
    add(Value(15));
  }
  // The signatories' names; without the cash lists' look-up the columns stay blank.
  const bool names = rt::functionExists("SZEMKIF");
  const Title heads[4] = {{"Kiállító", "Aussteller", "Drawer"},
                          {"Ellenőr", "Prüfer", "Auditor"},
                          {"Utalványozó", "Anweiser", "Remitter"},
                          {"Pénztáros", "Kassier", "Cashier"}};
  for (int i = 0; i < 4; ++i)
    add(fld::computed(pick(heads[i]), names ? "SZEMKIF(" + std::to_string(8 + i) + ")" : "Space(30)", "C"));
  pub::set("PtfFoSp", set);
  pub::set("PtfLstSp", set);
  pub::set("PtfSumSp", sums);
}

// ---- voucher items -----------------------------------------------------------------------------

Value describePtartet() {
  static const std::vector<TitleRow> rows = {
      {{"Sorszám", "Nummer", "Number"}, {"Sorszám", "Nummer", "Number"}},
      {{"T.szám", "Posten", "Position"}, {"Tét.", "Pos.", "Pos."}},
      {{"Kpf.jogcím", "Umsatztitel", "Title"}, {"Jc.", "Tit.", "Title"}},
      {{"Fők.karton", "Buchungskonto", "Booking account"}, {"Főkönyvi;karton", "Buchungs-;konto", "Booking;account"}},
      {{"Szöveg", "Text", "Text"}, {"Szöveg", "Text", "Text"}},
      {{"Összeg", "Betrag", "Amount"}, {"Összeg", "Betrag", "Amount"}},
      {{"Másodl.karton", "2.Buchungskonto", "Secondary account"}, {"Másodlag.;karton", "2.Buchungs-;konto", "Secondary;account"}},
  };
  std::vector<std::string> heads;
  Value titles = fromRows(rows, true, &heads);
  auto both = [&](const std::string& t) {
    titles.asArray()->items.emplace_back(t);
    heads.push_back(t);
  };
  if (rt::varExists("tema")) both(huDe("Témaszám", "Themennr."));
  const bool customs = VANFILE("PFORDADO.TXT");
  if (customs) {
    both("Vámtarifa");
    both("Tömeg");
  }
  const Value d = publish("ptartet", "PTARTET", lang3("Pénztárbizonylat tétel", "Kasseschein posten", "Cash record positions"),
                          titles, list(heads), {index("PTT_S", "PTTSOR", titles.asArray()->at(1))});
  // The columns: the header's kind, date and partner beside each item.
  const Value head = ptarfej();
  Value set = db::fieldSet({1, 2});
  auto add = [&set](const Value& v) { set.asArray()->items.push_back(v); };
  for (int f : {2, 3, 5}) add(fld::lookup(head, Value(1), Value(f)));
  for (int f : {3, 5, 6}) add(Value(f));
  Value sums = Value::array({Value(6)});
  if (pub::get("lTobbPenzt").logicalOr(false)) {
    if (foreignColumns()) {
      add(fld::lookup(head, Value(1), Value(17)));
      const Value ft = fld::computed("Érték Ft-ban", "PTDEVTOFT(KodKif(ptarfej,FieldGet(1),18,.F.),FieldGet(6),1)", "N", kPic);
      add(ft);
      add(fld::lookup(head, Value(1), Value(18)));
      sums.asArray()->items.push_back(ft);
    }
    add(fld::lookup(head, Value(1), Value(15)));
  }
  for (int f : {7, 8, 9, 10, 11}) add(fld::lookup(head, Value(1), Value(f)));
  add(Value(4));
  add(Value(7));
  if (customs) {
    const int n = static_cast<int>(titles.asArray()->size());
    add(Value(n - 1));
    add(Value(n));
  }
  pub::set("PttFoSp", set);
  pub::set("PttLstSp", set);
  pub::set("PttSumSp", sums);
  return d;
}

void addPtartetKeyIndex() {
  std::string key = "PtInd(PTTSOR*100+PTTTETEL)";
  if (pub::get("cPBAzTip").stringOr("N") == "C") key = "PTTSOR+Str(PTTTETEL,2)";
  else if (util::logicalIfExists("LADSDBE", {}, false)) key = "Str(PTTSOR*100+PTTTETEL,12)";
  appendIndex(pub::get("ptartet"), index("PTT_SZ", key, Value("Sorszám+tétel")));
}

// ---- legal titles, account splits --------------------------------------------------------------

Value describeKpjc() {
  std::vector<std::string> t = {huDe("Kód", "Kode"), huDe("Jogcím megnevezése", "Titel Bezeichnung"),
                                huDe("Főkönyvi;karton", "Buchungs-;konto"),
                                VANDBFILE("FOKSZM") ? "Munkaszám" : "Másodlagos;karton"};
  if (rt::functionExists("BUBE") && util::logicalIfExists("BUBE", {}, false)) {
    const std::string account = t[2];
    t[3] = account + " 2.";
    t.push_back(account + " 3.");
    t.push_back(account + " 4.");
    t[2] = account + " 1.";
  }
  return publish("kpjc", "KPJC", huDe("Készpénzforgalmi jogcímek", "Bargeldumsatz-titeln"), list(t), Value());
}

void addKpjcIndexes(int jcIndex) {
  const Value d = pub::get("kpjc");
  if (jcIndex <= 0) return;
  appendIndex(d, index("KPJCKOD", "KPJCKOD", titleOf(d, 1)));
  appendIndex(d, index("KPJCNEV", "HUpper(KPJCNEV)", titleOf(d, 2)));
  if (jcIndex > 2) appendIndex(d, index("KPJCFOK", "KPFOK", titleOf(d, 3)));
}

Value describeKhkn() {
  return publish("khkn", "KHKN", "Másodlagos könyvelés", list({"Bontandó szám", "Szám", "Ellenszámlaszám"}), Value());
}

// ---- payment links, settlement states ----------------------------------------------------------

Value describeKszamban() {
  const Value titles = list({huDe("Számlaszám", "Rechnungsnr."), huDe("Bankbiz.szám", "Bankscheinnr."), huDe("Érték", "Wert"),
                             huDe("Pénztárb.sz.", "Kassenscheinnr.")});
  const rt::Array& t = *titles.asArray();
  return publish("kszamban", "KSZAMBAN", huDe("Kiszámla - Bank", "Rechnung - Bank"), titles, Value(),
                 {index("KSB_SSZ", "KSZAMSZAM", t.at(1)), index("KSB_BSZ", "KBIZBANK", t.at(2)),
                  index("KSB_PSZ", "KPENZTSZ", t.at(4))});
}

Value describeBszamban() {
  const Value k = pub::get("kszamban");
  const rt::Array& a = TableDesc(k).array();
  const Value titles = a.at(2), heads = a.at(3);
  return publish("bszamban", "BSZAMBAN", huDe("Beszámla-Bank", "Rechnung - Bank"), titles, heads,
                 {index("BSB_SSZ", "BSZAMSZAM", titleOf(k, 1)), index("BSB_BSZ", "BBIZSZAM", titleOf(k, 2)),
                  index("BSB_PSZ", "BPENZTSZ", titleOf(k, 4))});
}

Value describeSzamlal() {
  return publish("szamlal", "SZAMLAL", "Számla állapot", list({"Kód", "Állapot", "Állapot"}), Value());
}

// ---- tables kept where found -------------------------------------------------------------------

void describeFoundTables() {
  if (VANDBFILE("FOKSZM")) {
    // Order 2 is the one by account number, as the secondary-ledger checks read it.
    publish("fokszm", "FOKSZM", "Munkaszámok", list({"Munkaszám", "Megnevezés", "Karton"}), Value(),
            {index("FOKM_VKD", "Val(FMSZAM)", Value("Sorrend")), index("FOKM_KOD", "FMSZAM", Value("Munkaszám"))});
  }
  // The supplier invoices with the indexes of the table catalogue.
  auto catalogued = [](const char* var, const char* file, const std::string& title) {
    std::vector<IndexSpec> ix;
    for (const db::CatalogueTable& t : db::Catalogue::builtin().tables())
      if (t.file == file)
        for (const db::CatalogueIndex& i : t.indexes)
          if (i.when.empty()) ix.push_back(index(i.name, i.key, Value()));
    publish(var, file, title, Value::array(), Value(), ix);
  };
  if (VANDBFILE("BSZLAFEJ")) {
    catalogued("bszlafej", "BSZLAFEJ", huDe("Beérkezett számlák", "Eingangsrechnungen"));
    if (VANDBFILE("BSZLATET")) catalogued("bszlatet", "BSZLATET", huDe("Beérkezett számla tételei", "Eingangsrechnungsposten"));
  }
}

void PBKAPCSJAV(const Value& desc) {
  if (!DBSELECT(desc, Value(false), Value(1))) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa || wa->fieldCount() < 4) return;
  for (; !wa->eof(); wa->skip()) {
    const Value v = wa->fieldGet(4);
    if (!v.isString() || rt::isEmpty(v)) continue;
    if (rt::parseNumber(rt::alltrim(v.asString())) != 0) continue;
    if (!DB_IO(desc, DBIO_RLOCK)) continue;
    wa->fieldPut(4, Value(std::string(v.asString().size(), ' ')));
    DB_IO(desc, DBIO_UNLOCK);
  }
}

VAB_REGISTER(finance_descriptors) {
  rt::registerFunction("PFKIEG", [](rt::Args) { PFKIEG(); return Value(); }, 0, 0);
  rt::registerFunction("PFFLSKIEG", [](rt::Args a) {
    return Value(PFFLSKIEG(static_cast<int>(a[1].numberOr(0)), a[2].stringOr(""), a[3].stringOr("")));
  }, 2, 3);
  rt::registerFunction("FILESKKIEG", [](rt::Args a) {
    Value t = a[1];
    FILESKKIEG(t, static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0)));
    return Value();
  }, 3, 3);
  rt::registerFunction("FILKKIEG_K", [](rt::Args a) {
    Value t = a[1];
    FILKKIEG_K(t, static_cast<int>(a[2].numberOr(0)));
    return Value();
  }, 2, 2);
  rt::registerFunction("PBKAPCSJAV", [](rt::Args a) { PBKAPCSJAV(a[1]); return Value(); }, 1, 1);
}

}  // namespace vab::finance
