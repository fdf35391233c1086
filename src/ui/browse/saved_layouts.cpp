#include "ui/browse/saved_layouts.h"

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "platform/gui/fiber.h"
#include "platform/gui/window.h"
#include "platform/rt/error.h"
#include "platform/rt/literal.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "ui/browse/column_rebuild.h"
#include "ui/lookup/column_text.h"
#include "ui/texts/lang.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::browse {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

size_t lengthOf(const Value& a) { return a.isArray() ? a.asArray()->size() : 0; }

// The array browse's state is the one with a window title of its own (cCim).
bool isArrayBrowse(rt::Object& state) { return state.className() == "ABrowseData"; }
Value member(rt::Object& state, const char* name) { return state.getMember(name); }

bool sameSpec(const Value& a, const Value& b) { return util::logicalIfExists("FLDEGYEZIK", {a, b}, false); }
// 1-based position of the column description in the base list, 0 when it is not there.
size_t positionIn(const Value& full, const Value& spec) {
  for (size_t p = 1; p <= lengthOf(full); ++p)
    if (sameSpec(ELEME(full, p), spec)) return p;
  return 0;
}

// The title a layout name is proposed from and written into: the array browse's cCim, the
// table browse's descriptor title [1][2].
std::string titleOf(rt::Object& state) {
  if (isArrayBrowse(state)) return member(state, "CCIM").stringOr("");
  return ELEME(ELEME(member(state, "ADATABASE"), 1), 2).stringOr("");
}
void setTitleOf(rt::Object& state, const std::string& title) {
  if (isArrayBrowse(state)) {
    state.setMember("CCIM", Value(title));
    return;
  }
  const Value head = ELEME(member(state, "ADATABASE"), 1);
  if (lengthOf(head) >= 2) head.asArray()->items[1] = Value(title);
}

const std::string& char255() {
  static const std::string c = rt::chr(255);
  return c;
}

// The layout key of a base column count, blank-padded or cut to KVPROC's 40 characters.
std::string layoutKey(size_t count, const std::string& proc) { return rt::padr(std::to_string(count) + proc, 40); }

// The saved-lists table, opened for one operation and closed on every way out; the caller's
// work area is selected again.
class SavedLists {
 public:
  explicit SavedLists(const Value& descriptor) : prev_(table::workAreas().current()) {
    Value area;
    if (DBSELECT(descriptor, Value(false), Value(1), Value(), &area)) area_ = static_cast<int>(area.numberOr(0));
  }
  ~SavedLists() {
    if (area_ > 0) DB_IO(Value(area_), DBIO_CLOSE);
    table::workAreas().select(prev_);
  }
  SavedLists(const SavedLists&) = delete;
  SavedLists& operator=(const SavedLists&) = delete;
  table::WorkArea* table() const { return area_ > 0 ? table::workAreas().area(area_) : nullptr; }
  int area() const { return area_; }
  int prev() const { return prev_; }
  void select() const { table::workAreas().select(area_); }

 private:
  int prev_;
  int area_ = 0;
};

std::string fieldText(table::WorkArea& t, int n) { return t.fieldGet(n).stringOr(""); }

// A member of the function thread's object (cProc, aLekerd of the menu system's threads); NIL
// in the main thread and for a thread object without it.
Value threadMember(const char* name) {
  auto t = gui::threadNumber() > 1 ? gui::currentThread() : nullptr;
  if (!t) return {};
  try {
    return t->getMember(name);
  } catch (const rt::RuntimeError&) {
    return {};
  }
}

}  // namespace

std::string KIMUTPROCN() {
  VAB_PROC("KIMUTPROCN");
  if (gui::threadNumber() > 1 && gui::currentThread()) return threadMember("CPROC").stringOr("");
  for (int level = 1;; ++level) {
    const std::string name = rt::procName(level);
    if (name.empty()) break;
    const std::string up = rt::upperName(name);
    if (up.starts_with("KODBR") || up.starts_with("TETBR") || up.starts_with("AVAL")) return rt::procName(level + 1);
  }
  // No browse function on the stack: the routine that asked for the save or the load.
  return rt::procName(2);
}

Value LEVPARAM() { return threadMember("ALEKERD"); }

bool FIELDEGYEZIK(const Value& browseData) {
  if (!browseData.isObject()) return false;
  rt::Object& s = *browseData.asObject();
  const Value full = member(s, "AFLDSPEC"), work = member(s, "AFLDSPECW");
  if (lengthOf(full) != lengthOf(work)) return false;
  for (size_t i = 1; i <= lengthOf(work); ++i)
    if (positionIn(full, ELEME(work, i)) != i) return false;
  return true;
}

std::string NEVBEKER(const std::string& proposal, bool& isPrivate) {
  VAB_PROC("NEVBEKER");
  if (!rt::functionExists("AGETINP")) return {};
  Value kimutvez;
  rt::findVar("kimutvez", kimutvez);
  const int language = R_NYELVM();
  // The field titles serve as the form's labels while it runs.
  Value titles = ELEME(kimutvez, 2);
  std::vector<Value> kept = titles.isArray() ? titles.asArray()->items : std::vector<Value>{};
  if (lengthOf(titles) >= 2) {
    titles.asArray()->items[0] = Value(txt("Cím", "Titel", "Title"));
    titles.asArray()->items[1] = Value(txt("Mindenki számára elérhető/Saját célra", "Public (P)/Privat (R)",
                                           "Public (P)/Private (R)"));
  }
  const std::string letters = language == 1 ? "MS" : "PR";
  const Value valid = Value(rt::macroBlock("{||GetVar()$'" + letters + "'}"));
  const Value fields = Value::array({Value::array({Value(1)}), Value::array({Value(2), Value(), valid, Value("!")})});
  rt::PrivateScope scope;
  // One slot per field of the saved-lists table (the current one), as the form engine fills it.
  // Privates live in one growing list: hold them by name, never by reference.
  const table::WorkArea* lists = table::workAreas().currentArea();
  scope.declare("aGet",
                Value::array(std::vector<Value>(static_cast<size_t>(std::max(lists ? lists->fieldCount() : 0, 2)))));
  callIfExists("AGETGEN", {kimutvez, fields, Value(1)});
  Value aGet;
  rt::findVar("aGet", aGet);
  if (!aGet.isArray()) scope.declare("aGet", aGet = Value::array({}));
  if (aGet.asArray()->size() < 2) aGet.asArray()->items.resize(2);
  aGet.asArray()->items[0] = Value(rt::padr(proposal, 60));
  aGet.asArray()->items[1] = Value(language == 1 ? "M" : "P");
  const Value key = callIfExists(
      "AGETINP", {kimutvez,
                  Value::array({Value(5), Value(8), Value(17), Value(72), Value(), Value(true), Value(3), Value(1)}),
                  Value(txt("Kimutatás címe", "Titel der Liste", "Title of list")), fields, Value(1),
                  Value::array({Value(), Value::array({Value(1), Value(0), Value(true)})}), Value(true)});
  std::string name;
  if (key.numberOr(0) == 3) {
    Value cur;
    rt::findVar("aGet", cur);
    name = ELEME(cur, 1).stringOr("");
    const std::string letter = ELEME(cur, 2).stringOr("");
    isPrivate = letter == "S" || letter == "R";
  }
  callIfExists("AGETMEGJR");
  callIfExists("ABLAKZAR");
  if (titles.isArray() && kept.size() == titles.asArray()->size()) titles.asArray()->items = kept;
  return std::string(rt::alltrim(name));
}

std::string criteriaText(const Value& rows, const Value& entries, const Value& sortFields) {
  std::vector<std::string> lines;
  for (size_t r = 1; r <= lengthOf(rows); ++r) {
    const Value row = ELEME(rows, r);
    if (!ELEME(row, 4).logicalOr(false)) continue;
    const Value entry = ELEME(entries, r);
    if (!entry.isArray()) continue;
    auto& items = entry.asArray()->items;
    // Further value pairs that are both empty are dropped (from the kept criteria too).
    if (items.size() >= 4 && items[3].isArray()) {
      auto& pairs = items[3].asArray()->items;
      for (size_t k = pairs.size(); k-- > 0;)
        if (rt::isEmpty(ELEME(pairs[k], 1)) && rt::isEmpty(ELEME(pairs[k], 2))) pairs.erase(pairs.begin() + static_cast<long>(k));
      if (pairs.empty()) items.resize(3);
    }
    const long n = static_cast<long>(rt::val(std::string(rt::alltrim(ELEME(row, 1).stringOr("")))).value);
    lines.push_back(std::to_string(n) + ":" + rt::literalText(entry));
  }
  if (sortFields.isArray()) lines.push_back("S:" + rt::literalText(sortFields));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

void SAVEFLDSEL(const Value& browseData) {
  VAB_PROC("SAVEFLDSEL");
  if (!browseData.isObject()) return;
  rt::Object& state = *browseData.asObject();
  const std::string proc = KIMUTPROCN();
  rt::PrivateScope scope;
  const Value kimutvez = scope.declare("kimutvez", callIfExists("KIMUTFILE"));
  scope.declare("cMakro");
  if (!kimutvez.isArray() || !VANDBFILE("KIMUTVEZ")) return;
  const bool arrayBrowse = isArrayBrowse(state);

  if (FIELDEGYEZIK(browseData)) {
    const std::string answer =
        callIfExists("RMESSAGEBOX",
                     {Value(), Value(),
                      Value(txt("Nem változtatott a lista oszlopainak|elrendezésén (Ctrl+L) !|Ennek ellenére elmenti a "
                                "formátumot ?",
                                "Keine Kolumnenänderung gefunden (Ctrl+L) !| Trotzdem mit dem Speichern fortfahren ?",
                                "No changes made to columns order (Ctrl+L) !| Proceed with saving anyway ?")),
                      Value(), Value("IN")})
            .stringOr("");
    if (answer.empty() || std::string("IJY").find(answer[0]) == std::string::npos) return;
  }

  SavedLists saved(kimutvez);
  table::WorkArea* t = saved.table();
  if (!t) return;

  std::string proposal = titleOf(state);
  if (const size_t cut = proposal.find(char255()); cut != std::string::npos) proposal.resize(cut);
  bool isPrivate = false;
  std::string name;
  {
    std::vector<Value> args{Value(proposal), Value(false)};
    if (const rt::FunctionInfo* f = rt::findFunction("NEVBEKER")) name = f->fn(Args(std::span<Value>(args))).stringOr("");
    isPrivate = args[1].logicalOr(false);
  }
  if (name.empty()) return;

  const Value full = member(state, "AFLDSPEC"), work = member(state, "AFLDSPECW");
  const Value sums = arrayBrowse ? Value() : member(state, "ASUMSPECW");
  std::string columns;
  for (size_t i = 1; i <= lengthOf(work); ++i) {
    const size_t p = positionIn(full, ELEME(work, i));
    if (p == 0) continue;
    columns += "," + std::to_string(p);
    if (sums.isArray())
      for (const Value& s : sums.asArray()->items)
        if (sameSpec(s, ELEME(full, p))) {
          columns += "*";
          break;
        }
  }

  // The kept criteria of the thread's last list-generator run.
  std::string criteriaFields;
  Value rows = Value::array({}), notes = Value::array({}), sortFields;
  const bool criteriaOn = t->fieldCount() > 5;
  const Value kept = LEVPARAM();
  if (!rt::isEmpty(kept) && kept.isArray()) {
    std::vector<Value> groups = kept.asArray()->items;
    Value sortChoice;
    double sortSum = 0;
    std::vector<long> sortNumbers;
    if (!groups.empty() && lengthOf(groups.back()) == 2) {
      sortChoice = ELEME(groups.back(), 2);
      groups.pop_back();
      for (size_t k = 1; k <= lengthOf(sortChoice); ++k) {
        const Value s = ELEME(sortChoice, k);
        const double n = s.isNumeric() ? s.asNumber() : rt::val(s.stringOr("")).value;
        sortSum += n;
        sortNumbers.push_back(static_cast<long>(n));
      }
    }
    if (sortSum > 0) sortFields = sortChoice;
    const int width = groups.size() > 99 ? 3 : 2;
    long running = 0;
    for (const Value& group : groups) {
      const std::string descName = ELEME(group, 3).stringOr("");
      criteriaFields += descName;
      Value descriptor;
      // The descriptor is a variable of that name; the name is never compiled.
      if (criteriaOn && !descName.empty()) {
        scope.declare("cMakro", Value(descName));
        rt::findVar(descName, descriptor);
      }
      table::workAreas().select(saved.prev());
      const Value fields = ELEME(group, 1), entries = ELEME(group, 2);
      bool first = true;
      for (size_t k = 1; k <= lengthOf(fields); ++k) {
        ++running;
        const Value entry = ELEME(entries, k);
        const bool filled = !rt::isEmpty(ELEME(entry, 1)) || !rt::isEmpty(ELEME(entry, 2)) || lengthOf(entry) > 2;
        const bool sorted = sortChoice.isArray() &&
                            std::find(sortNumbers.begin(), sortNumbers.end(), running) != sortNumbers.end();
        if (filled || sorted) {
          criteriaFields += (first ? "" : ",") + std::to_string(k);
          first = false;
        }
        if (criteriaOn && filled) {
          const std::string heading = lookup::FEJGEN(descriptor, ELEME(fields, k));
          rows.asArray()->items.push_back(Value::array({Value(rt::padl(std::to_string(running), static_cast<size_t>(width)) + "." + heading),
                                                        Value(DATATOSTR(ELEME(entry, 1))),
                                                        Value(DATATOSTR(ELEME(entry, 2))), Value(true)}));
          notes.asArray()->items.push_back(entry);
        }
      }
      saved.select();
    }
  }
  if (columns.empty()) return;

  const std::string key = layoutKey(lengthOf(full), proc);
  const auto widthOf = [&](int n) { return static_cast<size_t>(t->structure()[static_cast<size_t>(n - 1)].len); };
  const std::string levMezo = rt::padr(criteriaFields, widthOf(3));
  const std::string lstMezo = rt::padr(columns.substr(1), widthOf(4));
  const std::string kimNev = rt::padr(name, widthOf(2));

  if (criteriaOn && lengthOf(rows) > 0) {
    callIfExists("BVALASZT",
                 {Value::array({Value(1), Value(2), Value(23), Value(50), callIfExists("ABROWSESZIN"), Value(true), Value(3),
                                Value(1)}),
                  Value::array({Value(txt("Megőrzendő tartalmak", "Daten zum behalten", "Data to keep")),
                                callIfExists("WMG", {Value("K+")})}),
                  rows,
                  Value::array({Value(txt("Leválogatási szempont", "Auswahlsaspekt", "Selection aspect")),
                                Value(txt("-tól tartalom", "-von Inhalt", "-from content")),
                                Value(txt("-ig tartalom", "-bis Inhalt", "-to content")), Value("")}),
                  Value(true), Value::array({Value("{|x|if(TColor(4),{7,8},{15,8})}")})});
  }
  const std::string felt = criteriaOn ? criteriaText(rows, notes, sortFields) : std::string();
  // The owner mark only keeps one workstation's private layouts out of the others' choice
  // lists; the station id is no proof of anything, so it is a convenience, not a protection.
  const std::string owner = isPrivate ? callIfExists("RNETID").stringOr("") : std::string();

  // The look for an existing row and the write run under the table's lock, so that two
  // workstations saving one name at the same moment leave one row.
  if (!DB_IO(Value(saved.area()), DBIO_FLOCK)) return;
  uint32_t byParams = 0, byName = 0;
  if (t->seek(Value(key)))
    for (; !t->eof() && fieldText(*t, 1) == key; t->skip(1)) {
      if (t->deleted()) continue;
      // A private save sees this station's rows and the public ones, never another station's
      // private layout of the same name.
      const std::string rowOwner = t->fieldCount() > 4 ? std::string(rt::alltrim(fieldText(*t, 5))) : std::string();
      if (isPrivate && !rowOwner.empty() && rowOwner != rt::alltrim(owner)) continue;
      const bool ownerOk = !isPrivate || t->fieldCount() <= 4 || fieldText(*t, 5) == rt::padr(owner, 4);
      if (fieldText(*t, 3) == levMezo && fieldText(*t, 4) == lstMezo && fieldText(*t, 2) == kimNev && ownerOk)
        byParams = t->recNo();
      if (fieldText(*t, 2) == kimNev) byName = t->recNo();
    }
  if (byParams || byName) {
    const std::string question = txt("Az adott ", "Mit ", "With ") +
                                 (byParams ? txt("paraméterekkel", "Parametern", "parameters") : txt("névvel", "Name", "name")) +
                                 txt(" már létezik|elmentett lista !|Felülírja ?", " es existiert|schon eine Liste !|Überschreiben ?",
                                     " a saved list|already exists !|Overwrite ?");
    const std::string answer = callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr("");
    if (answer == "N") {
      DB_IO(Value(saved.area()), DBIO_UNLOCK);
      return;
    }
  }
  const uint32_t target = byParams ? byParams : byName;
  bool ready = true;
  if (target) t->goTo(target);
  else ready = DB_IO(Value(saved.area()), DBIO_APPEND);
  if (ready) {
    t->fieldPut(1, Value(key));
    t->fieldPut(2, Value(kimNev));
    t->fieldPut(3, Value(levMezo));
    t->fieldPut(4, Value(lstMezo));
    if (isPrivate && t->fieldCount() > 4) t->fieldPut(5, Value(owner));
    if (t->fieldCount() > 5 && !felt.empty()) t->fieldPut(6, Value(felt));
    DB_IO(Value(saved.area()), DBIO_COMMIT);
  }
  DB_IO(Value(saved.area()), DBIO_UNLOCK);
}

void KIMOSZLSEL(const Value& browseData, const Value& window) {
  VAB_PROC("KIMOSZLSEL");
  if (!browseData.isObject()) return;
  rt::Object& state = *browseData.asObject();
  const bool arrayBrowse = isArrayBrowse(state);
  const Value full = member(state, "AFLDSPEC");
  const bool totals = !arrayBrowse && member(state, "ASUMSPEC").isArray();
  // The lists are emptied in place: whoever holds them sees the new columns.
  auto emptied = [&](const char* name) {
    Value v = member(state, name);
    if (v.isArray()) v.asArray()->items.clear();
    else state.setMember(name, v = Value::array({}));
    return v;
  };
  Value work = emptied("AFLDSPECW"), order = emptied("AFLDSPECSAV");
  Value sums = totals ? emptied("ASUMSPECW") : Value();

  std::string name;
  Value v;
  const Value cargo = gui::threadNumber() > 1 && gui::currentThread() ? gui::currentThread()->cargo : Value();
  if (lengthOf(ELEME(cargo, 3)) > 0) name = ELEME(ELEME(cargo, 3), 3).stringOr("");
  else if (rt::findVar("cKimNev", v)) name = v.stringOr("");

  std::string spec;
  if (rt::findVar("cKimFldSpec", v)) spec = v.stringOr("");
  const size_t count = lengthOf(full);
  std::vector<bool> used(count + 1, false);
  size_t lines = 0;
  for (size_t start = 0;; ++lines) {
    const size_t comma = spec.find(',', start);
    const std::string piece = spec.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::string line(rt::alltrim(rt::left(piece, 5)));
    const double p = rt::val(line).value;
    if (p >= 1 && p <= static_cast<double>(count)) {
      const size_t k = static_cast<size_t>(p);
      work.asArray()->items.push_back(ELEME(full, k));
      order.asArray()->items.push_back(ELEME(full, k));
      used[k] = true;
      if (totals && line.ends_with("*")) sums.asArray()->items.push_back(ELEME(full, k));
    }
    if (comma == std::string::npos) {
      ++lines;
      break;
    }
    start = comma + 1;
  }
  // The column chooser offers the shown columns first, then the hidden ones.
  if (lines < count)
    for (size_t k = 1; k <= count; ++k)
      if (!used[k]) order.asArray()->items.push_back(ELEME(full, k));

  const std::string old = titleOf(state);
  const size_t cut = old.find(char255());
  const std::string title = name + (cut == std::string::npos ? std::string() : old.substr(cut));
  setTitleOf(state, title);
  BROSZLUPDATE(browseData);
  if (auto w = window.isObject() ? std::dynamic_pointer_cast<gui::Window>(window.asObject()) : nullptr) w->setTitle(title);
}

void LOADFLDSEL(const Value& browseData, const Value& window) {
  VAB_PROC("LOADFLDSEL");
  if (!browseData.isObject()) return;
  rt::Object& state = *browseData.asObject();
  const std::string proc = KIMUTPROCN();
  rt::PrivateScope scope;
  const Value kimutvez = scope.declare("kimutvez", callIfExists("KIMUTFILE"));
  scope.declare("cKimFldSpec", Value(""));
  scope.declare("cKimNev", Value(""));
  if (!kimutvez.isArray() || !VANDBFILE("KIMUTVEZ")) return;
  const Value full = member(state, "AFLDSPEC");
  std::vector<std::string> names, lists;
  size_t chosen = 0;
  {
    SavedLists saved(kimutvez);
    table::WorkArea* t = saved.table();
    if (!t) return;
    const std::string key = layoutKey(lengthOf(full), proc);
    if (!t->seek(Value(key))) {
      callIfExists("RMESSAGEBOX", {Value(), Value(),
                                   Value(txt("Nincs korábban legenerált és|megőrzött lista formátum !",
                                             "Keine früher erschaffene|und gespeicherte Listenformat !",
                                             "No formerly created and|saved list format !"))});
    } else {
      const std::string station = callIfExists("RNETID").stringOr("");
      for (; !t->eof() && fieldText(*t, 1) == key; t->skip(1)) {
        const std::string owner = t->fieldCount() > 4 ? std::string(rt::alltrim(fieldText(*t, 5))) : std::string();
        if (t->deleted() || !(owner.empty() || owner == station)) continue;
        names.emplace_back(rt::alltrim(fieldText(*t, 2)));
        // The choice box hides entries that begin with "*": a blank keeps such a name shown
        // and the positions in step with the list.
        if (names.back().starts_with("*")) names.back().insert(0, " ");
        lists.emplace_back(rt::alltrim(fieldText(*t, 4)));
      }
      names.emplace_back(txt("Minden oszlop", "Alle Kolumne", "All columns"));
      if (names.size() > 1) {
        std::vector<Value> items, help;
        for (const std::string& n : names) {
          items.push_back(Value::array({Value(n)}));
          help.emplace_back(n);
        }
        chosen = static_cast<size_t>(
            callIfExists("BOXMENU",
                         {Value::array(items), Value::array(help), Value(txt("A lista kiválasztása", "Listenwahl", "List selection")),
                          Value(1),
                          Value::array({Value(6), Value(14), Value(16), Value(56), Value(), Value(true), Value(9), Value(1),
                                        Value(-1)})})
                .numberOr(0));
        callIfExists("ABLAKZAR");
      }
    }
  }
  if (chosen == 0 || chosen > names.size()) return;
  if (chosen == names.size()) {
    Value work = member(state, "AFLDSPECW");
    if (work.isArray()) work.asArray()->items = full.isArray() ? full.asArray()->items : std::vector<Value>{};
    else state.setMember("AFLDSPECW", Value::array(full.isArray() ? full.asArray()->items : std::vector<Value>{}));
    if (!isArrayBrowse(state) && member(state, "ASUMSPEC").isArray())
      state.setMember("ASUMSPECW", Value::array(member(state, "ASUMSPEC").asArray()->items));
    BROSZLUPDATE(browseData);
    return;
  }
  scope.declare("cKimFldSpec", Value(lists[chosen - 1]));
  scope.declare("cKimNev", Value(names[chosen - 1]));
  KIMOSZLSEL(browseData, window);
}

bool VANMENTFLDSEL(const Value& columns) {
  VAB_PROC("VANMENTFLDSEL");
  if (!VANDBFILE("KIMUTVEZ")) return false;
  table::WorkArea* cur = table::workAreas().currentArea();
  if (cur && rt::upperName(cur->alias()) == "KIMUTVEZ") return false;
  const size_t count = !rt::isEmpty(columns) ? lengthOf(columns) : cur ? static_cast<size_t>(cur->fieldCount()) : 0;
  const std::string proc = KIMUTPROCN();
  const Value kimutvez = callIfExists("KIMUTFILE");
  if (!kimutvez.isArray()) return false;
  SavedLists saved(kimutvez);
  return saved.table() && saved.table()->seek(Value(layoutKey(count, proc)));
}

void LST_FLDSEL(const Value& browseData) {
  VAB_PROC("LST_FLDSEL");
  if (!browseData.isObject()) return;
  const std::string proc = KIMUTPROCN();
  rt::PrivateScope scope;
  const Value kimutvez = scope.declare("kimutvez", callIfExists("KIMUTFILE"));
  if (!kimutvez.isArray() || !VANDBFILE("KIMUTVEZ")) return;
  for (size_t part : {2, 3}) {
    const Value titles = ELEME(kimutvez, part);
    if (lengthOf(titles) >= 2) {
      titles.asArray()->items[0] = Value("Feldolg.hívása");
      titles.asArray()->items[1] = Value("Kimutatás címe");
    }
  }
  const std::string key = std::to_string(lengthOf(member(*browseData.asObject(), "AFLDSPEC"))) + proc;
  SavedLists saved(kimutvez);
  table::WorkArea* t = saved.table();
  if (!t) return;
  if (!t->seek(Value(key))) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen kimutatás")});
    return;
  }
  const int area = saved.area();
  auto keyOf = [area] {
    table::WorkArea* w = table::workAreas().area(area);
    return w ? std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) : std::string();
  };
  auto block = [](std::function<Value()> fn) { return Value(rt::CodeBlock::fromFunction([fn](Args) { return fn(); })); };
  const Value top = block([=] {
    table::WorkArea* w = table::workAreas().area(area);
    return Value(keyOf() < key || (w && w->bof()));
  });
  const Value bottom = block([=] {
    table::WorkArea* w = table::workAreas().area(area);
    return Value(keyOf() > key || (w && w->eof()));
  });
  const Value colours = Value::array({block([area] {
    table::WorkArea* w = table::workAreas().area(area);
    return w && w->deleted() ? Value::array({Value(1), Value(2)}) : Value::array({Value(3), Value(4)});
  })});
  std::vector<Value> args(19);
  args[0] = kimutvez;
  args[1] = Value::array({Value(5), Value(5), Value(17), Value(75), Value(), Value(true), Value(3), Value(1)});
  args[2] = Value::array({Value("Kimutatások"), callIfExists("WMG", {Value("KM")})});
  args[3] = Value::array({Value(1), Value(2)});
  args[7] = colours;
  args[8] = Value(false);
  args[9] = top;
  args[10] = bottom;
  args[11] = block([] { return Value(true); });
  args[13] = Value::array({Value(false), Value()});
  if (const rt::FunctionInfo* f = rt::findFunction("KODBROWSE")) f->fn(Args(std::span<Value>(args)));
}

VAB_REGISTER(ui_browse_saved_layouts) {
  rt::registerFunction("KIMUTPROCN", [](Args) { return Value(KIMUTPROCN()); }, 0, 0);
  rt::registerFunction("LEVPARAM", [](Args) { return LEVPARAM(); }, 0, 0);
  rt::registerFunction("FIELDEGYEZIK", [](Args a) { return Value(FIELDEGYEZIK(a[1])); }, 1, 1);
  rt::registerFunction(
      "NEVBEKER",
      [](Args a) {
        bool isPrivate = false;
        const std::string name = NEVBEKER(a[1].stringOr(""), isPrivate);
        if (a.count() >= 2 && !name.empty()) a.ref(2) = Value(isPrivate);
        return Value(name);
      },
      1, 2);
  rt::registerFunction(
      "SAVEFLDSEL",
      [](Args a) {
        SAVEFLDSEL(a[1]);
        return Value();
      },
      1, 1);
  rt::registerFunction(
      "LOADFLDSEL",
      [](Args a) {
        LOADFLDSEL(a[1], a[2]);
        return Value();
      },
      1, 2);
  rt::registerFunction(
      "KIMOSZLSEL",
      [](Args a) {
        KIMOSZLSEL(a[1], a[2]);
        return Value();
      },
      1, 2);
  rt::registerFunction("VANMENTFLDSEL", [](Args a) { return Value(VANMENTFLDSEL(a[1])); }, 0, 1);
  rt::registerFunction(
      "LST_FLDSEL",
      [](Args a) {
        LST_FLDSEL(a[1]);
        return Value();
      },
      1, 1);
}

}  // namespace vab::browse
