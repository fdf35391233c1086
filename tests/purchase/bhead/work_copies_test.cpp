// The work-file letter of a new supply: the first free one, a stale copy reclaimed with its
// item twin and companions, a copy another workstation holds never reclaimed, all letters
// taken refused with a message; the letter held while its entry is open, and erased with it.
#include <gtest/gtest.h>

#include <fstream>

#include "other_workstation.h"
#include "purchase/bhead/supply_header_fixture.h"
#include "purchase/supplies/work_copies.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace ps = purchase::supplies;

class BheadWorkCopies : public SupplyHeaderTest {
 protected:
  std::string claim() {
    ps::work_copies_detail::forget();
    return ps::BSZLA_FILE(true);
  }
  // Lets every claim of this process go, as a finished entry does.
  void release() { sales::work_files_detail::reset(); }
};

TEST_F(BheadWorkCopies, TheLetterIsTheFirstFreeOneAndAStaleCopyIsReclaimed) {
  const rt::Date today = rt::clock::today(), yesterday = today + (-1);
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, rt::Date>> files;
    const char* letter;
    std::vector<std::string> left;  // the work files afterwards, the claimed one included
  } cases[] = {
      {"no work file", {}, "A", {"BSZFEJA.DBF"}},
      {"A and B of today", {{"BSZFEJA.DBF", today}, {"BSZFEJB.DBF", today}}, "C", {"BSZFEJA.DBF", "BSZFEJB.DBF", "BSZFEJC.DBF"}},
      {"A of yesterday with its twin and companions",
       {{"BSZFEJA.DBF", yesterday}, {"BSZFEJA.NTX", yesterday}, {"BSZFEJA.DBT", yesterday}, {"BSZTETA.DBF", yesterday},
        {"BSZTETA.NTX", yesterday}, {"BSZTETA.CDX", yesterday}, {"BSZTETA.DBT", yesterday}},
       "A",
       {"BSZFEJA.DBF"}},
      {"a gap is not filled", {{"BSZFEJB.DBF", today}}, "C", {"BSZFEJB.DBF", "BSZFEJC.DBF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : workFiles()) std::filesystem::remove(data_ / f);
    for (const auto& [name, day] : c.files) dated(name, day);
    EXPECT_EQ(claim(), c.letter);
    EXPECT_EQ(ps::BSZLA_FILE(false), c.letter) << "remembered for the entry";
    EXPECT_EQ(workFiles(), c.left);
    release();
  }
}

TEST_F(BheadWorkCopies, ACopyAnotherWorkstationHoldsIsNeverReclaimed) {
  const rt::Date yesterday = rt::clock::today() + (-1);
  table::createTable((data_ / "BSZFEJA.DBF").string(), {{"BSZLSZAM", 'N', 10, 0}});
  dated("BSZFEJA.DBF", yesterday);
  dated("BSZTETA.DBF", yesterday);
  {
    OtherWorkstation other([path = (data_ / "BSZFEJA.DBF").string()] {
      // The other station's entry still has its header copy open (an entry past midnight).
      table::OpenSpec spec;
      spec.file = path;
      spec.alias = "OTHER";
      return table::workAreas().use(spec) > 0;
    });
    ASSERT_TRUE(other.took());
    EXPECT_EQ(claim(), "B");
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"BSZFEJA.DBF", "BSZFEJB.DBF", "BSZTETA.DBF"}));
    release();
    std::filesystem::remove(data_ / "BSZFEJB.DBF");
  }
  // Let go, the stale copy is reclaimed.
  EXPECT_EQ(claim(), "A");
  EXPECT_EQ(workFiles(), std::vector<std::string>{"BSZFEJA.DBF"});
}

TEST_F(BheadWorkCopies, AllLettersTakenGiveAMessageAndNoEntry) {
  for (char c = 'A'; c <= 'Z'; ++c) dated(std::string("BSZFEJ") + c + ".DBF", rt::clock::today());
  boxes.clear();
  EXPECT_EQ(claim(), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Nincs szabad munkafájl betűjel (A-Z) !"), std::string::npos);
  boxes.clear();
  forms = 0;
  EXPECT_FALSE(form(1));
  EXPECT_EQ(forms, 0) << "no form without a work copy";
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(BheadWorkCopies, TheEntryHoldsItsLetterUntilItEndsAndBSZERASEErasesOnlyItsOwn) {
  rt::registerFunction("KODELL", [](rt::Args) { return Value(true); });
  // While this entry is open a second workstation gets the next letter.
  std::string otherLetter;
  clerk = [&] {
    const pid_t kid = ::fork();
    if (kid == 0) {
      ps::work_copies_detail::forget();
      const std::string l = ps::BSZLA_FILE(true);
      ::_exit(l == "B" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(kid, &status, 0);
    otherLetter = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "B" : "?";
    return 27;
  };
  EXPECT_FALSE(form(1));
  EXPECT_EQ(otherLetter, "B");
  std::filesystem::remove(data_ / "BSZFEJB.DBF");
  // Left, the entry's files are gone and the letter is free again.
  EXPECT_TRUE(workFiles().empty());
  EXPECT_EQ(claim(), "A");
  // Erasing a base whose files are missing does nothing visible.
  boxes.clear();
  ps::BSZERASE("BSZTET");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(workFiles(), std::vector<std::string>{"BSZFEJA.DBF"});
  ps::BSZERASE("BSZFEJ");
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace vab::testing
