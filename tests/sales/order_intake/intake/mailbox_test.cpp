// The mailbox intake: what a run fetches, parses, counts, keeps and reports; the limit of a run
// and the next run; the checks before anything is fetched; two stations on one mailbox; the
// review of new orders; the module over IMAPS against a local server.
#include "sales/order_intake/mailbox.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "imap_test_server.h"
#include "platform/rt/memvar.h"
#include "sales/order_intake/intake/intake_fixture.h"
#include "sales/order_intake/web_mail.h"
#include "ui/texts/keyhelp.h"
#include "util/scrambler.h"
#include "util/value_text.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace oi = sales::order_intake;

// The program's own mail-intake module comes back after a test that stands in for it.
struct ModuleGuard {
  std::map<std::string, rt::NativeFn> kept = libraryModuleFunctions("TOLMEK");
  ~ModuleGuard() { registerLibraryModule("TOLMEK", kept); }
};

class Mailbox : public IntakeTest {
 protected:
  // The webshop parser: each call noted (position, the sender, and whether the temporary copy
  // of that position was there meanwhile).
  struct Call {
    int position;
    std::string sender;
    bool copyThere;
    bool saving;
  };
  std::vector<Call> calls;
  std::function<bool(const Value&)> parses = [](const Value&) { return true; };
  NamedStandIn parser_{"RENDMFELDF1", [this](rt::Args a) {
                         const int pos = static_cast<int>(a[5].numberOr(0));
                         char tail[16];
                         std::snprintf(tail, sizeof tail, "_%02d.eml", pos);
                         bool there = false;
                         for (const std::string& f : filesIn(data_ / "MailOlv")) there = there || f.ends_with(tail);
                         calls.push_back({pos, a[1].asArray()->at(1).stringOr(""), there, a[2].logicalOr(false)});
                         EXPECT_EQ(a[3].stringOr(""), "MAILMENT");
                         EXPECT_EQ(a[4].stringOr(""), "MAILEGYEB");
                         return Value(parses(a[1]));
                       }};
  NamedStandIn nopanuzi_{"NOPANUZI", [](rt::Args) { return Value(true); }};
  NamedStandIn lvozove_{"LVOZOVE", [](rt::Args) { return Value(false); }};
};

TEST_F(Mailbox, AnEmptyBoxOpensAndClosesTheWaitAndSaysSo) {
  oi::RENDMAILFELD();
  EXPECT_EQ(windows, (std::vector<std::string>{"open", "Rendelés mailek fogadása folyik", "close"}));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs újabb megrendelés !"}));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(filesIn(data_ / "MailOlv").empty());
}

TEST_F(Mailbox, TwentyFiveMailsGiveTwentyNowAndFiveTheNextRun) {
  for (int i = 1; i <= 25; ++i) deliver(mail("bolt@webaruhaz.hu", "Rendelés " + std::to_string(i), "tétel"));
  answers = {"N"};
  oi::RENDMAILFELD();
  ASSERT_EQ(calls.size(), 20u);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].position, static_cast<int>(i + 1));
    EXPECT_TRUE(calls[i].copyThere) << i;
    EXPECT_FALSE(calls[i].saving);
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Feldolgozott rendelések száma: 20 db.|Egyéb mailek száma: 0 db.|Azonnal elvégzi a felülvizsgálatot ?");
  EXPECT_EQ(waiting(), 5);  // never fetched, so never stranded
  EXPECT_TRUE(filesIn(data_ / "MailOlv").empty());

  calls.clear();
  boxes.clear();
  answers = {"N"};
  std::filesystem::create_directories(data_ / "mailment");  // saving on, whatever its letter case
  oi::RENDMAILFELD();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_TRUE(calls[0].saving);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Feldolgozott rendelések száma: 5 db.|Egyéb mailek száma: 0 db.|Azonnal elvégzi a felülvizsgálatot ?"}));
  EXPECT_EQ(waiting(), 0);
}

TEST_F(Mailbox, FifteenFetchAgainAskingOnlyWhatTheRunStillTakes) {
  const ModuleGuard guard;
  std::vector<double> asked;
  int batch = 0;
  registerLibraryModule("TOLMEK", {{"KMailFogad", [&](rt::Args a) {
                                      asked.push_back(a[2].numberOr(-1));
                                      std::vector<Value> mails;
                                      const int n = ++batch == 1 ? 15 : static_cast<int>(a[2].numberOr(0));
                                      for (int i = 1; i <= n && batch <= 2; ++i) {
                                        const std::string from = batch == 1 && (i == 6 || i == 7) ? "idegen@masik.hu" : "Rendeles@pelda.HU";
                                        if (batch == 1 && i == 4) mails.push_back(Value::array({Value(from), Value("üres"), Value(), Value(), Value::array()}));
                                        else mails.push_back(oi::mailRecordOf(mail(from, "Levél " + std::to_string(i), "szöveg")));
                                      }
                                      return Value::array(std::move(mails));
                                    }}});
  answers = {"N"};
  oi::RENDMAILFELD();
  // 14 mails with text in the first batch, so 6 are asked for next; then the run is full.
  EXPECT_EQ(asked, (std::vector<double>{20, 6}));
  std::vector<int> positions;
  for (const Call& c : calls) {
    if (positions.size() < 12) positions.push_back(c.position);
    EXPECT_EQ(c.sender, "Rendeles@pelda.HU");
  }
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 5, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(calls.size(), 18u);
  // Another sender's mails gave no order: counted, kept, and named.
  const std::vector<std::string> kept = filesIn(data_ / "MAILEGYEB");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_TRUE(kept[0].ends_with("_06.eml"));
  EXPECT_TRUE(kept[1].ends_with("_07.eml"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Feldolgozott rendelések száma: 18 db.|Egyéb mailek száma: 2 db.|idegen@masik.hu - Levél 6 (MAILEGYEB/" + kept[0] +
                          ")|idegen@masik.hu - Levél 7 (MAILEGYEB/" + kept[1] + ")|Azonnal elvégzi a felülvizsgálatot ?");
  EXPECT_TRUE(filesIn(data_ / "MailOlv").empty());
}

TEST_F(Mailbox, AMailThatGivesNoOrderIsCountedKeptAndNamed) {
  deliver(mail("bolt@webaruhaz.hu", "Kérdés", "Mikor nyitnak?"));
  deliver(mail("bolt@webaruhaz.hu", "Rendelés", "tétel"));
  // The parser, as in a run, leaves the second mail's fault to the report.
  parses = [](const Value& m) {
    Value faults;
    if (m.asArray()->at(2).stringOr("") == "Rendelés" && rt::findVar(oi::kMailFaults, faults) && faults.isArray())
      faults.asArray()->items.emplace_back("Cikkszám nélküli tétel a levélben !");
    return false;
  };
  oi::RENDMAILFELD();
  const std::vector<std::string> kept = filesIn(data_ / "MAILEGYEB");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs újabb megrendelés !|2 db. egyéb mail érkezett !|bolt@webaruhaz.hu - Kérdés (MAILEGYEB/" +
                                             kept[0] + ")|bolt@webaruhaz.hu - Rendelés (MAILEGYEB/" + kept[1] +
                                             ") Cikkszám nélküli tétel a levélben !"}));
  std::ifstream in(data_ / "MAILEGYEB" / kept[0]);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Mikor nyitnak?"), std::string::npos);
}

TEST_F(Mailbox, WithoutModuleMailboxSendersOrParserNothingIsFetched) {
  struct Case {
    const char* what;
    std::function<void(ScopedEnv&)> unset;
    const char* named;
    bool storesAll = false;  // the test reading takes no orders: it needs neither parser nor senders
  };
  const ModuleGuard guard;
  const std::vector<Case> cases{
      {"no module", [](ScopedEnv&) { unregisterLibraryModule("TOLMEK"); }, "TOLMEK"},
      {"no mailbox", [](ScopedEnv& e) { e.unset("VAB_MAILDIR"); }, "VAB_MAILDIR"},
      {"no senders", [](ScopedEnv& e) { e.set("VAB_WEBSHOP_SENDERS", " "); }, "VAB_WEBSHOP_SENDERS", true},
      {"no parser", [](ScopedEnv&) { rt::registerFunction("NOPANUZI", [](rt::Args) { return Value(false); }); }, "feldolgozó", true},
  };
  deliver(mail("bolt@webaruhaz.hu", "Rendelés", "tétel"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv keep;
    for (const char* n : {"VAB_MAILDIR", "VAB_WEBSHOP_SENDERS"}) keep.set(n, std::getenv(n) ? std::getenv(n) : "");
    c.unset(keep);
    boxes.clear();
    windows.clear();
    oi::RENDMAILFELD();
    if (!c.storesAll) oi::RENDMAILTESZT();
    ASSERT_EQ(boxes.size(), c.storesAll ? 1u : 2u);
    EXPECT_NE(boxes[0].find(c.named), std::string::npos) << boxes[0];
    EXPECT_TRUE(windows.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(waiting(), 1);
    registerLibraryModule("TOLMEK", guard.kept);
    rt::registerFunction("NOPANUZI", [](rt::Args) { return Value(true); });
  }
}

TEST_F(Mailbox, TheTestReadingStoresAndStoredMailsAreFedToTheParserAgain) {
  for (int i = 1; i <= 3; ++i) deliver(mail("bolt@webaruhaz.hu", "Rendelés " + std::to_string(i), "tétel " + std::to_string(i)));
  oi::RENDMAILTESZT();
  EXPECT_EQ(windows, (std::vector<std::string>{"open", "Rendelés mailek TESZT beolvasása", "close"}));
  const std::vector<std::string> stored = filesIn(data_ / "MailOlv");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0], "0310100000_01.eml");  // month, day, time of the batch, position
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(boxes.empty());

  std::vector<std::string> files;
  rt::registerFunction("RENDMFELDF1", [&](rt::Args a) {
    files.push_back(std::filesystem::path(a[1].stringOr("")).filename().string());
    EXPECT_FALSE(a[2].logicalOr(true));
    EXPECT_EQ(a[5].numberOr(0), 1);
    return Value(true);
  });
  windows.clear();
  oi::TESZTMAILFELD(Value());
  EXPECT_EQ(files, stored);
  EXPECT_EQ(filesIn(data_ / "MailOlv"), stored);  // neither moved nor deleted
  files.clear();
  oi::TESZTMAILFELD(Value((data_ / "MailOlv" / stored[1]).string()));
  EXPECT_EQ(files, (std::vector<std::string>{stored[1]}));

  for (const std::string& f : stored) std::filesystem::remove(data_ / "MailOlv" / f);
  files.clear();
  windows.clear();
  boxes.clear();
  oi::TESZTMAILFELD(Value());
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(windows.empty());  // nothing stored: no wait window, a message says so
  EXPECT_EQ(boxes, std::vector<std::string>{"Nincs feldolgozandó tárolt levél !"});
}

TEST_F(Mailbox, MailRecordsTakeTheSenderAndTheDecodedSubject) {
  const Value r = oi::mailRecordOf("From: \"Web Bolt\" <Bolt@Webaruhaz.hu>\r\nSubject: =?UTF-8?B?UmVuZGVsw6lz?= =?iso-8859-2?Q?_sz=E1m_1?=\r\n"
                                   "\r\nszöveg\r\n");
  EXPECT_EQ(r.asArray()->at(1).stringOr(""), "Bolt@Webaruhaz.hu");
  EXPECT_EQ(r.asArray()->at(2).stringOr(""), "Rendelés szám 1");
  EXPECT_TRUE(oi::webshopSender("Web Bolt <bolt@WEBARUHAZ.hu>", {"bolt@webaruhaz.hu"}));
  EXPECT_FALSE(oi::webshopSender("bolt@webaruhaz.hu.evil", {"bolt@webaruhaz.hu"}));
  EXPECT_FALSE(oi::webshopSender("", {""}));
}

// ---- two stations --------------------------------------------------------------------------

class MarkerMailbox : public IntakeTest {
 protected:
  NamedStandIn lvozove_{"LVOZOVE", [](rt::Args) { return Value(true); }};
  static std::string order(int n) {
    return mail("bolt@webaruhaz.hu", "WEBSHOP rendelés", "Cikk:22001050 Rendelt db: " + std::to_string(n) +
                                                            " Egységár:  120\r\nNév: Vevő " + std::to_string(n));
  }
};

TEST_F(MarkerMailbox, TwoStationsAtOnceMakeEachMailsOrderOnce) {
  for (int i = 1; i <= 30; ++i) deliver(order(i));
  answers = {"N", "N"};
  table::workAreas().closeAll();
  std::vector<pid_t> pids;
  for (int s = 0; s < 2; ++s) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      oi::RENDMAILFELD();
      ::_exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t p : pids) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(waiting(), 0);
  const auto heads = recordsByName("rendfej", {"RRENDSZAM", "RMEGJ"});
  const auto items = recordsByName("rendtet", {"RTRENDSZAM", "RTMENNY"});
  ASSERT_EQ(heads.size(), 30u);
  ASSERT_EQ(items.size(), 30u);
  std::set<std::string> names;
  std::set<double> numbers, quantities;
  for (const auto& h : heads) {
    names.insert(std::string(rt::rtrim(h[1].stringOr(""))));
    numbers.insert(h[0].numberOr(0));
  }
  for (const auto& i : items) quantities.insert(i[1].numberOr(0));
  EXPECT_EQ(names.size(), 30u);
  EXPECT_EQ(numbers.size(), 30u);
  EXPECT_EQ(quantities.size(), 30u);
}

// ---- the review ----------------------------------------------------------------------------

class Review : public IntakeTest {
 protected:
  void SetUp() override {
    IntakeTest::SetUp();
    seedTable("partner", std::vector<Row>{{{"PSZAM", Value(7)}, {"PNEV", Value("Webes Vevő")}}});
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(50)}, {"RVEVOKOD", Value(7)}},
                                          {{"RRENDSZAM", Value(51)}, {"RKESZ", Value(1)}}});
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(52)}}}, true);
    seedTable("rendfej", std::vector<Row>{{{"RRENDSZAM", Value(53)}, {"RKESZ", Value(2)}}, {{"RRENDSZAM", Value(54)}}});
    table::workAreas().closeAll();
  }
  struct Seen {
    std::string title, help;
    std::vector<double> limited;
    std::vector<std::string> columns;
    std::map<uint32_t, double> colour;  // record -> first colour of the pair
    std::string sharedTitle;
  };
  std::vector<Seen> seen;
  std::vector<std::string> forms;
  std::function<void(const rt::Array&)> during;
  NamedStandIn form_{"RENDFKARB", [this](rt::Args a) {
                       forms.push_back(std::string(rt::alltrim(DATATOSTR(a[1]))) + "/" + std::to_string(a[2].asInt()) + "/" +
                                       (a[3].isLogical() && !a[3].asLogical() ? ".F." : "?"));
                       // The clerk reviews it in the form.
                       table::WorkArea* w = table::workAreas().currentArea();
                       w->dbrlock(w->recNo());
                       w->fieldPut(14, Value(1));
                       w->dbrunlock(w->recNo());
                       return Value(true);
                     }};
  NamedStandIn limit_{"SETLIMITED", [this](rt::Args a) {
                        for (const Value& r : a[1].asArray()->items) seen.back().limited.push_back(r.numberOr(0));
                        return Value();
                      }};
  NamedStandIn browse_{"KODBROWSE", [this](rt::Args a) {
                         Seen s;
                         s.title = a[3].asArray()->at(1).stringOr("");
                         s.help = a[3].asArray()->at(2).stringOr("");
                         s.sharedTitle = TableDesc(rt::publics::get("rendfej")).title();
                         for (const Value& c : a[4].asArray()->items)
                           s.columns.push_back(c.isNumeric() ? std::to_string(c.asInt()) : "L" + std::to_string(c.asArray()->at(3).asInt()));
                         seen.push_back(s);
                         a[3].asArray()->at(4).asBlock()->call(rt::Args());
                         table::WorkArea* w = table::workAreas().currentArea();
                         const auto colours = [&] {
                           for (double r : seen.back().limited) {
                             w->goTo(static_cast<uint32_t>(r));
                             seen.back().colour[static_cast<uint32_t>(r)] =
                                 a[8].asArray()->at(2).asBlock()->call(rt::Args()).asArray()->at(1).numberOr(0);
                           }
                         };
                         colours();
                         w->goTo(static_cast<uint32_t>(seen.back().limited.front()));
                         a[12].asBlock()->call(rt::Args());  // Enter on the first row
                         colours();
                         return Value();
                       }};
};

TEST_F(Review, UnreviewedOrdersAreListedUnderTheReviewsOwnTitle) {
  const std::string shared = TableDesc(rt::publics::get("rendfej")).title();
  answers = {"I"};
  oi::UJREND(Value());
  EXPECT_EQ(boxes, (std::vector<std::string>{"2 új rendelés van !|A felülvizsgálatot elvégzi ?"}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Felülvizsgálatlan rendelés(ek)");
  EXPECT_EQ(seen[0].help, WMG("K") + ",Enter:Ellenőriz");
  EXPECT_EQ(seen[0].sharedTitle, shared);
  EXPECT_EQ(seen[0].limited, (std::vector<double>{1, 5}));
  EXPECT_EQ(seen[0].columns, (std::vector<std::string>{"2", "5", "L3", "3", "8", "14"}));
  EXPECT_EQ(forms, (std::vector<std::string>{"50/2/.F."}));
  // Reviewed in the form: its row changes colour and stays in the list.
  EXPECT_EQ(seen[0].colour[1], 1);
  EXPECT_EQ(seen[0].colour[5], 3);
  EXPECT_EQ(TableDesc(rt::publics::get("rendfej")).title(), shared);

  // From the menu the question can be answered no; from the intake it is not asked.
  boxes.clear();
  answers = {"N"};
  oi::UJREND(Value());
  EXPECT_EQ(boxes, (std::vector<std::string>{"1 új rendelés van !|A felülvizsgálatot elvégzi ?"}));
  EXPECT_EQ(seen.size(), 1u);
  boxes.clear();
  oi::UJREND(Value(true));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(seen.size(), 2u);
  oi::UJREND(Value(true));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Nincs új felülvizsgálatlan rendelés !"}));
}

// ---- the module over IMAPS -------------------------------------------------------------------

TEST_F(IntakeTest, TheModuleReadsTheImapBoxAndAWrongCertificateFetchesNothing) {
  TestPki pki(dir_);
  env_.unset("VAB_MAILDIR");
  env_.set("VAB_IMAP_USER", "rendeles");
  env_.set("VAB_IMAP_PASSWORD", ENCRYPT("Tit0k-Jelszo", 1));
  env_.set("VAB_IMAP_CAFILE", pki.caFile.string());
  env_.set("VAB_IMAP_TIMEOUT", "20");
  const int64_t handle = DLLLOAD_R(Value("TOLMEK.DLL"));
  ASSERT_GT(handle, 0);
  {
    ImapTestServer server(pki.localhost);
    server.deliver(mail("bolt@webaruhaz.hu", "=?UTF-8?B?UmVuZGVsw6lz?=", "tétel"));
    server.deliver(mail("bolt@webaruhaz.hu", "Második", "tétel"));
    env_.set("VAB_IMAP_HOST", "localhost:" + std::to_string(server.port()));
    const Value got = libraryCall(handle, "KMailFogad", {Value(false), Value(1)});
    ASSERT_TRUE(got.isArray()) << (boxes.empty() ? "" : boxes.back());
    ASSERT_EQ(got.asArray()->size(), 1u);
    const rt::Array& m = *got.asArray()->at(1).asArray();
    EXPECT_EQ(m.at(1).stringOr(""), "bolt@webaruhaz.hu");
    EXPECT_EQ(m.at(2).stringOr(""), "Rendelés");
    EXPECT_NE(m.at(5).asArray()->at(1).stringOr("").find("tétel"), std::string::npos);
    EXPECT_EQ(libraryCall(handle, "KMailFogad", {Value(false)}).asArray()->size(), 1u);
    EXPECT_EQ(libraryCall(handle, "KMailFogad", {Value(false)}).asArray()->size(), 0u);
    EXPECT_TRUE(boxes.empty());
  }
  ImapTestServer other(pki.untrusted);
  other.deliver(mail("bolt@webaruhaz.hu", "Rendelés", "tétel"));
  env_.set("VAB_IMAP_HOST", "localhost:" + std::to_string(other.port()));
  EXPECT_TRUE(libraryCall(handle, "KMailFogad", {Value(false)}).isNil());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("A postafiók nem olvasható !|", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0].find("Tit0k"), std::string::npos);
  EXPECT_FALSE(other.mails()[0].seen);
  EXPECT_TRUE(other.commands().empty());
}

}  // namespace
}  // namespace vab::testing
