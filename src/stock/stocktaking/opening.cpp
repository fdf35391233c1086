#include "stock/stocktaking/opening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/stocktaking/codes.h"
#include "stock/stocktaking/selection.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
namespace pub = rt::publics;

namespace {

using vab::say;

// The year a file was last written, 0 when it is not there.
int fileYear(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  std::tm tm{};
  const time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

// A table made under a name of its own beside the target and linked in under the target's name
// only when no such file exists: two workstations opening the same count at once keep one of
// the two copies whole, and nobody sees a half-made table. False when the name was taken.
bool placeNew(const std::string& made, const std::string& target) {
  const bool placed = ::link(made.c_str(), target.c_str()) == 0;
  ::unlink(made.c_str());
  return placed;
}

std::string siblingTemp(const std::string& dir) {
  const std::string path = rt::createUniqueFile(dir, "LN", ".DBF");
  ::unlink(path.c_str());  // the table engine creates the file itself
  return path;
}

std::string dirOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// The count's lines table: a copy of the base table with its records (plain), or an empty
// table of its structure (header installation). False when nothing could be made.
bool makeLines(const Value& leltar, const std::string& path, bool header) {
  if (!DBSELECT(leltar, Value(false), Value(1))) return false;
  table::WorkArea* wa = table::workAreas().currentArea();
  const std::string temp = siblingTemp(dirOf(path));
  if (header) {
    table::createTable(temp, wa->structure(), table::Engine::DbfNtx);
  } else {
    table::CopySpec spec;
    spec.path = temp;
    table::copyTo(*wa, spec);
  }
  DB_IO(leltar, DBIO_CLOSE);
  return placeNew(temp, path);
}

// The frozen copy of the stock table: its structure (outside the header installation with the
// settlement and sale price of each article beside it) and every record of the live table.
bool makeFrozen(const Value& raktar, const std::string& path, bool headerInstallation) {
  if (!DBSELECT(raktar, Value(false), Value(1))) return false;
  table::WorkArea* live = table::workAreas().currentArea();
  std::vector<table::FieldDef> fields = live->structure();
  const std::string livePath = realPath(FILEPATH(TableDesc(raktar).file() + ".DBF"));
  DB_IO(raktar, DBIO_CLOSE);
  bool priced = false;
  if (!headerInstallation) {
    priced = true;
    bool hasSale = false;
    for (const auto& f : fields) hasSale = hasSale || rt::upper(f.name).starts_with("RELADAR");
    if (!hasSale) {
      fields.push_back({"RBESZERZAR", 'N', 12, 2});
      fields.push_back({"RELADAR", 'N', 12, 2});
    }
  }
  const std::string temp = siblingTemp(dirOf(path));
  if (headerInstallation)
    table::createTable(temp, fields, table::Engine::DbfNtx);
  else
    table::createTable(temp, fields);
  auto& areas = table::workAreas();
  const int here = areas.current();
  table::OpenSpec open;
  open.file = temp;
  open.alias = "LNFROZEN";
  open.shared = false;
  if (headerInstallation) open.engine = table::Engine::DbfNtx;
  const int area = areas.use(open, 0);
  if (area == 0) {
    ::unlink(temp.c_str());
    areas.select(here);
    return false;
  }
  table::WorkArea* copy = areas.area(area);
  table::CopySpec from;
  from.path = livePath;
  table::appendFrom(*copy, from);
  if (priced) {
    const Value agtor = pub::get("agtor");
    const int buyPos = copy->fieldPos("RBESZERZAR"), salePos = copy->fieldPos("RELADAR");
    rt::ShowDeletedScope all(true);
    for (copy->goTop(); !copy->eof(); copy->skip(1)) {
      const Value article = copy->fieldGet(2);
      double buy = 0, sale = 0;
      Value save;
      if (TableDesc::isDescriptor(agtor) && DBSET(agtor, save, Value(1))) {
        table::WorkArea* a = table::workAreas().currentArea();
        if (a && a->seek(article, false)) {
          buy = a->fieldGet(13).numberOr(0);
          sale = a->fieldGet(7).numberOr(0);
        }
        DBREST(save);
      }
      if (buyPos > 0) copy->fieldPut(buyPos, Value::number(buy, 2));
      if (salePos > 0) copy->fieldPut(salePos, Value::number(sale, 2));
    }
  }
  areas.close(area);
  areas.select(here);
  return placeNew(temp, path);
}

// The count's header record and its form (header installation).
void writeHeader(int warehouse, const std::string& time) {
  const Value lfej = pub::get("lfej");
  if (!TableDesc::isDescriptor(lfej)) {
    say("A leltár fejtábla (LFEJ) leírása hiányzik, a leltár fejadata nem készült el !");
    return;
  }
  double last = 0;
  {
    rt::ShowDeletedScope all(true);
    if (!DBSELECT(lfej, Value(false), Value(1))) return;
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->goBottom();
    if (!wa->eof()) last = wa->fieldGet(1).numberOr(0);
  }
  if (!DB_IO(lfej, DBIO_APPEND)) return;
  table::WorkArea* wa = table::workAreas().currentArea();
  wa->fieldPut(1, Value::number(last + 1));
  wa->fieldPut(2, Value(warehouse));
  wa->fieldPut(3, Value(rt::clock::today()));
  wa->fieldPut(6, Value("1"));
  if (wa->fieldCount() > 6) wa->fieldPut(7, Value(time));
  DB_IO(lfej, DBIO_COMMIT);

  rt::PrivateScope scope;
  Value& get = scope.declare("aGet", Value::array(std::vector<Value>(static_cast<size_t>(wa->fieldCount()))));
  (void)get;
  std::vector<Value> specs;
  for (int i = 1; i <= 7 && i <= wa->fieldCount(); ++i) {
    std::vector<Value> s{Value(i), Value(), Value(), Value(), Value(), Value(), Value()};
    // The two free fields are the clerk's entries; what the opening wrote is shown only.
    if (i == 4 || i == 5) s.resize(5);
    else s[6] = Value(1);
    specs.push_back(Value::array(std::move(s)));
  }
  const Value fields = Value::array(std::move(specs));
  util::callIfExists("AGETGEN", {lfej, fields, Value(2)});
  const Value words = util::varValue("KarbAkcio");
  const std::string action = words.isArray() && words.asArray()->size() >= 2 ? words.asArray()->at(2).stringOr("") : "";
  const Value window = Value::array({Value(2), Value(2), Value(22), Value(75), Value(), Value(true), Value(3), Value(1)});
  const Value key = util::callIfExists("AGETINP", {lfej, window, Value(TableDesc(lfej).title() + " " + action), fields, Value(2),
                                                  Value(), Value(true)});
  util::callIfExists("ABLAKZAR");
  if (key.numberOr(0) == 3 && DBSELECT(lfej, Value(false))) {
    util::callIfExists("AGETFELD", {fields, Value(2)});
    DB_IO(lfej, DBIO_COMMIT);
  }
  DBSELECT(lfej, Value(false));
  DB_IO(lfej, DBIO_UNLOCK);

  const Value ltet = pub::get("ltet");
  if (TableDesc::isDescriptor(ltet) && DBSELECT(ltet, Value(false), Value(1)) &&
      table::workAreas().currentArea()->lastRec() == 0 && DB_IO(ltet, DBIO_APPEND)) {
    DB_IO(ltet, DBIO_COMMIT);
    DB_IO(ltet, DBIO_UNLOCK);
  }
}

}  // namespace

void LELTARINIT() {
  VAB_PROC("LELTARINIT");
  const bool vozove = util::logicalIfExists("LVOZOVE", {}, false);
  // The count header table gets a header for every count opened. The files take the header
  // code (several counts a day) only where counts are selected through their header; elsewhere
  // the selection lists the day's plain counts, so a count named by the header code could never
  // be entered, listed or posted.
  const bool headerRecord = VANDBFILE("LFEJ");
  const bool header = headerRecord && vozove;
  const bool fogasz = util::logicalIfExists("LFOGASZ", {}, false);
  const std::string prefix = countDirPrefix();
  const rt::Date today = rt::clock::today();
  const Value leltar = pub::get("leltar"), raktar = pub::get("raktar");
  if (!pub::exists("leltarw")) {
    pub::create("leltarw", Value());
    pub::create("raktarw", Value());
  }
  pub::set("leltarw", leltar);
  pub::set("raktarw", raktar);

  const std::string question = "Új leltár felvételét kezdeményezi " + rt::dtoc(today) + " napra ?";
  const std::string answer =
      rt::upper(util::callIfExists("RMESSAGEBOX", {Value(), Value(), Value(question), Value(), Value("IN")}).stringOr(""));
  if (answer != "I") return;
  if (!TableDesc::isDescriptor(leltar) || !TableDesc::isDescriptor(raktar)) {
    say("A leltár alaptábla (LELTAR) nem található !");
    return;
  }

  int warehouse = 1;
  if (header) {
    const Value chosen = LELTRAKSET(Value(true));
    if (chosen.isNumeric()) warehouse = static_cast<int>(chosen.asInt());
  }
  const std::string time = rt::strtran(rt::clock::timeString(), ":");
  const CountNames names = header ? countNames(headerCode(today, Value(time)), false) : countNames(plainCode(today), true);
  const std::string linesPath = rt::resolveTaskPath((header ? prefix : std::string()) + names.lines + ".DBF");
  const std::string stockPath = rt::resolveTaskPath((vozove ? prefix : std::string()) + names.stock + ".DBF");

  // A plain code comes back every ten years: files of that code written in an earlier year are
  // an old count, never today's.
  for (const std::string& path : {linesPath, stockPath}) {
    const int year = fileYear(path);
    if (year != 0 && year < today.year()) {
      say("A(z) " + std::filesystem::path(path).filename().string() + " állomány egy " + std::to_string(year) +
          ". évi leltáré !|Új leltár ezen a napon nem nyitható.");
      return;
    }
  }

  const bool linesThere = fileYear(linesPath) != 0;
  if (linesThere) {
    // The same minute under the header installation: that count is kept, with its one header.
    say(header ? "Ebben a percben már nyitottak leltárt (" + names.lines + ") !" : "Az adott napi leltár állomány már létezik !");
  } else if (!makeLines(leltar, linesPath, header)) {
    if (fileYear(linesPath) == 0) return;
  }
  if (!header && !linesThere && !fogasz) {
    selectCount(names.code, true);
    const Value chosen = LELTRAKSET(Value(true));
    if (chosen.isNumeric()) warehouse = static_cast<int>(chosen.asInt());
    LELTARRESET();
  }

  if (fileYear(stockPath) != 0) {
    if (!header) say("Az adott napi készlet mentés állomány már létezik !");
  } else {
    makeFrozen(raktar, stockPath, vozove);
  }

  if (headerRecord && !linesThere) writeHeader(warehouse, time);
}

VAB_REGISTER(stock_count_opening) {
  rt::registerEntryPoint("LELTARINIT", [](Args) {
    LELTARINIT();
    return Value();
  }, 0, 0);
}

}  // namespace vab::stock::count
