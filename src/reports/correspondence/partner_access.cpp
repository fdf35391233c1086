#include "reports/correspondence/partner_access.h"

#include <filesystem>

#include "app/start/program.h"
#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "reports/correspondence/entry_window.h"
#include "util/byname.h"

namespace vab::correspondence {

using rt::Value;
using util::callIfExists;

AreaKeeper::AreaKeeper() : area_(table::workAreas().current()) {}
AreaKeeper::~AreaKeeper() { table::workAreas().select(area_); }

table::WorkArea* partnerOn(const Value& code) {
  const Value partner = util::varValue("partner");
  if (!TableDesc::isDescriptor(partner) || !DBSELECT(partner, Value(false), Value(1))) return nullptr;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return nullptr;
  if (!wa->seek(code)) {
    wa->goTop();
    if (!wa->eof() && !wa->seek(wa->fieldGet(1))) return nullptr;
  }
  if (wa->eof() || wa->deleted()) return nullptr;
  return wa;
}

AddressParts addressOfCurrent() {
  AddressParts a;
  a.lines = callIfExists("CIMGEN");
  if (a.lines.isArray()) {
    const auto& l = *a.lines.asArray();
    if (l.size() >= 1) a.city = trimmed(l.at(1));
    if (l.size() >= 2) a.postcode = trimmed(l.at(2));
    if (l.size() >= 3) a.street = trimmed(l.at(3));
  }
  return a;
}

bool addressRoutineThere(const std::string& what) {
  if (rt::functionExists("CIMGEN")) return true;
  util::callOrSay("CIMGEN", {}, what);
  return false;
}

Sender senderOfSite() {
  Sender s;
  const bool own = rt::upper(PROGNEV()).starts_with("V");
  const Value table = util::varValue(own ? "tphely" : "cegek");
  if (!TableDesc::isDescriptor(table) || !VANDBFILE(TableDesc(table).alias())) return s;
  const Value key = own ? rt::publics::get("TelepSzam") : Value(1);
  if (!key.isNumeric()) return s;
  auto field = [&](int n) {
    const Value v = callIfExists("KODKIF", {table, key, Value(n), Value(false)});
    const std::string t = textOf(v);
    return t.find("Hibás kód") != std::string::npos ? std::string() : std::string(rt::alltrim(t));
  };
  s.name = field(2);
  s.address = field(5);
  if (s.address.empty()) s.address = field(4);
  return s;
}

bool firmIs(const char* code) { return textOf(rt::publics::get("FelhNev")).starts_with(code); }

bool runtimeFile(const std::string& name) {
  std::string path;
  std::error_code ec;
  return rt::tryResolvePath(rt::taskDataDir(), name, path) && std::filesystem::is_regular_file(path, ec);
}

}  // namespace vab::correspondence
