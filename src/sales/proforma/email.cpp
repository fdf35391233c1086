// The e-mail of a pro-forma invoice.
#include "sales/proforma/email.h"

#include <cstdlib>

#include "db/access/access.h"
#include "platform/gui/stdboxes.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/proforma/pdf_path.h"
#include "ui/dialog_words.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/libraries.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::proforma {

using rt::Value;

namespace {

constexpr size_t kHovaWidth = 30;

std::string trimmed(const Value& v) { return v.isString() ? std::string(rt::alltrim(v.asString())) : std::string(); }

std::string setting(const char* name, const char* dflt = "") {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(dflt);
}

std::string siteField(int n) { return trimmed(util::callIfExists("TELEPMEZO", {Value(n)})); }

using vab::say;

// Blanks off both ends, nothing else: a line break anywhere must still be seen.
std::string blankTrimmed(const Value& v) {
  std::string s = v.isString() ? v.asString() : std::string();
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// An address that can only be one recipient: it has an "@", and nothing that would end a
// header line or add a second address.
bool acceptableAddress(const std::string& a) {
  return a.find('@') != std::string::npos && a.find_first_of("\r\n,<") == std::string::npos;
}

// Unlocks the settings record and puts the caller's work area back, however the mail ends.
class SettingsHold {
 public:
  explicit SettingsHold(const Value& desc) : desc_(desc) {}
  ~SettingsHold() {
    try {
      if (locked) DB_IO(desc_, DBIO_UNLOCK);
      if (save.isArray()) DBREST(save);
    } catch (...) {
    }
  }
  SettingsHold(const SettingsHold&) = delete;
  SettingsHold& operator=(const SettingsHold&) = delete;
  Value save;
  bool locked = false;

 private:
  Value desc_;
};

}  // namespace

FirmData firmData() {
  FirmData f;
  f.name = siteField(3);
  if (f.name.empty()) f.name = std::string(rt::alltrim(setting("VAB_FIRM_NAME")));
  f.bank = siteField(8);
  if (f.bank.empty()) f.bank = setting("VAB_FIRM_BANK");
  const std::string address = siteField(4);
  if (const size_t comma = address.find(','); !address.empty()) {
    f.town = std::string(rt::alltrim(address.substr(0, comma)));
    if (comma != std::string::npos) f.street = std::string(rt::alltrim(address.substr(comma + 1)));
  }
  if (f.town.empty()) f.town = setting("VAB_FIRM_TOWN");
  if (f.street.empty()) f.street = setting("VAB_FIRM_STREET");
  f.phones = siteField(6);
  if (f.phones.empty()) f.phones = setting("VAB_FIRM_PHONES");
  f.mobile = setting("VAB_FIRM_MOBILE");
  return f;
}

std::string proformaSubject(const FirmData& f, const std::string& orderText) {
  return f.name + " " + orderText + " számú proforma számla megküldése";
}

std::string proformaBody(const FirmData& f, const std::string& orderText, const std::string& payerName) {
  const std::string lines[] = {"Vásárló: " + payerName,
                               "",
                               "Tisztelt vásárlónk !",
                               "",
                               "Csatoltan megküldjük " + orderText + " számú proforma számláját.",
                               "Bankszámlaszám: " + f.bank,
                               "",
                               f.name,
                               "Számlázás",
                               f.town,
                               f.street,
                               "Tel.: " + f.phones,
                               "Mobil.: " + f.mobile};
  std::string body = lines[0];
  for (size_t i = 1; i < std::size(lines); ++i) body += "\r\n" + lines[i];
  return body;
}

bool EMAILKULD(const Value& address, Value* file) {
  VAB_PROC("EMAILKULD");
  const std::string to = blankTrimmed(address);
  if (!acceptableAddress(to)) {
    say(util::pick3("Hibás e-mail cím !", "Falsche E-Mail-Adresse !", "Wrong e-mail address !"));
    return false;
  }
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array());
  const Value desc = scope.declare("zt_mail", util::callIfExists("ZTMAILFILE"));
  scope.declare("SMTPPORT", Value(587LL));
  // The whole address for the module: HOVA holds only 30 characters.
  scope.declare("cMailHova", Value(to));

  table::WorkArea* order = table::workAreas().currentArea();
  if (!order || order->fieldPos("RRENDSZAM") <= 0 || order->fieldPos("RFIZETOKOD") <= 0 || order->eof()) {
    say(util::pick3("Nincs kiválasztott rendelés !", "Kein Auftrag gewählt !", "No order is selected !"));
    return false;
  }
  // The letter goes out in the user firm's name only: never under a name of our choosing.
  const FirmData firm = firmData();
  if (firm.name.empty()) {
    say(util::pick3("A cég neve nincs megadva: a telephely cégneve vagy a VAB_FIRM_NAME beállítás kell hozzá !",
                    "Der Firmenname fehlt: Firmenname der Betriebsstätte oder Einstellung VAB_FIRM_NAME !",
                    "The firm name is missing: set the site's firm name or VAB_FIRM_NAME !"));
    return false;
  }
  const Value orderNo = order->fieldGet("RRENDSZAM");
  const Value payer = order->fieldGet("RFIZETOKOD");
  const std::string orderText = DATATOSTR(orderNo);
  const std::string path = pdfPath(orderNo, payer);
  if (file) *file = Value(path);
  const std::string payerName =
      std::string(rt::rtrim(lookup::KODKIF(util::varValue("partner"), payer, Value(2), Value(false)).stringOr("")));

  const int64_t handle = DLLLOAD_R(Value("ZT_MAIL"));
  if (handle <= 0) {
    gui::messageBox(nullptr, "ZT_MAIL betöltési hiba!");
    return false;
  }
  if (!TableDesc::isDescriptor(desc)) {
    say(util::pick3("A levelezés beállításai (ZT_MAIL) nem érhetők el !", "Die Mail-Einstellungen (ZT_MAIL) fehlen !",
                    "The mail settings (ZT_MAIL) are not available !"));
    return false;
  }

  SettingsHold hold(desc);
  if (!DBSET(desc, hold.save, Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  if (!w) return false;
  scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(w->fieldCount()))));
  if (w->lastRec() == 0 || w->eof()) {
    say(util::pick3("A levelezés beállításai hiányoznak (ZT_MAIL üres) !", "Die Mail-Einstellungen fehlen (ZT_MAIL leer) !",
                    "The mail settings are missing (ZT_MAIL is empty) !"));
    return false;
  }
  if (!DB_IO(desc, DBIO_RLOCK)) return false;
  hold.locked = true;
  if (characters(to) <= kHovaWidth) {
    const int hova = w->fieldPos("HOVA") > 0 ? w->fieldPos("HOVA") : 3;
    w->fieldPut(hova, Value(to));
    DB_IO(desc, DBIO_COMMIT);
  }

  const Value answer = libraryCall(handle, "MailKuld",
                                   {Value(path), Value(), Value(proformaSubject(firm, orderText)),
                                    Value(proformaBody(firm, orderText, payerName)), Value(true)});
  return answer.logicalOr(false);
}

VAB_REGISTER(sales_proforma_email) {
  rt::registerFunction("EMAILKULD", [](rt::Args a) {
    Value file;
    const bool sent = EMAILKULD(a[1], &file);
    if (a.count() >= 2) a.ref(2) = file;
    return Value(sent);
  }, 0, 2);
}

}  // namespace vab::proforma
