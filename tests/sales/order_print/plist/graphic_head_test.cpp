// The page head of the graphic order letter: where the title, the customer, the contact lines,
// the payer's tax number and the first page's references land; later pages without the
// references; long names split and keep the tax line off; the languages' rows and headings; the
// logo box chosen by the picture's proportions; the date format put back.
#include "sales/order_print/graphic_head.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "../../helpers/print_grid.h"
#include "../../sales_fixture.h"
#include "db/dict/catalogue.h"
#include "platform/rt/clock.h"
#include "platform/rt/task.h"
#include "sales/helpers/named_stand_in.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

using rt::Value;
using sales::order_print::VIFEJNYOM;

constexpr double R = 3, C = 4;

// A recording PDF that also keeps where each picture was fitted, in grid columns.
class LogoPdf : public GridPdf {
 public:
  rt::Value callMethod(std::string_view name, rt::Args a) override {
    if (rt::upper(name) == "FITIMAGE") {
      left = (a[1].numberOr(0) - PDFMARGOX()) / nBetuSzel;
      width = a[3].numberOr(0) / nBetuSzel0;
    }
    return GridPdf::callMethod(name, a);
  }
  double left = -1, width = -1;
};

class GraphicHead : public SalesTest {
 protected:
  void SetUp() override {
    dateFormat_ = rt::currentTask().settings.dateFormat;
    makeDataDir("vifej");
    makeCatalogueTable("UGYNOKOK", (data_ / "UGYNOKOK.DBF").string());
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    for (const char* n : {"SMGrafic", "SMPdf", "SMNoConv"}) rt::publics::set(n, Value(true));
    printState() = PrintTaskState{};
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("K_ROW", Value::number(R));
    scope_->declare("K_POS", Value::number(C));
    scope_->declare("lSzallito", Value(false));
    seedTable("tphely", std::vector<Row>{{{"TPSZAM", Value(2)}, {"TPUGYINT", Value("Kiss Anna")}}});
    seedTable("partner", std::vector<Row>{
                             {{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.")}, {"PCIM", Value("Győr|9021|Fő utca 1.")},
                              {"PTEL", Value("96-111")}, {"PADO", Value("12345678-2-42")}},
                             {{"PSZAM", Value(6)}, {"PNEV", Value("Fizető Bt.")}, {"PADO", Value("87654321213")}},
                             {{"PSZAM", Value(7)}, {"PNEV", Value("Fizető Rt.")}}});
    seedTable("fizmod", std::vector<Row>{{{"FIKOD", Value("AT")}, {"FINEV", Value("Átutalás")}, {"FINEVN", Value("Überweisung")},
                                          {"FINEVA", Value("Transfer")}}});
    seedTable("szallmod", std::vector<Row>{{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    seedTable("ugynokok", std::vector<Row>{{{"UKOD", Value(3)}, {"UNEV", Value("Nagy Béla")}}});
    order();
  }
  void TearDown() override {
    scope_.reset();
    printState() = PrintTaskState{};
    rt::currentTask().settings.dateFormat = dateFormat_;
    SalesTest::TearDown();
  }

  // Order 123 of site 2 for customer 5, paid by `payer`, the header standing current.
  void order(int payer = 5, const char* currency = "", int agent = 0, const char* contact = "Tóth Péter") {
    seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(2)}, {"RRENDSZAM", Value(123)}, {"RRENDDAT", Value(ymd(2025, 3, 1))},
                                           {"RVUGYINT", Value(contact)}, {"RVRENDSZAM", Value("VR-1")}, {"RVEVOKOD", Value(5)},
                                           {"RFIZETOKOD", Value(payer)}, {"RSZALLDAT", Value(ymd(2025, 3, 20))},
                                           {"RFIZETMOD", Value("AT")}, {"RPARITAS", Value("Győr raktár")}, {"RSZALLMOD", Value(1)},
                                           {"RDEVIZA", Value(currency)}, {"RUGYNOK", Value(agent)}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    table::workAreas().currentArea()->goBottom();
  }
  void customerName(const std::string& name) {
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_TRUE(w->rlock());
    w->fieldPut("PNEV", Value(name));
    w->commit();
    w->unlockAll();
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    table::workAreas().currentArea()->goBottom();
  }
  template <class Pdf = GridPdf>
  std::shared_ptr<Pdf> job() {
    auto p = std::make_shared<Pdf>();
    rt::assignVar("oPrint", Value(rt::ObjectPtr(p)));
    printState() = PrintTaskState{};
    return p;
  }
  // One page head; the page counter as the call leaves it.
  int head(int page = 0, int language = 1, bool offer = false) {
    Value p(page);
    VIFEJNYOM(p, Value(language), Value(offer));
    return static_cast<int>(p.numberOr(-1));
  }

  std::vector<std::string> letterheads;
  NamedStandIn letterhead_{"CEGFEJLEC", [this](rt::Args a) {
                             letterheads.push_back(LTRIMSTR(a[1]) + "/" + LTRIMSTR(a[2]) + "/" + LTRIMSTR(a[3]) + "/" + LTRIMSTR(a[4]));
                             return Value();
                           }};
  std::unique_ptr<rt::PrivateScope> scope_;
  std::string dateFormat_;
};

TEST_F(GraphicHead, FirstPagePrintsTheCustomerTheContactsTwiceTheReferencesAndTheHeading) {
  rt::currentTask().settings.dateFormat = "dd.mm.yyyy";
  auto pdf = job();
  EXPECT_EQ(head(), 1);
  EXPECT_EQ(letterheads, (std::vector<std::string>{"4/2/1/1"}));
  const double tc = C + 47, right = C + 45, rc = C + 44;
  for (const GridText& t : std::vector<GridText>{
           {R + 7.5, tc, "Rendelés-visszaigazolás", true},
           {R + 10, tc, "Vevő Kft.", true},
           {R + 12, tc, "Győr", false},
           {R + 13, tc, "9021", false},
           {R + 14, tc, "Fő utca 1.", false},
           {R + 15, C, "Ügyintézőnk : Kiss Anna", false},
           {R + 15, right, "Ügyintézőjük : Tóth Péter", false},
           // Under the customer's contact, so that the two never overlap.
           {R + 16, right, "Adóig.szám : 12345678-2-42", false},
           {R + 18, C, "Megrendelésük száma : VR-1", false},
           {R + 18, rc, "Visszaigazolás száma :", false},
           {R + 18, rc + 23, "123", true},
           {R + 19, C, "Megrendelésük kelte : 2025.03.01", false},
           {R + 19, rc, "Visszaigazolás kelte : 2025.03.10", false},
           {R + 20, C, "Szállítási határidő : 2025.03.20", false},
           {R + 20, rc, "Fizetési mód  : Átutalás", false},
           {R + 21, C, "Szállítási mód : Futár", false},
           {R + 21, rc, "Átvétel helye : Győr raktár", false},
           {R + 22, C, "Ügyintézőnk : Kiss Anna", false},
           {R + 22, rc, "Ügyintézőjük : Tóth Péter", false},
           {R + 24, C, "Tét.Termék megnevezése  Menny.Mennyiség Egységár     Érték  ÁFA  Áthárított    Érték  Ft", false},
           {R + 25, C, "sz. Cikkszám ITJ/SZJ/VT  egys.          ÁFA nélk. ÁFA nélk.  %  ÁFA összege      ÁFA-val", false},
       })
    EXPECT_TRUE(pdf->has(t)) << t;
  EXPECT_EQ(pdf->at(R + 11, tc), "");  // the name fits on one row
  EXPECT_EQ(pdf->lines.size(), 3u);    // the double rule and the single one
  EXPECT_EQ(pdf->pictures, 0);         // no logo file
  EXPECT_DOUBLE_EQ(R_P_ROW().numberOr(0), R + 26);
  EXPECT_EQ(rt::currentTask().settings.dateFormat, "dd.mm.yyyy");
}

TEST_F(GraphicHead, LaterPagesHaveNoReferencesAndTheAgentIsTheOwnContact) {
  table::workAreas().closeAll();
  order(5, "EUR", 3, "");
  auto pdf = job();
  EXPECT_EQ(head(1), 2);
  EXPECT_EQ(letterheads, (std::vector<std::string>{"4/2/2/1"}));
  EXPECT_TRUE(pdf->has({R + 15, C, "Ügyintézőnk : Nagy Béla", false}));
  EXPECT_EQ(pdf->all("Ügyintézőnk : Nagy Béla").size(), 1u);
  // No contact of theirs: the tax number takes its place.
  EXPECT_TRUE(pdf->has({R + 15, C + 45, "Adóig.szám : 12345678-2-42", false}));
  EXPECT_FALSE(pdf->anywhere("száma :"));
  EXPECT_TRUE(pdf->has({R + 17, C, "Tét.Termék megnevezése  Menny.Mennyiség Egységár     Érték  ÁFA  Áthárított    Érték EUR", false}));
}

TEST_F(GraphicHead, LongNamesSplitAndKeepTheTaxLineOffStoredTaxNumbersPrintFormatted) {
  struct Case {
    const char* what;
    std::string name;
    int payer;
    const char* first;
    const char* rest;
    const char* tax;  // "" none
  } cases[] = {
      {"45 characters", std::string(45, 'a'), 5, "", "", "Adóig.szám : 12345678-2-42"},
      {"46 characters", std::string(40, 'b') + " ccccc", 5, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "ccccc", ""},
      {"eleven digits", "Vevő Kft.", 6, "Vevő Kft.", "", "Adóig.szám : 87654321-2-13"},
      {"no tax number", "Vevő Kft.", 7, "Vevő Kft.", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table::workAreas().closeAll();
    customerName(c.name);
    table::workAreas().closeAll();
    order(c.payer);
    auto pdf = job();
    head(1);
    EXPECT_EQ(pdf->at(R + 10, C + 47), *c.first ? c.first : c.name);
    EXPECT_EQ(pdf->at(R + 11, C + 47), c.rest);
    EXPECT_EQ(pdf->anywhere("Adóig.szám"), *c.tax != 0);
    if (*c.tax) {
      EXPECT_TRUE(pdf->find(c.tax)) << c.tax;
    }
  }
}

TEST_F(GraphicHead, LanguagesOfferAndDeliveryNoteWords) {
  struct Case {
    int lang;
    bool offer, delivery;
    std::vector<std::string> texts;
    const char* heading;
  } cases[] = {
      {1, true, false, {"Ajánlat", "Ajánlatkérésük száma : VR-1", "Ajánlat száma :", "Ajánlat kelte : 2025.03.10"}, "Tét.Termék"},
      {1, false, true, {"Szállító száma :", "Szállító kelte : 2025.03.10", "Megrendelésük kelte : 2025.03.01"}, "Tét.Termék"},
      {1, true, true, {"Ajánlatkérésük száma : VR-1", "Szállító száma :"}, "Tét.Termék"},
      {2, false, true,
       {"Auftragsbestätigung", "Ihre Anfrage-Nr : VR-1", "Auftragsbestätigung Nr :", "vom : 2025.03.01",
        "Auftragsbestätigungsdatum : 2025.03.10", "Liefertermin : 2025.03.20", "Zahlungsweise : Überweisung",
        "Transportart : Futár", "Ort der übernahme : Győr raktár", "Unser Sachbearbeiter : Kiss Anna", "Ihr Sachbearbeiter : Tóth Péter"},
       "Pos.Specifikation       Einh.   Menge Einh.Preis    Betrag  MWS      Betrag   Betrag  Ft"},
      {3, true, false,
       {"Offer", "Number of your inquiry : VR-1", "Offer Nr :", "Date of your inquiry : 2025.03.01", "Date of our offer : 2025.03.10",
        "Date of delivery : 2025.03.20", "Payment method : Transfer", "Terms of delivery : Futár", "Place of destination : Győr raktár",
        "Our contact person : Kiss Anna"},
       "Pos.Specifikation      Unit Quantity Unitprice      Amount  VAT      Amount   Amount  Ft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lang) + (c.offer ? " offer" : " order") + (c.delivery ? " delivery" : ""));
    rt::assignVar("lSzallito", Value(c.delivery));
    auto pdf = job();
    head(0, c.lang, c.offer);
    for (const std::string& t : c.texts) EXPECT_TRUE(pdf->find(t)) << t;
    EXPECT_TRUE(pdf->anywhere(c.heading)) << c.heading;
  }
  // Another language: no reference rows and no heading.
  auto pdf = job();
  head(0, 4);
  EXPECT_FALSE(pdf->anywhere("VR-1"));
  EXPECT_FALSE(pdf->anywhere("Pos."));
}

TEST_F(GraphicHead, TheLogoBoxFollowsThePicturesProportions) {
  struct Case {
    int w, h;
    double left, right;
  } cases[] = {{80, 20, C, 35}, {79, 20, C + 5, 29}, {20, 20, C + 5, 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    QImage img(c.w, c.h, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString((data_ / "ceglogo.bmp").string()), "BMP"));
    auto pdf = job<LogoPdf>();
    head();
    ASSERT_EQ(pdf->pictures, 1);
    EXPECT_NEAR(pdf->left, c.left, 0.01);
    EXPECT_NEAR(pdf->left + pdf->width, c.right, 0.01);
  }
  // A file that is no picture, and character printing: no logo, the rest the same.
  std::ofstream(data_ / "ceglogo.bmp", std::ios::binary) << "not a picture";
  auto broken = job();
  head();
  EXPECT_EQ(broken->pictures, 0);
  EXPECT_TRUE(broken->find("Rendelés-visszaigazolás"));
}


// An installation whose headers keep the deadline as a text prints it as it stands.
class GraphicHeadTextDeadline : public GraphicHead {
 protected:
  void SetUp() override {
    dateFormat_ = rt::currentTask().settings.dateFormat;
    makeDataDir("vifejtxt");
    for (const auto& t : db::Catalogue::builtin().tables()) {
      if (t.file != "RENDFEJ") continue;
      std::vector<table::FieldDef> fields;
      for (const auto& f : t.fields)
        fields.push_back(f.name == "RSZALLDAT" ? table::FieldDef{f.name, 'C', 20, 0} : table::FieldDef{f.name, f.type, f.width, f.decimals});
      table::createTable((data_ / "RENDFEJ.DBF").string(), fields);
    }
    openDataDir();
    rt::clock::setFixedLocal(2025, 3, 10, 10);
    for (const char* n : {"SMGrafic", "SMPdf", "SMNoConv"}) rt::publics::set(n, Value(true));
    printState() = PrintTaskState{};
    scope_ = std::make_unique<rt::PrivateScope>();
    scope_->declare("oPrint");
    scope_->declare("K_ROW", Value::number(R));
    scope_->declare("K_POS", Value::number(C));
    scope_->declare("lSzallito", Value(false));
    seedTable("rendfej", std::vector<Row>{{{"RTELEPKOD", Value(2)}, {"RRENDSZAM", Value(9)}, {"RSZALLDAT", Value("12. hét")}}});
    ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    table::workAreas().currentArea()->goTop();
  }
};

TEST_F(GraphicHeadTextDeadline, TheDeadlineTextPrintsUnchangedInEveryLanguage) {
  for (const auto& [lang, text] : std::vector<std::pair<int, std::string>>{
           {1, "Száll.határidő : 12. hét"}, {2, "Liefertermin : 12. hét"}, {3, "Date of delivery : 12. hét"}}) {
    auto pdf = job();
    head(0, lang);
    EXPECT_TRUE(pdf->find(text)) << text;
  }
}

}  // namespace
}  // namespace vab::testing
