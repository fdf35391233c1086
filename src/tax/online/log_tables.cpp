#include "tax/online/log_tables.h"

#include <mutex>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/codepage.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "tax/online/station_key.h"
#include "util/byname.h"
#include "util/scrambler.h"
#include "util/workarea_save.h"

namespace vab::tax {

using rt::Value;
namespace pub = rt::publics;

namespace {

constexpr const char* kNoUser =
    "Az \"Online számla techn.felhasználó lista\" menüponttal|adja meg a technikai felhasználó adatait !";

std::mutex gDescMutex;

Value titles(std::initializer_list<const char*> names) {
  std::vector<Value> items;
  for (const char* n : names) items.emplace_back(n);
  return Value::array(std::move(items));
}

void buildDescriptors() {
  const Value logTitles = titles({"Számlaszám", "Alszám", "Dátum", "Idő", "Eredmény", "Válasz1", "Válasz2"});
  pub::set("OSSZAMLA", makeDescriptor(TableHead{"OSSZAMLA", "Online számla jelentés napló", false, {}}, logTitles,
                                      logTitles, {IndexSpec{"OSSZAMLA", "OSSZLASZAM", Value("Számlazám")}}));
  const Value userTitles = titles({"Kód", "Név", "Adószám", "Techn.felh.név", "Techn.jelszó", "XML aláírókulcs",
                                   "XML cserekulcs"});
  pub::set("OSUGYINT", makeDescriptor(TableHead{"OSUGYINT", "Technikai felhasználó", false, {}}, userTitles, userTitles));
}

std::string rtrimmed(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

// The current technical-user row's raw field; nullopt (after the message) when there is none.
std::optional<std::string> userField(int field) {
  OSSZLADBF();
  if (!VANDBFILE("OSUGYINT")) {
    tellClerk("", "", kNoUser);
    return std::nullopt;
  }
  Value save;
  const bool selected = DBSET(pub::get("OSUGYINT"), save, Value(1));
  table::WorkArea* w = table::workAreas().currentArea();
  std::optional<std::string> out;
  if (selected && w && w->lastRec() > 0) {
    if (w->eof() || w->bof()) w->goTop();
    if (!w->eof() && field >= 1 && field <= w->fieldCount()) out = w->fieldGet(field).stringOr("");
  }
  if (selected) DBREST(save);
  if (!out) tellClerk("", "", kNoUser);
  return out;
}

}  // namespace

bool OSSZLADBF() {
  {
    std::lock_guard lock(gDescMutex);
    if (!pub::exists("OSSZAMLA")) buildDescriptors();
  }
  return VANDBFILE("OSSZAMLA");
}

std::string OSUGYINTKIF(int field) {
  if (field >= 5) return "";
  return std::string(rt::rtrim(userField(field).value_or("")));
}

std::optional<std::string> technicalUserSecret(int field) {
  if (field < 5 || field > 7) return std::nullopt;
  std::optional<std::string> raw = userField(field);
  if (!raw) return std::nullopt;
  // Trailing blanks are the field's padding: no scrambled character is a blank (it would stand
  // for a control character).
  return ENCRYPT(std::string(rt::rtrim(*raw)), -1);
}

bool technicalUserSetUp() {
  OSSZLADBF();
  if (!VANDBFILE("OSUGYINT")) return false;
  Value save;
  if (!DBSET(pub::get("OSUGYINT"), save, Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  const bool any = w && w->lastRec() > 0;
  DBREST(save);
  return any;
}

void noticeNoTechnicalUser() { notice("", kNoUser); }

std::optional<TechnicalUser> technicalUser() {
  std::optional<std::string> tax = userField(3);
  if (!tax) return std::nullopt;
  TechnicalUser u;
  u.taxNumber = *tax;
  u.login = userField(4).value_or("");
  u.password = technicalUserSecret(5).value_or("");
  u.signingKey = technicalUserSecret(6).value_or("");
  u.exchangeKey = technicalUserSecret(7).value_or("");
  return u;
}

std::string scrambledSecret(std::string_view clear) { return ENCRYPT(clear, 1); }

namespace {
// The log's key of an invoice number: the forwarding edition's writers keep the number as 8
// digits with leading zeros.
std::string logKey(const std::string& number, const table::WorkArea& w) {
  std::string key = number;
  if (util::logicalIfExists("LFURO", {}, false)) key = rt::strZero(rt::parseNumber(number), 8);
  return rt::padr(key, static_cast<size_t>(w.fieldDef(1).len));
}
}  // namespace

bool BEJELVOLT(const std::string& number, bool* notDone) {
  if (!OSSZLADBF()) return false;
  Value save;
  if (!DBSET(pub::get("OSSZAMLA"), save, Value(1))) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  bool found = false;
  if (w) {
    const std::string want = logKey(number, *w);
    found = w->seek(Value(want), false);
    if (found) {
      bool open = true;
      for (; !w->eof() && w->fieldGet(1).stringOr("") == want; w->skip(1))
        if (rtrimmed(w->fieldGet(5)).starts_with("DONE")) open = false;
      if (notDone) *notDone = open;
    }
  }
  DBREST(save);
  return found;
}

bool isTransactionId(std::string_view text) {
  if (text.empty() || text.size() > 30) return false;
  for (char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '_')) return false;
  return true;
}

std::string rowTransaction(std::string_view given, double kind) {
  const std::string_view result = rt::alltrim(given);
  if (kind != 1 && kind != 3) return {};
  // A status row holds the status the service gave, or the transaction it leaves waiting.
  if (kind == 3)
    for (const char* status : {"DONE", "ABORTED", "RECEIVED", "PROCESSING", "SAVED"})
      if (result == status) return {};
  return isTransactionId(result) ? std::string(result) : std::string();
}

std::string openTransaction(const std::string& number) {
  if (!OSSZLADBF()) return {};
  Value save;
  if (!DBSET(pub::get("OSSZAMLA"), save, Value(1))) return {};
  std::string open;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const std::string want = logKey(number, *w);
    // The rows of an invoice come in the order they were written.
    if (w->seek(Value(want), false))
      for (; !w->eof() && w->fieldGet(1).stringOr("") == want; w->skip(1)) {
        const std::string result(rt::alltrim(w->fieldGet(5).stringOr("")));
        const double kind = w->fieldGet(6).numberOr(0);
        if (result.starts_with("DONE") || result.starts_with("ABORTED")) open.clear();
        else if (std::string id = rowTransaction(result, kind); !id.empty()) open = std::move(id);
      }
  }
  DBREST(save);
  return open;
}

namespace {
bool& annulmentHere() {
  static rt::PerTask<bool> flag;
  return flag.mine();
}

// The characters of the texts going into the row that the log's code page lacks: told, since
// the row will show "?" for them.
void tellLostCharacters(const std::map<int, Value>& fields, const std::string& number) {
  static const char* const kTitles[] = {"", "Számlaszám", "Alszám", "Dátum", "Idő", "Eredmény", "Válasz1", "Válasz2", "Válasz3"};
  for (const auto& [pos, v] : fields) {
    if (!v.isString() || pos < 1 || pos > 8) continue;
    rt::ConvStatus st;
    rt::fromUtf8Subst(rt::composed(v.asString()), rt::CodePage::Cp852, &st);
    if (st.replaced == 0) continue;
    notice(number, std::string("a napló ") + kTitles[pos] + " mezőjében " + std::to_string(st.replaced) +
                       " karakter nem tárolható, \"?\" lett belőle: " + std::string(rt::utf8Left(v.asString(), 80)));
  }
}
}  // namespace

AnnulmentRows::AnnulmentRows() : TaskFlagScope(annulmentHere()) {}

bool annulmentTransaction(const std::string& number, const std::string& id) {
  if (id.empty() || !OSSZLADBF()) return false;
  Value save;
  if (!DBSET(pub::get("OSSZAMLA"), save, Value(1))) return false;
  bool annul = false;
  if (table::WorkArea* w = table::workAreas().currentArea()) {
    const std::string want = logKey(number, *w);
    if (w->seek(Value(want), false))
      for (; !w->eof() && w->fieldGet(1).stringOr("") == want; w->skip(1))
        if (rt::alltrim(w->fieldGet(5).stringOr("")) == id && w->fieldGet(2).numberOr(0) == 2) annul = true;
  }
  DBREST(save);
  return annul;
}

bool writeLogRow(const std::map<int, Value>& givenFields, uint32_t record, bool stationKey) {
  if (!OSSZLADBF()) return false;
  std::map<int, Value> fields = givenFields;
  if (annulmentHere())
    if (auto it = fields.find(2); it != fields.end() && it->second.numberOr(0) == 1) it->second = Value::number(2);
  if (auto it = fields.find(1); it != fields.end() && it->second.isString()) tellLostCharacters(fields, it->second.asString());
  const Value desc = pub::get("OSSZAMLA");
  CurrentAreaBack back;
  // A log this task has open already (a list of it) stays open and keeps its place.
  const bool wasOpen = table::workAreas().areaOf(TableDesc(desc).alias()) != 0;
  std::optional<AreaPlaceBack> place;
  if (wasOpen) {
    table::workAreas().select(TableDesc(desc).alias());
    place.emplace(*table::workAreas().currentArea());
  }
  Value area;
  if (!DBSELECT(desc, Value(false), Value(1), {}, &area)) return false;
  table::WorkArea* w = table::workAreas().currentArea();
  bool ok = w != nullptr;
  if (ok && record == 0) {
    ok = DB_IO(desc, DBIO_APPEND);
  } else if (ok) {
    w->goTo(record);
    ok = !w->eof() && DB_IO(desc, DBIO_RLOCK);
  }
  if (ok) {
    for (const auto& [pos, v] : fields)
      if (pos >= 1 && pos <= 8 && pos <= w->fieldCount()) w->fieldPut(pos, v);
    if (stationKey && w->fieldCount() > 8)
      w->fieldPut(9, Value(OSUSERAZON(w->fieldDef(9).len)));
    DB_IO(desc, DBIO_COMMIT);
    DB_IO(desc, DBIO_UNLOCK);
  }
  if (!wasOpen) DB_IO(desc, DBIO_CLOSE);
  return ok;
}

VAB_REGISTER(tax_log_tables) {
  rt::registerFunction("OSSZLADBF", [](rt::Args) { return Value(OSSZLADBF()); }, 0, 0);
  rt::registerFunction("OSUGYINTKIF", [](rt::Args a) {
    return Value(OSUGYINTKIF(static_cast<int>(a[1].numberOr(0))));
  }, 1, 1);
  rt::registerFunction("BEJELVOLT", [](rt::Args a) {
    bool open = a.count() >= 2 ? a[2].logicalOr(false) : false;
    const bool found = BEJELVOLT(a[1].isString() ? a[1].asString() : rt::str(a[1].numberOr(0), 8, 0), &open);
    if (found && a.count() >= 2) a.ref(2) = Value(open);
    return Value(found);
  }, 1, 2);
}

}  // namespace vab::tax
