#include "db/dict/create.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/rt/codepage.h"
#include "platform/rt/dates.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"

namespace vab::db {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(const std::string& what) { throw DataDirError(DataDirError::Kind::Refused, what); }
[[noreturn]] void fail(const std::string& what) { throw DataDirError(DataDirError::Kind::Failed, what); }

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The code page 852 bytes of a text, or a refusal naming what cannot be stored.
std::string cp852Bytes(const std::string& text, const std::string& what) {
  std::string out;
  rt::ConvStatus st = rt::fromUtf8(text, rt::CodePage::Cp852, out);
  if (!st) refuse(what + ": " + rt::describe(st, text, rt::CodePage::Cp852));
  return out;
}

struct SiteTable {
  const CatalogueTable* table;
  int siteWidth;
  int firmWidth;
};

// The site table as the start-up reads it: field 1 the numeric site number, field 3 the firm.
SiteTable siteTable(const Catalogue& cat) {
  const CatalogueTable* t = cat.table("TPHELY");
  if (!t || !createdInNewDataDir(*t)) fail("the table catalogue has no site table TPHELY for a new data directory");
  if (t->fields.size() < 3 || t->fields[0].type != 'N' || t->fields[2].type != 'C')
    fail("the site table TPHELY of the catalogue has no numeric field 1 and character field 3");
  return {t, t->fields[0].width, t->fields[2].width};
}

void checkArguments(const NewDataDir& spec, const SiteTable& site) {
  if (trimmed(spec.dir).empty()) refuse("no data directory given");
  const std::string firm = trimmed(spec.firm);
  if (firm.empty()) refuse("the firm name is empty");
  const std::string bytes = cp852Bytes(firm, "the firm name cannot be stored");
  for (unsigned char c : bytes)
    if (c < 32) refuse("the firm name holds a control character");
  if (static_cast<int>(bytes.size()) > site.firmWidth)
    refuse("the firm name is longer than " + std::to_string(site.firmWidth) + " characters");
  const double maxSite = std::pow(10.0, site.siteWidth) - 1;
  if (spec.site < 1 || spec.site > maxSite)
    refuse("the site number must be 1 to " + std::to_string(static_cast<long long>(maxSite)));
}

std::string describe(const std::exception& e) {
  if (auto* re = dynamic_cast<const rt::RuntimeError*>(&e)) return re->info().summary();
  return e.what();
}

void writeFile(const fs::path& p, const std::string& bytes) {
  std::string error;
  if (!rt::writeFileReplacing(p.string(), bytes, &error)) fail(error);
}

// Creates table `t` in `dir` with its indexes (those a new data directory gets); with `spec`
// and the site table, the site record as well. The number of indexes made.
int makeTable(const fs::path& dir, const CatalogueTable& t, const NewDataDir* spec) {
  table::WorkAreas& areas = table::workAreas();
  int indexes = 0;
  const table::Engine engine = newDataDirEngine(t);
  const std::string path = (dir / (t.file + ".DBF")).string();
  std::vector<table::FieldDef> fields;
  fields.reserve(t.fields.size());
  for (const CatalogueField& f : t.fields) fields.push_back({f.name, f.type, f.width, f.decimals});
  std::string step = "table " + t.file;
  try {
    table::createTable(path, fields, engine);
    const bool isSite = spec && t.file == "TPHELY";
    if (!t.indexes.empty() || isSite) {
      table::OpenSpec os;
      os.file = path;
      os.alias = t.file;
      os.shared = false;
      os.engine = engine;
      const int n = areas.use(os);
      if (n == 0) fail("table " + t.file + " is held by another program");
      table::WorkArea& area = *areas.area(n);
      for (const CatalogueIndex& ix : t.indexes) {
        if (!createdInNewDataDir(ix)) continue;
        step = "table " + t.file + ", index " + ix.name + " (key " + ix.key +
               (ix.forCondition.empty() ? "" : ", for " + ix.forCondition) + ")";
        table::WorkArea::IndexCreate c;
        c.bagPath = (dir / indexFileName(t, ix, engine)).string();
        c.tag = ix.name;
        c.keyText = ix.key;
        c.forText = ix.forCondition;
        c.unique = ix.unique;
        // The key is evaluated on the blank record by the build; a condition only per record,
        // so an empty table would never run it: run it here once.
        if (!ix.forCondition.empty()) {
          c.forCond = table::compileIndexExpression(ix.forCondition);
          const rt::Value v = area.evalHere(c.forCond);
          if (!v.isLogical()) fail(step + ": the condition does not give a logical value");
        }
        area.createIndex(c);
        ++indexes;
      }
      if (isSite) {
        step = "the site record";
        if (!area.append()) fail("cannot append the site record");
        area.fieldPut(1, rt::Value(spec->site));
        area.fieldPut(3, rt::Value(trimmed(spec->firm)));
        area.commit();
      }
      areas.close(n);
    }
  } catch (const DataDirError&) {
    throw;
  } catch (const std::exception& e) {
    fail(step + ": " + describe(e));
  }
  return indexes;
}

// Creates the tables, indexes, site record and markers in `dir` (an empty folder).
NewDataDirReport build(const fs::path& dir, const NewDataDir& spec, const Catalogue& cat) {
  rt::Task task("create-data");
  rt::TaskScope scope(task);
  // Keys that hold a date as text (DtoC) get the width of the date format the system runs with.
  rt::setDateFormat(task.settings, "yyyy.mm.dd");
  NewDataDirReport report;

  for (const CatalogueTable& t : cat.tables()) {
    if (!createdInNewDataDir(t)) continue;
    report.indexes += makeTable(dir, t, &spec);
    ++report.tables;
  }

  for (const MarkerFile& m : newDataDirMarkers()) {
    std::string bytes;
    if (!rt::fromUtf8(m.text, rt::CodePage::Cp852, bytes)) fail(std::string("marker text of ") + m.name);
    writeFile(dir / m.name, bytes);
    report.markerFiles.push_back(m.name);
  }
  return report;
}

// Puts every file of `dir` and the folder itself on disk, so that the folder moved into place
// holds whole files even after a power failure.
void syncFiles(const fs::path& dir) {
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
      const std::string why = std::strerror(errno);
      if (fd >= 0) ::close(fd);
      fail("cannot write " + e.path().string() + " to disk: " + why);
    }
    ::close(fd);
  }
  rt::syncDir(dir.string());
}

// Moves every entry of `from` into the existing folder `to`, never replacing anything; on a
// clash the entries already moved go back.
void moveEntries(const fs::path& from, const fs::path& to) {
  std::vector<std::string> moved;
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    const std::string name = e.path().filename().string();
    if (::renameat2(AT_FDCWD, e.path().c_str(), AT_FDCWD, (to / name).c_str(), RENAME_NOREPLACE) != 0) {
      const std::string why = std::strerror(errno);
      for (const std::string& m : moved) ::rename((to / m).c_str(), (from / m).c_str());
      fail("cannot move " + name + " into " + to.string() + ": " + why);
    }
    moved.push_back(name);
  }
}

}  // namespace

const std::vector<MarkerFile>& newDataDirMarkers() {
  // The 25 -> 27 % article VAT conversion has nothing to convert in a new installation; without
  // its marker the first start would copy the article table and look for old rates.
  static const std::vector<MarkerFile> markers{
      {"AGAFAOK3.TXT", "Áfakulcs konverzió kész (25 -> 27 %)"},
      // A new firm reports its invoices through the online invoice interface in force.
      {"OSZLA30.TXT", "Online számla interfész 3.0"},
  };
  return markers;
}

void createCatalogueTable(const std::string& dir, const CatalogueTable& t) {
  rt::Task task("create-table");
  rt::TaskScope scope(task);
  rt::setDateFormat(task.settings, "yyyy.mm.dd");
  makeTable(dir, t, nullptr);
}

bool createdInNewDataDir(const CatalogueTable& t) { return !t.optional; }
bool createdInNewDataDir(const CatalogueIndex& ix) { return ix.when.empty(); }

table::Engine newDataDirEngine(const CatalogueTable& t) {
  switch (t.engine) {
    case CatalogueEngine::FoxCdx: return table::Engine::FoxCdx;
    case CatalogueEngine::DbfNtx:
    case CatalogueEngine::Default: break;
  }
  return table::Engine::DbfNtx;
}

std::string indexFileName(const CatalogueTable& t, const CatalogueIndex& ix, table::Engine engine) {
  return engine == table::Engine::FoxCdx ? t.file + ".CDX" : ix.name + ".NTX";
}

std::string firstTableFile(const std::string& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (rt::fileMaskMatch("*.DBF", name)) return name;
  }
  return {};
}

NewDataDirReport createDataDir(const NewDataDir& spec, const Catalogue& catalogue) {
  const SiteTable site = siteTable(catalogue);
  checkArguments(spec, site);

  fs::path target = fs::absolute(fs::path(spec.dir)).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  if (target.filename().empty() || target == target.root_path())
    refuse("'" + spec.dir + "' is not a folder to create");
  std::error_code ec;
  const bool exists = fs::exists(fs::symlink_status(target, ec));
  if (exists) {
    if (!fs::is_directory(target, ec)) refuse(target.string() + " exists and is not a folder");
    const std::string table = firstTableFile(target.string());
    if (!table.empty())
      refuse(target.string() + " already holds tables (" + table +
             "); a new data directory needs a folder without tables");
  }
  const fs::path parent = target.parent_path();
  if (!fs::is_directory(parent, ec)) refuse("the folder " + parent.string() + " does not exist");

  std::string tmpl = (parent / ("." + target.filename().string() + ".new-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) fail("cannot create a folder in " + parent.string() + ": " + std::strerror(errno));
  const fs::path temp = tmpl;
  try {
    NewDataDirReport report = build(temp, spec, catalogue);
    syncFiles(temp);
    if (exists) {
      moveEntries(temp, target);
      fs::remove(temp, ec);
    } else {
      // mkdtemp made it private; a data directory is shared as any new folder would be.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::chmod(temp.c_str(), 0777 & ~mask);
      if (::rename(temp.c_str(), target.c_str()) != 0)
        fail("cannot move the new data directory to " + target.string() + ": " + std::strerror(errno));
    }
    rt::syncDir((exists ? target : parent).string());
    report.dir = target.string();
    return report;
  } catch (...) {
    fs::remove_all(temp, ec);
    throw;
  }
}

}  // namespace vab::db
