// Posting the consumption of a product's components: the movement codes of BEEPMOZG.TXT, the
// lines and stock changes of the leaves, the variant on the first level at calculated prices,
// a refused component named, a code without a pair, two stations posting at once, a kill before
// every write, and the two callers: the movement entry and the stock-balance update.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/table/dbf.h"
#include "platform/table/index.h"

#include "stock/bom/consumption.h"
#include "stock/bom/core/bom_core_fixture.h"
#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_unit.h"
#include "station_process.h"

namespace vab::testing {
namespace {

namespace bom = stock::bom;

class BomConsumption : public BomCoreTest {
 protected:
  bool consume(const char* product, double qty, const char* sign = "+", int code = 21) {
    return bom::ANYAGOZ(Value(2), Value(product), Value::number(qty), Value(), Value(sign), Value("u"), Value(), Value(),
                        Value(code), Value(rt::clock::today()));
  }
  // A line's number left out: numbers are checked on their own.
  static std::vector<Line> unnumbered() {
    std::vector<Line> r = lines();
    for (Line& l : r) l.number = 0;
    return r;
  }
};

TEST_F(BomConsumption, MovementCodesFromTheMarkerFile) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    std::vector<int> bomCodes;
    bool message;
  };
  const std::vector<Case> cases = {
      {"two lines", "21,22,\r\n31,32,\r\n", {21, 22}, false},
      {"blanks around", "  21,22,  \n 31,32,\n", {21, 22}, false},
      {"a blank inside", "21 22\r\n31,32,\r\n", {}, true},
      {"three lines", "21,\r\n31,\r\n41,\r\n", {}, true},
      {"lengths differ", "21,22,\r\n31,\r\n", {}, true},
      {"empty", "", {}, true},
      {"no file", nullptr, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bom::consumption_detail::resetCodes();
    boxes.clear();
    std::filesystem::remove(data_ / "BEEPMOZG.TXT");
    if (c.text) codes(c.text);
    for (int code : {21, 22, 31, 32, 0})
      EXPECT_EQ(bom::L_BEEMOZG(Value(code)), std::count(c.bomCodes.begin(), c.bomCodes.end(), code) > 0) << code;
    EXPECT_EQ(boxes, c.message ? std::vector<std::string>{"Helytelen beépülési mozgáskód megadás !"} : std::vector<std::string>{})
        << "said once in a run";
    if (c.message) {
      EXPECT_EQ(titles.back(), "Rendszerparaméterezési HIBA !");
    }
  }
  // A missing file is looked for again at the next call; after a faulty one a good file is not
  // read while the run lasts.
  codes();
  EXPECT_TRUE(bom::L_BEEMOZG(Value("22")));
  bom::consumption_detail::resetCodes();
  codes("21 22\r\n31,32,\r\n");
  EXPECT_FALSE(bom::L_BEEMOZG(Value(21)));
  codes();
  EXPECT_FALSE(bom::L_BEEMOZG(Value(21)));
  bom::consumption_detail::resetCodes();
  EXPECT_TRUE(bom::L_BEEMOZG(Value("22")));
  EXPECT_EQ(bom::componentCode(Value(22)), 32);
  EXPECT_EQ(bom::componentCode(Value(23)), 0);
  // Without a bill table no code is a bill-of-materials code.
  rt::publics::release("beepul");
  EXPECT_FALSE(bom::L_BEEMOZG(Value(21)));
}

TEST_F(BomConsumption, LeavesMoveTheOtherWayInTheMaterialWarehouse) {
  sampleTree();
  bom({{"P", "Z", 0}});  // a row of quantity 0 gives nothing
  codes();
  ASSERT_TRUE(bom::L_BEEMOZG(Value(21)));
  const rt::Date day = rt::clock::today();
  ASSERT_TRUE(consume("P", 10));
  EXPECT_EQ(unnumbered(), (std::vector<Line>{{0, 31, 2, 0, "A", 20, 4, ""}, {0, 31, 2, 0, "B", 30, 2, ""}}));
  EXPECT_EQ(postings, (std::vector<Posting>{{2, "A", 20, 4, "-", "u"}, {2, "B", 30, 2, "-", "u"}}));
  EXPECT_DOUBLE_EQ(balance(2, "A").qty, 80);
  EXPECT_DOUBLE_EQ(balance(2, "B").qty, 70);
  EXPECT_DOUBLE_EQ(balance(2, "S").qty, 0);
  ASSERT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  EXPECT_EQ(table::workAreas().currentArea()->fieldGet(5).asDate(), day);

  // The product issued: the components come back.
  postings.clear();
  ASSERT_TRUE(consume("P", 1, "-", 22));
  EXPECT_EQ(postings, (std::vector<Posting>{{2, "A", 2, 4, "+", "u"}, {2, "B", 3, 2, "+", "u"}}));
  const std::vector<Line> all = lines();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].code, 32);
  EXPECT_EQ(all[2].out, 0);
  EXPECT_EQ(all[2].in, 2);
  EXPECT_DOUBLE_EQ(balance(2, "A").qty, 82);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BomConsumption, TheVariantPostsTheFirstLevelAtCalculatedPrices) {
  sampleTree();
  codes();
  rt::publics::set("FelhNev", Value("Kurovszky Bt."));
  ASSERT_TRUE(consume("P", 10));
  EXPECT_EQ(unnumbered(), (std::vector<Line>{{0, 31, 2, 0, "A", 20, 7, ""}, {0, 31, 2, 0, "S", 10, 5, ""}}));
}

TEST_F(BomConsumption, ARefusedComponentIsNamedAndTheOthersPosted) {
  sampleTree();
  codes();
  // The stock posting refuses B once: retried with "I" it goes through; refused again and
  // answered "N" it is left out and named.
  const auto standIn = stock::stockPosting().current();
  int refusals = 1;
  const rt::Seam<bool(stock::StockMove&, const stock::PostingContext&)>::Scope refusing(
      stock::stockPosting(), [&standIn, &refusals](stock::StockMove& m, const stock::PostingContext& c) {
        if (rt::rtrim(m.article.stringOr("")) == "B" && refusals-- > 0) return false;
        return standIn(m, c);
      });
  answers = {"I"};
  EXPECT_TRUE(consume("P", 1));
  EXPECT_EQ(unnumbered(), (std::vector<Line>{{0, 31, 2, 0, "A", 2, 4, ""}, {0, 31, 2, 0, "B", 3, 2, ""}}));
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "A forgalom állomány bővítés sikertelen !");
  EXPECT_NE(boxes[0].find("áru:B"), std::string::npos) << boxes[0];

  refusals = 1;
  answers = {"N"};
  boxes.clear();
  EXPECT_FALSE(consume("P", 1));
  EXPECT_EQ(unnumbered().size(), 3u);
  EXPECT_EQ(unnumbered().back().article, "A");
  EXPECT_DOUBLE_EQ(balance(2, "A").qty, 96);
  EXPECT_DOUBLE_EQ(balance(2, "B").qty, 97);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Az alábbi anyagok felhasználása nem lett könyvelve: B");
}

TEST_F(BomConsumption, ACodeWithoutItsPairPostsNothing) {
  sampleTree();
  codes();
  ASSERT_TRUE(bom::L_BEEMOZG(Value(21)));
  EXPECT_FALSE(bom::FORGEN(Value(2), Value("A"), Value(1), Value(1), Value("-"), Value(false), Value(23),
                           Value(rt::clock::today())));
  EXPECT_FALSE(consume("P", 1, "+", 23));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes.back().find("23"), std::string::npos);
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(postings.empty());
  EXPECT_TRUE(bom::FORGEN(Value(2), Value("A"), Value(1), Value(1), Value("-"), Value(), Value(21), Value(rt::clock::today())));
  EXPECT_EQ(unnumbered(), (std::vector<Line>{{0, 31, 2, 0, "A", 1, 1, ""}})) << "at the price given";
}

// Two stations post the consumption of the same product at once: every line has its own
// number and the stock falls by both.
TEST_F(BomConsumption, TwoStationsAtOnce) {
  sampleTree();
  codes();
  table::workAreas().closeAll();
  const auto go = dir_ / "go";
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    children.push_back(elsewhere([&] {
      access_detail::setRetryWait([](int) { ::usleep(20000); });
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      if (!waitFor(go)) return 2;
      return consume("P", 10) ? 0 : 1;
    }));
  }
  touch(go);
  for (pid_t c : children) EXPECT_EQ(reap(c), 0);
  std::vector<int> numbers;
  for (const Line& l : lines()) numbers.push_back(l.number);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_DOUBLE_EQ(balance(2, "A").qty, 60);
  EXPECT_DOUBLE_EQ(balance(2, "B").qty, 40);
}

// A station killed before each write of the posting: the components are one unit, so the next
// start finishes what its journal names: every line is there once, the stock equals the lines
// stored, and no journal is left.
TEST_F(BomConsumption, KilledBeforeEveryWrite) {
  sampleTree();
  codes();
  table::workAreas().closeAll();
  const std::filesystem::path pristine = dir_ / "PRISTINE";
  std::filesystem::create_directories(pristine);
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (e.is_regular_file()) std::filesystem::copy_file(e.path(), pristine / e.path().filename());
  for (int killAt = 1;; ++killAt) {
    SCOPED_TRACE("killed before write " + std::to_string(killAt));
    table::workAreas().closeAll();
    for (const auto& e : std::filesystem::directory_iterator(data_))
      if (e.is_regular_file()) std::filesystem::remove(e.path());
    for (const auto& e : std::filesystem::directory_iterator(pristine))
      std::filesystem::copy_file(e.path(), data_ / e.path().filename());
    const pid_t child = ::fork();
    if (child == 0) {
      table::workAreas().closeAll();
      auto writes = std::make_shared<int>(0);
      const auto count = [writes, killAt] {
        if (++*writes == killAt) ::raise(SIGKILL);
      };
      table::DbfFile::setWriteHook(count);
      table::IndexFile::setWriteHook(count);
      ::_exit(consume("P", 10) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status);
    table::workAreas().closeAll();
    stock::movementUnitsFinish();
    std::map<std::string, double> moved;
    std::set<int> numbers;
    const std::vector<Line> stored = lines();
    for (const Line& l : stored) {
      moved[l.article] += l.qty;
      EXPECT_TRUE(numbers.insert(l.number).second) << "number " << l.number << " twice";
    }
    for (const char* a : {"A", "B"}) EXPECT_DOUBLE_EQ(balance(2, a).qty, 100 - moved[a]) << a;
    EXPECT_EQ(moved, (std::map<std::string, double>{{"A", 20}, {"B", 30}}));
    for (const auto& e : std::filesystem::directory_iterator(data_))
      EXPECT_NE(e.path().filename().string().rfind("WUFORG_", 0), 0u) << e.path();
    if (!killed) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(stored.size(), 2u);
      break;
    }
    ASSERT_LT(killAt, 200);
  }
}

// The movement entry: receiving 10 P under the bill code 21 posts the product into warehouse 1
// and its components out of the material warehouse 2, under 31.
TEST_F(BomConsumption, TheMovementEntryPostsTheComponentsOfANewReceipt) {
  sampleTree();
  codes();
  seed("mozgas", {{{"MOZGKOD", Value(21)}, {"MOZGNEV", Value("Gyártás")}, {"MOZGJELL", Value("+")}},
                  {{"MOZGKOD", Value(31)}, {"MOZGNEV", Value("Felhasználás")}, {"MOZGJELL", Value("-")}}});
  // The quantity check asks how many the material warehouse can make: min(100/2, 100/3) = 33.
  std::vector<bool> accepted;
  inForm = [&] {
    Value get = util::varValue("aGet");
    get.asArray()->at(2) = Value(21);
    get.asArray()->at(3) = Value(0);
    get.asArray()->at(4) = Value(1);
    get.asArray()->at(6) = Value("P");
    for (double q : {34.0, 33.0}) {
      activate(Value::number(q, 2));
      accepted.push_back(rt::evalBlock(forms.back().fields.asArray()->at(7).asArray()->at(3)).logicalOr(false));
    }
  };
  typing = {{3, {{2, Value(21)}, {3, Value(0)}, {4, Value(1)}, {6, Value("P")}, {7, Value::number(10, 2)}, {8, Value::number(5, 2)}}}};
  answers = {"N"};
  ASSERT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  EXPECT_EQ(accepted, (std::vector<bool>{false, true}));
  const std::vector<Line> stored = lines();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].article, "P");
  EXPECT_EQ((std::vector<Line>{stored[1], stored[2]}),
            (std::vector<Line>{{2, 31, 2, 0, "A", 20, 4, ""}, {3, 31, 2, 0, "B", 30, 2, ""}}));
  EXPECT_DOUBLE_EQ(balance(1, "P").qty, 10);
  EXPECT_DOUBLE_EQ(balance(2, "A").qty, 80);
  EXPECT_DOUBLE_EQ(balance(2, "B").qty, 70);
}

// The stock-balance update with its bill-of-materials flag: the product's posting, then the
// consumption in the product's own warehouse, through the real posting.
TEST_F(BomConsumption, TheStockUpdateConsumesWhenAsked) {
  sampleTree();
  codes();
  seed("raktar", {opening(1, "A", 50, 200), opening(1, "B", 50, 100)});
  posting.reset();  // the stock posts for real, the consumption's own movements too
  ASSERT_TRUE(bom::L_BEEMOZG(Value(21)));
  const Value r = rt::callFunction("KESZALL", {Value(1), Value("P"), Value::number(2), Value::number(5), Value("+"), Value("u"),
                                               Value(1), Value(false), Value(true), Value(21), Value(rt::clock::today())});
  EXPECT_FALSE(r.isLogical() && !r.asLogical());
  EXPECT_DOUBLE_EQ(balance(1, "P").qty, 2);
  EXPECT_DOUBLE_EQ(balance(1, "A").qty, 46);
  EXPECT_DOUBLE_EQ(balance(1, "B").qty, 44);
  EXPECT_DOUBLE_EQ(balance(2, "A").qty, 100) << "the material warehouse is not the one asked";
  EXPECT_EQ(unnumbered(), (std::vector<Line>{{0, 31, 1, 0, "A", 4, 4, ""}, {0, 31, 1, 0, "B", 6, 2, ""}}));
}

}  // namespace
}  // namespace vab::testing
