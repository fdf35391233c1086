// The exchange folders of the online invoice service: their layout, the endpoint choice, the
// display names, owner-only request and answer files, the answer intake and the clean-up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "tax/online/exchange_files.h"
#include "tax/online/log_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class TaxExchange : public TaxLogTest {
 protected:
  void SetUp() override {
    TaxLogTest::SetUp();
    openDataDir();
    tax::exchange_detail::reset();
    tax::exchange_detail::setWait([this](int h) { waited += h; });
  }
  void TearDown() override {
    tax::exchange_detail::setWait({});
    tax::exchange_detail::reset();
    TaxLogTest::TearDown();
  }
  static unsigned mode(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
  }
  static std::string read(const fs::path& p) {
    std::string s;
    rt::readFile(p.string(), s);
    return s;
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  int waited = 0;
};

TEST_F(TaxExchange, FoldersAreMadeOnlyWhenTheRequestFolderIsMissing) {
  EXPECT_TRUE(tax::DIRSTRUELL());
  for (const char* f : {"xmlkuld", "xmlkuld/xmlment", "xmlfogad", "xmlfogad/xmlment"})
    EXPECT_TRUE(fs::is_directory(data_ / f)) << f;
  // The request folder standing: nothing else is tested or made.
  fs::remove_all(data_ / "xmlfogad");
  EXPECT_TRUE(tax::DIRSTRUELL());
  EXPECT_FALSE(fs::exists(data_ / "xmlfogad"));
  // A file where a folder should be: the message names the folder, nothing further is made.
  fs::remove_all(data_ / "xmlkuld");
  write(data_ / "xmlkuld", "");
  EXPECT_FALSE(tax::DIRSTRUELL());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "xmlkuld alkönyvtár létrehozása nem sikerült !");
  EXPECT_FALSE(fs::exists(data_ / "xmlfogad"));
  // The folder names, made without changing the process's current directory.
  fs::remove(data_ / "xmlkuld");
  const fs::path here = fs::current_path();
  EXPECT_TRUE(rt::callFunction("DIRSTRUELL").logicalOr(false));
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_TRUE(fs::is_directory(data_ / "xmlfogad" / "xmlment"));
}

TEST_F(TaxExchange, DisplayNamesOfExchangeFiles) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"xmlfogad\\12345_S.xml", "xmlfogad\\12345_Státusz.xml"},
      {"xmlkuld/12345_T.xml", "xmlkuld/12345_Token.xml"},
      {"xmlkuld/A-1_I.xml", "xmlkuld/A-1_Számla.xml"},
      {"xmlkuld/X_S._T.xml", "xmlkuld/X_S._Token.xml"},  // "_T." is tested first
      {"xmlkuld/A_I.B_I.xml", "xmlkuld/A_Számla.B_Számla.xml"},  // every place
      {"xmlkuld/STATLIST.xml", "xmlkuld/STATLIST.xml"},
      {"xmlkuld/12345_T", "xmlkuld/12345_T"},
  };
  for (const auto& c : cases) EXPECT_EQ(tax::UZFILENEV(c.path), c.shown) << c.path;
}

TEST_F(TaxExchange, TheEndpointChoiceIsTakenOncePerRun) {
  write(data_ / "OSZTESZT.TXT", "");
  EXPECT_FALSE(tax::ONLSZELES());
  fs::remove(data_ / "OSZTESZT.TXT");
  EXPECT_FALSE(rt::callFunction("ONLSZELES").logicalOr(true));
  tax::exchange_detail::reset();
  EXPECT_TRUE(tax::ONLSZELES());
  write(data_ / "OSZTESZT.TXT", "");
  EXPECT_TRUE(tax::ONLSZELES());
  EXPECT_TRUE(tax::OSXMLMENT());
}

TEST_F(TaxExchange, RequestFilesAreOwnerOnlyAndStayInTheirFolder) {
  ASSERT_FALSE(tax::writeRequestFile("A1_T.xml", "<x/>"));  // no folders yet
  ASSERT_TRUE(tax::DIRSTRUELL());
  const mode_t old = ::umask(0);
  const bool written = tax::writeRequestFile("A1_T.xml", "<first/>") && tax::writeRequestFile("A1_T.xml", "<x/>");
  ::umask(old);
  ASSERT_TRUE(written);
  EXPECT_EQ(read(data_ / "xmlkuld" / "A1_T.xml"), "<x/>");
  EXPECT_EQ(mode(data_ / "xmlkuld" / "A1_T.xml"), 0600u);
  // A link planted under a request's name is replaced, never written through.
  write(dir_ / "outside.txt", "keep");
  fs::create_symlink(dir_ / "outside.txt", data_ / "xmlkuld" / "A2_I.xml");
  ASSERT_TRUE(tax::writeRequestFile("A2_I.xml", "<y/>"));
  EXPECT_EQ(read(dir_ / "outside.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(data_ / "xmlkuld" / "A2_I.xml"));
  EXPECT_EQ(mode(data_ / "xmlkuld" / "A2_I.xml"), 0600u);
  for (const char* bad : {"../OSSZAMLA.DBF", "xmlment/A_T.xml", "..", "", "a\\b.xml"})
    EXPECT_FALSE(tax::writeRequestFile(bad, "<z/>")) << bad;
  EXPECT_FALSE(fs::exists(data_ / "xmlkuld" / "xmlment" / "A_T.xml"));
  // No temporary file is left beside them.
  int files = 0;
  for (const auto& e : fs::directory_iterator(data_ / "xmlkuld")) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);
}

TEST_F(TaxExchange, AnswerIntakeCallsTheReaderKeepsAnOwnerOnlyCopyAndDeletesTheAnswer) {
  ASSERT_TRUE(tax::DIRSTRUELL());
  std::vector<std::string> seen;
  const auto reader = [&seen](const char* name) {
    rt::registerFunction(name, [&seen, name](rt::Args a) {
      seen.push_back(std::string(name) + " " + fs::path(a[1].stringOr("")).filename().string() +
                     (a.count() > 1 ? " " + a[2].stringOr("-") : ""));
      // The reader sees the answer where the transport left it.
      return fs::exists(a[1].stringOr("")) ? Value(std::string(name) + "-answer") : Value();
    });
  };
  for (const char* r : {"TOKENOLV", "SZLAOLV", "STATUSOLV", "ADOSZOLV"}) reader(r);
  const struct {
    int kind;
    const char* file;
    const char* call;    // "" when no reader runs
    const char* answer;  // "" for NIL
  } cases[] = {
      {5, "A1_T.xml", "TOKENOLV A1_T.xml", "TOKENOLV-answer"},
      {1, "A1_I.xml", "SZLAOLV A1_I.xml", "SZLAOLV-answer"},
      {3, "A1_S.xml", "STATUSOLV A1_S.xml A-1", "STATUSOLV-answer"},
      {4, "TAX.xml", "ADOSZOLV TAX.xml A-1", "ADOSZOLV-answer"},
      {2, "Q.xml", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    seen.clear();
    waited = 0;
    const fs::path answer = data_ / "xmlfogad" / c.file;
    write(answer, std::string("<answer kind='") + std::to_string(c.kind) + "'/>");
    const Value got = tax::OSXMLFOGAD(std::string("xmlfogad/") + c.file, c.kind, Value("A-1"));
    EXPECT_EQ(got.stringOr(""), c.answer);
    EXPECT_EQ(seen.size(), *c.call ? 1u : 0u);
    if (*c.call && !seen.empty()) {
      EXPECT_EQ(seen[0], c.call);
    }
    EXPECT_FALSE(fs::exists(answer));
    const fs::path copy = data_ / "xmlfogad" / "xmlment" / c.file;
    EXPECT_EQ(read(copy), std::string("<answer kind='") + std::to_string(c.kind) + "'/>");
    EXPECT_EQ(mode(copy), 0600u);
    EXPECT_EQ(waited, 50);
  }
  // A reader this edition lacks: named in a message, nothing answered, the answer still removed.
  rt::unregisterFunction("TOKENOLV");
  write(data_ / "xmlfogad" / "B_T.xml", "<a/>");
  EXPECT_TRUE(rt::callFunction("OSXMLFOGAD", {Value("xmlfogad/B_T.xml"), Value(5)}).isNil());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("TOKENOLV"), std::string::npos);
  EXPECT_FALSE(fs::exists(data_ / "xmlfogad" / "B_T.xml"));
}

TEST_F(TaxExchange, CleanUpDeletesOldFilesOnlyInFoldersOfMoreThanFifty) {
  ASSERT_TRUE(tax::DIRSTRUELL());
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  const auto recent = fs::file_time_type::clock::now() - std::chrono::hours(24 * 170);
  const auto fill = [&](const char* folder, int n, fs::file_time_type when, const char* stem) {
    for (int i = 0; i < n; ++i) {
      const fs::path p = data_ / folder / (std::string(stem) + std::to_string(i) + ".xml");
      write(p, "<x/>");
      fs::last_write_time(p, when);
    }
  };
  const auto count = [&](const char* folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(data_ / folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
  };
  fill("xmlfogad", 50, old, "a");                 // 50: left alone however old
  fill("xmlkuld", 51, old, "a");                  // 51 old: all go
  fill("xmlkuld/xmlment", 40, old, "a");          // 40 old and 11 recent: the old ones go
  fill("xmlkuld/xmlment", 11, recent, "r");
  fill("xmlfogad/xmlment", 60, old, "a");
  write(data_ / "xmlfogad" / "xmlment" / "keep.txt", "");  // not an exchange file
  fs::last_write_time(data_ / "xmlfogad" / "xmlment" / "keep.txt", old);
  rt::callFunction("OSTAKARIT");
  EXPECT_EQ(count("xmlfogad"), 50);
  EXPECT_EQ(count("xmlkuld"), 0);
  EXPECT_EQ(count("xmlkuld/xmlment"), 11);
  EXPECT_EQ(count("xmlfogad/xmlment"), 1);
  // A listing handed over by name touches only plain names of an exchange folder.
  write(data_ / "OLD.xml", "");
  const Value past(rt::clock::today() - 400);
  const Value listing = Value::array({Value::array({Value("../OLD.xml"), Value(0), past}),
                                      Value::array({Value("a0.xml"), Value(0), past}),
                                      Value::array({Value("a1.xml"), Value(0), Value(rt::clock::today() - 180)})});
  rt::callFunction("OSTOROL", {listing, Value("xmlfogad\\")});
  EXPECT_TRUE(fs::exists(data_ / "OLD.xml"));
  EXPECT_FALSE(fs::exists(data_ / "xmlfogad" / "a0.xml"));
  EXPECT_TRUE(fs::exists(data_ / "xmlfogad" / "a1.xml"));  // exactly 180 days: kept
  write(dir_ / "a2.xml", "");
  rt::callFunction("OSTOROL", {Value::array({Value::array({Value("a2.xml"), Value(0), past})}), Value(dir_.string() + "/")});
  EXPECT_TRUE(fs::exists(dir_ / "a2.xml"));  // outside the data directory
}

TEST_F(TaxExchange, DiagnosticDisplayOfAnAnswer) {
  std::string shown;
  rt::registerFunction("MESSAGEBOX", [&shown](rt::Args a) { shown = a[3].stringOr(""); return Value(); });
  const Value got = rt::callFunction(
      "DISPRESPONSE", {Value::array({Value(1234), Value("HTTP/1.1 200 OK"), Value("application/xml"), Value(1234),
                                     Value(""), Value("")})});
  EXPECT_EQ(got.stringOr(""),
            "received      :1234bytes\r\nstart line    :HTTP/1.1 200 OK\r\ncontent type  :application/xml\r\n"
            "content length:1234\r\nlast modified :\r\ncookies       :\r\nThis is the response content...");
  EXPECT_EQ(shown, got.stringOr(""));
}

}  // namespace
}  // namespace vab::testing
