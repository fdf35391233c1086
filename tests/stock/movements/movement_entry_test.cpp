// Entering, modifying and deleting a goods movement: the postings in their order and at the
// price the issue hands back, what a change or deletion takes back, failed postings that leave
// no half, the numbers two workstations draw at once, and the form's own rules.
#include <sys/wait.h>
#include <unistd.h>

#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_fixture.h"

namespace vab::testing {
namespace {

using Typed = std::vector<std::pair<size_t, Value>>;

class MovementEntry : public MovementTest {
 protected:
  static Typed movement(int code, int out, int in, const char* article, double qty, double price) {
    return {{2, Value(code)}, {3, Value(out)}, {4, Value(in)}, {6, Value(article)}, {7, Value::number(qty, 2)}, {8, Value::number(price, 2)}};
  }
  // Every movement record: number, code, warehouses, article, quantity, price, deleted.
  struct Row {
    int number, code, out, in;
    std::string article;
    double qty, price;
    bool deleted;
    bool operator==(const Row&) const = default;
  };
  static std::vector<Row> rows() {
    std::vector<Row> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = false;
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      const auto n = [&](int f) { return static_cast<int>(wa->fieldGet(f).numberOr(0)); };
      r.push_back({n(1), n(2), n(3), n(4), std::string(rt::rtrim(wa->fieldGet(6).stringOr(""))), wa->fieldGet(7).numberOr(0),
                   wa->fieldGet(8).numberOr(0), wa->deleted()});
    }
    hide = was;
    return r;
  }
};

TEST_F(MovementEntry, TransferPostsTheIssueThenTheReceiptAtTheIssuePrice) {
  seed("raktar", {opening(1, "A-100", 10, 1000)});
  issuePrice = 100;
  typing = {{3, movement(3, 1, 2, "A-100", 2, 80)}};
  answers = {"N"};
  EXPECT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  EXPECT_EQ(postings, (std::vector<Posting>{{1, "A-100", 2, 80, "-", "u"}, {2, "A-100", 2, 100, "+", "u"}}));
  EXPECT_EQ(rows(), (std::vector<Row>{{1, 3, 1, 2, "A-100", 2, 100, false}}));
  const Balance from = balance(1, "A-100"), to = balance(2, "A-100");
  EXPECT_DOUBLE_EQ(from.qty, 8);
  EXPECT_DOUBLE_EQ(from.value, 800);
  EXPECT_DOUBLE_EQ(to.qty, 2);
  EXPECT_DOUBLE_EQ(to.value, 200);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Árumozgás felvitele");
  EXPECT_EQ(forms[0].values.size(), 15u) << "a value per field and the movement's value";
  EXPECT_EQ(boxes.back(), "Bizonylatot nyomtat ?");
}

TEST_F(MovementEntry, ModifyAndDeleteTakeBackWhatStandsPosted) {
  seed("raktar", {opening(1, "A-100", 20, 2000)});
  typing = {{3, movement(1, 1, 0, "A-100", 10, 100)}};
  ASSERT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  // 10 -> 12: the warehouse ends 12 below where it started.
  typing = {{3, {{7, Value::number(12, 2)}}}};
  ASSERT_TRUE(stock::FORG_KARB(Value(1), Value(2)));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 8);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").value, 800);
  EXPECT_EQ(forms.back().values[6].numberOr(0), 10) << "the form shows the stored quantity";
  // The stock mark changed since: the deletion still takes back what was posted.
  seed("agtor", {});
  ASSERT_TRUE(DBSELECT(rt::publics::get("agtor"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value("A-100"), false));
  ASSERT_TRUE(DB_IO(rt::publics::get("agtor"), DBIO_RLOCK));
  table::workAreas().currentArea()->fieldPut("AKESZLKEZ", Value("N"));
  DB_IO(rt::publics::get("agtor"), DBIO_COMMIT);
  DB_IO(rt::publics::get("agtor"), DBIO_UNLOCK);
  rt::PrivateScope scope;
  scope.declare("lTor", Value(false));
  typing = {{3, {}}};
  deleteAnswers = {true};
  ASSERT_TRUE(stock::FORG_KARB(Value(1), Value(3)));
  EXPECT_TRUE(util::varValue("lTor").logicalOr(false));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 20);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").value, 2000);
  EXPECT_TRUE(rows().back().deleted);
  // A deleted movement is neither changed nor shown again.
  boxes.clear();
  EXPECT_FALSE(stock::FORG_KARB(Value(1), Value(4)));
  EXPECT_FALSE(stock::FORG_KARB(Value(7), Value(4)));
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(MovementEntry, AFailedPostingLeavesNoHalf) {
  seed("raktar", {opening(1, "A-100", 10, 1000)});
  // The receipt of a transfer refused: the issue is taken back, no movement kept.
  refuseAt = 2;
  typing = {{3, movement(3, 1, 2, "A-100", 2, 100)}};
  EXPECT_FALSE(stock::FORG_KARB(Value(0), Value(1)));
  EXPECT_EQ(postings.back(), (Posting{1, "A-100", 2, 100, "+", "m"}));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 10);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").value, 1000);
  for (const Row& r : rows()) EXPECT_TRUE(r.deleted);
  // A change whose new posting is refused: the old record and its posting stand again.
  refuseAt = 0;
  typing = {{3, movement(1, 1, 0, "A-100", 4, 100)}};
  ASSERT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  const int number = rows().back().number;
  postings.clear();
  refuseAt = 2;  // the take-back passes, the new issue is refused
  typing = {{3, {{7, Value::number(9, 2)}}}};
  EXPECT_FALSE(stock::FORG_KARB(Value(number), Value(2)));
  EXPECT_EQ(rows().back(), (Row{number, 1, 1, 0, "A-100", 4, 100, false}));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 6);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").value, 600);
}

TEST_F(MovementEntry, FormsOneAfterAnotherCarryCodeWarehousesAndDate) {
  seed("raktar", {opening(1, "A-100", 10, 1000), opening(1, "B-200", 10, 100)});
  const rt::Date may1 = rt::Date::fromYmd(2024, 5, 1);
  Typed first = movement(3, 1, 2, "A-100", 1, 100);
  first.push_back({5, Value(may1)});
  typing = {{3, first}, {3, {{6, Value("B-200")}, {7, Value::number(1, 2)}, {8, Value::number(10, 2)}}}, {27, {}}};
  stock::FORG_FELV();
  ASSERT_EQ(forms.size(), 3u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(forms[i].values[1].numberOr(0), 3);
    EXPECT_EQ(forms[i].values[2].numberOr(0), 1);
    EXPECT_EQ(forms[i].values[3].numberOr(0), 2);
    EXPECT_EQ(forms[i].values[4].asDate(), may1);
  }
  EXPECT_EQ(forms[1].values[0].numberOr(0), 2) << "the next number is proposed";
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(MovementEntry, TheFormsRules) {
  seed("raktar", {opening(1, "A-100", 3, 300)});
  rt::registerFunction("KODELLEDIT", [](rt::Args) { return Value(true); });
  rt::registerFunction("AGKODELL", [](rt::Args) { return Value(true); });
  std::vector<bool> seen;
  const auto run = [&](size_t row, size_t element, Value typedValue) {
    activate(std::move(typedValue));
    const Value b = forms.back().fields.asArray()->at(static_cast<int64_t>(row)).asArray()->at(static_cast<int64_t>(element));
    return rt::evalBlock(b).logicalOr(false);
  };
  inForm = [&] {
    Value get = util::varValue("aGet");
    get.asArray()->at(2) = Value(3);
    seen.push_back(run(3, 3, Value(3)));  // the transfer code opens both warehouses
    seen.push_back(run(4, 2, Value()) && run(5, 2, Value()));
    seen.push_back(run(4, 3, Value(1)));
    seen.push_back(!run(5, 3, Value(1)));  // equal warehouses refused
    seen.push_back(run(5, 3, Value(2)));
    get.asArray()->at(6) = Value("A-100");
    answers = {"N"};
    seen.push_back(run(7, 3, Value::number(5, 2)));  // short: "N" corrects to what there is
    seen.push_back(rt::callFunction("GETVAR").numberOr(0) == 3);
    seen.push_back(!run(7, 3, Value::number(0)));
  };
  typing = {{27, {}}};
  EXPECT_FALSE(stock::FORG_KARB(Value(0), Value(1)));
  EXPECT_EQ(seen, std::vector<bool>(8, true));
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs raktáron a kért mennyiség !|3.00 van !|Készlet értékelési hibát okoz !|Jóváhagyja ?"});
  EXPECT_TRUE(postings.empty());
  EXPECT_TRUE(rows().empty()) << "a form left saves nothing";
}

// Two workstations save a movement at the same moment: two numbers, both posted.
class TwoWorkstations : public MovementEntry, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoWorkstations, SaveAtOnce) {
  seed("raktar", {opening(1, "A-100", 10, 1000)});
  rt::publics::set("lKulcsDbf", Value(GetParam()));
  table::workAreas().closeAll();  // each workstation opens the tables itself
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  pid_t children[2];
  for (pid_t& child : children) {
    child = ::fork();
    if (child == 0) {
      access_detail::setRetryWait([](int) { ::usleep(20000); });
      // A lock held longer than the access layer waits without asking (a loaded machine): the
      // clerk tries again, rather than a box nobody answers.
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      char c;
      (void)!::read(go[0], &c, 1);
      typing = {{3, movement(1, 1, 0, "A-100", 3, 100)}};
      ::_exit(stock::FORG_KARB(Value(0), Value(1)) ? 0 : 1);
    }
  }
  (void)!::write(go[1], "xx", 2);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<int> numbers;
  for (const Row& r : rows()) {
    EXPECT_FALSE(r.deleted);
    numbers.push_back(r.number);
  }
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 4);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").value, 400);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCounterTable, TwoWorkstations, ::testing::Bool());

// Another workstation holds the movement table's header while the clerk saves (numbering
// without the counter table): the clerk is told, nothing is saved or posted and no number is
// drawn; the next save gets number 1.
TEST_F(MovementEntry, AHeaderHeldElsewhereIsToldAndDrawsNoNumber) {
  seed("raktar", {opening(1, "A-100", 10, 1000)});
  rt::publics::set("lKulcsDbf", Value(false));
  std::vector<std::string> asked;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args a) {
    asked.push_back(a[3].stringOr(""));
    return Value("N");
  });
  table::OpenSpec spec;
  spec.file = (data_ / "FORG.DBF").string();
  spec.alias = "FORGPEER";
  const int peer = table::workAreas().use(spec, 0);
  ASSERT_GT(peer, 0);
  // The other workstation takes the header while the form is open.
  inForm = [&] {
    table::setIndexLockTries(50);
    EXPECT_TRUE(table::workAreas().area(peer)->lockHeader());
  };
  typing = {{3, movement(1, 1, 0, "A-100", 3, 100)}};
  EXPECT_FALSE(stock::FORG_KARB(Value(0), Value(1)));
  inForm = nullptr;
  table::workAreas().area(peer)->unlockHeader();
  table::setIndexLockTries(20000);  // the engine's default
  table::workAreas().close(peer);
  EXPECT_TRUE(postings.empty());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("hiba lépett fel !"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("Megkíséreljem mégegyszer ?"), std::string::npos) << asked[0];
  EXPECT_TRUE(rows().empty());
  typing = {{3, movement(1, 1, 0, "A-100", 3, 100)}};
  EXPECT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  EXPECT_EQ(rows(), (std::vector<Row>{{1, 1, 1, 0, "A-100", 3, 100, false}}));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 7);
}

// The clerk answers the held header's question with retry until the other workstation lets it
// go: the save then goes on and stores the movement with the first number.
TEST_F(MovementEntry, AHeaderHeldElsewhereIsWaitedForWhileTheClerkRetries) {
  seed("raktar", {opening(1, "A-100", 10, 1000)});
  rt::publics::set("lKulcsDbf", Value(false));
  table::OpenSpec spec;
  spec.file = (data_ / "FORG.DBF").string();
  spec.alias = "FORGPEER";
  const int peer = table::workAreas().use(spec, 0);
  ASSERT_GT(peer, 0);
  int asked = 0;
  rt::registerFunction("MESSAGEBOX", [&](rt::Args) {
    // The second time the other workstation has finished.
    if (++asked == 2) table::workAreas().area(peer)->unlockHeader();
    return Value("I");
  });
  inForm = [&] {
    table::setIndexLockTries(50);
    EXPECT_TRUE(table::workAreas().area(peer)->lockHeader());
  };
  typing = {{3, movement(1, 1, 0, "A-100", 3, 100)}};
  EXPECT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  inForm = nullptr;
  table::setIndexLockTries(20000);  // the engine's default
  table::workAreas().close(peer);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(rows(), (std::vector<Row>{{1, 1, 1, 0, "A-100", 3, 100, false}}));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 7);
}

}  // namespace
}  // namespace vab::testing
