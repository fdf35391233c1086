// The payment-notice mark of a sales invoice: its date and level, the hand-over to the lawyer
// over a group of the debtor list, the take-back, and the list's small columns.
#include <gtest/gtest.h>

#include <memory>

#include "finance/debtors/reminders.h"
#include "finance/settlement/slink_fixture.h"
#include "other_workstation.h"
#include "platform/rt/macro.h"
#include "platform/rt/utf8.h"

namespace vab::testing {
namespace {

namespace dd = finance::debtors;
using rt::Date;

class DswRemindersTest : public SlinkTest {
 protected:
  // The mark field of the invoice as stored.
  std::string mark(const char* number) {
    CurrentAreaBack back;
    table::WorkArea* w = onInvoice(number);
    return w ? w->fieldGet(8).stringOr("?") : "no invoice";
  }
  // A work table of the debtor list: header record numbers with their group keys; it is current.
  int workTable(const std::vector<std::pair<uint32_t, const char*>>& rows) {
    const std::string path = (data_ / "WDTEST.DBF").string();
    table::createTable(path, {{"REKSZAM", 'N', 6, 0}, {"KULCS", 'C', 20, 0}});
    table::OpenSpec spec;
    spec.file = path;
    const int n = table::workAreas().use(spec);
    table::WorkArea* w = table::workAreas().area(n);
    for (const auto& [rec, key] : rows) {
      w->append();
      w->fieldPut(1, Value::number(static_cast<double>(rec)));
      w->fieldPut(2, Value(key));
    }
    w->commit();
    w->unlockAll();
    return n;
  }
  // Writes the mark as another routine of this station would; the header stays current.
  void setMark(const char* number, const char* text) {
    table::WorkArea* w = onInvoice(number);
    ASSERT_TRUE(w && w->rlock());
    w->fieldPut(8, Value(text));
    w->commit();
    w->unlockAll();
  }
  uint32_t recOf(const char* number) {
    CurrentAreaBack back;
    table::WorkArea* w = onInvoice(number);
    return w ? w->recNo() : 0;
  }
};

TEST_F(DswRemindersTest, TheNoticeDateShowsWhileItLiesBetweenTheInvoiceAndToday) {
  salesInvoice("S1", 1000, 2, {{"SZAMLDAT", Value(date(2024, 2, 1))}});
  salesInvoice("S2", 1000, 2, {{"FIZHAT", Value(date(2024, 2, 1))}});
  const std::string noticed = dd::noticeMark("     ", date(2024, 2, 1), date(2024, 3, 10), '1');
  EXPECT_EQ(noticed, "         381");
  EXPECT_EQ(std::string(rt::utf8Mid(noticed, 5, 6)), "    38");
  // The first five characters of what stood there are carried over.
  EXPECT_EQ(dd::noticeMark("ABCDEFGH", date(2024, 2, 1), date(2024, 3, 10), '2'), "ABCDE    382");
  const struct {
    const char* name;
    const char* invoice;
    std::string mark;
    Date today;
    std::string date, level;
  } cases[] = {
      {"noticed, read a few days later", "S1", noticed, date(2024, 3, 20), "2024.03.10", "1"},
      {"read years later", "S1", noticed, date(2028, 6, 1), "2024.03.10", "1"},
      {"the due date as base when the invoice date is empty", "S2", noticed, date(2024, 3, 20), "2024.03.10", "1"},
      {"a notice day after today is no date", "S1", noticed, date(2024, 3, 5), "          ", "1"},
      {"carried letters before the offset", "S1", "ABCDE    382", date(2024, 3, 20), "2024.03.10", "2"},
      {"handed to the lawyer", "S1", "Ügyvédnél", date(2024, 3, 20), "Ügyvédnél ", "l"},
      {"no notice", "S1", "", date(2024, 3, 20), "          ", " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt::clock::setFixedLocal(c.today.year(), c.today.month(), c.today.day());
    table::workAreas().closeAll();
    ASSERT_TRUE(onInvoice(c.invoice));
    EXPECT_EQ(dd::FELDAT(Value(c.mark)), c.date);
    EXPECT_EQ(dd::FELSZAM(Value(c.mark)), c.level);
  }
  // As the list's column calls it.
  rt::clock::setFixedLocal(2024, 3, 20);
  table::workAreas().closeAll();
  setMark("S1", noticed.c_str());
  EXPECT_EQ(rt::macroEval("FelDat(FieldGet(8)) + FelSzam(FieldGet(8))").stringOr(""), "2024.03.101");
}

TEST_F(DswRemindersTest, TheLawyerMarkCoversTheRowAndTheFollowingRowsOfItsGroupOnly) {
  for (const char* n : {"A", "B", "C", "D"}) salesInvoice(n, 1000);
  table::workAreas().closeAll();
  const uint32_t a = recOf("A"), b = recOf("B"), c = recOf("C"), d = recOf("D");
  const struct {
    const char* name;
    uint32_t startRow;
    std::vector<std::string> marked;  // A B C D
  } cases[] = {
      {"last row of the group", 2, {"", "Ügyvédnél", "", ""}},
      {"first row of the group: the namesake's rows stay", 1, {"Ügyvédnél", "Ügyvédnél", "", ""}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    table::workAreas().closeAll();
    for (const char* n : {"A", "B", "C", "D"}) setMark(n, "");
    table::workAreas().closeAll();
    std::filesystem::remove(data_ / "WDTEST.DBF");
    // "KOVÁCS 1" and its namesake "KOVÁCS 12": one begins with the other.
    const int work = workTable({{a, "KOVÁCS 1"}, {b, "KOVÁCS 1"}, {c, "KOVÁCS 12"}, {d, "NAGY 5"}});
    table::WorkArea* wt = table::workAreas().area(work);
    wt->goTo(k.startRow);
    table::WorkArea* head = onInvoice("D");
    ASSERT_TRUE(head);
    const int headArea = table::workAreas().current();
    head->setOrder(0);
    head->goTo(d);
    EXPECT_TRUE(rt::macroEval("FizFelUgyv(" + std::to_string(work) + ", " + std::to_string(k.startRow) + ", 1)").logicalOr(false));
    EXPECT_EQ(table::workAreas().current(), headArea);
    EXPECT_EQ(head->recNo(), d);
    EXPECT_EQ(head->order(), 0);
    EXPECT_EQ(wt->recNo(), k.startRow) << "the work table stands where it started";
    std::vector<std::string> got;
    for (const char* n : {"A", "B", "C", "D"}) got.push_back(std::string(rt::rtrim(mark(n))));
    EXPECT_EQ(got, k.marked);
  }
}

TEST_F(DswRemindersTest, ARecordHeldByAnotherStationIsWaitedForThenMarked) {
  salesInvoice("A", 1000);
  salesInvoice("B", 1000);
  table::workAreas().closeAll();
  const uint32_t a = recOf("A"), b = recOf("B");
  table::workAreas().closeAll();
  auto other = std::make_unique<OtherWorkstation>(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::Record, b);
  ASSERT_TRUE(other->took());
  int waits = 0;
  access_detail::setRetryWait([&](int) {
    if (++waits == 2) other->release();
  });
  const int work = workTable({{a, "KOVÁCS 1"}, {b, "KOVÁCS 1"}});
  table::workAreas().area(work)->goTo(1);
  ASSERT_TRUE(onInvoice("A"));
  EXPECT_TRUE(dd::FIZFELUGYV(Value(work), Value(1)));
  access_detail::setRetryWait([](int) {});
  EXPECT_GE(waits, 2);
  EXPECT_EQ(std::string(rt::rtrim(mark("A"))), "Ügyvédnél");
  EXPECT_EQ(std::string(rt::rtrim(mark("B"))), "Ügyvédnél");
  EXPECT_TRUE(boxes.empty());

  // A station that keeps the record: the user gives up, that invoice stays as it was.
  table::workAreas().closeAll();
  setMark("B", "");
  table::workAreas().closeAll();
  OtherWorkstation keeps(data_ / "SZLAFEJ.DBF", OtherWorkstation::Holds::Record, b);
  ASSERT_TRUE(keeps.took());
  const int work2 = workTable({{b, "KOVÁCS 1"}});
  table::workAreas().area(work2)->goTo(1);
  ASSERT_TRUE(onInvoice("B"));
  EXPECT_FALSE(dd::FIZFELUGYV(Value(work2), Value(1)));
  keeps.release();
  EXPECT_EQ(std::string(rt::rtrim(mark("B"))), "");
}

TEST_F(DswRemindersTest, TakeBackAndTheListsSmallColumns) {
  salesInvoice("A", 1000, 2, {{"SZBANK", Value("     38   1")}, {"FIZETMOD", Value("KP")}});
  salesInvoice("B", 1000, 2, {{"DEVNEM", Value("EUR")}});
  salesInvoice("C", 1000, 2, {{"DEVNEM", Value("HUF")}, {"FIZETMOD", Value("AT")}});
  for (const auto& [number, cash, forint] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"A", "2", "I"}, {"B", "1", "N"}, {"C", "1", "I"}}) {
    SCOPED_TRACE(number);
    table::workAreas().closeAll();
    ASSERT_TRUE(onInvoice(number));
    EXPECT_EQ(dd::KSZNEMKP(), cash);
    EXPECT_EQ(rt::macroEval("SzlaForint()").stringOr(""), forint);
  }
  table::workAreas().closeAll();
  ASSERT_TRUE(onInvoice("A"));
  EXPECT_TRUE(rt::macroEval("FFelVissza()").logicalOr(false));
  EXPECT_EQ(mark("A"), std::string(15, ' '));
  ASSERT_TRUE(onInvoice("B"));
  EXPECT_TRUE(dd::FFELVISSZA());
  EXPECT_EQ(mark("B"), std::string(15, ' '));

  const int work = workTable({{7, "KOVÁCS 1"}});
  table::workAreas().area(work)->goTo(1);
  ASSERT_TRUE(onInvoice("A"));
  const int head = table::workAreas().current();
  EXPECT_EQ(dd::EBANKFORG(Value(work)), 7);
  EXPECT_EQ(table::workAreas().current(), head);
  EXPECT_EQ(dd::EBANKFORG(Value(99)), 0);
}

}  // namespace
}  // namespace vab::testing
