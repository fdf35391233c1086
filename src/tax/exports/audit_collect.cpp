// The tax-audit export run: the invoice headers of the selection collected with their buyers,
// totals, VAT breakdown and lines (sales invoices, then the retail program's), the issuing firm
// assembled, and the audit file written.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>

#include "db/access/access.h"
#include "finance/vat/address_split.h"
#include "finance/vat/partner_tax_fields.h"
#include "finance/vat/tax_xml_text.h"
#include "master/partners/country.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "tax/exports/audit_export.h"
#include "tax/exports/invoice_number.h"
#include "tax/exports/issuing_firm.h"
#include "tax/exports/line_collection.h"
#include "tax/exports/vat_code_list.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::tax::exports {

using finance::RTRIMW;
using rt::Value;

namespace {

bool beginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
using rt::text;
std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }
using rt::num;
Value item(const Value& list, size_t n) {
  return list.isArray() && list.asArray()->size() >= n ? list.asArray()->at(static_cast<int64_t>(n)) : Value();
}

// A total of the invoice in forints through the totals routine; `currency` receives the same
// amount in the invoice currency. Never with the line rewrite: an export changes no stored line.
double total(const std::string& number, bool net, const Value& vat, Value* currency = nullptr) {
  if (!rt::functionExists("SZLAOSSZR")) return 0;
  Value argv[] = {Value(number), Value(net), vat, Value(), Value(), Value()};
  const double v = num(rt::callFunction("SZLAOSSZR", rt::Args(std::span<Value>(argv, currency ? 6 : 5))));
  if (currency) *currency = argv[5];
  return v;
}

// What the scan of one header table needs, found once per table.
struct Scan {
  bool dateMode = false;
  rt::Date fromDate, toDate;
  std::string fromNo, toNo;
  bool numberFilter = false;  // the fifth and sixth characters "29" stay out
  std::vector<std::string> codes;
};

bool inRange(table::WorkArea& h, const Scan& s) {
  if (s.dateMode) {
    const Value d = h.fieldGet(3);
    const rt::Date date = d.isDate() ? d.asDate() : rt::Date();
    if (date < s.fromDate || date > s.toDate) return false;
  } else {
    // Texts compared as the data layer does: a bound matches every number that begins with it.
    const std::string n = text(h.fieldGet(1));
    const std::string lo(rt::rtrim(s.fromNo)), hi(rt::rtrim(s.toNo));
    if (n < lo) return false;
    if (n.substr(0, hi.size()) > hi) return false;
  }
  if (h.deleted()) return false;
  if (s.numberFilter && rt::substr(text(h.fieldGet(1)), 5, 2) == "29") return false;
  return true;
}

// The partner fields of the buyer look-up, found once per run.
struct PartnerFields {
  int pcim = 0, peu = 0, pcsop = 0, pirsz = 0;
  std::vector<Value> list;
};

PartnerFields partnerFields() {
  PartnerFields p;
  {
    TableVisit visit("partner", 1);
    if (table::WorkArea* w = visit.w()) {
      p.pcim = w->fieldPos("PCIM");
      p.peu = w->fieldPos("PEUADO");
      p.pcsop = w->fieldPos("PCSOPADO");
      p.pirsz = w->fieldPos("PIRSZAM");
    }
  }
  const int tax = finance::vat::PARTADOPOS();
  const int country = partners::ORSZPOS();
  if (p.pirsz > 0)
    p.list = {Value(2), Value(tax > 0 ? tax : 2), Value(p.pirsz), Value(p.pirsz + 1), Value(p.pirsz + 2), Value(country)};
  else
    p.list = {Value(2), Value(tax > 0 ? tax : 2), Value(p.pcim > 0 ? p.pcim : 2), Value(country)};
  if (p.peu > 0) p.list.emplace_back(p.peu);
  if (p.pcsop > 0) p.list.emplace_back(p.pcsop);
  return p;
}

BuyerData cashBuyer(const std::string& t) {
  BuyerData b;
  b.values = finance::vat::KPVEVOFELD(t);
  b.values.resize(3);
  return b;
}

BuyerData partnerBuyer(const Value& code, const PartnerFields& p) {
  BuyerData b;
  const Value rec = lookup::KODKIF(rt::publics::get("partner"), code, Value::array(p.list), Value(false));
  const size_t n = p.list.size();
  for (size_t i = 1; i <= n; ++i) b.values.push_back(text(item(rec, i)));
  if (p.pirsz > 0) {
    // town|postcode|street, the form the address split reads; the two extra values go.
    b.values[2] = std::string(rt::rtrim(b.values[3])) + "|" + std::string(rt::rtrim(b.values[2])) + "|" +
                  std::string(rt::rtrim(b.values[4])) + "||";
    b.values.erase(b.values.begin() + 3, b.values.begin() + 5);
  }
  return b;
}

// One sales invoice of the current header.
CollectedInvoice salesInvoice(table::WorkArea& h, const Scan& s, const PartnerFields& pf, AuditRange& range) {
  auto& areas = table::workAreas();
  CollectedInvoice inv;
  inv.number = text(h.fieldGet(1));
  inv.supply = h.fieldGet(2).isDate() ? h.fieldGet(2).asDate() : rt::Date();
  inv.date = h.fieldGet(3).isDate() ? h.fieldGet(3).asDate() : rt::Date();
  inv.due = h.fieldGet(4).isDate() ? h.fieldGet(4).asDate() : rt::Date();
  inv.customer = h.fieldGet(5);
  if (!s.dateMode && !inv.date.empty()) {
    if (range.from.empty() || inv.date < range.from) range.from = inv.date;
    if (range.to.empty() || inv.date > range.to) range.to = inv.date;
  }
  inv.country = "HU";
  const int cashPos = h.fieldPos("SZKPVEVO");
  if (cashPos > 0 && !trim(text(h.fieldGet(cashPos))).empty()) {
    inv.buyer = cashBuyer(trim(text(h.fieldGet(cashPos))));
    inv.country = "H ";
  } else if (util::logicalIfExists("LKPVEVO", {inv.customer}, false)) {
    areas.select(h.number());
    inv.buyer = cashBuyer(trim(text(h.fieldGet(17))));
    inv.country = "H ";
  } else {
    inv.buyer = partnerBuyer(inv.customer, pf);
    inv.country = inv.buyer.values.size() >= 4 ? inv.buyer.values[3] : std::string();
  }
  areas.select(h.number());
  auto& v = inv.buyer.values;
  if (v.size() >= 2) v[1] = rt::strtran(v[1], "-");
  if (v.size() == 6 && !trim(v[5]).empty()) v[1] = rt::strtran(v[5], "-");

  inv.kind = "1";
  double sign = 1;
  bool cheque = false;
  int special = 0;
  if (rt::functionExists("SPECSZLA")) {
    Value argv[] = {Value(), Value(false)};
    special = static_cast<int>(num(rt::callFunction("SPECSZLA", rt::Args(std::span<Value>(argv)))));
    cheque = argv[1].logicalOr(false);
  }
  areas.select(h.number());
  if (cheque) {
    inv.kind = "6";
  } else if (special == 1) {
    inv.kind = "3";
    const int notePos = h.fieldPos("SZMEGJ");
    inv.corrected = SZSZAMKERES(notePos > 0 ? text(h.fieldGet(notePos)) : std::string());
    areas.select(h.number());
  }
  if (special == 2) {
    inv.kind = "4";
    sign = -1;
  }
  double rate = 0;
  if (const int cp = h.fieldPos("DEVNEM"); cp > 0 && !trim(text(h.fieldGet(cp))).empty() && cp < h.fieldCount() &&
                                          num(h.fieldGet(cp + 1)) != 1) {
    rate = num(h.fieldGet(cp + 1));
    inv.currency = trim(text(h.fieldGet(cp)));
  }
  const bool domestic = partners::BELFOLDI(Value(partners::ORSZPOS()), inv.customer);
  areas.select(h.number());
  const bool foreign = rate != 0;
  LineTotals t;
  t.foreign = foreign;
  auto signedOf = [&](double x) { return special == 1 ? x : sign * std::fabs(x); };
  Value grossCur, netCur;
  t.gross = signedOf(total(inv.number, false, Value(), foreign ? &grossCur : nullptr));
  t.net = signedOf(total(inv.number, true, Value(true), foreign ? &netCur : nullptr));
  if (foreign) {
    t.grossCur = signedOf(num(grossCur));
    t.netCur = signedOf(num(netCur));
    // Less than a forint of VAT on a foreign invoice is none.
    if (std::fabs(rt::money::sub(t.gross, t.net)) < 1) {
      t.net = t.gross;
      t.netCur = t.grossCur;
    }
  }
  t.vat = rt::money::sub(t.gross, t.net);
  t.vatCur = rt::money::sub(t.grossCur, t.netCur);
  inv.gross = t.gross;
  inv.net = t.net;
  inv.vat = t.vat;
  areas.select(h.number());
  std::string advance, reverse;
  inv.lines = SZLATGYUJT(t, special, domestic, rate, advance, reverse, false);
  inv.reverse = reverse;
  areas.select(h.number());
  for (const std::string& code : s.codes) {
    Value netCur, vatCur;
    const double net = total(inv.number, true, Value(code), foreign ? &netCur : nullptr);
    if (!(net > 0)) continue;
    VatShare share;
    share.net = net;
    share.vat = total(inv.number, false, Value(code), foreign ? &vatCur : nullptr);
    share.code = rt::val(code).value == 0 ? std::string("0") : code;
    if (foreign) {
      share.netCur = num(netCur);
      share.vatCur = num(vatCur);
    }
    inv.shares.push_back(share);
  }
  areas.select(h.number());
  return inv;
}

// The VAT fraction of a retail invoice's gross amount for its rate.
std::string retailFraction(const std::string& code) {
  if (code == "27") return "21.26";
  if (code == " 5") return "4.76";
  if (code == "18") return "15.25";
  return {};
}

CollectedInvoice retailInvoice(table::WorkArea& h, const Scan& s) {
  auto& areas = table::workAreas();
  CollectedInvoice inv;
  inv.number = text(h.fieldGet(1));
  inv.supply = h.fieldGet(2).isDate() ? h.fieldGet(2).asDate() : rt::Date();
  inv.date = h.fieldGet(3).isDate() ? h.fieldGet(3).asDate() : rt::Date();
  inv.customer = h.fieldGet(5);
  inv.country = "HU";
  inv.buyer.values = {"Készpénzes vásárló", "", "", "H "};
  inv.buyer.addressParts = {"", "", "Nem regisztrált", "", ""};
  inv.kind = "2";
  double rate = 0;
  if (const int cp = h.fieldPos("DEVNEM"); cp > 0 && !trim(text(h.fieldGet(cp))).empty() && cp < h.fieldCount() &&
                                          num(h.fieldGet(cp + 1)) != 1) {
    rate = num(h.fieldGet(cp + 1));
    inv.currency = trim(text(h.fieldGet(cp)));
  }
  const int special = static_cast<int>(num(util::callIfExists("SPECSZLA")));
  areas.select(h.number());
  LineTotals t;
  t.gross = total(inv.number, false, Value());
  t.net = total(inv.number, true, Value(true));
  if (special != 1) {
    t.gross = std::fabs(t.gross);
    t.net = std::fabs(t.net);
  }
  t.vat = rt::money::sub(t.gross, t.net);
  inv.gross = t.gross;
  inv.net = t.net;
  inv.vat = t.vat;
  areas.select(h.number());
  std::string advance, reverse;
  inv.lines = SZLATGYUJT(t, special, true, rate, advance, reverse, false);
  inv.reverse = reverse;
  areas.select(h.number());
  for (const std::string& code : s.codes) {
    const double net = total(inv.number, true, Value(code));
    if (!(net > 0)) continue;
    VatShare share;
    share.net = net;
    share.vat = total(inv.number, false, Value(code));
    share.code = retailFraction(code);
    inv.shares.push_back(share);
  }
  areas.select(h.number());
  return inv;
}

// The small tables an invoice looks up in no order, a few times for each line and header
// (articles, partners): once open, each is read whole at its next read, one read for the scan.
// Only tables already open are taken (the scan opens none the invoices would not); the export
// writes none of them, and a lock or write through their handles reads fresh again.
class WholeTableReads {
 public:
  WholeTableReads() = default;
  WholeTableReads(const WholeTableReads&) = delete;
  WholeTableReads& operator=(const WholeTableReads&) = delete;
  ~WholeTableReads() {
    auto& areas = table::workAreas();
    for (auto it = taken_.rbegin(); it != taken_.rend(); ++it)
      if (table::WorkArea* w = areas.area(it->area); w && &w->file() == it->file) it->file->endBlockReads();
  }
  // Each descriptor once: when its table is open in the task, from now on.
  void take(std::initializer_list<const char*> descriptors) {
    if (done_) return;
    auto& areas = table::workAreas();
    done_ = true;
    for (const char* d : descriptors) {
      const Value desc = rt::publics::get(d);
      if (!TableDesc::isDescriptor(desc)) continue;
      const int area = areas.areaOf(TableDesc(desc).alias());
      table::WorkArea* w = area > 0 ? areas.area(area) : nullptr;
      if (!w) {
        done_ = false;  // looked for again after the next invoice
        continue;
      }
      bool already = false;
      for (const Taken& t : taken_) already = already || t.area == area;
      if (already) continue;
      w->file().beginBlockReads(true, true);
      taken_.push_back({area, &w->file()});
    }
  }

 private:
  struct Taken {
    int area;
    table::DbfFile* file;
  };
  std::vector<Taken> taken_;
  bool done_ = false;
};

// The folder switch of the retail scan, reset however the scan ends.
struct ArchiveSwitch {
  ArchiveSwitch() { SETARCHIV(Value("TUVA/"), Value("_")); }
  ~ArchiveSwitch() { SETARCHIV(); }
};

void closeAlias(const char* alias) {
  auto& areas = table::workAreas();
  if (const int n = areas.areaOf(alias); n > 0) areas.close(n);
}

bool retailTablesThere() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(rt::resolvePath(rt::taskDataDir(), "TUVA"));
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (rt::upper(e.path().filename().string()) == "SZLAFEJ.DBF") return true;
  return false;
}

}  // namespace

std::vector<CollectedInvoice> SZLAGYUJT(AuditRange& range) {
  rt::PrivateScope scope;
  scope.declare("cVoltMod", Value(""));
  Scan s;
  s.dateMode = !range.from.empty();
  if (s.dateMode) {
    s.fromDate = range.from;
    s.toDate = range.to;
  } else {
    s.fromNo = range.firstNo;
    s.toNo = range.lastNo;
    // Widened to the collected invoices' dates below.
    range.from = rt::Date();
    range.to = rt::Date();
  }
  s.codes = AFAKODGY();
  s.numberFilter = beginsWith(util::callIfExists("PROGNEV").stringOr(""), "VAB") && util::logicalIfExists("LVOZOVE", {}, false);
  std::vector<CollectedInvoice> result;
  result.reserve(500);
  {
    const PartnerFields pf = partnerFields();
    util::callIfExists("MOZIZ", {Value("E"), Value("Értékesítési számlák kigyűjtése")});
    {
      TableVisit lines("szlatet", 1);
      table::WorkArea* const l = lines.w();  // taken before the header visit selects its own area
      TableVisit visit("szlafej", 1);
      if (table::WorkArea* h = visit.w()) {
        // Headers and lines are read a block at a time: invoices stand in the tables about in
        // the order of their numbers, each one's lines together, so one read serves many. The
        // export writes neither table.
        std::optional<table::BlockReads> lineBlocks;
        if (l && l != h) lineBlocks.emplace(l->file(), true);
        table::BlockReads headerBlocks(h->file(), true);
        WholeTableReads lookups;
        long long done = 0;
        for (h->goTop(); !h->eof(); h->skip(1)) {
          if (inRange(*h, s)) {
            result.push_back(salesInvoice(*h, s, pf, range));
            lookups.take({"agtor", "agtor1", "partner"});
          }
          table::workAreas().select(h->number());
          util::callIfExists("MOZIZ", {Value::number(static_cast<double>(++done))});
        }
      }
    }
    closeAlias("szlafej");
    closeAlias("szlatet");
    util::callIfExists("MOZIZ", {Value("U")});
  }
  if (!s.dateMode && range.from.empty()) {
    // Nothing collected: the period of an empty number range.
    range.from = rt::clock::today() + 30;
    range.to = rt::Date::fromYmd(2010, 1, 1);
  }
  if (retailTablesThere() && !beginsWith(util::callIfExists("FELHNEV").stringOr(""), "VOZOVE-F")) {
    ArchiveSwitch archive;
    util::callIfExists("MOZIZ", {Value("E"), Value("Kisker számlák kigyűjtése")});
    {
      TableVisit lines("szlatet", 1);
      TableVisit visit("szlafej", 1);
      if (table::WorkArea* h = visit.w()) {
        long long done = 0;
        for (h->goTop(); !h->eof(); h->skip(1)) {
          if (inRange(*h, s)) result.push_back(retailInvoice(*h, s));
          table::workAreas().select(h->number());
          util::callIfExists("MOZIZ", {Value::number(static_cast<double>(++done))});
        }
      }
    }
    util::callIfExists("MOZIZ", {Value("U")});
  }
  const std::string log = util::varValue("cVoltMod").stringOr("");
  if (!log.empty()) {
    std::string error;
    const std::string path = rt::resolvePath(rt::taskDataDir(), "SZLAMOD.TXT");
    if (!rt::writeFileAtomic(path, log, &error))
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Az állomány nem írható: " + path + "|" + error)});
  }
  return result;
}

bool auditIssuer(IssuerData& issuer, AddressParts& address) {
  const std::optional<IssuingFirm> firm = issuingFirm();
  if (!firm) return false;
  issuer.assign(4, std::string());
  issuer[0] = RTRIMW(firm->name);
  issuer[1] = text(firm->address);
  issuer[2] = firm->taxNumber.isNumeric() ? rt::padl(rt::fixedText(firm->taxNumber.asNumber(), 0), 11) : text(firm->taxNumber);
  issuer[3] = RTRIMW(firm->phone);
  address = finance::vat::CIMBONT(trim(issuer[1]), true);
  address.resize(5);
  // Every text of the issuer is converted once here; the sole trader's lines are read raw from
  // their file.
  for (std::string& part : address) part = RTRIMW(part);
  if (!firm->soleTrader.empty()) {
    issuer.resize(5);
    issuer[4] = RTRIMW(firm->soleTrader[0]);
    if (firm->soleTrader.size() > 1) issuer.push_back(RTRIMW(firm->soleTrader[1]));
  }
  return true;
}

void SZLAJELPRO(AuditRange range) {
  const bool numberMode = range.from.empty();
  const std::vector<CollectedInvoice> invoices = SZLAGYUJT(range);
  if (numberMode && invoices.empty()) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A megadott számlaszám határok között nincs számla !")});
    return;
  }
  IssuerData issuer;
  AddressParts address;
  if (!auditIssuer(issuer, address)) {
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A cég adatai nem olvashatók (nincs telephely tábla) !")});
    return;
  }
  SZLAJELXML(range, issuer, address, invoices);
}

}  // namespace vab::tax::exports
