#include "tools/demo/demo_firm.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QApplication>

#include "app/menu/zt_modules.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "db/dict/catalogue.h"
#include "platform/os/windows_api.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "sales/lines/cash_sale/sale_save.h"
#include "stock/movements/movement_unit.h"
#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/opening.h"
#include "stock/stocktaking/selection.h"

namespace vab::tools {

namespace fs = std::filesystem;
using rt::Value;

namespace {

[[noreturn]] void fail(const std::string& what) { throw db::DataDirError(db::DataDirError::Kind::Failed, what); }

using Fields = std::vector<std::pair<const char*, Value>>;

// Rows written through the access layer into the table of the public descriptor `name`, so that
// its indexes know them; a field the table lacks is a fault of this set-up, never dropped.
void rows(const char* name, const std::vector<Fields>& records) {
  const Value desc = rt::publics::get(name);
  if (!TableDesc::isDescriptor(desc)) fail(std::string("no table described as ") + name);
  if (!DBSELECT(desc)) fail(std::string("cannot open the table of ") + name);
  for (const Fields& r : records) {
    if (!DB_IO(desc, DBIO_APPEND)) fail(std::string("cannot append to the table of ") + name);
    table::WorkArea* w = table::workAreas().currentArea();
    for (const auto& [field, v] : r) {
      if (w->fieldPos(field) <= 0) fail(std::string(name) + " has no field " + field);
      w->fieldPut(field, v);
    }
  }
  DB_IO(desc, DBIO_COMMIT);
  DB_IO(desc, DBIO_UNLOCK);
  DB_IO(desc, DBIO_CLOSE);
}

void writeMarker(const fs::path& dir, const char* name, const std::string& text) {
  std::string bytes;
  if (!rt::fromUtf8(text, rt::CodePage::Cp852, bytes)) fail(std::string("marker text of ") + name);
  std::string error;
  if (!rt::writeFileReplacing((dir / name).string(), bytes, &error)) fail(error);
}

// A table of the catalogue that a new data directory leaves out, made as the others are.
void addTable(const fs::path& dir, const char* file) {
  const db::CatalogueTable* t = db::Catalogue::builtin().table(file);
  if (!t) fail(std::string("the catalogue has no table ") + file);
  db::createCatalogueTable(dir.string(), *t);
}

// The countries: Hungary under the code the partner form offers, the others by their ISO codes;
// the EU members also in the EU table with the build of their VAT numbers ("9" a digit).
struct Country {
  const char* code;
  const char* name;
  std::vector<const char*> vatPatterns;  // empty: not an EU member
};
const std::vector<Country>& countries() {
  static const std::vector<Country> list = {
      {"H", "Magyarország", {"HU99999999"}},
      {"AT", "Ausztria", {"ATU99999999"}},
      {"BE", "Belgium", {"BE9999999999"}},
      {"BG", "Bulgária", {"BG999999999", "BG9999999999"}},
      {"CY", "Ciprus", {"CY99999999L"}},
      {"CZ", "Csehország", {"CZ99999999", "CZ999999999", "CZ9999999999"}},
      {"DK", "Dánia", {"DK99999999"}},
      {"EE", "Észtország", {"EE999999999"}},
      {"FI", "Finnország", {"FI99999999"}},
      {"FR", "Franciaország", {"FR99999999999"}},
      {"GR", "Görögország", {"EL999999999"}},
      {"NL", "Hollandia", {"NL999999999B99"}},
      {"HR", "Horvátország", {"HR99999999999"}},
      {"IE", "Írország", {"IE9999999WI"}},
      {"PL", "Lengyelország", {"PL9999999999"}},
      {"LV", "Lettország", {"LV99999999999"}},
      {"LT", "Litvánia", {"LT999999999", "LT999999999999"}},
      {"LU", "Luxemburg", {"LU99999999"}},
      {"MT", "Málta", {"MT99999999"}},
      {"DE", "Németország", {"DE999999999"}},
      {"IT", "Olaszország", {"IT99999999999"}},
      {"PT", "Portugália", {"PT999999999"}},
      {"RO", "Románia", {"RO99", "RO999", "RO9999", "RO99999", "RO999999", "RO9999999", "RO99999999", "RO999999999", "RO9999999999"}},
      {"ES", "Spanyolország", {"ES99999999X", "ESX99999999"}},
      {"SE", "Svédország", {"SE999999999999"}},
      {"SK", "Szlovákia", {"SK9999999999"}},
      {"SI", "Szlovénia", {"SI99999999"}},
      {"CH", "Svájc", {}},
      {"GB", "Egyesült Királyság", {}},
      {"NO", "Norvégia", {}},
      {"RS", "Szerbia", {}},
      {"UA", "Ukrajna", {}},
      {"US", "Amerikai Egyesült Államok", {}},
  };
  return list;
}

void codeTables() {
  std::vector<Fields> orszag, eu;
  for (const Country& c : countries()) {
    orszag.push_back({{"ORKOD", Value(c.code)}, {"ORNEV", Value(c.name)}});
    for (const char* p : c.vatPatterns) eu.push_back({{"EUORKOD", Value(c.code)}, {"EUADOSZ", Value(p)}});
  }
  rows("orszag", orszag);
  rows("vpjc", {{{"VPKOD", Value("BER")}, {"VPNEV", Value("Bérleti díj")}},
                {{"VPKOD", Value("HIT")}, {"VPNEV", Value("Hiteltörlesztés")}},
                {{"VPKOD", Value("ADO")}, {"VPNEV", Value("Adófizetés")}},
                {{"VPKOD", Value("EGY")}, {"VPNEV", Value("Egyéb")}}});
  rows("euorszag", eu);

  static const char* const counties[] = {"Budapest", "Baranya", "Bács-Kiskun", "Békés", "Borsod-Abaúj-Zemplén",
                                         "Csongrád-Csanád", "Fejér", "Győr-Moson-Sopron", "Hajdú-Bihar", "Heves",
                                         "Komárom-Esztergom", "Nógrád", "Pest", "Somogy", "Szabolcs-Szatmár-Bereg",
                                         "Jász-Nagykun-Szolnok", "Tolna", "Vas", "Veszprém", "Zala"};
  std::vector<Fields> megye;
  for (size_t i = 0; i < std::size(counties); ++i) {
    char code[24];
    std::snprintf(code, sizeof code, "%02zu", i + 1);
    megye.push_back({{"MEGYEKOD", Value(code)}, {"MEGYENEV", Value(counties[i])}});
  }
  rows("megye", megye);
  // The statistical activity codes of the trades the demo's partners are in: the divisions and
  // their classes, the picker going from one to the other.
  const auto ksh = [](const char* code, const char* name, bool final) {
    return Fields{{"KOD", Value(code)}, {"KSHNEV", Value(name)}, {"KSHLEVEL", Value(final ? "I" : "N")}};
  };
  rows("kshkod", {ksh("41", "Épületek építése", false), ksh("4120", "Lakó- és nem lakó épület építése", true),
                  ksh("43", "Speciális szaképítés", false), ksh("4322", "Víz-, gáz-, fűtés-, légkondicionáló-szerelés", true),
                  ksh("46", "Nagykereskedelem (kivéve: jármű, motorkerékpár)", false),
                  ksh("4674", "Fémáru, szerelvény, fűtési berendezés nagykereskedelme", true),
                  ksh("47", "Kiskereskedelem (kivéve: gépjármű, motorkerékpár)", false),
                  ksh("4752", "Vasáru-, festék-, üvegkiskereskedelem", true)});

  rows("meegys", {{{"KOD", Value("DB")}, {"NEV", Value("darab")}, {"NEVN", Value("Stück")}, {"NEVA", Value("piece")}},
                  {{"KOD", Value("KG")}, {"NEV", Value("kilogramm")}, {"NEVN", Value("Kilogramm")}, {"NEVA", Value("kilogram")}},
                  {{"KOD", Value("L")}, {"NEV", Value("liter")}, {"NEVN", Value("Liter")}, {"NEVA", Value("litre")}},
                  {{"KOD", Value("M")}, {"NEV", Value("méter")}, {"NEVN", Value("Meter")}, {"NEVA", Value("metre")}},
                  {{"KOD", Value("M2")}, {"NEV", Value("négyzetméter")}, {"NEVN", Value("Quadratmeter")}, {"NEVA", Value("square metre")}},
                  {{"KOD", Value("ÓRA")}, {"NEV", Value("óra")}, {"NEVN", Value("Stunde")}, {"NEVA", Value("hour")}},
                  {{"KOD", Value("CS")}, {"NEV", Value("csomag")}, {"NEVN", Value("Packung")}, {"NEVA", Value("pack")}},
                  {{"KOD", Value("PÁR")}, {"NEV", Value("pár")}, {"NEVN", Value("Paar")}, {"NEVA", Value("pair")}}});

  // The rates in force, zero, and the codes without a rate the invoice rules know: exempt,
  // domestic reverse charge, outside the scope of VAT.
  const auto vat = [](const char* code, double rate, const char* out, const char* in) {
    return Fields{{"FAKOD", Value(code)}, {"FASZAZ", Value::number(rate, 2)}, {"FAKIFOK", Value(out)}, {"FABEFOK", Value(in)}};
  };
  rows("Fado", {vat("27", 27, "467", "466"), vat("18", 18, "467", "466"), vat(" 5", 5, "467", "466"), vat(" 0", 0, "", ""),
                vat("TA", 0, "", ""), vat("FA", 0, "467", "466"), vat("AK", 0, "", ""), vat("AN", 0, "", "")});

  rows("fizmod", {{{"FIKOD", Value("KP")}, {"FINEV", Value("Készpénz")}, {"FISZOVEG", Value("Készpénz")}, {"FINEVN", Value("Bar")},
                   {"FINEVA", Value("Cash")}},
                  {{"FIKOD", Value("ÁT")}, {"FINEV", Value("Átutalás")}, {"FISZOVEG", Value("Átutalás")}, {"FINAP", Value(8)},
                   {"FINEVN", Value("Überweisung")}, {"FINEVA", Value("Transfer")}},
                  {{"FIKOD", Value("BK")}, {"FINEV", Value("Bankkártya")}, {"FISZOVEG", Value("Bankkártya")}, {"FINEVN", Value("Bankkarte")},
                   {"FINEVA", Value("Card")}},
                  {{"FIKOD", Value("UT")}, {"FINEV", Value("Utánvét")}, {"FISZOVEG", Value("Utánvét")}, {"FINEVN", Value("Nachnahme")},
                   {"FINEVA", Value("Cash on delivery")}}});

  // Movement kinds by the codes the stock routines use: 1 the transfer between warehouses, 3
  // the receipt, 10 and 11 the corrections of a stock-taking. "˝" both issues and receives.
  const auto move = [](int code, const char* name, const char* dir) {
    return Fields{{"MOZGKOD", Value(code)}, {"MOZGNEV", Value(name)}, {"MOZGJELL", Value(dir)}, {"MOZGLNEV", Value(name)}};
  };
  rows("mozgas", {move(1, "Raktárközi átadás", "˝"), move(2, "Kiadás", "-"), move(3, "Bevételezés", "+"),
                  move(4, "Selejtezés", "-"), move(10, "Leltári többlet", "+"), move(11, "Leltári hiány", "-")});

  const auto account = [](const char* code, const char* name, int category = 0) {
    Fields f{{"FOKSZAM", Value(code)}, {"FOKNEV", Value(name)}, {"FOKKARTON", Value(true)}};
    if (category) f.emplace_back("KATEGORIA", Value(category));
    return f;
  };
  rows("foksz", {account("261", "Kereskedelmi áruk"), account("311", "Belföldi vevők", 3), account("312", "Külföldi vevők", 3),
                 account("381", "Pénztár"), account("384", "Elszámolási betétszámla"), account("454", "Belföldi szállítók", 3),
                 account("455", "Külföldi szállítók", 3), account("466", "Előzetesen felszámított ÁFA"),
                 account("467", "Fizetendő ÁFA"), account("814", "Eladott áruk beszerzési értéke"),
                 account("911", "Belföldi értékesítés árbevétele"), account("912", "Belföldi értékesítés, szolgáltatás"),
                 account("931", "Export értékesítés árbevétele")});
}

void siteRecord() {
  const Value site = rt::publics::get("tphely");
  if (!DBSELECT(site, Value(false), Value(1))) fail("cannot open the site table");
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTop();
  if (w->eof() || !DB_IO(site, DBIO_RLOCK)) fail("no site record");
  w->fieldPut("TPNEV", Value("Központ"));
  w->fieldPut("TPCIM", Value("1051 Budapest, Fő tér 1."));
  // The firm takes its post at a post-office box: the invoice prints both addresses.
  w->fieldPut("TPPOSTCIM", Value("1364 Budapest, Pf. 45."));
  w->fieldPut("TPTELEFON", Value("+36 1 123 4567"));
  w->fieldPut("TPADOSZAM", Value::number(12345676242.0));
  w->fieldPut("TPBANKSZ", Value("11700000-12345678-00000000"));
  w->fieldPut("TPEUADO", Value("HU12345676"));
  DB_IO(site, DBIO_COMMIT);
  DB_IO(site, DBIO_UNLOCK);
  DB_IO(site, DBIO_CLOSE);
}

void users(const fs::path& dir) {
  addTable(dir, "ILLETEK");
  table::OpenSpec os;
  os.file = (dir / "ILLETEK.DBF").string();
  table::WorkAreas& areas = table::workAreas();
  const int n = areas.use(os);
  if (n == 0) fail("cannot open the rights table");
  table::WorkArea* w = areas.area(n);
  for (const DemoUser& u : demoUsers()) {
    if (!w->append()) fail("cannot append to the rights table");
    w->fieldPut("FKOD", Value(u.code));
    w->fieldPut("FNEV", Value(u.name));
    w->fieldPut("FSZINT", Value(u.level));
    w->fieldPut("FROGZKOD", Value(u.code));
    w->fieldPut("FJELSZO", Value(zt::passwordHash(u.password)));
    w->commit();
  }
  areas.close(n);
}

struct Article {
  const char* code;
  const char* name;
  const char* unit;
  const char* group;
  double price, settlement, received;
};
const std::vector<Article>& articles() {
  static const std::vector<Article> list = {
      {"K-001", "Csavar M4x20 horganyzott", "DB", "KOTO", 25, 12, 500},
      {"K-002", "Csavar M5x30 horganyzott", "DB", "KOTO", 32, 15, 500},
      {"K-003", "Csavar M8x40 horganyzott", "DB", "KOTO", 58, 28, 400},
      {"K-004", "Anya M8 horganyzott", "DB", "KOTO", 12, 5, 800},
      {"K-005", "Alátét M8 horganyzott", "DB", "KOTO", 8, 3, 800},
      {"K-006", "Facsavar 4x40", "DB", "KOTO", 15, 6, 1000},
      {"K-007", "Tipli 8 mm", "DB", "KOTO", 10, 4, 1000},
      {"K-008", "Menetes szár M8 1 m", "DB", "KOTO", 650, 320, 50},
      {"K-009", "Szeg 60 mm", "KG", "KOTO", 1200, 650, 25},
      {"K-010", "Rögzítő drót 1,5 mm", "M", "KOTO", 90, 40, 200},
      {"S-001", "Kalapács 500 g", "DB", "SZER", 4500, 2600, 10},
      {"S-002", "Csavarhúzó készlet 6 részes", "DB", "SZER", 5900, 3300, 10},
      {"S-003", "Villáskulcs készlet 8-19", "DB", "SZER", 12900, 7400, 5},
      {"S-004", "Mérőszalag 5 m", "DB", "SZER", 2400, 1300, 15},
      {"S-005", "Vízmérték 60 cm", "DB", "SZER", 3900, 2100, 8},
      {"S-006", "Fúrószár készlet 1-10 mm", "DB", "SZER", 6500, 3500, 6},
      {"S-007", "Kombinált fogó 180 mm", "DB", "SZER", 3700, 2000, 12},
      {"S-008", "Munkavédelmi kesztyű", "PÁR", "SZER", 950, 450, 40},
      {"S-009", "Tapétavágó kés", "DB", "SZER", 1100, 520, 20},
      {"S-010", "Szerelés", "ÓRA", "SZER", 9000, 0, 0},
      {"K-011", "Rögzítő készlet M8", "CS", "KOTO", 1150, 336, 0},
  };
  return list;
}

void masterData() {
  rows("arucsop", {{{"ACSOPKOD", Value("KOTO")}, {"ACSOPNEV", Value("Kötőelemek")}, {"ACSOPFOK", Value("911")}},
                   {{"ACSOPKOD", Value("SZER")}, {"ACSOPNEV", Value("Szerszámok")}, {"ACSOPFOK", Value("911")}}});
  std::vector<Fields> agtor;
  for (const Article& a : articles()) {
    // A service (no settlement price) keeps no stock.
    const bool kept = a.settlement > 0;
    agtor.push_back({{"ASZAM", Value(a.code)}, {"ANEV", Value(a.name)}, {"AMEE", Value(a.unit)}, {"AFOKSZ", Value("911")},
                     {"AAFA", Value("27")}, {"AAR1", Value::number(a.price, 2)}, {"ACSOP", Value(a.group)},
                     {"AELSZAR", Value::number(a.settlement, 2)}, {"AUBESZAR", Value::number(a.settlement, 2)},
                     {"AKESZLKEZ", Value(kept ? "0" : "1")}});
  }
  rows("agtor", agtor);

  const auto partner = [](int code, const char* name, const char* shortName, const char* country, const char* county,
                          const char* address, const char* tax, const char* euTax, const char* mode) {
    return Fields{{"PSZAM", Value(code)},      {"PNEV", Value(name)},       {"PRNEV", Value(shortName)},
                  {"PORSZ", Value(country)},   {"PMEGYE", Value(county)},   {"PCIM", Value(address)},
                  {"PADO", Value(tax)},        {"PEUADO", Value(euTax)},    {"PVFOLY", Value("311")},
                  {"PSZFOLY", Value("454")},   {"PFIZMOD", Value(mode)}};
  };
  // The partners' codes drawn as the partner form draws them, so that its next offer follows
  // them; the cash customer's is the one KPVEVO.TXT names.
  if (rt::publics::get("lKulcsDbf").logicalOr(false))
    for (int code = 1; code <= 4; ++code)
      if (UJSORSZ(Value("PARTNER"), Value(1), Value(), Value(true)).numberOr(0) != code) fail("the partner codes are not 1 to 4");
  rows("partner", {partner(1, "Kovács és Társa Építőipari Kft.", "Kovács és Társa", "H", "01", "Budapest|1134|Váci út 12.",
                           "12121216-2-41", "HU12121216", "ÁT"),
                   partner(2, "Alföldi Barkácsáruház Bt.", "Alföldi Barkács", "H", "03", "Kecskemét|6000|Rákóczi út 5.",
                           "23232327-2-03", "HU23232327", "ÁT"),
                   partner(3, "Dunamenti Szerelő Zrt.", "Dunamenti", "H", "13", "Szentendre|2000|Dunakanyar krt. 8.",
                           "34343438-2-13", "HU34343438", "ÁT"),
                   partner(4, "Wiener Baumarkt GmbH", "Wiener Baumarkt", "AT", "", "Wien|1100|Favoritenstraße 100.", "",
                           "ATU12345678", "ÁT"),
                   partner(190, "Készpénzes vevő", "Készpénzes vevő", "H", "", "", "", "", "KP")});
}

// The day `back` days before today, not before the first day of this year: the documents stay in
// the year's number series and the day's lists.
rt::Date daysBack(int back) {
  const rt::Date today = rt::clock::today();
  const rt::Date first = rt::Date::fromYmd(today.year(), 1, 1);
  const rt::Date d = today - back;
  return d < first ? first : d;
}

// A table of the data directory written directly (before the part that describes it has run).
void direct(const fs::path& dir, const char* file, const std::vector<Fields>& records) {
  table::OpenSpec os;
  os.file = (dir / (std::string(file) + ".DBF")).string();
  table::WorkAreas& areas = table::workAreas();
  const int n = areas.use(os);
  if (n == 0) fail(std::string("cannot open ") + file);
  table::WorkArea* w = areas.area(n);
  for (const Fields& r : records) {
    if (!w->append()) fail(std::string("cannot append to ") + file);
    for (const auto& [field, v] : r) {
      if (w->fieldPos(field) <= 0) fail(std::string(file) + " has no field " + field);
      w->fieldPut(field, v);
    }
    w->commit();
  }
  areas.close(n);
}

// The bank part: its tables, a forint and a euro account of the firm (the euro one keeping its
// currency stock on the documents), the document kinds, and one statement of each account as
// the bank gave them. Foreign currencies are on in the finance parameters.
void bankData(const fs::path& dir) {
  if (!rt::functionExists("BANKBSTRU") || !rt::functionExists("FILESBANKBIZ")) fail("the bank part is not in this program");
  addTable(dir, "PARAM");
  direct(dir, "PARAM", {{{"P7", Value("381")}, {"P8", Value("A")}, {"P9", Value(2)}, {"P10", Value(true)}}});
  for (const char* t : {"KIVONAT", "BBIZTIP", "SBANK", "SZAMLAL"}) addTable(dir, t);
  std::vector<table::FieldDef> fields = table::structureFromArray(rt::callFunction("BANKBSTRU", {Value(false)}));
  fields.push_back({"BBDKESZL", 'N', 14, 2});
  fields.push_back({"BBDKESZLFT", 'N', 14, 2});
  table::createTable((dir / "BANKBIZ.DBF").string(), fields);
  rt::callFunction("FILESBANKBIZ");
  const char* const forint = "11700000-12345678-00000000";
  const char* const euro = "11700000-12345678-10000000";
  rows("Sbank", {{{"SCSEKK", Value(forint)}, {"SBANKNEV", Value("OTP Bank")}, {"SFOKSZAM", Value("384")}, {"SDKEREKIT", Value(0)},
                  {"SDEV", Value("   ")}, {"SDSZORZO", Value::number(0, 5)}, {"SBSZTIP", Value("U")}},
                 {{"SCSEKK", Value(euro)}, {"SBANKNEV", Value("OTP Bank")}, {"SFOKSZAM", Value("384")}, {"SDKEREKIT", Value(2)},
                  {"SDEV", Value("EUR")}, {"SDSZORZO", Value::number(0, 5)}, {"SBSZTIP", Value("U")}}});
  const auto kind = [](const char* code, const char* name) { return Fields{{"BTKOD", Value(code)}, {"BTNEV", Value(name)}}; };
  rows("bbiztip", {kind("-AT ", "Saját átutalás"), kind("+AT ", "Beérkező átutalás"), kind("+IN ", "Beszedés"),
                   kind("-ABK", "Bankköltség"), kind("+ABK", "Bevételhez kapcsolódó bankköltség"), kind("+NBM", "Nem banki"),
                   kind("-NBM", "Nem banki")});
  const auto statement = [](int serial, const char* number, int back, const char* account) {
    return Fields{{"KSORSZAM", Value(serial)}, {"KIVONATS", Value(number)}, {"KDATUM", Value(daysBack(back))},
                  {"KCSEKK", Value(account)},  {"KBANK", Value("OTP")},      {"KKESZ", Value(false)}};
  };
  rows("kivonat", {statement(1, "1", 1, forint), statement(2, "E-1", 1, euro)});
}

// The tables of the parts the demo switches on: their presence is what switches each on (the
// processing log, the change trace, contracts, contact persons and their activity codes, the
// partner archive, partner discounts, promotional and partner prices, purchase batches, delivery
// notes, counts, bank exchange rates and their banks, supplier invoices,
// agents). Each is
// made from the catalogue, as a new data directory makes the others.
const char* const kPartTables[] = {"FELDNAPL", "TRANZF", "TRANZT", "SZERZOD",  "PSZEMELY", "TEVKOD",   "RPARTNER",
                                   "RSZEMELY", "SPECAR", "PARTAR", "BESZALL",  "KGYKSZL",  "SZALLFEJ", "SZALLTET",
                                   "LELTAR", "LFEJ",   "LTET",     "ARF",      "ARFM",     "VBANK",    "BSZLAFEJ",
                                   "BSZLATET", "UGYNOKOK", "OSSZAMLA", "OSUGYINT"};

void partTables(const fs::path& dir) {
  for (const char* t : kPartTables) addTable(dir, t);
  // The partner discounts keep one column per article group, in the groups' record order.
  const db::CatalogueTable* t = db::Catalogue::builtin().table("PARTKEDV");
  if (!t || t->fields.size() != 2) fail("the catalogue has no partner discount table of two fields");
  db::CatalogueTable discounts = *t;
  db::CatalogueField second = discounts.fields.back();
  second.name = "PKEDV2";
  discounts.fields.push_back(second);
  db::createCatalogueTable(dir.string(), discounts);
  // The purchase batches are kept with their exact purchase prices.
  writeMarker(dir, "EGZAKTAR.TXT", "");
  // The invoices and delivery notes also indexed by their order's number (the order's invoiced
  // values are worked out from them).
  writeMarker(dir, "SZLAFRSZ.TXT", "");
  // The cash desk the finance part records in; the finance catalogue finds its table at the
  // first start and keeps it.
  addTable(dir, "PENZTAR");
  // The cash vouchers' legal titles and signatories.
  addTable(dir, "KPJC");
  addTable(dir, "SZEMELY");
  direct(dir, "PENZTAR", {{{"PTKOD", Value(1)}, {"PTNEV", Value("Házipénztár")}, {"PTFOK", Value("381")}, {"PTDEV", Value("   ")},
                           {"PTCIMLET", Value("20000;10000;5000;2000;1000;500;200;100;50;20;10;5")},
                           {"PTDEVSZ", Value::number(0, 5)}}});
}

// A few rows in the tables of those parts, consistent with the partners and articles.
void partData() {
  rows("szallmod", {{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Saját szállítás")}, {"SZMNEVN", Value("Eigene Lieferung")},
                     {"SZMNEVA", Value("Own delivery")}},
                    {{"SZMKOD", Value(2)}, {"SZMNEV", Value("Futárszolgálat")}, {"SZMNEVN", Value("Kurierdienst")},
                     {"SZMNEVA", Value("Courier")}},
                    {{"SZMKOD", Value(3)}, {"SZMNEV", Value("Vevő viszi el")}, {"SZMNEVN", Value("Selbstabholung")},
                     {"SZMNEVA", Value("Collected by the customer")}}});
  rows("deviza", {{{"DEVKOD", Value("EUR")}, {"DEVNEV", Value("Euró")}, {"DEVEGYS", Value(1)}, {"DEVARF", Value::number(395, 4)}},
                  {{"DEVKOD", Value("USD")}, {"DEVNEV", Value("Amerikai dollár")}, {"DEVEGYS", Value(1)}, {"DEVARF", Value::number(365, 4)}},
                  {{"DEVKOD", Value("CHF")}, {"DEVNEV", Value("Svájci frank")}, {"DEVEGYS", Value(1)}, {"DEVARF", Value::number(410, 4)}}});
  // Rates of two days, whatever day of the year the demo is made on.
  const auto rate = [](const char* currency, int back, double middle) {
    return Fields{{"ARDEV", Value(currency)}, {"ARBANK", Value("MNB  ")}, {"ARDAT", Value(rt::clock::today() - back)}, {"AREGYS", Value(1)},
                  {"ARVETEL", Value::number(middle * 0.985, 4)}, {"ARELAD", Value::number(middle * 1.015, 4)},
                  {"ARKOZEP", Value::number(middle, 4)}};
  };
  rows("vbank", {{{"VBKOD", Value("MNB  ")}, {"VBNEV", Value("Magyar Nemzeti Bank")}}, {{"VBKOD", Value("OTP  ")}, {"VBNEV", Value("OTP Bank")}}});
  rows("arf", {rate("EUR", 1, 395), rate("USD", 1, 365), rate("CHF", 1, 410), rate("EUR", 0, 396), rate("USD", 0, 366),
               rate("CHF", 0, 411)});
  rows("szerzod", {{{"SZSORSZAM", Value(1)}, {"SZSZAM", Value("SZ-1")}, {"SZPARTNER", Value(1)}, {"SZDATUM", Value(daysBack(20))},
                    {"SZKEZDDAT", Value(daysBack(20))}, {"SZVEGDAT", Value(daysBack(20) + 365)}, {"SZCIKK", Value("S-010")},
                    {"SZMENNY", Value::number(40, 2)}, {"SZERTEK", Value::number(360000, 2)}}});
  rows("tevkod", {{{"TKOD", Value("VEZ")}, {"TNEV", Value("Vezetés")}}, {{"TKOD", Value("BES")}, {"TNEV", Value("Beszerzés")}},
                  {{"TKOD", Value("PÜ")}, {"TNEV", Value("Pénzügy")}}});
  const auto person = [](int partner, const char* surname, const char* first, const char* position, const char* phone,
                         const char* mail) {
    return Fields{{"SZKOD", Value(partner)},   {"VEZETEKNEV", Value(surname)}, {"SZEMNEV", Value(first)},
                  {"BEOSZTAS", Value(position)}, {"TELEFON1", Value(phone)},   {"EMAIL", Value(mail)},
                  {"FELVDAT", Value(daysBack(30))}};
  };
  rows("pszemely", {person(1, "Kovács", "István", "ügyvezető", "+36 1 234 5678", "kovacs.istvan@example.hu"),
                    person(1, "Fehér", "Judit", "beszerző", "+36 1 234 5679", "feher.judit@example.hu"),
                    person(2, "Tóth", "Gábor", "boltvezető", "+36 76 123 456", "toth.gabor@example.hu"),
                    person(3, "Varga", "Éva", "pénzügyi vezető", "+36 26 987 654", "varga.eva@example.hu")});
  rows("rpartner", {{{"PSZAM", Value(90)}, {"PNEV", Value("Régi Vasudvar Kft.")}, {"PRNEV", Value("Régi Vasudvar")},
                     {"PORSZ", Value("H")}, {"PMEGYE", Value("08")}, {"PCIM", Value("Győr|9021|Baross út 3.")},
                     {"PADO", Value("45454549-2-08")}, {"PVFOLY", Value("311")}, {"PSZFOLY", Value("454")}, {"PFIZMOD", Value("ÁT")}}});
  rows("rszemely", {person(90, "Németh", "Ferenc", "tulajdonos", "+36 96 111 222", "nemeth.ferenc@example.hu")});
  rows("partkedv", {{{"PARTKOD", Value(1)}, {"PKEDV1", Value::number(5, 2)}, {"PKEDV2", Value::number(3, 2)}},
                    {{"PARTKOD", Value(2)}, {"PKEDV1", Value::number(8, 2)}, {"PKEDV2", Value::number(0, 2)}}});
  rows("specar", {{{"SPARCIKK", Value("S-004")}, {"SPARKEZD", Value(daysBack(2))}, {"SPARVEG", Value(daysBack(2) + 30)},
                   {"SPARAR1", Value::number(1990, 2)}, {"SPARAR2", Value::number(1990, 2)}, {"SPARAR3", Value::number(1990, 2)},
                   {"SPARAR4", Value::number(1990, 2)}}});
  rows("partar", {{{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("K-003")}, {"PANETAR", Value::number(52, 2)},
                   {"PAKEZDDAT", Value(daysBack(10))}, {"PADEVNEM", Value("HUF")}, {"PAVEGDAT", Value(daysBack(10) + 365)}},
                  {{"PAPARTKOD", Value(2)}, {"PACIKKSZ", Value("S-001")}, {"PANETAR", Value::number(4200, 2)},
                   {"PAKEZDDAT", Value(daysBack(10))}, {"PADEVNEM", Value("HUF")}, {"PAVEGDAT", Value(daysBack(10) + 365)}}});
  // The fixing set is made of a threaded rod, two nuts and two washers.
  rows("beepul", {{{"BJASZAM", Value("K-011")}, {"BJAASZAM", Value("K-008")}, {"BJMENNY", Value::number(1, 3)}},
                  {{"BJASZAM", Value("K-011")}, {"BJAASZAM", Value("K-004")}, {"BJMENNY", Value::number(2, 3)}},
                  {{"BJASZAM", Value("K-011")}, {"BJAASZAM", Value("K-005")}, {"BJMENNY", Value::number(2, 3)}}});
  rows("ugynokok", {{{"UKOD", Value(1)}, {"UNEV", Value("Nagy Péter")}}, {{"UKOD", Value(2)}, {"UNEV", Value("Kiss Réka")}}});
}

// An open count of warehouse `site`, begun today.
void countHeader(int site) {
  rows("lfej", {{{"LFSZAM", Value(1)}, {"LFRAKTAR", Value(site)}, {"LFDATUM", Value(rt::clock::today())},
                 {"LFMEGJ1", Value("Év végi leltár")}, {"LFSTATUSZ", Value("1")}, {"LFIDO", Value("080000")}}});
}

// A supplier's invoice for goods, unpaid, with its one line.
void supplierInvoice(int site) {
  const rt::Date day = daysBack(6);
  rows("bszlafej", {{{"BSZLASZAM", Value(1)}, {"BSZHIVSZ", Value("DSZ-2041")}, {"BSZALLDAT", Value(day)}, {"BSZLADAT", Value(day)},
                     {"BHATIDO", Value(day + 15)}, {"BSZALLKOD", Value(3)}, {"BFIZMOD", Value("ÁT")},
                     {"BSZOSSZEG", Value::number(127000, 2)}, {"BNETOSSZ", Value::number(100000, 2)}, {"BROGZKOD", Value(1)},
                     {"BROGZDAT", Value(day)}, {"BKESZ", Value(0)}, {"BUTALANDO", Value::number(127000, 2)},
                     {"BMEGJ", Value("Szerszámok")}, {"BTELEP", Value(site)}, {"BFIZETOKOD", Value(3)}, {"BFOKSZ", Value("454")}}});
  rows("bszlatet", {{{"BTSZAM", Value(1)}, {"BTTETEL", Value(1)}, {"BMEGNEV", Value("Szerszámok")}, {"BAFA", Value("27")},
                     {"BNETTO", Value::number(100000, 2)}, {"BFOKSZAM", Value("261")}}});
}

// The receipt of every stock-kept article into warehouse 1, each line a movement record numbered
// and posted as the movement entry saves it.
void receipt(int site) {
  const Value forg = rt::publics::get("forg");
  const rt::Date day = daysBack(7);
  for (const Article& a : articles()) {
    if (a.received <= 0) continue;
    stock::MovementUnit unit;
    unit.kind = "DEMO";
    stock::MovementOp op;
    op.fill = [&a, site, day](table::WorkArea& w) {
      w.fieldPut("FMOZGAS", Value(3));
      w.fieldPut("FKIRAKTAR", Value(0));
      w.fieldPut("FBERAKTAR", Value(site));
      w.fieldPut("FDATUM", Value(day));
      w.fieldPut("FCIKK", Value(a.code));
      w.fieldPut("FMENNY", Value::number(a.received, 2));
      w.fieldPut("FAR", Value::number(a.settlement, 2));
      w.fieldPut("FBIZSZAM", Value("BEV-1"));
    };
    unit.ops.push_back(std::move(op));
    if (stock::writeMovementUnit(unit) != stock::MovementOutcome::Written) fail(std::string("the receipt of ") + a.code + " was not posted");
  }
  DB_IO(forg, DBIO_CLOSE);
}

struct InvoiceLine {
  const char* article;
  double quantity, discount;
};

const Article& article(const char* code) {
  for (const Article& a : articles())
    if (std::string(a.code) == code) return a;
  fail(std::string("no demo article ") + code);
}

// An invoice stored as the sales routines store one: its number drawn from the year's series, the
// header, each line with its stock posting from warehouse `site`, the total, as one write unit.
std::string invoice(int site, int customer, const char* mode, int days, int back, const std::vector<InvoiceLine>& lines) {
  const rt::Date date = daysBack(back);
  sales::cash_sale::SaleDocument doc;
  doc.warehouse = Value(site);
  doc.header = {{2, Value(date)},     {3, Value(date)},  {4, Value(date + days)}, {5, Value(customer)}, {6, Value(customer)},
                {10, Value(mode)},    {13, Value(2)},    {14, Value(1)},          {15, Value(date)},    {23, Value(site)}};
  int item = 0;
  for (const InvoiceLine& l : lines) {
    const Article& a = article(l.article);
    sales::cash_sale::SaleLine s;
    s.item = ++item;
    s.article = Value(a.code);
    s.quantity = Value::number(l.quantity, 2);
    s.price = Value::number(a.price, 2);
    if (l.discount != 0) s.discount = Value::number(l.discount, 1);
    s.vatCode = Value("27");
    s.settlement = a.settlement;
    s.stockKept = a.settlement > 0;
    doc.lines.push_back(s);
  }
  if (sales::cash_sale::storeSale(doc) != docstore::WriteOutcome::Written || rt::isEmpty(doc.number)) fail("a demo invoice was not stored");
  return doc.number.stringOr("");
}

std::vector<std::string>& boxTexts();

// A routine of the program replaced for the length of one call of the set-up (the answer a
// clerk would give), the program's own put back afterwards.
class Answering {
 public:
  Answering(const char* name, rt::NativeFn fn) : name_(name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) was_ = *f;
    rt::registerFunction(name, std::move(fn), 0, -1);
  }
  ~Answering() {
    if (was_) rt::registerFunction(*was_);
    else rt::unregisterFunction(name_);
  }
  Answering(const Answering&) = delete;
  Answering& operator=(const Answering&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> was_;
};

// A count opened two days ago as "Leltár nyitása" opens one (its lines, the frozen stock, its
// header), and a few articles counted into it as the count entry writes its lines; it is not
// posted, so the clerk can list it and post it.
void count() {
  struct Counted {
    const char* article;
    double quantity;
  };
  // A shortage, agreeing counts and a surplus against the stock at the opening.
  static const Counted counted[] = {{"K-001", 498}, {"K-002", 500}, {"S-004", 12}, {"S-008", 41}};
  const rt::Date day = rt::clock::today() - 2;
  {
    // The clock of that morning for the opening, the clock of the run again after it.
    struct Back {
      bool wasFixed = rt::clock::isFixed();
      rt::clock::TimePoint now = rt::clock::now();
      ~Back() { rt::clock::setFixed(wasFixed ? std::optional<rt::clock::TimePoint>(now) : std::nullopt); }
    } back;
    rt::clock::setFixedLocal(day.year(), day.month(), day.day(), 8, 30, 0);
    Answering yes("RMESSAGEBOX", [](rt::Args a) {
      const std::string text = a[3].stringOr("");
      if (text.starts_with("Új leltár felvételét kezdeményezi")) return Value("I");
      boxTexts().push_back(text);
      return Value(" ");
    });
    // The header form left as the opening filled it.
    Answering form("AGETINP", [](rt::Args) { return Value(27); });
    Answering close("ABLAKZAR", [](rt::Args) { return Value(); });
    stock::count::LELTARINIT();
  }
  const std::string code = stock::count::plainCode(day);
  table::workAreas().closeAll();
  stock::count::selectCount(code, true);
  const Value lines = stock::count::countLines();
  if (!DBSELECT(lines, Value(false), Value(1))) fail("cannot open the demo count's lines");
  int serial = 0;
  for (const Counted& c : counted) {
    if (!DB_IO(lines, DBIO_APPEND)) fail("cannot append to the demo count's lines");
    table::WorkArea* w = table::workAreas().currentArea();
    w->fieldPut(1, Value(++serial));
    w->fieldPut(2, Value(c.article));
    w->fieldPut(3, Value::number(c.quantity, 3));
    DB_IO(lines, DBIO_COMMIT);
    DB_IO(lines, DBIO_UNLOCK);
  }
  DB_IO(lines, DBIO_CLOSE);
  stock::count::LELTARRESET();
}

// Failures of the routines called, which would ask in a box, go to standard error instead: no
// one sits at this run.
std::vector<std::string>& boxTexts() {
  static std::vector<std::string> seen;
  return seen;
}

Value noBox(rt::Args a) {
  const std::string text = a[3].stringOr("");
  // The demo's invoices are dated days back on purpose: printed now, they go to the online
  // report as late submissions, keeping their dates.
  if (text.starts_with("A számla kiállítás dátuma csak a mai nap lehet !")) return Value("P");
  boxTexts().push_back(text);
  std::cerr << "vab: demo: " << text << "\n";
  return Value(" ");
}

// The invoice printed officially as the clerk prints it, into its PDF under PDFDIR (the print
// type asked of the clerk answered "Hivatalos számla"); nothing goes to a printer from this run.
void print(const std::string& number) {
  const Value fej = rt::publics::get("szlafej");
  if (!DBSELECT(fej, Value(false), Value(1))) fail("cannot open the invoice headers");
  table::WorkArea* h = table::workAreas().currentArea();
  if (!h->seek(Value(number), false)) fail("invoice " + number + " is not stored");
  Answering official("BOXMENU", [](rt::Args) { return Value(2); });
  Value vat, language;
  std::vector<Value> args{Value(number), Value(), Value(false), Value(true), vat, language};
  rt::callFunction("SZAMLANYOM", rt::Args(std::span<Value>(args)));
  if (!fs::is_regular_file(fs::path(rt::taskDataDir()) / "PDFDIR" / ("S" + number + ".pdf")))
    fail("invoice " + number + " was not printed into PDFDIR");
}

void fill(const fs::path& dir, const db::NewDataDir& spec) {
  rt::Task task("demo-data");
  rt::TaskScope scope(task);
  rt::setDateFormat(task.settings, "yyyy.mm.dd");
  rt::setTaskDataDir(dir.string());
  rt::setDefaultDataDir(dir.string());
  rt::publics::set("R_Nyelv", Value(1));
  rt::publics::set("lHun", Value(true));
  rt::publics::set("TelepSzam", Value(spec.site));
  rt::publics::set("nRogz", Value(1));
  // For the set-up only: the program that runs after it in this process asks as ever.
  Answering noBoxes("RMESSAGEBOX", noBox), noMessageBoxes("MESSAGEBOX", noBox);
  // Forint totals to whole forints; every printed invoice also as a PDF under PDFDIR; partner
  // 190 the cash customer; the finance part present (its tables are made at the first start).
  writeMarker(dir, "KEREKIT.TXT", "0\r\n");
  writeMarker(dir, "SZLAPDF.TXT", "");
  writeMarker(dir, "KPVEVO.TXT", "190\r\n");
  writeMarker(dir, "PENZUGY.TXT", "");
  // The bills of materials take their parts from warehouse 1, the firm's only one.
  writeMarker(dir, "ALAPARAK.TXT", "1\r\n");
  // The two VAT texts an invoice to a foreign partner offers ("Áfa szöveg típusok").
  writeMarker(dir, "AFASZOV1.TXT", "Közösségen belüli adómentes termékértékesítés\r\nÁfa tv. 89. §\r\n");
  writeMarker(dir, "AFASZOV2.TXT", "Adómentes termékexport\r\nÁfa tv. 98. §\r\n");
  fs::create_directories(dir / "PDFDIR");
  // The EU table marks the members: the partner checks read it once it is there.
  addTable(dir, "EUORSZAG");
  // The register of expected receipts and expenses with its title codes.
  addTable(dir, "VARHATO");
  addTable(dir, "VPJC");
  partTables(dir);
  users(dir);
  rt::callFunction("FILESTPH");
  rt::callFunction("FILES");
  // The settings the start-up leaves the program's work with.
  task.settings.deleted = true;
  task.settings.epoch = 1920;
  if (rt::functionExists("SETKEREKIT")) rt::callFunction("SETKEREKIT");
  siteRecord();
  codeTables();
  masterData();
  bankData(dir);
  // The finance part's tables made and described as its first start makes them; the supplier
  // invoices are among them.
  if (!rt::callFunction("FILES_KP").logicalOr(false)) fail("the finance part did not start");
  table::workAreas().closeAll();
  rows("kpjc", {{{"KPJCKOD", Value("VEV")}, {"KPJCNEV", Value("Vevői befizetés")}, {"KPFOK", Value("311")}},
                {{"KPJCKOD", Value("SZA")}, {"KPJCNEV", Value("Szállítói kifizetés")}, {"KPFOK", Value("454")}},
                {{"KPJCKOD", Value("BAN")}, {"KPJCNEV", Value("Készpénzfelvétel bankból")}, {"KPFOK", Value("384")}},
                {{"KPJCKOD", Value("ARU")}, {"KPJCNEV", Value("Készpénzes árbevétel")}, {"KPFOK", Value("911")}}});
  // The signatories: K cashier, E checker, U authoriser, P the one who pays or receives.
  rows("szemely", {{{"SZKOD", Value(1)}, {"SZNEV", Value("Kovács Anna")}, {"SZJOG", Value("KEUP")}},
                   {{"SZKOD", Value(2)}, {"SZNEV", Value("Szabó Béla")}, {"SZJOG", Value("K  P")}}});
  partData();
  countHeader(spec.site);
  supplierInvoice(spec.site);
  receipt(spec.site);
  const std::string first =
      invoice(spec.site, 1, "ÁT", 8, 3, {{"K-003", 100, 0}, {"K-004", 100, 0}, {"K-005", 100, 0}, {"S-010", 2, 0}});
  const std::string second = invoice(spec.site, 2, "ÁT", 8, 1, {{"S-001", 2, 0}, {"S-004", 3, 10}, {"K-006", 200, 5}});
  count();
  // Printing draws with the program's fonts: only where the run has its GUI.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    os::setCommandStarter([](const std::vector<std::string>&) { return true; });
    // The graphic print, the one that writes the PDF copy; never the character printer's.
    rt::publics::set("SMGrafic", Value(true));
    table::workAreas().closeAll();
    print(first);
    print(second);
    os::setCommandStarter(nullptr);
  }
  table::workAreas().closeAll();
  if (!boxTexts().empty()) fail("the demo firm was not set up whole: " + boxTexts().front());
}

}  // namespace

const std::vector<DemoUser>& demoUsers() {
  static const std::vector<DemoUser> list = {{1, "Kovács Anna", 9, "demo"}, {2, "Szabó Béla", 5, "demo2"}};
  return list;
}

db::NewDataDirReport createDemoDataDir(const db::NewDataDir& spec) {
  fs::path target = fs::absolute(fs::path(spec.dir)).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec)))
    throw db::DataDirError(db::DataDirError::Kind::Refused,
                           target.string() + " exists; the demo firm is made only where nothing is");
  const fs::path parent = target.parent_path();
  if (!fs::is_directory(parent, ec))
    throw db::DataDirError(db::DataDirError::Kind::Refused, "the folder " + parent.string() + " does not exist");
  std::string tmpl = (parent / ("." + target.filename().string() + ".demo-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) fail("cannot create a folder in " + parent.string() + ": " + std::strerror(errno));
  const fs::path temp = tmpl;
  try {
    db::NewDataDir inTemp = spec;
    inTemp.dir = temp.string();
    db::NewDataDirReport report = db::createDataDir(inTemp);
    fill(temp, spec);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.c_str(), 0777 & ~mask);
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
      fail("cannot move the demo data directory to " + target.string() + ": " + std::strerror(errno));
    rt::syncDir(parent.string());
    report.dir = target.string();
    // The set-up adds the tables of the parts it switches on to those of a new data directory.
    report.tables = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(target))
      if (rt::fileMaskMatch("*.DBF", e.path().filename().string())) ++report.tables;
    for (const char* m : {"KEREKIT.TXT", "SZLAPDF.TXT", "KPVEVO.TXT", "PENZUGY.TXT", "EGZAKTAR.TXT", "SZLAFRSZ.TXT", "ALAPARAK.TXT"}) report.markerFiles.emplace_back(m);
    return report;
  } catch (...) {
    fs::remove_all(temp, ec);
    throw;
  }
}

}  // namespace vab::tools
