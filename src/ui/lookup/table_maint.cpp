#include "ui/lookup/table_maint.h"

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "ui/form/entry_state.h"
#include "ui/lookup/field_rules.h"
#include "ui/lookup/lookup_common.h"
#include "ui/msgbox.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/deleted_records.h"
#include "util/value_text.h"

namespace vab::lookup {

using rt::Value;
using util::callIfExists;
using namespace common;

namespace {

Value window8(double top, double left, double bottom, double right, double seventh = 1) {
  return Value::array({Value::number(top), Value::number(left), Value::number(bottom), Value::number(right), Value(),
                       Value(true), Value::number(seventh), Value(1)});
}

Value deletedColours() {
  return Value::array({block([] {
    table::WorkArea* wa = current();
    return colourPair(wa && wa->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}")});
}

// Field 3 of the chart of accounts and of the statistical codes as a yes/no letter.
Value flagColumn(const Value& desc) {
  Value heading;
  rt::Array& d = TableDesc(desc).array();
  if (d.size() >= 3 && d.at(3).isArray() && d.at(3).asArray()->size() >= 3) heading = d.at(3).asArray()->at(3);
  return Value::array({heading, block([] { return Value(LOG_DISP(fieldOfRow(3).logicalOr(false))); }, "{||LOG_DISP(FieldGet(3))}"), Value("C")});
}

void refreshBrowse() {
  if (const Value b = callIfExists("GETKBROWS"); b.isObject()) form::callObj(b, "RefreshAll");
}

// Whether the table still holds records marked as deleted (read past the hiding of them).
bool hasDeleted(const Value& desc) {
  auto& areas = table::workAreas();
  const int prev = areas.current();
  bool any = false;
  if (DBSELECT(desc, Value(false), Value(0))) {
    table::WorkArea* wa = current();
    const bool hidden = rt::currentTask().settings.deleted;
    rt::currentTask().settings.deleted = false;
    for (uint32_t r = 1; r <= wa->lastRec() && !any; ++r) {
      wa->goTo(r);
      any = wa->deleted();
    }
    rt::currentTask().settings.deleted = hidden;
  }
  areas.select(prev);
  return any;
}

// Delete or restore under the record lock; nothing changes without it.
void markRecord(const Value& desc, bool remove) {
  table::WorkArea* wa = current();
  if (!wa || wa->eof()) return;
  if (!DB_IO(Value(wa->number()), DBIO_RLOCK)) return;
  if (remove) {
    traceDelete();
    wa->deleteRecord();
  } else {
    wa->recall();
  }
  DB_IO(Value(wa->number()), DBIO_UNLOCK);
  DB_IO(Value(wa->number()), DBIO_COMMIT);
  (void)desc;
  refreshBrowse();
}

}  // namespace

std::string languageTitle(const std::string& fieldName) {
  if (fieldName.empty()) return "";
  switch (rt::upper(fieldName).back()) {
    case 'A': return "Angolul";
    case 'N': return "Németül";
    case 'F': return "Franciául";
    case 'O':
    case 'R': return "Oroszul";
    case 'S': return "Spanyolul";
    default: return "";
  }
}

void DBKARB(const Value& dbFile, const Value& wideIn, const Value& restore) {
  VAB_PROC("DBKARB");
  if (!TableDesc::isDescriptor(dbFile)) return;
  const Value colours = deletedColours();
  Value window = window8(1, 1, 23, 45);
  const Value oldF9 = keyOf(F9);
  std::string help = WMG("KBM") + ",F9:" + txt("Töröl", "Del.", "Delete");
  const std::string file = rt::upper(TableDesc(dbFile).file());
  rt::PrivateScope scope;
  // PRIVATE slots move as callees declare theirs: they are read and written by name.
  scope.declare("lTorolt", Value(false));
  scope.declare("nOroszPos", Value(0));
  scope.declare("nUjKod");
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hiddenBefore = hideDeleted;
  const bool variantArticles = util::logicalIfExists("LKIBAV", {}, false) && file.starts_with("AGTOR");
  if (variantArticles) hideDeleted = false;
  if (!DBSELECT(dbFile, Value(false), Value(1))) {
    hideDeleted = hiddenBefore;
    return;
  }
  table::WorkArea* wa = current();
  Value russian(0);
  const Value abEdit = KODELLGEN(dbFile, &russian);
  rt::assignVar("nOroszPos", russian);
  bool wide = !rt::isEmpty(wideIn);
  if (file.starts_with("FIZMOD") && abEdit.isArray() && abEdit.asArray()->size() > 4) wide = true;
  if (file.starts_with("TPHELY")) {
    // The proposed code of a new site: the highest code plus one; the position stays.
    const uint32_t rec = wa->recNo();
    const int order = wa->order();
    if (order != 1) wa->setOrder(1);
    wa->goBottom();
    rt::assignVar("nUjKod", Value::number(wa->fieldGet(1).numberOr(0) + 1));
    if (order != 0) wa->setOrder(order);
    wa->goTo(rec);
  }
  Value columns;
  auto look = [](const char* t, int field) { return Value::array({var(t), Value(field), Value(2)}); };
  auto f = [](int n) { return Value(n); };
  if (file.starts_with("AJANDEK"))
    columns = Value::array({f(1), f(2), f(3), f(4), look("agtor", 1), look("agtor", 3), look("agtor", 4)});
  else if (file.starts_with("AGTABLA"))
    columns = Value::array({f(1), look("agtor", 1), f(2), look("agtorb", 2), f(3), f(4)});
  else if (file.starts_with("AGTABLG"))
    columns = Value::array({f(1), f(2), look("agtor", 1), look("agtor", 2), f(3)});
  else if (file.starts_with("PAGTOR"))
    columns = Value::array({f(1), f(2), f(3), f(4), look("agtor", 1), look("partner", 4)});
  Value editBlock;
  if (abEdit.isArray() && !abEdit.asArray()->items.empty() && abEdit.asArray()->at(1).isBlock())
    editBlock = block([] { return Value(); }, "{||BRINPUT1(DBFile,abEdit[1])}");
  wa->goTop();
  setKey(F9, block([dbFile] { return callIfExists("RTOROL", {dbFile}); }, "{||RTOROL(DBFile)}"));
  if (!variantArticles) hideDeleted = false;
  if (wide) window = window8(2, 1, 22, 78);
  Value oldF10;
  bool f10 = false;
  if (!rt::isEmpty(restore)) {
    oldF10 = setKey(F10, block([dbFile] { return callIfExists("RVISSZA", {dbFile}); }, "{||RVISSZA(DBFile)}"));
    f10 = true;
    help += ",F10:Visszaállít";
  }
  // Titles of the name fields in further languages, once for the run.
  rt::Array& d = TableDesc(dbFile).array();
  if (d.size() >= 2 && d.at(2).isArray()) {
    auto& titles = d.at(2).asArray()->items;
    const bool ownHeadings = d.size() >= 3 && d.at(3).isArray() && d.at(3).asArray() != d.at(2).asArray();
    std::string last;
    for (int n = static_cast<int>(titles.size()) + 1; n <= wa->fieldCount(); ++n) {
      const std::string t = languageTitle(wa->fieldName(n));
      if (!t.empty()) last = t;
      titles.push_back(Value(last));
      if (ownHeadings) d.at(3).asArray()->items.push_back(Value(last));
    }
  }
  if (variantArticles) {
    hideDeleted = false;
    setKey(F9, block([dbFile] { RTOROL1(dbFile); return Value(); }, "{||RTOROL1(DBFile)}"));
    oldF10 = f10 ? oldF10 : keyOf(F10);
    setKey(F10, block([dbFile] { RVISSZA1(dbFile); return Value(); }, "{||RVISSZA1(DBFile)}"));
    f10 = true;
    wa->goTop();
  }
  std::vector<Value> sums;
  for (const auto& fd : wa->structure())
    if (fd.type == 'N' && fd.len >= 10) sums.push_back(Value(wa->fieldPos(fd.name)));
  callIfExists("KODBROWSE", {dbFile, window, Value::array({descTitle(dbFile), Value(help)}), columns, Value::array(sums), Value(),
                             Value(), colours, Value(true), Value(), Value(), editBlock, Value(), abEdit});
  hideDeleted = hiddenBefore;
  setKey(F9, oldF9);
  if (f10) setKey(F10, oldF10);
  if (var("lTorolt").logicalOr(false) && !variantArticles) {
    FIZTORLO(dbFile);
    // The pack needs the table for itself: while another window or workstation has it open the
    // deleted records stay marked (and hidden) until a later close packs them.
    if (hasDeleted(dbFile))
      say((txt("A törölt adatsorok fizikai törlése most nem lehetséges, mert az állományt más is használja.|"
                                    "A törölt adatsorok rejtve maradnak.",
                                    "Die gelöschten Datensätze können jetzt nicht entfernt werden, die Datei ist in Gebrauch.|"
                                    "Sie bleiben ausgeblendet.",
                                    "The deleted records cannot be removed now, the file is in use.|They stay hidden.")));
  }
}

void FOKSZKARB() {
  VAB_PROC("FOKSZKARB");
  const Value foksz = var("foksz");
  if (!TableDesc::isDescriptor(foksz)) return;
  const std::string name = TableDesc(foksz).file() + ".DBF";
  const bool shared = FILEPATH(name) != name;
  DBSELECT(foksz, Value(false), Value(2));
  if (table::WorkArea* wa = current()) wa->goTop();
  // A chart of accounts kept for several data directories is changed in its names only and
  // never loses an account from here.
  Value oldF9;
  if (!shared) oldF9 = setKey(F9, block([foksz] { return callIfExists("RTOROL", {foksz}); }, "{||RTOROL(foksz)}"));
  const std::string help = shared ? WMG("KM") : WMG("KBM") + ",F9:Töröl";
  const Value cells = shared ? Value::array({Value(false), Value(), Value(false), Value(false)})
                             : Value::array({Value(), Value(), Value(), Value()});
  callIfExists("KODBROWSE", {foksz, window8(0, 1, 20, 78), Value::array({descTitle(foksz), Value(help)}),
                             Value::array({Value(1), Value(2), flagColumn(foksz), Value(4)}), Value(), Value(), Value(), Value(),
                             Value(true), Value(), Value(), Value(), Value(), cells});
  if (!shared) setKey(F9, oldF9);
}

Value KSHKARB() {
  VAB_PROC("KSHKARB");
  const Value kshkod = var("kshkod");
  if (!TableDesc::isDescriptor(kshkod)) return {};
  DBSELECT(kshkod, Value(false), Value(1));
  const Value abEdit = KODELLGEN(kshkod);
  if (table::WorkArea* wa = current()) wa->goTop();
  rt::Array& d = TableDesc(kshkod).array();
  return callIfExists("KODBROWSE", {kshkod, window8(0, 1, 20, 78), Value::array({descTitle(kshkod), Value(WMG("KBM"))}),
                                    Value::array({Value(1), Value(2), flagColumn(kshkod)}), d.size() >= 2 ? d.at(2) : Value(),
                                    Value(), Value(), Value(), Value(true), Value(), Value(), Value(), Value(), abEdit});
}

void RTOROL1(const Value& table) {
  VAB_PROC("RTOROL1");
  table::WorkArea* wa = current();
  const bool wasDeleted = wa && wa->deleted();
  markRecord(table, true);
  if (wa && !wasDeleted && wa->deleted()) {
    if (rt::varExists("lTorolt")) rt::assignVar("lTorolt", Value(true));
  }
}

void RVISSZA1(const Value& table) {
  VAB_PROC("RVISSZA1");
  markRecord(table, false);
}

void MUKJELZ(const Value& textIn, const Value& rowsIn) {
  VAB_PROC("MUKJELZ");
  const std::string text = rt::isEmpty(textIn) ? std::string("A szállító feldolgozása folyik") : textIn.stringOr("");
  const double n = rowsIn.numberOr(0);
  const int h = static_cast<int>(std::max<size_t>(rt::utf8Length(text), 40) / 2);
  callIfExists("ABLAKNYIT", {Value::array({Value(10), Value(38 - h), Value::number(14 + n), Value(38 + h), Value(), Value(true),
                                           Value(3), Value(1)})});
  callIfExists("ABLAKCENTER", {Value(1), Value(text)});
  callIfExists("ABLAKCENTER", {Value(2), Value("Kis türelmet...")});
}

double DBFSIZE() {
  table::WorkArea* wa = current();
  if (!wa) return 0;
  return static_cast<double>(wa->file().recordLen()) * wa->lastRec() + wa->file().headerLen() + 1;
}

VAB_REGISTER(lookup_table_maint) {
  using rt::Args;
  rt::registerEntryPoint("DBKARB", [](Args a) { DBKARB(a[1], a[2], a[3]); return Value(); }, 1, 3);
  rt::registerEntryPoint("FOKSZKARB", [](Args) { FOKSZKARB(); return Value(); }, 0, 0);
  rt::registerEntryPoint("KSHKARB", [](Args) { return KSHKARB(); }, 0, 0);
  rt::registerFunction("RTOROL1", [](Args a) { RTOROL1(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("RVISSZA1", [](Args a) { RVISSZA1(a[1]); return Value(); }, 0, 1);
  rt::registerFunction("MUKJELZ", [](Args a) { MUKJELZ(a[1], a[2]); return Value(); }, 0, 2);
  rt::registerFunction("DBFSIZE", [](Args) { return Value::number(DBFSIZE()); }, 0, 0);
  rt::registerFunction("BRINPUT1", [](Args) { return Value(); }, 0, 2);
}

}  // namespace vab::lookup
