// The trading-goods article master AGTORK: emptied and filled again from the article master once
// a day. The new contents are written into a copy that replaces the table file whole while the
// table is held exclusively, so another workstation never meets a half-filled table, and a run
// that dies half-way leaves the old one in place.
#include "master/articles/trading_goods.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/arrays.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/safe_write.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"

namespace vab::articles {

using rt::Value;
namespace fs = std::filesystem;

namespace {

// The article table's descriptor with the table and its first three indexes renamed.
Value tradingGoodsDescriptor() {
  const Value agtor = rt::publics::get("agtor");
  if (!TableDesc::isDescriptor(agtor)) return Value();
  Value desc(rt::aclone(*agtor.asArray()));
  desc.asArray()->at(1).asArray()->at(1) = Value("AGTORK");
  static const char* const kIndexes[] = {"AGTORKSZ", "AGTORKNV", "AGTORKVK"};
  const TableDesc d(desc);
  for (int n = 1; n <= 3 && n <= d.indexCount(); ++n) desc.asArray()->at(3 + n).asArray()->at(1) = Value(kIndexes[n - 1]);
  return desc;
}

// The files of the table at `dbf` (table, memo) by their extensions.
std::vector<fs::path> tableFiles(const fs::path& dbf) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dbf.parent_path(), ec)) {
    if (rt::upper(e.path().stem().string()) == rt::upper(dbf.stem().string())) out.push_back(e.path());
  }
  return out;
}

void removeTable(const fs::path& dbf) {
  std::error_code ec;
  for (const auto& f : tableFiles(dbf)) fs::remove(f, ec);
}

}  // namespace

std::string cikklistPath() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  return (base + "/vab/CIKKLIST.TXT").toStdString();
}

bool VANKERCIKK() {
  std::error_code ec;
  return fs::is_regular_file(cikklistPath(), ec);
}

bool HCIKKSZUR() {
  auto& areas = table::workAreas();
  const int callerArea = areas.current();
  const Value agtork = tradingGoodsDescriptor();
  if (agtork.isNil()) return false;
  Value kArea;
  if (!DBSELECT(agtork, Value(true), Value(1), Value(), &kArea)) {
    areas.select(callerArea);
    return false;
  }
  const int target = static_cast<int>(kArea.numberOr(0));
  table::WorkArea* kt = areas.area(target);
  const fs::path dbf = kt->file().path();
  std::vector<table::FieldDef> fields(kt->file().fields().begin(), kt->file().fields().end());
  const table::Engine engine = kt->engine();
  const fs::path copy = dbf.parent_path() / ("AGTORKUJ" + dbf.extension().string());
  removeTable(copy);

  bool ok = false;
  int copyArea = 0;
  try {
    table::createTable(copy.string(), fields, engine);
    table::OpenSpec spec;
    spec.file = copy.string();
    spec.alias = "AGTORKUJ";
    spec.shared = false;
    spec.engine = engine;
    copyArea = areas.use(spec);
  } catch (...) {
    copyArea = 0;
  }
  Value aArea;
  if (copyArea > 0 && DBSELECT(rt::publics::get("agtor"), Value(false), Value(1), Value(), &aArea)) {
    table::WorkArea& art = *areas.area(static_cast<int>(aArea.numberOr(0)));
    table::WorkArea& out = *areas.area(copyArea);
    // The mark of a trading good, found by its name: the field positions differ by installation.
    const int mark = art.fieldPos("ABTO");
    const int count = std::min(out.fieldCount(), art.fieldCount());
    std::set<std::string> copied;
    util::callIfExists("MOZIZ", {Value("E"), Value("Kereskedelmi áruk törzsének előállítása")});
    double n = 0;
    ok = true;
    for (art.goTop(); !art.eof(); art.skip()) {
      if (mark > 0 && !art.deleted() && !rt::alltrim(art.fieldGet(mark).stringOr("")).empty()) {
        const std::string code = art.fieldGet(1).stringOr("");
        if (copied.insert(code).second) {
          if (!out.append()) {
            ok = false;
            break;
          }
          for (int i = 1; i <= count; ++i) out.fieldPut(i, art.fieldGet(i));
        }
      }
      util::callIfExists("MOZIZ", {Value::number(++n)});
    }
    util::callIfExists("MOZIZ", {Value("U")});
    if (ok) out.commit();
  }
  if (copyArea > 0) areas.close(copyArea);
  if (ok) {
    // In place whole: the copy's files replace the table's, and the old indexes go so that the
    // next open (here or at another workstation) builds them over the new contents.
    std::error_code ec;
    for (const auto& f : tableFiles(copy)) {
      fs::rename(f, dbf.parent_path() / (dbf.stem().string() + rt::upper(f.extension().string())), ec);
      if (ec) ok = false;
    }
    const TableDesc d(agtork);
    const std::string ext = INDFILEEXT(target, agtork);
    for (int i = 1; i <= d.indexCount(); ++i) fs::remove(dbf.parent_path() / (d.index(i).name + ext), ec);
  }
  removeTable(copy);
  areas.close(target);
  if (ok) {
    // The indexes over the new contents are built now rather than at the first use.
    if (DBSELECT(agtork, Value(false), Value(1), Value(true), &kArea)) areas.close(static_cast<int>(kArea.numberOr(0)));
  }
  areas.select(callerArea);
  return ok;
}

void NAPISZURES() {
  const std::string path = cikklistPath();
  if (!VANKERCIKK()) return;
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  const rt::Date last = rt::ctod(rt::alltrim(text));
  const rt::Date today = rt::clock::today();
  if (!last.empty() && !(last < today)) return;
  if (!HCIKKSZUR()) return;  // tried again at the next start
  // Written whole in its place, never through a link planted there.
  rt::writeFileReplacing(path, rt::dtoc(today));
}

VAB_REGISTER(articles_trading_goods) {
  using rt::Args;
  rt::registerFunction("VANKERCIKK", [](Args) { return Value(VANKERCIKK()); }, 0, 0);
  rt::registerFunction("NAPISZURES", [](Args) { NAPISZURES(); return Value(); }, 0, 0);
  rt::registerFunction("HCIKKSZUR", [](Args) { return Value(HCIKKSZUR()); }, 0, 0);
}

}  // namespace vab::articles
