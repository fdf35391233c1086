// The line editor of an invoice or delivery note (SZTETKARB): the lines in the line browse, the
// keys of the browse, and what leaving decides: a new document is numbered and written from
// its work tables, a modified one posts to stock what its lines changed, a cancelled one tells
// whether the deletion was confirmed.
//
// A new document is written as one unit: its header and kept lines are first copied into a
// journal in the data directory (two tables and a text naming the document, the text written
// last), then the number is drawn and the document written line by line, each line posted to
// stock right after it is written. The journal goes when the last line is in. After a refused
// append or a workstation that died in between, the next start of the editor or of the program
// finishes the document from its first missing line, so every line is written and posted once
// and no header stands alone.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/counters/counters.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "sales/helpers/work_files.h"
#include "sales/lines/article_fields.h"
#include "sales/lines/editor_setup.h"
#include "sales/lines/line_editor.h"
#include "sales/lines/line_helpers.h"
#include "sales/lines/line_values.h"
#include "ui/entry/yesno.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/workarea_save.h"
#include "util/work_table_files.h"

namespace vab::sales::lines {

using rt::Value;
namespace fs = std::filesystem;

namespace {

Value at(const Value& array, size_t n) {
  return array.isArray() && array.asArray()->size() >= n ? array.asArray()->at(n) : Value();
}
bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

using util::pick3;

using lookup::common::block;

bool corrective(const Value& remark) {
  return rt::upper(rt::ltrim(remark.stringOr(""))).rfind("HELYES", 0) == 0;
}

bool lockWhole(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A document number as the journal keeps it: its type and its text.
std::string numberText(const Value& n) {
  if (n.isNumeric()) return "N" + rt::fixedText(n.asNumber(), 0);
  return "C" + n.stringOr("");
}
Value numberOf(const std::string& text) {
  if (text.empty()) return Value();
  if (text[0] == 'N') return Value::number(rt::val(text.substr(1)).value);
  return Value(text.substr(1));
}

// The journal of one document being written.
struct Journal {
  std::string base;      // path of the journal files without extension
  std::string header;    // the descriptor names of its tables
  std::string lines;
  Value number;
  Value warehouse;
  int fd = -1;           // holds the lock while its writer lives

  std::string text() const { return base + ".TXT"; }
  std::string headerTable() const { return base + "H.DBF"; }
  std::string lineTable() const { return base + "T.DBF"; }

  void remove() {
    std::error_code ec;
    fs::remove(text(), ec);
    for (const char* t : {"H", "T"})
      for (const char* ext : {".DBF", ".DBT", ".FPT"}) fs::remove(base + t + ext, ec);
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// Opens a journal table in a work area of its own; 0 when it cannot be opened.
int openJournalTable(const std::string& path, const std::string& alias) {
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = alias;
  try {
    return table::workAreas().use(spec, 0);
  } catch (const rt::RuntimeError&) {
    return 0;
  }
}

std::string uniqueBase() {
  std::random_device rd;
  char buf[16];
  for (;;) {
    std::snprintf(buf, sizeof buf, "SZJ%05X", rd() & 0xFFFFF);
    const std::string base = rt::resolveTaskPath(buf);
    if (!fs::exists(base + ".TXT") && !fs::exists(base + ".TMP") && !fs::exists(base + "T.DBF")) return base;
  }
}

// The next number of the current header table's counter for the year of `date`, only read.
Value nextNumber(const Value& date) {
  const Value aGet = Value::array({Value(), Value()});
  rt::callFunction("SZLASZGEN", {Value(1), aGet, Value(1), Value(1), date, Value(2), Value(1), Value(), Value(), Value(false)});
  return aGet.asArray()->at(1);
}

bool sameNumber(const Value& a, const Value& b) {
  if (a.isNumeric() && b.isNumeric()) return a.asNumber() == b.asNumber();
  return a.isString() && b.isString() && rt::rtrim(a.asString()) == rt::rtrim(b.asString());
}

// The counter passes a number once it is stored: taken when it is still the next one.
void passNumber(table::WorkArea& h, const Value& number, const Value& date) {
  if (!sameNumber(nextNumber(date), number)) return;
  const Value site = util::varValue("nTphKod");
  UJSORSZ(Value(h.alias()), Value(1), date, Value(true), Value(true), site, Value(number.isString() ? "C" : "N"));
}

// A header of the current table carries the number.
bool numberStored(table::WorkArea& h, const Value& number) {
  const uint32_t rec = h.recNo();
  const int width = h.fieldDef(1).len;
  const Value key = number.isString() ? Value(rt::padr(number.asString(), static_cast<size_t>(width))) : number;
  bool found = false;
  for (bool f = h.seek(key, false); f && !h.eof() && rt::valuesEqual(h.fieldGet(1), key, true); h.skip(1))
    if (!h.deleted()) {
      found = true;
      break;
    }
  h.goTo(rec);
  return found;
}

// Writes and posts what of the journal's document is not in the tables yet: the header when it
// is missing, then each line from the first missing one. The record of the first line, or 0
// when a write was refused (the journal then stays for the next start).
int finishJournal(Journal& j, const Value& productionNumbers) {
  auto& areas = table::workAreas();
  const Value headerDesc = rt::publics::get(j.header);
  const Value lineDesc = rt::publics::get(j.lines);
  if (!TableDesc::isDescriptor(headerDesc) || !TableDesc::isDescriptor(lineDesc)) return 0;
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  struct Back {
    bool& flag;
    bool was;
    ~Back() { flag = was; }
  } back{hideDeleted, hid};

  const int jh = openJournalTable(j.headerTable(), "SZJFEJ");
  const int jt = jh ? openJournalTable(j.lineTable(), "SZJTET") : 0;
  auto closeJournalTables = [&] {
    if (jh) areas.close(jh);
    if (jt) areas.close(jt);
  };
  if (!jh || !jt) {
    closeJournalTables();
    return 0;
  }
  Value headerArea;
  // Selected as it is locked: a save that chose its number under the table's lock keeps it until
  // the header is in (a selection without the lock would give it back, and another station could
  // take the same number in between).
  if (!DBSELECT(headerDesc, Value(TableDesc(headerDesc).lockFlag()), Value(1), Value(), &headerArea)) {
    closeJournalTables();
    return 0;
  }
  table::WorkArea* h = areas.area(static_cast<int>(headerArea.numberOr(0)));
  table::WorkArea* src = areas.area(jh);
  src->goTo(1);
  const int hw = h->fieldDef(1).len;
  const Value key = j.number.isString() ? Value(rt::padr(j.number.asString(), static_cast<size_t>(hw))) : j.number;
  bool present = false;
  for (bool found = h->seek(key, false); found && !h->eof() && rt::valuesEqual(h->fieldGet(1), key, true); h->skip(1))
    if (!h->deleted()) {
      present = true;
      break;
    }
  areas.select(static_cast<int>(headerArea.numberOr(0)));
  // The header and the counter under the header table's lock: a number is stored before the
  // counter passes it, and no other save takes it in between.
  if (!DB_IO(headerDesc, DBIO_FLOCK)) {
    closeJournalTables();
    return 0;
  }
  if (!present) {
    if (!DB_IO(headerDesc, DBIO_APPEND)) {
      DB_IO(headerDesc, DBIO_UNLOCK);
      closeJournalTables();
      return 0;
    }
    for (int f = 2; f <= src->fieldCount() && f <= h->fieldCount(); ++f) h->fieldPut(f, src->fieldGet(f));
    h->fieldPut(1, j.number);
    DB_IO(headerDesc, DBIO_COMMIT);
  }
  const uint32_t headerRec = h->recNo();
  passNumber(*h, j.number, src->fieldGet(2));
  h->goTo(headerRec);
  areas.select(static_cast<int>(headerArea.numberOr(0)));
  DB_IO(headerDesc, DBIO_UNLOCK);

  Value lineArea;
  if (!DBSELECT(lineDesc, Value(false), Value(1), Value(), &lineArea)) {
    closeJournalTables();
    return 0;
  }
  const int la = static_cast<int>(lineArea.numberOr(0));
  table::WorkArea* l = areas.area(la);
  table::WorkArea* jl = areas.area(jt);
  const int flagPos = l->fieldPos("CFAJTA");
  int firstLine = 0;
  for (uint32_t r = 1; r <= jl->lastRec(); ++r) {
    jl->goTo(r);
    const int item = static_cast<int>(r);
    // The line of this number when it is in already.
    uint32_t rec = 0;
    bool posted = false;
    if (l->seek(key, false)) {
      for (; !l->eof() && rt::valuesEqual(l->fieldGet(1), key, true); l->skip(1)) {
        if (!l->deleted() && static_cast<int>(l->fieldGet(2).numberOr(0)) == item) {
          rec = l->recNo();
          posted = flagPos > 0 && !isEmptyArg(l->fieldGet(flagPos));
          break;
        }
      }
    }
    areas.select(la);
    if (rec == 0) {
      if (!DB_IO(lineDesc, DBIO_APPEND)) {
        closeJournalTables();
        return 0;
      }
      for (int f = 3; f <= jl->fieldCount() && f <= l->fieldCount(); ++f) l->fieldPut(f, jl->fieldGet(f));
      l->fieldPut(1, j.number);
      l->fieldPut(2, Value(item));
      rec = l->recNo();
      DB_IO(lineDesc, DBIO_COMMIT);
      DB_IO(lineDesc, DBIO_UNLOCK);
    }
    if (item == 1) firstLine = static_cast<int>(rec);
    if (!posted) {
      // The newest line is the document's last: the posting walks it alone.
      l->goTo(rec);
      areas.select(la);
      util::callIfExists("KESZLETMOD", {j.number, Value(1), Value(static_cast<int>(rec)), Value(), j.warehouse, Value(), Value(),
                                        productionNumbers});
      areas.select(la);
    }
  }
  closeJournalTables();
  if (firstLine > 0) l->goTo(static_cast<uint32_t>(firstLine));
  areas.select(static_cast<int>(headerArea.numberOr(0)));
  h->goTo(headerRec);
  j.remove();
  return firstLine;
}

// Reads a journal's text; false when it is not one.
bool readJournal(const std::string& path, Journal& j) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::map<std::string, std::string> v;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
  }
  if (v["header"].empty() || v["lines"].empty() || v["number"].empty()) return false;
  j.base = path.substr(0, path.size() - 4);
  j.header = v["header"];
  j.lines = v["lines"];
  j.number = numberOf(v["number"]);
  j.warehouse = v["warehouse"].empty() ? Value() : Value::number(rt::val(v["warehouse"]).value);
  return true;
}

}  // namespace

void lineErrorBox() {
  if (rt::functionExists("RTETHIBA")) {
    rt::callFunction("RTETHIBA");
    return;
  }
  util::callIfExists("RMESSAGEBOX", {Value(), Value(pick3("Tétel hiba", "Zeilenfehler", "Line error")),
                                     Value(pick3("A tételek hiányoznak,|vagy nem elérhetők !",
                                                 "Die Zeilen fehlen|oder sind nicht erreichbar !",
                                                 "The lines are missing|or not available !"))});
}

int SZTETBEFEJ() {
  auto& areas = table::workAreas();
  const int back = areas.current();
  int finished = 0;
  std::error_code ec;
  const fs::path dir(rt::taskDataDir().empty() ? "." : rt::taskDataDir());
  std::vector<std::string> texts;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = rt::upper(e.path().filename().string());
    if (name.rfind("SZJ", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".TXT") texts.push_back(e.path().string());
  }
  for (const std::string& path : texts) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // A journal whose writer still lives is its writer's.
    if (!lockWhole(fd)) {
      ::close(fd);
      continue;
    }
    Journal j;
    if (!fs::exists(path) || !readJournal(path, j)) {
      ::close(fd);
      continue;
    }
    j.fd = fd;
    if (finishJournal(j, Value()) > 0) ++finished;
    if (j.fd >= 0) ::close(j.fd);
  }
  areas.select(back);
  return finished;
}

bool LineEditor::saveNew(const Value& aGet) {
  auto& areas = table::workAreas();
  const Value workDesc = util::varValue("DB_TFile");
  table::WorkArea* work = areas.area(nSzlaTetFile);
  const int headerWork = static_cast<int>(args_.nFejDBWork.numberOr(0));
  table::WorkArea* hw = headerWork > 0 ? areas.area(headerWork) : nullptr;
  table::WorkArea* header = areas.area(nSzlaFej);
  if (!work || !hw || !header) {
    lineErrorBox();
    return false;
  }
  const bool keepEmpty = corrective(at(aGet, 17));
  std::vector<uint32_t> kept;
  for (uint32_t r = 1; r <= work->lastRec(); ++r) {
    work->goTo(r);
    if (work->deleted()) continue;
    if (isEmptyArg(work->fieldGet(3))) continue;
    if (isEmptyArg(work->fieldGet(4)) && !keepEmpty) continue;
    kept.push_back(r);
  }
  if (kept.empty()) {
    // Nothing to keep: no number is drawn and no header written.
    lineErrorBox();
    discardNew();
    return true;
  }

  // The journal's tables: the header and the kept lines, in order.
  Journal j;
  j.base = uniqueBase();
  const bool lSzallTables = args_.lSzall && rt::publics::get("lSzallVan").logicalOr(false);
  j.header = lSzallTables ? "szallfej" : "szlafej";
  j.lines = lSzallTables ? "szalltet" : "szlatet";
  j.warehouse = args_.nTelepKod;
  bool written = false;
  try {
    table::createTable(j.headerTable(), hw->structure(), hw->engine());
    table::createTable(j.lineTable(), work->structure(), work->engine());
    const int jh = openJournalTable(j.headerTable(), "SZJFEJ");
    const int jt = jh ? openJournalTable(j.lineTable(), "SZJTET") : 0;
    if (jh && jt) {
      table::WorkArea* h = areas.area(jh);
      table::WorkArea* t = areas.area(jt);
      hw->goTo(1);
      h->append();
      for (int f = 1; f <= hw->fieldCount(); ++f) h->fieldPut(f, hw->fieldGet(f));
      h->commit();
      int item = 0;
      for (uint32_t r : kept) {
        work->goTo(r);
        t->append();
        for (int f = 1; f <= work->fieldCount(); ++f) t->fieldPut(f, work->fieldGet(f));
        t->fieldPut(2, Value(++item));
        t->commit();
      }
      written = true;
    }
    if (jh) areas.close(jh);
    if (jt) areas.close(jt);
  } catch (const rt::RuntimeError&) {
    written = false;
  }
  if (!written) {
    j.remove();
    util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A bizonylat nem menthető: a napló nem írható !",
                                                                     "Beleg nicht speicherbar: Journal nicht schreibbar !",
                                                                     "The document cannot be saved: the journal cannot be written !"))});
    return false;
  }

  // The number, chosen only now and under the header table's lock: the next one of the counter
  // that no header carries. The counter passes it once the header is stored.
  areas.select(nSzlaFej);
  const Value headerDesc = rt::publics::get(j.header);
  if (!DB_IO(headerDesc, DBIO_FLOCK)) {
    j.remove();
    return false;
  }
  Value number = nextNumber(at(aGet, 2));
  for (int guard = 0; !isEmptyArg(number) && numberStored(*header, number) && guard < 1000; ++guard) {
    passNumber(*header, number, at(aGet, 2));
    number = nextNumber(at(aGet, 2));
  }
  if (isEmptyArg(number)) {
    DB_IO(headerDesc, DBIO_UNLOCK);
    j.remove();
    return false;
  }
  aGet.asArray()->items[0] = number;
  j.number = number;
  args_.nSzlSzam = j.number;
  {
    const std::string tmp = j.base + ".TMP";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << "header=" << j.header << "\nlines=" << j.lines << "\nnumber=" << numberText(j.number)
          << "\nwarehouse=" << rt::fixedText(j.warehouse.numberOr(0), 0) << "\n";
      out.flush();
      written = static_cast<bool>(out);
    }
    j.fd = written ? ::open(tmp.c_str(), O_RDWR | O_CLOEXEC) : -1;
    if (j.fd < 0 || !lockWhole(j.fd) || ::fsync(j.fd) != 0) written = false;
    std::error_code ec;
    if (written) fs::rename(tmp, j.text(), ec);
    if (!written || ec) {
      fs::remove(tmp, ec);
      DB_IO(headerDesc, DBIO_UNLOCK);
      j.remove();
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A bizonylat nem menthető: a napló nem írható !",
                                                                       "Beleg nicht speicherbar: Journal nicht schreibbar !",
                                                                       "The document cannot be saved: the journal cannot be written !"))});
      return false;
    }
  }

  firstLine = finishJournal(j, util::varValue("aTetTermSzam"));
  if (firstLine == 0) {
    if (j.fd >= 0) ::close(j.fd);
    j.fd = -1;
    util::callIfExists("RMESSAGEBOX",
                       {Value(), Value(), Value(pick3("A bizonylat mentése nem fejeződött be !|A program a következő indításkor befejezi.",
                                                      "Der Beleg ist nicht ganz gespeichert !|Das Programm beendet es beim nächsten Start.",
                                                      "The document is not saved in full !|The program finishes it at its next start."))});
  }
  // The work tables go; the line table's descriptor comes back.
  const int headerArea = nSzlaFej;
  eraseWorkTables();
  areas.select(headerArea);
  return true;
}

void LineEditor::eraseWorkTables() {
  auto& areas = table::workAreas();
  if (lineTableArea > 0) areas.select(lineTableArea);
  const int headerWork = static_cast<int>(args_.nFejDBWork.numberOr(0));
  if (headerWork > 0 && areas.area(headerWork)) SZERASE_C(Value(headerWork));
  if (lineTableArea > 0 && nSzlaTetFile != lineTableArea && areas.area(nSzlaTetFile)) SZERASE_C(Value(nSzlaTetFile));
  if (lineTableArea > 0) {
    nSzlaTetFile = lineTableArea;
    areas.select(lineTableArea);
  }
  if (!savedLineDesc.isNil()) {
    rt::assignVar("DB_TFile", savedLineDesc);
    savedLineDesc = Value();
  }
}

void LineEditor::discardNew() {
  firstLine = 0;
  eraseWorkTables();
}

void LineEditor::postChanges() {
  auto& areas = table::workAreas();
  const int la = lineTableArea > 0 ? lineTableArea : nSzlaTetFile;
  table::WorkArea* lw = areas.area(la);
  if (!lw) return;
  // The lines as opened, from a copy of them, taken back; then the lines as they are posted.
  if (!opened.empty()) {
    const WorkName name = claimWorkName(args_.lSzall ? "SZALLW" : "SZLAW");
    int copy = 0;
    try {
      table::createTable(name.path + ".DBF", lw->structure(), lw->engine());
      copy = openJournalTable(name.path + ".DBF", name.id);
    } catch (const rt::RuntimeError&) {
      copy = 0;
    }
    if (copy > 0) {
      table::WorkArea* c = areas.area(copy);
      for (const OpenedLine& o : opened) {
        c->append();
        for (size_t f = 0; f < o.fields.size() && static_cast<int>(f) < c->fieldCount(); ++f)
          c->fieldPut(static_cast<int>(f) + 1, o.fields[f]);
      }
      c->commit();
      const int articles = ACTAGTOR();
      if (articles > 0) c->addRelation(articles, "CIKKSZAM");
      areas.select(copy);
      util::callIfExists("KESZLETMOD", {args_.nSzlSzam, Value(-1), Value(1), cRendSzam, args_.nTelepKod, Value(true)});
      areas.close(copy);
    }
    util::removeTableFiles(name.path);
    if (copy == 0) {
      // Without the old lines' take-back the new posting would count them twice: the stock stays
      // as posted, and the clerk is sent to the stock rebuild.
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A készletmódosítás munkaállománya nem hozható létre !|Futtassa le a készletregenerálást !",
                                                                       "Die Arbeitsdatei der Lagerbuchung fehlt !|Bitte Bestände neukalkulieren !",
                                                                       "The work table of the stock posting cannot be made !|Please run the stock rebuild !"))});
      areas.select(la);
      opened.clear();
      return;
    }
  }
  areas.select(la);
  bool& hideDeleted = rt::currentTask().settings.deleted;
  const bool hid = hideDeleted;
  hideDeleted = false;
  const int width = lw->fieldDef(1).len;
  const Value key = args_.nSzlSzam.isString() ? Value(rt::padr(args_.nSzlSzam.asString(), static_cast<size_t>(width))) : args_.nSzlSzam;
  const bool found = lw->seek(key, false);
  hideDeleted = hid;
  if (found) {
    const int first = static_cast<int>(lw->recNo());
    util::callIfExists("KESZLETMOD", {args_.nSzlSzam, Value(1), Value(first), Value(), args_.nTelepKod, Value(), Value(),
                                      util::varValue("aTetTermSzam")});
    areas.select(la);
  }
  opened.clear();
}

int LineEditor::run() {
  auto& areas = table::workAreas();
  const int nJel = args_.nJel;
  const Value aGet = util::varValue("aFejGet");
  // 1-2: the leave block of a new document, the keys.
  if (nJel == 1) {
    const bool szall = args_.lSzall;
    leaveBlock = block([szall] {
      const std::string answer = util::callOrSay("MMGKER", {Value(szall ? 1 : 2)},
                                                 pick3("A véglegesítés kérdése", "Die Abschlussfrage", "The closing question"))
                                     .stringOr("");
      return Value(!answer.empty() && std::string("IJY").find(answer) != std::string::npos);
    }, "{||MMGKer(if(lSzall,1,2)) $ 'IJY'}");
  }
  std::string keyHelp = util::callIfExists("WMG", {Value(nJel < 3 ? "KNMj" : "KS")}).stringOr("");
  if (nJel == 2) {
    SETKEY_R(-8, block([] { return util::callOrSay("RTTOROL", {util::varValue("DB_TFile")}, pick3("Tétel törlés", "Posten löschen", "Delete item")); },
                       "{||RTTorol(DB_TFile)}"));
    keyHelp += std::string(",F9:") + pick3("Tétel törlés", "Posten löschen", "Delete item");
  }
  if (remarks) {
    SETKEY_R(-3, block([nJel] { return util::callIfExists("SZMEGJE", {Value(nJel)}); }, "{||SzMegjE(nJel)}"));
    keyHelp += std::string(",F4:") + pick3("Megj.", "Bemerk.", "Notes");
  }
  SETKEY_R(-5, block([nJel] {
    return util::callOrSay("ARVALASZT", {Value(), Value(table::workAreas().current()), Value(nJel), Value(true)},
                           pick3("Az árválasztás", "Die Preiswahl", "The price choice"));
  }, "{||Arvalaszt(,Select(),nJel,.T.)}"));
  keyHelp += std::string(",F6:") + pick3("Árak", "Preise", "Prices");
  TESZAM(Value(0));

  const Value descNow = util::varValue("DB_TFile");
  std::optional<DescView> titleView;  // the browse's title, in this task's view of the line descriptor
  if (firstLine > 0) {
    areas.select(nSzlaTetFile);
    areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
    // 5-6: the title, the flags, the title entry of the table shown.
    const Value number = args_.nSzlSzam;
    std::string title = number.isNumeric() ? std::string(rt::alltrim(rt::str(number.asNumber(), 12, 0))) : std::string(rt::rtrim(number.stringOr("")));
    if (args_.lSzall) title += pick3(" számú szállító", ".Lieferschein", ".waybill");
    else title += pick3(" számú számla", ".Rechnung", ".invoice") + pick3(" tételei", " Posten", " items");
    const Value untouched = Value::array(window.asArray()->items);
    Value flags = util::callIfExists("MFILL", {columns});
    if (!flags.isArray()) flags = Value::array(std::vector<Value>(columns.asArray()->size(), Value(false)));
    rt::PrivateScope browseScope;
    if (util::logicalIfExists("FOLITPEK", {}, false) && rt::upper(areas.currentArea()->alias()).rfind("SZALL", 0) == 0) {
      if (flags.asArray()->size() >= 3) flags.asArray()->items[2] = Value();
      browseScope.declare("GetElfFL");
      browseScope.declare("nBrMove", Value(0));
    }
    if (TableDesc::isDescriptor(descNow)) titleView.emplace(descNow).setTitle(title);

    Value browseState;
    Value total;  // the last total check's, empty before the first
    bool haveTotal = false;
    for (;;) {
      Value lastKey = Value(27);
      std::vector<Value> argv{descNow, Value::array(untouched.asArray()->items),
                              Value::array({Value(title), Value(keyHelp), mode3Block}), columns, browseState, leaveBlock,
                              Value(nJel < 3), colorRule, Value(nJel < 3), bTetBof, bTetEof, Value(), Value(), flags,
                              args_.nSzlSzam, Value(), lastKey};
      const Value result = rt::callFunction("TETBROWSE", rt::Args(std::span<Value>(argv)));
      browseState = argv[4];
      lastKey = argv[16];
      areas.select(nSzlaTetFile);
      if (result.isNumeric()) continue;
      if (nJel >= 3) {
        const std::string r = result.stringOr("");
        if (r.empty() || std::string("IJY").find(r) == std::string::npos) firstLine = 0;
        break;
      }
      bool accepted = result.isLogical() && result.asLogical();
      bool wrong = false;
      bool ask = false;
      if (lastKey.numberOr(0) == 27) {
        ask = nJel == 1;
      } else {
        std::vector<Value> t{total};
        wrong = rt::callFunction("OSSZELL", rt::Args(std::span<Value>(t))).logicalOr(false);
        total = t[0];
        haveTotal = true;
        areas.select(nSzlaTetFile);
        ask = wrong;
      }
      if (!ask && lastKey.numberOr(0) == 27) {
        postChanges();  // a modification left with Esc
        break;
      }
      if (ask) {
        const bool acceptOffered = haveTotal && total.isNumeric() && total.asNumber() == 0;
        const bool credit = util::varValue("lJovair").logicalOr(false);
        std::string text;
        if (wrong && credit) {
          text = pick3("A mennyiség vagy az ár negatív kell legyen !|Javítja ?", "Menge oder Preis muss negative Wert sein !|Korrigieren ?",
                       "The amount or price must be negative !|Do You modify ?");
        } else if (wrong) {
          text = pick3("Negatív vagy 0 érték !|Javítja ?", "0 Wert !|Korrigieren ?", "The value must be positive number !|Return to correction ?");
        } else {
          text = pick3("Stornozás következik !|Vissza kíván térni a javításhoz ?", "Stornierung folgt !|Zurück zur Modifizierung ?",
                       "Deletion follows !|Return to correction ?");
        }
        std::string captions = INGEN(1);
        std::string letters = INGEN(2);
        if (acceptOffered) {
          captions += pick3("/Elfogadja", "/Bestätigen", "/Accept");
          letters += pick3("E", "B", "A");
        }
        const std::string acceptLetter = pick3("E", "B", "A");
        const Value boxWindow = Value::array({Value(20), Value(2), Value(23), Value(40), Value(), Value(true), Value(5), Value(3)});
        const std::string answer =
            util::callIfExists("RMESSAGEBOX", {boxWindow,
                                               Value(wrong ? pick3("Érték hiba !", "Wertfehler !", "Value error !")
                                                           : pick3("Kilépés stornozással", "Austreten mit Stornierung",
                                                                   "Exit without creating invoice")),
                                               Value(text), Value(captions), Value(letters)})
                .stringOr("");
        areas.select(nSzlaTetFile);
        if (answer == "N") {
          if (nJel == 1) discardNew();
          else postChanges();
          break;
        }
        if (acceptOffered && answer == acceptLetter) {
          accepted = true;
        } else {
          areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
          browseState = Value();
          continue;
        }
      }
      if (accepted) {
        if (nJel == 1) {
          // The transport cost of a small order.
          if (util::logicalIfExists("LSULAVA", {}, false)) {
            const Value pos = util::varValue("nSzallModPos");
            const Value mode = pos.numberOr(0) > 0 ? at(aGet, static_cast<size_t>(pos.numberOr(0))) : Value();
            if (mode.numberOr(0) == 1 && SZKTGKELL()) {
              const std::string a = util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Értékhatár alatti, szállítási költség kell !|Valóban végzett ?"),
                                                                       Value(), Value("IN")})
                                        .stringOr("");
              if (a.empty() || std::string("IYJ").find(a[0]) == std::string::npos) {
                areas.select(nSzlaTetFile);
                areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
                browseState = Value();
                continue;
              }
            }
          }
          const Value headerGet = util::varValue("aFejGet");
          if (!saveNew(headerGet)) {
            // Nothing was stored: back to the lines.
            areas.select(nSzlaTetFile);
            areas.area(nSzlaTetFile)->goTo(static_cast<uint32_t>(firstLine));
            browseState = Value();
            continue;
          }
        } else {
          postChanges();
        }
        break;
      }
      if (nJel == 2) postChanges();
      else if (nJel == 1) discardNew();
      break;
    }
  } else if (nJel == 1) {
    discardNew();
  }
  titleView.reset();
  // A modification posts whatever way it was left.
  if (nJel == 2 && !opened.empty()) postChanges();
  const int result = nJel == 4 ? 0 : firstLine;
  restore();
  return result;
}

int SZTETKARB(const LineEditorArgs& args) {
  VAB_PROC("SZTETKARB");
  // A document whose writing stopped part way is finished first.
  SZTETBEFEJ();
  LineEditor ed(args);
  if (!ed.setUp()) return 0;
  if (args.nJel <= 1) {
    if (!ed.makeWorkTable()) {
      util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(pick3("A tételek munkaállománya nem hozható létre !",
                                                                       "Die Arbeitsdatei der Posten fehlt !",
                                                                       "The work table of the lines cannot be made !"))});
      ed.discardNew();
      ed.restore();
      return 0;
    }
    ed.takeOverOrders();
  }
  return ed.run();
}

VAB_REGISTER(sales_lines_line_editor) {
  rt::registerFunction("SZTETKARB", [](rt::Args a) {
    LineEditorArgs args;
    args.nSzlSzam = a[1];
    args.nJel = static_cast<int>(a[2].numberOr(4));
    args.nJellAr = a[3];
    args.nTelepKod = a[4];
    args.lSzall = a[5].logicalOr(false);
    args.nFejDBWork = a[6];
    args.aTetAblak = a[7];
    return Value(SZTETKARB(args));
  }, 2, 7);
  rt::registerFunction("SZTETBEFEJ", [](rt::Args) { return Value(SZTETBEFEJ()); }, 0, 0);
}

}  // namespace vab::sales::lines
