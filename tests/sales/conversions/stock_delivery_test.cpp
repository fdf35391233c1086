// The delivery note of a warehouse's whole stock: its header and lines, the refusals that write
// nothing, a line append refused part way, a station stopped at each write and finished at the
// next start, and two stations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/stock_delivery.h"
#include "stock/maintenance/key_restock.h"
#include "stock/posting/stock_query.h"
#include "station_process.h"

namespace vab::testing {
namespace {

using rt::Value;

std::string trim(const Value& v) { return std::string(rt::alltrim(v.stringOr(""))); }

class StockDelivery : public ConversionTest {
 protected:
  void SetUp() override {
    open("stockdeliv");
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(25)}, {"PNEV", Value("Vevő Kft.")}, {"PORSZ", Value("H")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Zsák")}, {"AAFA", Value("27")}, {"AAR1", Value(120, 2)}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Alma")}, {"AAFA", Value("27")}, {"AAR1", Value(80, 2)}},
                                        {{"ASZAM", Value("A3")}, {"ANEV", Value("Körte")}, {"AAFA", Value("27")}, {"AAR1", Value(50, 2)}},
                                        {{"ASZAM", Value("S1")}, {"ANEV", Value("Szolgáltatás")}, {"AKESZLKEZ", Value("N")}, {"AAR1", Value(10, 2)}}});
    seedTable("raktar", std::vector<Row>{stockRow(3, "A2", 3, 0, 0.5), stockRow(3, "A1", 5), stockRow(3, "S1", 4), stockRow(3, "A3", 1, 0, 2),
                                         stockRow(1, "A1", 7), stockRow(4, "A1", 0.4)});
    spec("3\r\n25\r\n");
    table::workAreas().closeAll();
  }
  static Row stockRow(int warehouse, const char* article, double opening, double in = 0, double out = 0) {
    return {{"RAKSZAM", Value(warehouse)}, {"RASZAM", Value(article)}, {"RNYITOKM", Value(opening, 3)}, {"RNOVEKM", Value(in, 3)},
            {"RCSOKKM", Value(out, 3)}};
  }
  void spec(const char* text) {
    if (text) std::ofstream(data_ / "SZALSPEC.TXT", std::ios::binary) << text;
    else std::filesystem::remove(data_ / "SZALSPEC.TXT");
  }
  void generate(std::deque<std::string> a) {
    answers = std::move(a);
    boxes.clear();
    sales::ZTZALLGEN();
  }
  double stock(int warehouse, const char* article) { return stock::AKTKESZC(Value(warehouse), Value(article), true); }
  // The notes stored and their lines (article, quantity, price, mark).
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (auto& r : recordsByName("szalltet", {"SZAMLSZM", "TETSZ", "CIKKSZAM", "ELMENNY", "ELEGYSAR", "CFAJTA"}))
      out.push_back(trim(r[0]) + "|" + std::to_string(r[1].asInt()) + "|" + trim(r[2]) + "|" + rt::fixedText(r[3].numberOr(0), 2) + "|" +
                    rt::fixedText(r[4].numberOr(0), 2) + "|" + trim(r[5]));
    return out;
  }
  // Every note taken away and the stock made again from the documents.
  void clearNotes() {
    for (const char* d : {"szallfej", "szalltet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(false), Value(0)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip()) {
        ASSERT_TRUE(w->rlock());
        w->deleteRecord();
        w->commit();
        w->unlockAll();
      }
    }
    for (const char* a : {"A1", "A2"}) ASSERT_TRUE(stock::restockKey(Value(3), Value(a)));
    table::workAreas().closeAll();
  }

  std::vector<Value> printed;
  NamedStandIn print_{"SZ2NYOM", [this](rt::Args) {
                        table::WorkArea* w = table::workAreas().currentArea();
                        printed.push_back(w ? w->fieldGet(1) : Value());
                        return Value();
                      }};
};

TEST_F(StockDelivery, TheWarehousesStockBecomesOneNoteToThePartnerPostedAndPrinted) {
  generate({"I", "I"});
  EXPECT_EQ(boxes, (std::vector<std::string>{"A szállítólevél generálás indítható ?", "A szállító nyomtatás indítható ?"}));
  const auto heads = recordsByName("szallfej", {"SZAMLSZAM", "SZALLDAT", "SZAMLDAT", "VEVOKOD", "FIZETOKOD", "KTELEPKOD", "SZOSSZEG"});
  ASSERT_EQ(heads.size(), 1u);
  const std::string number = trim(heads[0][0]);
  EXPECT_FALSE(number.empty());
  EXPECT_EQ(heads[0][1].asDate(), rt::Date::fromYmd(2025, 3, 10));
  EXPECT_EQ(heads[0][2].asDate(), rt::Date::fromYmd(2025, 3, 10));
  EXPECT_EQ(heads[0][3].numberOr(0), 25);
  EXPECT_EQ(heads[0][4].numberOr(0), 25);
  EXPECT_EQ(heads[0][5].numberOr(0), 3);
  EXPECT_GT(heads[0][6].numberOr(0), 0) << "the note's value from its lines";
  // In article order; negative stock and an article without stock keeping give no line.
  EXPECT_EQ(lines(), (std::vector<std::string>{number + "|1|A1|5.00|120.00|1", number + "|2|A2|2.50|80.00|1"}));
  EXPECT_EQ(stock(3, "A1"), 0);
  EXPECT_EQ(stock(3, "A2"), 0);
  EXPECT_EQ(stock(3, "S1"), 4);
  EXPECT_EQ(stock(1, "A1"), 7);
  EXPECT_EQ(printed.size(), 1u);
  EXPECT_EQ(trim(printed[0]), number);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(StockDelivery, RefusalsWriteNothingAndAPartnerlessFileMakesANoteWithoutOne) {
  struct Case {
    const char* spec;
    std::deque<std::string> answers;
    std::vector<std::string> boxes;
  } cases[] = {
      {"3\r\n25\r\n", {"N"}, {"A szállítólevél generálás indítható ?"}},
      {nullptr, {"I"}, {"A szállítólevél generálás indítható ?", "A SZALSPEC.TXT állomány nem elérhető !"}},
      {"0\r\n25\r\n", {"I"}, {"A szállítólevél generálás indítható ?", "Nincs raktárkészlet, szállító nem állítható elő !"}},
      {"\r\n25\r\n", {"I"}, {"A szállítólevél generálás indítható ?", "Nincs raktárkészlet, szállító nem állítható elő !"}},
      {"4\r\n25\r\n", {"I"}, {"A szállítólevél generálás indítható ?", "Nincs raktárkészlet, szállító nem állítható elő !"}},
      {"raktár\r\n25\r\n", {"I"}, {"A szállítólevél generálás indítható ?", "Nincs raktárkészlet, szállító nem állítható elő !"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec ? c.spec : "no file");
    spec(c.spec);
    generate(c.answers);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_TRUE(records("szallfej").empty());
    EXPECT_TRUE(records("szalltet").empty());
  }
  EXPECT_EQ(stock(4, "A1"), 0.4);
  spec("3\r\n\r\n");
  generate({"I", "N"});
  const auto heads = recordsByName("szallfej", {"VEVOKOD", "FIZETOKOD", "KTELEPKOD"});
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0][0].numberOr(-1), 0);
  EXPECT_EQ(heads[0][1].numberOr(-1), 0);
  EXPECT_EQ(heads[0][2].numberOr(0), 3);
  EXPECT_TRUE(printed.empty()) << "no print: the note and its posting stay";
  EXPECT_EQ(stock(3, "A1"), 0);
}

// The line number holds two digits: a warehouse with more stock lines than that goes on
// consecutive notes of 99 lines each, told to the clerk, each note numbered from 1.
class StockDeliveryLines : public StockDelivery {
 protected:
  void SetUp() override {}  // each test makes its own warehouse
  void warehouseOf(int lines, std::deque<std::string> a = {"I", "N"}) {
    std::vector<Row> articles, stocks;
    for (int i = 0; i < lines; ++i) {
      const std::string code = "M" + std::to_string(1000 + i);
      articles.push_back({{"ASZAM", Value(code)}, {"ANEV", Value("Tétel")}, {"AAFA", Value("27")}, {"AAR1", Value(10, 2)}});
      stocks.push_back(stockRow(5, code.c_str(), 1));
    }
    open("stockdelivlines");
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(25)}, {"PNEV", Value("Vevő Kft.")}, {"PORSZ", Value("H")}}});
    seedTable("agtor", articles);
    seedTable("raktar", stocks);
    spec("5\r\n25\r\n");
    table::workAreas().closeAll();
    generate(std::move(a));
  }
  // Per note: its number, its line count, its first and last line numbers and articles.
  std::vector<std::string> notes() {
    std::map<std::string, std::vector<std::pair<int, std::string>>> by;
    for (auto& r : recordsByName("szalltet", {"SZAMLSZM", "TETSZ", "CIKKSZAM"})) by[trim(r[0])].emplace_back(r[1].asInt(), trim(r[2]));
    std::vector<std::string> out;
    for (auto& [n, ls] : by)
      out.push_back(std::to_string(ls.size()) + " " + std::to_string(ls.front().first) + ":" + ls.front().second + "-" +
                    std::to_string(ls.back().first) + ":" + ls.back().second);
    return out;
  }
};

TEST_F(StockDeliveryLines, NinetyNineStockLinesMakeOneNote) {
  warehouseOf(99);
  EXPECT_EQ(records("szalltet").size(), 99u);
  EXPECT_EQ(records("szallfej").size(), 1u);
  EXPECT_EQ(stock(5, "M1098"), 0);
  EXPECT_EQ(boxes, (std::vector<std::string>{"A szállítólevél generálás indítható ?", "A szállító nyomtatás indítható ?"}));
}

TEST_F(StockDeliveryLines, MoreStockLinesGoOnConsecutiveNotesOfNinetyNine) {
  warehouseOf(199, {"I", "I"});
  const auto heads = recordsByName("szallfej", {"SZAMLSZAM", "VEVOKOD", "KTELEPKOD", "SZOSSZEG"});
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_EQ(notes(), (std::vector<std::string>{"99 1:M1000-99:M1098", "99 1:M1099-99:M1197", "1 1:M1198-1:M1198"}));
  std::vector<std::string> numbers;
  for (const auto& h : heads) {
    numbers.push_back(trim(h[0]));
    EXPECT_EQ(h[1].numberOr(0), 25);
    EXPECT_EQ(h[2].numberOr(0), 5);
  }
  EXPECT_EQ(heads[0][3].numberOr(0), heads[1][3].numberOr(0));
  EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), 3u) << "three numbers";
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "A raktár 199 készletes tétele 3 szállítóra került (egy szállítón legfeljebb 99 tétel): " + numbers[0] + ", " +
                          numbers[1] + ", " + numbers[2]);
  EXPECT_EQ(boxes[2], "A szállító nyomtatás indítható ?");
  // The whole stock delivered once, every note printed.
  EXPECT_EQ(stock(5, "M1000"), 0);
  EXPECT_EQ(stock(5, "M1099"), 0);
  EXPECT_EQ(stock(5, "M1198"), 0);
  ASSERT_EQ(printed.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(trim(printed[i]), numbers[i]);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(StockDelivery, ALineAppendRefusedTakesTheNoteBackWithItsPosting) {
  int other = 0;
  bool held = false;
  docstore::write_unit_detail::setWriteHook([&](const std::string& step, int n) {
    if (step != "line" || n != 2) return;
    table::OpenSpec s;
    s.file = (data_ / "SZALLTET.DBF").string();
    s.alias = "OTHER";
    const int here = table::workAreas().current();
    other = table::workAreas().use(s);
    ASSERT_NE(other, 0);
    ASSERT_TRUE(table::workAreas().area(other)->file().lockFile());
    held = true;
    table::workAreas().select(here);
  });
  NamedStandIn giveUp{"MESSAGEBOX", [&](rt::Args a) {
                        boxes.push_back(a[3].stringOr(""));
                        if (other && held) table::workAreas().area(other)->file().unlockAll();
                        held = false;
                        return Value("N");
                      }};
  generate({"I", "I"});
  docstore::write_unit_detail::setWriteHook({});
  if (other) table::workAreas().close(other);
  EXPECT_TRUE(records("szallfej").empty());
  EXPECT_TRUE(records("szalltet").empty());
  EXPECT_EQ(stock(3, "A1"), 5) << "the first line's posting taken back";
  EXPECT_EQ(stock(3, "A2"), 2.5);
  EXPECT_EQ(boxes.back(), "A szállító állomány nem bővíthető !");
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

// A station killed before each of its writes: the next start finishes the note, each line posted
// once.
TEST_F(StockDelivery, AStationKilledAtAnyWriteIsFinishedAtTheNextStart) {
  const std::pair<const char*, int> stops[] = {{"line", 1}, {"step", 1}, {"line", 2}, {"step", 2}, {"header", 0}, {"finish", 0}};
  for (const auto& [step, n] : stops) {
    SCOPED_TRACE(std::string(step) + std::to_string(n));
    clearNotes();
    ASSERT_EQ(stock(3, "A1"), 5);
    EXPECT_EQ(station([&] { generate({"I", "N"}); }, step, n), 3);
    ASSERT_EQ(docstore::write_unit_detail::journalCount(), 1);
    generate({"N"});
    EXPECT_EQ(records("szallfej").size(), 1u);
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NE(l[0].find("|1|A1|5.00|120.00|1"), std::string::npos) << l[0];
    EXPECT_EQ(stock(3, "A1"), 0);
    EXPECT_EQ(stock(3, "A2"), 0);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  }
}

// A note stopped before its first line whose stock another station changed meanwhile: the next
// start takes it back whole rather than deliver stock that is no longer there.
TEST_F(StockDelivery, AStoppedNoteWhoseStockChangedIsTakenBackAtTheNextStart) {
  EXPECT_EQ(station([&] { generate({"I", "N"}); }, "line", 1), 3);
  ASSERT_EQ(docstore::write_unit_detail::journalCount(), 1);
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && !(w->fieldGet(1).numberOr(0) == 3 && trim(w->fieldGet(2)) == "A1"); w->skip()) {
    }
    ASSERT_FALSE(w->eof());
    ASSERT_TRUE(w->rlock());
    w->fieldPut("RCSOKKM", Value(2.0, 3));
    w->commit();
    w->unlockAll();
  }
  table::workAreas().closeAll();
  generate({"N"});
  EXPECT_TRUE(records("szallfej").empty());
  EXPECT_TRUE(records("szalltet").empty());
  EXPECT_EQ(stock(3, "A1"), 3);
  EXPECT_EQ(stock(3, "A2"), 2.5);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(StockDelivery, TwoStationsGetTwoNumbersAndNeverDeliverTheSameStockTwice) {
  // One after the other, with new stock between: two notes, two numbers.
  EXPECT_EQ(station([&] { generate({"I", "N"}); }), 0);
  ASSERT_TRUE(DBSELECT(rt::publics::get("raktar"), Value(false), Value(1)));
  {
    table::WorkArea* w = table::workAreas().currentArea();
    for (w->goTop(); !w->eof() && !(w->fieldGet(1).numberOr(0) == 3 && trim(w->fieldGet(2)) == "A3"); w->skip()) {
    }
    ASSERT_FALSE(w->eof());
    ASSERT_TRUE(w->rlock());
    w->fieldPut("RNOVEKM", Value(6.0, 3));
    w->commit();
    w->unlockAll();
  }
  table::workAreas().closeAll();
  EXPECT_EQ(station([&] { generate({"I", "N"}); }), 0);
  const auto heads = records("szallfej");
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_NE(trim(heads[0][0]), trim(heads[1][0]));
  EXPECT_EQ(stock(3, "A3"), 0) << "the new stock on the second note";

  // At once: the second reads the stock while the first is storing it (the first waits at its
  // first line, holding the note table's append lock, which the second then waits for). The
  // second never delivers the same stock again: it is refused, or finds none when it was late.
  clearNotes();
  Paused first = pausedStation([&] { generate({"I", "N"}); }, "line", 1);
  ASSERT_GT(first.pid, 0);
  const pid_t second = elsewhere([&] {
    generate({"I", "N"});
    const std::string last = boxes.empty() ? "" : boxes.back();
    return last == "A raktárkészlet közben megváltozott, a szállító nem készült el !" ||
                   last == "Nincs raktárkészlet, szállító nem állítható elő !"
               ? 7
               : 1;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(resume(first), 0);
  EXPECT_EQ(reap(second), 7);
  EXPECT_EQ(records("szallfej").size(), 1u);
  EXPECT_EQ(lines().size(), 2u);
  EXPECT_EQ(stock(3, "A1"), 0);
  EXPECT_EQ(stock(3, "A2"), 0);
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

}  // namespace
}  // namespace vab::testing
