// Table selection and the one table-operation routine: every open, lock, unlock, commit, append
// and close of the system goes through DB_IO, which tries eleven times 0.1 s apart before it
// asks the user (or, for operations that cannot be waited for, tells).
#include <cstdlib>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "db/common/helpers.h"
#include "db/engine/opentime.h"
#include "platform/rt/clock.h"
#include "platform/rt/codepage.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ai = access_internal;

bool singleUser() {
  // A maintenance run declares a PRIVATE lNetwork: single-user mode for its own task only.
  Value v;
  rt::findVar("lNetwork", v);
  return v.isLogical() && !v.asLogical();
}

namespace {

// The engine to open a table with: the descriptor's own engine name, else the run's default.
std::optional<table::Engine> engineFor(const Value& xTable) {
  if (!TableDesc::isDescriptor(xTable)) return std::nullopt;
  Value e = ELEME(TableDesc(xTable).array().at(1), 4);
  if (e.isString() && !e.asString().empty()) return table::engineByName(e.asString());
  if (e.isObject() || ai::logicalIfExists("LADSDBE", {xTable}, false)) {
    rt::throwError(rt::makeError(rt::EG_UNSUPPORTED, "DB_IO",
                                 "The database-server engine is not available here; the table " +
                                     TableDesc(xTable).file() + " needs a server connection",
                                 {}, "DBCMD"));
  }
  return std::nullopt;
}

const char* opWord(int op, int lang) {
  static const char* words[9][3] = {
      {"megnyitása", "Öffnung", "opening"},
      {"megnyitása", "Öffnung", "opening"},
      {"használata", "benutzen", "access"},
      {"rekordjának elérése", "benutzen", "access record"},
      {"lezárása", "Schliessen", "closing"},
      {"felszabadítása", "releasing", "releasing"},
      {"adatfrissítés visszaírása", "replaceing", "replaceing"},
      {"bővítése", "appending", "appending"},
      {"keresése", "accessing", "accessing"},
  };
  if (op < 1 || op > 9) op = 9;
  return words[op - 1][lang - 1];
}

std::string tableNameFor(const Value& xTable) {
  if (TableDesc::isDescriptor(xTable)) {
    TableDesc d(xTable);
    return d.title() + " (" + d.file() + ")";
  }
  if (xTable.isNumeric()) {
    auto* wa = table::workAreas().area(static_cast<int>(xTable.asInt()));
    return wa ? wa->alias() : std::string();
  }
  return xTable.stringOr("");
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

void writeErrorLog(const std::string& tableName, const std::string& message) {
  std::string user = ai::callIfExists("NNETWHOAMI").stringOr("");
  if (user.empty()) {
    const char* u = std::getenv("USER");
    user = u ? u : "";
  }
  std::string station = ai::callIfExists("NNETSTAID").stringOr("");
  std::string dir = ai::callIfExists("CURDRIVEDIR").stringOr("");
  if (dir.empty()) dir = rt::taskDataDir();
  std::string text = ai::programFile() + "\r\n" + user + "   " + station + "\r\n" + tableName + "\r\n" + dir + "\r\n" +
                     replaceAll(message, "|", "\r\n") + "\r\n" + "Hívó rutin:" + "\r\n";
  // From the routine that called DB_IO or DBOPEN outwards.
  int level = 0;
  for (;; ++level) {
    std::string n = rt::upperName(rt::procName(level));
    if (n != "DB_ERROR" && n != "DB_IO" && n != "DBOPEN") break;
  }
  for (;; ++level) {
    std::string n = rt::procName(level);
    if (n.empty()) break;
    text += std::string(rt::rtrim(n)) + "(" + std::to_string(rt::procLine(level)) + ")\r\n";
  }
  std::string name = "XA" + replaceAll(rt::clock::timeString(), ":", "") + ".LOG";
  std::string path = realPath(name);
  // A file for people, written as the program's other logs are: code page 852.
  if (!path.empty()) rt::writeFileAtomic(path, rt::fromUtf8Subst(text, rt::CodePage::Cp852));
}

}  // namespace

std::string NEVELO(std::string_view word) {
  if (ai::textLanguage() != 1) return std::string(word);
  static const std::string vowels = "aáeéiíoóöôőuúüűľĆÁÉÖŐÚÜŰ";
  if (!word.empty()) {
    size_t pos = 0;
    char32_t c = rt::lowerChar(rt::utf8Decode(word, pos));
    size_t vp = 0;
    while (vp < vowels.size()) {
      if (rt::utf8Decode(vowels, vp) == c) return "Az " + std::string(word);
    }
  }
  return "A " + std::string(word);
}

std::string DB_ERROR(const Value& xTable, int nOp) {
  VAB_PROC("DB_ERROR");
  int lang = ai::textLanguage();
  std::string name = tableNameFor(xTable);
  static const char* file[] = {" állomány ", " Datei ", " file "};
  static const char* tail[] = {"kor|hiba lépett fel !", "|Fehler !", "|error !"};
  std::string msg = NEVELO(name) + file[lang - 1] + opWord(nOp, lang) + tail[lang - 1];
  std::string letters;
  if (nOp == 2 || nOp == 3 || nOp == 4) {
    static const char* q[] = {
        "|Az állomány vagy a kért adat kizárólagos használat alatt áll.|Megkíséreljem mégegyszer ?",
        "|Zugriff momentan verweigert. Datei oder Feld wegen Benutzung gesperrt.|Nochmals probieren ?",
        "|File or record is exclusively locked.|Retry ?"};
    msg += q[lang - 1];
    letters = ai::answerLetters();
  } else if (nOp == 9) {
    static const char* nf[] = {" állomány nem elérhető !", " Datei unerreichbar !", " file can not be accessed !"};
    msg += nf[lang - 1];
  }
  static const char* titles[] = {"Tranzakció hiba", "Transaktionsfehler", "Transaction error"};
  Value layout = Value::array({Value(12), Value(7), Value(18), Value(72), Value("N/W,N/BG,,,B/W"), Value(true), Value(2), Value(1)});
  std::vector<Value> boxArgs{layout, Value(titles[lang - 1]), Value(msg), Value(""), Value(letters)};
  Value ans = rt::findFunction("MESSAGEBOX") ? rt::callFunction("MESSAGEBOX", boxArgs)
                                             : ai::callIfExists("RMESSAGEBOX", boxArgs);
  writeErrorLog(name, msg);
  std::string a = ans.stringOr(" ");
  // A box without a question never answers yes.
  if (letters.empty() && !a.empty() && rt::upper(a).substr(0, 1) == ai::yesLetter()) a = "O";
  return a;
}

bool DB_IO(const Value& xTable, int nOp, Value* cAnswer, Value* nArea) {
  VAB_PROC("DB_IO");
  if (singleUser()) {
    if (nOp == DBIO_OPEN_SHARED) nOp = DBIO_OPEN_EXCLUSIVE;
    if (nOp == DBIO_FLOCK || nOp == DBIO_UNLOCK) return true;
  }
  bool isDesc = TableDesc::isDescriptor(xTable);
  auto& areas = table::workAreas();
  std::string fileName;
  int area = 0;
  table::OpenSpec spec;
  if (nOp == DBIO_OPEN_SHARED || nOp == DBIO_OPEN_EXCLUSIVE) {
    fileName = isDesc ? TableDesc(xTable).file() : xTable.stringOr("");
    // Resolved once: every retry opens the file that was asked for, whatever directory this or
    // another window turns to while this one waits. The name is looked up with the table's
    // extension where it has none, as the open takes it: the bare name is never a file to find.
    std::string stored = AKTPATH() + archiveDir() + fileName;
    if (const size_t sep = stored.find_last_of("/\\"), dot = stored.rfind('.'); dot == std::string::npos || (sep != std::string::npos && dot < sep))
      stored += ".DBF";
    spec.file = realPath(stored);
    if (spec.file.empty()) spec.file = rt::resolveTaskPath(stored);
    // A file name given with a directory still gets a bare alias.
    auto cut = fileName.find_last_of("\\/:");
    spec.alias = rt::upper(cut == std::string::npos ? fileName : fileName.substr(cut + 1)) + archiveSuffix();
    spec.shared = nOp == DBIO_OPEN_SHARED;
    spec.engine = engineFor(xTable);
  } else {
    if (xTable.isNumeric()) area = static_cast<int>(xTable.asInt());
    else if (isDesc) area = areas.areaOf(TableDesc(xTable).alias());
    else if (xTable.isString()) area = areas.areaOf(xTable.asString());
    if (nArea) *nArea = Value(area);
  }
  double counter = 1;
  while (counter > 0) {
    bool ok = true;
    if (nOp == DBIO_OPEN_SHARED || nOp == DBIO_OPEN_EXCLUSIVE) {
      int got = areas.use(spec, 0);
      ok = got != 0;
      if (nArea) *nArea = Value(areas.current());
      if (openLogOn()) openLogAppend(TIMEROGZ(isDesc ? xTable : makeDescriptor(TableHead{fileName, "", false, {}}), "Open vege", Value(true)));
    } else {
      auto* wa = areas.area(area);
      if (!wa) {
        // Closing, releasing or committing a table that is not open does nothing; the other
        // operations need the table.
        if (nOp == DBIO_CLOSE || nOp == DBIO_UNLOCK || nOp == DBIO_COMMIT) {
          ok = true;
        } else {
          rt::throwError(rt::makeError(rt::EG_NOALIAS, "DB_IO", "Alias does not exist", {xTable}, "DBCMD"));
        }
      } else {
        table::AreaScope scope(area);
        switch (nOp) {
          case DBIO_FLOCK: ok = wa->flock(); break;
          case DBIO_RLOCK: ok = wa->rlock(); break;
          case DBIO_CLOSE: areas.close(area); break;
          case DBIO_UNLOCK: wa->unlockAll(); break;
          case DBIO_COMMIT: wa->commit(); break;
          case DBIO_APPEND: ok = wa->append(); break;
          default: rt::argError("DB_IO", {xTable, Value(nOp)});
        }
      }
    }
    if (ok) {
      // The area that holds the lock keeps the flag (a close takes it with the area).
      if (isDesc && (nOp == DBIO_OPEN_EXCLUSIVE || nOp == DBIO_FLOCK)) {
        if (auto* held = nOp == DBIO_FLOCK ? areas.area(area) : areas.currentArea()) held->lockWanted = true;
      }
      return true;
    }
    ai::retryWait(100);
    counter -= 0.1;
    if (counter <= 0) {
      std::string ans = DB_ERROR(xTable, nOp);
      if (cAnswer) *cAnswer = Value(ans);
      if (!ans.empty() && rt::upper(ans).substr(0, 1) == ai::yesLetter()) counter = 1;
    }
  }
  return false;
}

int openTableFile(const std::string& path, const std::string& alias, bool exclusive) {
  VAB_PROC("DB_IO");
  auto& areas = table::workAreas();
  const int back = areas.current();
  table::OpenSpec spec;
  spec.file = path;
  spec.alias = alias;
  spec.shared = !exclusive;
  spec.readOnly = true;  // held, never written through
  const int op = exclusive ? DBIO_OPEN_EXCLUSIVE : DBIO_OPEN_SHARED;
  auto cut = path.find_last_of('/');
  const Value name(cut == std::string::npos ? path : path.substr(cut + 1));
  double counter = 1;
  while (counter > 0) {
    if (const int got = areas.use(spec, 0)) {
      areas.select(back);
      return got;
    }
    ai::retryWait(100);
    counter -= 0.1;
    if (counter <= 0) {
      std::string ans = DB_ERROR(name, op);
      if (!ans.empty() && rt::upper(ans).substr(0, 1) == ai::yesLetter()) counter = 1;
    }
  }
  areas.select(back);
  return 0;
}

bool DBSELECT(const Value& xTable, const Value& lLock, const Value& nOrder, const Value& lReindex, Value* nArea) {
  VAB_PROC("DBSELECT");
  if (!ai::pathListBuilt()) PATHGEN();
  int order = nOrder.isNumeric() ? static_cast<int>(nOrder.asInt()) : 1;
  bool lock = !rt::isEmpty(lLock);
  auto& areas = table::workAreas();
  if (xTable.isNumeric()) {
    areas.select(static_cast<int>(xTable.asInt()));
    if (auto* wa = areas.currentArea()) {
      if (order == 0 || (order > 0 && order <= wa->orderCount() && !wa->orderKey(order).empty())) wa->setOrder(order);
    }
    if (nArea) *nArea = Value(areas.current());
    return true;
  }
  TableDesc d(xTable);
  int area = areas.areaOf(d.alias());
  Value areaV(area);
  if (area == 0) {
    bool ok = DBOPEN(xTable, lock, &areaV) && DBOPENIND(xTable, Value(order), lReindex);
    if (nArea) *nArea = Value(areas.areaOf(d.alias()));
    return ok;
  }
  if (nArea) *nArea = areaV;
  areas.select(area);
  if (lock != d.lockFlag()) {
    if (!DB_IO(xTable, lock ? DBIO_FLOCK : DBIO_UNLOCK)) return false;
    d.setLockFlag(lock);
  }
  auto* wa = areas.currentArea();
  if (wa && d.indexCount() > 0 && wa->order() != order && order <= d.indexCount()) wa->setOrder(order);
  return true;
}

VAB_REGISTER(db_table_ops) {
  using rt::Args;
  rt::registerFunction("DBSELECT", [](Args a) {
    Value area;
    bool ok = DBSELECT(a[1], a[2], a[3], a[4], &area);
    if (a.count() >= 5) a.ref(5) = area;
    return Value(ok);
  }, 1, 5);
  rt::registerFunction("DB_IO", [](Args a) {
    Value ans = a.count() >= 3 ? a[3] : Value(), area = a.count() >= 4 ? a[4] : Value();
    bool ok = DB_IO(a[1], static_cast<int>(a[2].numberOr(0)), &ans, &area);
    if (a.count() >= 3) a.ref(3) = ans;
    if (a.count() >= 4) a.ref(4) = area;
    return Value(ok);
  }, 2, 4);
  rt::registerFunction("DB_ERROR", [](Args a) { return Value(DB_ERROR(a[1], static_cast<int>(a[2].numberOr(0)))); }, 2, 2);
  rt::registerFunction("NEVELO", [](Args a) { return Value(NEVELO(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("MAKRO_ERROR", [](Args) -> Value { rt::breakSequence(); }, 0, 1);
}

}  // namespace vab
