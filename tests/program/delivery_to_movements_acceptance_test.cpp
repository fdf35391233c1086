// Delivery notes taken out of stock as the clerk meets it, over a data directory made by
// `vab --create-data` on the 14th of March: "Szállító kivezetés" from the menu opens the date
// window with the latest date allowed (the last day of January), a date after it is refused with
// its message, Esc is told that a date is needed, and the default taken writes one movement per
// article of the open notes up to it (a credit note counting negative), posts them to the stock
// of warehouse 1 and marks those notes processed; a note of February and a processed one stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/testdriver.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "program/finance_desk_test.h"
#include "program/form_driver.h"
#include "program/new_data_dir.h"
#include "program/program_driver.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
namespace key = gui::key;
using rt::Date;
using rt::Value;
using testing::allTexts;
using testing::FunctionThreadRef;
using testing::onTop;
using testing::top;

class DeliveryToMovementsAcceptance : public testing::FinanceDeskTest {
 protected:
  void SetUp() override {
    begin("vab-accept-delivery-movements", 2026, 3, 14);
    ASSERT_EQ(testing::runVab({"--create-data", dir_.string(), "--firm", "Demo Kft.", "--site", "1"}), 0);
    makeMissingTables({"SZALLFEJ", "SZALLTET"});
    openData();
    testing::seedFields("agtor", {{{"ASZAM", Value("SZ-1")}, {"ANEV", Value("Zsák cement")}, {"AUBESZAR", Value::number(1500, 2)}},
                                  {{"ASZAM", Value("SZ-2")}, {"ANEV", Value("Vödör")}, {"AUBESZAR", Value::number(420, 2)}}});
    testing::seedFields("raktar", {{{"RAKSZAM", Value(1)}, {"RASZAM", Value("SZ-1")}, {"RNYITOKM", Value::number(100)},
                                    {"RNYITOKE", Value::number(150000)}}});
    note("SZ0001", Date::fromYmd(2026, 1, 12), "", 0, {{"SZ-1", 10}, {"SZ-2", 3}});
    note("SZ0002", Date::fromYmd(2026, 1, 30), "Jóváírás SZ0001", 0, {{"SZ-1", 4}, {"SZ-2", 5}});
    note("SZ0003", Date::fromYmd(2026, 2, 3), "", 0, {{"SZ-1", 7}});    // after the end date
    note("SZ0004", Date::fromYmd(2026, 1, 5), "", 9, {{"SZ-1", 20}});   // invoiced already
    table::workAreas().closeAll();
    rt::publics::set("nIllKulcs", Value(9));
    desk_.open();
  }

  static void note(const char* number, Date date, const char* ref, int status, std::vector<std::pair<const char*, double>> lines) {
    testing::seedFields("szallfej", {{{"SZAMLSZAM", Value(number)}, {"SZALLDAT", Value(date)}, {"VRENDSZAM", Value(ref)}, {"LKESZ", Value(status)}}});
    std::vector<testing::FieldValues> rows;
    int item = 0;
    for (const auto& [article, qty] : lines)
      rows.push_back({{"SZAMLSZM", Value(number)}, {"TETSZ", Value(++item)}, {"CIKKSZAM", Value(article)}, {"ELMENNY", Value::number(qty, 2)}});
    testing::seedFields("szalltet", rows);
  }

  // The movements as "kind out/in article quantity@price dd", in record order.
  static std::vector<std::string> movements() {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("forg"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1)) {
      const auto n = [&](int f) { return rt::fixedText(w->fieldGet(f).numberOr(0), 0); };
      out.push_back(n(2) + " " + n(3) + "/" + n(4) + " " + std::string(rt::rtrim(w->fieldGet(6).stringOr(""))) + " " +
                    rt::fixedText(w->fieldGet(7).numberOr(0), 2) + "@" + rt::fixedText(w->fieldGet(8).numberOr(0), 2) + " " +
                    w->fieldGet(5).asDate().dtos());
    }
    table::workAreas().closeAll();
    return out;
  }
  static std::map<std::string, int> statuses() {
    std::map<std::string, int> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip(1))
      out[std::string(rt::rtrim(w->fieldGet(1).stringOr("")))] = static_cast<int>(w->fieldGet(13).numberOr(0));
    table::workAreas().closeAll();
    return out;
  }
  static double stockOf(const char* article) {
    const double q = rt::callFunction("AKTKESZC", {Value(1), Value(article), Value(true)}).numberOr(0);
    table::workAreas().closeAll();
    return q;
  }

  // The date window on top of the run: its entry typed over (nothing typed keeps the default)
  // and left with `leave`.
  std::shared_ptr<gui::Window> date(const FunctionThreadRef& t, const std::string& typed, int leave, std::string* shownDefault = nullptr) {
    auto w = top(t, "Szállító kivezetés");
    if (!w) {
      ADD_FAILURE() << onTop(t);
      return w;
    }
    std::shared_ptr<entry::TdcXget> e;
    if (!gui::test::pumpUntil([&] { return (e = focused(*w)) != nullptr && gui::test::readsInput(*t->task()); }, 20000)) {
      ADD_FAILURE() << allTexts(*w);
      return w;
    }
    if (shownDefault) *shownDefault = std::string(rt::alltrim(e->getEditBuffer()));
    if (!typed.empty()) {
      gui::test::sendKey(e, testing::form_keys::Home);
      for (size_t i = e->getEditBuffer().size(); i > 0; --i) gui::test::sendKey(e, testing::form_keys::Del);
      gui::test::sendKeys(e, typed);
    }
    gui::test::sendKey(e, leave);
    return w;
  }
};

TEST_F(DeliveryToMovementsAcceptance, OpenNotesUpToTheEndOfJanuaryLeaveTheStock) {
  // Esc: the date is needed; nothing is written.
  FunctionThreadRef t = desk_.fromMenu("Szállító kivezetés");
  ASSERT_TRUE(t);
  auto asked = date(t, "", key::Esc);
  answer(t, asked, "A dátum megadása kötelező !", "O");
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);

  // A date after the last day of January is refused.
  t = desk_.fromMenu("Szállító kivezetés");
  ASSERT_TRUE(t);
  asked = date(t, "20260215", key::PgDn);
  answer(t, asked, "A végdátum túl közel van a mai naphoz !", "O");
  EXPECT_TRUE(gui::test::waitThreadEnd(*t, 20000)) << onTop(t);
  EXPECT_TRUE(movements().empty());

  // The default taken.
  t = desk_.fromMenu("Szállító kivezetés");
  ASSERT_TRUE(t);
  std::string shownDefault;
  date(t, "", key::PgDn, &shownDefault);
  EXPECT_NE(shownDefault.find("01"), std::string::npos) << shownDefault;
  EXPECT_NE(shownDefault.find("31"), std::string::npos) << shownDefault;
  leave(t);

  EXPECT_EQ(movements(), (std::vector<std::string>{"12 1/0 SZ-1 6.00@1500.00 20260131", "13 0/1 SZ-2 2.00@420.00 20260131"}));
  EXPECT_EQ(statuses(), (std::map<std::string, int>{{"SZ0001", 8}, {"SZ0002", 8}, {"SZ0003", 0}, {"SZ0004", 9}}));
  EXPECT_DOUBLE_EQ(stockOf("SZ-1"), 94);
  EXPECT_DOUBLE_EQ(stockOf("SZ-2"), 2);
  EXPECT_FALSE(fs::exists(dir_ / "SZTFORG.JRN"));
}

}  // namespace
}  // namespace vab
