// Order sheets: the spreadsheet's runs of references as orders, its text dates and numbers, a
// bad row that imports nothing, a kill before any write; the marker-layout order mails, their
// saved copies and their printout.
#include "sales/order_intake/order_sheets.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/office/xls_fixture.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/rt/memfile.h"
#include "sales/order_intake/intake/intake_fixture.h"

namespace vab::testing {
namespace {

using office::SheetCell;
using rt::Value;
namespace oi = sales::order_intake;

double serial(const rt::Date& d) { return d.julian() - rt::Date::fromYmd(1899, 12, 30).julian(); }

class OrderSheets : public IntakeTest {
 protected:
  struct Line {
    SheetCell ref, deadline, contact, article, customer, qty, date;
  };
  static Line line(const std::string& ref, double qty = 1) {
    return {SheetCell::str(ref), SheetCell::num(serial(ymd(2025, 3, 20))), SheetCell::str("Kiss Anna"), SheetCell::num(22001050),
            SheetCell::num(7), SheetCell::num(qty), SheetCell::num(serial(ymd(2025, 3, 5)))};
  }
  // Writes the sheet (headings in row 1, columns A to S) into the data directory; an ".xls" name
  // gives the older format.
  std::string sheet(const std::vector<Line>& lines, const std::string& name = "rendeles.xlsx") {
    std::vector<std::vector<SheetCell>> rows(1);
    for (char c = 'A'; c <= 'S'; ++c) rows[0].push_back(SheetCell::str(std::string(1, c)));
    for (const Line& l : lines) {
      std::vector<SheetCell> r(19);
      r[0] = l.ref, r[1] = l.deadline, r[2] = l.contact, r[6] = l.article, r[10] = l.customer, r[14] = l.qty, r[15] = l.date;
      r[3] = SheetCell::str("nem olvasott");
      rows.push_back(r);
    }
    const std::string path = (data_ / name).string();
    if (name.ends_with(".xls"))
      EXPECT_TRUE(office::testing::makeXls(path, "[('Rendeles', " + office::testing::pyCells(rows) + ")]"));
    else
      EXPECT_EQ(office::writeSheetWorkbook(path, "Rendelés", rows), "");
    return path;
  }
  // Per order number: its items' (item number, article, quantity, price).
  std::map<double, std::vector<std::vector<Value>>> itemsByOrder() {
    std::map<double, std::vector<std::vector<Value>>> out;
    for (auto& r : recordsByName("rendtet", {"RTRENDSZAM", "RTTETSZ", "RTCIKKSZAM", "RTMENNY", "RTEGYSAR"}))
      out[r[0].numberOr(0)].push_back({r[1], Value(std::string(rt::rtrim(r[2].stringOr("")))), r[3], r[4]});
    return out;
  }
  std::vector<std::vector<Value>> heads() {
    return recordsByName("rendfej", {"RRENDSZAM", "RVRENDSZAM", "RVEVOKOD", "RFIZETOKOD", "RRENDDAT", "RSZALLDAT", "RVUGYINT", "RKESZ"});
  }
};

TEST_F(OrderSheets, EachRunOfOneReferenceIsOneOrder) {
  struct Case {
    std::vector<std::string> refs;
    std::vector<size_t> items;  // per order made
  };
  const std::vector<Case> cases{{{"R1", "R1", "R2"}, {2, 1}}, {{"R1", "R2", "R1"}, {1, 1, 1}}, {{"R1", "R10"}, {1, 1}}};
  size_t before = 0;
  for (const Case& c : cases) {
    std::vector<Line> lines;
    for (size_t i = 0; i < c.refs.size(); ++i) lines.push_back(line(c.refs[i], static_cast<double>(i + 2)));
    const std::string path = sheet(lines);
    Value recnos;
    const Value made = oi::RENDMFELDCC(Value("rendeles.xlsx"), &recnos);  // a bare name: the data directory's
    ASSERT_TRUE(made.isArray());
    ASSERT_EQ(made.asArray()->size(), c.items.size());
    const auto h = heads();
    ASSERT_EQ(h.size(), before + c.items.size());
    const auto items = itemsByOrder();
    ASSERT_EQ(recnos.asArray()->size(), c.items.size());
    size_t row = 0;
    for (size_t k = 0; k < c.items.size(); ++k) {
      const std::vector<Value>& head = h[before + k];
      EXPECT_EQ(recnos.asArray()->at(k + 1).numberOr(0), static_cast<double>(before + k + 1));
      EXPECT_EQ(head[0].numberOr(0), made.asArray()->at(k + 1).numberOr(-1));
      EXPECT_EQ(std::string(rt::rtrim(head[1].stringOr(""))), c.refs[row]);
      EXPECT_EQ(head[2].numberOr(0), 7);
      EXPECT_EQ(head[3].numberOr(0), 7);
      EXPECT_EQ(head[4].asDate(), ymd(2025, 3, 5));
      EXPECT_EQ(head[5].asDate(), ymd(2025, 3, 20));
      EXPECT_EQ(std::string(rt::rtrim(head[6].stringOr(""))), "Kiss Anna");
      EXPECT_EQ(head[7].numberOr(-9), 0);  // not reviewed
      const auto& its = items.at(head[0].numberOr(0));
      ASSERT_EQ(its.size(), c.items[k]);
      for (size_t i = 0; i < its.size(); ++i, ++row) {
        EXPECT_EQ(its[i][0].numberOr(0), static_cast<double>(i + 1));
        EXPECT_EQ(its[i][1].stringOr(""), "22001050");
        EXPECT_EQ(its[i][2].numberOr(0), static_cast<double>(row + 2));
        EXPECT_EQ(its[i][3].numberOr(0), 120.5);  // the article's sale price I
      }
    }
    before = h.size();
    EXPECT_TRUE(boxes.empty());
    std::filesystem::remove(path);
  }
}

TEST_F(OrderSheets, TheImportShowsExactlyTheNewHeaders) {
  sheet({line("R1"), line("R1"), line("R2")});
  std::vector<Value> listed;
  NamedStandIn list("RENDFEJLST", [&](rt::Args a) {
    listed = {a[1], a[2], a[3]};
    return Value();
  });
  oi::RFELDCC(Value((data_ / "rendeles.xlsx").string()));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].numberOr(0), 2);
  EXPECT_FALSE(listed[1].logicalOr(true));
  ASSERT_TRUE(listed[2].isArray());
  EXPECT_EQ(listed[2].asArray()->size(), 2u);
  EXPECT_EQ(listed[2].asArray()->at(2).numberOr(0), 2);
}

TEST_F(OrderSheets, TextDatesAndTextNumbersAreTakenAsTheCellsWouldBe) {
  Line text = line("R2");
  text.deadline = SheetCell::str("20.03.2025");
  text.date = SheetCell::str("05.03.2025");
  text.article = SheetCell::str(" 22001050");
  text.customer = SheetCell::str("7");
  text.qty = SheetCell::str("2,5");
  Line older = line("R3");  // the older format's reader gives dates as "YYYY-MM-DD"
  older.deadline = SheetCell::str("2025-03-20");
  sheet({line("R1", 2.5), text, older});
  const Value made = oi::RENDMFELDCC(Value("rendeles.xlsx"), nullptr);
  ASSERT_EQ(made.asArray()->size(), 3u);
  const auto h = heads();
  for (size_t k = 1; k < 3; ++k)
    for (size_t f : {2u, 3u, 4u, 5u}) EXPECT_TRUE(rt::valuesEqual(h[k][f], h[0][f], true)) << k << "/" << f;
  const auto items = itemsByOrder();
  EXPECT_EQ(items.at(h[1][0].numberOr(0))[0][2].numberOr(0), 2.5);
  EXPECT_EQ(items.at(h[1][0].numberOr(0))[0][1].stringOr(""), "22001050");
}

TEST_F(OrderSheets, ABadRowImportsNothingAndIsNamed) {
  struct Case {
    const char* what;
    std::function<void(Line&)> spoil;
    const char* named;
  };
  const std::vector<Case> cases{
      {"quantity", [](Line& l) { l.qty = SheetCell::str("sok"); }, "3. sor, O oszlop (sok)"},
      {"deadline", [](Line& l) { l.deadline = SheetCell::str("31.02.2025"); }, "3. sor, B oszlop (31.02.2025)"},
      {"order date", [](Line& l) { l.date = SheetCell::str("tegnap"); }, "3. sor, P oszlop (tegnap)"},
      {"article", [](Line& l) { l.article = SheetCell(); }, "3. sor, G oszlop (üres)"},
      {"customer wider than its field", [](Line& l) { l.customer = SheetCell::num(12345); }, "3. sor, K oszlop (12345)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line bad = line("R2");
    c.spoil(bad);
    sheet({line("R1"), bad, line("R3")});
    boxes.clear();
    const Value made = oi::RENDMFELDCC(Value("rendeles.xlsx"), nullptr);
    ASSERT_TRUE(made.isArray());
    EXPECT_TRUE(made.asArray()->items.empty());
    EXPECT_TRUE(heads().empty());
    EXPECT_TRUE(itemsByOrder().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
  }
}

TEST_F(OrderSheets, AnOrderWithAValueTooWideForItsFieldIsRefusedWholeAndNamed) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Line>&)> spoil;
    const char* named;
  };
  const std::vector<Case> cases{
      {"a 100th item", [](std::vector<Line>& l) { l.resize(101, line("R2")); }, "A(z) 100. tétel RTTETSZ mezőjébe nem írható: 100"},
      {"a quantity of 10^9", [](std::vector<Line>& l) { l[2].qty = SheetCell::num(1e9); }, "A(z) 2. tétel RTMENNY mezőjébe"},
      {"a quantity in thousandths", [](std::vector<Line>& l) { l[1].qty = SheetCell::num(1.125); }, "A(z) 1. tétel RTMENNY mezőjébe"},
      {"a 200-character contact", [](std::vector<Line>& l) { l[1].contact = SheetCell::str(std::string(200, 'k')); },
       "A bizonylat fejének RVUGYINT mezőjébe"},
  };
  double first = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Line> lines{line("R1"), line("R2"), line("R2")};
    c.spoil(lines);
    sheet(lines);
    const size_t headsBefore = heads().size();
    boxes.clear();
    const Value made = oi::RENDMFELDCC(Value("rendeles.xlsx"), nullptr);
    // The order before it is stored; the refused one not at all, and its number is not spent.
    ASSERT_EQ(made.asArray()->size(), 1u);
    if (first == 0) first = made.asArray()->at(1).numberOr(0);
    EXPECT_EQ(made.asArray()->at(1).numberOr(0), first + static_cast<double>(headsBefore));
    EXPECT_EQ(heads().size(), headsBefore + 1);
    size_t stored = 0;
    for (const auto& [number, its] : itemsByOrder()) stored += its.size();
    EXPECT_EQ(stored, headsBefore + 1) << "no item of the refused order";
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("3. sor (R2)"), std::string::npos) << boxes[0];
  }
}

TEST_F(OrderSheets, AJournalThatCannotBeFinishedIsTakenBackOnceAndLogged) {
  // A run of the former code died on its third item's quantity, after two items were stored;
  // its journal would raise the same error at every start.
  const Value lines = Value::array({Value::array({Value(), Value(1), Value("22001050"), Value(1.0, 2), Value(120.5, 2)}),
                                    Value::array({Value(), Value(2), Value("22001050"), Value(2.0, 2), Value(120.5, 2)}),
                                    Value::array({Value(), Value(3), Value("22001050"), Value(1e9, 2), Value(120.5, 2)})});
  std::vector<Value> header(21);
  header[0] = Value(1);
  header[2] = Value(ymd(2025, 3, 5));
  const std::string image = rt::encodeMemFile({{"KIND", Value("RENDIMPORT")},
                                               {"HEADERT", Value("rendfej")},
                                               {"LINET", Value("rendtet")},
                                               {"NUMFLD", Value(2)},
                                               {"NUMBER", Value(77)},
                                               {"NUMDATE", Value(ymd(2025, 3, 5))},
                                               {"DRAWN", Value(false)},
                                               {"UNDO", Value(true)},
                                               {"HEADER", Value::array(header)},
                                               {"LINES", lines},
                                               {"EXTRA", Value()}});
  std::ofstream(data_ / "WURENDFEJ_77_OTHER_1_1.JRN", std::ios::binary) << "WUJ " << image.size() << "\n" << image;
  seedTable("rendtet", std::vector<Row>{{{"RTRENDSZAM", Value(77)}, {"RTTETSZ", Value(1)}, {"RTCIKKSZAM", Value("22001050")}},
                                        {{"RTRENDSZAM", Value(77)}, {"RTTETSZ", Value(2)}, {"RTCIKKSZAM", Value("22001050")}}});
  table::workAreas().closeAll();
  std::vector<std::string> logged;
  NamedStandIn log("FLDNAPLOZ", [&](rt::Args a) {
    if (a[1].isString()) logged.push_back(a[1].asString());
    return Value();
  });
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_NO_THROW(rt::callFunction("IRASBEFEJEZ"));
    EXPECT_TRUE(itemsByOrder().empty()) << "the stored items taken back";
    EXPECT_TRUE(heads().empty());
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    ASSERT_EQ(logged.size(), 1u) << "said once";
    EXPECT_NE(logged[0].find("visszavonva"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("3. tétel RTMENNY"), std::string::npos) << logged[0];
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(OrderSheets, AnOlderFormatWorkbookIsReadAndCheckedAlike) {
  if (!office::testing::haveXlwt(dir_.string())) GTEST_SKIP() << "python3-xlwt is not installed";
  Line bad = line("R3");
  bad.qty = SheetCell::str("sok");
  sheet({line("R1"), line("R2"), bad}, "hibas.xls");
  EXPECT_TRUE(oi::RENDMFELDCC(Value("hibas.xls"), nullptr).asArray()->items.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("4. sor, O oszlop (sok)"), std::string::npos) << boxes[0];
  EXPECT_TRUE(heads().empty());

  sheet({line("R1"), line("R1"), line("R2")}, "jo.xls");
  ASSERT_EQ(oi::RENDMFELDCC(Value("jo.xls"), nullptr).asArray()->size(), 2u);
  const auto h = heads();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0][5].asDate(), ymd(2025, 3, 20));
  EXPECT_EQ(itemsByOrder().at(h[0][0].numberOr(0)).size(), 2u);
}

TEST_F(OrderSheets, AnEmptyReferenceEndsTheSheet) {
  Line blank = line("");
  blank.ref = SheetCell();
  sheet({line("R1"), blank, line("R9")});
  EXPECT_EQ(oi::RENDMFELDCC(Value("rendeles.xlsx"), nullptr).asArray()->size(), 1u);
  EXPECT_EQ(heads().size(), 1u);
}

TEST_F(OrderSheets, AWorkbookThatCannotBeReadSaysSoAndMakesNothing) {
  std::ofstream(data_ / "rossz.xlsx") << "ez nem munkafüzet";
  std::vector<std::string> listed;
  NamedStandIn list("RENDFEJLST", [&](rt::Args) {
    listed.push_back("x");
    return Value();
  });
  oi::RFELDCC(Value((data_ / "rossz.xlsx").string()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Az excel file megnyitásakor hiba lépet fel !|", 0), 0u);
  EXPECT_NE(boxes[0].find("rossz.xlsx"), std::string::npos);
  EXPECT_TRUE(listed.empty());
  EXPECT_TRUE(heads().empty());
  EXPECT_TRUE(oi::RENDMFELDCC(Value("nincs.xlsx"), nullptr).isNil());
}

TEST_F(OrderSheets, AKillBeforeAnyWriteLeavesNoHalfOrder) {
  int run = 0;
  for (const auto& [step, n] : std::vector<std::pair<std::string, int>>{{"line", 1}, {"line", 2}, {"header", 0}}) {
    SCOPED_TRACE(step + " " + std::to_string(n));
    const std::string ref = "K" + std::to_string(++run);
    sheet({line(ref), line(ref)});
    EXPECT_EQ(station([] { oi::RENDMFELDCC(Value("rendeles.xlsx"), nullptr); }, step, n), 3);
    docstore::writeUnitsFinish();
    const auto items = itemsByOrder();
    size_t itemsSeen = 0;
    for (const auto& h : heads()) {
      ASSERT_TRUE(items.count(h[0].numberOr(0)));
      EXPECT_EQ(items.at(h[0].numberOr(0)).size(), 2u);
    }
    for (const auto& [number, its] : items) itemsSeen += its.size();
    EXPECT_EQ(itemsSeen, 2 * heads().size());
  }
}

// ---- the marker-layout mails ---------------------------------------------------------------

TEST(MarkerMailText, ItemsNameAndWhatIsNotAnItem) {
  struct Item {
    std::string article;
    double quantity, price;
  };
  struct Case {
    const char* what;
    std::string text;
    bool parses;
    std::vector<Item> items;
    std::string name;
  };
  const std::vector<Case> cases{
      {"two items in the text's order",
       "Cikk:22001050 Rendelt db: 3 Egységár: 120.5\r\nCikk:22001057 Rendelt db: 1 Egységár: 99\r\nNév: Kiss Béla", true,
       {{"22001050", 3, 120.5}, {"22001057", 1, 99}}, "Kiss Béla"},
      {"a marker nearer than ten characters is no item", "Cikk: 1 Cikk: 2 Rendelt db: 4 Egységár: 5 Név: Nagy Éva", true,
       {{"1", 4, 5}}, "Nagy Éva"},
      {"the name ends three characters before Egyéb", "Cikk: 7     Rendelt db: 1 Egységár: 2 Név: Kovács Ödön, Egyéb: csengessen",
       true, {{"7", 1, 2}}, "Kovács Ödön"},
      {"no quantity after an article", "Cikk: 7 Egységár: 2 Név: X", false, {}, ""},
      {"no article at all", "Jó napot! Név: X", true, {}, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<oi::MarkerItem> items;
    std::string name;
    EXPECT_EQ(oi::readMarkerMail(c.text, "Cikk:", items, name), c.parses);
    if (!c.parses) continue;
    ASSERT_EQ(items.size(), c.items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].article, c.items[i].article);
      EXPECT_EQ(items[i].quantity, c.items[i].quantity);
      EXPECT_EQ(items[i].price, c.items[i].price);
    }
    EXPECT_EQ(name, c.name);
  }
}

class MarkerMails : public IntakeTest {
 protected:
  NamedStandIn lvozove_{"LVOZOVE", [](rt::Args) { return Value(true); }};
  static Value record(const std::string& subject, const std::string& text) {
    return Value::array({Value("bolt@webaruhaz.hu"), Value(subject), Value(), Value(), Value::array({Value(text)})});
  }
  // Eight characters after each marker: the article number follows the colon at once.
  const std::string text_ = "Cikk:22001050 Rendelt db: 3 Egységár: 120\r\nCikk:22001057 Rendelt db: 1 Egységár: 99\r\nNév: Kiss Béla";
};

TEST_F(MarkerMails, AMailOrderIsStoredWholeAndItsCopiesAreMailFiles) {
  std::filesystem::create_directories(data_ / "mailment");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(oi::RENDMFELDCC1(record("WEBSHOP 12", text_), Value(true), Value("MAILMENT")));
  EXPECT_EQ(filesIn(data_ / "mailment"), (std::vector<std::string>{"20250310100000.eml", "20250310100000a.eml", "20250310100000b.eml"}));
  const auto h = recordsByName("rendfej", {"RRENDSZAM", "RTELEPKOD", "RRENDDAT", "RSZALLDAT", "RMEGJ", "RKESZ"});
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0][1].numberOr(0), 1);
  EXPECT_EQ(h[0][2].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(h[0][3].asDate(), ymd(2025, 3, 12));
  EXPECT_EQ(std::string(rt::rtrim(h[0][4].stringOr(""))), "Kiss Béla");
  EXPECT_EQ(h[0][5].numberOr(-9), 0);
  const auto items = recordsByName("rendtet", {"RTRENDSZAM", "RTTETSZ", "RTCIKKSZAM", "RTMENNY", "RTEGYSAR"});
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0][0].numberOr(0), h[0][0].numberOr(-1));
  EXPECT_EQ(std::string(rt::rtrim(items[0][2].stringOr(""))), "22001050");
  EXPECT_EQ(items[0][3].numberOr(0), 3);
  EXPECT_EQ(items[1][1].numberOr(0), 2);
  EXPECT_EQ(std::string(rt::rtrim(items[1][2].stringOr(""))), "22001057");
  EXPECT_EQ(items[1][4].numberOr(0), 99);
}

TEST_F(MarkerMails, WhatIsNoMarkerOrderMakesNothing) {
  struct Case {
    const char* what;
    Value mail;
  };
  const std::vector<Case> cases{
      {"no WEBSHOP in the subject", record("Rendelés", text_)},
      {"too short a record", Value::array({Value("a@b.hu"), Value("WEBSHOP")})},
      {"a quantity marker missing", record("WEBSHOP", "Cikk: 22001050 Egységár: 120 Név: X")},
      {"no article", record("WEBSHOP", "Köszönjük a megrendelést! Név: X")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(oi::RENDMFELDCC1(c.mail, Value(false), Value("MAILMENT")));
  }
  EXPECT_TRUE(recordsByName("rendfej", {"RRENDSZAM"}).empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MarkerMails, AMailOrderWithAValueTooWideForItsFieldIsRefusedWholeAndNamed) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "Cikk:22001050 Rendelt db: 1 Egységár: 120\r\n";
  const struct {
    const char* what;
    std::string text;
    const char* named;
  } cases[] = {
      {"a 100th item", hundred + "Név: Kiss Béla", "A(z) 100. tétel RTTETSZ mezőjébe nem írható: 100"},
      {"a quantity too wide", "Cikk:22001050 Rendelt db:99999999 Egységár: 120\r\nNév: X", "A(z) 1. tétel RTMENNY mezőjébe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    EXPECT_FALSE(oi::RENDMFELDCC1(record("WEBSHOP 1", c.text), Value(false), Value("MAILMENT")));
    EXPECT_TRUE(recordsByName("rendfej", {"RRENDSZAM"}).empty());
    EXPECT_TRUE(recordsByName("rendtet", {"RTRENDSZAM"}).empty());
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
  }
  // A name of 200 characters goes into the notes, a memo: stored whole.
  EXPECT_TRUE(oi::RENDMFELDCC1(record("WEBSHOP 2", "Cikk:22001050 Rendelt db: 1 Egységár: 120\r\nNév: " + std::string(200, 'n')),
                               Value(false), Value("MAILMENT")));
  const auto h = recordsByName("rendfej", {"RMEGJ"});
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(std::string(rt::rtrim(h[0][0].stringOr(""))), std::string(200, 'n'));
}

TEST_F(MarkerMails, TheTwinPrintsTheMailAndKeepsAMailFile) {
  std::vector<std::vector<Value>> printed;
  NamedStandIn print("MEMONYOMR", [&](rt::Args a) {
    printed.push_back({a[1], a[2], a[3], a[4]});
    return Value();
  });
  std::filesystem::create_directories(data_ / "MAILMENT");
  EXPECT_TRUE(oi::RENDMFELD1(record("WEBSHOP", text_), Value(true), Value("MAILMENT")));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0][0].stringOr(""), "bolt@webaruhaz.hu");
  EXPECT_EQ(printed[0][1].stringOr(""), text_);
  EXPECT_TRUE(printed[0][2].logicalOr(false));  // no "SZLAPROB.TXT": a preview
  EXPECT_TRUE(printed[0][3].logicalOr(false));
  EXPECT_EQ(filesIn(data_ / "MAILMENT"), (std::vector<std::string>{"20250310100000.eml"}));
}

}  // namespace
}  // namespace vab::testing
