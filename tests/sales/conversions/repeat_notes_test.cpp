// Delivery notes of an earlier day issued again: the copy of one note (prices, dates, value,
// stock), the dialog and the picker, and a copy cut short at each write finished by the next
// start.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/rt/dates.h"
#include "platform/rt/numbers.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/delivery_note_list.h"
#include "sales/conversions/repeat_notes.h"

namespace vab::testing {
namespace {

using rt::Value;

Value no(const char* n) { return Value(rt::padr(n, 10)); }
std::string text(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

class RepeatNotes : public ConversionTest {
 protected:
  void SetUp() override {
    makeDataDir("repeat");
    makeCatalogueTable("SZALLFEJ", (data_ / "SZALLFEJ.DBF").string());
    makeCatalogueTable("SZALLTET", (data_ / "SZALLTET.DBF").string());
    makeCatalogueTable("PARTAR", (data_ / "PARTAR.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);  // a Monday: the new date 11 March, the day 4 March
    rt::publics::set("nTphKod", 1);
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kereskedelmi és Szolgáltató Kft.")}, {"PORSZ", Value("H")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Másik Kft.")}, {"PORSZ", Value("H")}}});
    Row article{{"AAFA", Value("27")}, {"AELSZAR", Value(60.0, 2)}, {"AKESZLKEZ", Value("I")}};
    std::vector<Row> articles;
    for (const char* a : {"A1", "A2", "A3"}) {
      articles.push_back(article);
      articles.back().push_back({"ASZAM", Value(a)});
    }
    articles.push_back({{"ASZAM", Value("S1")}, {"AAFA", Value("27")}, {"AKESZLKEZ", Value("N")}});
    seedTable("agtor", articles);
    // The payer's prices at the new date: A1 lower, A2 higher, A3 none (partner 2's does not count).
    seedTable("PartAr", std::vector<Row>{
        {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("A1")}, {"PANETAR", Value(90.0, 2)}, {"PAKEZDDAT", Value(ymd(2025, 3, 1))}},
        {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("A2")}, {"PANETAR", Value(110.0, 2)}, {"PAKEZDDAT", Value(ymd(2025, 3, 2))}},
        {{"PAPARTKOD", Value(1)}, {"PACIKKSZ", Value("A3")}, {"PANETAR", Value(50.0, 2)}, {"PAKEZDDAT", Value(ymd(2025, 3, 12))}},
        {{"PAPARTKOD", Value(2)}, {"PACIKKSZ", Value("A3")}, {"PANETAR", Value(10.0, 2)}, {"PAKEZDDAT", Value(ymd(2025, 3, 1))}}});
    seedTable("raktar", std::vector<Row>{{{"RAKSZAM", Value(1)}, {"RASZAM", Value("A1")}, {"RNYITOKM", Value(10.0, 3)}},
                                         {{"RAKSZAM", Value(1)}, {"RASZAM", Value("A2")}, {"RNYITOKM", Value(10.0, 3)}},
                                         {{"RAKSZAM", Value(1)}, {"RASZAM", Value("A3")}, {"RNYITOKM", Value(10.0, 3)}}});
    const rt::Date day = ymd(2025, 3, 4);
    note("SZ1", 1, day, "");
    note("SZ2", 1, day, "");
    note("SZ3", 2, day, "");
    note("SZ4", 1, day, "Jóváírás SZ0");
    note("SZ5", 1, ymd(2025, 3, 3), "");
    line("SZ1", 1, "A1", 2, 100);
    line("SZ1", 2, "S1", -1, 50);
    line("SZ1", 3, "A2", 1, 100);
    line("SZ1", 4, "A3", 1, 100);
    line("SZ2", 1, "A1", 1, 100);
    line("SZ3", 1, "A1", -3, 100);
    line("SZ4", 1, "A1", 1, 100);
    line("SZ5", 1, "A1", 1, 100);
  }
  void note(const char* n, int customer, rt::Date d, const char* ref) {
    seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", no(n)}, {"SZALLDAT", Value(d)}, {"SZAMLDAT", Value(d)}, {"FIZHAT", Value(d + 8)},
                                            {"VEVOKOD", Value(customer)}, {"FIZETOKOD", Value(1)}, {"VRENDSZAM", Value(ref)},
                                            {"FIZETMOD", Value("AT")}, {"SZOSSZEG", Value(999.0, 2)}, {"LKESZ", Value(1)},
                                            {"ROGZDAT", Value(d)}, {"KTELEPKOD", Value(1)}}});
  }
  void line(const char* n, int t, const char* article, double qty, double price) {
    seedTable("szalltet", std::vector<Row>{{{"SZAMLSZM", no(n)}, {"TETSZ", Value(t)}, {"CIKKSZAM", Value(article)},
                                            {"ELMENNY", Value(qty, 2)}, {"ELEGYSAR", Value(price, 2)}, {"STRAKTAR", Value(7)}}});
  }
  // The copies: headers after the five seeded notes, each with its lines as
  // "item article quantity price kind settlement VAT storage".
  struct Copy {
    std::vector<Value> head;
    std::vector<std::string> lines;
  };
  std::vector<Copy> copies() {
    std::vector<Copy> out;
    const auto heads = records("szallfej");
    const auto lines = records("szalltet");
    for (size_t i = 5; i < heads.size(); ++i) {
      Copy c{heads[i], {}};
      for (const auto& l : lines)
        if (l[0].stringOr("") == heads[i][0].stringOr(""))
          c.lines.push_back(std::to_string(int(l[1].numberOr(0))) + " " + text(l[2]) + " " + rt::fixedText(l[3].numberOr(0), 0) + " " +
                            rt::fixedText(l[4].numberOr(0), 2) + " " + text(l[6]) + " " + rt::fixedText(l[7].numberOr(0), 0) + " " +
                            text(l[12]) + " " + rt::fixedText(l[11].numberOr(0), 0));
      out.push_back(c);
    }
    return out;
  }
  // Stock of an article at warehouse 1, as the stock table holds it.
  double stockOf(const char* article) {
    return stockAtFirstWarehouse(article);
  }
  std::vector<double> stock() { return {stockOf("A1"), stockOf("A2"), stockOf("A3")}; }
  void copy(const char* n) {
    standOn("szallfej", 1);
    sales::SZALLTOSZALL(no(n), Value(ymd(2025, 3, 11)));
  }

  // SZ1's copy: 2 × 90, 100 and 100 net, 27 % VAT.
  const std::vector<std::string> sz1Lines{"1 A1 2 90.00 1 60 27 0", "2 A2 1 100.00 1 60 27 0", "3 A3 1 100.00 1 60 27 0"};
  static constexpr double kSz1Value = 483;  // 380 + 102.60 VAT rounded to forints
  NamedStandIn help_{"HELPCOLLECT", [](rt::Args) { return Value(); }};
};

TEST_F(RepeatNotes, ACopyIsRepricedDownwardsDatedAnewValuedFromItsLinesAndPosted) {
  const auto before = stock();
  copy("SZ1");
  const auto c = copies();
  ASSERT_EQ(c.size(), 1u);
  const auto& h = c[0].head;
  EXPECT_FALSE(text(h[0]).empty());
  EXPECT_EQ(h[1].asDate(), ymd(2025, 3, 11));
  EXPECT_EQ(h[2].asDate(), ymd(2025, 3, 11));  // the note date and the due date move by the same 7 days
  EXPECT_EQ(h[3].asDate(), ymd(2025, 3, 19));
  EXPECT_EQ(h[12].numberOr(-1), 0);
  EXPECT_EQ(h[14].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(text(h[9]), "AT");
  EXPECT_EQ(h[22].numberOr(0), 1);
  EXPECT_EQ(rt::fixedText(h[11].numberOr(0), 2), rt::fixedText(kSz1Value, 2));  // not the source's 999
  // Price cases: 100 at a partner price of 90 → 90; at 110 it stays; a price that starts later
  // or another partner's does not count. The return line is not copied; no storage place.
  EXPECT_EQ(c[0].lines, sz1Lines);
  EXPECT_EQ(stock(), (std::vector<double>{before[0] - 2, before[1] - 1, before[2] - 1}));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  // The source stays as it was.
  const auto source = records("szallfej")[0];
  EXPECT_EQ(source[11].numberOr(0), 999);
  EXPECT_EQ(source[12].numberOr(0), 1);
  EXPECT_EQ(records("szalltet").size(), 8u + 3u);

  // Nothing to copy: a note whose only line is negative, and a number not on file.
  copy("SZ3");
  copy("SZ");
  EXPECT_EQ(copies().size(), 1u);
}

TEST_F(RepeatNotes, TheDialogListsTheDayAndCopiesTheMarkedNotesInListOrder) {
  std::deque<int> keys;
  NamedStandIn read("READMODALR", [&](rt::Args) {
    const int k = keys.empty() ? 27 : keys.front();
    if (!keys.empty()) keys.pop_front();
    return Value(k);
  });
  std::map<std::string, Value> typed;  // a value typed into an entry, by its name
  std::vector<std::string> entries;
  NamedStandIn say("SAYGEN", [](rt::Args) { return Value(); });
  NamedStandIn get("GETGEN", [&](rt::Args a) {
    const std::string name = a[9].stringOr("");
    entries.push_back(name + " " + rt::dtoc(rt::evalBlock(a[8]).asDate()));
    if (auto it = typed.find(name); it != typed.end()) {
      std::vector<Value> v{it->second};
      rt::evalBlock(a[8], std::span<Value>(v));
    }
    return Value();
  });
  NamedStandIn progress("MOZIZ", [](rt::Args) { return Value(false); });
  NamedStandIn noData("MMG", [&](rt::Args a) { boxes.push_back("MMG " + rt::fixedText(a[1].numberOr(0), 0)); return Value(); });
  std::vector<Value> viewed;
  NamedStandIn editor("SZAMLAKARB", [&](rt::Args a) { viewed = {a[1], a[2], a[3], a[4]}; return Value(); });
  int cursor = 1;
  NamedStandIn row("GETAVROW", [&](rt::Args) { return Value(cursor); });
  std::vector<Value> picker;
  std::function<void(std::vector<Value>&)> clerk;  // what the clerk does to the rows
  NamedStandIn pick("BVALASZT", [&](rt::Args a) {
    picker.clear();
    for (size_t i = 1; i <= a.count(); ++i) picker.push_back(a[i]);
    if (clerk) clerk(a[3].asArray()->items);
    return Value(false);
  });
  struct Case {
    const char* what;
    std::deque<int> keys;
    bool otherDay;
    bool unmarkAll;
    const char* answer;
    bool listed;
    size_t copies;
  } cases[] = {
      {"Esc on the dates", {27}, false, false, "I", false, 0},
      {"no note that day", {3}, true, false, "I", false, 0},
      {"every row unmarked", {5, 3}, false, true, "I", true, 0},
      {"not confirmed", {3}, false, false, "N", true, 0},
      {"confirmed", {3}, false, false, "I", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    keys = c.keys;
    typed.clear();
    if (c.otherDay) typed["dDatum0"] = Value(ymd(2025, 3, 5));
    clerk = [&](std::vector<Value>& rows) {
      if (c.unmarkAll)
        for (Value& r : rows) r.asArray()->items[3] = Value(false);
      // F5 on the second row: the note in the header editor, for viewing.
      cursor = 2;
      rt::evalBlock(rt::callFunction("SETKEY_R", {Value(-4)}));
    };
    picker.clear();
    boxes.clear();
    entries.clear();
    answers = {c.answer};
    sales::SZALLISM();
    EXPECT_EQ(entries.front(), "dDatum " + rt::dtoc(ymd(2025, 3, 11)));
    EXPECT_EQ(entries[1], "dDatum0 " + rt::dtoc(ymd(2025, 3, 4)));
    EXPECT_EQ(!picker.empty(), c.listed);
    EXPECT_EQ(copies().size(), c.copies);
    EXPECT_TRUE(rt::callFunction("SETKEY_R", {Value(-4)}).isNil());
    if (c.otherDay) {
      EXPECT_EQ(boxes, std::vector<std::string>{"MMG 2"});
    }
    if (!c.listed) continue;
    EXPECT_EQ(boxes.back(), "A kijelölt szállítók létrehozása indítható ?");
    // The day's notes, credit notes left out; every row marked at the start.
    const auto& rows = picker[2].asArray()->items;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(text(rows[0].asArray()->items[0]), "Teszt Kereskedelmi és Szolgált");  // 30 characters
    EXPECT_EQ(text(rows[2].asArray()->items[0]), "Másik Kft.");
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(text(rows[i].asArray()->items[1]), std::string("SZ") + char('1' + i));
    EXPECT_EQ(rows[0].asArray()->items[2].stringOr(""), "        999");
    EXPECT_EQ(picker[1].asArray()->items[0].stringOr(""), "Kiválasztott szállítók");
    EXPECT_NE(picker[1].asArray()->items[1].stringOr("").find("+/-,F5:Megtekint"), std::string::npos);
    EXPECT_EQ(picker[3].asArray()->items[2].stringOr(""), "Össz.érték");
    EXPECT_EQ(picker[5].asArray()->items[0].stringOr(""), "{|x|if(TColor(4),{7,8},{15,8})}");
    ASSERT_EQ(viewed.size(), 4u);
    EXPECT_EQ(text(viewed[0]), "SZ2");
    EXPECT_EQ(viewed[1].numberOr(0), 4);
    EXPECT_TRUE(viewed[3].logicalOr(false));
  }
  // SZ1 and SZ2 copied with consecutive numbers in list order; SZ3 (only a return) not at all.
  const auto c = copies();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].lines, sz1Lines);
  EXPECT_EQ(c[1].lines, std::vector<std::string>{"1 A1 1 90.00 1 60 27 0"});
  EXPECT_EQ(rt::val(text(c[1].head[0])).value, rt::val(text(c[0].head[0])).value + 1);
  // The work tables are gone.
  for (const auto& e : std::filesystem::directory_iterator(data_))
    EXPECT_NE(rt::upper(e.path().filename().string()).rfind("WD", 0), 0u) << e.path();
}

// A station killed before each write of a copy (the header, each line, the value): the next
// start of the function finishes it, every line once, the stock what the documents say.
TEST_F(RepeatNotes, ACopyKilledAtAnyWriteIsFinishedByTheNextStart) {
  NamedStandIn read("READMODALR", [](rt::Args) { return Value(27); });
  struct Case {
    const char* step;
    int n;
  } cases[] = {{"header", 0}, {"line", 1}, {"line", 2}, {"line", 3}, {"finish", 0}};
  size_t made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + std::to_string(c.n));
    const auto before = stock();
    EXPECT_EQ(station([this] {
                rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
                copy("SZ1");
              }, c.step, c.n),
              3);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1);
    sales::SZALLISM();  // left at the dates: only the unfinished copy is finished
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    const auto all = copies();
    ASSERT_EQ(all.size(), ++made);
    EXPECT_EQ(all.back().lines, sz1Lines);
    EXPECT_EQ(rt::fixedText(all.back().head[11].numberOr(0), 2), rt::fixedText(kSz1Value, 2));
    EXPECT_EQ(stock(), (std::vector<double>{before[0] - 2, before[1] - 1, before[2] - 1}));
  }
}

// Two stations copying the same note at once: two copies with their own numbers, each line and
// each stock decrease once per copy.
TEST_F(RepeatNotes, TwoStationsCopyingAtOnceMakeTwoWholeCopies) {
  const auto before = stock();
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  table::workAreas().closeAll();
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(go[1]);
      char c;
      (void)!::read(go[0], &c, 1);
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      standOn("szallfej", 1);
      const bool whole = sales::SZALLTOSZALL(no("SZ1"), Value(ymd(2025, 3, 11)));
      table::workAreas().closeAll();
      ::_exit(whole ? 0 : 4);
    }
    kids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);  // both start now
  for (const pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
  const auto all = copies();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(text(all[0].head[0]), text(all[1].head[0]));
  for (const auto& c : all) {
    EXPECT_EQ(c.lines, sz1Lines);
    EXPECT_EQ(rt::fixedText(c.head[11].numberOr(0), 2), rt::fixedText(kSz1Value, 2));
  }
  EXPECT_EQ(stock(), (std::vector<double>{before[0] - 4, before[1] - 2, before[2] - 2}));
}

// An installation without delivery notes (the dictionary then describes no SZALLFEJ): both menu
// lists of the notes say so and end.
TEST_F(RepeatNotes, WithoutDeliveryNotesTheListsSaySo) {
  rt::publics::set("szallfej", Value());
  boxes.clear();
  sales::SZALLISM();
  sales::SZALLLST1();
  EXPECT_EQ(boxes, std::vector<std::string>(2, "A szállítólevelek táblája (SZALLFEJ)|ebben a telepítésben nincs."));
}

}  // namespace
}  // namespace vab::testing
