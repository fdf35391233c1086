// The uncoded voucher check: which items are listed (after the last ledger closing, not deleted,
// coding not usable), the message when there are none, the work table gone afterwards, the list's
// title kept out of the shared descriptor, F4 back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/table/dbf.h"
#include "platform/rt/dates.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "sales/helpers/helpers_fixture.h"
#include "util/byname.h"

namespace vab::finance::cash::cashmore_uncoded_test {

using rt::Value;

class CashmoreUncoded : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value("N");
    });
    makeTable("PTARFEJ", "ptarfej", {{"PTSZAM", 'N', 10, 0}, {"PTKIBE", 'C', 1, 0}, {"PTDATUM", 'D', 8, 0}}, {"PTSZAM"});
    makeTable("PTARTET", "ptartet",
              {{"PTTSOR", 'N', 10, 0}, {"PTTTETEL", 'N', 1, 0}, {"PTTKPJOG", 'C', 3, 0}, {"PTTFOKSZ", 'C', 9, 0},
               {"PTTSZOVEG", 'C', 35, 0}, {"PTTOSSZEG", 'N', 13, 2}, {"PTTMFOK", 'C', 9, 0}},
              {"PTTSOR"});
    makeTable("FOKSZ", "foksz", {{"FSZ", 'C', 9, 0}, {"NEV", 'C', 20, 0}, {"KARTON", 'L', 1, 0}, {"KAT", 'N', 1, 0}},
              {"FSZ", "FSZ"}, {{Value("311"), Value("Pénztár"), Value(true), Value(0)}, {Value("31"), Value("Csoport"), Value(false), Value(0)}});
    makeTable("NAPLO", "naplo", {{"NSZAM", 'N', 5, 0}, {"NDATUM", 'D', 8, 0}, {"NMEGJ", 'C', 1, 0}, {"NTIPUS", 'C', 2, 0}},
              {"NDATUM"}, {{Value(1), Value(closing), Value(""), Value("FK")}});
    rt::registerFunction("KODBROWSE", [this](rt::Args a) {
      ++lists;
      title = a[3].asArray()->at(1).stringOr("");
      headerTitle = TableDesc(rt::publics::get("ptarfej")).title();
      f4 = util::callIfExists("SETKEY_R", {Value(-3)}).isBlock();
      // The rows: the items whose record numbers the work table holds.
      listed.clear();
      table::WorkArea* t = table::workAreas().currentArea();
      const int items = t->number();
      const int w = static_cast<int>(a[13].numberOr(0));
      EXPECT_GT(w, 0);
      if (w > 0) workFile = table::workAreas().area(w)->file().path();
      EXPECT_TRUE(std::filesystem::exists(workFile)) << workFile;
      if (w > 0) {
        table::WorkArea* wa = table::workAreas().area(w);
        for (wa->goTop(); !wa->eof(); wa->skip(1)) {
          t->goTo(static_cast<uint32_t>(wa->fieldGet(1).numberOr(0)));
          listed.insert(std::string(rt::rtrim(t->fieldGet(5).stringOr(""))));
        }
      }
      table::workAreas().select(items);
      return Value::array();
    });
  }
  void voucher(double number, const rt::Date& day) {
    append(rt::publics::get("ptarfej"), {{Value(number, 0), Value("B"), Value(day)}});
  }
  void item(double number, const char* account, const char* text, bool deleted = false) {
    append(rt::publics::get("ptartet"), {{Value(number, 0), Value(1), Value("  1"), Value(account), Value(text), Value(10.0, 2), Value("")}});
    if (deleted) {
      ASSERT_TRUE(DBSELECT(rt::publics::get("ptartet"), Value(false), Value(0)));
      table::WorkArea* w = table::workAreas().currentArea();
      w->goBottom();
      EXPECT_TRUE(w->rlock());
      w->deleteRecord();
      w->commit();
      w->unlockAll();
    }
    table::workAreas().closeAll();
  }

  rt::Date closing = rt::Date::fromYmd(2024, 3, 31);
  std::vector<std::string> messages;
  std::set<std::string> listed;
  std::string title, headerTitle, workFile;
  int lists = 0;
  bool f4 = false;
};

TEST_F(CashmoreUncoded, ListsTheUncodedItemsAfterTheLastClosing) {
  voucher(1, closing);                         // on the closing day
  voucher(2, rt::Date::fromYmd(2024, 4, 1));   // the day after
  voucher(3, rt::Date::fromYmd(2024, 4, 2));
  item(1, "", "closing day, empty");
  item(2, "", "next day, empty");
  item(2, "311", "next day, coded");
  item(2, "31", "next day, group account");
  item(3, "", "deleted, empty", true);
  item(3, "999", "unknown account");
  const std::string before = TableDesc(rt::publics::get("ptarfej")).title();
  const Value previousF4 = rt::CodeBlock::fromFunction([](rt::Args) { return Value(); });
  util::callIfExists("SETKEY_R", {Value(-3), previousF4});
  rt::callFunction("PENZTKONTELL", std::vector<Value>{});
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(listed, (std::set<std::string>{"next day, empty", "next day, group account", "unknown account"}));
  EXPECT_EQ(title, "Kontírozatlan pénztárbizonylat tételek");
  EXPECT_EQ(headerTitle, before) << "the list's title stays with the list";
  EXPECT_TRUE(f4);
  EXPECT_TRUE(messages.empty());
  const Value after = util::callIfExists("SETKEY_R", {Value(-3)});
  EXPECT_TRUE(after.isBlock() && after.asBlock().get() == previousF4.asBlock().get()) << "F4 as it was";
  util::callIfExists("SETKEY_R", {Value(-3), Value()});
  ASSERT_FALSE(workFile.empty());
  EXPECT_FALSE(std::filesystem::exists(workFile)) << "the work table is gone: " << workFile;
}

TEST_F(CashmoreUncoded, NothingToCorrectSaysSoAndShowsNoList) {
  voucher(1, closing);
  item(1, "", "closing day, empty");
  voucher(2, rt::Date::fromYmd(2024, 4, 2));
  item(2, "311", "coded");
  const auto files = [this] {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root_))) out.insert(e.path().filename().string());
    return out;
  };
  const auto before = files();
  rt::callFunction("PENZTKONTELL", std::vector<Value>{});
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Nincs kontírozatlan pénztárbizonylat !"});
  EXPECT_EQ(files(), before) << "no work table left behind";
}

}  // namespace vab::finance::cash::cashmore_uncoded_test
