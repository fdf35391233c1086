#include "print/report/slist.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "db/access/access.h"
#include "db/common/helpers.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_name.h"
#include "print/lists/work_tables.h"
#include "print/report/keys.h"
#include "print/report/report_util.h"
#include "print/report/slist_table.h"
#include "print/screen_size.h"
#include "ui/browse/browsedata.h"
#include "ui/browse/kbrowse_registry.h"
#include "ui/lookup/column_text.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/callstack.h"
#include "util/entry_check.h"
#include "util/value_text.h"
#include "util/array_values.h"

namespace vab::report {

using rt::Value;
using util::callIfExists;

namespace {

using detail::elem, detail::sizeOf, detail::sameValue, detail::byName, detail::upper;
using util::arr;
Value num(double d) { return Value::number(d); }
std::vector<Value>& items(Value& a) { return a.asArray()->items; }

Value block(std::function<Value(rt::Args)> fn, const char* text) {
  return Value(rt::CodeBlock::fromFunction(std::move(fn), text));
}

const char* pick(int lang, const char* hu, const char* de, const char* en) {
  return lang == 2 ? de : (lang == 3 ? en : hu);
}

std::string trim(std::string_view s) { return std::string(rt::alltrim(s)); }

// Function keys as the hot-key table numbers them (F2 = -1 ... F10 = -9).
constexpr int kF5 = -4, kF6 = -5, kF7 = -6, kF9 = -8;

void setKey(int key, const Value& blk) { callIfExists("SETKEY_R", {Value::number(key), blk}); }

// The screen-list state of the task for the scope of one list: a list started inside another
// list's drill-down builds its own and leaves the outer one as it was.
class StateScope {
 public:
  StateScope() : saved_(std::move(screenListState())) { screenListState() = ScreenListState(); }
  ~StateScope() { screenListState() = std::move(saved_); }
  StateScope(const StateScope&) = delete;
  StateScope& operator=(const StateScope&) = delete;

 private:
  ScreenListState saved_;
};

// What has to be undone however the list ends (also by a runtime error).
struct Cleanup {
  int entry = 0;
  int nTemp = 0;
  std::string tablePath;
  std::vector<std::string> extraFiles;
  Value aSavKey;
  bool keysSaved = false;
  Value oldPath;
  bool pathSet = false;
  bool deletedChanged = false;
  bool lDeleted = true;
  int nWork = 0;
  uint32_t workRec = 0;
  bool queryLayout = false;
  bool restorePosition = false;
  bool browseSlots = false;
  browse::KBrowseSlots savedSlots;

  ~Cleanup() {
    try {
      table::WorkAreas& areas = table::workAreas();
      if (nTemp > 0 && areas.area(nTemp)) areas.close(nTemp);
      std::error_code ec;
      if (!tablePath.empty()) std::filesystem::remove(tablePath, ec);
      for (const std::string& f : extraFiles) std::filesystem::remove(f, ec);
      areas.select(entry);
      if (keysSaved) callIfExists("RESTSETK", {aSavKey});
      if (deletedChanged) rt::currentTask().settings.deleted = lDeleted;
      if (restorePosition) {
        if (table::WorkArea* w = areas.area(nWork)) {
          w->goTo(workRec);
          if (queryLayout)
            if (table::WorkArea* cur = areas.currentArea(); cur && w->fieldCount() >= 1)
              cur->goTo(static_cast<uint32_t>(w->fieldGet(1).numberOr(0)));
        }
      }
      if (pathSet) callIfExists("SETPATH", {oldPath});
      if (browseSlots) browse::restoreKBrowse(savedSlots);
    } catch (...) {
    }
  }
};

// The work-table file names: "WS" + hhmmss, counted up until the name is this list's alone.
std::string claimWorkName(const std::string& dir) {
  std::string t = rt::clock::timeString();
  t.erase(std::remove(t.begin(), t.end(), ':'), t.end());
  std::string id = "WS" + t.substr(0, 6);
  WDBNEVELL(dir, id);
  return id;
}

}  // namespace

Value SLIST(const Value& oBrowseData, const Value& aBrAblak, const Value& nKindIn, const Value& aPicture,
            const Value& sCim) {
  VAB_PROC("SLIST");
  const int nLang = util::languageIndex();
  table::WorkAreas& areas = table::workAreas();
  const int entry = areas.current();
  rt::PrivateScope scope;
  Value& cIDVar = scope.declare("cID");
  Value& dbNevVar = scope.declare("DbNev");
  scope.declare("bOldError");
  Value& oBrowsVar = scope.declare("oBrows");
  Value& nKulcsEltol = scope.declare("nKulcsEltol", num(0));
  Value& nSLastRec = scope.declare("nSLastRec");
  Value& aWorkFileVar = scope.declare("aWorkFile");
  StateScope stateScope;
  ScreenListState& s = screenListState();

  // The list kind.
  Value nKind = nKindIn;
  const bool inDrill = VANRESZBR();
  if (inDrill) {
    nKind = num(1);
  } else {
    Value v;
    if (rt::findVar("SLFajta", v)) nKind = v;
  }
  auto bd = browse::asBrowseData(oBrowseData);
  if (!bd) return {};
  const Value aDatabase = (*bd)[browse::BrowseData::aDataBase];
  const Value aMezok = (*bd)[browse::BrowseData::aFldSpecW];
  const Value aSum = (*bd)[browse::BrowseData::aSumSpecW].isArray() ? (*bd)[browse::BrowseData::aSumSpecW] : Value::array();
  Value bEof = (*bd)[browse::BrowseData::bEof];
  const Value bEdit = (*bd)[browse::BrowseData::bEdit];
  const Value bFilter = (*bd)[browse::BrowseData::bFilter];
  const Value recList = (*bd)[browse::BrowseData::cWBFileNev];
  const Value oBrowse = (*bd)[browse::BrowseData::oBrowse];
  int kind = nKind.isNumeric() ? static_cast<int>(nKind.asNumber()) : 0;
  const Value dbWork = (*bd)[browse::BrowseData::nDBWork];
  const int nWork = dbWork.isNumeric() && dbWork.asNumber() > 0 ? static_cast<int>(dbWork.asNumber()) : entry;
  table::WorkArea* work = areas.area(nWork);
  table::WorkArea* listed = areas.area(entry);
  if (!work || !listed) return {};
  const bool queryLayout = nWork != entry;
  auto positionListed = [&] {
    if (queryLayout && work->fieldCount() >= 1) listed->goTo(static_cast<uint32_t>(work->fieldGet(1).numberOr(0)));
  };
  positionListed();
  const bool ownEof = !bEof.isBlock();  // the scan then asks the area itself
  if (ownEof) bEof = block([nWork](rt::Args) {
      table::WorkArea* w = table::workAreas().area(nWork);
      return Value(!w || w->eof());
    }, "{|| (nWork)->(Eof())}");
  s.cKeyExpr = trim(work->order() > 0 ? work->orderKey() : std::string());

  if (sizeOf(aSum) == 0) return {};
  s.aFields = Value::array();
  s.aKeyExpl = Value::array();
  Cleanup done;
  done.entry = entry;
  done.aSavKey = callIfExists("SAVSETK");
  done.keysSaved = true;

  if (!s.cKeyExpr.empty() && kind == 0) {
    if (upper(listed->order() > 0 ? listed->orderKey() : std::string()).find("DESCEND") != std::string::npos) {
      kind = 2;
    } else {
      const Value items = arr({arr({Value(pick(nLang, "Részösszegek megjelenítése", "Partialsummen anzeigen", "Display subtotals"))}),
                               arr({Value(pick(nLang, "Csak végösszeg(ek) listázása", "Nur Endsummen anzeigen", "Display totals only"))})});
      const Value help = arr({Value(pick(nLang, "A lista a részösszegeket és a végösszege(ke)t tartalmazza",
                                          "Die Liste zeigt die Partialsumme(n) und die Endsumme(n) an",
                                          "The list contains the subtotal and the total row(s)")),
                              Value(pick(nLang, "A lista csak a végösszege(ke)t tartalmazza", "Die Liste zeigt nur die Endsumme(n) an",
                                          "The list contains the total row only"))});
      const Value win = arr({num(6), num(15), num(16), num(55), Value(), Value(true), num(9), num(1), num(-1)});
      const Value title(pick(nLang, "A képernyőn megjelenő lista típusa", "Typ der angezeigten Liste", "Type of the list displayed"));
      const int chosen = static_cast<int>(callIfExists("BOXMENU", {items, help, title, num(1), win, num(2)}).numberOr(0));
      callIfExists("ABLAKZAR");
      if (chosen == 0) return {};
      kind = chosen;
    }
  }

  // Key levels.
  Value aKifejt = Value::array();
  std::vector<int> synthetic;  // levels whose key column was made from the work table's field
  bool fileExpl = false;       // a key column is explained through a look-up file
  Value indexEntry;
  auto columnShowing = [&](const Value& searched, Value& xKulcs) -> Value {
    for (int64_t i = 1; i <= sizeOf(aMezok); ++i)
      if (FKERES1(elem(aMezok, i), searched, xKulcs)) return elem(aMezok, i);
    xKulcs = Value();
    return {};
  };
  if (kind == 1) {
    if (!queryLayout) {
      s.nKeyLevels = 1;
      const std::string keyUp = upper(s.cKeyExpr);
      int keyField = 0;
      for (int f = 1; f <= listed->fieldCount(); ++f)
        if (keyUp.find(upper(trim(listed->fieldName(f)))) != std::string::npos) {
          keyField = f;
          break;
        }
      const std::string heading = keyField ? lookup::FEJGEN(aDatabase, num(keyField)) : std::string();
      Value keyCol;
      if (keyField && keyUp == upper(trim(listed->fieldName(keyField)))) {
        Value xKulcs;
        const Value col = columnShowing(num(keyField), xKulcs);
        if (!col.isNil()) {
          keyCol = col;
          if (!xKulcs.isNil()) {
            keyCol = xKulcs;
            std::vector<Value> e{elem(col, 1), num(1), elem(col, 3)};
            if (sizeOf(col) >= 4) e.push_back(elem(col, 4));
            items(s.aKeyExpl).push_back(arr({num(1), arr(std::move(e))}));
          }
        }
      }
      if (keyCol.isNil()) {
        const std::string expr = s.cKeyExpr;
        const Value probe = table::compileIndexExpression(expr)->call({});
        rt::BlockPtr compiled = table::compileIndexExpression(expr);
        keyCol = arr({Value(heading), block([compiled](rt::Args) { return compiled->call({}); }, "{|| &(cKeyExpr)}"),
                      Value(std::string(1, probe.isString() ? 'C' : probe.isNumeric() ? 'N' : probe.isDate() ? 'D' : probe.isLogical() ? 'L' : 'C'))});
      }
      items(s.aFields).push_back(keyCol);
    } else {
      Value aSortField;
      rt::findVar("aSortField", aSortField);
      const int levels = work->fieldCount() - 1;
      if (levels >= 1 && levels == sizeOf(aSortField)) {
        s.nKeyLevels = levels;
        for (int L = 1; L <= levels; ++L) {
          const Value sf = elem(aSortField, L);
          Value xKulcs;
          const Value col = columnShowing(sf, xKulcs);
          Value keyCol;
          if (levels == 1 && !col.isNil()) {
            keyCol = col;
            if (!xKulcs.isNil()) {
              keyCol = xKulcs;
              Value fileSpec;
              const Value table = KIFFILE(col, Value(), &fileSpec);
              std::vector<Value> e{table, num(1), KIFMEZO(elem(col, 3)), elem(col, 4)};
              if (!rt::isEmpty(fileSpec)) {
                e.push_back(fileSpec);
                fileExpl = true;
              }
              items(s.aKeyExpl).push_back(arr({num(1), arr(std::move(e))}));
            }
          } else if (levels > 1 && !col.isNil()) {
            keyCol = col;
          }
          if (keyCol.isNil()) {
            std::vector<Value> c{Value(FEJGEN_W(aDatabase, sf)), WKULCSGEN(nWork, L + 1)};
            if (levels == 1) c.push_back(Value(work->structure()[1].type == 'C' ? "C" : std::string(1, work->structure()[1].type)));
            keyCol = arr(std::move(c));
            synthetic.push_back(L);
          }
          items(s.aFields).push_back(keyCol);
        }
      } else {
        s.nKeyLevels = 1;
        Value aOrdMezo;
        rt::findVar("aOrdMezo", aOrdMezo);
        const int order = std::max(work->order(), 1);
        nKulcsEltol = num(order - 1);
        Value keyCol = elem(aOrdMezo, order);
        if (keyCol.isNil()) keyCol = arr({Value(""), WKULCSGEN(nWork, order + 1)});
        items(s.aFields).push_back(keyCol);
      }
    }
    // The work table gets the listed table's index of this order, keyed on its first field.
    if (s.nKeyLevels == 1) {
      for (int64_t i = 4; i <= sizeOf(aDatabase); ++i) {
        const Value entry = elem(aDatabase, i);
        if (!entry.isArray() || upper(trim(elem(entry, 2).stringOr(""))) != upper(s.cKeyExpr)) continue;
        IndexSpec spec = indexSpecFrom(entry);
        spec.key = "W1";
        indexEntry = makeIndexSpec(spec);
        break;
      }
    }
  }

  // Explanations of key columns by code look-ups.
  for (int L = 1; L <= s.nKeyLevels; ++L) {
    const Value kc = elem(s.aFields, L);
    if (!kc.isNumeric()) continue;
    const bool synth = std::find(synthetic.begin(), synthetic.end(), L) != synthetic.end();
    for (int64_t i = 1; i <= sizeOf(aMezok); ++i) {
      const Value x = elem(aMezok, i);
      if (x.isArray() && elem(x, 2).isNumeric() && elem(x, 2).asNumber() == kc.asNumber() && elem(x, 3).isNumeric() &&
          elem(x, 3).asNumber() > 1) {
        if (synth) {
          items(aKifejt).push_back(Value());
        } else {
          std::vector<Value> e{elem(x, 1), num(L), elem(x, 3)};
          if (sizeOf(x) >= 4) e.push_back(elem(x, 4));
          items(aKifejt).push_back(arr(std::move(e)));
        }
        break;
      }
    }
  }
  bool hasExpl = false;
  for (const Value& e : aKifejt.asArray()->items) hasExpl = hasExpl || e.isArray();

  // Sum columns and pictures.
  Value pictures = Value::array();
  for (int L = 0; L < s.nKeyLevels + (s.nKeyLevels == 0 ? 1 : 0); ++L) items(pictures).push_back(Value());
  for (int64_t i = 1; i <= sizeOf(aSum); ++i) {
    const Value spec = elem(aSum, i);
    items(s.aFields).push_back(spec);
    Value pic, xk;
    for (int64_t j = 1; j <= sizeOf(aMezok); ++j)
      if (FKERES1(elem(aMezok, j), spec, xk)) {
        pic = elem(aPicture, j);
        break;
      }
    if (rt::isEmpty(pic) && spec.isArray() && sizeOf(spec) > 3) pic = elem(spec, 4);
    items(pictures).push_back(pic);
  }

  // The work table.
  const std::string dir = RDRIVE();
  const std::string cID = claimWorkName(dir);
  cIDVar = Value(cID);
  done.tablePath = dir + cID + ".DBF";
  const std::string title = elem(elem(aDatabase, 1), 2).stringOr("");
  const std::string wTitle = title + rt::chr(255) +
                             (s.nKeyLevels > 0 ? pick(nLang, "(Összegek)", "(Subtotals)", "(Subtotals)")
                                               : pick(nLang, "(Végösszegek)", "(Totals)", "(Totals)"));
  const Value made = WSTRGEN(aDatabase, aSum, nLang);
  const Value titles = elem(made, 2);
  {
    // The count field holds as many digits as the rows the scan can count: the total row of a
    // table of a million rows would otherwise widen it, copying every row written before.
    const double most = sizeOf(recList) > 0 ? static_cast<double>(sizeOf(recList)) : static_cast<double>(work->lastRec());
    const Value structure = elem(made, 1);
    if (sizeOf(structure) > 0) {
      const Value countField = elem(structure, sizeOf(structure));
      const int digits = static_cast<int>(LTRIMSTR(num(most)).size());
      if (countField.isArray() && digits > countField.asArray()->at(3).numberOr(0)) countField.asArray()->at(3) = num(digits);
    }
  }
  Value head = arr({Value(cID), Value(wTitle), Value(false), Value("DBFNTX")});
  std::vector<Value> descItems{head, titles, titles};
  const std::string indexPath = dir + cID + ".NTX";
  if (!indexEntry.isNil()) {
    indexEntry.asArray()->at(1) = Value(cID);
    descItems.push_back(indexEntry);
  }
  Value aWorkFile = Value::array(std::move(descItems));
  scope.declare(cID, aWorkFile);
  aWorkFileVar = aWorkFile;
  done.pathSet = true;
  RDRIVEGEN(done.oldPath);
  table::createTable(done.tablePath, table::structureFromArray(elem(made, 1)), table::Engine::DbfNtx);
  table::OpenSpec open;
  open.file = done.tablePath;
  open.alias = cID;
  open.shared = false;
  open.engine = table::Engine::DbfNtx;
  const int nTemp = areas.use(open, 0);
  done.nTemp = nTemp;
  const bool lIndexed = !indexEntry.isNil();
  if (s.nKeyLevels == 1 && kind == 1) done.extraFiles.push_back(indexPath);
  areas.select(entry);
  dbNevVar = Value(cID + ".DBF");

  // The summing scan.
  done.nWork = nWork;
  done.workRec = work->recNo();
  done.queryLayout = queryLayout;
  done.restorePosition = true;
  if (s.nKeyLevels > 0) {
    s.aKeyValues = Value::array(std::vector<Value>(static_cast<size_t>(s.nKeyLevels)));
    s.aKeyTexts = Value::array(std::vector<Value>(static_cast<size_t>(s.nKeyLevels)));
    SKULCSGEN(nWork);
  }
  const Value progressText(pick(nLang, "Összegzés", "Summieren", "Summarizing"));
  callIfExists("MOZIZ", {Value("E"), progressText, num(nWork), Value(true)});
  const int total = static_cast<int>(work->lastRec());
  // The position goes to the progress window every 5 to 10 records up to ten thousand, then
  // every thousandth of the table but at least every 100 records: the bar moves a pixel at a
  // time at most, and a stop is seen within a hundred records.
  const int step = std::clamp(total / 1000, std::clamp(total / 300, 5, 10), 100);
  const int nSums = static_cast<int>(sizeOf(aSum));
  std::vector<bool> numeric(static_cast<size_t>(nSums), true);
  for (int i = 0; i < nSums; ++i) numeric[i] = lookup::ADATGEN(elem(aSum, i + 1)).isNumeric();
  s.keyBlock = s.cKeyExpr.empty() ? nullptr : screenListKeyBlock(nWork, s.cKeyExpr);
  const rt::BlockPtr keyBlock = s.keyBlock;
  // A key that is a bare field of the scanned area is read as its block reads it there.
  const int keyField = keyBlock ? screenListKeyField(nWork, s.cKeyExpr) : 0;
  const bool hasList = sizeOf(recList) > 0;
  int64_t listPos = 1;
  int changes = 0, counted = 0;
  bool scopeEnded = false;
  const std::string processed = pick(nLang, "feldolgozott", "bearbeitet", "processed");
  auto goOn = [&] {
    if (hasList) return listPos <= sizeOf(recList);
    if (scopeEnded) return false;
    if (ownEof) {
      table::WorkArea* w = areas.area(nWork);
      return w && !w->eof();
    }
    return !(*bEof.asBlock())().logicalOr(false);
  };
  // The accumulators are added up as plain numbers row by row and handed to the state's
  // accumulators before each row is written (which clears the ones it wrote).
  const size_t accWidth = static_cast<size_t>(s.nKeyLevels + 1);
  std::vector<double> acc(static_cast<size_t>(nSums + 1) * accWidth, 0);
  std::vector<Value> sumSpecs;
  for (int i = 1; i <= nSums; ++i) sumSpecs.push_back(elem(aSum, i));
  auto accOf = [&](int i) { return elem(s.aSumAcc, i + 1).asArray(); };
  auto takeAcc = [&] {
    for (int i = 0; i <= nSums; ++i) {
      const auto a = accOf(i);
      for (size_t e = 1; e <= accWidth; ++e) acc[static_cast<size_t>(i) * accWidth + e - 1] = a->at(e).numberOr(0);
    }
  };
  auto giveAcc = [&] {
    for (int i = 0; i <= nSums; ++i) {
      const auto a = accOf(i);
      for (size_t e = 1; e <= accWidth; ++e) a->at(e) = num(acc[static_cast<size_t>(i) * accWidth + e - 1]);
    }
  };
  auto writeRows = [&](bool final, bool expl, bool indexed) {
    giveAcc();
    SUMIRDB(nWork, nTemp, final, expl, indexed);
    takeAcc();
  };
  takeAcc();
  // One key level: a group's row is written as SUMIRDB writes it, straight from the plain
  // accumulators, and the next group's key taken as SKULCSGEN takes it, from the key just read.
  std::optional<GroupRowWriter> groupRows;
  if (s.nKeyLevels == 1 && keyBlock) groupRows.emplace(nTemp);
  const Value keyColumn = elem(s.aFields, 1);
  const int keyOffset = 2 + static_cast<int>(nKulcsEltol.numberOr(0));
  std::vector<double> groupSums(static_cast<size_t>(nSums + 1), 0);
  auto endGroup = [&](const Value& next) {
    for (int i = 0; i <= nSums; ++i) {
      double& a = acc[static_cast<size_t>(i) * accWidth + 1];
      groupSums[static_cast<size_t>(i)] = a;
      a = 0;
    }
    Value& value = s.aKeyValues.asArray()->at(1);
    Value& text = s.aKeyTexts.asArray()->at(1);
    groupRows->write(value, text, groupSums);
    s.xKeyValue = next;
    value = areas.current() == nWork ? next : (keyOffset <= work->fieldCount() ? work->fieldGet(keyOffset) : Value());
    // The key text is written only where the field does not take the value; a plain field's
    // text is then not made at all.
    text = keyColumn.isNumeric() && groupRows->takes(value) ? Value() : Value(lookup::CADATGEN(keyColumn));
  };
  while (goOn()) {
    if (hasList) listed->goTo(static_cast<uint32_t>(elem(recList, listPos).numberOr(0)));
    positionListed();
    if (s.nKeyLevels > 0 && keyBlock) {
      Value v;
      if (keyField > 0) {
        v = work->fieldGet(keyField);
      } else {
        table::AreaScope in(nWork);
        v = keyBlock->call({});
      }
      if (!sameValue(v, s.xKeyValue)) {
        if (groupRows) endGroup(v);
        else writeRows(false, hasExpl, false);
        ++changes;
      }
    }
    // A record marked deleted adds nothing, and is not counted either.
    if (!listed->deleted()) {
      for (int i = 0; i <= nSums; ++i) {
        double x = 1;
        if (i < nSums) {
          const Value& spec = sumSpecs[static_cast<size_t>(i)];
          // A field of the listed area is read as ADATGEN reads it, without looking the areas up again.
          const Value v = numeric[i] ? (spec.isNumeric() ? areas.need("ADATGEN").fieldGet(static_cast<int>(spec.asInt()))
                                                         : lookup::ADATGEN(spec))
                                     : VALSTRTRAN(lookup::CADATGEN(spec));
          // The sum is of the values as shown: each rounded to the column's decimals.
          x = rt::roundHalfAway(v.numberOr(0), s.aSumDec[static_cast<size_t>(i)]);
        }
        double* a = &acc[static_cast<size_t>(i) * accWidth];
        for (size_t e = 0; e < accWidth; ++e) a[e] += x;
      }
    }
    work->skip(1);
    ++counted;
    Value stop;
    if (counted % step == 0) KIVDBIR(num(counted), num(counted), Value(processed), &stop, nLang);
    if (bFilter.isBlock() && !hasList) {
      if (!work->eof()) {
        positionListed();
        while (!work->eof() && !(*bFilter.asBlock())().logicalOr(false)) {
          work->skip(1);
          positionListed();
        }
      }
      if (work->eof()) scopeEnded = true;
    }
    if (hasList) ++listPos;
    if (stop.logicalOr(false)) {
      const std::string answer = upper(callIfExists("LMEGALLIT").stringOr(""));
      if (answer == "F" || answer == "W" || answer == "C") continue;
      if (answer == "K" || answer == "V" || answer == "E") {
        callIfExists("MOZIZ", {Value("U")});
        return {};
      }
      break;
    }
  }
  if (s.nKeyLevels > 0) writeRows(false, hasExpl, false);
  writeRows(true, false, lIndexed);
  if (lIndexed) {
    // Built once over the rows written: keeping it up to date row by row costs far more.
    table::WorkArea::IndexCreate ic;
    ic.bagPath = indexPath;
    ic.keyText = "W1";
    areas.area(nTemp)->createIndex(ic);
  }
  const int groups = changes + 1;
  KIVDBIR(num(counted), num(counted), Value(processed));
  callIfExists("MOZIZ", {Value("U")});
  areas.select(nTemp);
  table::WorkArea* wt = areas.area(nTemp);
  wt->writeBack();  // the list's own work table: deleted when it ends
  wt->goTop();

  // The screen-list browse.
  Value win = Value::array();
  for (const Value& v : aBrAblak.isArray() ? aBrAblak.asArray()->items : std::vector<Value>{}) items(win).push_back(v);
  while (sizeOf(win) < 4) items(win).push_back(num(0));
  auto at = [&](int i) { return win.asArray()->at(i).numberOr(0); };
  win.asArray()->at(1) = num(at(1) + 2);
  win.asArray()->at(2) = num(at(2) + 2);
  win.asArray()->at(3) = num(at(3) - 2);
  win.asArray()->at(4) = num(at(4) - 2);
  if (s.nKeyLevels == 0) {
    win.asArray()->at(1) = num(8);
    win.asArray()->at(3) = num(14);
  } else if (at(3) - at(1) < 5) {
    win.asArray()->at(3) = num(std::min(at(1) + wt->lastRec() + 3, static_cast<double>(RMAXROW() - 3)));
  }
  win.asArray()->at(3) = num(at(3) + 3);

  Value columns = Value::array();
  for (int i = 1; i <= wt->fieldCount(); ++i) items(columns).push_back(num(i));
  done.browseSlots = true;
  done.savedSlots = browse::saveKBrowse();
  oBrowsVar = oBrowse;

  const bool oneLevel = kind == 1 && s.nKeyLevels == 1;
  std::string tail;
  Value rowAction;
  if (oneLevel && !inDrill) {
    const Value cid(cID);
    setKey(kF5, block([cid, columns](rt::Args) {
      callIfExists("SWSORT", {cid, columns});
      return Value();
    }, "{|| SWSORT(cID, aFldSpec)}"));
    setKey(kF6, block([](rt::Args) {
      callIfExists("BRSZAZ");
      return Value();
    }, "{|| BRSZAZ()}"));
    tail += std::string(pick(nLang, ",Rendez(akt.oszlopra)", ",Auf akt. Kolumne ordnen", ",Order by current column")) + ":F5";
    if (!rt::isEmpty(oBrowse)) {
      const Value savKey = done.aSavKey;
      rowAction = block([=](rt::Args) {
        std::vector<Value> a{aDatabase, num(nWork), aMezok, aSum, savKey, bEdit, sCim, num(nTemp), aBrAblak, aPicture};
        byName("RESZBROWS", a);
        return Value();
      }, "{|| RESZBROWS(...)}");
      tail += pick(nLang, ",Enter:Rész áttekintés", ",Enter:Details anzeigen", ",Enter:display details");
    }
  }

  // Codes and their descriptions.
  bool listCodes = false;
  if (sizeOf(s.aKeyExpl) > 0 && (hasExpl || fileExpl)) {
    const std::string answer = callIfExists("RMESSAGEBOX", {Value(), Value(),
        Value(pick(nLang, "A kódokat is listázza ?", "Kode auch listen ?", "List codes as well ?")), Value(), Value("IN")}).stringOr("");
    listCodes = !answer.empty() && upper(answer)[0] == std::string("IJY")[static_cast<size_t>(std::clamp(nLang, 1, 3) - 1)];
  }
  auto insertAt = [](Value& a, int64_t pos, const Value& v) {
    auto& it = items(a);
    const int64_t p = std::clamp<int64_t>(pos, 1, static_cast<int64_t>(it.size()) + 1);
    it.insert(it.begin() + (p - 1), v);
  };
  if (!listCodes && sizeOf(s.aKeyExpl) > 0) {
    for (const Value& e : s.aKeyExpl.asArray()->items) {
      const int64_t k = static_cast<int64_t>(elem(e, 1).numberOr(0));
      const Value spec = elem(e, 2);
      if (k < 1 || k > sizeOf(columns)) continue;
      const Value fileSpec = elem(spec, 5);
      if (fileSpec.isArray()) {
        std::vector<Value> c{elem(fileSpec, 1), num(k), elem(fileSpec, 3)};
        if (sizeOf(fileSpec) > 3) c.push_back(Value());
        columns.asArray()->at(k) = arr(std::move(c));
      } else {
        std::vector<Value> c;
        for (int64_t j = 1; j <= std::min<int64_t>(sizeOf(spec), 4); ++j) c.push_back(elem(spec, j));
        columns.asArray()->at(k) = arr(std::move(c));
      }
    }
  }
  if (listCodes && fileExpl) {
    for (const Value& e : s.aKeyExpl.asArray()->items) {
      const Value fileSpec = elem(elem(e, 2), 5);
      if (!fileSpec.isArray()) continue;
      const int64_t k = static_cast<int64_t>(elem(e, 1).numberOr(0));
      for (int64_t p = 1; p <= sizeOf(columns); ++p)
        if (elem(columns, p).isNumeric() && elem(columns, p).asNumber() == k) {
          insertAt(columns, p + 1, arr({elem(fileSpec, 1), num(k), elem(fileSpec, 3)}));
          insertAt(pictures, p + 1, Value());
          break;
        }
    }
  }
  if (hasExpl) {
    for (const Value& e : aKifejt.asArray()->items) {
      if (!e.isArray()) continue;
      const Value L = elem(e, 2);
      for (int64_t p = 1; p <= sizeOf(columns); ++p)
        if (elem(columns, p).isNumeric() && elem(columns, p).asNumber() == L.numberOr(-1)) {
          insertAt(columns, p + 1, e);
          insertAt(pictures, p + 1, Value());
          break;
        }
    }
  }

  Value colourBlocks;
  if (oneLevel) {
    Value extra;
    if (rt::findVar("WTKimSumFld", extra) && sizeOf(extra) > 0) {
      Value pic;
      const bool pics = rt::findVar("WTKimPic", pic) && !rt::isEmpty(pic);
      if (pics) items(pictures).push_back(Value());
      for (int64_t i = 1; i <= sizeOf(extra); ++i) {
        items(columns).push_back(elem(extra, i));
        if (pics) items(pictures).push_back(pic.isString() ? pic : elem(pic, i));
      }
    }
    Value sw;
    if (rt::findVar("WTKimLstS", sw) && rt::findFunction("WTKimLstS")) {
      const Value win2 = win;
      setKey(kF7, block([=](rt::Args) {
        std::vector<Value> a{aDatabase, num(nWork), win2, aMezok, aSum, columns};
        byName("WTKimLstS", a);
        return Value();
      }, "{|| WTKimLstS(...)}"));
      tail += ",F7:Gyűjőkkel";
    }
    if (wt->lastRec() > 0) {
      wt->goTop();
      if (wt->fieldGet(1).isString()) {
        tail += ",F9:Főösszegek képzése";
        auto state = std::make_shared<std::vector<Value>>(std::vector<Value>{Value(false), Value(), Value()});
        const bool callerDeleted = rt::currentTask().settings.deleted;
        setKey(kF9, block([state, callerDeleted](rt::Args) {
          bool& del = rt::currentTask().settings.deleted;
          del = callerDeleted;
          try {
            byName("FOOSSZEG", *state);
          } catch (...) {
            rt::currentTask().settings.deleted = true;
            throw;
          }
          rt::currentTask().settings.deleted = true;
          return Value();
        }, "{|| FOOSSZEG(@lVoltOsszeg, @aElozoBrPar, @cSzov)}"));
        nSLastRec = num(wt->lastRec());
        colourBlocks = arr({block([](rt::Args) {
          Value last;
          rt::findVar("nSLastRec", last);
          table::WorkArea* a = table::workAreas().currentArea();
          const bool after = a && last.isNumeric() && a->recNo() > last.asNumber();
          return after ? arr({num(1), num(2)}) : arr({num(3), num(4)});
        }, "{|| SLColor()}")});
        done.lDeleted = callerDeleted;
        done.deletedChanged = true;
        rt::currentTask().settings.deleted = true;
      }
      wt->goTop();
    }
  }
  Value extraCols;
  if (rt::findVar("SLFldKieg", extraCols) && extraCols.isArray()) {
    for (const Value& e : extraCols.asArray()->items) {
      int64_t pos = static_cast<int64_t>(elem(e, 1).numberOr(0)) + (listCodes ? 1 : 0);
      const Value spec = elem(e, 2);
      if (pos > sizeOf(columns)) {
        items(columns).push_back(spec);
      } else {
        insertAt(columns, pos, spec);
        if (sizeOf(spec) >= 4) {
          while (sizeOf(pictures) < pos - 1) items(pictures).push_back(Value());
          insertAt(pictures, pos, elem(spec, 4));
        }
      }
    }
  }
  if (sCim.isArray() && elem(sCim, 2).stringOr("").find(WMG("P")) != std::string::npos) tail += "," + WMG("P");

  Value specBlock, specBlockP;
  rt::findVar("SLSpecBlock", specBlock);
  rt::findVar("SLSpecBlockP", specBlockP);
  const std::string keyHelp = WMG("K") + " (" + std::to_string(groups) + "/" + std::to_string(work->lastRec()) + ")" + tail;
  const Value browseTitle = arr({Value(wTitle), Value(keyHelp), specBlock.isBlock() ? specBlock : Value(),
                                 specBlockP.isBlock() ? specBlockP : Value()});
  Value sumNil, fitNil;
  std::vector<Value> args{aWorkFile, win, browseTitle, columns, sumNil, Value(), Value(), colourBlocks, Value(false),
                          Value(), Value(), rowAction, Value(), MFILL(columns), Value(), pictures};
  byName("KODBROWSE", args);
  return {};
}

VAB_REGISTER(report_slist) {
  rt::registerFunction("SLIST", [](rt::Args a) { return SLIST(a[1], a[2], a[3], a[4], a[5]); }, 1, 5);
}

}  // namespace vab::report
