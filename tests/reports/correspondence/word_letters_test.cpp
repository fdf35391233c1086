// Word circular letters over .docx and .odt templates on a data directory of three partners: the
// substitutions paragraph by paragraph, the template never changed, one file per partner, refused
// and damaged packages, and printing through stand-ins of soffice and lp in the program folder
// that record their argument vectors.
#include "reports/correspondence/word_letters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include <QFileDialog>
#include <QLineEdit>

#include "master/master_fixture.h"
#include "master/partners/partner_browse.h"
#include "platform/gui/controls.h"
#include "platform/gui/testdriver.h"
#include "platform/office/word_template.h"
#include "platform/os/process_runner.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "reports/correspondence/office_packages.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

struct Box {
  std::string title, text;
};

class WordLetters : public MasterTest {
 protected:
  void SetUp() override {
    makeDataDir("wordlet");
    openDataDir();
    appendRecord("partner", std::vector<std::pair<std::string, Value>>{
                                {"PSZAM", Value(1)}, {"PNEV", Value("Fa Bt.")}, {"PADO", Value("12345678-2-42")}});
    appendRecord("partner", std::vector<std::pair<std::string, Value>>{{"PSZAM", Value(2)}, {"PNEV", Value("Kő Kft.")}});
    appendRecord("partner", std::vector<std::pair<std::string, Value>>{
                                {"PSZAM", Value(3)}, {"PNEV", Value("Nagy Építő és Szerelő Ipari Szolgáltató Kft. Bp")}});
    rt::registerFunction("RMESSAGEBOX", [this](rt::Args a) {
      boxes.push_back({a[2].stringOr(""), a[3].stringOr("")});
      for (const auto& [start, answer] : answers)
        if (a[3].stringOr("").starts_with(start)) return Value(answer);
      return Value("");
    });
    rt::registerFunction("CIMGEN", [](rt::Args) {
      return Value::array({Value("Budapest"), Value("1111"), Value("Fő utca 1."), Value(""), Value("")});
    });
    programs_ = dir_ / "prog";
    fs::create_directories(programs_);
    log_ = (dir_ / "argv.log").string();
    os::detail::setProgramFolder(programs_.string());
    ASSERT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(1)));
  }
  void TearDown() override {
    os::detail::setProgramFolder("");
    closeDataDir();
  }

  // Stand-ins that write each argument vector to the log, one element a line, "--" after it;
  // soffice leaves the PDF where --outdir says.
  void installOffice(bool withSoffice = true) {
    auto script = [&](const char* name, const std::string& extra) {
      const std::string path = (programs_ / name).string();
      std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' " << name << " \"$@\" >> '" << log_ << "'\necho == >> '" << log_ << "'\n" << extra;
      ::chmod(path.c_str(), 0755);
    };
    if (withSoffice)
      script("soffice",
             "out=''; prev=''; for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; last=\"$a\"; done\n"
             "b=$(basename \"$last\"); echo pdf > \"$out/${b%.*}.pdf\"; cp \"$last\" '" + (dir_ / "printed-").string() + "'\"$b\"\n");
    script("lp", "");
  }

  std::vector<std::vector<std::string>> calls() {
    std::vector<std::vector<std::string>> out(1);
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      if (line == "==") out.emplace_back();
      else out.back().push_back(line);
    }
    out.pop_back();
    return out;
  }

  std::string path(const std::string& name) const { return (data_ / name).string(); }

  void go(uint32_t rec) { table::workAreas().currentArea()->goTo(rec); }

  // WKORLEVEL(work area, @template, @reuse, @all, new name) as a caller passes it.
  void letter(Value area, Value& templ, Value& reuse, Value& all, const std::string& newName, size_t count = 5) {
    Value argv[5] = {area, templ, reuse, all, newName.empty() ? Value() : Value(newName)};
    reports::WKORLEVEL(rt::Args(std::span<Value>(argv, count)));
    templ = argv[1];
    reuse = argv[2];
    all = argv[3];
  }

  std::vector<std::string> paragraphs(const std::string& file) {
    std::vector<std::string> out;
    EXPECT_EQ(office::readTemplateParagraphs(file, out), "") << file;
    return out;
  }

  size_t titled(const std::string& title) const {
    size_t n = 0;
    for (const Box& b : boxes) n += b.title == title;
    return n;
  }

  std::vector<Box> boxes;
  std::map<std::string, std::string> answers{{"A keletkezett dokumentumot", "M"}};
  fs::path programs_;
  std::string log_;
};

const std::vector<Runs> kLetter = {
    {"Tisztelt ", "@cCeg", "Nev@", " (@cAdoszam@) !"},
    {"Nincs benne jel, marad."},
    {"Hibás @cCegNev@ és @ jel"},
    {"Cím: @aCegCim[2]@ @aCegCim[1]@, @aCegCim[3]@"},
    {"  két  blank  @cCegNevF@vége  "},
};

TEST_F(WordLetters, BothFormatsAreFilledParagraphByParagraphAndTheTemplateStays) {
  for (const char* ext : {".docx", ".ODT"}) {
    SCOPED_TRACE(ext);
    boxes.clear();
    const std::string templ = path(std::string("minta") + ext), target = path(std::string("kesz") + ext);
    if (std::string(ext) == ".docx") writeDocx(templ, kLetter);
    else writeOdt(templ, kLetter);
    const std::string before = fileBytes(templ);
    go(1);
    Value t(templ), reuse(true), all;
    letter(Value(), t, reuse, all, target);
    EXPECT_EQ(paragraphs(target), (std::vector<std::string>{"Tisztelt Fa Bt. (Adószám : 12345678-2-42) !", "Nincs benne jel, marad.", "",
                                                            "Cím: 1111 Budapest, Fő utca 1.", "  két  blank  vége"}));
    EXPECT_EQ(fileBytes(templ), before);
    ASSERT_EQ(titled("Hibás sor !"), 1u);
    for (const Box& b : boxes) {
      if (b.title == "Hibás sor !") {
        EXPECT_EQ(b.text, "Hibás @cCegNev@ és @ jel|A helyettesítés jelek páratlanok !");
      }
    }
    if (std::string(ext) == ".ODT") {
      EXPECT_EQ(firstEntry(target), "mimetype");
    }
  }
}

TEST_F(WordLetters, ATemplateWithoutMarksIsWrittenUnchangedAndTheTaxLineNeedsANumber) {
  const std::string templ = path("sima.docx");
  writeDocx(templ, {{"Kedves Partnerünk!"}, {"Üdvözlettel"}});
  go(2);
  Value t(templ), reuse(true), all;
  letter(Value(), t, reuse, all, path("sima_ki.docx"));
  EXPECT_EQ(fileBytes(path("sima_ki.docx")), fileBytes(templ));
  // The template's own name as the new document's: refused, the template stays.
  writeDocx(templ, {{"@cCegNev@"}});
  const std::string before = fileBytes(templ);
  boxes.clear();
  letter(Value(), t, reuse, all, templ);
  EXPECT_EQ(fileBytes(templ), before);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("sima.docx"), std::string::npos) << boxes[0].text;
  // A partner without a tax number: no "Adószám : " alone; a name of more than 40 characters split.
  writeDocx(templ, {{"[@cAdoszam@]"}, {"@cCegNev@|@cCegNevF@"}});
  go(2);
  letter(Value(), t, reuse, all, path("ado.docx"));
  EXPECT_EQ(paragraphs(path("ado.docx"))[0], "[]");
  go(3);
  letter(Value(), t, reuse, all, path("hosszu.docx"));
  EXPECT_EQ(paragraphs(path("hosszu.docx"))[1], "Nagy Építő és Szerelő Ipari Szolgáltató|Kft. Bp");
}

// Expressions from a template run restricted: what writes, deletes, runs or compiles is refused
// and reported, nothing of it happens, and the paragraph goes on.
TEST_F(WordLetters, RefusedAndFailingExpressionsAreReportedAndTheParagraphGoesOn) {
  std::ofstream(path("keep.txt")) << "x";
  rt::PrivateScope scope;
  scope.declare("cCegNev", Value("A@B"));
  scope.declare("cX", Value("FERASE('keep.txt')"));
  const char* hostile[] = {"RUNCMD('touch " "owned')", "FERASE('keep.txt')", "MEMOWRIT('new.txt','x')", "cCegNev := 'y'",
                           "&cX", "TYPE('FERASE(\"keep.txt\")')", "", "1+1", "nincsilyen", "REPLICATE('x',2^30)"};
  for (const char* expr : hostile) {
    SCOPED_TRACE(expr);
    boxes.clear();
    std::string last = "előző";
    const std::string line = std::string("elő @") + expr + "@ utó";
    EXPECT_EQ(reports::SZOVEGCSERE(line, last), "elő  utó");
    EXPECT_EQ(last, "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Helyettesítési hiba !");
    EXPECT_TRUE(boxes[0].text.starts_with(line + "|")) << boxes[0].text;
    EXPECT_TRUE(boxes[0].text.ends_with("|A helyettesítés kifejezése hibás ! Javítsa !")) << boxes[0].text;
  }
  EXPECT_TRUE(fs::exists(path("keep.txt")));
  EXPECT_FALSE(fs::exists(path("new.txt")));
  EXPECT_FALSE(fs::exists(path("owned")));
  Value v;
  ASSERT_TRUE(rt::findVar("cCegNev", v));
  EXPECT_EQ(v.stringOr(""), "A@B");
  // A value holding the mark is not substituted again.
  boxes.clear();
  std::string last;
  EXPECT_EQ(reports::SZOVEGCSERE("x @cCegNev@ y @UPPER('b')@", last), "x A@B y B");
  EXPECT_EQ(last, "B");
  EXPECT_TRUE(boxes.empty());
}

// Outside packages are values: a binary or damaged one, one whose part unpacks past the limit or
// that carries a document type, is named, and nothing is filled, printed or written.
TEST_F(WordLetters, RefusedAndDamagedPackagesAreNamedAndNothingIsWritten) {
  installOffice();
  writeDocx(path("jo.docx"), kLetter);
  const std::string good = fileBytes(path("jo.docx"));
  std::string doctype = docxDocument({{"@cCegNev@"}});
  doctype.insert(doctype.find("<w:document"), "<!DOCTYPE w:document [<!ENTITY e \"ee\">]>");
  writeZip(path("dtd.docx"), {{"word/document.xml", doctype}});
  writeZip(path("ures.odt"), {{"mimetype", "application/vnd.oasis.opendocument.text"}});
  std::ofstream(path("regi.DOC"), std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\0');
  std::ofstream(path("bin.docx"), std::ios::binary) << std::string("\x7f" "ELF\x02\x01", 6) << std::string(300, 'x');
  std::ofstream(path("csonka.docx"), std::ios::binary) << good.substr(0, good.size() / 2);
  std::ofstream(path("level.txt"), std::ios::binary) << "@cCegNev@";
  struct Case {
    const char* file;
    const char* says;
  } cases[] = {{"regi.DOC", "bináris Word (.DOC)"}, {"csonka.docx", "sérült"},      {"bin.docx", "nem dokumentum csomag"},
               {"ures.odt", "nincs content.xml"},  {"dtd.docx", "dokumentumtípust"}, {"level.txt", "nem .docx vagy .odt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    boxes.clear();
    go(1);
    Value t(path(c.file)), reuse(true), all(true);
    letter(Value(table::workAreas().current()), t, reuse, all, path("ki.docx"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(c.file), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(c.says), std::string::npos) << boxes[0].text;
    for (const char* made : {"ki.docx", "ki1.docx", "ki2.docx", "ki3.docx"}) EXPECT_FALSE(fs::exists(path(made))) << made;
  }
  EXPECT_TRUE(calls().empty());
  // A document part that unpacks past the limit.
  office::TemplateLimits small;
  small.maxPartBytes = 100;
  const std::string err = office::fillTemplate(path("jo.docx"), path("ki.docx"), [](const std::string&, size_t) { return std::optional<std::string>("x"); }, small);
  EXPECT_NE(err.find("jo.docx"), std::string::npos) << err;
  EXPECT_NE(err.find("túl nagy"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(path("ki.docx")));
}

TEST_F(WordLetters, OneDocumentNameForEveryPartnerGivesEachItsOwnFile) {
  writeDocx(path("kor.docx"), {{"Kedves @cCegNev@!"}});
  const int area = table::workAreas().current();
  go(2);
  answers["Egy partnernek"] = "M";
  Value t(path("kor.docx")), reuse, all;
  letter(Value(area), t, reuse, all, path("kor_ki.docx"), 5);
  EXPECT_TRUE(all.isLogical() && all.asLogical());
  EXPECT_EQ(table::workAreas().currentArea()->recNo(), 2u);  // the list stays on its row
  const std::pair<const char*, const char*> made[] = {
      {"kor_ki1.docx", "Kedves Fa Bt.!"}, {"kor_ki2.docx", "Kedves Kő Kft.!"}, {"kor_ki3.docx", "Kedves Nagy Építő és Szerelő Ipari Szolgáltató!"}};
  for (const auto& [file, text] : made) EXPECT_EQ(paragraphs(path(file)), std::vector<std::string>{text}) << file;
  EXPECT_FALSE(fs::exists(path("kor_ki.docx")));
  // "Egynek": the partner of the current row alone, under the name given.
  fs::remove(path("kor_ki2.docx"));
  answers["Egy partnernek"] = "E";
  all = Value();
  letter(Value(area), t, reuse, all, path("egy.docx"), 5);
  EXPECT_FALSE(all.asLogical());
  EXPECT_EQ(paragraphs(path("egy.docx")), std::vector<std::string>{"Kedves Kő Kft.!"});
  EXPECT_FALSE(fs::exists(path("kor_ki2.docx")));
}

TEST_F(WordLetters, PrintingGoesThroughSofficeAndLpByArgumentVectors) {
  installOffice();
  writeDocx(path("nyomt.docx"), {{"Kedves @cCegNev@!"}});
  const std::string before = fileBytes(path("nyomt.docx"));
  go(1);
  // A template kept by the caller: the reuse question, answered "I", takes it without a dialog.
  answers["Az előző körlevél"] = "I";
  Value t(path("nyomt.docx")), reuse, all;
  letter(Value(), t, reuse, all, "", 3);
  EXPECT_TRUE(reuse.isLogical() && reuse.asLogical());
  EXPECT_EQ(fileBytes(path("nyomt.docx")), before);
  auto c = calls();
  ASSERT_EQ(c.size(), 2u);
  ASSERT_EQ(c[0].size(), 7u);
  EXPECT_EQ((std::vector<std::string>(c[0].begin(), c[0].begin() + 5)),
            (std::vector<std::string>{"soffice", "--headless", "--convert-to", "pdf", "--outdir"}));
  const std::string filled = c[0][6];
  EXPECT_EQ(fs::path(filled).extension(), ".docx");
  EXPECT_EQ(c[1], (std::vector<std::string>{"lp", "--", (fs::path(c[0][5]) / (fs::path(filled).stem().string() + ".pdf")).string()}));
  // The work file and the work folder are gone once printed.
  EXPECT_FALSE(fs::exists(filled));
  EXPECT_FALSE(fs::exists(c[0][5]));

  // A document of its own name printed on "Nyomtatja": two copies for the BUV installation.
  for (const char* firm : {"BUV Kft.", "Teszt Kft."}) {
    SCOPED_TRACE(firm);
    fs::remove(log_);
    rt::publics::set("FelhNev", Value(firm));
    answers["A keletkezett dokumentumot"] = "N";
    letter(Value(), t, reuse, all, path("sajat.docx"));
    c = calls();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].back(), path("sajat.docx"));
    std::vector<std::string> lp{"lp"};
    if (std::string(firm).starts_with("BUV")) lp.insert(lp.end(), {"-n", "2"});
    lp.insert(lp.end(), {"--", (fs::path(c[0][5]) / "sajat.pdf").string()});
    EXPECT_EQ(c[1], lp);
    EXPECT_TRUE(fs::exists(path("sajat.docx")));
  }
}

TEST_F(WordLetters, WithoutLibreOfficeTheProgramIsNamedAndTheFilledFileStays) {
  installOffice(false);
  writeOdt(path("nyomt.odt"), {{"Kedves @cCegNev@!"}});
  go(1);
  Value t(path("nyomt.odt")), reuse(true), all;
  letter(Value(), t, reuse, all, "", 3);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("soffice"), std::string::npos) << boxes[0].text;
  const std::string marker = "megmaradt: ";
  const size_t at = boxes[0].text.find(marker);
  ASSERT_NE(at, std::string::npos) << boxes[0].text;
  const std::string kept = boxes[0].text.substr(at + marker.size());
  EXPECT_EQ(paragraphs(kept), std::vector<std::string>{"Kedves Fa Bt.!"});
  EXPECT_TRUE(calls().empty());
  fs::remove(kept);
  // Every partner of a list: one message at the end, every filled file kept.
  boxes.clear();
  Value every(true);
  letter(Value(table::workAreas().current()), t, reuse, every, "", 4);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("soffice"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("További megmaradt dokumentumok: 2"), std::string::npos) << boxes[0].text;
}

// The reverse-charge declaration: the partner's own document from "WFANYLTK", saved as "FANYIL".
TEST_F(WordLetters, TheDeclarationIsFilledForThePartnerCode) {
  writeOdt(path("WFANYLTK.odt"), {{"Nyilatkozó: @cCegNev@"}});
  answers["Kíván"] = "N";
  rt::callFunction("FANYILATKPR", {Value(2)});
  EXPECT_FALSE(fs::exists(path("FANYIL.odt")));
  answers["Kíván"] = "I";
  rt::callFunction("FANYILATKPR", {Value(99)});  // no such partner: nothing after the question
  EXPECT_FALSE(fs::exists(path("FANYIL.odt")));
  rt::callFunction("FANYILATKPR", {Value(2)});
  EXPECT_EQ(paragraphs(path("FANYIL.odt")), std::vector<std::string>{"Nyilatkozó: Kő Kft."});
  EXPECT_EQ(boxes.back().text, "A keletkezett dokumentumot");
}

// The partner browse's F9: the first press asks the template in the file dialog, the second one
// offers to reuse it; both letters go to the printer.
TEST_F(WordLetters, ThePartnerBrowseKeyFillsAndPrintsForThePartnerUnderTheCursor) {
  installOffice();
  writeDocx(path("WKlevel.docx"), {{"Kedves @cCegNev@!"}});
  answers["Az előző körlevél"] = "I";
  int presses = 0;
  rt::registerFunction("KODBROWSE", [&](rt::Args) {
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    w->skip(1);  // the second partner under the cursor
    const Value f9 = rt::callFunction("SETKEY_R", {Value(-8)});
    for (int i = 0; i < 2; ++i) {
      rt::evalBlock(f9, {});
      ++presses;
    }
    return Value::array();
  }, 0, 19);
  table::workAreas().closeAll();
  auto t = gui::test::startThread([] { partners::PARTLST(); });
  ASSERT_TRUE(gui::test::pumpUntil([] { return gui::activeStandardDialog() != nullptr; }));
  auto* dlg = static_cast<QFileDialog*>(gui::activeStandardDialog());
  // The name typed into the dialog's file name field, as the clerk does.
  auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(path("WKlevel.docx")));
  static_cast<QDialog*>(dlg)->done(QDialog::Accepted);
  ASSERT_TRUE(gui::test::waitThreadEnd(*t, 20000));
  EXPECT_EQ(presses, 2);
  const auto c = calls();
  ASSERT_EQ(c.size(), 4u);
  for (size_t i : {0u, 2u}) {
    ASSERT_EQ(c[i].size(), 7u);
    EXPECT_EQ(c[i][0], "soffice");
    const std::string name = fs::path(c[i][6]).filename().string();
    EXPECT_TRUE(name.starts_with("WKlevel_")) << name;
    EXPECT_EQ(paragraphs((dir_ / ("printed-" + name)).string()), std::vector<std::string>{"Kedves Kő Kft.!"});
  }
  EXPECT_EQ(c[1][0], "lp");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Az előző körlevél mintát aktualizálja ?");
}

}  // namespace
}  // namespace vab::testing
