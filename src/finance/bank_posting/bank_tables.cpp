#include "finance/bank_posting/bank_tables.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "db/dict/dictionary.h"
#include "finance/tables/structures.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/partner_helpers.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::finance::bank {

using rt::Value;
namespace pub = rt::publics;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNames[kFullCount + 1] = {
    "",          "BBSORSZAM", "BBKIVONAT",  "BBTIPUS",    "BBSZAM",     "BBDATUM",    "BBPARNER",   "BBPBANK",
    "BBPCSEKK",  "BBFOK",     "BBJELOL",    "BBBANK",     "BBCSEKK",    "BBTELJ",     "BBKOZLEM",   "BBOSSZEG",
    "BBFIZETH",  "BBNYOMT",   "BBELO",      "BBELFOK",    "BBFOKM",     "BBROGZDAT",  "BBROGZKOD",  "BBDEVIZA",
    "BBDEVERTEK", "BBDEVSZORZ", "BBDBANKKTG", "BBSZDEVIZA", "BBSZDEVERT", "BBSZDEVSZ", "BBDDBNKKTG", "BBDKERELT"};

using db::FieldTitle;
using db::Tri;

const std::vector<FieldTitle>& bankbizTitles() {
  static const std::vector<FieldTitle> t = {
      {{"Bizonylatsorszám", "Scheinnummer", "Voucher nr."}, {"Biz.;sorsz", "Schein;nr.", "Vouch.;nr."}},
      {{"Kivonatsorszám", "Auszugnummer", "Statement nr."}, {"Kiv.sorszám", "Auszugnr.", "Statement nr."}},
      {{"Típus", "Typ", "Type"}, {"Típus", "Typ", "Type"}},
      {{"Bizonylatszám", "Scheinnummer", "Voucher nr."}, {"Biz.szám", "Scheinnr.", "Vouch.nr."}},
      {{"Dátum", "Datum", "Date"}},
      {{"Partner", "Partner", "Partner"}},
      {{"Partner bankszám", "Partner Bank", "Partner bank"}, {"Partner bank", "Partner Bank", "Partner bank"}},
      {{"Partner pf.j.szám", "Partner Bankkonto", "Partner bank account"}},
      {{"T/K számlaszám", "S/H Kontonummer", "D/C account"}},
      {{"Jelölő adat", "Markierer", "Marker"}},
      {{"Bankazonosító", "Bank ID", "Bank ID"}},
      {{"Pénzf.jelzőszám", "Bankkontonummer", "Account nr."}},
      {{"Teljesítés dátuma", "Leistungsdatum", "Delivery date"}, {"Teljesít.;dátuma", "Begleichungs-;datum", "Payment;date"}},
      {{"Közlemény", "Mitteilung", "Notice"}},
      {{"Bizonylat összege", "Bankscheinbetrag", "Voucher amount"}, {"Bizonylat;összege", "Schein-;betrag", "Voucher;amount"}},
      {{"Fizetési határidő", "Zahlungstermin", "Due date"}, {"Fizetési;határidő", "Zahlungs-;termin", "Due;date"}},
      {{"Nyomtatás", "Ausdrucken", "Print"}, {"Ny.;sz", "D.;nr", "Pr.;nr."}},
      {{"Előleg", "Vorschuss", "Advance"}},
      {{"Követel számlaszám", "Haben Buchungskonto", "Credit account"}, {"Köv.sz.", "Haben", "Cred.acc."}},
      {{"Másodl.számlaszám", "2.Buchungskonto", "Secondary account"}, {"Másodl.sz.", "2.Konto", "Sec.acc."}},
      {{"Rögz.napja", "Eintragsdatum", "Entry date"}},
      {{"R.kód", "Einträger", "User"}},
      {{"Dev.nem", "Devise", "Currency"}},
      {{"Deviza érték  ", "Devisenwert", "Currency value "}, {"Deviza érték", "Devisenwert", "Currency value"}},
      {{"Árfolyam", "Devisenkurs", "Course"}},
      {{"Bankköltség", "Bankkosten", "Bank cost"}},
      {{"Telj.dev.nem", "Begleichungsdev.", "Payment currency"}, {"Telj.;dev.nem", "Erf.;dev.", "Payment;currency"}},
      {{"Telj.dev.érték", "Begl.dev.wert", "Payment curr. value"}, {"Telj.;dev.érték", "Erf.;dev.wert", "Payment;curr.value"}},
      {{"Telj.árfolyam", "Begleichungskurs", "Course of exch."}, {"Telj.;árfolyam", "Erf.;kurs", "Course;of exch."}},
      {{"Dev.bankktg", "Dev.Bankkosten", "Bank cost (curr.)"}},
      {{"Kerekít.elt.", "Abrundungsdiff.", "Rounding diff."}},
  };
  return t;
}

const std::vector<FieldTitle>& kivonatTitles() {
  static const std::vector<FieldTitle> t = {
      {{"Kivonatsorszám", "Auszugsnr.", "Statement nr."}, {"Sor-;szám", "Nr.", "Nr."}},
      {{"Kivonatszám (banki)", "Auszugsnr. (Bank)", "Statement nr.(bank)"}, {"Kivonatsz.;(banki)", "Auszugsnr.;(Bank)", "Statement;(bank)"}},
      {{"Kivonat dátuma", "Auszugsdatum", "Statement date"}, {"Kivonat;dátuma", "Auszugs;datum", "Statement;date"}},
      {{"Saját pénzf.jelzőszám", "Eigene Bankkontonr.", "Own bank account nr."}},
      {{"Saját bankszám", "Eigene Banknr.", "Own bank nr."}},
      {{"Terhelés összesen", "Soll Summe", "Total debit"}, {"Terhelés;összesen", "Soll;Summe", "Total;debit"}},
      {{"Jóváírás összesen", "Haben Summe", "Total credit"}, {"Jóváírás;összesen", "Haben;Summe", "Total;credit"}},
      {{"Lezárt?", "Geschlossen?", "Closed?"}},
  };
  return t;
}

Value textList(std::initializer_list<Tri> texts) {
  Value a = Value::array();
  for (const Tri& t : texts) a.asArray()->items.emplace_back(db::tr(t));
  return a;
}

// A descriptor of head and titles, the headings the very list of the titles.
Value titled(const char* var, const char* file, const Tri& title, Value titles) {
  Value d = makeDescriptor(TableHead{file, db::tr(title), false, {}}, titles, titles);
  if (!pub::exists(var)) pub::create(var, Value());
  pub::set(var, d);
  return d;
}

IndexSpec spec(const char* tag, const char* key, const Value& title = Value(""), const Value& extra = {}) {
  IndexSpec s;
  s.name = tag;
  s.key = key;
  s.title = title;
  s.extra = extra;
  return s;
}

Value described(const char* var, const char* file, const Tri& title, const std::vector<FieldTitle>& rows,
                const std::vector<IndexSpec>& ix) {
  Value titles = Value::array(), heads = Value::array();
  for (const FieldTitle& r : rows) {
    titles.asArray()->items.emplace_back(db::tr(r.title));
    heads.asArray()->items.emplace_back(r.heading.hu ? db::tr(r.heading) : std::string());
  }
  // A heading not given is the field title itself.
  for (size_t i = 0; i < heads.asArray()->items.size(); ++i)
    if (heads.asArray()->items[i].stringOr("").empty()) heads.asArray()->items[i] = titles.asArray()->items[i];
  Value d = makeDescriptor(TableHead{file, db::tr(title), false, {}}, titles, heads, ix);
  if (!pub::exists(var)) pub::create(var, Value());
  pub::set(var, d);
  return d;
}

Value titleAt(const Value& d, int n) { return db::titlesOf(d).at(n); }

bool fits(const table::FieldDef& f, const Value& v) {
  switch (f.type) {
    case 'C': case 'M': return v.isString();
    case 'N': case 'F': case 'I': case 'Y': case 'B': return v.isNumeric();
    case 'D': case 'T': case '@': return v.isDate();
    case 'L': return v.isLogical();
    default: return false;
  }
}

}  // namespace

std::string_view fieldName(int pos) { return pos >= 1 && pos <= kFullCount ? kNames[pos] : std::string_view(); }

int BankFields::byName(std::string_view name) const {
  const std::string u = rt::upper(std::string(rt::alltrim(name)));
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == u) return static_cast<int>(i) + 1;
  return 0;
}

BankFields fieldsOf(table::WorkArea& wa) {
  BankFields f;
  f.count = wa.fieldCount();
  for (int i = 1; i <= f.count; ++i) f.names.push_back(rt::upper(wa.fieldName(i)));
  for (int p = 1; p <= kFullCount; ++p) f.at[static_cast<size_t>(p)] = wa.fieldPos(kNames[p]);
  f.felazon = wa.fieldPos("BBFELAZON");
  f.feljel = wa.fieldPos("BBFELJEL");
  f.keszl = wa.fieldPos("BBDKESZL");
  if (f.keszl > 0 && f.keszl < f.count) {
    const table::FieldDef next = wa.fieldDef(f.keszl + 1);
    const table::FieldDef own = wa.fieldDef(f.keszl);
    if (own.type == 'N' && next.type == 'N') f.keszlFt = f.keszl + 1;
  }
  if (f.keszlFt == 0) f.keszl = 0;  // the stock is kept only with both of its fields
  f.kontell = wa.fieldPos("BBKONTELL");
  f.temaszam = wa.fieldPos("BBTEMASZAM");
  // The compensation installations' fields stand by position after field 31 of a full table;
  // a field the map knows by name (posting, stock, coded mark, job number) is never one of them.
  if (f.at[kDkerelt] == kDkerelt) {
    for (int p = kFaj; p <= kExtraLast && p <= f.count; ++p) {
      const bool named = p == f.felazon || p == f.feljel || p == f.keszl || p == f.keszlFt || p == f.kontell ||
                         p == f.temaszam || p == wa.fieldPos("BBDKESZL");
      f.at[static_cast<size_t>(p)] = named ? 0 : p;
    }
  }
  return f;
}

BankFields fieldsOf(const Value& table) {
  const Value d = table.isNil() ? bankbiz() : table;
  std::string alias = "BANKBIZ";
  if (d.isString()) alias = rt::upper(std::string(rt::alltrim(d.stringOr(""))));
  else if (TableDesc::isDescriptor(d)) alias = rt::upper(TableDesc(d).alias());
  table::WorkAreas& areas = table::workAreas();
  const int n = areas.areaOf(alias);
  if (n <= 0) return {};
  return fieldsOf(*areas.area(n));
}

Value BankFields::get(table::WorkArea& wa, int pos) const {
  const int f = field(pos);
  return f > 0 ? wa.fieldGet(f) : Value();
}

bool BankFields::put(table::WorkArea& wa, int pos, const Value& v) const {
  const int f = field(pos);
  if (f <= 0 || !fits(wa.fieldDef(f), v)) return false;
  wa.fieldPut(f, v);
  return true;
}

Value BankFields::load(table::WorkArea& wa) const {
  const int n = std::max<int>(kFullCount, std::min<int>(count, kExtraLast));
  Value a = Value::array(std::vector<Value>(static_cast<size_t>(n)));
  for (int p = 1; p <= n; ++p) a.asArray()->at(p) = get(wa, p);
  return a;
}

void BankFields::store(table::WorkArea& wa, const Value& aGet, bool keepSerial) const {
  if (!aGet.isArray()) return;
  const rt::Array& a = *aGet.asArray();
  const int n = std::min<int>(static_cast<int>(a.size()), kExtraLast);
  for (int p = keepSerial ? 2 : 1; p <= n; ++p)
    if (!a.at(p).isNil()) put(wa, p, a.at(p));
}

Value BankFields::blank(table::WorkArea& wa, int pos) const {
  const int f = field(pos);
  if (f <= 0) return Value();
  const table::FieldDef d = wa.fieldDef(f);
  switch (d.type) {
    case 'C': return Value(std::string(static_cast<size_t>(d.len), ' '));
    case 'N': case 'F': return Value::number(0, d.dec);
    case 'D': return Value(rt::Date());
    case 'L': return Value(false);
    default: return Value();
  }
}

Value bankbiz() { return pub::exists("bankbiz") ? pub::get("bankbiz") : Value(); }
Value kivonat() { return pub::exists("kivonat") ? pub::get("kivonat") : Value(); }
Value bbiztip() { return pub::exists("bbiztip") ? pub::get("bbiztip") : Value(); }
Value sbank() { return pub::exists("sbank") ? pub::get("sbank") : Value(); }
Value szamlal() { return pub::exists("szamlal") ? pub::get("szamlal") : Value(); }

std::string kivKKey() { return "KivK(KKESZ)"; }

// The key function itself is the shared one, registered pure by the partner helpers.
std::string KIVK(const Value& closed) { return sales::KIVK(closed); }

bool masDev() { return pub::exists("lBbMasDev") && pub::get("lBbMasDev").logicalOr(false); }

void FILESBANKBIZ() {
  // Steps 1-3: the bank documents with every title of the full field list, whatever the table.
  const Value bb = described("bankbiz", "BANKBIZ", {"Bankbizonylat", "Bankscheine", "Bank records"}, bankbizTitles(),
                             {spec("BB_SSZ", "BBSORSZAM"), spec("BB_KIV", "BBKIVONAT"),
                              spec("BB_PAR", "BBPARNER", Value(""), util::varValue("bV_PARTNN"))});
  db::setIndexTitle(bb, 1, titleAt(bb, 1));
  db::setIndexTitle(bb, 2, titleAt(bb, 2));
  db::setIndexTitle(bb, 3, titleAt(bb, 6));
  // The fourth element of the partner order stays empty.
  TableDesc(bb).indexArray(3).at(4) = Value();
  if (!pub::exists("lBbMasDev")) pub::create("lBbMasDev", Value(false));
  pub::set("lBbMasDev", Value(VANFILE("BBMASDEV.TXT")));
  // Step 5: the statements; no database server here, so the key is the key function's.
  const Value kv = described("kivonat", "KIVONAT", {"Bankkivonat", "Bankauszug", "Bank statement"}, kivonatTitles(),
                             {spec("KIV_SSZ", "KSORSZAM"), spec("KIV_SZ", "KIVONATS"),
                              spec("KIV_K", kivKKey().c_str(), Value("Készültség"))});
  db::setIndexTitle(kv, 1, titleAt(kv, 1));
  db::setIndexTitle(kv, 2, titleAt(kv, 2));
  // Step 6: the small tables, their headings the very list of their titles.
  titled("bbiztip", "BBIZTIP", {"Bankbizonylat típus", "Bankscheintyp", "Bank record type"},
         textList({{"Kód", "Kode", "Code"}, {"Bankbizonylat típus", "Bankscheintyp", "Type description"}}));
  titled("sbank", "SBANK", {"Saját bankszámlaszámok", "Eigene Bankkonten", "Own bank accounts"},
         textList({{"Pénzf.jelzőszám", "Bankkontonr.", "Bank account nr."},
                   {"Bank neve", "Bank Name", "Bank name"},
                   {"Főkönyvi szám", "Buchungskonto", "Booking account"},
                   {"Kerekítés", "Abrundung", "Rounding"},
                   {"Dev.;nem", "Dev.", "Curr."},
                   {"Árfolyam", "Kurs", "Course"},
                   {"IBAN;kód", "IBAN;Kode", "IBAN;code"},
                   {"SWIFT;kód", "SWIFT;Kode", "SWIFT;code"},
                   {"Típus;Bev.+Utal", "Típus;Bev.+Utal", "Típus;Bev.+Utal"}}));
  titled("szamlal", "SZAMLAL", {"Számla állapot", "Rechnung Stand", "State of invoice"},
         textList({{"Kód", "Kode", "Code"}, {"Állapot", "Stand", "State"}}));
  // Step 7.
  if (!pub::exists("lMunkaszam")) pub::create("lMunkaszam", Value(false));
  pub::set("lMunkaszam", Value(false));
}

bool VANBANKBIZ() { return rt::varExists("bankbiz"); }

std::optional<Value> sbankField(std::string_view account, std::string_view name) {
  const Value desc = sbank();
  if (!TableDesc::isDescriptor(desc) || !VANDBFILE(TableDesc(desc).file())) return std::nullopt;
  table::WorkAreas& areas = table::workAreas();
  const bool wasOpen = areas.areaOf(TableDesc(desc).alias()) > 0;
  std::optional<Value> out;
  int opened = 0;
  {
    TableVisit visit("sbank", 1);
    table::WorkArea* w = visit.w();
    if (!w) return std::nullopt;
    opened = w->number();
    const int pos = w->fieldPos(name);
    if (pos > 0) {
      const std::string wanted(rt::rtrim(account));
      table::BlockReads blocks(w->file(), true);  // a small table: read at once
      for (w->goTop(); !w->eof(); w->skip(1)) {
        const Value f = w->fieldGet(1);
        if (!f.isString() || rt::rtrim(f.asString()) != wanted) continue;
        out = w->fieldGet(pos);
        break;
      }
    }
  }
  if (!wasOpen && opened > 0) {
    const int current = areas.current();
    areas.close(opened);
    areas.select(current);
  }
  return out;
}

bool createBankTables(bool stock) {
  const fs::path dir = fs::path(rt::taskDataDir());
  std::error_code ec;
  std::string tmpl = (dir / ".banktables-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return false;
  const fs::path temp = tmpl;
  struct Gone {
    const fs::path& p;
    ~Gone() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } gone{temp};
  // Each table is made whole in the private folder and linked into place only where no table of
  // that name stands: of two stations the second finds the first one's and keeps it. BANKBIZ,
  // whose presence switches the bank part on, comes last.
  auto place = [&](const std::string& file, const std::vector<table::FieldDef>& fields) {
    const fs::path target = dir / (file + ".DBF");
    if (VANDBFILE(file)) return true;
    const fs::path made = temp / (file + ".DBF");
    try {
      table::createTable(made.string(), fields);
    } catch (...) {
      return false;
    }
    if (::link(made.c_str(), target.c_str()) == 0) return true;
    return errno == EEXIST;
  };
  auto catalogued = [&](const char* file) {
    const db::CatalogueTable* t = db::Catalogue::builtin().table(file);
    if (!t) return false;
    std::vector<table::FieldDef> fields;
    for (const db::CatalogueField& f : t->fields) fields.push_back({f.name, f.type, f.width, f.decimals});
    return place(t->file, fields);
  };
  bool ok = catalogued("KIVONAT") && catalogued("BBIZTIP") && catalogued("SBANK") && catalogued("SZAMLAL");
  if (!ok) return false;
  std::vector<table::FieldDef> bb = BANKBSTRU(VANFILE("BBMASDEV.TXT"));
  if (stock) {
    bb.push_back({"BBDKESZL", 'N', 14, 2});
    bb.push_back({"BBDKESZLFT", 'N', 14, 2});
  }
  return place("BANKBIZ", bb);
}

VAB_REGISTER(finance_bank_tables) {
  rt::registerFunction("FILESBANKBIZ", [](rt::Args) { FILESBANKBIZ(); return Value(); }, 0, 0);
  rt::registerFunction("VANBANKBIZ", [](rt::Args) { return Value(VANBANKBIZ()); }, 0, 0, true);
}

BankListVisit::BankListVisit(const Value& desc, int order) {
  Value area;
  if (!DBSET(desc, save_, Value(order), &area)) return;
  w_ = table::workAreas().area(static_cast<int>(area.numberOr(0)));
  if (w_) w_->setOrder(order);
}

BankListVisit::~BankListVisit() { DBREST(save_); }

}  // namespace vab::finance::bank
