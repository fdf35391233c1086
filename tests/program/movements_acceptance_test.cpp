// Goods movements as a clerk meets them, over a data directory made as `vab --create-data` makes
// it, with the movement codes 1 "˝" (transfer), 2 "-" (issue) and 3 "+" (receipt), the sites 1
// and 2, and the articles A (3 in stock at site 1) and B (10). The menu rows start the real
// entry, list and transfer functions; the real checks, stock check and stock posting run; the
// entry window, the browse windows and the message box are played by stand-ins that type, press
// keys and answer as the clerk would, running each entry's own checks as the window does when
// the entry is left. Two workstations open invoice work files at once. python3-dbf reads the
// movement and stock tables back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/menu/calltext.h"
#include "app/menu/menutable.h"
#include "db/access/access.h"
#include "db/keys/keys.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"
#include "ui/form/entry_state.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

constexpr int kF5 = -4;

// One entry as the clerk fills it: the value place (field number) and the values tried in turn
// until the entry's check lets the clerk on.
struct Typing {
  int slot;
  std::vector<Value> tries;
};
// One form: the entries typed, then the key that leaves it (3 accept, 27 Esc).
struct Form {
  std::vector<Typing> entries;
  int key = 3;
};
// One line of the transfer's line browse.
struct Line {
  const char* article;
  double qty;
};

class MovementsAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    dir_ = testing::startInNewDataDir("vab-accept-movements");
    rt::callFunction("FILESTPH");  // the sites' descriptor, as the start-up makes it
    rt::clock::setFixedLocal(2025, 3, 14, 10);
    testing::seedFields("mozgas", {{{"MOZGKOD", Value(1)}, {"MOZGNEV", Value("Átvezetés")}, {"MOZGJELL", Value("˝")}},
                                   {{"MOZGKOD", Value(2)}, {"MOZGNEV", Value("Kiadás")}, {"MOZGJELL", Value("-")}},
                                   {{"MOZGKOD", Value(3)}, {"MOZGNEV", Value("Bevét")}, {"MOZGJELL", Value("+")}}});
    testing::seedFields("tphely", {{{"TPSZAM", Value(2)}, {"TPNEV", Value("Bolt")}}});
    testing::seedFields("agtor", {{{"ASZAM", Value("A")}, {"ANEV", Value("Csavar")}, {"AMEE", Value("db")}, {"AELSZAR", Value::number(100, 2)}},
                                  {{"ASZAM", Value("B")}, {"ANEV", Value("Anya")}, {"AMEE", Value("db")}, {"AELSZAR", Value::number(10, 2)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A")}, {"RNYITOKM", Value::number(3, 3)}, {"RNYITOKE", Value::number(300, 2)}},
                                   {{"RAKSZAM", Value(1)}, {"RASZAM", Value("B")}, {"RNYITOKM", Value::number(10, 3)}, {"RNYITOKE", Value::number(100, 2)}}});

    rt::registerFunction("ABLAKZAR", [](rt::Args) { return Value(); });
    // The delete question's box.
    rt::registerFunction("MMG", [this](rt::Args a) {
      boxes.push_back("MMG " + std::to_string(static_cast<int>(a[1].numberOr(0))));
      return Value(true);
    });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      const std::string text = a[3].stringOr("");
      boxes.push_back(text);
      for (const auto& [start, answer] : answers)
        if (text.starts_with(start)) return Value(answer);
      return Value("");
    });
    // The entry window: the clerk types each entry and leaves it, its check deciding.
    rt::registerFunction("AGETINP", [this](rt::Args a) {
      titles.push_back(a[3].stringOr(""));
      fields = a[4];
      Value aGet;
      rt::findVar("aGet", aGet);
      shown.push_back(aGet.isArray() ? aGet.asArray()->items : std::vector<Value>{});
      if (forms.empty()) return Value(27);
      const Form form = forms.front();
      forms.pop_front();
      for (const Typing& t : form.entries) {
        const Value when = entryOf(t.slot, 2);
        EXPECT_TRUE(!when.isBlock() || (*when.asBlock())().logicalOr(false)) << "entry " << t.slot << " is closed";
        bool passed = false;
        for (const Value& v : t.tries) {
          auto entry = std::make_shared<testing::ClerkEntry>(v);
          aGet.asArray()->at(t.slot) = v;
          form::SETOGETACTIVE(Value(rt::ObjectPtr(entry)));
          const Value valid = entryOf(t.slot, 3);
          passed = !valid.isBlock() || (*valid.asBlock())().logicalOr(false);
          aGet.asArray()->at(t.slot) = entry->value;
          if (passed) break;
          refused.push_back(t.slot);
        }
        form::SETOGETACTIVE(Value());
        if (!passed) return Value(27);
      }
      return Value(form.key);
    });
    // The list browse: its rows in the browse's order; then the clerk's keys on the first row.
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      listed.push_back(rowsShown());
      // A copy runs: the clerk's keys may open another browse with other keys.
      if (const auto keys = onBrowse) {
        table::workAreas().currentArea()->goTop();
        keys(a);
      }
      return Value();
    });
    // The transfer's line browse: the clerk types each line into the work table, its article
    // and quantity checked as the line browse checks them.
    rt::registerFunction("TETBROWSE", [this](rt::Args a) {
      table::WorkArea* work = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      if (!work) return Value();
      const Value checks = util::varValue("TBFldVez");
      for (const Line& l : lines) {
        EXPECT_TRUE(work->append());
        rt::PrivateScope scope;
        const Value row = Value::array({Value(0), Value::number(static_cast<double>(work->recNo()), 0), Value(rt::padr(l.article, 14)), Value::number(l.qty, 2)});
        scope.declare("aGet", row);
        for (int col = 2; col <= 3; ++col) {
          const Value check = checks.isArray() && checks.asArray()->size() >= static_cast<size_t>(col) ? checks.asArray()->at(col).asArray()->at(3) : Value();
          form::SETOGETACTIVE(Value(rt::ObjectPtr(std::make_shared<testing::ClerkEntry>(row.asArray()->at(col + 1)))));
          EXPECT_TRUE(!check.isBlock() || (*check.asBlock())().logicalOr(false)) << l.article << " column " << col;
          form::SETOGETACTIVE(Value());
        }
        for (int f = 2; f <= 4; ++f) work->fieldPut(f, row.asArray()->at(f));
        work->unlockAll();
      }
      work->commit();
      return Value();
    });
  }

  void TearDown() override {
    form::SETOGETACTIVE(Value());
    testing::leaveDataDir(dir_);
  }

  // Element `element` of the form's entry for field `slot`.
  Value entryOf(int slot, int element) const {
    if (!fields.isArray()) return Value();
    for (const Value& e : fields.asArray()->items) {
      if (!e.isArray() || e.asArray()->size() < static_cast<size_t>(element)) continue;
      if (e.asArray()->at(1).isNumeric() && e.asArray()->at(1).numberOr(0) == slot) return e.asArray()->at(element);
    }
    return Value();
  }

  // The rows the current browse shows, as "number/voucher".
  static std::vector<std::string> rowsShown() {
    std::vector<std::string> r;
    table::WorkArea* wa = table::workAreas().currentArea();
    const uint32_t here = wa->recNo();
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      r.push_back(std::to_string(wa->fieldGet(1).asInt()) + "/" + std::string(rt::alltrim(wa->fieldGet(9).stringOr(""))));
    wa->goTo(here);
    return r;
  }

  struct Balance {
    double qty = 0, value = 0;
    bool operator==(const Balance&) const = default;
  };
  static Balance balance(int warehouse, const char* article) {
    Value save;
    Balance b;
    EXPECT_TRUE(DBSET(rt::publics::get("raktar"), save, Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    if (wa->seek(db::RAKKULCS(Value(warehouse), Value(article)), false)) {
      b.qty = wa->fieldGet(3).numberOr(0) + wa->fieldGet(6).numberOr(0) - wa->fieldGet(8).numberOr(0);
      b.value = wa->fieldGet(4).numberOr(0) + wa->fieldGet(7).numberOr(0) - wa->fieldGet(9).numberOr(0);
    }
    DBREST(save);
    return b;
  }

  fs::path dir_;
  std::deque<Form> forms;
  std::vector<Line> lines;
  std::vector<std::pair<std::string, std::string>> answers;
  std::vector<std::string> boxes, titles;
  std::vector<std::vector<Value>> shown;
  std::vector<int> refused;
  std::vector<std::vector<std::string>> listed;
  std::function<void(rt::Args)> onBrowse;
  Value fields;
};

TEST_F(MovementsAcceptance, AnIssueEnteredChangedAndDeletedFromTheMenu) {
  const Value code = Value(2), site1 = Value(1), article = Value(rt::padr("A", 14));
  answers = {{"Nincs raktáron", "N"}, {"Bizonylatot nyomtat ?", "N"}};
  // 5 of A asked where 3 are: the clerk does not confirm, the quantity becomes 3.
  forms = {Form{{{2, {code}}, {3, {site1}}, {6, {article}}, {7, {Value::number(5, 2)}}}}, Form{{}, 27}};
  testing::runMenuRow("Forg_Felv()");
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0], "Árumozgás felvitele");
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs raktáron a kért mennyiség !|3.00 van !|Készlet értékelési hibát okoz !|Jóváhagyja ?",
                                             "Bizonylatot nyomtat ?"}));
  EXPECT_EQ(balance(1, "A"), (Balance{0, 0}));
  // The next form carries code, warehouses and date, and proposes the next number.
  const std::vector<Value>& next = shown[1];
  ASSERT_GE(next.size(), 5u);
  EXPECT_EQ(next[0].numberOr(0), 2) << "number";
  EXPECT_EQ(next[1].numberOr(0), 2) << "code";
  EXPECT_EQ(next[2].numberOr(0), 1) << "issuing warehouse";
  EXPECT_EQ(next[3].numberOr(-1), 0) << "receiving warehouse";
  ASSERT_TRUE(next[4].isDate());
  EXPECT_EQ(next[4].asDate(), rt::Date::fromYmd(2025, 3, 14));

  // Changed to 2 from the list: 1 stays in stock.
  boxes.clear();
  onBrowse = [](rt::Args a) { (*a[12].asBlock())(); };
  forms = {Form{{{7, {Value::number(2, 2)}}}}};
  testing::runMenuRow("Forg_Mod(2)");
  EXPECT_EQ(boxes, std::vector<std::string>{"Bizonylatot nyomtat ?"}) << "2 of the 3 it booked: no question";
  EXPECT_EQ(balance(1, "A"), (Balance{1, 100}));

  // Deleted from the list: stock and value as before the movement.
  boxes.clear();
  forms = {Form{{}, 27}};
  testing::runMenuRow("Forg_Mod(3)");
  EXPECT_EQ(boxes, std::vector<std::string>{"MMG 1"});
  EXPECT_EQ(balance(1, "A"), (Balance{3, 300}));
  // The delete list shows the deleted movement; the view list does not.
  listed.clear();
  onBrowse = nullptr;
  testing::runMenuRow("Forg_Mod(3)");
  testing::runMenuRow("Forg_Mod(4)");
  EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"1/"}, {}}));
  EXPECT_TRUE(refused.empty());

  EXPECT_EQ(testing::readBack(dir_, "FORG", "FSZAM,FMOZGAS,FKIRAKTAR,FBERAKTAR,FDATUM,FCIKK,FMENNY,FAR"),
            std::vector<std::string>{"1|2|1|0|2025-03-14|A|2.0|100.0|*"});
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RNYITOKM,RNYITOKE,RNOVEKM,RNOVEKE,RCSOKKM,RCSOKKE"),
            (std::vector<std::string>{"1|A|3.0|300.0|None|None|0.0|0.0", "1|B|10.0|100.0|None|None|None|None"}));
}

TEST_F(MovementsAcceptance, ALocalTransferOfTwoLinesIsOneVoucher) {
  answers = {{"Az adatmegadás hibátlan ?", "I"}, {"Bizonylat nyomtatás indítható ?", "N"}};
  // Equal warehouses are refused, then 1 to 2.
  forms = {Form{{{3, {Value(1)}}, {4, {Value(1), Value(2)}}}}};
  lines = {{"A", 2}, {"B", 5}};
  testing::runMenuRow("AtadRogz('H')");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_NE(titles[0].find("HELYI"), std::string::npos) << titles[0];
  EXPECT_EQ(refused, std::vector<int>{4});
  EXPECT_EQ(boxes, (std::vector<std::string>{"A raktár kódok nem egyezhetnek meg !", "Az adatmegadás hibátlan ?",
                                             "Bizonylat nyomtatás indítható ?"}));
  EXPECT_EQ(balance(1, "A"), (Balance{1, 100}));
  EXPECT_EQ(balance(1, "B"), (Balance{5, 50}));
  EXPECT_EQ(balance(2, "A"), (Balance{2, 200}));
  EXPECT_EQ(balance(2, "B"), (Balance{5, 50}));

  // Between the sites the voucher is listed once; F5 shows its two lines.
  std::vector<std::string> voucherLines;
  onBrowse = [&](rt::Args) {
    const Value f5 = rt::callFunction("SETKEY_R", {Value(kF5)});
    ASSERT_TRUE(f5.isBlock());
    onBrowse = [&](rt::Args b) {
      table::WorkArea* wa = table::workAreas().currentArea();
      for (; !wa->eof(); wa->skip(1))
        if (!(*b[10].asBlock())().logicalOr(true) && !(*b[11].asBlock())().logicalOr(true))
          voucherLines.push_back(std::string(rt::alltrim(wa->fieldGet(6).stringOr(""))));
    };
    (*f5.asBlock())();
  };
  rt::callFunction("FORG_LST", {Value(0), Value(4), Value(true)});
  ASSERT_EQ(listed.size(), 2u) << "the voucher list and its lines";
  ASSERT_EQ(listed[0].size(), 1u);
  const std::string voucher = listed[0][0].substr(listed[0][0].find('/') + 1);
  EXPECT_FALSE(voucher.empty());
  EXPECT_EQ(voucherLines, (std::vector<std::string>{"A", "B"}));

  EXPECT_EQ(testing::readBack(dir_, "FORG", "FMOZGAS,FKIRAKTAR,FBERAKTAR,FCIKK,FMENNY,FAR,FBIZSZAM"),
            (std::vector<std::string>{"1|1|2|A|2.0|100.0|" + voucher, "1|1|2|B|5.0|10.0|" + voucher}));
  EXPECT_EQ(testing::readBack(dir_, "RAKTAR", "RAKSZAM,RASZAM,RCSOKKM,RCSOKKE,RNOVEKM,RNOVEKE"),
            (std::vector<std::string>{"1|A|2.0|200.0|None|None", "1|B|5.0|50.0|None|None", "2|A|None|None|2.0|200.0",
                                      "2|B|None|None|5.0|50.0"}));
}

// The storage-warehouse header: with a storage warehouse marked ("TRAKTKOD.TXT") the storage
// argument turns the voucher into its own header form, the storage warehouse fixed on it; the
// form, accepted, says that nothing was recorded, and no line is taken.
TEST_F(MovementsAcceptance, AStorageWarehouseHeaderRecordsNothingAndSaysSo) {
  testing::seedFields("partner", {{{"PSZAM", Value(7)}, {"PNEV", Value("Bérlő Kft.")}, {"PRNEV", Value("Bérlő")}}});
  // The code check's message on the entry.
  std::vector<std::string> entryErrors;
  rt::registerFunction("GET_ERROR", [&](rt::Args a) {
    entryErrors.push_back(a[2].stringOr(""));
    return Value();
  });
  answers = {{"Az adatmegadás hibátlan ?", "I"}, {"Bizonylat nyomtatás indítható ?", "N"}};
  lines = {{"A", 1}};
  // No storage warehouse yet: the storage argument changes nothing.
  forms = {Form{{}, 27}};
  rt::callFunction("ATADROGZ", {Value("T"), Value(), Value(true), Value("+")});
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_TRUE(titles[0].starts_with("Raktárközi árumozgás")) << titles[0];

  // The next start reads the storage warehouse from its marker file.
  std::ofstream(dir_ / "TRAKTKOD.TXT") << "5";
  rt::callFunction("FILES");
  ASSERT_EQ(rt::publics::get("nTaroloRak").numberOr(0), 5);
  const struct {
    const char* direction;
    const char* title;
    int fixed;
  } cases[] = {{"+", "Bértárolásra bevételezés", 4}, {"-", "Bértárolásból kivételezés", 3}, {"", "Bértárolásból kivételezés", 3}};
  for (const auto& c : cases) {
    for (const int key : {3, 27}) {
      titles.clear();
      shown.clear();
      boxes.clear();
      refused.clear();
      // An unknown partner is refused, then the partner 7 is taken.
      forms = {Form{{{5, {Value(rt::Date::fromYmd(2025, 3, 14))}}, {11, {Value(99), Value(7)}}}, key}};
      rt::callFunction("ATADROGZ", {Value("T"), Value(), Value(true), c.direction[0] ? Value(c.direction) : Value()});
      ASSERT_EQ(titles.size(), 1u) << c.direction;
      EXPECT_EQ(titles[0], c.title);
      std::vector<int> order;
      for (const Value& e : fields.asArray()->items) order.push_back(static_cast<int>(e.asArray()->at(1).numberOr(0)));
      EXPECT_EQ(order, (std::vector<int>{c.fixed, 5, 11})) << c.direction;
      // The storage warehouse stands on the form and cannot be entered.
      ASSERT_GE(shown[0].size(), 5u);
      EXPECT_EQ(shown[0][static_cast<size_t>(c.fixed) - 1].numberOr(0), 5) << c.direction;
      const Value when = entryOf(c.fixed, 2);
      ASSERT_TRUE(when.isBlock()) << c.direction;
      EXPECT_FALSE((*when.asBlock())().logicalOr(true)) << c.direction;
      EXPECT_EQ(refused, std::vector<int>{11}) << c.direction;
      ASSERT_EQ(entryErrors.size(), 1u) << c.direction;
      EXPECT_NE(entryErrors[0].find("Hibás kód"), std::string::npos) << entryErrors[0];
      entryErrors.clear();
      // Accepted: the clerk is told nothing was recorded; no lines, no print question.
      const std::string nothing = "A bértárolási mozgás fejadatai nem kerültek rögzítésre: bértárolási tétel itt nem vehető fel !";
      if (key == 3) {
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back(), nothing) << c.direction;
      }
      for (const std::string& b : boxes) {
        EXPECT_TRUE(key == 3 || b != nothing) << "left with Esc: " << b;
        EXPECT_FALSE(b == "Az adatmegadás hibátlan ?" || b == "Bizonylat nyomtatás indítható ?") << b;
      }
    }
  }
  EXPECT_TRUE(testing::readBack(dir_, "FORG", "FSZAM").empty());
  EXPECT_EQ(balance(1, "A"), (Balance{3, 300}));
}

// Two workstations open an invoice's work files at once, as the header and line editors do:
// each gets a letter of its own, and the files go when each closes them.
TEST_F(MovementsAcceptance, TwoWorkstationsOpenInvoiceWorkFiles) {
  table::workAreas().closeAll();
  int go[2], out[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(done), 0);
  std::vector<pid_t> stations;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      char c;
      (void)!::read(go[0], &c, 1);
      std::vector<Value> args{Value("SZLAF_SZ"), Value("SZLAFEJ"), Value(true)};
      const std::string header = rt::callFunction("SZWNEVGEN", rt::Args(std::span<Value>(args))).stringOr("");
      const std::string lineName = rt::callFunction("SZWNEVGEN", {Value("SZLATET"), Value(false)}).stringOr("");
      int areas[2] = {0, 0};
      if (!header.empty() && !lineName.empty()) {
        const char* shared[2] = {"szlafej", "szlatet"};
        const std::string names[2] = {header, rt::resolveTaskPath(lineName)};
        for (int i = 0; i < 2; ++i) {
          DBSELECT(rt::publics::get(shared[i]), Value(false), Value(1));
          const auto structure = table::workAreas().currentArea()->structure();
          table::createTable(names[i] + ".DBF", structure);
          table::OpenSpec spec;
          spec.file = names[i] + ".DBF";
          spec.alias = fs::path(names[i]).filename().string();
          areas[i] = table::workAreas().use(spec, 0);
        }
      }
      const std::string said = fs::path(header).filename().string() + "/" + lineName + "\n";
      (void)!::write(out[1], said.c_str(), said.size());
      (void)!::read(done[0], &c, 1);
      for (int area : areas)
        if (area) rt::callFunction("SZERASE_C", {Value(area)});
      ::_exit(0);
    }
    stations.push_back(pid);
  }
  ::close(out[1]);  // a station that dies ends the reading
  (void)!::write(go[1], "xx", 2);
  std::set<std::string> names;
  std::string got;
  while (std::count(got.begin(), got.end(), '\n') < 2) {
    char buf[64];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<size_t>(n));
  }
  for (size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1) names.insert(got.substr(at, nl - at));
  EXPECT_EQ(names, (std::set<std::string>{"SZLAFEJA/SZLATETA", "SZLAFEJB/SZLATETB"}));
  for (const char* f : {"SZLAFEJA.DBF", "SZLATETA.DBF", "SZLAFEJB.DBF", "SZLATETB.DBF"}) EXPECT_TRUE(fs::exists(dir_ / f)) << f;
  (void)!::write(done[1], "xx", 2);
  for (pid_t p : stations) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string n = rt::upper(e.path().filename().string());
    EXPECT_FALSE((n.starts_with("SZLAFEJ") || n.starts_with("SZLATET")) && n[7] != '.') << n << " left behind";
  }
}

// Every function of the movements and the maintenance jobs that the clerk starts has its row in
// the program's menu, naming a registered entry point.
TEST(MovementMenuRows, EveryStartedFunctionHasItsRow) {
  const auto plan = menugen_detail::planCalls();
  for (const char* call : {"Forg_Felv()", "Forg_Mod(2)", "Forg_Mod(3)", "Forg_Mod(4)", "AtadRogz('H')", "AtadRogz('T')",
                           "AtadRogz('T',,,'+')", "AtadFeld()", "Tph_Lst()", "Y2KJav()", "AgKmSet()", "AllSet()"}) {
    EXPECT_NE(std::find(plan.begin(), plan.end(), call), plan.end()) << call;
    const auto parsed = parseCallText(call);
    ASSERT_TRUE(parsed) << call;
    EXPECT_TRUE(rt::isEntryPoint(parsed->name)) << call;
  }
}

}  // namespace
}  // namespace vab
