// Document folders: made where they may lie, a partner's own folder under "Partnerek", and the
// run that prints every document once more as PDF.
#include "sales/helpers/document_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "helpers_fixture.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"

namespace vab::sales::document_folders_test {

namespace fs = std::filesystem;
using rt::Value;

// A stand-in in place of a registered function for one test, the real one back after.
class Swap {
 public:
  Swap(const char* name, rt::NativeFn fn) : name_(name) {
    if (const rt::FunctionInfo* f = rt::findFunction(name)) saved_ = *f;
    rt::registerFunction(name, std::move(fn));
  }
  ~Swap() {
    if (saved_) rt::registerFunction(*saved_);
    else rt::unregisterFunction(name_);
  }
  Swap(const Swap&) = delete;
  Swap& operator=(const Swap&) = delete;

 private:
  std::string name_;
  std::optional<rt::FunctionInfo> saved_;
};

class DocumentFolders : public vab::testing::HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back(a[2].stringOr("") + ": " + a[3].stringOr(""));
      return Value();
    });
  }
  void TearDown() override {
    rt::unregisterFunction("RMESSAGEBOX");
    rt::clearDriveRoots();
    HelpersTest::TearDown();
  }
  std::vector<std::string> boxes;
};

TEST_F(DocumentFolders, FoldersAreMadeOnlyInsideTheData) {
  fs::create_directory(root_ + "/PDF");
  const std::string outside = fs::path(root_).parent_path().string() + "/vab_outside_" + fs::path(root_).filename().string();
  struct Case {
    std::string path;
    bool ok;
    bool made;
  } cases[] = {
      {"PDF", true, false},                         // there already: no message
      {"Szamlak", true, true},                      // made in the data directory
      {root_ + "/Rendelesek", true, true},          // a full path inside it
      {"Nincs\\Ilyen", false, false},               // a missing parent is not made
      {outside, false, false},                      // a setting pointing elsewhere
      {"..\\" + fs::path(outside).filename().string(), false, false},
  };
  for (const Case& c : cases) {
    boxes.clear();
    EXPECT_EQ(DIRCREATE(c.path), c.ok) << c.path;
    if (c.ok) EXPECT_TRUE(boxes.empty()) << c.path;
    else EXPECT_EQ(boxes, std::vector<std::string>{"Hiba !: " + c.path + " alkönyvtár létrehozási hiba !"}) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(root_ + "/Szamlak"));
  EXPECT_TRUE(fs::is_directory(root_ + "/Rendelesek"));
  EXPECT_FALSE(fs::exists(outside));
}

TEST_F(DocumentFolders, PartnerFolderUnderTheDriveRoot) {
  // The data directory F:\ADAT on a drive whose root holds "Partnerek".
  fs::create_directories(root_ + "/ADAT");
  rt::setDriveRoot('F', root_);
  rt::setTaskDataDir(root_ + "/ADAT");
  std::vector<table::FieldDef> f;
  for (int i = 1; i <= 25; ++i) f.push_back({"F" + std::to_string(i), i == 1 ? 'N' : 'C', i == 1 ? 6 : 30, 0});
  auto row = [](int code, const char* name, const char* extra) {
    std::vector<Value> r(25);
    r[0] = Value(code);
    r[2] = Value(name);
    r[24] = Value(extra);
    return r;
  };
  table::createTable(root_ + "/ADAT/PARTNER.DBF", f);
  const Value desc = makeDescriptor({"PARTNER", "PARTNER", false, {}}, {}, {}, {vab::testing::ix("PARTNER1", "F1")});
  rt::publics::set("partner", desc);
  append(desc, {row(1, "Kis-Béla Kft.", "Szeged, 2/a"), row(2, "../../etc", ""), row(3, " .-/ ", "")});

  EXPECT_EQ(KAKUPARTDIR(Value(1)), "");  // no "Partnerek" yet: it is not made here
  EXPECT_EQ(boxes.size(), 1u);
  fs::create_directory(root_ + "/Partnerek");
  boxes.clear();
  const std::string dir = KAKUPARTDIR(Value(1));
  EXPECT_EQ(dir, root_ + "/Partnerek/KisBélaKftSzeged2a");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(KAKUPARTDIR(Value(1)), dir);  // there already
  EXPECT_EQ(KAKUPARTDIR(Value(2)), root_ + "/Partnerek/etc");  // separators and dots are dropped
  EXPECT_EQ(KAKUPARTDIR(Value(3)), "");  // nothing kept: no folder of its own
  EXPECT_EQ(KAKUPARTDIR(Value(9)), "");  // unknown partner
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(rt::taskDataDir(), root_ + "/ADAT");
}

TEST_F(DocumentFolders, PdfRunPrintsEveryLivingDocumentOnceWithPdfOnForItsOwnPrints) {
  rt::publics::set("SMPdf", Value(false));
  const std::vector<table::FieldDef> head{{"SZAM", 'C', 10, 0}, {"TELJ", 'D', 8, 0}, {"SZDAT", 'D', 8, 0}};
  const Value d = date(2025, 3, 1), none;
  makeTable("SZLAFEJ", "szlafej", head, {"SZAM"},
            {{Value("S3"), d, d},        // printed as an invoice
             {Value("S1"), d, none},     // no invoice date: on the delivery-note path
             {Value("S2"), none, d},     // no performance date: skipped
             {Value("S4"), d, d}});      // deleted below: skipped
  ASSERT_TRUE(DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1)));
  table::WorkArea* w = table::workAreas().currentArea();
  w->goTo(4);
  ASSERT_TRUE(w->rlock());
  w->deleteRecord();
  w->unlockAll();
  table::workAreas().close(w->number());
  const std::vector<table::FieldDef> order{{"RSZ", 'N', 6, 0}, {"RSZAM", 'C', 10, 0}};
  makeTable("RENDFEJ", "rendfej", order, {"RSZ"}, {{Value(1), Value("R1")}, {Value(2), Value("")}});
  makeTable("RENDFEJA", "rendfeja", order, {"RSZ"}, {{Value(1), Value("A1")}});

  std::vector<std::string> printed, progress;
  auto pdfOn = [] {
    Value v;
    return rt::findVar("SMPdf", v) && v.logicalOr(false) ? "pdf" : "printer";
  };
  Swap invoice("SZAMLANYOM", [&](rt::Args a) {
    // The print routine moves about the table; the run goes on from where it was.
    DBSELECT(rt::publics::get("szlafej"), Value(false), Value(1));
    table::workAreas().currentArea()->goBottom();
    printed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + (a[3].logicalOr(false) ? " note " : " invoice ") + pdfOn());
    return Value();
  });
  Swap orders("LEVELP", [&](rt::Args a) {
    printed.push_back(std::string(rt::rtrim(a[1].stringOr(""))) + (a[2].logicalOr(false) ? " offer " : " order ") + pdfOn());
    return Value();
  });
  Swap bar("MOZIZ", [&](rt::Args a) {
    if (a[1].isString()) progress.push_back(a[1].asString() + (a[2].isString() ? " " + a[2].asString() : ""));
    return Value(true);
  });
  KAKUPDF();
  EXPECT_EQ(printed, (std::vector<std::string>{"S1 note pdf", "S3 invoice pdf", "R1 order pdf", "A1 offer pdf"}));
  EXPECT_EQ(progress, (std::vector<std::string>{"E Számla pdf-ek készítése", "U", "E Rendelés pdf-ek készítése", "U",
                                                "E Ajánlat pdf-ek készítése", "U"}));
  EXPECT_FALSE(rt::publics::get("SMPdf").logicalOr(true));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(DocumentFolders, PdfRunSaysOnceWhatThisEditionCannotPrint) {
  makeTable("SZLAFEJ", "szlafej", {{"SZAM", 'C', 10, 0}, {"TELJ", 'D', 8, 0}, {"SZDAT", 'D', 8, 0}}, {"SZAM"},
            {{Value("S1"), date(2025, 3, 1), date(2025, 3, 1)}});
  makeTable("RENDFEJ", "rendfej", {{"RSZ", 'N', 6, 0}, {"RSZAM", 'C', 10, 0}}, {"RSZ"}, {{Value(1), Value("R1")}, {Value(2), Value("R2")}});
  makeTable("RENDFEJA", "rendfeja", {{"RSZ", 'N', 6, 0}, {"RSZAM", 'C', 10, 0}}, {"RSZ"}, {});
  int invoices = 0;
  Swap invoice("SZAMLANYOM", [&](rt::Args) { ++invoices; return Value(); });
  Swap bar("MOZIZ", [](rt::Args) { return Value(true); });
  rt::unregisterFunction("LEVELP");  // an edition without the order letter
  KAKUPDF();
  EXPECT_EQ(invoices, 1);
  ASSERT_EQ(boxes.size(), 2u);  // orders and offers, once each
  EXPECT_NE(boxes[0].find("nem érhető el"), std::string::npos);
}

}  // namespace vab::sales::document_folders_test
