// The supply voucher's frame: the header block of an ordinary supply and of a return, the
// currency multiplier, the questions and closing text of the closing-text file, the outside
// voucher of "DMERLEG.TXT", a supply or printer that is not there, what every way out puts
// back, the copies of graphic printing, the character voucher byte for byte, and the two lists
// it is printed from.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/rt/error.h"
#include "platform/rt/registry.h"
#include "ui/lookup/lookup_common.h"
#include "purchase/supplies/header_list.h"
#include "voucher_fixture.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

constexpr int kF5 = -4;

class SupplyVoucher : public VoucherTest {
 protected:
  // The header area as a list leaves it: another order, on another record, another date format.
  void listState() {
    ASSERT_TRUE(DBSELECT(rt::publics::get("bszfej"), Value(false), Value(2)));
    table::workAreas().currentArea()->goBottom();
    rec = table::workAreas().currentArea()->recNo();
    if (!savedFormat_) savedFormat_ = rt::currentTask().settings.dateFormat;
    rt::currentTask().settings.dateFormat = "dd/mm/yyyy";
  }
  // The task's own format back for the tests after this one.
  void TearDown() override {
    if (savedFormat_) rt::currentTask().settings.dateFormat = *savedFormat_;
    VoucherTest::TearDown();
  }
  void expectListStateBack() {
    table::WorkArea* w = table::workAreas().currentArea();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rt::upper(w->alias()), "BSZFEJ");
    EXPECT_EQ(w->order(), 2);
    EXPECT_EQ(w->recNo(), rec);
    EXPECT_EQ(rt::currentTask().settings.dateFormat, "dd/mm/yyyy");
    EXPECT_EQ(windows, closed);
    EXPECT_EQ(rt::currentTask().settings.device, "SCREEN");
  }
  uint32_t rec = 0;
  std::optional<std::string> savedFormat_;
};

// An ordinary supply and a return: title, addressee, waybill pair, site caption; the address
// cut to three lines; the identifier with its "B"; the date in four-digit years whatever the
// caller's format.
TEST_F(SupplyVoucher, OrdinarySupplyAndReturn) {
  header({1001});
  header({1002, "Visszáru 1001"});
  item({1001, 1, "A27", 10, 100});
  item({1002, 1, "A27", -2, 100});
  struct Case {
    double id;
    std::vector<std::string> present, absent;
  } cases[] = {
      {1001,
       {"Árubeszállítás", "Szállító:  Hazai Szállító Kft.", "Szállító azonosító : B1001", "Szállítólevél száma : SZ-1",
        "Szállítás dátuma   : 2025.03.05", "Átvevő tph.: Központ"},
       {"Címzett", "Kiadó", "Magyarország", "Devizaszorzó"}},
      {1002,
       {"Szállítólevél", "Címzett :  Hazai Szállító Kft.", "Szállító azonosító : B1002", "Kiadó  tph.: Központ"},
       {"Árubeszállítás", "Szállító:", "száma", "Átvevő"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    listState();
    const std::string t = text(c.id);
    for (const std::string& p : c.present) EXPECT_TRUE(has(t, p)) << p << "\n" << t;
    for (const std::string& p : c.absent) EXPECT_FALSE(has(t, p)) << p << "\n" << t;
    // The address: three lines of at most 25 characters under the name, at margin + 13.
    EXPECT_EQ(lineWith(t, "Fő út 1."), std::string(17, ' ') + "Fő út 1.") << t;
    EXPECT_TRUE(has(t, "Pest megye")) << t;
    expectListStateBack();
  }
  EXPECT_TRUE(boxes.empty());
}

// The currency multiplier's line: none for 1, 0 or empty; any other, below 1 too.
TEST_F(SupplyVoucher, CurrencyMultiplierLine) {
  struct Case {
    double id, multiplier;
    const char* shown;  // nullptr: no line
  } cases[] = {{1, 1, nullptr}, {2, 0, nullptr}, {3, 0.5, "Devizaszorzó :   0.50000"}, {4, 390.5, "Devizaszorzó : 390.50000"}};
  for (const Case& c : cases) {
    header({c.id, "SZ-1", 2, "EUR", c.multiplier});
    item({c.id, 1, "A27", 1, 10});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    const std::string t = pdfOf(c.id);
    ASSERT_TRUE(has(t, "Árubeszállítás")) << t;
    if (c.shown) {
      EXPECT_TRUE(has(t, c.shown)) << t;
    } else {
      EXPECT_FALSE(has(t, "Devizaszorzó")) << t;
    }
  }
}

// The acceptance voucher in PDF: a domestic supply of 10 at 100 at 27 %.
TEST_F(SupplyVoucher, InPdf) {
  header({1001});
  item({1001, 1, "A27", 10, 100});
  const std::string t = pdfOf(1001);
  for (const char* p : {"Demo Kft.", "Árubeszállítás", "Szállító azonosító : B1001", "Ált. forgalmi adó 27 % :",
                        "Szállítmány összege (brutto):", "1,270.00"})
    EXPECT_TRUE(has(t, p)) << p << "\n" << t;
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(closed, 1);
}

// The closing-text file: the price question ("N": no prices, no totals), the site address, and
// for site 2 alone the file's text, its empty lines kept; without the file nothing is asked.
TEST_F(SupplyVoucher, ClosingTextFileAsksForPricesAndClosesSiteTwo) {
  header({1001});
  header({1003, "SZ-3", 1, "", 0, 2});
  item({1001, 1, "A27", 2, 1000});
  item({1003, 1, "A27", 2, 1000});

  std::string t = text(1001);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(has(t, "Összesen :")) << t;
  EXPECT_TRUE(has(t, "1000.00")) << t;
  EXPECT_EQ(count(t, "1111 Budapest, Fő u. 9"), 1u) << t;  // the letterhead's alone

  marker("BESZSZOV.TXT", "Az árut átvettem.\r\n\r\nAláírás: ____");
  struct Case {
    double id;
    const char* answer;
    bool prices, closing;
    const char* address;
  } cases[] = {{1001, "I", true, false, "1111 Budapest, Fő u. 9"},
               {1001, "N", false, false, "1111 Budapest, Fő u. 9"},
               {1003, "I", true, true, "2000 Szentendre, Ipar u. 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + c.answer);
    boxes.clear();
    answers = {c.answer};
    t = text(c.id);
    EXPECT_EQ(boxes, std::vector<std::string>{"|Ár kell a beszállítóra ?"});
    EXPECT_EQ(has(t, "Összesen :"), c.prices) << t;
    EXPECT_EQ(has(t, "Szállítmány összege"), c.prices) << t;
    EXPECT_EQ(has(t, "1000.00"), c.prices) << t;
    EXPECT_TRUE(has(t, "Csavar")) << t;
    // The letterhead's, and the site's own under the site name.
    EXPECT_EQ(count(t, c.address), 2u) << t;
    const std::vector<std::string> lines = textLines(t);
    const auto at = std::find(lines.begin(), lines.end(), "    Az árut átvettem.");
    ASSERT_EQ(at != lines.end(), c.closing) << t;
    if (c.closing) {
      ASSERT_LT(at + 2, lines.end());
      EXPECT_EQ(*(at + 1), "");
      EXPECT_EQ(*(at + 2), "    Aláírás: ____");
    }
  }
}

// "DMERLEG.TXT" on a text printer hands the voucher to the installation's own routine, only
// by the registry: without one it is named and nothing is printed or started; graphic printing
// prints the voucher as ever.
TEST_F(SupplyVoucher, OutsideVoucherOfTheScaleInstallation) {
  header({1001});
  item({1001, 1, "A27", 10, 100});
  marker("DMERLEG.TXT", "");
  listState();
  std::string t = characters(1001);
  EXPECT_TRUE(t.empty()) << t;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(has(boxes[0], "KBeszallNyom")) << boxes[0];
  EXPECT_TRUE(has(boxes[0], "nem érhető el")) << boxes[0];
  EXPECT_EQ(windows, 0);
  expectListStateBack();

  std::vector<double> handed;
  stand("KBESZALLNYOM", [&handed](rt::Args a) { return handed.push_back(a[1].numberOr(0)), Value(); });
  boxes.clear();
  t = characters(1001);
  EXPECT_EQ(handed, std::vector<double>{1001});
  EXPECT_TRUE(t.empty());
  EXPECT_TRUE(boxes.empty());

  const std::string graphic = pdfOf(1001);
  EXPECT_TRUE(has(graphic, "Árubeszállítás")) << graphic;
  EXPECT_EQ(handed.size(), 1u);
}

// A supply not there or deleted, and a printer that is not ready: found out before anything is
// asked or started; the list's order, record and date format stay.
TEST_F(SupplyVoucher, NothingAskedOrStartedForAMissingSupplyOrPrinter) {
  header({1001});
  header({1004, "SZ-4", 1, "", 0, 1, "", true});
  item({1001, 1, "A27", 10, 100});
  marker("BESZSZOV.TXT", "x");
  struct Case {
    double id;
    bool ready;
    std::vector<std::string> boxes;
  } cases[] = {{999, true, {"|Nincs ilyen beszállító azonosító !"}},
               {1004, true, {"|Nincs ilyen beszállító azonosító !"}},
               {1001, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    boxes.clear();
    printerReady = c.ready;
    listState();
    EXPECT_TRUE(characters(c.id).empty());
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(windows, 0);
    expectListStateBack();
  }
}

// A fault on the way ends the job all the same: the printing window closed, the printer device
// back on the screen, order and date format back.
TEST_F(SupplyVoucher, AFaultOnTheWayEndsTheJob) {
  header({1001});
  item({1001, 1, "A27", 10, 100});
  stand("AFADAT", [](rt::Args) -> Value { throw rt::RuntimeError(rt::makeError(1, "AFADAT", "fault")); });
  listState();
  EXPECT_THROW(characters(1001), rt::RuntimeError);
  EXPECT_EQ(windows, 1);
  expectListStateBack();
}

// Graphic printing ends in the print/preview choice, with two copies for "NEPO" alone.
TEST_F(SupplyVoucher, CopiesOfGraphicPrinting) {
  header({1001});
  item({1001, 1, "A27", 10, 100});
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  stand("QPdfN", [](rt::Args) { return Value(rt::ObjectPtr(std::make_shared<QPdf>("A4"))); });
  std::vector<std::string> copies;
  stand("RPREVIEW", [&copies](rt::Args a) {
    copies.push_back(a[1].isNil() ? (a[2].isNil() ? "NIL" : std::to_string(a[2].asInt())) : "first given");
    return Value(true);
  });
  for (const char* firm : {"Demo Kft.", "NEPO Kft."}) {
    rt::publics::set("FelhNev", Value(firm));
    sales::variants_detail::reset();
    print(1001);
  }
  EXPECT_EQ(copies, (std::vector<std::string>{"NIL", "2"}));
}

// The character voucher byte for byte: the printer's codes, the rules in code page 852, the
// page eject at the end.
TEST_F(SupplyVoucher, CharacterVoucherEqualsTheFixture) {
  header({1001, "SZ-1", 1, "", 0, 1, "Hiányzó doboz pótolva."});
  item({1001, 1, "A27", 10, 100});
  item({1001, 2, "A5", 3, 1234.5});
  marker("VEVTELSZ.TXT", "");
  const std::string bytes = characters(1001);
  const std::string fixture = std::string(VAB_TEST_SOURCE_DIR) + "/purchase/bvoucher/fixtures/voucher_1001.prn";
  if (std::getenv("VAB_WRITE_FIXTURES")) std::ofstream(fixture, std::ios::binary) << bytes;
  std::ifstream in(fixture, std::ios::binary);
  ASSERT_TRUE(in) << fixture;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(bytes, want.str());
  EXPECT_NE(bytes.find(std::string(75, '\xCD')), std::string::npos);
  EXPECT_NE(bytes.find(std::string(75, '\xC4')), std::string::npos);
  EXPECT_NE(bytes.find('\x1b'), std::string::npos);
  EXPECT_EQ(bytes.back(), '\f');
  EXPECT_TRUE(has(plain(rt::cp852ToUtf8(bytes)), "Tel: 26-300-400"));
}

// The voucher list: its table and order, title and key help, window, columns, none editable;
// Enter prints the highlighted supply, F5 shows it in view mode, and F5 is the caller's again
// afterwards.
TEST_F(SupplyVoucher, TheVoucherList) {
  header({1001});
  header({1002, "SZ-2"});
  item({1002, 1, "A27", 1, 100});
  const Value before = lookup::common::block([] { return Value(); }, "{||NIL}");
  lookup::common::setKey(kF5, before);
  std::vector<std::string> shown;
  stand("BSZKARB", [&shown](rt::Args a) {
    return shown.push_back(std::to_string(a[1].asInt()) + " " + std::to_string(a[2].asInt())), Value(true);
  });
  Value args;
  std::string printed;
  stand("KODBROWSE", [&](rt::Args a) {
    std::vector<Value> given;
    for (size_t i = 1; i <= a.count(); ++i) given.push_back(a[i]);
    args = Value::array(std::move(given));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_EQ(rt::upper(w->alias()), "BSZFEJ");
    EXPECT_EQ(w->order(), 1);
    w->seek(Value(1002));
    const std::string out = (data_ / "out.prn").string();
    print::PrinterDevice::setPrintFile(out);
    a[12].asBlock()->call(rt::Args());
    print::PrinterDevice::close();
    printed = plain(rt::cp852ToUtf8(fileText("out.prn")));
    EXPECT_EQ(w->order(), 1);
    EXPECT_EQ(w->fieldGet(2).numberOr(0), 1002);
    const Value f5 = lookup::common::keyOf(kF5);
    EXPECT_TRUE(f5.isBlock());
    if (f5.isBlock()) f5.asBlock()->call(rt::Args());
    return Value();
  });
  rt::callFunction("BSZALLNYOM");
  EXPECT_TRUE(has(printed, "Szállító azonosító : B1002")) << printed;
  EXPECT_EQ(shown, std::vector<std::string>{"1002 4"});
  ASSERT_TRUE(args.isArray());
  const auto& given = args.asArray()->items;
  ASSERT_EQ(given.size(), 14u);
  const auto& caption = given.at(2).asArray()->items;
  EXPECT_EQ(caption.at(0).stringOr(""), "Beszállítók listája");
  EXPECT_TRUE(caption.at(1).stringOr("").ends_with(",Nyomtatás:Enter,Megnéz:F5")) << caption.at(1).stringOr("");
  EXPECT_TRUE(caption.at(2).isBlock());
  const auto& win = given.at(1).asArray()->items;
  EXPECT_EQ(win.at(0).numberOr(-1), 1);
  EXPECT_EQ(win.at(2).numberOr(-1), 22);
  EXPECT_EQ(win.at(3).numberOr(-1), 79);
  const auto& cols = given.at(3).asArray()->items;
  ASSERT_EQ(cols.size(), 7u);
  EXPECT_EQ(cols.at(0).numberOr(0), 2);
  EXPECT_EQ(cols.at(1).numberOr(0), 4);
  EXPECT_EQ(cols.at(2).numberOr(0), 3);
  EXPECT_TRUE(cols.at(3).isArray());
  EXPECT_EQ(cols.at(6).numberOr(0), 8);
  EXPECT_FALSE(given.at(8).logicalOr(true));
  ASSERT_EQ(given.at(13).asArray()->size(), 7u);
  for (const Value& e : given.at(13).asArray()->items) EXPECT_FALSE(e.logicalOr(true));
  EXPECT_TRUE(lookup::common::keyOf(kF5).isBlock());
  EXPECT_EQ(lookup::common::keyOf(kF5).asBlock().get(), before.asBlock().get());
}

// The supply header list opened without a mode prints the highlighted supply's voucher on
// Enter, and keeps its own order.
TEST_F(SupplyVoucher, TheSupplyListsEnterPrintsTheVoucher) {
  header({1001});
  item({1001, 1, "A27", 10, 100});
  std::string printed;
  int orderAfter = -1;
  stand("KODBROWSE", [&](rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    const int order = w->order();
    w->goTop();
    print::PrinterDevice::setPrintFile((data_ / "out.prn").string());
    a[12].asBlock()->call(rt::Args());
    print::PrinterDevice::close();
    printed = plain(rt::cp852ToUtf8(fileText("out.prn")));
    orderAfter = table::workAreas().currentArea()->order() == order ? order : -1;
    return Value();
  });
  purchase::supplies::BSZLST(Value());
  EXPECT_TRUE(has(printed, "Árubeszállítás")) << printed;
  EXPECT_TRUE(has(printed, "Szállító azonosító : B1001")) << printed;
  EXPECT_EQ(orderAfter, 2);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace vab::testing
