// The movement writers stored as units: each writer killed before every single write of its
// save, and the next start on another process, leave stock = the movement documents, every
// number once and without a gap, no blank numbered movement and no live blank record.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/table/dbf.h"
#include "platform/table/index.h"
#include "stock/movements/movement_entry.h"
#include "stock/movements/movement_fixture.h"
#include "stock/movements/movement_transfer.h"
#include "stock/movements/movement_unit.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;

class MovementUnitTest : public MovementTest {
 protected:
  // A work table of transfer lines as the line browse leaves it; its area.
  int workTable(const std::vector<std::pair<const char*, double>>& lines) {
    const std::string path = (dir_ / ("WD" + std::to_string(::getpid()) + ".DBF")).string();
    table::createTable(path, {{"ARSPRSZ0", 'N', 3, 0}, {"ARSPRSZ", 'N', 3, 0}, {"ARCIKK", 'C', 14, 0}, {"ARMENNY", 'N', 10, 2}});
    const int area = table::workAreas().use({path, "", false, false, {}});
    table::WorkArea* w = table::workAreas().area(area);
    for (const auto& [article, qty] : lines) {
      EXPECT_TRUE(w->append());
      w->fieldPut(3, Value(article));
      w->fieldPut(4, Value::number(qty, 2));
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
  static std::vector<std::pair<size_t, Value>> typed(int code, int out, int in, const char* article, double qty) {
    return {{2, Value(code)}, {3, Value(out)}, {4, Value(in)}, {6, Value(article)}, {7, Value::number(qty, 2)}, {8, Value::number(100, 2)}};
  }

  int journals() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(data_)) {
      const std::string name = rt::upper(e.path().filename().string());
      n += name.rfind("WU", 0) == 0 && name.ends_with(".JRN");
    }
    return n;
  }

  // What the stored movements give per warehouse and article (from the openings).
  struct Seen {
    std::map<std::pair<int, std::string>, double> fromDocuments, inStock;
    std::vector<int> numbers;  // live ones
    std::vector<int> held;     // live and deleted: a deleted movement keeps its number
    int blank = 0;  // live records without an article or without a number
    std::set<std::string> vouchers;
  };
  Seen look(const std::map<std::pair<int, std::string>, double>& openings) {
    Seen s;
    s.fromDocuments = openings;
    table::workAreas().closeAll();
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(1)));
    table::WorkArea* wa = table::workAreas().currentArea();
    wa->setOrder(0);
    bool& hide = rt::currentTask().settings.deleted;
    const bool was = hide;
    hide = false;
    for (wa->goTop(); !wa->eof(); wa->skip(1))
      if (wa->fieldGet(1).numberOr(0) > 0) s.held.push_back(static_cast<int>(wa->fieldGet(1).numberOr(0)));
    hide = was;
    for (wa->goTop(); !wa->eof(); wa->skip(1)) {
      if (wa->deleted()) continue;
      const std::string article(rt::rtrim(wa->fieldGet(6).stringOr("")));
      if (article.empty() || wa->fieldGet(1).numberOr(0) <= 0) {
        ++s.blank;
        continue;
      }
      s.numbers.push_back(static_cast<int>(wa->fieldGet(1).numberOr(0)));
      s.vouchers.insert(std::string(rt::rtrim(wa->fieldGet(9).stringOr(""))));
      const double q = wa->fieldGet(7).numberOr(0);
      if (const int out = static_cast<int>(wa->fieldGet(3).numberOr(0))) s.fromDocuments[{out, article}] -= q;
      if (const int in = static_cast<int>(wa->fieldGet(4).numberOr(0))) s.fromDocuments[{in, article}] += q;
    }
    for (const auto& [key, _] : s.fromDocuments) s.inStock[key] = balance(key.first, key.second.c_str()).qty;
    std::sort(s.numbers.begin(), s.numbers.end());
    std::sort(s.held.begin(), s.held.end());
    return s;
  }
};

// Every movement writer killed before each of its writes: the run of a station that comes after
// finishes or takes back the save, and the next save goes on from there.
TEST_F(MovementUnitTest, EachWriterKilledBeforeEveryWrite) {
  const std::map<std::pair<int, std::string>, double> openings{{{1, "A-100"}, 50}, {{1, "B-200"}, 50}};
  seed("raktar", {opening(1, "A-100", 50, 5000), opening(1, "B-200", 50, 5000)});
  // One movement stored before, for the change and the removal.
  typing = {{3, typed(1, 1, 0, "A-100", 4)}};
  ASSERT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
  postings.clear();
  table::workAreas().closeAll();
  const fs::path pristine = dir_ / "PRISTINE";
  fs::create_directories(pristine);
  for (const auto& e : fs::directory_iterator(data_))
    if (e.is_regular_file()) fs::copy_file(e.path(), pristine / e.path().filename());
  const auto restore = [&] {
    table::workAreas().closeAll();
    for (const auto& e : fs::directory_iterator(data_))
      if (e.is_regular_file()) fs::remove(e.path());
    for (const auto& e : fs::directory_iterator(pristine)) fs::copy_file(e.path(), data_ / e.path().filename());
  };
  struct Writer {
    const char* name;
    std::function<bool()> run;
    int movements;  // live movements after a whole run (the stored one included)
  };
  const std::vector<Writer> writers = {
      {"transfer voucher",
       [this] {
         return !stock::postTransferLines(head(1, 2), Value("H"), {}, {}, Value(3), {}, workTable({{"A-100", 2}, {"B-200", 5}})).empty();
       },
       3},
      {"return transfer",
       [this] {
         return !stock::postTransferLines(head(0, 1, 7), Value("T"), {}, Value("+"), Value(2), {}, workTable({{"B-200", 3}, {"A-100", 1}}))
                     .empty();
       },
       3},
      {"movement entry, new",
       [this] {
         typing = {{3, typed(3, 1, 2, "B-200", 6)}};
         return stock::FORG_KARB(Value(0), Value(1));
       },
       2},
      {"movement entry, changed",
       [this] {
         typing = {{3, {{7, Value::number(9, 2)}}}};
         return stock::FORG_KARB(Value(1), Value(2));
       },
       1},
      {"movement entry, removed",
       [this] {
         rt::PrivateScope scope;
         scope.declare("lTor", Value(false));
         typing = {{3, {}}};
         deleteAnswers = {true};
         return stock::FORG_KARB(Value(1), Value(3));
       },
       0},
  };
  for (const Writer& w : writers) {
    int finished = 0, killAt = 1;
    for (;; ++killAt) {
      SCOPED_TRACE(std::string(w.name) + ", killed before write " + std::to_string(killAt));
      restore();
      int report[2];
      ASSERT_EQ(::pipe(report), 0);
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(report[0]);
        auto writes = std::make_shared<int>(0);
        const auto count = [writes, killAt] {
          if (++*writes == killAt) ::raise(SIGKILL);
        };
        table::DbfFile::setWriteHook(count);
        table::IndexFile::setWriteHook(count);
        const char ok = w.run() ? 'y' : 'n';
        (void)!::write(report[1], &ok, 1);
        ::_exit(0);
      }
      ::close(report[1]);
      char ok = 0;
      const bool told = ::read(report[0], &ok, 1) == 1;
      ::close(report[0]);
      int status = 0;
      ::waitpid(child, &status, 0);
      const bool killed = WIFSIGNALED(status);
      table::workAreas().closeAll();
      // The next start, on this process: another station.
      finished += stock::movementUnitsFinish();
      EXPECT_EQ(journals(), 0);
      const Seen s = look(openings);
      EXPECT_EQ(s.blank, 0);
      EXPECT_EQ(s.inStock, s.fromDocuments);
      // Every number once, from 1 on without a gap.
      for (size_t k = 0; k < s.held.size(); ++k) EXPECT_EQ(s.held[k], static_cast<int>(k + 1));
      if (!killed) {
        EXPECT_TRUE(told && ok == 'y');
        EXPECT_EQ(static_cast<int>(s.numbers.size()), w.movements);
        break;
      }
      // A save after it numbers on from there, whatever the kill left.
      typing = {{3, typed(2, 0, 1, "A-100", 1)}};
      ASSERT_TRUE(stock::FORG_KARB(Value(0), Value(1)));
      const Seen after = look(openings);
      EXPECT_EQ(after.inStock, after.fromDocuments);
      ASSERT_EQ(after.numbers.size(), s.numbers.size() + 1);
      EXPECT_EQ(after.held.back(), static_cast<int>(s.held.size() + 1));
      EXPECT_EQ(after.numbers.back(), after.held.back());
      if (killAt > 400) break;
    }
    EXPECT_GT(killAt, 3) << w.name;
    EXPECT_LE(killAt, 400) << w.name << ": the sweep reached a run that was not killed";
    EXPECT_GT(finished, 0) << w.name;
  }
}

}  // namespace
}  // namespace vab::testing
