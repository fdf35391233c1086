// The base module's data jobs: backup of the data directory into one archive and its restore
// (MentTolt_), and the year archive (DBFArch, DBArch_), which copies the data directory's files
// into the archived-year folder and never moves them.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/menu/lib_dialogs.h"
#include "app/menu/menurights.h"
#include "app/menu/zt_modules.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "ui/texts/lang.h"
#include "util/byname.h"

namespace vab::zt {

namespace fs = std::filesystem;
using rt::Value;

namespace {

void say(const std::string& text) { util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text)}); }

bool ask(const std::string& text) {
  return rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(text), Value(""), Value("IN")}).stringOr("N")) == "I";
}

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
  if (!ask(txt("A visszatöltés felülírja az adatállomány fájljait !|Folytatja ?",
               "Das Zurückladen überschreibt die Dateien der Daten !|Weiter ?",
               "Restoring overwrites the files of the data !|Go on ?")))
    return;
  // This thread's tables go first: their files are replaced.
  table::workAreas().closeAll();
  if (restoreDataDir(backups[static_cast<size_t>(chosen - 1)], dir))
    say(txt("Az adatmentés visszatöltése befejeződött.", "Die Datensicherung ist zurückgeladen.", "The backup has been restored."));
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
  if (!overwrite && fs::exists(folder, ec) && !dataFiles(folder.string()).empty()) {
    if (!ask(txt("A " + std::to_string(year) + ". év archívuma már létezik.|Felülírja ?",
                 "Das Archiv des Jahres " + std::to_string(year) + " existiert bereits.|Überschreiben ?",
                 "The archive of " + std::to_string(year) + " already exists.|Overwrite ?")))
      return;
    overwrite = true;
  }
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
  int err = 0;
  zip_t* z = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  auto fail = [&](const std::string& why) {
    if (z) zip_discard(z);
    std::error_code ec;
    fs::remove(part, ec);
    say(txt("Az adatmentés nem sikerült !", "Die Datensicherung ist misslungen !", "The backup failed !") + "|" + why);
    return std::string();
  };
  if (!z) return fail(part);
  for (const fs::path& f : dataFiles(dataDir)) {
    zip_source_t* src = zip_source_file(z, f.c_str(), 0, -1);
    if (!src) return fail(f.string() + ": " + zipError(z));
    if (zip_file_add(z, f.filename().c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      return fail(f.string() + ": " + zipError(z));
    }
  }
  if (zip_close(z) != 0) return fail(zipError(z));
  z = nullptr;
  std::error_code ec;
  fs::rename(part, archive, ec);
  if (ec) return fail(archive + ": " + ec.message());
  return archive;
}

bool restoreDataDir(const std::string& archive, const std::string& dataDir) {
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
  std::vector<std::pair<fs::path, fs::path>> written;  // temporary file, final name
  auto fail = [&](const std::string& why) {
    if (z) zip_discard(z);
    std::error_code ec;
    for (auto& w : written) fs::remove(w.first, ec);
    say(txt("Az adatmentés visszatöltése nem sikerült !", "Das Zurückladen ist misslungen !", "The restore failed !") + "|" + why);
    return false;
  };
  if (!z) return fail(archive);
  const zip_int64_t n = zip_get_num_entries(z, 0);
  // Every name is checked before anything is written.
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    if (!name || !plainName(name)) return fail(std::string(name ? name : "?") + ": " + txt("nem adatfájl", "keine Datendatei", "not a data file"));
  }
  for (zip_int64_t i = 0; i < n; ++i) {
    const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    const fs::path final = fs::path(dataDir) / name;
    const fs::path tmp = fs::path(dataDir) / (".restore-" + name);
    zip_file_t* zf = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!zf) return fail(name + ": " + zipError(z));
    written.emplace_back(tmp, final);
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    char buf[65536];
    zip_int64_t got;
    while ((got = zip_fread(zf, buf, sizeof buf)) > 0) out.write(buf, got);
    zip_fclose(zf);
    out.close();
    if (got < 0 || !out) return fail(name);
  }
  zip_discard(z);
  z = nullptr;
  // Each file is replaced whole, never left half-written.
  for (auto& [tmp, final] : written) {
    std::error_code ec;
    fs::rename(tmp, final, ec);
    if (ec) return fail(final.string() + ": " + ec.message());
  }
  return true;
}

std::string archiveYear(const std::string& dataDir, int year, bool overwrite) {
  const fs::path folder = fs::path(dataDir) / ("A" + std::to_string(year));
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    say(txt("Az archív mappa nem hozható létre:", "Der Archivordner kann nicht erstellt werden:", "The archive folder cannot be made:") +
        "|" + folder.string());
    return {};
  }
  for (const fs::path& f : dataFiles(dataDir)) {
    fs::copy_file(f, folder / f.filename(), overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing, ec);
    if (ec) {
      say(txt("Az archiválás nem sikerült:", "Die Archivierung ist misslungen:", "The archive failed:") + "|" + f.string() + ": " +
          ec.message());
      return {};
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
