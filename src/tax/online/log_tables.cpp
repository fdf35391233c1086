#include "tax/online/log_tables.h"

#include <mutex>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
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
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kNoUser)});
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
  if (!out) util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(kNoUser)});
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
        const size_t len = rt::utf8Length(result);
        if (result.starts_with("DONE") || result.starts_with("ABORTED")) open.clear();
        else if ((kind == 1 || kind == 3) && (len == 12 || len == 16)) open = result;
      }
  }
  DBREST(save);
  return open;
}

bool writeLogRow(const std::map<int, Value>& fields, uint32_t record, bool stationKey) {
  if (!OSSZLADBF()) return false;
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
