// The transfer voucher: its lines posted as movement records under one voucher number, zero
// lines that draw nothing, a blend booked from its components, a line whose posting fails, two
// vouchers saved at once, the line browse's confirmation and work table, and the header checks.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_state.h"
#include "stock/movements/movement_transfer.h"

namespace vab::testing {
namespace {

class TransferVoucher : public MovementTest {
 protected:
  struct Line {
    const char* article;
    double qty;
  };
  // A work table of lines as the line browse leaves it; its area.
  int workTable(const std::vector<Line>& lines) {
    const std::string path = (dir_ / ("WD" + std::to_string(::getpid()) + "_" + std::to_string(++works_) + ".DBF")).string();
    table::createTable(path, {{"ARSPRSZ0", 'N', 3, 0}, {"ARSPRSZ", 'N', 3, 0}, {"ARCIKK", 'C', 14, 0}, {"ARMENNY", 'N', 10, 2}});
    const int area = table::workAreas().use({path, "", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    for (const Line& l : lines) {
      EXPECT_TRUE(w->append());
      w->fieldPut(3, Value(l.article));
      w->fieldPut(4, Value::number(l.qty, 2));
    }
    w->commit();
    return area;
  }
  static Value head(int out, int in, int site = 0) {
    std::vector<Value> h(15);
    h[2] = Value(out);
    h[3] = Value(in);
    h[4] = Value(rt::Date::fromYmd(2024, 5, 15));
    h[9] = Value(site);
    return Value::array(std::move(h));
  }
  struct Row {
    int number, code, out, in, site;
    std::string article, voucher;
    double qty;
    bool operator==(const Row&) const = default;
  };
  static std::vector<Row> rows() {
    std::vector<Row> r;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      const auto n = [&](int f) { return static_cast<int>(wa->fieldGet(f).numberOr(0)); };
      r.push_back({n(1), n(2), n(3), n(4), n(10), std::string(rt::rtrim(wa->fieldGet(6).stringOr(""))),
                   std::string(rt::rtrim(wa->fieldGet(9).stringOr(""))), wa->fieldGet(7).numberOr(0)});
    }
    return r;
  }
  int works_ = 0;
};

TEST_F(TransferVoucher, LinesPostedUnderOneVoucher) {
  seed("raktar", {opening(1, "A-100", 10, 100), opening(1, "B-200", 10, 100)});
  const std::string voucher =
      stock::postTransferLines(head(1, 2), Value("H"), {}, {}, Value(1), {}, workTable({{"A-100", 2}, {"B-200", 5}}));
  ASSERT_FALSE(voucher.empty());
  EXPECT_EQ(rows(), (std::vector<Row>{{1, 1, 1, 2, 0, "A-100", voucher, 2}, {2, 1, 1, 2, 0, "B-200", voucher, 5}}));
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty + balance(1, "B-200").qty, 13);
  EXPECT_DOUBLE_EQ(balance(2, "A-100").qty + balance(2, "B-200").qty, 7);
  // A remote issue posts only the issue and names the site.
  const std::string remote = stock::postTransferLines(head(1, 0, 7), Value("T"), {}, {}, Value(2), {}, workTable({{"A-100", 1}}));
  EXPECT_NE(remote, voucher);
  EXPECT_EQ(rows().back(), (Row{3, 2, 1, 0, 7, "A-100", remote, 1}));
  EXPECT_EQ(postings.back().direction, "-");
}

TEST_F(TransferVoucher, ZeroLinesAndBlends) {
  seed("raktar", {opening(5, "A-100", 10, 100), opening(5, "B-200", 10, 100)});
  EXPECT_EQ(stock::postTransferLines(head(1, 2), Value("H"), {}, {}, Value(1), {}, workTable({{"A-100", 0}})), "");
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(postings.empty());
  // Components 3 + 4 issued from 5, the blend of 7 received into 5.
  const std::string v = stock::postTransferLines(head(5, 0), Value("T"), Value("K"), {}, Value(6), Value("C-300"),
                                                 workTable({{"A-100", 3}, {"B-200", 0}, {"B-200", 4}}));
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2], (Row{3, 5, 0, 5, 0, "C-300", v, 7}));
  EXPECT_DOUBLE_EQ(balance(5, "C-300").qty, 7);
  EXPECT_DOUBLE_EQ(balance(5, "A-100").qty, 7);
}

TEST_F(TransferVoucher, ALineThatFailsIsNamedAndNotKept) {
  seed("raktar", {opening(1, "A-100", 10, 100), opening(1, "B-200", 10, 100)});
  refuseAt = 3;  // the issue of the second line
  const std::string v =
      stock::postTransferLines(head(1, 2), Value("H"), {}, {}, Value(1), {}, workTable({{"A-100", 2}, {"B-200", 5}}));
  EXPECT_FALSE(v.empty());
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].article, "A-100");
  EXPECT_EQ(boxes.back(), "Nem került könyvelésre, nem rögzített tétel:|B-200");
  EXPECT_DOUBLE_EQ(balance(1, "B-200").qty, 10);
}

TEST_F(TransferVoucher, TwoVouchersAtOnce) {
  seed("raktar", {opening(1, "A-100", 50, 500)});
  rt::publics::set("lKulcsDbf", Value(true));
  table::workAreas().closeAll();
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
      const int area = workTable({{"A-100", 1}, {"A-100", 2}, {"A-100", 3}});
      char c;
      (void)!::read(go[0], &c, 1);
      ::_exit(stock::postTransferLines(head(1, 2), Value("H"), {}, {}, Value(1), {}, area).empty() ? 1 : 0);
    }
  }
  (void)!::write(go[1], "xx", 2);
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> vouchers;
  std::set<int> numbers;
  for (const Row& r : rows()) {
    vouchers.insert(r.voucher);
    numbers.insert(r.number);
  }
  EXPECT_EQ(vouchers.size(), 2u);
  EXPECT_EQ(numbers.size(), 6u);
  EXPECT_DOUBLE_EQ(balance(1, "A-100").qty, 38);
  EXPECT_DOUBLE_EQ(balance(2, "A-100").qty, 12);
}

TEST_F(TransferVoucher, ConfirmationAndTheWorkTable) {
  seed("raktar", {opening(1, "A-100", 10, 100)});
  std::string workFile;
  rt::registerFunction("TETBROWSE", [&](rt::Args a) {
    table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
    workFile = w->file().path();
    EXPECT_TRUE(w->append());
    w->fieldPut(3, Value("A-100"));
    w->fieldPut(4, Value::number(2, 2));
    w->commit();
    return Value();
  });
  answers = {"N"};
  EXPECT_EQ(stock::ARUROGZ(head(1, 2), Value("H"), {}, {}, Value(1), {}), "");
  EXPECT_TRUE(rows().empty());
  ASSERT_FALSE(workFile.empty());
  EXPECT_FALSE(std::filesystem::exists(workFile)) << "the work table goes";
  EXPECT_EQ(workFile.rfind(rt::workDir(), 0), 0u) << "made in the work directory";
  answers = {"I"};
  EXPECT_FALSE(stock::ARUROGZ(head(1, 2), Value("H"), {}, {}, Value(1), {}).empty());
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(TransferVoucher, LineFormColumnsAndFootersByVariant) {
  seed("agtor", {{{"ASZAM", Value("D-400")}, {"ANEV", Value("Szeg")}, {"AMEE", Value("db")}}});
  struct Seen {
    int workFields = 0;
    size_t columns = 0;
    std::vector<int> footers, form;
    std::string unit, valueFooter;
    double value = 0;
  };
  const struct {
    bool exact, femir;
    const char* direction;
    int workFields;
    size_t columns;
    std::vector<int> footers, form;
  } cases[] = {{false, false, "-", 4, 5, {3}, {2, 3, 4, 0}},
               {true, false, "+", 5, 7, {3, 5}, {2, 3, 4, 5, 0}},
               {true, false, "-", 4, 5, {3}, {2, 3, 4, 0}},
               {false, true, "-", 6, 7, {3}, {2, 3, 4, 5, 6, 0}}};
  for (const auto& c : cases) {
    rt::publics::set("lEgzaktAr", Value(c.exact));
    rt::publics::set("lFemir", Value(c.femir));
    Seen seen;
    rt::registerFunction("TETBROWSE", [&](rt::Args a) {
      table::WorkArea* w = table::workAreas().area(static_cast<int>(a[13].numberOr(0)));
      seen.workFields = w->fieldCount();
      seen.columns = a[4].asArray()->size();
      for (const Value& f : util::varValue("aTetSumBlock").asArray()->items) seen.footers.push_back(static_cast<int>(f.asArray()->at(1).numberOr(0)));
      for (const Value& e : util::varValue("TBFldVez").asArray()->items)
        seen.form.push_back(e.asArray()->at(1).isArray() ? 0 : static_cast<int>(e.asArray()->at(1).numberOr(0)));
      // The unit of the typed article shows in the computed entry.
      rt::PrivateScope scope;
      scope.declare("aGet", Value::array(std::vector<Value>(20)));
      stock::setAt(3, Value("D-400"));
      stock::FTETSZAM();
      seen.unit = std::string(rt::rtrim(stock::getAt(15).stringOr("")));
      if (c.exact && c.direction[0] == '+') {
        EXPECT_TRUE(w->append());
        w->fieldPut(4, Value::number(3, 2));
        w->fieldPut(5, Value::number(10.25, 2));
        w->commit();
        table::workAreas().select(w->number());
        seen.value = rt::evalBlock(a[4].asArray()->at(5).asArray()->at(2)).numberOr(0);
        seen.valueFooter = stock::FSUMSTR(Value(2));
        w->deleteRecord();
      }
      return Value();
    });
    stock::ARUROGZ(head(1, 2), Value("H"), {}, Value(c.direction), Value(1), {});
    EXPECT_EQ(seen.workFields, c.workFields) << c.exact << c.femir << c.direction;
    EXPECT_EQ(seen.columns, c.columns) << c.exact << c.femir << c.direction;
    EXPECT_EQ(seen.footers, c.footers) << c.exact << c.femir << c.direction;
    EXPECT_EQ(seen.form, c.form) << c.exact << c.femir << c.direction;
    EXPECT_EQ(seen.unit, "db") << c.exact << c.femir << c.direction;
    if (c.exact && c.direction[0] == '+') {
      EXPECT_DOUBLE_EQ(seen.value, 30.75);
      EXPECT_EQ(seen.valueFooter, "      30.75");
    }
  }
  rt::publics::set("lEgzaktAr", Value(false));
  rt::publics::set("lFemir", Value(false));
  EXPECT_TRUE(rows().empty()) << "nothing confirmed, nothing recorded";
}

TEST_F(TransferVoucher, HeaderChecks) {
  rt::PrivateScope scope;
  scope.declare("aGet", Value::array(std::vector<Value>(15)));
  Value get = util::varValue("aGet");
  const struct {
    int out, in;
    bool lrazun, ok;
    size_t messages;
  } cases[] = {{1, 1, false, false, 1}, {1, 2, false, true, 0}, {3, 5, true, false, 1}, {3, 12, true, true, 0}, {3, 3, true, false, 2}};
  for (const auto& c : cases) {
    rt::registerFunction("LRAZUN", [c](rt::Args) { return Value(c.lrazun); });
    get.asArray()->at(3) = Value(c.out);
    get.asArray()->at(4) = Value(c.in);
    boxes.clear();
    EXPECT_EQ(stock::RAKTRENDBEN(), c.ok) << c.out << "->" << c.in;
    EXPECT_EQ(boxes.size(), c.messages) << c.out << "->" << c.in;
  }
  // The storage-warehouse header, accepted, records nothing and says so.
  rt::publics::set("nTaroloRak", Value(5));
  typing = {{3, {{11, Value(7)}}}};
  boxes.clear();
  stock::ATADROGZ(Value("T"), {}, Value(true), Value("+"));
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].title, "Bértárolásra bevételezés");
  EXPECT_TRUE(rows().empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("nem kerültek rögzítésre"), std::string::npos);
}

}  // namespace
}  // namespace vab::testing
