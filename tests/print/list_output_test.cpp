// The list output destination dialog and the name check.
#include <filesystem>
#include <fstream>

#include "db/access/access.h"
#include "platform/print/print_test_util.h"
#include "print/pdf/list_output.h"
#include "print_area_support.h"
#include "util/libraries.h"

namespace vab::test {
namespace {

using rt::Value;

// The dialog's fields as the stand-in reader fills them.
class ListOutputTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    pdfLibrary_ = libraryModuleFunctions("QPDF_XPP");
    fns_.push_back(std::make_unique<StandIn>("GETGEN", [this](rt::Args a) {
      blocks.push_back(a[8]);
      valids.push_back(a[7]);
      return Value(static_cast<int>(blocks.size()));
    }));
    // The help of the fields is the help subsystem's; here it is only collected and closed.
    fns_.push_back(std::make_unique<StandIn>("HELPCOLLECT", [](rt::Args) { return Value(); }));
    fns_.push_back(std::make_unique<StandIn>("SAYGEN", [this](rt::Args a) {
      says.push_back(a[6].stringOr(""));
      return Value();
    }));
    fns_.push_back(std::make_unique<StandIn>("READMODALR", [this](rt::Args) {
      ++reads;
      if (typed.empty()) return Value(27);
      auto [name, letter, key] = typed.front();
      typed.erase(typed.begin());
      shownName = rt::evalBlock(blocks[0]).stringOr("");
      Value n(name), l(letter);
      rt::evalBlock(blocks[0], std::span<Value>(&n, 1));
      rt::evalBlock(blocks[1], std::span<Value>(&l, 1));
      if (!rt::evalBlock(valids[1]).logicalOr(false)) refusedLetters.push_back(letter);
      return Value(key);
    }));
    fns_.push_back(std::make_unique<StandIn>("RMESSAGEBOX", [this](rt::Args a) {
      messages.push_back(a[3].stringOr(""));
      return Value(answer);
    }));
  }
  void TearDown() override {
    fns_.clear();
    if (!pdfLibrary_.empty()) registerLibraryModule("QPDF_XPP", pdfLibrary_);  // a case took it away
    PrintTest::TearDown();
  }
  // NYOMFILE with four or five arguments; PDF available unless told.
  struct Result {
    Value ret, name, dest, text, delimited;
  };
  Result run(bool withT, bool pdf = true) {
    if (!pdf) {  // the PDF library cannot be loaded
      if (pdfLibrary_.empty()) pdfLibrary_ = libraryModuleFunctions("QPDF_XPP");
      unregisterLibraryModule("QPDF_XPP");
    }
    blocks.clear();
    valids.clear();
    std::vector<Value> args{Value("x"), Value("Q"), Value(), Value(pdf ? 1 : 0)};
    if (withT) args.push_back(Value());
    Value r = NYOMFILE(rt::Args(std::span<Value>(args)));
    return {r, args[0], args[1], args[2], withT ? args[4] : Value()};
  }
  void writeFile(const std::string& name, const std::string& content) { std::ofstream(file(name)) << content; }

  std::vector<Value> blocks, valids;
  std::vector<std::string> says, refusedLetters;
  std::vector<std::tuple<std::string, std::string, int>> typed;  // name, letter, key
  std::string shownName, answer = "N";
  int reads = 0;

 private:
  std::vector<std::unique_ptr<StandIn>> fns_;
  std::map<std::string, rt::NativeFn> pdfLibrary_;
};

TEST_F(ListOutputTest, RememberedNameOffered) {
  for (auto [content, offered] : {std::pair{"LISTA.XLS", "LISTA   "}, std::pair{"NAGYONHOSSZU", "NAGYONHO"}}) {
    writeFile("PRTARGET.TXT", content);
    typed = {{"ARU", "D", 3}};
    Result r = run(false);
    EXPECT_EQ(shownName, offered);
    EXPECT_EQ(r.name.stringOr(""), "ARU");
    EXPECT_EQ(r.dest.stringOr(""), "D");
    EXPECT_FALSE(r.text.logicalOr(true));
    EXPECT_TRUE(r.ret.logicalOr(false));
    EXPECT_EQ(print::test::readFile(file("PRTARGET.TXT")), "ARU");
  }
}

TEST_F(ListOutputTest, LettersOfEachLanguage) {
  struct Case {
    int lang;
    std::string typed, want;
    bool ret;
  };
  for (const Case& c : {Case{2, "R", "N", false}, Case{2, "V", "F", true}, Case{3, "F", "P", true},
                        Case{3, "E", "F", true}, Case{3, "P", "N", false}, Case{1, "X", "X", true}}) {
    rt::publics::set("R_Nyelv", Value(c.lang));
    typed = {{"LIST", c.typed, 3}};
    Result r = run(false);
    EXPECT_EQ(r.dest.stringOr(""), c.want) << c.lang << c.typed;
    EXPECT_EQ(r.ret.logicalOr(!c.ret), c.ret) << c.lang << c.typed;
    // N and F keep the eight-character name.
    if (c.want == "N" || c.want == "F") {
      EXPECT_EQ(r.name.stringOr(""), "LIST    ");
    }
  }
  rt::publics::set("R_Nyelv", Value(3));
  run(true);
  EXPECT_EQ(says.back(), "Print/Elaborate/DBF/X:Excel/pdF/Txt (P/E/D/X/F/T)");
  rt::publics::set("R_Nyelv", Value(1));
  run(false);
  EXPECT_EQ(says.back(), "Nyomtatja/Feldolgozza/DBF-be/Excel-be/PDF-be (N/F/D/X)");
}

TEST_F(ListOutputTest, EscAndRefusals) {
  writeFile("PRTARGET.TXT", "OLD");
  typed = {};
  Result r = run(true);
  EXPECT_EQ(r.dest.stringOr(""), " ");
  EXPECT_TRUE(r.ret.logicalOr(false));
  EXPECT_EQ(print::test::readFile(file("PRTARGET.TXT")), "OLD");

  // T is no letter with four arguments; P none without the PDF library.
  typed = {{"A", "T", 3}, {"A", "P", 3}, {"A", "N", 3}};
  r = run(false, false);
  EXPECT_EQ(refusedLetters, (std::vector<std::string>{"T", "P"}));
  EXPECT_EQ(r.dest.stringOr(""), "N");
  EXPECT_EQ(reads, 4);
  // With five: T, trimmed, the delimited flag set.
  typed = {{"TAB", "T", 3}};
  r = run(true);
  EXPECT_EQ(r.name.stringOr(""), "TAB");
  EXPECT_TRUE(r.delimited.logicalOr(false));
}

TEST_F(ListOutputTest, OverwriteAndSystemTables) {
  writeFile("LISTA.PRN", "old");
  messages.clear();
  answer = "N";
  typed = {{"LISTA", "N", 3}, {"LISTA2", "N", 3}};
  run(false);
  EXPECT_EQ(messages, std::vector<std::string>{"Létező adatállomány !|Felülírja ?"});
  EXPECT_TRUE(std::filesystem::exists(file("LISTA.PRN")));
  answer = "I";
  EXPECT_TRUE(JOFILENEV("LISTA", "F", 1));
  EXPECT_FALSE(std::filesystem::exists(file("LISTA.PRN")));

  // A system table's name is refused before any overwrite question; the name is only looked up.
  writeFile("PARTNER.DBF", "x");
  rt::publics::set("PARTNER", makeDescriptor(TableHead{"PARTNER", "Partnerek", false, {}}));
  messages.clear();
  EXPECT_FALSE(JOFILENEV("partner", "D", 1));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("PARTNER"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(file("PARTNER.DBF")));
  writeFile("x.dbf", "x");
  EXPECT_FALSE(RENDSZERFILE("FERASE(\"x\")", 1));
  EXPECT_TRUE(std::filesystem::exists(file("x.dbf")));
}

}  // namespace
}  // namespace vab::test
