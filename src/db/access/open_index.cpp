// Opening a table from its descriptor and checking its indexes: a missing index, or one whose
// header differs from the descriptor in anything (key, condition, unique and descending flags,
// the tags of a compound file), is rebuilt (the table held alone for the time of the build)
// before anything of the file is compiled; an index that cannot be attached is reported, never
// left out silently. Any station can write the index files: what they hold must not run.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "db/access/access.h"
#include "db/access/internal.h"
#include "db/common/helpers.h"
#include "db/engine/opentime.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/server.h"
#include "platform/table/table.h"

namespace vab {

using rt::Value;
namespace ai = access_internal;

namespace access_detail {
void resetPathsForTests();
}

namespace {

std::mutex runMutex;
Value reindexRun;  // NIL outside a reindex run, .T. inside

// What an index file was when its headers were last compared with the descriptor. Any station
// can replace or rewrite an index file while this one runs: a file whose stamp has changed since
// (another inode, size, modification or change time; the change time cannot be set back) is
// compared again at its next attach, however often the table was opened before. File times
// move in steps (a clock tick, seconds on some shares), so a stamp taken within kRacyNs of the
// file's last change proves nothing: that file is compared again too.
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0, ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};
struct Compared {
  FileStamp stamp;
  int64_t takenNs = 0;
};
constexpr int64_t kRacyNs = int64_t{2} * 1000000000;
std::mutex stampMutex;
std::unordered_map<std::string, Compared> comparedStamps;

std::optional<FileStamp> stampOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileStamp{st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

// Whether every one of `paths` is as it was when it was last found good.
bool unchangedSinceCompared(const std::vector<std::string>& paths) {
  std::lock_guard lk(stampMutex);
  for (const std::string& p : paths) {
    auto it = comparedStamps.find(p);
    const std::optional<FileStamp> now = stampOf(p);
    if (it == comparedStamps.end() || !now || !(*now == it->second.stamp)) return false;
    const FileStamp& was = it->second.stamp;
    if (std::max(was.mtimeNs, was.ctimeNs) >= it->second.takenNs - kRacyNs) return false;
  }
  return true;
}

void rememberCompared(const std::vector<std::string>& paths) {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  const int64_t taken = static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  std::lock_guard lk(stampMutex);
  for (const std::string& p : paths) {
    if (const std::optional<FileStamp> now = stampOf(p)) comparedStamps[p] = Compared{*now, taken};
    else comparedStamps.erase(p);
  }
}

bool sameKey(std::string_view a, std::string_view b) {
  return rt::upper(rt::alltrim(a)) == rt::upper(rt::alltrim(b));
}

// An order of an index file as the index entry gives it, read from the header alone: key,
// condition, unique, ascending.
bool sameOrder(const table::Order& o, const IndexSpec& s) {
  const std::string cond = s.condition.isString() ? s.condition.asString() : std::string();
  return sameKey(o.keyExpr(), s.key) && sameKey(o.forExpr(), cond) && o.unique() == s.unique && !o.descending();
}

// The header of a single index file is the index entry's, and a numeric key is as wide as its
// expression (a field's width): a file written with another width cuts wider numbers to
// asterisks and is rebuilt. The file is opened once for both.
bool ntxMatches(const IndexSpec& spec, table::WorkArea& wa, const std::string& path) {
  if (rt::functionExists("INDKULCSELL") &&
      !rt::callFunction("INDKULCSELL", {Value(spec.key), Value(path)}).logicalOr(false))
    return false;
  std::unique_ptr<table::IndexFile> f;
  try {
    table::OpenOptions o;
    o.readOnly = true;
    f = table::IndexFile::open(path, table::IndexFormat::Ntx, o);
    if (f->orderCount() != 1 || !sameOrder(f->order(0), spec)) return false;
  } catch (const rt::RuntimeError&) {
    return false;
  }
  try {
    const table::KeyType want = wa.keyTypeFor(spec.key);
    return want.type != 'N' || f->order(0).keyType().length == want.length;
  } catch (const rt::RuntimeError&) {
    return true;  // a key that reads other areas: judged elsewhere
  }
}

// The compound file holds the index entries' tags and no other, each as its entry gives it.
bool cdxKeysMatch(const Value& aDBase, const std::string& path) {
  if (rt::functionExists("INDKULCSELLC") &&
      !rt::callFunction("INDKULCSELLC", {aDBase, Value(path)}).logicalOr(false))
    return false;
  try {
    table::OpenOptions o;
    o.readOnly = true;
    auto f = table::IndexFile::open(path, table::IndexFormat::Cdx, o);
    TableDesc d(aDBase);
    if (f->orderCount() != static_cast<size_t>(d.indexCount())) return false;
    for (int k = 1; k <= d.indexCount(); ++k) {
      IndexSpec s = d.index(k);
      auto* ord = f->findOrder(s.name);
      if (!ord || !sameOrder(*ord, s)) return false;
    }
    return true;
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

std::string withExt(const std::string& prefixed, const std::string& ext) {
  // The name with its extension decides where it lives (a file or the server).
  if (std::string p = realPath(prefixed + ext); onServer(p)) return p;
  std::string p = realPath(prefixed);
  return p.empty() ? std::string() : p + ext;
}

bool existsReal(const std::string& p) {
  if (onServer(p)) return table::server::fileExists(p);
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// The real path of name+ext, found case-insensitively.
std::string foundFile(const std::string& prefixedNoExt, const std::string& ext) {
  std::string p = realPath(prefixedNoExt + ext);
  return existsReal(p) ? p : std::string();
}

// The file as found on disk (any case), else the name to create.
std::string existingOr(const std::string& prefixedNoExt, const std::string& ext) {
  std::string p = foundFile(prefixedNoExt, ext);
  return p.empty() ? withExt(prefixedNoExt, ext) : p;
}

std::string indexText(const IndexSpec& s) {
  return s.title.isString() ? s.title.asString() + " (" + s.name + ")" : s.name;
}

// The first index entry whose key or condition calls anything but fields, variables, literals,
// operators and pure functions, and why; -1 when none. Descriptors can come from shared files.
int refusedIndex(const TableDesc& d, std::string& why) {
  for (int k = 1; k <= d.indexCount(); ++k) {
    IndexSpec s = d.index(k);
    if (!rt::alltrim(s.key).empty() && !rt::macroCompiles(s.key, &why, rt::MacroMode::Restricted)) return k;
    if (s.condition.isString() && !rt::alltrim(s.condition.asString()).empty() &&
        !rt::macroCompiles(s.condition.asString(), &why, rt::MacroMode::Restricted))
      return k;
  }
  return -1;
}


}  // namespace

void INDJELZ(const Value& aDBase, int i, bool lNew) {
  VAB_PROC("INDJELZ");  // the progress window takes its index title from this caller
  TableDesc d(aDBase);
  int lang = ai::textLanguage();
  std::string text = lang == 1 ? "" : "Building index of ";
  text += d.title() + " (" + d.file() + ") " + (lang == 1 ? "állomány|" : "file|") + NEVELO(indexText(d.index(i - 3)));
  if (lang == 1) text += " indexállomány kialakítása";
  ai::callIfExists("MOZIZ", {Value("E"), Value(text), Value(), Value(), Value(), Value(!lNew)});
}

namespace access_internal {
void resetOpenState() {
  {
    std::lock_guard lk(runMutex);
    reindexRun = Value();
  }
  std::lock_guard lk(stampMutex);
  comparedStamps.clear();
}
}  // namespace access_internal

std::string INDFILEEXT(int area, const Value& aDBase) {
  auto& areas = table::workAreas();
  std::string ext = ".NTX";
  if (auto* wa = areas.area(area == 0 ? areas.current() : area)) ext = wa->indexExtension();
  if (TableDesc::isDescriptor(aDBase)) {
    Value e = TableDesc(aDBase).engine();
    if (e.isString() && rt::upper(e.asString()) == "DBFNTX") ext = ".NTX";
    if (e.isString() && rt::upper(e.asString()) == "FOXCDX") ext = ".CDX";
  }
  return ext;
}

bool INDFILEVAN(const std::string& nameNoExt, const Value& head, const std::string& ext) {
  Value e = ELEME(head, 4);
  std::string x = e.isString() ? "." + std::string(rt::right(e.asString(), 3)) : ext;
  return ai::fileExists(nameNoExt + x);
}

bool INDCDXVAN(const std::string& nameNoExt, const Value&) {
  auto* wa = table::workAreas().currentArea();
  return ai::fileExists(nameNoExt + (wa ? wa->indexExtension() : std::string(".CDX")));
}

bool VANINDFILE(const std::string& file) {
  std::string f = file;
  if (f.find('.') == std::string::npos) {
    auto* wa = table::workAreas().currentArea();
    f += wa ? wa->indexExtension() : std::string(".NTX");
  }
  return VANFILE(f);
}

bool VANMEGINDFILE(const Value& list, const Value& aDBase) {
  if (!list.isArray() || !TableDesc::isDescriptor(aDBase)) return false;
  const auto& items = list.asArray()->items;
  Value want(TableDesc(aDBase).file() + ".DBF");
  for (size_t i = 0; i < items.size(); ++i) {
    Value name = ELEME(items[i], 1);
    if (!name.isString() || !rt::valuesEqual(name, want, false)) continue;
    if (i + 1 >= items.size()) return false;
    const Value& next = items[i + 1];
    Value sel = ELEME(next, 7), count = ELEME(next, 6);
    return sel.logicalOr(false) && count.isString() && rt::val(count.asString()).value > 200;
  }
  return false;
}

bool DBOPEN(const Value& aTable, bool lExcl, Value* nArea) {
  VAB_PROC("DBOPEN");
  decideOpenLog();
  TableDesc d(aTable);
  if (openLogOn()) openLogAppend(TIMEROGZ(aTable, std::string("Open kezd ") + (lExcl ? "T" : "F")));
  bool adt = ai::logicalIfExists("ADSADT", {}, false) || d.engine().isObject();
  std::string ext = adt ? ".ADT" : ".DBF";
  Value paths = GETPATH();
  if (paths.isNil()) {
    PATHGEN();
    paths = GETPATH();
  }
  for (const auto& p : paths.asArray()->items) {
    std::string entry = p.stringOr("");
    if (ai::fileExists(entry + archiveDir() + d.file() + ext)) {
      AKTPATH(Value(entry));
      return DB_IO(aTable, lExcl ? DBIO_OPEN_EXCLUSIVE : DBIO_OPEN_SHARED, nullptr, nArea);
    }
  }
  if (rt::upperName(rt::procName(2)) != "TEMPDIRELL") DB_ERROR(aTable, DBIO_NOTFOUND);
  return false;
}

bool DBOPENIND(const Value& aDBase, const Value& nOrderV, const Value& lReindex) {
  VAB_PROC("DBOPENIND");
  TableDesc d(aDBase);
  auto& areas = table::workAreas();
  const int n = static_cast<int>(d.array().size());
  const int nOrder = nOrderV.isNumeric() ? static_cast<int>(nOrderV.asInt()) : 1;
  const bool entryLock = d.lockFlag();
  const std::string file = d.file();
  auto area = [&]() { return areas.area(areas.areaOf(d.alias())); };
  table::WorkArea* wa = area();
  if (!wa) return false;
  const bool compound = wa->engine() == table::Engine::FoxCdx;
  const bool server = ai::logicalIfExists("LADSDBE", {aDBase}, false);
  const std::string ext = INDFILEEXT(wa->number(), aDBase);

  if (n < 4 || ai::logicalIfExists("LODBCDBE", {aDBase}, false)) return true;
  // A key that would run anything is refused before any index is built or attached: the table
  // is closed again and the message names the index.
  std::string why;
  if (const int bad = refusedIndex(d, why); bad > 0) {
    DB_IO(aDBase, DBIO_CLOSE);
    const IndexSpec s = d.index(bad);
    const bool hu = ai::textLanguage() == 1;
    std::string msg = (hu ? "Nem használható index: " : "Index refused: ") + indexText(s) + "|" +
                      std::string(rt::left(s.key, 200)) + "|" + std::string(rt::left(why, 200)) + "|" + d.title() +
                      " (" + d.file() + ")";
    if (!rt::functionExists("RMESSAGEBOX"))
      rt::throwError(rt::makeError(rt::EG_CORRUPTION, "DBOPENIND", msg, {aDBase}, "DBCMD"));
    rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(msg)});
    return false;
  }
  if (openLogOn()) openLogAppend(TIMEROGZ(aDBase, "Index open kezd "));
  const bool notice = BDBF(aDBase);
  if (notice) ROPENJELZ(aDBase);
  struct NoticeCloser {
    bool on;
    ~NoticeCloser() {
      if (!on) return;
      try {
        ai::callIfExists("ABLAKZAR");
      } catch (...) {
        // A window that will not close must not turn into a second fault while one unwinds.
      }
    }
  } closer{notice};

  bool shared = !wa->file().exclusive() && !wa->file().fileLocked() && !entryLock;

  // Reindex run: the caller of DBSELECT is REIND.
  bool runFirst = true, runLast = true, inRun = false;
  if (!rt::isEmpty(lReindex) && rt::upperName(rt::procName(2)) == "REIND") {
    inRun = true;
    {
      std::lock_guard lk(runMutex);
      runFirst = reindexRun.isNil();
      if (runFirst) reindexRun = Value(true);
    }
    Value list;
    rt::findVar("aDbfList", list);
    runLast = !VANMEGINDFILE(list, aDBase);
  }
  const bool big = wa->lastRec() > 200;

  // This window's own directory; the main thread's stays as it is.
  std::string indDir = AKTPATH();
  indDir += archiveDir();
  // The index files of the entries, as they are attached.
  auto indexFiles = [&] {
    std::vector<std::string> files;
    if (compound) files.push_back(existingOr(indDir + file, ext));
    else
      for (int k = 1; k <= d.indexCount(); ++k) files.push_back(existingOr(indDir + d.index(k).name, ext));
    return files;
  };
  // A server's orders have no file stamps to tell they are unchanged: their keys are compared
  // at the first open of the run.
  const bool onServerDb = onServer(realPath(indDir + file + ".DBF"));
  const bool compare = !d.verified() || (!server && !onServerDb && !unchangedSinceCompared(indexFiles()));

  bool reopened = false, progressOpen = false, rebuiltAny = false;
  bool cdxVerdict = true;
  // Whether the index of entry i exists with the entry's key (the compound file's verdict
  // is decided at the first spec and holds for all).
  auto judge = [&](int i) {
    IndexSpec spec = d.index(i - 3);
    const std::string indexName = indDir + (compound ? file : spec.name);
    if (!compound) {
      return INDFILEVAN(indexName, d.array().at(1), ext) &&
             (!compare || server ||
              ntxMatches(spec, *wa, existingOr(indexName, ext)));
    }
    if (i == 4) {
      cdxVerdict = INDCDXVAN(indexName, d.array().at(1)) &&
                   (!compare || server || cdxKeysMatch(aDBase, existingOr(indexName, ext)));
    }
    return cdxVerdict;
  };
  bool attachOnly = false;
  for (int i = 4; i <= n && !attachOnly; ++i) {
    const int k = i - 3;
    if (i == 4 && (compound || server)) {
      for (int j = 1; j <= d.indexCount(); ++j) {
        std::string key = d.index(j).key;
        std::string up = rt::upper(key);
        if (up.find("HUPPER") != std::string::npos) {
          for (size_t p = 0; (p = up.find("HUPPER", p)) != std::string::npos;) up.replace(p, 6, "UPPER");
          d.setIndexKey(j, up);
        }
      }
    }
    IndexSpec spec = d.index(k);
    const std::string indexName = indDir + (compound ? file : spec.name);
    const bool rebuildAll = !rt::isEmpty(lReindex);
    bool good;
    if (rebuildAll) {
      good = false;
      if (compound && i == 4) cdxVerdict = false;
    } else {
      good = judge(i);
    }
    if (good) {
      if (openLogOn() && compare) openLogAppend(TIMEROGZ(Value("        "), spec.name));
      continue;
    }
    // Rebuild. Another station that opened the table at the same moment may have found the same
    // index missing: the one that gets the table alone first builds it, and the other, once it
    // has the table (or has given up waiting for it), judges the index again instead of building
    // it a second time.
    if (shared && !reopened) {
      DB_IO(aDBase, DBIO_CLOSE);
      if (!DBOPEN(aDBase, true)) {
        // Not alone (the user gave up the retries): a good index built meanwhile is attached;
        // otherwise the open fails, as the user was told, and the table stays closed.
        if (rebuildAll || !DBOPEN(aDBase, false)) return false;
        wa = area();
        bool allGood = true;
        for (int j = 4; j <= n && allGood; ++j) allGood = judge(j);
        if (!allGood) {
          DB_IO(aDBase, DBIO_CLOSE);
          return false;
        }
        attachOnly = true;
        continue;
      }
      reopened = true;
      wa = area();
      if (!rebuildAll && judge(i)) {
        if (openLogOn() && compare) openLogAppend(TIMEROGZ(Value("        "), spec.name));
        continue;
      }
    }
    // A compound file is deleted only once this station has the table alone.
    if (compound && i == 4) {
      std::error_code ec;
      std::string old = foundFile(indexName, ext);
      if (!old.empty() && onServer(old)) wa->file().removeIndexFile(old);
      else if (!old.empty()) std::filesystem::remove(old, ec);
    }
    if (big) {
      INDJELZ(aDBase, i, !rebuiltAny && runFirst);
      progressOpen = true;
    }
    rebuiltAny = true;
    table::WorkArea::IndexCreate ic;
    ic.bagPath = existingOr(indexName, ext);
    if (compound) ic.tag = spec.name;
    ic.keyText = spec.key;
    if (spec.condition.isString()) ic.forText = spec.condition.asString();
    ic.unique = spec.unique;
    if (big && rt::findFunction("MOZIZ")) {
      ic.progress.every = 1;
      ic.progress.callback = [](uint64_t done) { rt::callFunction("MOZIZ", {Value(static_cast<double>(done), 0)}); };
    }
    // The build sets its own condition: a pending one of the task must not carry over.
    areas.condForText.clear();
    areas.condFor.reset();
    wa->createIndex(ic);
    wa->clearIndexes();
    if (big) {
      bool keep = i < n || (inRun && !runLast);
      ai::callIfExists("MOZIZ", {Value("U"), Value(keep)});
      progressOpen = keep;
    }
    if (openLogOn()) openLogAppend(TIMEROGZ(Value("        "), spec.name));
  }
  if (reopened) {
    DB_IO(aDBase, DBIO_CLOSE);
    if (!DBOPEN(aDBase, false)) return false;
    wa = area();
  }
  if (runLast) {
    std::lock_guard lk(runMutex);
    reindexRun = Value();
  }
  if (runLast && progressOpen) ai::callIfExists("MOZIZ", {Value("U")});

  // Attach.
  if (compound) {
    wa->addIndexFile(existingOr(indDir + file, ext));
    if (openLogOn()) openLogAppend(TIMEROGZ(Value("        "), "Ordlistadd"));
  } else {
    std::string failed;
    for (int k = 1; k <= d.indexCount(); ++k) {
      std::string name = indDir + d.index(k).name;
      std::string path = existingOr(name, ext);
      bool added = false;
      for (int tries = 0; tries < 4 && !added; ++tries) {
        if (tries > 0) ai::retryWait(100);
        try {
          wa->addIndexFile(path);
          added = true;
        } catch (const rt::RuntimeError&) {
        }
      }
      if (!added) failed += path + "\r\n";
    }
    if (!failed.empty()) {
      std::string msg = failed + "indexe hibás a " + d.title() + " állománynak!|Azonnal indexelje újra!";
      // Never silent: without the message box the fault goes to the error handler.
      if (!rt::functionExists("RMESSAGEBOX"))
        rt::throwError(rt::makeError(rt::EG_CORRUPTION, "DBOPENIND", msg, {aDBase}, "DBCMD"));
      rt::callFunction("RMESSAGEBOX", {Value(), Value(), Value(msg)});
      // Without all of its orders the table is not worked on: what is written meanwhile would
      // be missing from the index for every station, and a seek on it would miss.
      // The next open compares the stored keys again, so a damaged file is rebuilt there.
      if (d.verified() && d.head().size() > 4) d.head().items.resize(4);
      DB_IO(aDBase, DBIO_CLOSE);
      return false;
    }
  }
  if (nOrder >= 0 && nOrder <= wa->orderCount()) wa->setOrder(nOrder);
  if (compare) {
    d.markVerified();
    rememberCompared(indexFiles());
  }
  if (!entryLock && d.lockFlag()) DB_IO(aDBase, DBIO_UNLOCK);
  if (openLogOn()) openLogAppend(TIMEROGZ(aDBase, "Index open vege", Value(true)) + "\r\n");
  return true;
}

namespace access_detail {
void resetForTests() {
  resetPathsForTests();
  access_internal::resetOpenState();
  opentime_detail::resetForTests();
}
}  // namespace access_detail

VAB_REGISTER(db_open_index) {
  using rt::Args;
  rt::registerFunction("DBOPEN", [](Args a) {
    Value area;
    bool ok = DBOPEN(a[1], !rt::isEmpty(a[2]), &area);
    if (a.count() >= 3) a.ref(3) = area;
    return Value(ok);
  }, 1, 3);
  rt::registerFunction("DBOPENIND", [](Args a) { return Value(DBOPENIND(a[1], a[2], a[3])); }, 1, 3);
  rt::registerFunction("INDFILEEXT", [](Args a) { return Value(INDFILEEXT(static_cast<int>(a[1].numberOr(0)), a[2])); }, 0, 2);
  rt::registerFunction("INDFILEVAN", [](Args a) { return Value(INDFILEVAN(a[1].stringOr(""), a[2], a[3].stringOr(""))); }, 3, 3);
  rt::registerFunction("INDCDXVAN", [](Args a) { return Value(INDCDXVAN(a[1].stringOr(""), a[2])); }, 1, 2);
  rt::registerFunction("VANINDFILE", [](Args a) { return Value(VANINDFILE(a[1].stringOr(""))); }, 1, 1);
  rt::registerFunction("INDJELZ", [](Args a) {
    INDJELZ(a[1], static_cast<int>(a[2].numberOr(4)), !rt::isEmpty(a[3]));
    return Value();
  }, 3, 3);
  rt::registerFunction("VANMEGINDFILE", [](Args a) { return Value(VANMEGINDFILE(a[1], a[2])); }, 2, 2);
}

}  // namespace vab
