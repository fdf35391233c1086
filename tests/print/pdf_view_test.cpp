// Handing a PDF file to the desktop, image look-up and the mail hand-off.
#include <filesystem>
#include <fstream>

#include "platform/os/windows_api.h"
#include "print/graphic/mail_handoff.h"
#include "print/pdf/pdf_view.h"
#include "print_area_support.h"
#include "util/libraries.h"

namespace vab::test {
namespace {

using rt::Value;

class PdfViewTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    os::setCommandStarter([this](const std::vector<std::string>& argv) {
      started.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    os::setCommandStarter({});
    PrintTest::TearDown();
  }
  std::vector<std::vector<std::string>> started;
};

TEST_F(PdfViewTest, ViewOrPrint) {
  std::string reply;
  std::vector<std::string> asked;
  StandIn box("RMESSAGEBOX", [&](rt::Args a) {
    asked.push_back(a[3].stringOr("") + "#" + a[4].stringOr("") + "#" + a[5].stringOr(""));
    return Value(reply);
  });
  const std::string pdf = file("x.pdf");
  EXPECT_TRUE(NYOMTATPDF("x.pdf", Value(false)));
  EXPECT_TRUE(asked.empty());
  rt::publics::set("R_Nyelv", Value(2));
  struct Case {
    std::string reply;
    bool want;
    const char* program;
  };
  for (const Case& c : {Case{"A", true, "xdg-open"}, Case{"D", true, "lp"}, Case{"Z", false, nullptr}, Case{"", false, nullptr}}) {
    started.clear();
    reply = c.reply;
    EXPECT_EQ(NYOMTATPDF("x.pdf"), c.want) << c.reply;
    if (c.program) {
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(started[0].front(), c.program);
      EXPECT_EQ(started[0].back(), pdf);
    } else {
      EXPECT_TRUE(started.empty());
    }
  }
  EXPECT_EQ(asked[0], "PDF-Dokument anzeigen oder drucken ?#Zurück/Ansehen/Drucken#ZAD");
  rt::PrivateScope s;
  s.declare("cPdfFileName", Value("/tmp/lista.pdf"));
  NYOMTATPDF("x.pdf");
  EXPECT_EQ(asked.back().substr(0, asked.back().find('#')), "PDF-Dokument anzeigen oder drucken ?|/tmp/lista.pdf");
}

TEST_F(PdfViewTest, ImagesByBaseName) {
  std::filesystem::create_directories(file("other"));
  std::ofstream(file("other/SORMINTA.BMP")) << "b";
  std::ofstream(file("other/SORMINTA.GIF")) << "g";
  std::ofstream(file("LOGO.JPG")) << "j";
  StandIn path("FILEPATH", [this](rt::Args a) {
    for (const std::string& d : {file(""), file("other/")})
      if (std::filesystem::exists(d + a[1].stringOr(""))) return Value(d + a[1].stringOr(""));
    return Value("");
  });
  EXPECT_EQ(AKEPFILEVAN("SORMINTA"), file("other/SORMINTA.BMP"));
  EXPECT_EQ(AKEPFILEVAN("LOGO"), file("LOGO.JPG"));
  EXPECT_EQ(AKEPFILEVAN("NINCS"), "");
  StandIn firm("FELHNEV", [](rt::Args) { return Value("tomiz"); });
  EXPECT_EQ(AKEPFILEVAN("SORMINTA"), "");
  EXPECT_EQ(AKEPFILEVAN("LOGO"), "LOGO.JPG");
}

TEST_F(PdfViewTest, MailHandOff) {
  EXPECT_FALSE(MAILKULD_("lista.xls", Value("Lista")));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "A ZT_MAIL.DLL állomány nem található,|a feldolgozás nem indítható !");
  std::vector<std::string> sent;
  registerLibraryModule("ZT_MAIL", {{"MailKuld", [&](rt::Args a) {
                                       sent.push_back(a[1].stringOr("") + "|" + a[2].stringOr(""));
                                       return Value(true);
                                     }}});
  EXPECT_TRUE(MAILKULD_("lista.xls", Value::array({Value("Cím"), Value("más")})));
  unregisterLibraryModule("ZT_MAIL");
  EXPECT_EQ(sent, std::vector<std::string>{"lista.xls|Cím"});
}

}  // namespace
}  // namespace vab::test
