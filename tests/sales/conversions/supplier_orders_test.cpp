// Supplier orders from the open items of customer orders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "platform/rt/numbers.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/supplier_orders.h"
#include "sales/helpers/document_numbers.h"

namespace vab::testing {
namespace {

using rt::Value;
using Fields = std::vector<std::pair<std::string, Value>>;

class SupplierOrders : public ConversionTest {
 protected:
  void SetUp() override { start(false); }
  void start(bool weeks) {
    makeDataDir(weeks ? "srendw" : "srend");
    if (weeks) makeCatalogueTable("RENDTET", (data_ / "RENDTET.DBF").string(), {{"RTSZHET", 'N', 2, 0}});
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    rt::publics::set("nTphKod", 1);
    seedTable("agtor", std::vector<Fields>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Csavar M6 horganyzott acél, dobozos kisz")}, {"AUBESZAR", Value(100)}, {"AELSZAR", Value(80)}},
                                           {{"ASZAM", Value("A2")}, {"ANEV", Value("Anya M6")}, {"AELSZAR", Value(55)}}});
    seedTable("partner", std::vector<Fields>{{{"PSZAM", Value(7)}, {"PNEV", Value("Alfa Kereskedelmi Kft.")}, {"PRNEV", Value("Alfa")}},
                                             {{"PSZAM", Value(8)}, {"PNEV", Value("Béta Bt.")}, {"PRNEV", Value("Beta")}}});
    seedTable("rendfej", std::vector<Fields>{{{"RRENDSZAM", Value(50)}, {"RVEVOKOD", Value(4)}}, {{"RRENDSZAM", Value(51)}, {"RVEVOKOD", Value(4)}}});
    Fields week = weeks ? Fields{{"RTSZHET", Value(12)}} : Fields{};
    auto item = [&](int order, int no, const char* art, double qty, double given, int supplier, const char* ref = "") {
      Fields f{{"RTRENDSZAM", Value(order)}, {"RTTETSZ", Value(no)}, {"RTCIKKSZAM", Value(art)}, {"RTMENNY", Value(qty, 2)},
               {"RTSZME", Value(given, 2)}, {"RTSZKOD", Value(supplier)}, {"RTSRFT", Value(ref)}};
      f.insert(f.end(), week.begin(), week.end());
      return f;
    };
    seedTable("rendtet", std::vector<Fields>{item(50, 1, "A1", 5, 1, 7), item(50, 2, "A1", 3, 0, 7), item(50, 3, "A2", 2, 0, 7),
                                             item(50, 4, "A1", 4, 4, 7),  // delivered in full
                                             item(51, 1, "A1", 6, 0, 8), item(51, 2, "A1", 1, 0, 0),  // no supplier
                                             item(51, 3, "A1", 2, 0, 8, "  77777777 1")});                // ordered before
    appendRecord("rendtet", item(51, 4, "A1", 2, 0, 8), true);
  }

  // The references of the customer items, in record order.
  std::vector<std::string> refs() {
    std::vector<std::string> out;
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof(); w->skip()) out.push_back(w->fieldGet(10).stringOr(""));
    return out;
  }
  // The reference a supplier-order line gives its customer items: a number longer than the
  // document-number picture is kept whole.
  static std::string ref(double number, int line) {
    const std::string n = std::to_string(static_cast<long long>(number));
    return rt::padl(n, std::max(n.size(), sales::SZLA_PIC().size())) + rt::padl(std::to_string(line), 2);
  }
  // Supplier code -> order number, and the lines as "number/item article qty price".
  std::map<int, double> orders() {
    std::map<int, double> out;
    for (const auto& r : records("srendfej")) out[int(r[5].numberOr(0))] = r[1].numberOr(0);
    return out;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const auto& r : records("srendtet"))
      out.push_back(rt::str(r[0].numberOr(0), 10) + "/" + std::to_string(int(r[1].numberOr(0))) + " " + std::string(rt::rtrim(r[2].stringOr(""))) +
                    " " + std::to_string(int(r[3].numberOr(0))) + " " + std::to_string(int(r[4].numberOr(0))) + " w" +
                    std::to_string(int(r[6].numberOr(0))));
    return out;
  }

  struct Picker {
    std::string title, help;
    Value rows, heads, colours;
  };
  std::vector<Picker> pickers;
  std::vector<std::function<void(Value& rows)>> onPicker;  // per picker shown, in order
  NamedStandIn picker_{"BVALASZT", [this](rt::Args a) {
                         Value rows = a[3];
                         const size_t n = pickers.size();
                         pickers.push_back({a[2].asArray()->at(1).stringOr(""), a[2].asArray()->at(2).stringOr(""),
                                            rt::callFunction("ACLONE", {rows}), a[4], a[6]});
                         if (n < onPicker.size() && onPicker[n]) onPicker[n](rows);
                         return Value(true);
                       }};
  std::vector<double> opened;
  NamedStandIn form_{"SRENDFKARB", [this](rt::Args a) {
                       opened = {a[1].numberOr(0), a[2].numberOr(0)};
                       return Value(true);
                     }};
  static void pressF5(int row) {
    std::vector<Value> args{Value(), Value(), Value(row)};
    rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}), args);
  }
  static void mark(Value& rows, size_t row, bool on) { rows.asArray()->items[row].asArray()->items.back() = Value(on); }
};

TEST_F(SupplierOrders, OpenItemsBecomeOneOrderPerSupplierWithLikeLinesMerged) {
  onPicker = {{}, [](Value&) { pressF5(1); }};  // the review picker: F5 opens the first order
  answers = {"I", "I"};
  sales::REND_SREND();
  EXPECT_EQ(boxes, (std::vector<std::string>{"A szállítói rendelések létrehozása indítható ?", "Az azonos tételeket összevonja ?"}));
  ASSERT_EQ(pickers.size(), 2u);
  EXPECT_EQ(pickers[0].title, "Rendelések a szállítók számára");
  EXPECT_NE(pickers[0].help.find(",F5:Rendelés"), std::string::npos);
  const auto& choice = pickers[0].rows.asArray()->items;
  ASSERT_EQ(choice.size(), 2u);  // suppliers in order of first appearance
  EXPECT_NE(choice[0].asArray()->at(1).stringOr("").find("Alfa"), std::string::npos);
  EXPECT_EQ(choice[0].asArray()->at(2).numberOr(0), 3);
  EXPECT_EQ(choice[0].asArray()->at(3).numberOr(0), 10);  // full ordered quantities, not the open rest
  EXPECT_EQ(choice[1].asArray()->at(2).numberOr(0), 1);
  EXPECT_EQ(pickers[0].colours.asArray()->at(1).stringOr(""), "{|x|if(TColor(4),{7,8},{15,8})}");

  const auto made = orders();
  ASSERT_EQ(made.size(), 2u);
  const double a = made.at(7), b = made.at(8);
  EXPECT_NE(a, b);
  EXPECT_EQ(lines(), (std::vector<std::string>{rt::str(a, 10) + "/1 A1 8 100 w0", rt::str(a, 10) + "/2 A2 2 55 w0",
                                               rt::str(b, 10) + "/1 A1 6 100 w0"}));
  const auto h = records("srendfej");
  EXPECT_EQ(h[0][0].numberOr(0), 1);
  EXPECT_EQ(h[0][2].asDate(), rt::clock::today());
  EXPECT_EQ(h[0][6].asDate(), rt::clock::today());
  EXPECT_EQ(refs(), (std::vector<std::string>{ref(a, 1), ref(a, 1), ref(a, 2), std::string(12, ' '), ref(b, 1), std::string(12, ' '),
                                              "  77777777 1"}));  // the deleted item is not listed
  EXPECT_EQ(pickers[1].title, "Rendelések áttekintése, módosítása");
  EXPECT_EQ(pickers[1].rows.asArray()->at(1).asArray()->at(2).numberOr(0), a);
  EXPECT_EQ(opened, (std::vector<double>{a, 2}));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);

  // A second run finds nothing left to order.
  boxes.clear();
  sales::REND_SREND();
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs feldolgozásra váró vevői rendelés adat !"}));
  EXPECT_EQ(records("srendtet").size(), 3u);
}

TEST_F(SupplierOrders, WithoutMergingEveryItemHasALineOfItsOwnAndAnItemOrderedMeanwhileIsLeftOut) {
  // While the suppliers are being chosen, another station orders item 51/1.
  onPicker = {[this](Value&) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendtet"), Value(false), Value(0)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTo(5);
    ASSERT_TRUE(w->rlock());
    w->fieldPut(10, Value("  66666666 1"));
    w->commit();
    w->unlockAll();
  }};
  answers = {"I", "N"};
  sales::REND_SREND();
  const double a = orders().at(7);
  EXPECT_EQ(lines(), (std::vector<std::string>{rt::str(a, 10) + "/1 A1 5 100 w0", rt::str(a, 10) + "/2 A1 3 100 w0",
                                               rt::str(a, 10) + "/3 A2 2 55 w0"}));
  EXPECT_EQ(refs()[1], ref(a, 2));
  EXPECT_EQ(refs()[4], "  66666666 1");
  EXPECT_EQ(orders().count(8), 0u);  // nothing left to order from it: no empty order
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("kimaradtak:|51/1"), std::string::npos) << boxes.back();
  ASSERT_EQ(pickers.size(), 2u);
  EXPECT_EQ(pickers[1].rows.asArray()->items.size(), 1u);  // the review shows the orders made
}

TEST_F(SupplierOrders, ItemsLeftOutAndSuppliersUnmarkedAreOfferedAgain) {
  onPicker = {[](Value&) {
                pressF5(1);  // leave out the first item of the first supplier
                pressF5(1);  // marking it again does not bring it back
                pressF5(2);  // every item of the second supplier left out
              },
              [](Value& rows) { mark(rows, 0, false); }, [](Value& rows) { mark(rows, 0, true); },
              [](Value& rows) { mark(rows, 0, false); }};
  answers = {"I", "N"};
  sales::REND_SREND();
  ASSERT_EQ(pickers.size(), 5u);
  EXPECT_EQ(pickers[1].title.find("Rendelés "), 0u);
  EXPECT_EQ(pickers[1].heads.asArray()->at(4).stringOr("x"), "");  // no week column
  EXPECT_EQ(pickers[1].rows.asArray()->at(1).asArray()->at(2).stringOr(""), "Csavar M6 horganyzott acél, dobozos kisz");
  EXPECT_FALSE(pickers[2].rows.asArray()->at(1).asArray()->at(4).logicalOr(true));  // shown as left out before the change
  const auto made = orders();
  ASSERT_EQ(made.size(), 2u);  // the supplier without items gets its header all the same
  EXPECT_EQ(lines(), (std::vector<std::string>{rt::str(made.at(7), 10) + "/1 A1 3 100 w0", rt::str(made.at(7), 10) + "/2 A2 2 55 w0"}));
  EXPECT_EQ(refs()[0], std::string(12, ' '));
  EXPECT_EQ(refs()[4], std::string(12, ' '));

  // Unmarking a supplier: no order for it; "N" at the start question writes nothing.
  pickers.clear();
  onPicker = {[](Value& rows) { mark(rows, 1, false); }};
  answers = {"I", "N"};
  sales::REND_SREND();
  EXPECT_EQ(records("srendfej").size(), 3u);
  EXPECT_EQ(refs()[4], std::string(12, ' '));
  pickers.clear();
  onPicker.clear();
  answers = {"N"};
  sales::REND_SREND();
  EXPECT_EQ(records("srendfej").size(), 3u);
}

TEST_F(SupplierOrders, TheWeekFieldNarrowsTheNamesAndGoesIntoTheLines) {
  closeDataDir();
  start(true);
  onPicker = {[](Value&) { pressF5(1); }};
  answers = {"I", "I"};
  sales::REND_SREND();
  EXPECT_EQ(pickers[1].heads.asArray()->at(4).stringOr(""), "Hét");
  EXPECT_EQ(pickers[1].rows.asArray()->at(1).asArray()->at(4).numberOr(0), 12);
  EXPECT_EQ(pickers[1].colours.asArray()->at(1).stringOr(""), "{|x|if(TColor(5),{7,8},{15,8})}");
  EXPECT_EQ(lines()[0].substr(lines()[0].size() - 3), "w12");
}

// The item number has two digits: the hundredth line of one order does not fit, and its item is
// left for a later run rather than written under a number the field cannot hold.
TEST_F(SupplierOrders, AnOrderTakesAsManyLinesAsItsItemNumberCanCount) {
  std::vector<Fields> many;
  for (int i = 1; i <= 100; ++i)
    many.push_back({{"RTRENDSZAM", Value(60 + (i - 1) / 50)}, {"RTTETSZ", Value((i - 1) % 50 + 1)}, {"RTCIKKSZAM", Value("A1")},
                    {"RTMENNY", Value(1.0, 2)}, {"RTSZKOD", Value(9)}});
  seedTable("rendtet", many);
  onPicker = {[](Value& rows) {
    mark(rows, 0, false);
    mark(rows, 1, false);
  }};
  answers = {"I", "N"};
  sales::REND_SREND();
  const auto all = records("srendtet");
  ASSERT_EQ(all.size(), 99u);
  EXPECT_EQ(all.back()[1].numberOr(0), 99);
  EXPECT_EQ(refs().back(), std::string(12, ' '));
  EXPECT_NE(boxes.back().find("61/50"), std::string::npos) << boxes.back();
}

// Both stations gather the same items, then both order at once: each item is ordered once, by
// one of them, and every reference names the line that holds it.
TEST_F(SupplierOrders, TwoStationsOrderingAtOnceOrderEachItemOnce) {
  const std::filesystem::path gate = dir_ / "gate";
  std::filesystem::create_directories(gate);
  table::workAreas().closeAll();
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      NamedStandIn box{"RMESSAGEBOX", [&](rt::Args a) {
                         const std::string text = a[3].stringOr("");
                         if (text == "A szállítói rendelések létrehozása indítható ?") {
                           std::ofstream(gate / std::to_string(::getpid())).put('x');
                           for (int i = 0; i < 6000; ++i) {  // both have gathered before either orders
                             size_t n = 0;
                             for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(gate)) ++n;
                             if (n >= 2) break;
                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                           }
                           return Value("I");
                         }
                         if (a[5].isNil()) std::ofstream(gate / ("said" + std::to_string(::getpid())), std::ios::app) << text << "\n";
                         return Value(a[5].isNil() ? "" : "N");
                       }};
      sales::REND_SREND();
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // An item the other station held at the moment is left out and named, never ordered twice:
  // what neither ordered was named by one of them and stays open for the next run.
  std::string said;
  for (const auto& e : std::filesystem::directory_iterator(gate))
    if (e.path().filename().string().starts_with("said")) {
      std::ifstream in(e.path());
      said += std::string(std::istreambuf_iterator<char>(in), {});
    }
  {
    const auto before = refs();
    std::set<std::string> seen;
    for (size_t i : {0u, 1u, 2u, 4u}) {
      if (rt::isEmpty(Value(before[i]))) {
        EXPECT_NE(said.find(i < 4 ? "50/" + std::to_string(i + 1) : std::string("51/1")), std::string::npos) << i << ": " << said;
      } else {
        EXPECT_TRUE(seen.insert(before[i]).second) << before[i];
      }
    }
  }
  answers = {"I", "N"};
  sales::REND_SREND();
  std::map<std::string, std::string> lineArticle;
  double total = 0;
  for (const auto& r : records("srendtet")) {
    lineArticle[ref(r[0].numberOr(0), int(r[1].numberOr(0)))] = std::string(rt::rtrim(r[2].stringOr("")));
    total += r[3].numberOr(0);
  }
  EXPECT_EQ(total, 16);  // 5 + 3 + 2 + 6, once each
  const auto r = refs();
  std::set<std::string> used;
  for (size_t i : {0u, 1u, 2u, 4u}) {
    ASSERT_TRUE(lineArticle.count(r[i])) << i << " '" << r[i] << "'";
    EXPECT_TRUE(used.insert(r[i]).second);  // without merging, one line per item
  }
  EXPECT_EQ(lineArticle.size(), 4u);
  EXPECT_EQ(lineArticle[r[2]], "A2");
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

// A station killed while writing its second line: the next run finishes that order first, its
// lines and references, and orders none of its items again.
TEST_F(SupplierOrders, AnOrderCutShortIsFinishedAndItsItemsNotOrderedAgain) {
  answers = {"I", "N"};
  EXPECT_EQ(station([] { sales::REND_SREND(); }, "line", 2), 3);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1);
  EXPECT_EQ(records("srendtet").size(), 1u);
  answers = {"I", "N"};
  boxes.clear();
  sales::REND_SREND();
  const double a = orders().at(7);
  EXPECT_EQ(lines(), (std::vector<std::string>{rt::str(a, 10) + "/1 A1 5 100 w0", rt::str(a, 10) + "/2 A1 3 100 w0",
                                               rt::str(a, 10) + "/3 A2 2 55 w0", rt::str(orders().at(8), 10) + "/1 A1 6 100 w0"}));
  EXPECT_EQ(refs()[2], ref(a, 3));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

}  // namespace
}  // namespace vab::testing
