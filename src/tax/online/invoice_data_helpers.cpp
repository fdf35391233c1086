// Look-ups of the invoice data document in the invoice tables and marker files, and the unit of
// measure translated into the service's code list.
#include "tax/online/invoice_data_helpers.h"

#include <mutex>
#include <optional>
#include <string_view>

#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "tax/exports/supply_period.h"
#include "tax/exports/xml_writer.h"
#include "util/codepage_conv.h"
#include "util/byname.h"
#include "util/hungarian.h"
#include "util/workarea_save.h"

namespace vab::tax::online {

using rt::Value;

namespace {

std::mutex gLicenceMutex;
std::optional<std::string> gLicence;
std::mutex gCashMutex;
std::optional<bool> gCashAccounting;

bool beginsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The forwarding edition keeps its cash invoices apart; a missing switch is the ordinary edition.
bool forwarding() { return util::logicalIfExists("LFURO", {}, false); }

// A payment mode's name made comparable: upper case without accents, every other character a
// blank, one blank before and after.
std::string plainWords(std::string_view text) {
  std::string s = rt::upper(EKTELEN(H_UPPER(text)));
  for (char& c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) c = ' ';
  return " " + s + " ";
}

// The kind a payment mode's name says, "" when it says none. A voucher card is a voucher, and
// cash on delivery is paid in cash, whatever else its name holds.
std::string kindNamed(const std::string& words) {
  static const struct {
    const char* word;
    const char* method;
  } kinds[] = {
      {"UTALVANY", "VOUCHER"}, {"VOUCHER", "VOUCHER"}, {"GUTSCHEIN", "VOUCHER"}, {" SZEP ", "VOUCHER"},
      {"UTANVET", "CASH"},     {"NACHNAHME", "CASH"},  {" ON DELIVERY ", "CASH"},
      {"KARTYA", "CARD"},      {" CARD", "CARD"},      {"KARTE ", "CARD"},
      {"ATUTAL", "TRANSFER"},  {"UTALAS", "TRANSFER"}, {"TRANSFER", "TRANSFER"}, {"UBERWEIS", "TRANSFER"},
      {"KESZPENZ", "CASH"},    {" CASH ", "CASH"},     {" BAR ", "CASH"},       {"BARZAHL", "CASH"},
  };
  for (const auto& k : kinds)
    if (words.find(k.word) != std::string::npos) return k.method;
  return {};
}

}  // namespace

std::string paymentMethodOf(const std::string& mode) {
  const std::string code(rt::alltrim(mode));
  if (!code.empty() && TableDesc::isDescriptor(rt::publics::get("fizmod")) && VANDBFILE("FIZMOD")) {
    std::string said;
    TableVisit visit("fizmod", 0);
    if (table::WorkArea* w = visit.w()) {
      for (w->goTop(); !w->eof() && said.empty(); w->skip(1)) {
        if (w->deleted() || rt::alltrim(w->fieldGet(1).stringOr("")) != code) continue;
        std::string names;
        for (const char* f : {"FINEV", "FISZOVEG", "FINEVA", "FINEVN"})
          if (const int pos = w->fieldPos(f); pos > 0) names += plainWords(w->fieldGet(pos).stringOr(""));
        said = kindNamed(names);
      }
    }
    if (!said.empty()) return said;
  }
  const std::string plain = rt::upper(EKTELEN(code));
  if (beginsWith(plain, "KPB")) return "CARD";
  if (beginsWith(plain, "KP")) return "CASH";
  if (beginsWith(plain, "AT")) return "TRANSFER";
  return "OTHER";
}

bool timeUnit(const std::string& unit) {
  const std::string code = MEEGYSCNV(std::string(rt::rtrim(unit)));
  return code == "HOUR" || code == "MINUTE" || code == "DAY" || code == "MONTH";
}

namespace detail {
void resetExciseLicence() {
  std::lock_guard lock(gLicenceMutex);
  gLicence.reset();
}
void resetCashAccounting() {
  std::lock_guard lock(gCashMutex);
  gCashAccounting.reset();
}
}  // namespace detail

std::string MEEGYSCNV(const std::string& unit) {
  struct Row {
    std::initializer_list<std::string_view> exactly, begins;
    const char* code;
  };
  static const Row rows[] = {
      {{"DB"}, {"DARAB", "DOB", "ÜVEG", "UVEG"}, "PIECE"},
      {{"KG"}, {"KILOG"}, "KILOGRAM"},
      {{"T"}, {"TON"}, "TON"},
      {{}, {"KWH"}, "KWH"},
      {{}, {"NAP"}, "DAY"},
      {{}, {"ORA", "ÓRA"}, "HOUR"},
      {{}, {"MIN", "PERC"}, "MINUTE"},
      {{"HO", "HÓ"}, {"HONAP", "HÓNAP"}, "MONTH"},
      {{"L"}, {}, "LITER"},
      {{"KM"}, {"KILOM"}, "KILOMETER"},
      {{"M3"}, {}, "CUBIC_METER"},
      {{"M"}, {}, "METER"},
      {{}, {"FM"}, "LINEAR_METER"},
      {{}, {"KART"}, "CARTON"},
      {{"CS"}, {"CSOM"}, "PACK"},
  };
  for (const Row& r : rows) {
    for (std::string_view e : r.exactly)
      if (unit == e) return r.code;
    for (std::string_view b : r.begins)
      if (beginsWith(unit, b)) return r.code;
  }
  return "OWN";
}

int ORIGSZLALASTTET(const std::string& number) {
  int count = 0;
  if (forwarding()) {
    TableVisit visit("kptet", 1);
    table::WorkArea* w = visit.w();
    if (!w) return 0;
    const double key = rt::val(number).value;
    if (w->seek(Value(key, 0), false))
      for (; !w->eof() && w->fieldGet(1).numberOr(0) == key; w->skip(1))
        if (!w->deleted()) ++count;
    return count;
  }
  const double discount = db::SZF_ENG();
  {
    TableVisit visit("szlatet", 1);
    if (table::WorkArea* w = visit.w(); w && w->seek(Value(number), false))
      for (; !w->eof() && beginsWith(w->fieldGet(1).stringOr(""), number); w->skip(1))
        if (!w->deleted()) ++count;
  }
  // The header discount goes to the service as a line of its own after the invoice's lines.
  if (discount > 0) ++count;
  return count;
}

int ORIGSZLATET(const std::string& number, const Value& collectedLine) {
  int item = 1;
  if (!collectedLine.isArray()) return item;
  const auto& c = collectedLine.asArray()->items;
  const std::string quantity = rt::strtran(c.size() >= 2 ? c[1].stringOr("") : std::string(), "-", "");
  const std::string article = c.size() >= 15 ? c[14].stringOr("") : std::string();
  TableVisit visit("szlatet", 1);
  table::WorkArea* w = visit.w();
  if (!w || !w->seek(Value(number), false)) return item;
  const int articlePos = w->fieldPos("CIKKSZAM");
  // The quantity texts compare as the xBase "=" does: the collected one begins with the line's
  // (so "12" finds a quantity written "1"); the article codes, of one width, are equal.
  for (; !w->eof() && beginsWith(w->fieldGet(1).stringOr(""), number); w->skip(1)) {
    const std::string written = LSTRX(w->fieldGet(4).numberOr(0), 15, 2);
    const std::string code = articlePos > 0 ? w->fieldGet(articlePos).stringOr("") : std::string();
    if (beginsWith(quantity, written) && rt::rtrim(article) == rt::rtrim(code)) return static_cast<int>(w->fieldGet(2).numberOr(1));
  }
  return item;
}

void IDOSZTESZT() {
  rt::PrivateScope scope;
  Value& month = scope.declare("nHonap", Value(0));
  Value& quarter = scope.declare("nNegyedEv", Value(0));
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath("Idoszak.txt"), text)) return;
  const auto width = [](const Value& v) { return rt::padl(rt::fixedText(v.numberOr(0), 0), 10); };
  std::string out;
  const std::vector<std::string> lines = rt::memoLines(text, 79);
  for (const std::string& raw : lines) {
    month = Value(0);
    quarter = Value(0);
    Value start{rt::Date()}, end{rt::Date()};
    const std::string line(rt::rtrim(raw));
    exports::FOLYTELJIDOSZ(FROM_WIN(line), &start, &end);
    out += line + width(month) + width(quarter);
    if (start.isDate() && !start.asDate().empty()) out += "  " + rt::dtoc(start.asDate(), "yyyy.mm.dd");
    if (end.isDate() && !end.asDate().empty()) out += "  " + rt::dtoc(end.asDate(), "yyyy.mm.dd");
    out += "\r\n";
  }
  rt::writeFileAtomic(rt::resolveTaskPath("idosz.txt"), out);
}

std::string JOVENGOLV() {
  std::lock_guard lock(gLicenceMutex);
  if (gLicence) return *gLicence;
  gLicence = std::string();
  const std::string path = FILEPATH("JOVEDEKI.TXT");
  std::string text;
  if (path.empty() || !rt::readFile(rt::resolveTaskPath(path), text)) return *gLicence;
  const std::string line(rt::alltrim(rt::memoLine(text, 79, 1)));
  if (const size_t hu = line.find("HU"); hu != std::string::npos) *gLicence = line.substr(hu);
  return *gLicence;
}

int OSEGYSARDEC() {
  if (forwarding()) return 2;
  TableVisit visit("szlatet", 1);
  table::WorkArea* w = visit.w();
  return w && w->fieldCount() >= 5 ? w->fieldDef(5).dec : 0;
}

bool PENZFORG() {
  std::lock_guard lock(gCashMutex);
  if (!gCashAccounting) gCashAccounting = util::markerFileFound("PENZFORG.TXT");
  return *gCashAccounting;
}

VAB_REGISTER(tax_online_invoice_data_helpers) {
  rt::registerFunction("PENZFORG", [](rt::Args) { return Value(PENZFORG()); }, 0, 0);
  rt::registerFunction("MEEGYSCNV", [](rt::Args a) { return Value(MEEGYSCNV(a[1].stringOr(""))); }, 0, 1, true);
  rt::registerFunction("ORIGSZLALASTTET", [](rt::Args a) { return Value(ORIGSZLALASTTET(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("ORIGSZLATET", [](rt::Args a) { return Value(ORIGSZLATET(a[1].stringOr(""), a[2])); }, 2, 2);
  rt::registerFunction("IDOSZTESZT", [](rt::Args) { return IDOSZTESZT(), Value(); }, 0, 0);
  rt::registerFunction("JOVENGOLV", [](rt::Args) { return Value(JOVENGOLV()); }, 0, 0);
  rt::registerFunction("OSEGYSARDEC", [](rt::Args) { return Value(OSEGYSARDEC()); }, 0, 0);
}

std::string exactRate(double rate) {
  std::string t = rt::fixedText(rt::roundHalfAway(rate, 4), 4);
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t == "-0" || t.empty() ? "0" : t;
}

std::string lineProductCodes(const LineFacts& line) {
  if (line.ownCode.empty() && line.tariff.empty()) return {};
  std::string out = XMLSZNYIT("productCodes");
  if (!line.ownCode.empty()) {
    out += XMLSZNYIT("productCode");
    out += XMLSZADAT("productCodeCategory", "OWN");
    out += XMLSZADAT("productCodeOwnValue", line.ownCode);
    out += XMLSZZAR("productCode");
  }
  if (!line.tariff.empty()) {
    out += XMLSZNYIT("productCode");
    out += XMLSZADAT("productCodeCategory", "VTSZ");
    out += XMLSZADAT("productCodeValue", line.tariff);
    out += XMLSZZAR("productCode");
  }
  return out + XMLSZZAR("productCodes");
}

std::string lineDeliveryNote(const LineFacts& line) {
  if (!line.deliveryNote) return {};
  std::string out = XMLSZNYIT("aggregateInvoiceLineData");
  out += XMLSZADAT("lineDeliveryDate", DTOX(line.deliveryNote->first));
  out += XMLSZZAR("aggregateInvoiceLineData");
  out += XMLSZNYIT("additionalLineData");
  out += XMLSZADAT("dataName", "S00001_SZSZ");
  out += XMLSZADAT("dataDescription", TO_WIN2("Szállítólevél száma", true));
  out += XMLSZADAT("dataValue", TO_WIN2(line.deliveryNote->second, true));
  return out + XMLSZZAR("additionalLineData");
}

}  // namespace vab::tax::online
