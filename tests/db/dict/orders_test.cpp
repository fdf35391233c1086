// The invoice item sets and the order and offer header tables.
#include <gtest/gtest.h>

#include "db/dict/dict_fixture.h"

namespace vab {
namespace {

using rt::Value;

class ItemSetTest : public testing::DictTest {};

TEST_F(ItemSetTest, InvoiceItemsShowTheirInvoiceAndArticle) {
  struct Case {
    bool byCode, remark;
    size_t list, report;
  } cases[] = {{false, true, 18, 14}, {true, true, 18, 14}, {false, false, 17, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.byCode) + std::to_string(c.remark));
    std::filesystem::remove(std::filesystem::path(root_) / "ACIKKSOR.TXT");
    if (c.byCode) marker("ACIKKSOR.TXT");
    if (!c.remark) {
      remake("SZLATET", catalogueFields("SZLATET", 10));
    }
    runAll();
    const Value fo = pub("SzlaFoSp"), kim = pub("SzlaKimSp"), lines = pub("SzlaTFoSp");
    ASSERT_EQ(fo.asArray()->size(), c.list);
    ASSERT_EQ(kim.asArray()->size(), c.report);
    EXPECT_EQ(pub("SzlaLstSp").asArray(), fo.asArray());
    // Taken over, not copied.
    EXPECT_EQ(fo.asArray()->at(6).asArray(), lines.asArray()->at(4).asArray());
    EXPECT_EQ(fo.asArray()->at(11).asArray(), lines.asArray()->at(9).asArray());
    EXPECT_EQ(kim.asArray()->at(3).asArray(), fo.asArray()->at(12).asArray());
    const Value sum = pub("SzlaSumSp"), kimSum = pub("SzlaKimSumSp");
    EXPECT_EQ(sum.asArray()->at(2).asArray(), fo.asArray()->at(10).asArray());
    EXPECT_EQ(kimSum.asArray()->at(1).asArray(), lines.asArray()->at(4).asArray());
    // The customer through the invoice: {szlafej, 1, {partner, 5, 3}}.
    const rt::Array& customer = *fo.asArray()->at(5).asArray();
    EXPECT_EQ(customer.at(1).asArray(), pub("szlafej").asArray());
    EXPECT_EQ(customer.at(3).asArray()->at(1).asArray(), pub("partner").asArray());
    EXPECT_EQ(fo.asArray()->at(16).asArray()->size(), 4u);
    // The report puts first the article column that article lists are ordered by.
    EXPECT_EQ(kim.asArray()->at(5).isNumeric(), c.byCode);
    EXPECT_EQ(kim.asArray()->at(6).isNumeric(), !c.byCode);
    if (c.remark) {
      EXPECT_EQ(kim.asArray()->at(14).asNumber(), 11);
    }
    EXPECT_EQ(fo.asArray()->at(17).asArray()->at(1).asString(), "Teljesítés;év.hó");
  }
}

class OrderHeaderTest : public testing::DictTest {
 protected:
  std::vector<std::string> list(const char* name, int element) {
    std::vector<std::string> r;
    for (const Value& v : pub(name).asArray()->at(element).asArray()->items) r.push_back(v.asString());
    return r;
  }
};

TEST_F(OrderHeaderTest, OffersAreCopiesOfOrdersWithTheirOwnNumberAndDate) {
  struct Case {
    int lang;
    size_t titles;
  } cases[] = {{1, 21}, {2, 19}, {3, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    language(c.lang);
    runAll();
    EXPECT_EQ(list("rendfej", 2).size(), c.titles);
    EXPECT_EQ(list("rendfeja", 3).size(), c.titles);
    TableDesc order(pub("rendfej")), offer(pub("rendfeja"));
    EXPECT_EQ(offer.index(1).name, "RFEJA_SZ");
    EXPECT_EQ(offer.index(2).name, "RFEJA_V");
    EXPECT_EQ(offer.index(1).title.asString(), order.index(1).title.asString());
    EXPECT_TRUE(offer.index(2).extra.isBlock());
    EXPECT_NE(list("rendfeja", 2)[1], list("rendfej", 2)[1]);
  }
  EXPECT_EQ(list("rendfeja", 2)[1], "Offer number");
  EXPECT_EQ(TableDesc(pub("rendfeja")).index(1).title.asString(), "Ordernumber");
}

TEST_F(OrderHeaderTest, InstallationTitlesReachTheOfferButNotTheOtherWay) {
  switchTo("RIGEP", true);
  marker("AJERVDAT.TXT");
  runAll();
  EXPECT_EQ(list("rendfej", 2)[4], "Iktatószám");
  EXPECT_EQ(list("rendfeja", 2)[4], "Iktatószám");
  EXPECT_EQ(list("rendfej", 2)[7], "Száll.határidő");
  EXPECT_EQ(list("rendfej", 3)[7], "Szállítási;határidő");
  EXPECT_EQ(list("rendfeja", 2)[7], "Ajánlat érvényes");
  EXPECT_EQ(list("rendfeja", 2)[18], "Érvényes");
  EXPECT_EQ(list("rendfej", 2)[18], "Ajánlatszám");
  EXPECT_EQ(list("rendfeja", 3)[20], "Döntés");
}

TEST_F(OrderHeaderTest, HeaderColumns) {
  runAll();
  const Value fo = pub("RendfejFoSp");
  ASSERT_EQ(fo.asArray()->size(), 12u);
  EXPECT_EQ(pub("RendfejLstSp").asArray(), fo.asArray());
  EXPECT_EQ(pub("RendfejSumSp").asArray()->size(), 0u);
  EXPECT_EQ(fo.asArray()->at(6).asArray()->size(), 3u);
  EXPECT_EQ(fo.asArray()->at(12).asArray()->size(), 4u);
  EXPECT_EQ(fo.asArray()->at(8).asArray()->at(1).asArray(), pub("fizmod").asArray());
  testing::checkDescriptorsAgainstCatalogue(22);
}

}  // namespace
}  // namespace vab
