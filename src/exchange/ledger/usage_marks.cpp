#include "exchange/ledger/usage_marks.h"

#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/numbers.h"
#include "platform/rt/per_task.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/work_table_files.h"

namespace vab::ledger {

using rt::Value;

namespace {

constexpr const char* kMark = "~";

struct Counted {
  const char* var;   // the descriptor's variable
  const char* file;  // its file name where the installation has no descriptor of it
  int position;
  int second;
};

struct Run {
  const char* masterVar;
  const char* codeField;
  const char* usageName;
  const char* collectText;
  const char* markText;
  std::vector<Counted> tables;
};

const Run kArticles{"agtor", "ASZAM", "CARCH", "Cikktörzs feldolgozása", "Cikktörzs aktualizálása",
                    {{"szlatet", "SZLATET", 3, 0},
                     {"szalltet", "SZALLTET", 3, 0},
                     {"bsztet", "BSZTET", 3, 0},
                     {"rendtet", "RENDTET", 3, 0},
                     {"rendteta", "RENDTETA", 3, 0},
                     {"srendtet", "SRENDTET", 3, 0},
                     {"srendtta", "SRENDTTA", 3, 0},
                     {"forg", "FORG", 6, 0}}};

const Run kPartners{"partner", "PSZAM", "PARCH", "Partnertörzs feldolgozása", "Partnertörzs aktualizálása",
                    {{"szlafej", "SZLAFEJ", 5, 6},
                     {"szallfej", "SZALLFEJ", 5, 6},
                     {"rendfej", "RENDFEJ", 6, 7},
                     {"rendfeja", "RENDFEJA", 6, 7},
                     {"srendfej", "SRENDFEJ", 6, 0},
                     {"srendfja", "SRENDFJA", 6, 0},
                     {"bszfej", "BSZFEJ", 5, 0},
                     {"bszlafej", "BSZLAFEJ", 6, 7},
                     {"ptarfej", "PTARFEJ", 4, 0},
                     {"bankbiz", "BANKBIZ", 6, 0}}};

rt::PerTask<std::vector<std::string>>& fullNames() {
  static rt::PerTask<std::vector<std::string>> names;
  return names;
}

using vab::say;

// The run's own descriptor of a table: its file name, no lock, no field titles, no index, so
// the pass reads it in record order and loads none of its indexes.
Value plainDescriptor(const Counted& t) {
  const Value shared = util::varValue(t.var);
  const std::string file = TableDesc::isDescriptor(shared) ? TableDesc(shared).file() : std::string(t.file);
  return makeDescriptor(TableHead{file, file, false, {}}, Value::array({}), Value::array({}));
}

// The code as the usage table's key holds it: a text padded to the key field's width, a number
// as a number (a code stored in the other type is converted, never compared raw).
bool keyOf(const Value& v, const table::FieldDef& key, Value& out) {
  if (key.type == 'N') {
    if (v.isNumeric()) out = v;
    else if (v.isString()) out = Value::number(rt::parseNumber(rt::alltrim(v.asString())));
    else return false;
    return true;
  }
  std::string text;
  if (v.isString()) text = std::string(rt::rtrim(v.asString()));
  else if (v.isNumeric()) text = std::string(rt::alltrim(rt::str(v.asNumber(), key.len, 0)));
  else return false;
  if (rt::utf8Length(text) > static_cast<size_t>(key.len)) return false;  // no master code that long
  out = Value(rt::padr(text, static_cast<size_t>(key.len)));
  return true;
}

void count(table::WorkArea& doc, int position, table::WorkArea& usage, const table::FieldDef& key, int darab) {
  if (position <= 0 || position > doc.fieldCount()) return;
  Value k;
  if (!keyOf(doc.fieldGet(position), key, k)) return;
  if (!usage.seek(k, false)) return;
  usage.fieldPut(darab, Value::number(usage.fieldGet(darab).numberOr(0) + 1));
}

void passes(const Run& run, int usageArea) {
  for (const Counted& t : run.tables) DBFELD(plainDescriptor(t), t.position, usageArea, t.second);
}

bool archivePresent(int year) {
  return !FILEPATH("A" + std::to_string(year) + "\\SZLATET.DBF").empty();
}

void runMarks(const Run& run) {
  VAB_PROC(run.usageName);
  fullNames().mine().clear();
  const Value master = util::varValue(run.masterVar);
  if (!TableDesc::isDescriptor(master)) return;
  auto& areas = table::workAreas();
  // The master is held as a whole for the run: its record numbers stay valid from the
  // collection to the marking, and nobody edits a name meanwhile.
  Value masterAreaV;
  if (!DBSELECT(master, Value(true), Value(0), {}, &masterAreaV)) return;
  const int masterArea = static_cast<int>(masterAreaV.numberOr(0));
  struct Release {
    const Value& d;
    ~Release() { DB_IO(d, DBIO_CLOSE); }
  } release{master};
  table::WorkArea* m = areas.area(masterArea);
  if (!m || m->fieldCount() < 2 || rt::upper(m->fieldName(1)) != run.codeField) {
    say(NEVELO(TableDesc(master).file()) + " első mezője nem " + run.codeField + ", a jelölés nem fut le.");
    return;
  }
  if (m->lastRec() > 999999) {
    say(NEVELO(TableDesc(master).file()) + " több mint 999999 rekordot tartalmaz, a jelölés nem fut le.");
    return;
  }
  const table::FieldDef key = m->fieldDef(1);
  const table::FieldDef name = m->fieldDef(2);

  util::WorkTableFiles usage;  // unique in the work directory, erased on every way out
  try {
    const std::string path = rt::createWorkFile(run.usageName, ".DBF");
    usage.path = path.substr(0, path.size() - 4);
    table::createTable(path, {key, {"REKNO", 'N', 6, 0}, {"DARAB", 'N', 10, 0}}, table::Engine::DbfNtx);
    table::OpenSpec spec;
    spec.file = path;
    spec.shared = false;
    spec.engine = table::Engine::DbfNtx;
    usage.area = areas.use(spec, 0);
    if (usage.area == 0) throw rt::RuntimeError(rt::makeError(rt::EG_OPEN, run.usageName, "Open error", {Value(path)}));
    table::WorkArea::IndexCreate ic;
    ic.bagPath = usage.path + ".NTX";
    ic.keyText = run.codeField;
    areas.area(usage.area)->createIndex(ic);
    areas.area(usage.area)->setOrder(1);
  } catch (const rt::RuntimeError& e) {
    say(std::string("A munkaállomány nem hozható létre: ") + e.what());
    return;
  }
  table::WorkArea* u = areas.area(usage.area);

  // Every master record with its record number, counted 0.
  areas.select(masterArea);
  util::callIfExists("MOZIZ", {Value("E"), Value(run.collectText)});
  long long n = 0;
  for (m->goTop(); !m->eof(); m->skip(1)) {
    const Value code = m->fieldGet(1);
    const uint32_t rec = m->recNo();
    u->append();
    u->fieldPut(1, code);
    u->fieldPut(2, Value(static_cast<long long>(rec)));
    u->fieldPut(3, Value(0));
    areas.select(masterArea);
    util::callIfExists("MOZIZ", {Value(++n)});
  }
  u->commit();
  util::callIfExists("MOZIZ", {Value("U")});

  passes(run, usage.area);
  const int year = rt::clock::today().year();
  for (const int y : {year - 1, year - 2}) {
    if (!archivePresent(y)) continue;
    SETARCHIV(Value("A" + std::to_string(y) + "\\"), Value("_"));
    struct Reset {
      ~Reset() { SETARCHIV(); }
    } reset;
    passes(run, usage.area);
  }

  // The marks: a row counted 0 marks its master record, unless the name is marked already or
  // fills its field (then it stays whole and is named below).
  areas.select(usage.area);
  util::callIfExists("MOZIZ", {Value("E"), Value(run.markText)});
  n = 0;
  std::vector<std::string>& full = fullNames().mine();
  for (u->goTop(); !u->eof(); u->skip(1)) {
    if (u->fieldGet(3).numberOr(0) == 0) {
      m->goTo(static_cast<uint32_t>(u->fieldGet(2).numberOr(0)));
      if (!m->eof()) {
        const std::string old = m->fieldGet(2).stringOr("");
        const std::string_view kept = rt::rtrim(old);
        if (!kept.starts_with(kMark)) {
          if (rt::utf8Length(kept) >= static_cast<size_t>(name.len)) {
            const Value code = m->fieldGet(1);
            full.push_back(std::string(rt::alltrim(code.isNumeric() ? rt::str(code.asNumber(), key.len, 0) : code.stringOr(""))) +
                           " " + std::string(kept));
          } else {
            m->fieldPut(2, Value(std::string(kMark) + std::string(kept)));
          }
        }
      }
      areas.select(usage.area);
    }
    util::callIfExists("MOZIZ", {Value(++n)});
  }
  m->commit();
  util::callIfExists("MOZIZ", {Value("U")});
  areas.close(usage.area);
  usage.area = 0;

  if (!full.empty()) {
    std::string text = "Nem használt, de a jelet nem kapta meg, mert a neve kitölti a mezőt:";
    const size_t shown = std::min<size_t>(full.size(), 15);
    for (size_t i = 0; i < shown; ++i) text += "|" + full[i];
    if (full.size() > shown) text += "|… és további " + std::to_string(full.size() - shown);
    say(text);
  }
}

}  // namespace

void DBFELD(const Value& descriptor, int position, int usageArea, int second) {
  VAB_PROC("DBFELD");
  TableDesc d(descriptor);
  // The file the table layer would open: while an archive year is switched on, the one in its
  // folder, so that a table the archive lacks is passed over without the layer's error box.
  if (FILEPATH(archiveDir() + d.file() + ".DBF").empty()) return;
  Value areaV;
  if (!DBSELECT(descriptor, Value(false), Value(0), {}, &areaV)) return;
  auto& areas = table::workAreas();
  table::WorkArea* doc = areas.area(static_cast<int>(areaV.numberOr(0)));
  table::WorkArea* usage = areas.area(usageArea);
  if (!doc || !usage) {
    DB_IO(descriptor, DBIO_CLOSE);
    return;
  }
  const table::FieldDef key = usage->fieldDef(1);
  util::callIfExists("MOZIZ", {Value("E"), Value(d.file() + " feldolgozása")});
  long long n = 0;
  for (doc->goTop(); !doc->eof(); doc->skip(1)) {
    count(*doc, position, *usage, key, 3);
    if (second > 0) count(*doc, second, *usage, key, 3);
    util::callIfExists("MOZIZ", {Value(++n)});
  }
  usage->commit();
  DB_IO(descriptor, DBIO_CLOSE);
  util::callIfExists("MOZIZ", {Value("U")});
}

void CARCH() { runMarks(kArticles); }
void PARCH() { runMarks(kPartners); }

std::vector<std::string> unmarkedFullNames() { return fullNames().mine(); }

VAB_REGISTER(exchange_ledger_usage_marks) {
  rt::registerEntryPoint("CARCH", [](rt::Args) { CARCH(); return Value(); }, 0, 0);
  rt::registerEntryPoint("PARCH", [](rt::Args) { PARCH(); return Value(); }, 0, 0);
  rt::registerFunction("DBFELD", [](rt::Args a) {
    DBFELD(a[1], static_cast<int>(a[2].numberOr(0)), static_cast<int>(a[3].numberOr(0)), static_cast<int>(a[4].numberOr(0)));
    return Value();
  }, 3, 4);
}

}  // namespace vab::ledger
