// Copying the tables of a data directory to a server database and back, checked record by
// record.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/rt/error.h"
#include "platform/rt/strings.h"
#include "platform/table/dbf.h"
#include "platform/table/server.h"

namespace vab::table::server {

namespace {

[[noreturn]] void copyError(const std::string& what) {
  rt::throwError(rt::makeError(rt::EG_WRITE, "copy", what, {}, "SERVER"));
}

// The tables at `place` (a folder or a server location) by name, upper case, sorted.
std::vector<std::string> tablesAt(const std::string& place) {
  if (isServerPath(place)) return tableNames(place);
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(place, ec)) {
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
  return resolveFileName((std::filesystem::path(place) / (name + ".DBF")).string(), "");
}

bool sameValue(const rt::Value& a, const rt::Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isString()) return a.asString() == b.asString();
  if (a.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.isDate()) return a.asDate() == b.asDate();
  if (a.isLogical()) return a.asLogical() == b.asLogical();
  return a.isNil() && b.isNil();
}

// Whether field `index` of the record buffer is blank: a number or logical never written reads
// as 0 or false, but stays blank in the copy (NULL on the server), as a date or text does.
bool blankField(DbfFile& f, const uint8_t* rec, int index) {
  const DbfFile::FieldInfo& fi = f.fields()[static_cast<size_t>(index)];
  if (fi.type != 'C' && fi.type != 'N' && fi.type != 'F' && fi.type != 'D' && fi.type != 'L') return false;
  const uint8_t* p = rec + fi.offset;
  return std::all_of(p, p + fi.len, [](uint8_t c) { return c == ' '; });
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

}  // namespace

CopyReport copyData(const std::string& from, const std::string& to) {
  if (isServerPath(from) == isServerPath(to)) copyError("Copy from a data directory to a server database, or back");
  CopyReport report;
  const std::vector<std::string> names = tablesAt(from);
  if (!isServerPath(to)) std::filesystem::create_directories(to);
  // Nothing of the target is written over: a table it holds already stops the copy first.
  const std::vector<std::string> there = tablesAt(to);
  for (const std::string& n : names)
    if (std::binary_search(there.begin(), there.end(), n)) copyError("The target already holds the table " + n);
  const std::string serverSide = isServerPath(from) ? from : to;
  for (const std::string& name : names) {
    const std::string src = tableAt(from, name), dst = tableAt(to, name);
    auto in = openForCopy(src, false, true);
    std::vector<FieldDef> fields;
    for (const auto& f : in->fields()) fields.push_back(FieldDef{f.name, f.type, f.len, f.dec});
    const Engine engine = isServerPath(from) ? tableEngine(src) : engineOf(*in);
    // A server table comes whole or not at all: one transaction for its records and its check.
    beginTransaction(serverSide);
    try {
      DbfFile::create(dst, fields, engine);  // a file or a server table, as the path says
      const uint32_t n = in->refreshCount();
      {
        auto out = openForCopy(dst, true, false);
        std::vector<uint8_t> a(static_cast<size_t>(in->recordLen())), b(static_cast<size_t>(out->recordLen()));
        for (uint32_t r = 1; r <= n; ++r) {
          in->readRecord(r, a.data());
          out->blankRecord(b.data());
          b[0] = a[0] == '*' ? '*' : ' ';
          for (int i = 0; i < static_cast<int>(fields.size()); ++i)
            if (!blankField(*in, a.data(), i)) out->putField(b.data(), i, in->getField(a.data(), i));
          if (out->appendRecord(b.data()) != r) copyError("Record " + std::to_string(r) + " of " + name + " was not copied");
        }
        out->flush();
      }
      // Read back from a fresh open and compared with the source, record by record.
      auto back = openForCopy(dst, true, true);
      if (back->refreshCount() != n) copyError("The copy of " + name + " does not hold every record");
      std::vector<uint8_t> a(static_cast<size_t>(in->recordLen())), b(static_cast<size_t>(back->recordLen()));
      for (uint32_t r = 1; r <= n; ++r) {
        in->readRecord(r, a.data());
        back->readRecord(r, b.data());
        bool same = (a[0] == '*') == (b[0] == '*');
        for (int i = 0; same && i < static_cast<int>(fields.size()); ++i)
          same = blankField(*in, a.data(), i) == blankField(*back, b.data(), i) &&
                 sameValue(in->getField(a.data(), i), back->getField(b.data(), i));
        if (!same) copyError("Record " + std::to_string(r) + " of " + name + " differs in the copy");
      }
      back.reset();
      commitTransaction(serverSide);
      report.tables.push_back(name);
      report.records += n;
    } catch (...) {
      rollbackTransaction(serverSide);
      if (!isServerPath(to)) {
        // No part of a table stays in the folder either.
        std::error_code ec;
        const std::string stem = dst.substr(0, dst.size() - 4);
        for (const char* ext : {".DBF", ".DBT", ".FPT"}) std::filesystem::remove(stem + ext, ec);
      }
      throw;
    }
  }
  return report;
}

}  // namespace vab::table::server
