// The supplier prints' small routines: the open items of an order, the rows kept free at the
// page foot and the form picture's height from their files, the compressed supplier rows, and
// the question of own or maker's article numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>

#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "sales/invoice_print/print_switches.h"
#include "spage_fixture.h"
#include "util/workarea_save.h"

namespace vab::testing {
namespace {

using purchase::supplier_orders::compressedSupplierRows;
using purchase::supplier_orders::GYARTOCIKKSZ;
using purchase::supplier_orders::RVBMPSOR;
using purchase::supplier_orders::RVLAPCS;
using purchase::supplier_orders::STETGYUJT;
namespace detail = purchase::supplier_orders::print_switches_detail;

class SupplierPrintSwitches : public SpageTest {};

// Open items: ordered above delivered, live records of this order only; appended after what the
// list holds; the caller's work areas, orders and records as they were.
TEST_F(SupplierPrintSwitches, OpenItemsOfAnOrder) {
  item({10, 1, "A27", 10, 100, 0, 4});     // open 6
  item({10, 2, "A5", 5, 100, 0, 5});       // delivered in full
  item({10, 3, "B5", 5, 100, 0, 7});       // over-delivered
  item({10, 4, "S7", 10, 100, 0, 0, "", true});  // deleted
  item({10, 5, "CODE12345678", 2.5, 100, 0, 0.25});
  item({11, 1, "A27", 3, 100});             // another order
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendtet"), Value(false), Value(1)));
  table::WorkArea* t = table::workAreas().currentArea();
  t->setOrder(0);
  t->goTo(6);
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  table::WorkArea* h = table::workAreas().currentArea();
  ASSERT_TRUE(h->seek(Value(10)));
  const uint32_t headRec = h->recNo();
  const int headArea = table::workAreas().current();

  Value list = Value::array({Value("kept")});
  std::vector<Value> args{list};
  ASSERT_EQ(rt::callFunction("STETGYUJT", rt::Args(std::span<Value>(args))).isNil(), true);
  const auto& items = list.asArray()->items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].stringOr(""), "kept");
  struct Want {
    int n;
    const char* article;
    double open;
  } want[] = {{1, "A27", 6}, {5, "CODE12345678", 2.25}};
  for (size_t i = 0; i < 2; ++i) {
    const auto& e = *items[i + 1].asArray();
    ASSERT_EQ(e.items.size(), 6u);
    EXPECT_EQ(e.items[0].numberOr(0), 10);
    EXPECT_EQ(e.items[1].asDate(), rt::Date::fromYmd(2025, 1, 7));
    EXPECT_EQ(e.items[2].asDate(), rt::Date::fromYmd(2025, 1, 31));
    EXPECT_EQ(e.items[3].numberOr(0), want[i].n);
    EXPECT_EQ(std::string(rt::alltrim(e.items[4].stringOr(""))), want[i].article);
    EXPECT_EQ(e.items[5].numberOr(-1), want[i].open);
  }
  EXPECT_EQ(table::workAreas().current(), headArea);
  EXPECT_EQ(h->recNo(), headRec);
  EXPECT_EQ(t->order(), 0);
  EXPECT_EQ(t->recNo(), 6u);

}

// An order whose items are all delivered, in full or over, adds nothing.
TEST_F(SupplierPrintSwitches, DeliveredOrderAddsNothing) {
  item({13, 1, "A27", 3, 100, 0, 3});
  item({13, 2, "A5", 2, 100, 0, 2.5});
  ASSERT_TRUE(DBSELECT(rt::publics::get("srendfej"), Value(false), Value(1)));
  ASSERT_TRUE(table::workAreas().currentArea()->seek(Value(13)));
  Value none = Value::array();
  STETGYUJT(none);
  EXPECT_TRUE(none.asArray()->items.empty());
}

// The numbers of the two files, in their ranges, else the defaults; any case of the file name.
TEST_F(SupplierPrintSwitches, RowNumbersFromTheirFiles) {
  struct Case {
    const char* file;
    const char* content;  // nullptr: no file
    int foot, picture;
  } cases[] = {
      {"RVLAPCS.TXT", nullptr, 4, 55}, {"RVLAPCS.TXT", "19", 19, 55},   {"RVLAPCS.TXT", "20", 4, 55},
      {"RVLAPCS.TXT", "0", 4, 55},     {"rvlapcs.txt", "  7\r\n", 7, 55}, {"RVLAPCS.TXT", "sok", 4, 55},
      {"RVLAPCS.TXT", "-3", 4, 55},    {"RVBMPSor.TXT", "41", 4, 41},   {"RVBMPSOR.TXT", "40", 4, 55},
      {"RVBMPSor.TXT", "70", 4, 55},   {"rvbmpsor.txt", "69", 4, 69},
  };
  for (const Case& c : cases) {
    for (const char* f : {"RVLAPCS.TXT", "rvlapcs.txt", "RVBMPSor.TXT", "RVBMPSOR.TXT", "rvbmpsor.txt"}) std::filesystem::remove(data_ / f);
    if (c.content) marker(c.file, c.content);
    detail::reset();
    EXPECT_EQ(RVLAPCS(), c.foot) << c.file << " " << (c.content ? c.content : "none");
    EXPECT_EQ(rt::callFunction("RVBMPSOR").numberOr(0), c.picture) << c.file << " " << (c.content ? c.content : "none");
    EXPECT_EQ(rt::callFunction("RVLAPCS").numberOr(0), c.foot);
  }
}

// Worked out once for the task: a file written or removed afterwards changes nothing.
TEST_F(SupplierPrintSwitches, SwitchesAreKept) {
  marker("RVLAPCS.TXT", "7");
  marker("RVBMPSor.TXT", "50");
  EXPECT_EQ(RVLAPCS(), 7);
  EXPECT_EQ(RVBMPSOR(), 50);
  EXPECT_FALSE(compressedSupplierRows());
  marker("RVLAPCS.TXT", "9");
  std::filesystem::remove(data_ / "RVBMPSor.TXT");
  marker("SRPSURIT.TXT", "");
  EXPECT_EQ(RVLAPCS(), 7);
  EXPECT_EQ(RVBMPSOR(), 50);
  EXPECT_FALSE(compressedSupplierRows());
  detail::reset();
  EXPECT_EQ(RVLAPCS(), 9);
  EXPECT_EQ(RVBMPSOR(), 55);
  EXPECT_TRUE(compressedSupplierRows());
  std::filesystem::remove(data_ / "SRPSURIT.TXT");
  EXPECT_TRUE(compressedSupplierRows());
}

// Compressed supplier rows: the marker file or the firm, never in the FOFADO installation. The
// letter asks this switch; the registry's LTETELSURU keeps the invoice lines' meaning.
TEST_F(SupplierPrintSwitches, CompressedRows) {
  struct Case {
    bool file;
    const char* firm;
    bool on;
  } cases[] = {
      {false, "Demo Kft.", false}, {true, "Demo Kft.", true}, {false, "Sulava Bt.", true},
      {true, "FOFA Zrt.", false},  {false, "XSULAVA", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(data_ / "SRPSURIT.TXT");
    if (c.file) marker("SRPSURIT.TXT", "");
    rt::publics::set("FelhNev", Value(c.firm));
    sales::variants_detail::reset();
    detail::reset();
    EXPECT_EQ(compressedSupplierRows(), c.on) << c.file << " " << c.firm;
    EXPECT_EQ(purchase::supplier_orders::supplierRowsCompressed(), c.on) << c.file << " " << c.firm;
  }
  std::filesystem::remove(data_ / "SZPSURIT.TXT");
  marker("SRPSURIT.TXT", "");
  rt::publics::set("FelhNev", Value("Demo Kft."));
  sales::print_switches_detail::reset();
  EXPECT_FALSE(rt::callFunction("LTETELSURU").logicalOr(true));
  sales::print_switches_detail::reset();
}

// Own or maker's article numbers: "G" alone answers the maker's.
TEST_F(SupplierPrintSwitches, MakerOrOwnArticleNumbers) {
  std::vector<std::string> captions, letters;
  NamedStandIn box("RMESSAGEBOX", [&](rt::Args a) {
    boxes.push_back(a[3].stringOr(""));
    captions.push_back(a[4].stringOr(""));
    letters.push_back(a[5].stringOr(""));
    std::string l = answers.front();
    answers.pop_front();
    return Value(l);
  });
  struct Case {
    const char* answer;
    bool maker;
  } cases[] = {{"G", true}, {"S", false}, {"", false}, {"X", false}};
  for (const Case& c : cases) {
    answers = {c.answer, c.answer};
    EXPECT_EQ(GYARTOCIKKSZ(), c.maker) << c.answer;
    EXPECT_EQ(rt::callFunction("GYARTOCIKKSZ").logicalOr(!c.maker), c.maker) << c.answer;
    answers = {};
  }
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Saját vagy gyártói cikkszámot kér a bizonylatra ?");
  EXPECT_EQ(captions[0], "Saját/Gyártói");
  EXPECT_EQ(letters[0], "SG");
}

}  // namespace
}  // namespace vab::testing
