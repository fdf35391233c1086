// The invoice header table: titles fitted to the table's fields, the printed-copies upgrade,
// the order-number index and type, and the signed totals of the header list.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "db/dict/dict_fixture.h"
#include "platform/rt/strings.h"
#include "platform/table/python_reader.h"

namespace vab {
namespace {

using rt::Value;
using table::FieldDef;

class InvoiceHeaderTest : public testing::DictTest {
 protected:
  // The catalogue's fields of SZLAFEJ without those named, then `extra`.
  std::vector<FieldDef> headerFields(std::initializer_list<const char*> without, std::vector<FieldDef> extra = {}) {
    std::vector<FieldDef> f;
    for (const FieldDef& c : catalogueFields("SZLAFEJ"))
      if (std::none_of(without.begin(), without.end(), [&](const char* w) { return c.name == w; })) f.push_back(c);
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
  }
  std::string title(int n) { return db::titlesOf(pub("szlafej")).at(n).asString(); }
  std::string heading(int n) { return db::headingsOf(pub("szlafej"))->at(n).asString(); }
};

TEST_F(InvoiceHeaderTest, ANewHeaderTableIsTitledFieldByField) {
  runAll();
  const rt::Array& t = db::titlesOf(pub("szlafej"));
  ASSERT_EQ(t.size(), 30u);
  EXPECT_EQ(title(24), "Készpénzes v.neve");
  EXPECT_EQ(title(25), "Engedmény");
  EXPECT_EQ(heading(25), "Eng.");
  EXPECT_EQ(title(28), "Szerződésszám");
  EXPECT_EQ(title(29), "Ny.pld");
  EXPECT_EQ(heading(29), "Ny.;pld");
  EXPECT_EQ(title(30), "Szállít.mód");
  EXPECT_EQ(pub("cRendIndTip").asString(), "N");  // an empty table gives its field's type too
  EXPECT_EQ(pub("nSzDevPos").asNumber(), 19);
  EXPECT_TRUE(pub("DEVIZAS").asLogical());
  TableDesc d(pub("szlafej"));
  ASSERT_EQ(d.indexCount(), 6);
  EXPECT_EQ(d.index(3).title.asString(), "Vevőkód");
  EXPECT_TRUE(d.index(3).extra.isBlock());
  EXPECT_TRUE(d.index(6).extra.isBlock());
  EXPECT_TRUE(d.index(1).extra.isNil());
  EXPECT_EQ(table::workAreas().usedAreas(), std::vector<int>{});
  testing::checkDescriptorsAgainstCatalogue(17);
}

TEST_F(InvoiceHeaderTest, WithoutTheCashCustomerTheLaterTitlesMoveDown) {
  std::vector<FieldDef> extra;
  for (int i = 24; i <= 28; ++i) extra.push_back({"X" + std::to_string(i), 'C', 1, 0});
  extra.push_back({"SZLAPLD", 'N', 1, 0});
  std::vector<FieldDef> f = headerFields({"KTELEPKOD", "SZKPVEVO", "SZFENG", "SZUGYNOK", "SZPTARGEP", "SZERZSZAM", "SZLAPLD", "SZSZALLMOD", "SZFELAZON", "SZFELJEL"}, extra);
  f.insert(f.begin() + 22, {"KTELEPKOD", 'N', 2, 0});
  remake("SZLAFEJ", f);
  runAll();
  EXPECT_EQ(title(24), "Árengedmény");
  EXPECT_EQ(heading(24), "Á.e.");
  EXPECT_EQ(title(27), "Szerződésszám");
  EXPECT_EQ(title(28), "Szerződésszám");  // the last entry twice
  EXPECT_EQ(title(29), "Ny.pld");
}

TEST_F(InvoiceHeaderTest, PostingFlagIndexOfTheOnlineLedgerPosting) {
  struct Case {
    bool online, fields;
    bool index;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  language(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.online) + std::to_string(c.fields));
    remake("SZLAFEJ", c.fields ? catalogueFields("SZLAFEJ") : headerFields({"SZFELAZON", "SZFELJEL"}));
    switchTo("ONLFELAD", c.online);
    runAll();
    const TableDesc d(pub("szlafej"));
    ASSERT_EQ(d.indexCount(), c.index ? 7 : 6);
    if (c.index) {
      EXPECT_EQ(d.index(7).key, "SZFELJEL");
      EXPECT_EQ(d.index(7).title.asString(), "Feladás jel");
      ASSERT_TRUE(DBSELECT(pub("szlafej"), Value(false), Value(7)));
      table::workAreas().closeAll();
    }
    EXPECT_TRUE(boxes.empty());
    // The delivery notes never take it over.
    EXPECT_FALSE(rt::publics::exists("szallfej"));
  }
}

TEST_F(InvoiceHeaderTest, OrderNumberIndexAndType) {
  struct Case {
    bool plain, bySite;
    const char* key;
  } cases[] = {{true, true, "RENDSZAM"}, {false, true, "Str(KTELEPKOD,2)+RENDSZAM"}, {true, false, "RENDSZAM"}, {false, false, nullptr}};
  std::vector<FieldDef> f = headerFields({"RENDSZAM"});
  f.insert(f.begin() + 21, {"RENDSZAM", 'C', 8, 0});
  remake("SZLAFEJ", f);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.plain) + std::to_string(c.bySite));
    for (const char* f : {"SZLAFRSZ.TXT", "SZLAF_RS.TXT"}) std::filesystem::remove(std::filesystem::path(root_) / f);
    if (c.plain) marker("SZLAFRSZ.TXT");
    if (c.bySite) marker("SZLAF_RS.TXT");
    std::filesystem::remove(std::filesystem::path(root_) / "SZLAF_RS.NTX");
    runAll();
    TableDesc d(pub("szlafej"));
    ASSERT_EQ(d.indexCount(), c.key ? 7 : 6);
    if (c.key) {
      EXPECT_EQ(d.index(7).key, c.key);
      EXPECT_EQ(d.index(7).title.asString(), "Rendelésszám");
    }
    EXPECT_EQ(pub("cRendIndTip").asString(), "C");
  }
}

const char* kRead = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = open(sys.argv[2], 'w', encoding='utf-8')
out.write('%s %d\n' % (t.field_names[-1].upper(), len(t)))
for r in t:
    out.write('%d|%s|%s\n' % (dbf.is_deleted(r), r['szamlszam'].strip(), r['vrendszam'].strip()))
t.close()
)PY";

TEST_F(InvoiceHeaderTest, AnOlderTableGainsThePrintedCopiesOnceAndCreditNotesListNegative) {
  remake("SZLAFEJ", headerFields({"SZLAPLD", "SZSZALLMOD", "SZFELAZON", "SZFELJEL"}));
  const struct {
    const char* number;
    const char* reference;
    double total;
  } invoices[] = {{"S1", "", 1270}, {"S2", "Jóváírás S1", -1270}, {"S3", "Jóváírás S1", 1270}};
  {
    table::OpenSpec os;
    os.file = root_ + "/SZLAFEJ.DBF";
    os.alias = "F";
    table::WorkArea& a = *table::workAreas().area(table::workAreas().use(os));
    for (const auto& i : invoices) {
      ASSERT_TRUE(a.append());
      a.fieldPut("SZAMLSZAM", Value(i.number));
      a.fieldPut("VRENDSZAM", Value(i.reference));
      a.fieldPut("SZOSSZEG", Value(i.total, 2));
      a.fieldPut("DEVOSSZEG", Value(i.total / 254, 2));
    }
    a.commit();
    table::workAreas().closeAll();
  }
  // The finance part gives the list (its own tests hold its rule): the current structure and
  // SZLAPLD.
  stand("UJSZLASTRU", [](rt::Args) {
    std::vector<FieldDef> st = table::workAreas().need("UJSZLASTRU").structure();
    st.push_back({"SZLAPLD", 'N', 1, 0});
    return table::structureToArray(st);
  });
  runAll();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(title(29), "Ny.pld");  // the new last field, past the titles: at its own position
  EXPECT_EQ(db::titlesOf(pub("szlafej")).size(), 29u);
  const std::string out = root_ + "/read.txt";
  ASSERT_EQ(table::testing::runPython(root_ + "/read.py", kRead, {root_ + "/SZLAFEJ.DBF", out}), 0);
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "SZLAPLD 3\n0|S1|\n0|S2|Jóváírás S1\n0|S3|Jóváírás S1\n");
  const std::string after = bytes("SZLAFEJ.DBF");
  runAll();
  EXPECT_EQ(bytes("SZLAFEJ.DBF"), after);  // a restart converts nothing

  // The header list: total, net and VAT signed by the kind of the document.
  stand("C_OSSZ", [](rt::Args a) {
    const double sign = rt::alltrim(a[1].asString()) == "S2" ? -1 : 1;  // S2 is stored negative
    return Value(sign * (a[2].asLogical() ? 1000.0 : 1270.4), 2);
  });
  const Value fo = pub("SzlafFoSp");
  ASSERT_EQ(fo.asArray()->size(), 17u);
  EXPECT_EQ(pub("SzlafLstSp").asArray(), fo.asArray());
  const Value sum = pub("SzlafSumSp");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(sum.asArray()->at(i).asArray(), fo.asArray()->at(11 + i).asArray());
  EXPECT_EQ(fo.asArray()->at(12).asArray()->at(1).asString(), "Számla;összege");
  EXPECT_EQ(fo.asArray()->at(13).asArray()->at(1).asString(), "Nettó érték");
  ASSERT_TRUE(DBSELECT(pub("szlafej"), Value(false), Value(1)));
  table::WorkArea& a = table::workAreas().need("t");
  std::vector<std::vector<double>> rows;
  for (a.goTop(); !a.eof(); a.skip()) {
    std::vector<double> r;
    for (int col = 12; col <= 14; ++col) r.push_back((*fo.asArray()->at(col).asArray()->at(2).asBlock())().asNumber());
    rows.push_back(r);
  }
  EXPECT_EQ(rows, (std::vector<std::vector<double>>{{1270, 1000, 270}, {-1270, -1000, -270}, {-1270, -1000, -270}}));
  table::workAreas().closeAll();
}

TEST_F(InvoiceHeaderTest, ExportArticlesAddTheCurrencyColumns) {
  std::vector<FieldDef> f = catalogueFields("AGTOR");
  f.push_back({"AFOKSZE", 'C', 9, 0});
  remake("AGTOR", f);
  language(3);
  runAll();
  const Value fo = pub("SzlafFoSp");
  ASSERT_EQ(fo.asArray()->size(), 20u);
  EXPECT_EQ(pub("SzlafLstSp").asArray(), fo.asArray());
  EXPECT_EQ(fo.asArray()->at(18).asArray()->at(1).asString(), "Value;in currency");
  EXPECT_EQ(pub("SzlafSumSp").asArray()->size(), 3u);
  EXPECT_EQ(title(6), "Payer");
  EXPECT_EQ(heading(6), "Payer");
}

}  // namespace
}  // namespace vab
