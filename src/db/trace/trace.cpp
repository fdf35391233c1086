#include "db/trace/trace.h"

#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab {
namespace {

using rt::Value;

// The record checksum of the form engine: a field only some installations' tables carry, so it
// is looked for, never assumed.
constexpr const char* kChecksumField = "RCHKSUM";

std::mutex gMutex;
std::optional<bool> gAvailable;
Value gSuspended;
std::optional<std::vector<std::string>> gUsers;
std::string gBlankUser;

Value byName(const char* name, std::vector<Value> args = {}) {
  return rt::functionExists(name) ? rt::callFunction(name, std::move(args)) : Value();
}

// The text of a value as the lists show it (DATATOSTR where the utilities are there).
std::string text(const Value& v) {
  if (rt::functionExists("DATATOSTR")) return rt::callFunction("DATATOSTR", {v}).stringOr("");
  if (v.isString()) return v.asString();
  return "";
}

std::string ltrim(const std::string& s) { return std::string(rt::ltrim(s)); }

Value publicOr(const char* name) { return rt::publics::get(name); }

bool dbset(const Value& table, Value& save, int order) {
  if (!rt::functionExists("DBSET")) return false;
  std::vector<Value> args{table, Value(), Value(order)};
  rt::Args a{std::span<Value>(args)};
  const bool ok = rt::callFunction("DBSET", a).logicalOr(false);
  save = args[1];
  return ok;
}

void dbrest(const Value& save) {
  if (save.isArray()) byName("DBREST", {save});
}

table::WorkArea* current() { return table::workAreas().currentArea(); }

bool isEmptyValue(const Value& v) { return rt::isEmpty(v); }

// A change that could not be traced goes to the error log, the tables left open.
void untraced(const Value& entry, const std::string& kind) {
  const rt::Array& e = *entry.asArray();
  std::string what = "The change was not traced (no trace identifier): table " + text(e.size() >= 1 ? e.at(1) : Value()) +
                     ", record " + std::to_string(static_cast<long long>(e.size() >= 2 ? e.at(2).numberOr(0) : 0)) + ", identifier " +
                     ltrim(text(e.size() >= 3 ? e.at(3) : Value())) + ", kind " + kind;
  for (size_t i = 4; i <= e.size(); ++i) {
    const Value& ch = e.at(static_cast<int64_t>(i));
    if (ch.isArray() && !ch.asArray()->items.empty()) what += ", field " + std::to_string(static_cast<long long>(ch.asArray()->at(1).numberOr(0)));
  }
  rt::ErrorInfo info = rt::makeError(rt::EG_WRITE, "GTRACE", what, {entry}, "TRACE");
  byName("ERRORLOG", {rt::errorValue(info), Value(2), Value(true)});
}

}  // namespace

std::pair<std::string, std::string> traceWindows(const std::string& oldText, const std::string& newText) {
  const size_t oldLen = rt::utf8Length(oldText);
  size_t start = 1;
  if (oldLen > 15) {
    size_t diff = 0;
    for (size_t i = 0; i < oldLen; ++i) {
      if (rt::utf8Mid(oldText, i, 1) != rt::utf8Mid(newText, i, 1)) {
        diff = i + 1;
        break;
      }
    }
    start = diff == 0 || diff > oldLen - 15 ? oldLen - 14 : diff;
  }
  return {std::string(rt::utf8Mid(oldText, start - 1, 15)), std::string(rt::utf8Mid(newText, start - 1, 15))};
}

void TRACEFGEN() {
  if (rt::publics::exists("tranzf")) return;
  auto titles = [](std::vector<Value> t) { return Value::array(std::move(t)); };
  Value ft = titles({Value("T.Azon."), Value("Állomány"), Value("Rekord"), Value("Azonosító"), Value("Jell."),
                     Value("Személy"), Value("Dátum"), Value("Idő")});
  IndexSpec a{"TRAZON", "TRAZON", Value("Azonosító"), false, {}, {}};
  IndexSpec b{"TRFILE", "TRFILE", Value("Állománynév"), false, {}, {}};
  IndexSpec c{"TRFILAZ", "TRFILE+TRKULCS", Value("Állománynév és azonosító"), false, {}, {}};
  Value tranzf = makeDescriptor({"TRANZF", "Módosítások", false, {}}, ft, ft, {a, b, c});
  rt::publics::set("tranzf", tranzf);
  Value tt = titles({Value("T.Azon."), Value("Mező"), Value("Régi adat"), Value("Új adat"), Value("Állomány")});
  IndexSpec t{"TRTAZON", "TRTAZON", Value("Azonosító"), false, {}, {}};
  rt::publics::set("tranzt", makeDescriptor({"TRANZT", "Módosított adatok", false, {}}, tt, tt, {t}));

  std::vector<Value> fo;
  for (int i = 1; i <= 8; ++i) fo.emplace_back(i);
  if (VANDBFILE("illetek")) {
    fo.push_back(Value::array({Value("Felh.neve"), Value(rt::CodeBlock::fromFunction([](rt::Args) {
                                 table::WorkArea* w = current();
                                 return w ? TRFELHNEV(w->fieldGet(6)) : Value();
                               }, "{||TrFelhNev(FieldGet(6))}")),
                               Value("C")}));
  }
  Value foSpec = Value::array(std::move(fo));
  rt::publics::set("TRFoSpec", foSpec);
  rt::publics::set("TRLstSp", foSpec);
  auto look = [&](int n) { return Value::array({tranzf, Value(1), Value(n)}); };
  Value name = Value::array({Value("Mező neve"), Value(rt::CodeBlock::fromFunction([](rt::Args) {
                               return byName("TRFMEZONEV");
                             }, "{||TrfMezoNev()}")),
                             Value("C")});
  Value tSpec = Value::array({Value(1), look(2), look(3), look(4), look(5), name, Value(3), Value(4), Value(5), look(6),
                              look(7), look(8)});
  rt::publics::set("TRTFoSpec", tSpec);
  rt::publics::set("TRTLstSp", tSpec);
}

bool TRACEKELL() {
  bool available;
  bool decided;
  {
    std::lock_guard lock(gMutex);
    decided = gAvailable.has_value();
  }
  // The file test may open the table list (a lock wait, a box): not under the lock.
  const bool found = decided ? false : VANDBFILE("TRANZF");
  {
    std::lock_guard lock(gMutex);
    if (!gAvailable) {
      gAvailable = found;
      if (found) gSuspended = Value(false);
    }
    available = *gAvailable;
  }
  if (available) TRACEFGEN();
  std::lock_guard lock(gMutex);
  return available && isEmptyValue(gSuspended);
}

void TRACEKAPCSOL(const Value& value) {
  bool unset;
  {
    std::lock_guard lock(gMutex);
    unset = !gAvailable.has_value();
  }
  if (unset) TRACEKELL();
  std::lock_guard lock(gMutex);
  gSuspended = value;
}

bool ELSOTET(const Value& entry) {
  if (!entry.isArray() || entry.asArray()->size() < 6) return false;
  const rt::Array& e = *entry.asArray();
  if (!e.at(3).isString()) return false;
  const std::string& id = e.at(3).asString();
  if (id.size() < 2 || id.compare(id.size() - 2, 2, "/1") != 0) return false;
  for (size_t i = 4; i <= e.size(); ++i) {
    const Value& ch = e.at(static_cast<int64_t>(i));
    if (!ch.isArray() || ch.asArray()->size() < 2) continue;
    const Value& old = ch.asArray()->at(2);
    if (old.isNumeric() && old.asNumber() != 0) return false;
    if (old.isString() && !std::string(rt::alltrim(old.asString())).empty()) return false;
  }
  return true;
}

Value GTRACEKEPZ(const Value& formState, const Value& fieldSpecs, Value& mode) {
  table::WorkAreas& areas = table::workAreas();
  table::WorkArea* form = areas.currentArea();
  if (!form) return Value();
  const int formArea = form->number();
  const std::string alias = form->alias();
  Value aGet;
  rt::findVar("aGet", aGet);
  auto getAt = [&](int pos) -> Value {
    if (!aGet.isArray() || pos < 1 || pos > static_cast<int>(aGet.asArray()->size())) return Value();
    return aGet.asArray()->at(pos);
  };
  const int keyPos = std::string("RENDFEJA SRENDFEJ SRENDFJA BSZFEJ").find(alias) != std::string::npos ? 2 : 1;
  const int m = static_cast<int>(mode.numberOr(2));
  const uint32_t recno = m == 1 ? form->lastRec() + 1 : form->recNo();
  std::string id = ltrim(text(getAt(keyPos)));
  const size_t tet = alias.find("TET"), ltx = alias.find("LTX");
  const size_t first = std::min(tet, ltx);
  if (first != std::string::npos && first >= 2 && !rt::isEmpty(getAt(2))) id += "/" + ltrim(text(getAt(2)));
  std::vector<Value> entry{Value(alias), Value(static_cast<double>(recno), 0), Value(id)};
  if (m != 2) return Value::array(std::move(entry));

  Value original = formState.isObject() ? formState.asObject()->getMember("aGetOriginal") : Value();
  auto origAt = [&](int pos) -> Value {
    if (!original.isArray() || pos < 1 || pos > static_cast<int>(original.asArray()->size())) return Value();
    return original.asArray()->at(pos);
  };
  bool oldAllEmpty = true, laterAllEmpty = true;
  int index = 0;
  if (fieldSpecs.isArray()) {
    for (const Value& spec : fieldSpecs.asArray()->items) {
      ++index;
      Value head = spec.isArray() && !spec.asArray()->items.empty() ? spec.asArray()->at(1) : spec;
      int pos = 0, field = 0;
      bool other = false;
      if (head.isArray()) {
        const rt::Array& h = *head.asArray();
        if (h.size() > 4 || h.size() < 3 || h.at(3).numberOr(0) == 0) continue;
        const Value desc = h.at(1);
        if (TableDesc::isDescriptor(desc)) areas.select(TableDesc(desc).alias());
        const int offset = static_cast<int>(h.at(2).numberOr(0));
        field = static_cast<int>(h.at(3).numberOr(0));
        pos = offset > 0 ? offset + field : -offset;
        other = true;
      } else {
        field = pos = static_cast<int>(head.numberOr(0));
      }
      const Value now = getAt(pos), old = origAt(pos);
      if (index >= 2 && laterAllEmpty) laterAllEmpty = rt::isEmpty(now);
      bool same;
      try {
        same = rt::valuesEqual(now, old, true);
      } catch (const rt::RuntimeError&) {
        same = false;
      }
      if (!same) {
        std::vector<Value> ch{Value(field), old, now};
        if (areas.current() != formArea)
          if (table::WorkArea* w = areas.currentArea()) ch.emplace_back(w->alias());
        entry.push_back(Value::array(std::move(ch)));
        if (!rt::isEmpty(old)) oldAllEmpty = false;
      }
      if (other) areas.select(formArea);
    }
  }
  if (entry.size() == 3) return Value();
  if (oldAllEmpty && laterAllEmpty) {
    mode = Value(1);
    entry.resize(3);
  }
  return Value::array(std::move(entry));
}

void GTRACE(const Value& entryIn, const Value& kindIn) {
  const Value rogz = publicOr("nRogz");
  const double person = rogz.isNumeric() ? rogz.asNumber() : 0;
  if (!entryIn.isArray() || entryIn.asArray()->items.empty()) return;
  Value entry = Value::array(entryIn.asArray()->items);
  const Value tranzf = publicOr("tranzf"), tranzt = publicOr("tranzt");
  Value save;
  bool idTaken = false;
  std::string kind = kindIn.isNumeric() ? (kindIn.asNumber() == 1 ? "F" : "M") : kindIn.stringOr("M");
  if (dbset(tranzf, save, 1)) {
    table::WorkArea* h = current();
    const std::string prog = byName("PROGNEV").stringOr("V");
    const double taken = AZONGEN2(Value("TRANZF" + prog.substr(0, 1)));
    if (taken <= 0) {
      // The counter was refused: an entry under identifier 0 would mix with every other such
      // entry, so none is written and the log says which change went untraced.
      dbrest(save);
      untraced(entry, kind);
      return;
    }
    Value id = Value::number(taken);
    idTaken = true;
    const table::FieldDef* idField = nullptr;
    const auto fields = h->structure();
    if (!fields.empty()) idField = &fields[0];
    if (idField && idField->type == 'C') id = Value(std::to_string(static_cast<long long>(id.asNumber())));
    if (ELSOTET(entry) && kind == "M") {
      kind = "F";
      entry.asArray()->items.resize(3);
    }
    const rt::Array& e = *entry.asArray();
    if (DB_IO(tranzf, DBIO_APPEND)) {
      h = current();
      h->fieldPut(1, id);
      h->fieldPut(2, e.at(1));
      h->fieldPut(3, e.size() >= 2 ? e.at(2) : Value(0));
      h->fieldPut(4, Value(std::string(rt::utf8Left(ltrim(text(e.size() >= 3 ? e.at(3) : Value())), 20))));
      h->fieldPut(5, Value(kind));
      if (fields.size() >= 6 && fields[5].type == 'N') h->fieldPut(6, Value::number(person, 0));
      else h->fieldPut(6, Value(byName("ZT_U_NEV").stringOr("")));
      h->fieldPut(7, Value(rt::clock::today()));
      h->fieldPut(8, Value(rt::clock::timeString().substr(0, 5)));
      DB_IO(tranzf, DBIO_COMMIT);
      DB_IO(tranzf, DBIO_UNLOCK);
    }
    if (e.size() > 3) {
      const int back = table::workAreas().current();
      if (DBSELECT(tranzt, Value(false), Value(1))) {
        for (size_t i = 4; i <= e.size(); ++i) {
          const Value& chv = e.at(static_cast<int64_t>(i));
          if (!chv.isArray()) continue;
          const rt::Array& ch = *chv.asArray();
          if (!DB_IO(tranzt, DBIO_APPEND)) continue;
          table::WorkArea* t = current();
          t->fieldPut(1, id);
          t->fieldPut(2, ch.size() >= 1 ? ch.at(1) : Value(0));
          if (ch.size() >= 4) t->fieldPut(5, ch.at(4));
          const auto [o, n] = traceWindows(text(ch.size() >= 2 ? ch.at(2) : Value()), text(ch.size() >= 3 ? ch.at(3) : Value()));
          t->fieldPut(3, Value(o));
          t->fieldPut(4, Value(n));
          DB_IO(tranzt, DBIO_UNLOCK);
        }
        DB_IO(tranzt, DBIO_COMMIT);
      }
      table::workAreas().select(back);
    }
  }
  dbrest(save);
  // A deleted record's checksum is turned into its deletion form.
  if (idTaken && kind == "T") {
    table::WorkArea* w = current();
    if (w && w->alias() == rt::upperName(entry.asArray()->at(1).stringOr(""))) {
      const int pos = w->fieldPos(kChecksumField);
      if (pos > 0 && rt::functionExists("R_CHKSUMDEL")) {
        const Value sum = rt::callFunction("R_CHKSUMDEL", {w->fieldGet(pos)});
        if (rt::functionExists("FIELDPUT_R")) {
          rt::callFunction("FIELDPUT_R", {Value(pos), sum});
        } else {
          // The same locked write: a record not locked yet is locked for it and let go after.
          const Value area(w->number());
          const bool had = w->isLocked(w->recNo());
          if (had || DB_IO(area, DBIO_RLOCK)) {
            w->fieldPut(pos, sum);
            if (!had) DB_IO(area, DBIO_UNLOCK);
          }
        }
      }
    }
  }
}

Value TRFELHNEV(const Value& user) {
  if (user.isString()) return user;
  bool built;
  {
    std::lock_guard lock(gMutex);
    built = gUsers.has_value();
  }
  if (!built) {
    // Read without the lock held: opening the user table may wait for a lock or ask the user,
    // and that lets another function thread of this OS thread run, which may ask for a name too.
    std::vector<std::string> names;
    std::string blank;
    int highest = 0;
    const Value illetek = publicOr("illetek");
    Value save;
    if (illetek.isArray() && dbset(illetek, save, 1)) {
      if (table::WorkArea* w = current()) {
        const auto fields = w->structure();
        blank = std::string(fields.size() >= 2 ? static_cast<size_t>(fields[1].len) : 0, ' ');
        const int code = w->fieldPos("FKOD");
        names.resize(50);
        for (; !w->eof(); w->skip(1)) {
          const int c = code > 0 ? static_cast<int>(w->fieldGet(code).numberOr(0)) : static_cast<int>(w->recNo());
          if (c <= 0) continue;
          if (c > static_cast<int>(names.size())) names.resize(static_cast<size_t>(c) + 10);
          names[static_cast<size_t>(c) - 1] = w->fieldGet(2).stringOr("");
          highest = std::max(highest, c);
        }
      }
      dbrest(save);
    }
    names.resize(static_cast<size_t>(highest));
    for (auto& n : names)
      if (n.empty()) n = blank;
    std::lock_guard lock(gMutex);
    // The first list made is kept: another thread may have made it meanwhile.
    if (!gUsers) {
      gUsers = std::move(names);
      gBlankUser = std::move(blank);
    }
  }
  std::lock_guard lock(gMutex);
  const double c = user.numberOr(0);
  if (c > 0 && c <= static_cast<double>(gUsers->size())) return Value((*gUsers)[static_cast<size_t>(c) - 1]);
  return Value(gBlankUser);
}

namespace trace_detail {
void reset() {
  std::lock_guard lock(gMutex);
  gAvailable.reset();
  gSuspended = Value();
  gUsers.reset();
  gBlankUser.clear();
}
}  // namespace trace_detail

VAB_REGISTER(db_trace) {
  using rt::Args;
  rt::registerFunction("TRACEKELL", [](Args) { return Value(TRACEKELL()); }, 0, 0);
  rt::registerFunction("TRACEKAPCSOL", [](Args a) {
    TRACEKAPCSOL(a[1]);
    return Value();
  }, 0, 1);
  rt::registerFunction("TRACEFGEN", [](Args) {
    TRACEFGEN();
    return Value();
  }, 0, 0);
  rt::registerFunction("GTRACE", [](Args a) {
    GTRACE(a[1], a[2]);
    return Value();
  }, 0, 2);
  rt::registerFunction("GTRACEKEPZ", [](Args a) {
    Value mode = a[3];
    Value r = GTRACEKEPZ(a[1], a[2], mode);
    if (a.count() >= 3) a.ref(3) = mode;
    return r;
  }, 0, 3);
  rt::registerFunction("TRFELHNEV", [](Args a) { return TRFELHNEV(a[1]); }, 0, 1);
  rt::registerFunction("ELSOTET", [](Args a) { return Value(ELSOTET(a[1])); }, 1, 1);
}

}  // namespace vab
