// Pro-forma invoices of customer orders: the layout each setting prints in, the layout-2 PDF copy
// of the installation that keeps one (a stand-in layout run prints a page into the real PDF job),
// the order that is not there, the caller's index order, and the order list with its columns,
// Enter and the envelope key. The layout runs, the browse, the envelope and the installation
// switch stand in and record what they saw.
#include "sales/proforma/proforma_list.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "db/access/access.h"
#include "platform/rt/task.h"
#include "print/job/job.h"
#include "print/job/print_state.h"
#include "print/job/text_out.h"
#include "print/pdf/pdf_output.h"
#include "print/preview/end_point.h"
#include "print/text/printer_codes.h"
#include "sales/invoice_print/print_switches.h"
#include "sales/proforma/pdf_copy.h"
#include "sales/proforma/pdf_path.h"
#include "sales/sales_fixture.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

namespace fs = std::filesystem;
using rt::Value;

constexpr int F5 = -4, F7 = -6;

// What a layout run saw when it was called.
struct LayoutRun {
  std::string name;
  long long order = 0;
  bool argsAsAgreed = false;  // (NIL, .F.)
  bool graphic = false;       // SMGrafic, as the print engine reads it
  bool pdf = false;           // SMPdf, as this task sees it
  bool operator==(const LayoutRun&) const = default;
};

std::ostream& operator<<(std::ostream& os, const LayoutRun& r) {
  return os << r.name << "(" << r.order << (r.argsAsAgreed ? "" : " bad args") << (r.graphic ? " graphic" : "")
            << (r.pdf ? " pdf" : "") << ")";
}

bool isTrue(const Value& v) { return v.isLogical() && v.asLogical(); }
bool isFalse(const Value& v) { return v.isLogical() && !v.asLogical(); }

class ProformaTest : public SalesTest {
 protected:
  void SetUp() override {
    if (const char* f = std::getenv("VAB_INSTALL_FOLDER")) installFolder_ = f;
    // No installation folder on the way: the copies' folder lies in the data directory.
    ::setenv("VAB_INSTALL_FOLDER", "NINCSILYENMAPPA", 1);
    openData("proforma");
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(5)}, {"PNEV", Value("Vevő Kft.")}, {"PRNEV", Value("Vevő")}},
                                          {{"PSZAM", Value(57)}, {"PNEV", Value("Fizető Kft.")}, {"PRNEV", Value("Fizető")}}});
    seedTable("szallmod", std::vector<Row>{{{"SZMKOD", Value(1)}, {"SZMNEV", Value("Futár")}}});
    // Written out of order: the list starts on the lowest number all the same.
    seedTable("rendfej", std::vector<Row>{
                             {{"RRENDSZAM", Value(3)}, {"RVEVOKOD", Value(5)}, {"RFIZETOKOD", Value(57)}, {"RFIZETMOD", Value("AT")}},
                             {{"RRENDSZAM", Value(1)}, {"RVEVOKOD", Value(57)}, {"RFIZETOKOD", Value(5)}, {"RFIZETMOD", Value("KP")}},
                             {{"RRENDSZAM", Value(2)}, {"RVEVOKOD", Value(5)}, {"RFIZETOKOD", Value(5)}, {"RFIZETMOD", Value("A")}}});
    rt::publics::set("SMsznytip", Value(0));
    rt::publics::set("SMGrafic", Value(false));
    rt::publics::set("SMPdf", Value(false));
    for (const char* name : {"ESZNYOM", "ESZ2NYOM"})
      rt::registerFunction(name, [this, name](rt::Args a) {
        record(name, a);
        // Only into a PDF job: a printer job would go to a printer.
        if (printPages && util::varValue("SMPdf").logicalOr(false)) printPage();
        return Value();
      });
    rt::registerFunction("LVOZOVE", [this](rt::Args) { return Value(vozove); });
    rt::registerFunction("BORITPR", [this](rt::Args a) { return envelopes.push_back(a[1].asInt()), Value(); });
    rt::registerFunction("MMG", [this](rt::Args a) { return messages.push_back(a[1].asInt()), Value(); });
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) { return boxes.push_back(a[3].stringOr("")), Value("I"); });
    setSaveDialog([this](const SaveDialogRequest& r) -> std::optional<std::string> {
      asked.push_back(r.name);
      return std::nullopt;
    });
  }
  void TearDown() override {
    setSaveDialog({});
    printState().pdfPresetFile.clear();
    printState().pdfPresetPdfBefore.reset();
    if (installFolder_) ::setenv("VAB_INSTALL_FOLDER", installFolder_->c_str(), 1);
    else ::unsetenv("VAB_INSTALL_FOLDER");
    SalesTest::TearDown();
  }

  void record(const char* name, rt::Args a) {
    table::WorkArea* w = table::workAreas().currentArea();
    LayoutRun r{name};
    r.order = w && w->alias() == "RENDFEJ" ? w->fieldGet("RRENDSZAM").asInt() : -1;
    r.argsAsAgreed = a[1].isNil() && a[2].isLogical() && !a[2].asLogical();
    r.graphic = graphicPrint();
    r.pdf = util::varValue("SMPdf").logicalOr(false);
    runs.push_back(r);
  }

  // One page through the print engine, ended as the layout runs end their jobs.
  static void printPage() {
    rt::PrivateScope scope;
    scope.declare("oPrint");
    RPRINTINIT(Value(false));
    RPAGEINIT(Value(1));
    R_SAY(1, 1, Value("Előszámla"));
    RPAGECLOSE();
    RPREVIEW(Value(true));
    RPRINTCLOSE();
  }

  // Order 3's copy, named as the e-mail looks for it.
  std::string copyFile() {
    EXPECT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
    table::WorkArea* w = table::workAreas().currentArea();
    EXPECT_TRUE(w->seek(Value(3), false));
    return proforma::pdfPath(w->fieldGet("RRENDSZAM"), w->fieldGet("RFIZETOKOD"));
  }

  std::vector<LayoutRun> runs;
  std::vector<long long> envelopes, messages;
  std::vector<std::string> boxes, asked;
  bool vozove = false;
  bool printPages = false;

 private:
  std::optional<std::string> installFolder_;
};

TEST_F(ProformaTest, TheSettingChoosesTheLayout) {
  struct Case {
    std::optional<Value> setting;  // none: the setting does not exist
    const char* layout;
  };
  for (const Case& c : {Case{Value(1), "ESZ2NYOM"}, Case{Value(0), "ESZNYOM"}, Case{Value(2), "ESZNYOM"},
                        Case{std::nullopt, "ESZNYOM"}, Case{Value("1"), "ESZNYOM"}}) {
    runs.clear();
    if (c.setting) rt::publics::set("SMsznytip", *c.setting);
    else rt::publics::release("SMsznytip");
    proforma::ESZAMLANY(Value(1));
    EXPECT_EQ(runs, (std::vector<LayoutRun>{{c.layout, 1, true, false, false}})) << c.layout;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(ProformaTest, TransferOrdersGetALayoutTwoCopyInTheirPdfFile) {
  vozove = true;
  printPages = true;
  const std::string file = copyFile();
  ASSERT_TRUE(file.ends_with("_57.pdf")) << file;
  EXPECT_EQ(fs::path(file).parent_path(), data_ / "ESZLAPDF");
  EXPECT_FALSE(fs::exists(fs::path(file).parent_path()));  // made when needed

  // Layout 1 and text printing: the print as it is set, then the copy in layout 2 into PDF.
  proforma::ESZAMLANY(Value(3));
  EXPECT_EQ(runs, (std::vector<LayoutRun>{{"ESZNYOM", 3, true, false, false}, {"ESZ2NYOM", 3, true, true, true}}));
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_TRUE(asked.empty()) << "the copy asked for a file name";
  // Settings back, nothing of the copy left in the task, the order table where it was.
  EXPECT_TRUE(isFalse(rt::publics::get("SMGrafic")));
  EXPECT_TRUE(isFalse(util::varValue("SMPdf")));
  EXPECT_TRUE(printState().pdfPresetFile.empty());
  EXPECT_FALSE(printState().pdfPresetPdfBefore.has_value());
  table::WorkArea* w = table::workAreas().currentArea();
  EXPECT_EQ(w->alias(), "RENDFEJ");
  EXPECT_EQ(w->fieldGet("RRENDSZAM").asInt(), 3);

  // The next, ordinary PDF job of the task asks for its name again.
  rt::publics::set("SMGrafic", Value(true));
  rt::publics::set("SMPdf", Value(true));
  printPage();
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ProformaTest, NoCopyUnlessSwitchTransferAndPdfSzlaAllAgree) {
  std::vector<std::string> pdfSzla;
  bool answer = true;
  const auto standPdfSzla = [&] {
    rt::registerFunction("PDFSZLA", [&](rt::Args a) {
      pdfSzla.push_back(a[1].isLogical() ? (a[1].asLogical() ? ".T." : ".F.") : "none");
      if (a[1].isLogical() && a[1].asLogical()) {
        EXPECT_TRUE(graphicPrint());  // on for the copy's print
        EXPECT_TRUE(isFalse(rt::publics::get("SMGrafic")));  // in this task alone
        return Value(answer);
      }
      return Value(true);
    });
  };
  struct Case {
    bool vozove;
    long long order;
    bool answer;
    std::vector<std::string> pdfSzla;
    std::vector<std::string> layouts;
  };
  const std::vector<Case> cases{
      {false, 3, true, {}, {"ESZNYOM"}},                          // another installation
      {true, 1, true, {}, {"ESZNYOM"}},                           // cash, not transfer
      {true, 2, true, {}, {"ESZNYOM"}},                           // "A" is not "AT"
      {true, 3, false, {".T.", ".F."}, {"ESZNYOM"}},              // refused: still ended
      {true, 3, true, {".T.", ".F."}, {"ESZNYOM", "ESZ2NYOM"}},  // the copy
  };
  for (const Case& c : cases) {
    standPdfSzla();
    runs.clear();
    pdfSzla.clear();
    vozove = c.vozove;
    answer = c.answer;
    proforma::ESZAMLANY(Value(c.order));
    std::vector<std::string> layouts;
    for (const LayoutRun& r : runs) layouts.push_back(r.name);
    const std::string what = std::to_string(c.order) + (c.vozove ? " on" : " off") + (c.answer ? "" : " refused");
    EXPECT_EQ(pdfSzla, c.pdfSzla) << what;
    EXPECT_EQ(layouts, c.layouts) << what;
    EXPECT_TRUE(isFalse(rt::publics::get("SMGrafic"))) << what;
    EXPECT_TRUE(isFalse(util::varValue("SMPdf"))) << what;
  }
  // Without any PdfSzla the print stands alone.
  rt::unregisterFunction("PDFSZLA");
  runs.clear();
  proforma::ESZAMLANY(Value(3));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].name, "ESZNYOM");
}

TEST_F(ProformaTest, MissingOrderSaysSoAndTheCallersOrderComesBack) {
  const Value rendfej = rt::publics::get("rendfej");
  ASSERT_TRUE(DBSELECT(rendfej, Value(false), Value(2)));
  proforma::ESZAMLANY(Value(99));
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(messages, std::vector<long long>{2});  // no data
  table::WorkArea* w = table::workAreas().currentArea();
  EXPECT_EQ(w->alias(), "RENDFEJ");
  EXPECT_EQ(w->order(), 2);

  // A printed order too: the caller's order again (here the partner table's second order).
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(2)));
  proforma::ESZAMLANY(Value(2));
  EXPECT_EQ(runs.size(), 1u);
  w = table::workAreas().currentArea();
  EXPECT_EQ(w->alias(), "RENDFEJ");
  EXPECT_EQ(w->order(), 2);
  EXPECT_EQ(w->fieldGet("RRENDSZAM").asInt(), 2);

  // No work area in use at the call: the order table keeps its first order.
  table::workAreas().select(table::workAreas().freeArea());
  proforma::ESZAMLANY(Value(1));
  w = table::workAreas().currentArea();
  EXPECT_EQ(w->alias(), "RENDFEJ");
  EXPECT_EQ(w->order(), 1);
}

TEST_F(ProformaTest, TheListShowsTheOrdersPrintsOnEnterAndEnvelopesThePayer) {
  struct Seen {
    long long firstOrder = 0;
    int order = 0;
    std::vector<std::string> window, columns;
    std::string title, help;
    Value flag9;
    std::vector<bool> edits;
    bool f5 = false;
    int orderAfterEnter = 0;
    long long rowAfterEnter = 0;
  };
  std::vector<Seen> seen;
  rt::registerFunction("KODBROWSE", [&](rt::Args a) {
    Seen s;
    table::WorkArea* w = table::workAreas().currentArea();
    s.firstOrder = w->fieldGet("RRENDSZAM").asInt();
    s.order = w->order();
    for (const Value& v : a[2].asArray()->items) s.window.push_back(v.isNil() ? std::string("NIL") : std::string(rt::alltrim(DATATOSTR(v))));
    for (const Value& c : a[4].asArray()->items) {
      if (c.isNumeric()) {
        s.columns.push_back(std::to_string(c.asInt()));
        continue;
      }
      const rt::Array& l = *c.asArray();
      s.columns.push_back(TableDesc(l.at(1)).alias() + ":" + std::to_string(l.at(2).asInt()) + ":" + std::to_string(l.at(3).asInt()));
    }
    s.title = a[3].asArray()->at(1).stringOr("");
    s.help = a[3].asArray()->at(2).stringOr("");
    s.flag9 = a[9];
    for (const Value& e : a[14].asArray()->items) s.edits.push_back(e.logicalOr(true));
    // The clerk on order 3: F5, then a sort by customer and Enter.
    const Value f5 = rt::callFunction("SETKEY_R", {Value(F5)});
    s.f5 = f5.isBlock();
    EXPECT_TRUE(w->seek(Value(3), false));
    if (f5.isBlock()) f5.asBlock()->call(rt::Args());
    w->setOrder(2);
    if (a[12].isBlock()) a[12].asBlock()->call(rt::Args());
    w = table::workAreas().currentArea();
    s.orderAfterEnter = w->order();
    s.rowAfterEnter = w->fieldGet("RRENDSZAM").asInt();
    seen.push_back(s);
    return Value::array();
  });
  // A key the caller had on F7 is free after the list as well.
  rt::callFunction("SETKEY_R", {Value(F7), Value(rt::CodeBlock::fromFunction([](rt::Args) { return Value(); }, "{||NIL}"))});

  proforma::ESZAMLANY();
  ASSERT_EQ(seen.size(), 1u);
  const Seen& s = seen[0];
  EXPECT_EQ(s.firstOrder, 1);
  EXPECT_EQ(s.order, 1);
  EXPECT_EQ(s.window, (std::vector<std::string>{"0", "2", "24", "77", "NIL", "I", "3", "1"}));
  EXPECT_EQ(s.columns, (std::vector<std::string>{"2", "1", "PARTNER:6:3", "3", "8", "9", "4", "5", "10", "SZALLMOD:11:2", "14"}));
  EXPECT_EQ(s.title, "Rendelésfej");
  EXPECT_EQ(s.help, "Kilép:Esc,Enter:Előszámla nyomtatás,F5:Boríték");
  EXPECT_TRUE(isFalse(s.flag9));
  EXPECT_EQ(s.edits, std::vector<bool>(11, false));
  EXPECT_TRUE(s.f5);
  EXPECT_EQ(envelopes, std::vector<long long>{57});  // the payer, not the customer (5)
  EXPECT_EQ(runs, (std::vector<LayoutRun>{{"ESZNYOM", 3, true, false, false}}));
  EXPECT_EQ(s.orderAfterEnter, 2);  // the clerk's sort order stays
  EXPECT_EQ(s.rowAfterEnter, 3);
  for (int k : {F5, F7}) EXPECT_FALSE(rt::callFunction("SETKEY_R", {Value(k)}).isBlock()) << k;
}

TEST_F(ProformaTest, PdfSzlaPresetsTheOrdersFileForThisTaskOnly) {
  const std::string file = copyFile();  // leaves the order table on order 3
  {
    rt::PrivateScope scope;
    scope.declare("SMPdf", Value(false));
    EXPECT_TRUE(proforma::PdfSzla(true));
    EXPECT_EQ(printState().pdfPresetFile, file);
    EXPECT_TRUE(fs::is_directory(fs::path(file).parent_path()));
    EXPECT_TRUE(isTrue(util::varValue("SMPdf")));
    {
      // Another window printing meanwhile keeps its own setting and names its own files.
      rt::Task other("other");
      rt::TaskScope in(other);
      EXPECT_TRUE(printState().pdfPresetFile.empty());
      EXPECT_TRUE(isFalse(util::varValue("SMPdf")));
    }
    EXPECT_TRUE(proforma::PdfSzla(false));
    EXPECT_TRUE(printState().pdfPresetFile.empty());
    EXPECT_TRUE(isFalse(util::varValue("SMPdf")));
  }
  // By name a logical switches the copy; without one it is still the invoices' PDF switch.
  EXPECT_TRUE(isTrue(rt::callFunction("PDFSZLA", {Value(true)})));
  EXPECT_EQ(printState().pdfPresetFile, file);
  EXPECT_TRUE(isTrue(rt::publics::get("SMPdf")));
  EXPECT_TRUE(isTrue(rt::callFunction("PDFSZLA", {Value(false)})));
  EXPECT_TRUE(isFalse(rt::publics::get("SMPdf")));
  EXPECT_EQ(rt::callFunction("PDFSZLA", std::vector<Value>{}).logicalOr(true), sales::PDFSZLA());
  EXPECT_TRUE(printState().pdfPresetFile.empty());
}

TEST_F(ProformaTest, PdfSzlaRefusesWithoutAnOrderOrAFolder) {
  // No order table open.
  table::workAreas().closeAll();
  EXPECT_FALSE(proforma::PdfSzla(true));
  // A file where the folder should be: said, and nothing kept.
  const std::string file = copyFile();
  std::ofstream(fs::path(file).parent_path()) << "not a folder";
  EXPECT_FALSE(proforma::PdfSzla(true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("alkönyvtár létrehozási hiba"), std::string::npos) << boxes[0];
  EXPECT_TRUE(printState().pdfPresetFile.empty());
  EXPECT_FALSE(printState().pdfPresetPdfBefore.has_value());
  EXPECT_TRUE(isFalse(rt::publics::get("SMPdf")));
}

}  // namespace
}  // namespace vab::testing
