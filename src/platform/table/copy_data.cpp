// Copying the tables of a data directory to a server database and back, checked record by
// record, whole or not at all.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "platform/rt/error.h"
#include "platform/rt/strings.h"
#include "platform/table/dbf.h"
#include "platform/table/server.h"

namespace vab::table::server {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void copyError(const std::string& what) {
  rt::throwError(rt::makeError(rt::EG_WRITE, "copy", what, {}, "SERVER"));
}

// The tables at `place` (a folder or a server location) by name, upper case, sorted.
std::vector<std::string> tablesAt(const std::string& place) {
  if (isServerPath(place)) return tableNames(place);
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(place, ec)) {
    if (!e.is_regular_file()) continue;
    std::string name = e.path().filename().string();
    if (name.size() > 4 && rt::upper(name.substr(name.size() - 4)) == ".DBF") out.push_back(rt::upper(name.substr(0, name.size() - 4)));
  }
  if (ec) copyError("Cannot read the folder " + place + ": " + ec.message());
  std::sort(out.begin(), out.end());
  return out;
}

std::string tableAt(const std::string& place, const std::string& name) {
  if (isServerPath(place)) return pathOf(place, name + ".DBF");
  return resolveFileName((fs::path(place) / (name + ".DBF")).string(), "");
}

std::unique_ptr<DbfFile> openForCopy(const std::string& path, bool exclusive, bool readOnly) {
  bool shared = false;
  auto f = DbfFile::open(path, Engine::DbfNtx, exclusive, readOnly, &shared);
  if (!f) copyError("Table in use: " + path);
  return f;
}

Engine engineOf(DbfFile& f) {
  const uint8_t v = f.version();
  return v == 0x30 || v == 0x31 || v == 0x32 || v == 0xF5 || v == 0xFB ? Engine::FoxCdx : Engine::DbfNtx;
}

std::string_view rawField(const DbfFile& f, const uint8_t* rec, int i) {
  const DbfFile::FieldInfo& fi = f.fields()[static_cast<size_t>(i)];
  return {reinterpret_cast<const char*>(rec + fi.offset), static_cast<size_t>(fi.len)};
}

// A number field's text as it stands, the blanks and NUL bytes around it taken off (empty for a
// blank field); nothing when it is no number (the program reads such a field as 0).
std::optional<std::string> numberText(std::string_view raw) {
  size_t b = 0, e = raw.size();
  while (b < e && (raw[b] == ' ' || raw[b] == '\0')) ++b;
  while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0')) --e;
  std::string t(raw.substr(b, e - b));
  if (t.empty()) return t;
  bool digit = false, point = false;
  for (size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digit = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return t;
}

// One spelling of a decimal value ("+012.50" and "12.5" are "12.5", "-.0" is "0"): numbers are
// compared digit by digit, never through a double, which holds only 15 or 16 of them.
std::string decimalValue(std::string_view t) {
  if (t.empty()) return {};
  bool neg = false;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  const size_t point = t.find('.');
  std::string whole(t.substr(0, point)), frac(point == std::string_view::npos ? std::string_view() : t.substr(point + 1));
  whole.erase(0, whole.find_first_not_of('0'));
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (whole.empty() && frac.empty()) return "0";
  return (neg ? "-" : "") + (whole.empty() ? std::string("0") : whole) + (frac.empty() ? "" : "." + frac);
}

// A database server's text holds no NUL byte: the server tables store it as a blank.
std::string withoutNul(std::string s) {
  std::replace(s.begin(), s.end(), '\0', ' ');
  return s;
}

// Field `i` of a record as the program reads it, in one spelling, to compare a copy with its
// source; nothing for a number field that holds no number.
std::optional<std::string> reading(DbfFile& f, const uint8_t* rec, int i) {
  const std::string_view raw = rawField(f, rec, i);
  switch (f.fields()[static_cast<size_t>(i)].type) {
    case 'C':
    case 'M': return withoutNul(f.getField(rec, i).asString());
    case 'N':
    case 'F': {
      const auto t = numberText(raw);
      if (!t) return std::nullopt;
      return decimalValue(*t);
    }
    case 'D': return f.getField(rec, i).asDate().dtos();
    case 'L': return std::string(raw[0] == ' ' ? " " : f.getField(rec, i).asLogical() ? "T" : "F");
    default: return std::string(raw);
  }
}

// What a copy stored otherwise than its source held it, by field: how many records and the first.
enum class Change { Nul, NoDate, NoNumber };
struct Changes {
  struct Seen {
    uint32_t records = 0, first = 0;
  };
  std::map<std::pair<int, Change>, Seen> seen;
  void note(int field, Change c, uint32_t recno) {
    Seen& s = seen[{field, c}];
    if (s.records++ == 0) s.first = recno;
  }
  void tell(const std::string& table, const std::vector<FieldDef>& fields, std::vector<std::string>& out) const {
    for (const auto& [key, s] : seen) {
      const char* what = key.second == Change::Nul      ? "held NUL bytes in the text, copied as blanks"
                         : key.second == Change::NoDate ? "held no valid date, copied blank as the program reads it"
                                                        : "held no number, copied blank as the program reads it";
      out.push_back(table + ", field " + fields[static_cast<size_t>(key.first)].name + ": " + std::to_string(s.records) +
                    (s.records == 1 ? " record " : " records ") + what + " (the first: record " +
                    std::to_string(s.first) + ")");
    }
  }
};

std::string recordOf(uint32_t r, const std::string& table) { return "Record " + std::to_string(r) + " of " + table; }

std::string widthOf(const FieldDef& f) {
  return std::string(1, f.type) + "(" + std::to_string(f.len) + "," + std::to_string(f.dec) + ")";
}

// Field `i` of source record `a` into the copy's record `b`, as the program reads it. A number
// goes as its digits stand; what the target cannot hold as the source does is noted, or refused
// when the program would read it otherwise.
void copyField(DbfFile& in, const uint8_t* a, DbfFile& out, uint8_t* b, int i, uint32_t r, const std::string& table,
               bool fromServer, Changes& changes) {
  const DbfFile::FieldInfo& fi = in.fields()[static_cast<size_t>(i)];
  const std::string_view raw = rawField(in, a, i);
  uint8_t* at = b + out.fields()[static_cast<size_t>(i)].offset;
  switch (fi.type) {
    case 'N':
    case 'F': {
      const auto t = numberText(raw);
      if (!t) {
        // A server's number wider than the field comes as stars; a file's stray bytes read as 0.
        if (fromServer)
          copyError(recordOf(r, table) + ": the field " + fi.name + " holds a number that " + widthOf(fi) + " cannot hold");
        changes.note(i, Change::NoNumber, r);
        return;
      }
      std::memcpy(at + (raw.size() - t->size()), t->data(), t->size());
      return;
    }
    case 'D': {
      const rt::Value d = in.getField(a, i);
      if (d.asDate().empty()) {
        if (std::any_of(raw.begin(), raw.end(), [](char c) { return c != ' '; })) changes.note(i, Change::NoDate, r);
        return;
      }
      out.putField(b, i, d);
      return;
    }
    case 'C':
    case 'M': {
      std::string s = in.getField(a, i).asString();
      if (s.find('\0') != std::string::npos) {
        changes.note(i, Change::Nul, r);
        s = withoutNul(std::move(s));
      }
      if (!s.empty()) out.putField(b, i, rt::Value(std::move(s)));
      return;
    }
    case 'L':
      if (raw[0] != ' ') out.putField(b, i, in.getField(a, i));
      return;
    default: std::memcpy(at, raw.data(), raw.size());  // binary fields go byte for byte
  }
}

// Copies one table from `src` to a new table `dst` and reads it back from a fresh open,
// comparing it with its source record by record, field by field. Returns its record count.
uint32_t copyTable(const std::string& name, const std::string& src, const std::string& dst, bool fromServer,
                   std::vector<std::string>& notes) {
  auto in = openForCopy(src, false, true);
  std::vector<FieldDef> fields;
  for (const auto& f : in->fields()) fields.push_back(FieldDef{f.name, f.type, f.len, f.dec});
  const Engine engine = fromServer ? tableEngine(src) : engineOf(*in);
  DbfFile::create(dst, fields, engine);  // a file or a server table, as the path says
  const uint32_t n = in->refreshCount();
  const int count = static_cast<int>(fields.size());
  Changes changes;
  {
    auto out = openForCopy(dst, true, false);
    std::vector<uint8_t> a(static_cast<size_t>(in->recordLen())), b(static_cast<size_t>(out->recordLen()));
    for (uint32_t r = 1; r <= n; ++r) {
      in->readRecord(r, a.data());
      out->blankRecord(b.data());
      b[0] = a[0] == '*' ? '*' : ' ';
      for (int i = 0; i < count; ++i) copyField(*in, a.data(), *out, b.data(), i, r, name, fromServer, changes);
      if (out->appendRecord(b.data()) != r) copyError(recordOf(r, name) + " was not copied");
    }
    out->flush();
  }
  auto back = openForCopy(dst, true, true);
  if (back->refreshCount() != n) copyError("The copy of " + name + " does not hold every record");
  std::vector<uint8_t> a(static_cast<size_t>(in->recordLen())), b(static_cast<size_t>(back->recordLen()));
  for (uint32_t r = 1; r <= n; ++r) {
    in->readRecord(r, a.data());
    back->readRecord(r, b.data());
    if ((a[0] == '*') != (b[0] == '*')) copyError(recordOf(r, name) + " differs in the copy in its deleted mark");
    for (int i = 0; i < count; ++i) {
      // A file's number field that holds no number was copied blank (and noted).
      const std::string want = reading(*in, a.data(), i).value_or(std::string());
      const std::optional<std::string> got = reading(*back, b.data(), i);
      if (got && *got == want) continue;
      const FieldDef& f = fields[static_cast<size_t>(i)];
      if (f.type == 'N' || f.type == 'F')
        copyError(recordOf(r, name) + ": the number in the field " + f.name + " does not come back as it stands (" +
                  std::string(rt::alltrim(rawField(*in, a.data(), i))) + " became " +
                  std::string(rt::alltrim(rawField(*back, b.data(), i))) + " in " + widthOf(f) + ")");
      copyError(recordOf(r, name) + " differs in the copy in the field " + f.name);
    }
  }
  changes.tell(name, fields, notes);
  return n;
}

// A copy into a folder that is there already is made in a work folder inside it, then its files
// are renamed into place. Before the first rename a list of the files goes beside them: a copy
// killed among the renames leaves it, and the next copy into the folder takes out again what the
// list names and the work folder no longer holds (moved there by the copy that never finished)
// before it begins.
constexpr const char* kWork = ".vab-copy";
constexpr const char* kList = "MOVING";

void syncPath(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

std::vector<std::string> listedFiles(const fs::path& work) {
  std::vector<std::string> names;
  std::ifstream in(work / kList);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.find('/') == std::string::npos) names.push_back(line);
  return names;
}

// Takes out what a copy into `to` killed part way left there.
void undoUnfinished(const fs::path& to) {
  const fs::path work = to / kWork;
  std::error_code ec;
  if (!fs::exists(work, ec)) return;
  std::vector<fs::path> moved;
  for (const std::string& f : listedFiles(work))
    if (!fs::exists(work / f, ec) && fs::exists(to / f, ec)) moved.push_back(to / f);
  for (const fs::path& p : moved)
    if (rt::upper(p.extension().string()) == ".DBF" && table::tableHeld(p.string()))
      copyError("Table in use: " + p.string() + " (left by a copy that did not finish)");
  // The tables before their memo files, so that no table stays without its memos.
  std::stable_partition(moved.begin(), moved.end(), [](const fs::path& p) { return rt::upper(p.extension().string()) == ".DBF"; });
  for (const fs::path& p : moved)
    if (!fs::remove(p, ec) && ec) copyError("Cannot remove " + p.string() + ": " + ec.message());
  fs::remove_all(work, ec);
  if (ec) copyError("Cannot remove " + work.string() + ": " + ec.message());
}

// Moves the files of the finished copy in `work` into `to`: the list first, then the memo files
// before their tables. Once the list is gone the copy stands.
void moveIn(const fs::path& work, const fs::path& to) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(work)) files.push_back(e.path().filename().string());
  std::stable_partition(files.begin(), files.end(), [](const std::string& f) { return rt::upper(fs::path(f).extension().string()) != ".DBF"; });
  std::error_code ec;
  for (const std::string& f : files)
    if (fs::exists(resolveFileName((to / f).string(), ""), ec)) copyError("The target already holds the file " + f);
  const fs::path list = work / kList, tmp = work / (std::string(kList) + ".NEW");
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (const std::string& f : files) out << f << '\n';
    out.flush();
    if (!out) copyError("Cannot write " + tmp.string());
  }
  syncPath(tmp);
  DbfFile::writePoint();
  fs::rename(tmp, list);
  syncPath(work);
  for (const std::string& f : files) {
    DbfFile::writePoint();
    fs::rename(work / f, to / f);
  }
  syncPath(to);
  fs::remove(list);
  fs::remove(work, ec);
}

}  // namespace

CopyReport copyData(const std::string& from, const std::string& to) {
  if (isServerPath(from) == isServerPath(to)) copyError("Copy from a data directory to a server database, or back");
  const bool fromServer = isServerPath(from);
  CopyReport report;
  const std::vector<std::string> names = tablesAt(from);
  // Into a folder the copy makes, it is made in a work folder beside it that becomes the folder
  // in one rename; into a folder that is there already, in a work folder inside it.
  fs::path target = fs::path(to).lexically_normal(), work;
  bool whole = false;
  if (fromServer) {
    if (target.filename().empty()) target = target.parent_path();
    const fs::path beside = (target.has_parent_path() ? target.parent_path() : fs::path(".")) /
                            ("." + target.filename().string() + kWork);
    std::error_code ec;
    fs::remove_all(beside, ec);  // what a copy killed before its rename left
    if (ec) copyError("Cannot remove " + beside.string() + ": " + ec.message());
    whole = !fs::exists(target, ec);
    if (whole) {
      fs::create_directories(beside.parent_path());
      work = beside;
    } else {
      undoUnfinished(target);
      work = target / kWork;
    }
  }
  // Nothing of the target is written over: a table it holds already stops the copy first.
  const std::vector<std::string> there = whole ? std::vector<std::string>() : tablesAt(to);
  for (const std::string& n : names)
    if (std::binary_search(there.begin(), there.end(), n)) copyError("The target already holds the table " + n);
  const std::string serverSide = fromServer ? from : to;
  // On the server the whole copy is one transaction; in a folder it goes to the work folder
  // and comes into place only once every table of it is checked.
  beginTransaction(serverSide);
  try {
    if (fromServer) fs::create_directory(work);
    for (const std::string& name : names) {
      const std::string dst = fromServer ? (work / (name + ".DBF")).string() : tableAt(to, name);
      report.records += copyTable(name, tableAt(from, name), dst, fromServer, report.notes);
      report.tables.push_back(name);
    }
    // A server's copy stands with its commit; a folder's with its renames, once the server's
    // reading is over.
    commitTransaction(serverSide);
    if (whole) {
      syncPath(work);
      DbfFile::writePoint();
      fs::rename(work, target);
      syncPath(work.parent_path());
    } else if (fromServer) {
      syncPath(work);
      moveIn(work, target);
    }
  } catch (...) {
    rollbackTransaction(serverSide);
    std::error_code ec;
    if (whole) fs::remove_all(work, ec);
    if (fromServer && !whole) {
      try {
        undoUnfinished(target);
      } catch (...) {
        // What stays is taken out by the next copy into the folder.
      }
    }
    throw;
  }
  return report;
}

}  // namespace vab::table::server
