#include "master/partners/group_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/dbf.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/environment.h"
#include "util/workarea_save.h"

namespace vab::partners {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr size_t kNameWidth = 25;

Value pub(const char* name) { return rt::publics::get(name); }

std::string kindOf(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

// Kind "M" is in both the customer and the supplier group; an empty kind in none.
std::vector<std::string> groupsOf(const std::string& kind) {
  if (kind.empty()) return {};
  if (kind == "M") return {"V", "S"};
  return {kind};
}

std::string codeText(const Value& code) { return std::string(rt::alltrim(rt::str(code.numberOr(0), 20, 0))); }

// A new group file, its code field as wide as the partner table's codes (never narrower than 4).
void createGroupFile(const std::string& kind, int codeWidth) {
  const Value engine = WORKDBE();
  std::optional<table::Engine> e;
  if (engine.isString() && !engine.asString().empty()) e = table::engineByName(engine.asString());
  table::createTable(rt::taskDataDir() + "/PARTI" + kind + ".DBF",
                     {{"PRECNO", 'N', 6, 0}, {"PSZAM", 'N', std::max(4, codeWidth), 0}, {"PNEV", 'C', kNameWidth, 0}}, e);
}

struct DeletedVisible {
  bool& flag;
  bool was;
  explicit DeletedVisible(bool& f) : flag(f), was(f) { flag = false; }
  ~DeletedVisible() { flag = was; }
};

// The last path element names the folder of the shared copy.
bool inSharedFolder(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const size_t cut = path.find_last_of("/\\");
  return rt::upper(cut == std::string::npos ? path : path.substr(cut + 1)) == "PARTNERK";
}

}  // namespace

std::string sharedCopyDir(const std::string& partnerPath, const std::string& dataDir) {
  const size_t cut = partnerPath.find_last_of("/\\");
  const std::string prefix = cut == std::string::npos ? std::string() : partnerPath.substr(0, cut + 1);
  if (inSharedFolder(prefix) || inSharedFolder(dataDir)) return "..\\";
  return prefix + "PARTNERK\\";
}

Value PCSOPISET(const Value& kind) {
  const std::string k = kindOf(kind);
  const Value titles = Value::array({Value("Sorszám"), Value("Partnerkód"), Value("Partner neve")});
  return makeDescriptor(TableHead{"PARTI" + k, "Partner csoport " + k, false, {}}, titles, titles,
                        {IndexSpec{"PART1" + k, "PSZAM", Value()}, IndexSpec{"PART2" + k, "HUpper(PNEV)", Value()}});
}

void PARTKIVUPD1(const Value& kind, const Value& remove) {
  auto& areas = table::workAreas();
  table::WorkArea* p = areas.currentArea();
  const std::string k = kindOf(kind);
  if (!p || p->eof() || k.empty()) return;
  const Value rec(static_cast<long long>(p->recNo()));
  const Value code = p->fieldGet(1);
  const std::string name = rt::padr(rt::rtrim(p->fieldGet(2).stringOr("")), kNameWidth);
  const int codeWidth = p->structure()[0].len;
  const Value desc = PCSOPISET(Value(k));
  const std::string file = "PARTI" + k;
  Value save, area;

  if (!rt::isEmpty(remove)) {
    if (!VANDBFILE(file) || !DBSET(desc, save, Value(1), &area)) return;
    table::WorkArea& g = *areas.currentArea();
    if (g.seek(code, false) && DB_IO(area, DBIO_RLOCK)) {
      g.deleteRecord();
      DB_IO(area, DBIO_UNLOCK);
    }
    DBREST(save);
    DB_IO(desc, DBIO_CLOSE);
    return;
  }

  if (!VANDBFILE(file)) createGroupFile(k, codeWidth);
  if (!DBSET(desc, save, Value(1), &area)) return;
  table::WorkArea& g = *areas.currentArea();
  {
    DeletedVisible visible(rt::currentTask().settings.deleted);
    const int width = g.structure()[1].len;
    if (static_cast<int>(codeText(code).size()) > width) {
      // A file made before wider codes: the code is never stored cut.
      callIfExists("RMESSAGEBOX", {Value(), Value(), Value("A partnerkód nem fér el a " + file + " csoportállományban !")});
    } else if (!g.seek(code, false)) {
      if (DB_IO(area, DBIO_APPEND)) {
        g.fieldPut(1, rec);
        g.fieldPut(2, code);
        g.fieldPut(3, Value(name));
        DB_IO(area, DBIO_UNLOCK);
      }
    } else if (rt::rtrim(g.fieldGet(3).stringOr("")) != rt::rtrim(name) || g.deleted()) {
      if (DB_IO(area, DBIO_RLOCK)) {
        g.fieldPut(3, Value(name));
        if (g.deleted()) g.recall();
        DB_IO(area, DBIO_UNLOCK);
      }
    }
  }
  DBREST(save);
}

void PARTKIVUPD(const Value& kindBefore) {
  table::WorkArea* p = table::workAreas().currentArea();
  if (!p || p->eof() || p->fieldPos("PVEVOSZALL") <= 0) return;
  const std::string now = kindOf(p->fieldGet("PVEVOSZALL"));
  const std::string before = kindOf(kindBefore);
  const bool gone = p->deleted();
  if (!before.empty() && before == now && !gone) return;
  if (!before.empty())
    for (const std::string& g : groupsOf(before)) PARTKIVUPD1(Value(g), Value(before));
  if (!gone)
    for (const std::string& g : groupsOf(now)) PARTKIVUPD1(Value(g));
}

void PARTKIVGEN(const Value& erase) {
  auto& areas = table::workAreas();
  if (!rt::isEmpty(erase)) {
    // The group files this window holds open are closed before they go.
    for (int n = 1; n <= 255; ++n)
      if (table::WorkArea* w = areas.area(n); w && rt::upper(w->alias()).starts_with("PARTI")) areas.close(n);
    namespace fs = std::filesystem;
    const fs::path dir(rt::taskDataDir());
    std::vector<fs::path> gone;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string name = rt::upper(e.path().filename().string());
      const std::string ext = rt::upper(e.path().extension().string());
      if (name.starts_with("PARTI") && ext == ".DBF") {
        const std::string kind = name.substr(5, name.size() - 9);
        for (const char* stem : {"PARTI", "PART1", "PART2"})
          for (const char* x : {".DBF", ".CDX"}) gone.push_back(dir / (std::string(stem) + kind + x));
      }
      if ((name.starts_with("PART1") || name.starts_with("PART2")) && ext == ".NTX") gone.push_back(e.path().filename());
    }
    // Names match whatever their case on disk; removed after the walk.
    std::vector<fs::path> remove;
    for (const auto& e : fs::directory_iterator(dir, ec))
      for (const fs::path& g : gone)
        if (rt::upper(e.path().filename().string()) == rt::upper(g.filename().string())) remove.push_back(e.path());
    for (const fs::path& f : remove) fs::remove(f, ec);
  }
  const Value partner = pub("partner");
  Value area;
  if (!TableDesc::isDescriptor(partner) || !DBSELECT(partner, Value(false), Value(1), Value(), &area)) return;
  const int pa = static_cast<int>(area.numberOr(0));
  table::WorkArea& p = *areas.area(pa);
  callIfExists("MOZIZ", {Value("E"), Value("Csoportindex kialakítása")});
  double count = 0;
  for (p.goTop(); !p.eof(); p.skip()) {
    if (!p.deleted()) PARTKIVUPD();
    areas.select(pa);
    callIfExists("MOZIZ", {Value::number(++count)});
  }
  callIfExists("MOZIZ", {Value("U")});
}

void ZAPARTUPDATE(const Value& mode) {
  auto& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* src = areas.area(here);
  const Value partner = pub("partner");
  if (!src || src->eof() || !TableDesc::isDescriptor(partner)) return;
  const Value code = src->fieldGet(1);
  if (code.numberOr(0) >= 99000) return;
  const int m = static_cast<int>(mode.numberOr(0));
  std::vector<Value> copy;
  if (m == 1 || m == 2)
    for (int i = 1; i <= src->fieldCount(); ++i) copy.push_back(src->fieldGet(i));
  const std::string dir = sharedCopyDir(FILEPATH("PARTNER.DBF"), rt::taskDataDir());
  struct Back {
    int area, order;
    uint32_t rec;
    ~Back() {
      SETARCHIV();
      auto& areas = table::workAreas();
      areas.select(area);
      if (table::WorkArea* w = areas.area(area)) {
        w->setOrder(order);
        w->goTo(rec);
      }
    }
  } back{here, src->order(), src->recNo()};
  SETARCHIV(Value(dir), Value("_K"));
  Value area;
  if (!DBSELECT(partner, Value(false), Value(1), Value(), &area)) return;
  table::WorkArea& k = *areas.area(static_cast<int>(area.numberOr(0)));
  bool wrote = false;
  auto put = [&] {
    for (int i = 1; i <= std::min<int>(k.fieldCount(), static_cast<int>(copy.size())); ++i) k.fieldPut(i, copy[static_cast<size_t>(i - 1)]);
  };
  if (m == 1) {
    if (DB_IO(area, DBIO_APPEND)) {
      put();
      wrote = true;
    }
  } else if (k.seek(code, false) && DB_IO(area, DBIO_RLOCK)) {
    if (m == 2) put();
    else k.deleteRecord();
    wrote = true;
  }
  if (wrote) {
    DB_IO(area, DBIO_COMMIT);
    DB_IO(area, DBIO_UNLOCK);
  }
  DB_IO(partner, DBIO_CLOSE);
}

VAB_REGISTER(partners_group_files) {
  rt::registerFunction("PCSOPISET", [](Args a) { return PCSOPISET(a[1]); }, 1, 1);
  rt::registerFunction("PARTKIVUPD", [](Args a) { return PARTKIVUPD(a[1]), Value(); }, 0, 1);
  rt::registerFunction("PARTKIVUPD1", [](Args a) { return PARTKIVUPD1(a[1], a[2]), Value(); }, 1, 2);
  rt::registerEntryPoint("PARTKIVGEN", [](Args a) { return PARTKIVGEN(a[1]), Value(); }, 0, 1);
  // Two names for the one update of the shared copy.
  rt::registerFunction("ZAPARTUPDATE", [](Args a) { return ZAPARTUPDATE(a[1]), Value(); }, 0, 1);
  rt::registerFunction("GDPARTUPDATE", [](Args a) { return ZAPARTUPDATE(a[1]), Value(); }, 0, 1);
}

}  // namespace vab::partners
