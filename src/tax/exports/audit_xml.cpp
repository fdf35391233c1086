// The tax-audit invoice XML file: one document in memory, written in one piece through a
// temporary file, with the buyers whose address or tax number is faulty listed beside it.
#include <span>

#include "finance/vat/address_split.h"
#include "finance/vat/tax_xml_text.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "tax/exports/audit_export.h"
#include "tax/exports/xml_writer.h"
#include "util/byname.h"
#include "util/hungarian.h"

namespace vab::tax::exports {

using finance::RTRIMW;
using finance::URESSZEGMDEL;
using rt::Value;

namespace {

bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }
std::string at(const std::vector<std::string>& v, size_t n) { return v.size() >= n ? v[n - 1] : std::string(); }
Value item(const Value& list, size_t n) {
  return list.isArray() && list.asArray()->size() >= n ? list.asArray()->at(static_cast<int64_t>(n)) : Value();
}
using rt::text;
using rt::num;
std::string dateOf(const Value& v) { return v.isDate() ? DTOX(v.asDate()) : std::string(); }
std::string money(double v) { return LSTRX(v, 12, 2); }
std::string codeText(const Value& v) {
  if (v.isString()) return trim(v.asString());
  if (v.isNumeric()) return rt::fixedText(v.asNumber(), 0);
  return {};
}

struct Doc {
  std::string out;
  void open(std::string_view n) { out += XMLSZNYIT(n); }
  void close(std::string_view n) { out += XMLSZZAR(n); }
  void data(std::string_view n, std::string_view v) { out += XMLSZADAT(n, v); }
};

// The buyer's five address parts and the building text, as the document writes them.
struct BuyerAddress {
  std::vector<std::string> parts;
  std::string building;
};

BuyerAddress buyerAddress(const CollectedInvoice& inv) {
  BuyerAddress a;
  if (inv.buyer.addressParts.size() >= 5) a.parts = inv.buyer.addressParts;
  else a.parts = finance::vat::CIMBONT(at(inv.buyer.values, 3), true);
  a.parts.resize(5);
  // A land-registry number standing as the street type is the street name.
  if (trim(a.parts[2]).empty() && !trim(a.parts[4]).empty() && H_UPPER(a.parts[4]).find("HRSZ") != std::string::npos) {
    a.parts[2] = a.parts[4];
    a.parts[4].clear();
  }
  const std::string country(rt::rtrim(inv.country));
  if (trim(a.parts[0]).empty() && country != "H" && country != "HU") a.parts[0] = "0000";
  // The building ("ÉP", not the staircase "LÉP") is split off the house number at its first
  // point (kept with the number) or blank.
  std::string& house = a.parts[3];
  const std::string upper = H_UPPER(house);
  const size_t p = upper.find("ÉP");
  if (p != std::string::npos && (p == 0 || upper[p - 1] != 'L')) {
    const size_t cut = house.find_first_of(". ", 1);
    if (cut != std::string::npos) {
      a.building = std::string(rt::ltrim(std::string_view(house).substr(cut + 1)));
      house = std::string(rt::rtrim(std::string_view(house).substr(0, cut + 1)));
    }
  }
  return a;
}

// The first message that fits a faulty buyer, "" for a sound one.
std::string buyerFault(const CollectedInvoice& inv, const BuyerAddress& a) {
  const std::string postcode = trim(a.parts[0]);
  if (postcode.empty()) return "Irányítószám hiányzik";
  const size_t len = rt::utf8Length(postcode);
  if (len < 4) return "Irányítószám min 4 karakter";
  if (len > 10) return "Irányítószám max 10 karakter";
  if (trim(a.parts[2]).empty()) return "Cím adat hiányzik";
  const std::string tax = trim(at(inv.buyer.values, 2));
  if (!tax.empty() && rt::utf8Length(tax) < 8) return "Adószám hiba";
  return {};
}

void writeIssuer(Doc& d, const IssuerData& issuer, const AddressParts& address) {
  Doc b;
  b.open("szamlakibocsato");
  b.data("adoszam", at(issuer, 3));
  b.data("nev", at(issuer, 1));
  b.open("cim");
  b.data("iranyitoszam", at(address, 1));
  b.data("telepules", at(address, 2));
  b.data("kozterulet_neve", at(address, 3));
  b.data("kozterulet_jellege", at(address, 5));
  b.data("hazszam", at(address, 4));
  b.close("cim");
  if (!trim(at(issuer, 5)).empty()) {
    b.data("egyeni_vallalkozo", "true");
    b.data("ev_nyilv_tart_szam", at(issuer, 5));
    b.data("ev_neve", trim(at(issuer, 6)).empty() ? at(issuer, 1) : at(issuer, 6));
  }
  b.close("szamlakibocsato");
  d.out += URESSZEGMDEL(b.out);
}

void writeBuyer(Doc& d, const CollectedInvoice& inv, const BuyerAddress& a) {
  const auto& v = inv.buyer.values;
  Doc b;
  b.open("vevo");
  const std::string country = at(v, 4);
  const bool community = v.size() >= 5 && !trim(v[4]).empty() && !beginsWith(country, "HU") && !beginsWith(country, "H ") &&
                         std::string(rt::rtrim(country)) != "H";
  if (community) b.data("kozadoszam", v[4]);
  else if (rt::utf8Length(at(v, 2)) >= 8) b.data("adoszam", at(v, 2));
  b.data("nev", RTRIMW(at(v, 1)));
  b.open("cim");
  b.data("iranyitoszam", a.parts[0]);
  b.data("telepules", RTRIMW(a.parts[1]));
  b.data("kozterulet_neve", RTRIMW(a.parts[2]));
  b.data("kozterulet_jellege", RTRIMW(a.parts[4]));
  b.data("hazszam", RTRIMW(a.parts[3]));
  b.data("epulet", RTRIMW(a.building));
  b.close("cim");
  b.close("vevo");
  d.out += URESSZEGMDEL(b.out);
}

// One line's item block; true when its VAT code counts as a zero rate.
bool writeLine(Doc& d, const Value& line) {
  Doc b;
  b.open("termek_szolgaltatas_tetelek");
  b.data("termeknev", RTRIMW(text(item(line, 1))));
  b.data("eloleg", RTRIMW(text(item(line, 7))));
  b.data("besorszam", RTRIMW(text(item(line, 8))));
  b.data("menny", text(item(line, 2)));
  b.data("mertekegys", RTRIMW(text(item(line, 3))));
  const double net = num(item(line, 4)), vat = num(item(line, 6));
  b.data("nettoar", money(net));
  b.data("nettoegysar", money(num(item(line, 5))));
  const std::string code = text(item(line, 9));
  b.data("adokulcs", code);
  b.data("adoertek", money(vat));
  b.data("bruttoar", money(net + vat));
  const Value vehicle = item(line, 10);
  if (vehicle.isArray() && vehicle.asArray()->size() > 0) {
    b.open("kozl_eszk_inf");
    b.open("foldikozl");
    b.data("hengerur", LSTRX(num(item(vehicle, 1)), 10, 0));
    b.data("teljesitmeny", LSTRX(num(item(vehicle, 2)), 10, 0));
    b.data("forgba_datum", dateOf(item(vehicle, 3)));
    b.close("foldikozl");
    b.close("kozl_eszk_inf");
  }
  b.close("termek_szolgaltatas_tetelek");
  d.out += URESSZEGMDEL(b.out);
  return !code.empty() && rt::val(code).value == 0;
}

// Restores the writer's level however the document ends.
struct LevelScope {
  LevelScope() { SETALSEGM(1); }
  ~LevelScope() { SETALSEGM(std::nullopt); }
};

}  // namespace

std::string SZLAHEADER() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<szamlak xmlns=\"http://schemas.nav.gov.hu/2013/szamla\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n";
}

std::string auditXmlText(AuditRange& range, const IssuerData& issuer, const AddressParts& address,
                         const std::vector<CollectedInvoice>& invoices, std::vector<AuditError>* errors) {
  LevelScope level;
  Doc d;
  d.out = SZLAHEADER();
  d.data("export_datuma", DTOX(rt::clock::today()));
  d.data("export_szla_db", rt::fixedText(static_cast<double>(invoices.size()), 0));
  if (!range.from.empty()) {
    d.data("kezdo_ido", DTOX(range.from));
    d.data("zaro_ido", DTOX(range.to));
  }
  if (trim(range.firstNo).empty() && !invoices.empty()) {
    range.firstNo = std::string(rt::ltrim(invoices.front().number));
    range.lastNo = std::string(rt::ltrim(invoices.back().number));
  }
  d.data("kezdo_szla_szam", range.firstNo);
  d.data("zaro_szla_szam", range.lastNo);
  for (const CollectedInvoice& inv : invoices) {
    d.open("szamla");
    d.open("fejlec");
    d.data("szlasorszam", inv.number);
    d.data("szlatipus", inv.kind);
    d.data("szladatum", DTOX(inv.date));
    d.data("teljdatum", DTOX(inv.supply));
    d.close("fejlec");
    writeIssuer(d, issuer, address);
    const BuyerAddress a = buyerAddress(inv);
    writeBuyer(d, inv, a);
    bool zeroRate = false;
    if (inv.lines.isArray())
      for (const Value& line : inv.lines.asArray()->items) zeroRate = writeLine(d, line) || zeroRate;
    if (errors) {
      const std::string fault = buyerFault(inv, a);
      const std::string customer = codeText(inv.customer);
      bool listed = false;
      for (const AuditError& e : *errors) listed = listed || e.customer == customer;
      if (!fault.empty() && !listed)
        errors->push_back({customer, std::string(rt::rtrim(at(inv.buyer.values, 1))), trim(inv.number) + " " + fault});
    }
    if (!trim(inv.corrected).empty()) {
      d.open("modosito_szla");
      d.data("eredeti_sorszam", inv.corrected);
      d.close("modosito_szla");
    }
    if (!trim(inv.reverse).empty() || zeroRate) {
      d.open("zaradekok");
      d.data("ford_ado", inv.reverse);
      if (zeroRate) d.data("adoment_hiv", "true");
      d.close("zaradekok");
    }
    {
      // An empty block would be an empty element: the remover takes its lines away.
      Doc b;
      b.open("nem_kotelezo");
      b.data("fiz_hatarido", DTOX(inv.due));
      b.data("penznem", inv.currency);
      b.close("nem_kotelezo");
      d.out += URESSZEGMDEL(b.out);
    }
    d.open("osszesites");
    for (const VatShare& s : inv.shares) {
      d.open("afarovat");
      d.data("nettoar", money(s.net));
      d.data("adokulcs", std::string(rt::ltrim(s.code)));
      d.data("adoertek", money(s.vat));
      d.data("bruttoar", money(s.net + s.vat));
      d.close("afarovat");
    }
    d.open("vegosszeg");
    d.data("nettoarossz", money(inv.net));
    d.data("afaertekossz", money(inv.vat));
    d.data("bruttoarossz", money(inv.gross));
    d.close("vegosszeg");
    d.close("osszesites");
    d.close("szamla");
  }
  d.out += "</szamlak>";
  return d.out;
}

std::string SZLAJELXML(AuditRange& range, const IssuerData& issuer, const AddressParts& address,
                       const std::vector<CollectedInvoice>& invoices) {
  std::vector<AuditError> errors;
  util::callIfExists("MOZIZ", {Value("E"), Value("Xml állomány létrehozása"), Value(), Value(),
                               Value::number(static_cast<double>(invoices.size()))});
  const std::string xml = auditXmlText(range, issuer, address, invoices, &errors);
  util::callIfExists("MOZIZ", {Value("U")});
  const std::string name = "NAVSzlaJel" + rt::clock::today().dtos() + ".xml";
  std::string path;
  if (rt::functionExists("MentDirSet")) {
    Value argv[] = {Value(name), Value("")};
    const Value chosen = rt::callFunction("MentDirSet", rt::Args(std::span<Value>(argv)));
    if (!trim(text(argv[1])).empty() && !trim(text(chosen)).empty()) path = text(chosen);
  }
  // No place chosen: the data directory, never a change of directory.
  if (path.empty()) path = rt::resolvePath(rt::taskDataDir(), name);
  std::string error;
  if (!rt::writeFileAtomic(path, xml, &error)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az állomány nem írható: " + path + "|" + error)});
    return {};
  }
  if (!errors.empty()) {
    std::string list;
    for (const AuditError& e : errors) list += e.customer + " " + e.name + e.text + "\r\n";
    const std::string listPath = rt::resolvePath(rt::taskDataDir(), "Xmlhiba.txt");
    if (!rt::writeFileAtomic(listPath, list, &error)) {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az állomány nem írható: " + listPath + "|" + error)});
      return path;
    }
    const std::string answer = util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Partner cím hiba van, Ld. Xmlhiba.txt.|Megtekinti ?"),
                                                                  Value(), Value("IN")}).stringOr("");
    if (rt::upper(answer) == "I" || rt::upper(answer) == "J" || rt::upper(answer) == "Y")
      util::callIfExists("MEDIT", {Value(list), Value::array({Value(4), Value(0), Value(19), Value(79)}),
                                   Value("Hibás partner adatok"), Value(false)});
  }
  return path;
}

}  // namespace vab::tax::exports
