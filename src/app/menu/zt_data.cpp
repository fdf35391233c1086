// The base module's data jobs: backup of the data directory into one archive and its restore
// (MentTolt_), and the year archive (DBFArch, DBArch_), which copies the data directory's files
// into the archived-year folder and never moves them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <system_error>

#include "app/menu/lib_dialogs.h"
#include "app/menu/menurights.h"
#include "app/menu/zt_modules.h"
#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::zt {

namespace fs = std::filesystem;
using rt::Value;

namespace {

using vab::say;

using vab::askYes;

// The files of the data directory itself (its folders, the backups and archived years among
// them, are not part of it).
std::vector<fs::path> dataFiles(const std::string& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && !e.is_symlink(ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// A name an archive may bring into the data directory: a plain file name.
bool plainName(std::string_view n) {
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string_view::npos &&
         n.find('\\') == std::string_view::npos && n.find(':') == std::string_view::npos && n.front() != '.';
}

std::string stamp() {
  const rt::Date d = rt::clock::today();
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return d.dtos() + "_" + t;
}

std::string zipError(zip_t* z) { return z ? zip_strerror(z) : std::string("zip"); }

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

bool isTableFile(const std::string& name) { return rt::upper(fs::path(name).extension().string()) == ".DBF"; }

// Creates a new file with a name of its own beginning with `prefix` in the folder `dirfd`
// refers to: never through a link, never over a file that is there. The descriptor, -1 on
// failure (errno kept).
int createUnique(int dirfd, const std::string& prefix, std::string& name) {
  static std::mt19937_64 gen{std::random_device{}()};
  for (int i = 0; i < 100; ++i) {
    char tail[20];
    std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(gen()));
    name = prefix + tail;
    const int fd = ::openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies the file `from` (a link is not followed) into a new file made in the folder `dirfd`
// refers to, under a name of its own beginning with `prefix`; its name goes to `made`.
// Empty, or what failed.
std::string copyToNew(const fs::path& from, int dirfd, const std::string& prefix, std::string& made) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return from.filename().string() + ": " + errnoText(errno);
  const int out = createUnique(dirfd, prefix, made);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    made.clear();
    return from.filename().string() + ": " + errnoText(e);
  }
  std::vector<char> buf(1 << 16);
  std::string why;
  for (;;) {
    const ssize_t got = ::read(in, buf.data(), buf.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) why = errnoText(errno);
    else if (got > 0 && !writeAll(out, buf.data(), static_cast<size_t>(got))) why = errnoText(errno);
    if (got <= 0 || !why.empty()) break;
  }
  if (why.empty() && ::fsync(out) != 0) why = errnoText(errno);
  ::close(in);
  if (::close(out) != 0 && why.empty()) why = errnoText(errno);
  return why.empty() ? why : from.filename().string() + ": " + why;
}

// A table's header against its file: every record the header counts must be in the file (a
// copy taken while a writer appends has a count that runs ahead of its records). Empty, or
// the fault.
std::string tableFault(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[12] = {};
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (!in.read(reinterpret_cast<char*>(h), sizeof h) || ec || size < 32)
    return txt("a tábla fejléce csonka", "der Tabellenkopf ist unvollständig", "the table header is cut short");
  const uint64_t count = h[4] | h[5] << 8 | h[6] << 16 | uint64_t(h[7]) << 24;
  const uint64_t headerLen = h[8] | h[9] << 8, recordLen = h[10] | h[11] << 8;
  if (headerLen < 33 || recordLen < 1 || size < headerLen)
    return txt("a tábla fejléce hibás", "der Tabellenkopf ist fehlerhaft", "the table header is damaged");
  const uint64_t held = (size - headerLen) / recordLen;
  if (held < count)
    return txt("a fejléc szerint " + std::to_string(count) + " rekord, a fájlban " + std::to_string(held),
               "laut Kopf " + std::to_string(count) + " Sätze, in der Datei " + std::to_string(held),
               "the header counts " + std::to_string(count) + " records, the file holds " + std::to_string(held));
  return {};
}

// The tables of the data directory that a job holds in the calling task while it works on their
// files; closed when the job ends, the task's current area kept.
class TableHolds {
 public:
  TableHolds() : back_(table::workAreas().current()) {}
  ~TableHolds() { release(); }
  TableHolds(const TableHolds&) = delete;
  TableHolds& operator=(const TableHolds&) = delete;

  // Opens the table exclusively, or shared under a file lock, with the access layer's tries.
  // A file that no station can open as a table (its header is damaged) needs no hold. Empty,
  // or why the table cannot be had.
  std::string take(const fs::path& file, bool exclusive) {
    static int serial = 0;
    const std::string name = file.filename().string();
    const std::string inUse = name + ": " +
                              txt("használatban van (másik munkaállomáson vagy ablakban)", "wird benutzt (an einem anderen Arbeitsplatz oder Fenster)",
                                  "is in use (at another workstation or in another window)");
    // Under the table's own name, so the access layer's box names it, unless this task has
    // that alias open already.
    std::string alias = rt::upper(file.stem().string());
    if (table::workAreas().areaOf(alias) != 0) alias = "ZTHOLD" + std::to_string(++serial);
    int area = 0;
    try {
      area = openTableFile(file.string(), alias, exclusive);
    } catch (const rt::RuntimeError& e) {
      if (e.info().genCode == rt::EG_CORRUPTION) return {};
      return name + ": " + e.info().description;
    }
    if (area == 0) return inUse;
    areas_.push_back(area);
    if (!exclusive && !DB_IO(Value(area), DBIO_FLOCK)) return inUse;
    return {};
  }
  void release() {
    auto& areas = table::workAreas();
    for (int n : areas_) {
      try {
        areas.close(n);
      } catch (const rt::RuntimeError&) {
        // Nothing was written through these areas: a close that fails loses nothing.
      }
    }
    areas_.clear();
    areas.select(back_);
  }

 private:
  int back_;
  std::vector<int> areas_;
};

// A folder opened for the *at calls, closed at the end of the scope.
struct DirFd {
  int fd = -1;
  explicit DirFd(const fs::path& p, bool noFollow = false)
      : fd(::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0))) {}
  ~DirFd() {
    if (fd >= 0) ::close(fd);
  }
  DirFd(const DirFd&) = delete;
  DirFd& operator=(const DirFd&) = delete;
};

// The files of the catalogue's tables (table, memo, index files), upper case: what a restore
// sets aside when the backup does not hold them.
const std::set<std::string>& catalogueFiles() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    const db::Catalogue& c = db::Catalogue::builtin();
    for (const auto* list : {&c.tables(), &c.variants()}) {
      for (const db::CatalogueTable& t : *list) {
        const std::string f = rt::upper(t.file);
        for (const char* ext : {".DBF", ".DBT", ".FPT", ".CDX"}) out.insert(f + ext);
        for (const db::CatalogueIndex& i : t.indexes) out.insert(rt::upper(i.name) + ".NTX");
      }
    }
    return out;
  }();
  return names;
}

void backupJob() {
  if (!fullRightsOrSay()) return;
  const std::string dir = rt::taskDataDir();
  const std::string folder = backupFolder(dir);
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string target = (fs::path(folder) / ("VAB_" + stamp() + ".ZIP")).string();
  for (int i = 2; fs::exists(target, ec); ++i)
    target = (fs::path(folder) / ("VAB_" + stamp() + "_" + std::to_string(i) + ".ZIP")).string();
  const std::string made = backupDataDir(dir, target);
  if (!made.empty()) say(txt("Az adatmentés elkészült:", "Die Datensicherung ist fertig:", "The backup is done:") + "|" + made);
}

void restoreJob() {
  if (!fullRightsOrSay()) return;
  const std::string dir = rt::taskDataDir();
  const auto backups = backupsOf(dir);
  if (backups.empty()) {
    say(txt("Nincs adatmentés a " + backupFolder(dir) + " mappában !", "Keine Datensicherung in " + backupFolder(dir) + " !",
            "No backup in " + backupFolder(dir) + " !"));
    return;
  }
  std::vector<std::string> names;
  for (const auto& b : backups) names.push_back(fs::path(b).filename().string());
  const int chosen = libdlg::choiceBox(txt("Adatmentés visszatöltése", "Datensicherung zurückladen", "Restore a backup"), names);
  if (chosen <= 0) return;
  if (!askYes(txt("A visszatöltés felülírja az adatállomány fájljait !|Folytatja ?",
               "Das Zurückladen überschreibt die Dateien der Daten !|Weiter ?",
               "Restoring overwrites the files of the data !|Go on ?")))
    return;
  // This thread's tables go first: their files are replaced.
  table::workAreas().closeAll();
  std::string aside;
  if (restoreDataDir(backups[static_cast<size_t>(chosen - 1)], dir, &aside))
    say(txt("Az adatmentés visszatöltése befejeződött.", "Die Datensicherung ist zurückgeladen.", "The backup has been restored.") +
        (aside.empty() ? std::string()
                       : "|" + txt("A mentésben nem szereplő fájlok helye:", "Die Dateien, die nicht in der Sicherung sind, liegen in:",
                                   "The files the backup does not hold are in:") +
                             "|" + aside));
}

// DBFArch / DBArch_ (year, overwrite): no year asks it (the year before this one first); an
// archive already there is overwritten only when the second argument is true or the user
// agrees.
void archiveJob(const Value& yearArg, const Value& overwriteArg) {
  if (!fullRightsOrSay()) return;
  int year = yearArg.isNumeric() ? static_cast<int>(yearArg.asInt()) : 0;
  const int thisYear = rt::clock::today().year();
  if (year <= 0) {
    std::vector<std::string> years;
    for (int y = thisYear - 1; y >= thisYear - 10; --y) years.push_back(std::to_string(y));
    const int chosen = libdlg::choiceBox(txt("Év archiválása", "Jahr archivieren", "Archive a year"), years);
    if (chosen <= 0) return;
    year = thisYear - chosen;
  }
  const std::string dir = rt::taskDataDir();
  bool overwrite = overwriteArg.isLogical() && overwriteArg.asLogical();
  const fs::path folder = fs::path(dir) / ("A" + std::to_string(year));
  std::error_code ec;
  // A folder there that is a link is refused by the archive itself, never asked about.
  if (!overwrite && fs::is_directory(fs::symlink_status(folder, ec)) && !dataFiles(folder.string()).empty()) {
    if (!askYes(txt("A " + std::to_string(year) + ". év archívuma már létezik.|Felülírja ?",
                 "Das Archiv des Jahres " + std::to_string(year) + " existiert bereits.|Überschreiben ?",
                 "The archive of " + std::to_string(year) + " already exists.|Overwrite ?")))
      return;
    overwrite = true;
  }
  // This thread's tables are closed: they are held exclusively while they are copied.
  table::workAreas().closeAll();
  const std::string made = archiveYear(dir, year, overwrite);
  if (!made.empty()) say(txt("Az archiválás elkészült:", "Die Archivierung ist fertig:", "The archive is done:") + "|" + made);
}

}  // namespace

std::string backupFolder(const std::string& dataDir) { return (fs::path(dataDir) / "MENTES").string(); }

std::vector<std::string> backupsOf(const std::string& dataDir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(backupFolder(dataDir), ec)) {
    const std::string ext = rt::upper(e.path().extension().string());
    if (e.is_regular_file(ec) && ext == ".ZIP") out.push_back(e.path().string());
  }
  std::sort(out.rbegin(), out.rend());
  return out;
}

std::string backupDataDir(const std::string& dataDir, const std::string& archive) {
  const std::string part = archive + ".part";
  zip_t* z = nullptr;
  TableHolds holds;
  // The files are copied into a private folder beside the archive while every table is held,
  // and archived from there once the tables are free again.
  std::string snap = (fs::path(archive).parent_path() / ".mentes-XXXXXX").string();
  const bool haveSnap = ::mkdtemp(snap.data()) != nullptr;
  auto cleanUp = [&] {
    std::error_code ec;
    if (haveSnap) fs::remove_all(snap, ec);
  };
  auto fail = [&](const std::string& why) {
    if (z) zip_discard(z);
    holds.release();
    std::error_code ec;
    fs::remove(part, ec);
    cleanUp();
    say(txt("Az adatmentés nem sikerült !", "Die Datensicherung ist misslungen !", "The backup failed !") + "|" + why);
    return std::string();
  };
  if (!haveSnap) return fail(snap + ": " + errnoText(errno));
  const std::vector<fs::path> files = dataFiles(dataDir);
  for (const fs::path& f : files)
    if (isTableFile(f.filename().string()))
      if (std::string why = holds.take(f, false); !why.empty()) return fail(why);
  std::vector<std::pair<std::string, fs::path>> copies;  // name in the archive, copy
  {
    DirFd sd(snap, true);
    if (sd.fd < 0) return fail(snap + ": " + errnoText(errno));
    for (const fs::path& f : files) {
      std::string made;
      if (std::string why = copyToNew(f, sd.fd, "f", made); !why.empty()) return fail(why);
      copies.emplace_back(f.filename().string(), fs::path(snap) / made);
    }
  }
  holds.release();
  for (const auto& [name, copy] : copies)
    if (isTableFile(name))
      if (std::string why = tableFault(copy); !why.empty()) return fail(name + ": " + why);
  int err = 0;
  if (rt::isLinkAt(part)) return fail(rt::linkRefusedText(part));
  z = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return fail(part);
  for (const auto& [name, copy] : copies) {
    zip_source_t* src = zip_source_file(z, copy.c_str(), 0, -1);
    if (!src) return fail(name + ": " + zipError(z));
    if (zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      return fail(name + ": " + zipError(z));
    }
  }
  if (zip_close(z) != 0) return fail(zipError(z));
  z = nullptr;
  cleanUp();
  std::error_code ec;
  fs::rename(part, archive, ec);
  if (ec) return fail(archive + ": " + ec.message());
  return archive;
}

bool restoreDataDir(const std::string& archive, const std::string& dataDir, std::string* setAside) {
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  TableHolds holds;
  std::unique_ptr<DirFd> dir;
  struct Swap {
    std::string name;  // the file in the data directory
    std::string tmp;   // the new file until it is put in place; the new file again after a way back
    std::string old;   // the name the replaced file is kept under until the end
    bool oldMoved = false;  // the replaced file is under `old`
    bool placed = false;    // the new file is in place
  };
  std::vector<Swap> swaps;
  std::string aside;                // the folder of the files the backup does not hold
  std::vector<std::string> moved;   // files already moved there
  auto fail = [&](const std::string& why) {
    if (z) zip_discard(z);
    z = nullptr;
    if (dir) {
      const int d = dir->fd;
      // The way back, in reverse order: the directory is as it was before.
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) ::renameat(d, (aside + "/" + *it).c_str(), d, it->c_str());
      for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) {
        if (it->placed) ::renameat(d, it->name.c_str(), d, it->tmp.c_str());
        if (it->oldMoved) ::renameat(d, it->old.c_str(), d, it->name.c_str());
      }
      for (const Swap& s : swaps) {
        ::unlinkat(d, s.tmp.c_str(), 0);
        if (!s.old.empty() && !s.oldMoved) ::unlinkat(d, s.old.c_str(), 0);  // the reserved name, still empty
      }
      if (!aside.empty()) ::unlinkat(d, aside.c_str(), AT_REMOVEDIR);
    }
    holds.release();
    say(txt("Az adatmentés visszatöltése nem sikerült !", "Das Zurückladen ist misslungen !", "The restore failed !") + "|" + why);
    return false;
  };
  if (!z) return fail(archive);
  const zip_int64_t n = zip_get_num_entries(z, 0);
  // Every name is checked before anything is written: plain file names, each once (names
  // match whatever their case, as the tables are found).
  std::set<std::string> upperNames, names;
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    if (!name || !plainName(name)) return fail(std::string(name ? name : "?") + ": " + txt("nem adatfájl", "keine Datendatei", "not a data file"));
    if (!upperNames.insert(rt::upper(name)).second)
      return fail(std::string(name) + ": " + txt("kétszer szerepel a mentésben", "zweimal in der Sicherung", "twice in the backup"));
    names.insert(name);
  }
  dir = std::make_unique<DirFd>(dataDir);
  const int d = dir->fd;
  if (d < 0) return fail(dataDir + ": " + errnoText(errno));
  // Only regular files are replaced: never a folder (the backups', an archived year's) or a link.
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(d, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
      return fail(name + ": " + txt("nem fájl az adatkönyvtárban", "keine Datei im Datenverzeichnis", "not a file in the data directory"));
  }
  // The files the backup does not hold go aside, so the directory is the backed-up state: the
  // catalogue's tables and indexes, and a file that differs from one of the backup only in case.
  std::vector<std::string> leftovers;
  std::vector<fs::path> held;
  for (const fs::path& f : dataFiles(dataDir)) {
    const std::string name = f.filename().string(), up = rt::upper(name);
    const bool replaced = names.count(name) > 0;
    const bool left = !replaced && (upperNames.count(up) > 0 || catalogueFiles().count(up) > 0);
    if (left) leftovers.push_back(name);
    if ((replaced || left) && isTableFile(name)) held.push_back(f);
  }
  // Nothing is replaced while another station or window has one of these tables open.
  for (const fs::path& f : held)
    if (std::string why = holds.take(f, true); !why.empty()) return fail(why);
  // Everything is extracted first.
  for (zip_int64_t i = 0; i < n; ++i) {
    Swap s;
    s.name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    const int out = createUnique(d, ".restore-", s.tmp);
    if (out < 0) return fail(s.name + ": " + errnoText(errno));
    swaps.push_back(s);
    zip_file_t* zf = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    bool ok = zf != nullptr;
    std::vector<char> buf(1 << 16);
    zip_int64_t got = 0;
    while (ok && (got = zip_fread(zf, buf.data(), buf.size())) > 0) ok = writeAll(out, buf.data(), static_cast<size_t>(got));
    ok = ok && got == 0 && ::fsync(out) == 0;
    if (zf) zip_fclose(zf);
    if (::close(out) != 0) ok = false;
    if (!ok) return fail(s.name + ": " + zipError(z));
  }
  zip_discard(z);
  z = nullptr;
  if (!leftovers.empty()) {
    for (int i = 1;; ++i) {
      aside = "FELRETETT_" + stamp() + (i > 1 ? "_" + std::to_string(i) : "");
      if (::mkdirat(d, aside.c_str(), 0777) == 0) break;
      const int e = errno;
      if (e != EEXIST || i >= 100) {
        const std::string name = aside;
        aside.clear();
        return fail(name + ": " + errnoText(e));
      }
    }
  }
  // Then swapped in; the replaced files stay until every new one is in place.
  for (Swap& s : swaps) {
    struct stat st;
    if (::fstatat(d, s.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(st.st_mode))
        return fail(s.name + ": " + txt("nem fájl az adatkönyvtárban", "keine Datei im Datenverzeichnis", "not a file in the data directory"));
      const int keep = createUnique(d, ".restore-old-", s.old);
      if (keep < 0) {
        s.old.clear();
        return fail(s.name + ": " + errnoText(errno));
      }
      ::close(keep);
      if (::renameat(d, s.name.c_str(), d, s.old.c_str()) != 0) return fail(s.name + ": " + errnoText(errno));
      s.oldMoved = true;
    }
    if (::renameat(d, s.tmp.c_str(), d, s.name.c_str()) != 0) return fail(s.name + ": " + errnoText(errno));
    s.placed = true;
  }
  for (const std::string& name : leftovers) {
    if (::renameat(d, name.c_str(), d, (aside + "/" + name).c_str()) != 0) return fail(name + ": " + errnoText(errno));
    moved.push_back(name);
  }
  holds.release();
  for (const Swap& s : swaps)
    if (s.oldMoved) ::unlinkat(d, s.old.c_str(), 0);
  if (setAside) *setAside = aside.empty() ? std::string() : (fs::path(dataDir) / aside).string();
  return true;
}

// What keeps an archive folder from being written: a link, or not a folder. Empty when none.
std::string archiveFolderFault(const fs::path& folder) {
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
  return folder.string() + ": " + txt("nem mappa (hivatkozás vagy fájl)", "kein Ordner (Verknüpfung oder Datei)", "not a folder (a link or a file)");
}

std::string archiveYear(const std::string& dataDir, int year, bool overwrite) {
  const fs::path folder = fs::path(dataDir) / ("A" + std::to_string(year));
  TableHolds holds;
  auto fail = [&](const std::string& why) {
    holds.release();
    say(txt("Az archiválás nem sikerült:", "Die Archivierung ist misslungen:", "The archive failed:") + "|" + why);
    return std::string();
  };
  if (std::string why = archiveFolderFault(folder); !why.empty()) return fail(why);
  const std::vector<fs::path> files = dataFiles(dataDir);
  // Nothing is copied while another station or window has a table open.
  for (const fs::path& f : files)
    if (isTableFile(f.filename().string()))
      if (std::string why = holds.take(f, true); !why.empty()) return fail(why);
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    holds.release();
    say(txt("Az archív mappa nem hozható létre:", "Der Archivordner kann nicht erstellt werden:", "The archive folder cannot be made:") +
        "|" + folder.string());
    return {};
  }
  // Everything below goes through this handle: a folder swapped for a link meanwhile is not
  // followed.
  DirFd dir(folder, true);
  if (dir.fd < 0) return fail(folder.string() + ": " + errnoText(errno));
  // Only regular files of the folder are ever replaced; anything else there stops the archive
  // before a file is copied.
  auto notAFile = [&](const std::string& name) {
    struct stat st;
    return ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
  };
  for (const fs::path& f : files)
    if (notAFile(f.filename().string()))
      return fail((folder / f.filename()).string() + ": " + txt("nem fájl", "keine Datei", "not a file"));
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    if (notAFile(name)) return fail((folder / name).string() + ": " + txt("nem fájl", "keine Datei", "not a file"));
    struct stat st;
    if (!overwrite && ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    // A new file under a name of its own, then renamed over the old: nothing is written
    // through a link or into a file that others share.
    std::string made;
    if (std::string why = copyToNew(f, dir.fd, ".archiv-", made); !why.empty()) {
      if (!made.empty()) ::unlinkat(dir.fd, made.c_str(), 0);
      return fail(why);
    }
    if (::renameat(dir.fd, made.c_str(), dir.fd, name.c_str()) != 0) {
      const int e = errno;
      ::unlinkat(dir.fd, made.c_str(), 0);
      return fail(f.string() + ": " + errnoText(e));
    }
  }
  return folder.string();
}

void addDataEntries(std::map<std::string, rt::NativeFn>& entries) {
  // MentTolt_ (2): restore; any other argument: backup.
  entries["MentTolt_"] = [](rt::Args a) {
    if (a[1].isNumeric() && a[1].asInt() == 2) restoreJob();
    else backupJob();
    return Value();
  };
  entries["DBFArch"] = [](rt::Args a) { archiveJob(a[1], a[2]); return Value(); };
  entries["DBArch_"] = [](rt::Args a) { archiveJob(a[1], a[2]); return Value(); };
}

}  // namespace vab::zt
