// One invoice from the marked delivery notes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/rt/numbers.h"
#include "platform/rt/strings.h"
#include "sales/conversions/conversion_sources.h"
#include "sales/conversions/conversions_fixture.h"
#include "sales/conversions/note_invoice.h"

namespace vab::testing {
namespace {

using rt::Value;

Value no(const char* n) { return Value(rt::padr(n, 10)); }

class NoteInvoice : public ConversionTest {
 protected:
  void SetUp() override {
    open("noteinv");
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(1)}, {"PNEV", Value("Teszt Kft.")}, {"PORSZ", Value("H")}},
                                          {{"PSZAM", Value(2)}, {"PNEV", Value("Test GmbH")}, {"PORSZ", Value("D")}}});
    seedTable("agtor", std::vector<Row>{{{"ASZAM", Value("A1")}, {"ANEV", Value("Zsák")}, {"AAFA", Value("27")}},
                                        {{"ASZAM", Value("A2")}, {"ANEV", Value("Alma")}, {"AAFA", Value("18")}}});
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("H3")}, {"FISZOVEG", Value("30 nap")}, {"FINAP", Value(30)}}});
    note("SZ1", 1, "H3", "111", 0, ymd(2025, 3, 3));
    note("SZ2", 1, "H3", "222", 0, ymd(2025, 3, 4));
    note("SZ3", 1, "H3", "333", 9, ymd(2025, 3, 5));
    note("SZ4", 2, "H3", "444", 0, ymd(2025, 3, 6));
    line("SZ1", 1, "A1", 2, 100);
    line("SZ1", 2, "A2", 1, 50);
    line("SZ2", 1, "A1", 3, 100);
    line("SZ3", 1, "A1", 1, 100);
    line("SZ4", 1, "A1", -4, 100);
  }
  void note(const char* n, int payer, const char* mode, const char* bank, int status, rt::Date d) {
    sources::note(n, payer, mode, bank, status, d);
  }
  void line(const char* n, int t, const char* article, double qty, double price) { sources::noteLine(n, t, article, qty, price); }
  // The marked list of the notes at these records; the cursor on record `cursor`.
  void invoice(std::vector<std::pair<const char*, int>> notes, uint32_t cursor) {
    std::vector<Value> l;
    for (auto [n, r] : notes) l.push_back(Value::array({n ? no(n) : Value(std::string(10, ' ')), Value(r)}));
    marked = Value::array(l);
    standOn("szallfej", cursor);
    sales::SZSZAMLAGEN(marked);
  }
  std::vector<int> statuses() {
    std::vector<int> s;
    for (const auto& r : records("szallfej")) s.push_back(static_cast<int>(r[12].numberOr(0)));
    return s;
  }
  // The invoice lines as "line article quantity vat".
  std::vector<std::string> invoiceLines() {
    std::vector<std::string> out;
    for (const auto& r : records("szlatet"))
      out.push_back(std::to_string(int(r[1].numberOr(0))) + " " + std::string(rt::rtrim(r[2].stringOr(""))) + " " +
                    std::string(rt::alltrim(rt::str(r[3].numberOr(0), 6, 0))) + " " + r[12].stringOr(""));
    return out;
  }

  Value marked;
  std::vector<Value> edited;
  NamedStandIn header_{"SZSZLAKESZ", [this](rt::Args a) { edited.push_back(a[1]); return Value(); }};
  NamedStandIn print_{"SZAMLANYOM", [](rt::Args) { return Value(); }};
};

TEST_F(NoteInvoice, TwoMarkedNotesMakeOneInvoiceHeadedByTheFirstMarked) {
  answers = {"I", "N", "N"};
  invoice({{"SZ1", 1}, {nullptr, 3}, {"SZ2", 2}}, 2);
  EXPECT_EQ(boxes, (std::vector<std::string>{"A szállító számlázható ?", "A számlafej adatait ellenőrzi ?", "A számla nyomtatható ?"}));
  const auto heads = records("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  const auto& h = heads[0];
  EXPECT_EQ(std::string(rt::rtrim(h[8].stringOr(""))), "111");  // the first marked note's, not the cursor's
  EXPECT_EQ(h[1].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(h[2].asDate(), ymd(2025, 3, 10));
  EXPECT_EQ(h[3].asDate(), ymd(2025, 4, 9));
  EXPECT_EQ(h[12].numberOr(0), 2);
  EXPECT_EQ(std::string(rt::rtrim(h[16].stringOr(""))), "SZ1,SZ2 száll.");
  EXPECT_GT(h[11].numberOr(0), 0);
  EXPECT_EQ(invoiceLines(), (std::vector<std::string>{"1 A1 2 27", "2 A2 1 18", "3 A1 3 27"}));
  EXPECT_EQ(statuses(), (std::vector<int>{9, 9, 9, 0}));
  EXPECT_TRUE(marked.asArray()->items.empty());
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(NoteInvoice, MergingSumsTheSameArticleAtTheSamePrice) {
  std::ofstream(data_ / "SZOSSZEV.TXT") << "1";
  answers = {"I", "N", "N"};
  invoice({{"SZ1", 1}, {"SZ2", 2}}, 1);
  EXPECT_EQ(invoiceLines(), (std::vector<std::string>{"1 A1 5 27", "2 A2 1 18"}));
}

TEST_F(NoteInvoice, ANegativeTotalMakesACredit) {
  answers = {"I", "N", "N"};
  invoice({{"SZ4", 4}}, 4);
  const auto heads = records("szlafej");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0][6].stringOr("").rfind("Jóváírás", 0), 0u);
  EXPECT_GT(heads[0][11].numberOr(0), 0);
  EXPECT_EQ(std::string(rt::rtrim(heads[0][16].stringOr(""))), "SZ4 száll.");
  // A foreign payer's lines get " 0" whatever the article's code.
  EXPECT_EQ(invoiceLines(), (std::vector<std::string>{"1 A1 -4  0"}));
}

TEST_F(NoteInvoice, RefusalsWriteNothingAndDrawNoNumber) {
  struct Case {
    std::vector<std::pair<const char*, int>> notes;
    uint32_t cursor;
    const char* answer;
    const char* message;
  } cases[] = {{{{"SZ1", 1}}, 3, "I", "Számlázott szállító !|Nem lehet ismét számlázni !"},
               {{{nullptr, 1}}, 1, "I", "Nem jelölt ki szállítót !"},
               {{{"SZ1", 1}}, 1, "N", "A szállító számlázható ?"},
               {{{"SZ1", 1}, {"SZ3", 3}}, 1, "I", "SZ3 számlázott szállító !|Nem lehet ismét számlázni !"}};
  for (const auto& c : cases) {
    boxes.clear();
    answers = {c.answer};
    invoice(c.notes, c.cursor);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), c.message);
    EXPECT_TRUE(records("szlafej").empty()) << c.message;
    EXPECT_EQ(statuses(), (std::vector<int>{0, 0, 9, 0}));
  }
  // A note without lines.
  seedTable("szallfej", std::vector<Row>{{{"SZAMLSZAM", no("SZ5")}, {"FIZETOKOD", Value(1)}}});
  boxes.clear();
  invoice({{"SZ5", 5}}, 5);
  EXPECT_EQ(boxes.back(), "A szállítónak nincsenek tételei, nem számlázható !");
  EXPECT_TRUE(records("szlafej").empty());
  // A number drawn for nothing would show as a gap: the next invoice gets the first number.
  answers = {"I", "N", "N"};
  invoice({{"SZ1", 1}}, 1);
  ASSERT_EQ(records("szlafej").size(), 1u);
}

TEST_F(NoteInvoice, AStationStoppedAtAnyWriteIsFinishedByTheNextStart) {
  struct Case {
    const char* step;
    int n;
  } cases[] = {{"header", 0}, {"line", 1}, {"line", 3}, {"finish", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + std::to_string(c.n));
    // Each case on fresh notes: the earlier invoices are taken back.
    for (const char* d : {"szlafej", "szlatet"}) {
      ASSERT_TRUE(DBSELECT(rt::publics::get(d), Value(false), Value(0)));
      table::WorkArea* w = table::workAreas().currentArea();
      for (w->goTop(); !w->eof(); w->skip()) {
        ASSERT_TRUE(w->rlock());
        w->deleteRecord();
        w->commit();
      }
      w->unlockAll();
    }
    ASSERT_TRUE(DBSELECT(rt::publics::get("szallfej"), Value(false), Value(0)));
    for (uint32_t r : {1u, 2u}) {
      table::WorkArea* w = table::workAreas().currentArea();
      w->goTo(r);
      ASSERT_TRUE(w->rlock());
      w->fieldPut(13, Value(0));
      w->commit();
      w->unlockAll();
    }
    table::workAreas().closeAll();
    answers = {"I", "N", "N"};
    EXPECT_EQ(station([this] { invoice({{"SZ1", 1}, {"SZ2", 2}}, 1); }, c.step, c.n), 3);
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 1);
    // The next start finishes it; its own run then finds the notes invoiced.
    answers = {"I", "N", "N"};
    invoice({{"SZ1", 1}, {"SZ2", 2}}, 1);
    EXPECT_EQ(records("szlafej").size(), 1u);
    EXPECT_EQ(invoiceLines(), (std::vector<std::string>{"1 A1 2 27", "2 A2 1 18", "3 A1 3 27"}));
    EXPECT_EQ(statuses(), (std::vector<int>{9, 9, 9, 0}));
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    EXPECT_EQ(boxes.back(), "Számlázott szállító !|Nem lehet ismét számlázni !");
  }
}

TEST_F(NoteInvoice, TwoStationsInvoicingTheSameNotesMakeOneInvoice) {
  // The first station stops at its first line, holding the notes.
  Paused first = pausedStation([this] {
    answers = {"I", "N", "N"};
    invoice({{"SZ1", 1}, {"SZ2", 2}}, 1);
  }, "line", 1);
  ASSERT_GT(first.pid, 0);
  // The second station meanwhile: the notes are held, it writes nothing.
  answers = {"I", "N", "N"};
  EXPECT_EQ(station([this] {
              invoice({{"SZ2", 2}, {"SZ1", 1}}, 2);
              ::_exit(boxes.back().find("más munkahely") != std::string::npos ? 7 : 1);
            }),
            7);
  EXPECT_EQ(resume(first), 0);
  // And after it, here: the notes are invoiced.
  answers = {"I", "N", "N"};
  invoice({{"SZ2", 2}, {"SZ1", 1}}, 2);
  EXPECT_EQ(records("szlafej").size(), 1u);
  EXPECT_EQ(invoiceLines().size(), 3u);
  EXPECT_EQ(statuses(), (std::vector<int>{9, 9, 9, 0}));
}

}  // namespace
}  // namespace vab::testing

namespace vab::testing {
namespace {

class NoteInvoiceHeader : public ConversionTest {
 protected:
  void SetUp() override {
    open("noteinvhead");
    seedTable("szlafej", std::vector<Row>{{{"SZAMLSZAM", no("25100001")}, {"SZALLDAT", Value(ymd(2025, 3, 10))}, {"FIZETMOD", Value("H3")},
                                           {"SZBANKSZ", Value("111")}, {"LKESZ", Value(1)}},
                                          {{"SZAMLSZAM", no("25100002")}, {"DEVNEM", Value("EUR")}, {"DEVSZORZ", Value(400.0, 5)}}});
  }
  // The check on the header at `rec`; the form answers `key` after typing into field 9.
  void check(uint32_t rec) {
    standOn("szlafej", rec);
    sales::SZSZLAKESZ(Value(), Value(true));
  }
  Value stored(uint32_t rec, int field) { return records("szlafej")[rec - 1][static_cast<size_t>(field - 1)]; }

  int formKey = 3;
  std::vector<int> formFields;
  Value rateAtForm;
  NamedStandIn form_{"AGETINP", [this](rt::Args a) {
                       for (const Value& f : a[4].asArray()->items) formFields.push_back(static_cast<int>(f.asArray()->items[0].numberOr(0)));
                       Value aGet;
                       rt::findVar("aGet", aGet);
                       rateAtForm = aGet.asArray()->items[19];
                       aGet.asArray()->items[8] = Value(rt::padr("999", 34));
                       return Value(formKey);
                     }};
};

TEST_F(NoteInvoiceHeader, AcceptedTheHeaderIsSavedWithStatusTwoLeftNothingIs) {
  formKey = 27;
  check(1);
  EXPECT_EQ(std::string(rt::rtrim(stored(1, 9).stringOr(""))), "111");
  EXPECT_EQ(stored(1, 13).numberOr(0), 1);
  EXPECT_EQ(formFields, (std::vector<int>{1, 23, 5, 22, 7, 6, 10, 2, 3, 4, 9, 17}));
  formKey = 3;
  check(1);
  EXPECT_EQ(std::string(rt::rtrim(stored(1, 9).stringOr(""))), "999");
  EXPECT_EQ(stored(1, 13).numberOr(0), 2);
  // The record is free again.
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(0)));
  table::workAreas().currentArea()->goTo(1);
  EXPECT_FALSE(table::workAreas().currentArea()->isLocked(1));
}

TEST_F(NoteInvoiceHeader, ACurrencyInvoiceAsksItsRateAgain) {
  formFields.clear();
  check(2);
  EXPECT_EQ(formFields.back(), 20);
  EXPECT_EQ(formFields[formFields.size() - 2], 19);
  EXPECT_EQ(rateAtForm.numberOr(-1), 0);
  EXPECT_EQ(stored(2, 20).numberOr(-1), 0);  // left at the rate entry: saved so
}

TEST_F(NoteInvoiceHeader, AHeaderHeldElsewhereIsNotOpened) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  table::workAreas().closeAll();
  const pid_t other = ::fork();
  if (other == 0) {
    standOn("szlafej", 1);
    char c = table::workAreas().currentArea()->rlock() ? 'l' : 'x';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'l');
  check(1);
  EXPECT_TRUE(formFields.empty());
  EXPECT_EQ(stored(1, 13).numberOr(0), 1);
  (void)!::write(done[1], "d", 1);
  ::waitpid(other, nullptr, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
}  // namespace vab::testing
