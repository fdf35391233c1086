// What the intake tests share: the conversion fixture's data directory (orders, items, articles),
// a Maildir of the test's own as the mailbox, the webshop senders set, the wait window's calls
// noted, and the order tables read back.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sales/conversions/conversions_fixture.h"
#include "sales/helpers/named_stand_in.h"
#include "smtp_test_server.h"
#include "util/libraries.h"

namespace vab::testing {

class IntakeTest : public ConversionTest {
 protected:
  void SetUp() override {
    open("intake");
    for (const char* n : {"VAB_IMAP_HOST", "VAB_IMAP_USER", "VAB_IMAP_PASSWORD", "VAB_IMAP_FOLDER", "VAB_IMAP_CAFILE",
                          "VAB_IMAP_TIMEOUT", "VAB_IMAP_TRACE", "VAB_MAILDIR", "VAB_WEBSHOP_SENDERS"})
      env_.unset(n);
    maildir_ = dir_ / "Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(maildir_ / sub);
    env_.set("VAB_MAILDIR", maildir_.string());
    env_.set("VAB_WEBSHOP_SENDERS", "bolt@webaruhaz.hu; Rendeles@Pelda.hu");
    // The folder of the temporary copies, in another letter case than the program names it.
    std::filesystem::create_directories(data_ / "MailOlv");
    seedTable("agtor", std::vector<Row>{{{"ASZAM", rt::Value("22001050")}, {"AAR1", rt::Value(120.5, 2)}},
                                        {{"ASZAM", rt::Value("22001057")}, {"AAR1", rt::Value(99.0, 2)}}});
    table::workAreas().closeAll();
  }

  static std::string mail(const std::string& from, const std::string& subject, const std::string& body) {
    return "From: Bolt <" + from + ">\r\nTo: rendeles@ceg.hu\r\nSubject: " + subject + "\r\nDate: Wed, 05 Mar 2025 10:00:00 +0100\r\n\r\n" +
           body + "\r\n";
  }
  // A mail in the Maildir's "new", named so that they come in the order delivered.
  void deliver(const std::string& text) {
    char name[32];
    std::snprintf(name, sizeof name, "17000%05d.M1P1.vab", ++delivered_);
    std::ofstream(maildir_ / "new" / name, std::ios::binary) << text;
  }
  int waiting() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(maildir_ / "new")) n += e.is_regular_file();
    for (const auto& e : std::filesystem::directory_iterator(maildir_ / "cur"))
      n += e.path().filename().string().find(":2,S") == std::string::npos;
    return n;
  }
  static std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  ScopedEnv env_;
  std::filesystem::path maildir_;
  int delivered_ = 0;
  // The wait window: opened, its title, closed.
  std::vector<std::string> windows;
  NamedStandIn open_{"ABLAKNYIT", [this](rt::Args) { windows.push_back("open"); return rt::Value(); }};
  NamedStandIn centre_{"ABLAKCENTER", [this](rt::Args a) { windows.push_back(a[2].stringOr("")); return rt::Value(); }};
  NamedStandIn close_{"ABLAKZAR", [this](rt::Args) { windows.push_back("close"); return rt::Value(); }};
};

}  // namespace vab::testing
