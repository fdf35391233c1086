// The regeneration's work table and collection: lines before the start date posted at once,
// later ones written as rows in the order of article, date, kind and document; the lines that
// stay out; the work table's files gone at the end.
#include <filesystem>

#include "stock/regeneration/collect.h"
#include "stock/regeneration/regen_fixture.h"

namespace vab::testing {
namespace {

class Collect : public RegenTest {
 protected:
  Collect() { deliveryNotes = true; }
  void SetUp() override {
    RegenTest::SetUp();
    seedMasters();
    seed("agtor", {{{"ASZAM", Value("D-400")}, {"ANEV", Value("Szolgáltatás")}, {"AKESZLKEZ", Value("N")}}});
    rt::publics::set("lNetwork", Value(false));
  }
};

TEST_F(Collect, RowsAndDirectPostings) {
  ASSERT_TRUE(rt::publics::get("lSzallVan").logicalOr(false));
  seed("bszfej", {{{"BSZLSZAM", Value(10)}, {"BTELEPKOD", Value(1)}, {"BSZLDAT", Value(ymd(2024, 3, 5))}},
                  {{"BSZLSZAM", Value(11)}, {"BTELEPKOD", Value(1)}, {"BSZLDAT", Value(ymd(2024, 2, 1))}}});
  seed("bsztet", {{{"BSZLSZM", Value(10)}, {"BCIKKSZAM", Value("A-100")}, {"BEMENNY", Value::number(5)}, {"BEEGYSAR", Value::number(10)}},
                  {{"BSZLSZM", Value(10)}, {"BCIKKSZAM", Value("A-100")}, {"BEMENNY", Value::number(0)}, {"BEEGYSAR", Value::number(10)}},
                  {{"BSZLSZM", Value(11)}, {"BCIKKSZAM", Value("A-100")}, {"BEMENNY", Value::number(2)}, {"BEEGYSAR", Value::number(10)}},
                  {{"BSZLSZM", Value(11)}, {"BCIKKSZAM", Value("B-200")}, {"BEMENNY", Value::number(3)}, {"BEEGYSAR", Value::number(-4)}},
                  {{"BSZLSZM", Value(11)}, {"BCIKKSZAM", Value("D-400")}, {"BEMENNY", Value::number(3)}, {"BEEGYSAR", Value::number(4)}}});
  const auto mv = [](int n, int out, int in, rt::Date d, double q) {
    return FieldValues{{"FSZAM", Value(n)}, {"FKIRAKTAR", Value(out)}, {"FBERAKTAR", Value(in)}, {"FDATUM", Value(d)},
                       {"FCIKK", Value("A-100")}, {"FMENNY", Value::number(q)}, {"FAR", Value::number(3)}};
  };
  seed("forg", {mv(1, 0, 2, ymd(2024, 3, 2), 1), mv(2, 1, 1, ymd(2024, 3, 2), 2), mv(3, 1, 0, ymd(2024, 3, 3), 4),
                mv(4, 2, 2, ymd(2024, 2, 10), 6)});
  seed("forg", {mv(5, 1, 0, ymd(2024, 3, 3), 9)}, true);
  seed("szlafej", {{{"SZAMLSZAM", Value("H1")}, {"SZALLDAT", Value(ymd(2024, 3, 4))}, {"KTELEPKOD", Value(1)}}});
  const auto line = [](const char* doc, const char* kind, double price) {
    return FieldValues{{"SZAMLSZM", Value(doc)}, {"CIKKSZAM", Value("A-100")}, {"ELMENNY", Value::number(1)},
                       {"ELEGYSAR", Value::number(price)}, {"CFAJTA", Value(kind)}};
  };
  seed("szlatet", {line("H1", "1", 100), line("H1", "2", 100), line("H1", "1", -1)});
  seed("szallfej", {{{"SZAMLSZAM", Value("W1")}, {"SZALLDAT", Value(ymd(2024, 3, 4))}, {"KTELEPKOD", Value(1)}, {"LKESZ", Value(1)}},
                    {{"SZAMLSZAM", Value("W9")}, {"SZALLDAT", Value(ymd(2024, 3, 4))}, {"KTELEPKOD", Value(1)}, {"LKESZ", Value(9)}}});
  seed("szalltet", {line("W1", "1", 100), line("W9", "1", 100)});

  stock::regen::Run run;
  run.dDatTol = Value(ymd(2024, 3, 1));
  ASSERT_TRUE(stock::regen::createWorkTable(run));
  EXPECT_TRUE(std::filesystem::exists(run.workFile + ".DBF"));
  EXPECT_TRUE(run.workFile.starts_with(rt::workDir())) << run.workFile;
  run.agtor = stock::regen::selectTable(rt::publics::get("agtor"), false, 1);
  rt::currentTask().settings.deleted = false;  // as the run shows them
  stock::regen::collectLines(run);
  rt::currentTask().settings.deleted = true;

  std::vector<std::string> rows;
  table::WorkArea* w = table::workAreas().area(run.work);
  for (w->goTop(); !w->eof(); w->skip(1))
    rows.push_back(std::string(rt::rtrim(w->fieldGet(1).stringOr(""))) + " " + rt::dtoc(w->fieldGet(2).asDate()) + " " +
                   w->fieldGet(3).stringOr("") + " " + std::to_string(w->fieldGet(5).asInt()) + " " + rt::fixedText(w->fieldGet(6).numberOr(0), 3) +
                   " " + std::string(rt::alltrim(w->fieldGet(7).stringOr(""))));
  EXPECT_EQ(rows, (std::vector<std::string>{"A-100 2024.03.02 C 2 1.000 1", "A-100 2024.03.02 E 0 2.000 2",
                                            "A-100 2024.03.03 L 0 4.000 3", "A-100 2024.03.04 K 1 1.000 H1",
                                            "A-100 2024.03.04 S 1 1.000 W1", "A-100 2024.03.05 B 1 5.000 10",
                                            "A-100 2024.03.05 V 1 0.000 10"}));
  std::vector<std::string> posted;
  for (const auto& p : postings)
    posted.push_back(std::to_string(p.warehouse) + " " + p.article + " " + p.direction + rt::fixedText(p.quantity, 3));
  EXPECT_EQ(posted, (std::vector<std::string>{"1 A-100 +2.000", "1 B-200 +0.000", "2 A-100 -6.000", "2 A-100 +6.000"}))
      << "a price credit moves no goods; a transfer goes out, then in";
  EXPECT_TRUE(run.deletedSeen) << "the deleted movement is removed at the end of the run";
  const std::string file = run.workFile;
  stock::regen::dropWorkTable(run);
  EXPECT_FALSE(std::filesystem::exists(file + ".DBF"));
  EXPECT_FALSE(std::filesystem::exists(file + ".NTX"));
}

}  // namespace
}  // namespace vab::testing
