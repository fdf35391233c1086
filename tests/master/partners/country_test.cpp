// The partner's country: the domestic test, the EU country table, the EU VAT-number patterns
// with the clerk's choices, the online confirmation once per run, and the EU VAT-number service
// answered by a local fixture server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <thread>

#include "db/access/access.h"
#include "db/dict/catalogue.h"
#include "db/dict/create.h"
#include "master/partners/country.h"
#include "master/partners/partner_fixture.h"
#include "platform/gui/testdriver.h"
#include "platform/gui/window.h"
#include "platform/net/vies.h"
#include "platform/rt/files.h"
#include "platform/rt/macro.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/form/entry_state.h"
#include "util/libraries.h"
#include "test_paths.h"

namespace vab::testing {
namespace {

using rt::Value;
namespace fs = std::filesystem;

class Country : public PartnerTest {
 protected:
  void SetUp() override {
    PartnerTest::SetUp();
    partners::country_detail::resetForTests();
    rt::registerFunction("DBKARB", [this](rt::Args) {
      ++maintained;
      if (onMaintain) onMaintain();
      return Value();
    });
    savedModule_ = libraryModuleFunctions("ZTEUADO");
  }

  void TearDown() override {
    unregisterLibraryModule("ZTEUADO");
    if (!savedModule_.empty()) registerLibraryModule("ZTEUADO", savedModule_);
    partners::country_detail::resetForTests();
    PartnerTest::TearDown();
  }

  static void patterns(const std::vector<std::pair<const char*, const char*>>& rows) {
    std::vector<FieldValues> r;
    for (const auto& [code, pattern] : rows) r.push_back({{"EUORKOD", Value(code)}, {"EUADOSZ", Value(pattern)}});
    seed("euorszag", r);
  }

  // The partner form's values: the country at 4, the EU VAT number at 24.
  Value& form(const std::string& country, const std::string& number, bool changed = true) {
    Value& get = values(30);
    get.asArray()->at(4) = Value(country);
    get.asArray()->at(24) = Value(number);
    activate(changed);
    return get;
  }
  bool check() { return partners::EUASZELL(Value(4), Value(24)); }

  // A stand-in for the library module: answers from `online`, records what it was asked.
  void standInLibrary() {
    registerLibraryModule("ZTEUADO", {{"NetEUAdoszEll", [this](rt::Args a) {
                                         sent.push_back(a[1]);
                                         return online;
                                       }}});
  }

  std::map<std::string, rt::NativeFn> savedModule_;
  int maintained = 0;
  std::function<void()> onMaintain;
  std::vector<Value> sent;
  Value online = Value(true);
};

TEST_F(Country, DomesticPartnersByCountryCode) {
  seed("partner", {{{"PSZAM", Value(1)}, {"PORSZ", Value("H  ")}},
                   {{"PSZAM", Value(2)}, {"PORSZ", Value("HU ")}},
                   {{"PSZAM", Value(3)}, {"PORSZ", Value("HUN")}},
                   {{"PSZAM", Value(4)}, {"PORSZ", Value("D  ")}},
                   {{"PSZAM", Value(5)}, {"PORSZ", Value("")}}});
  const struct {
    int code;
    bool domestic;
  } cases[] = {{1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {99, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(partners::BELFOLDI(Value(4), Value(c.code)), c.domestic) << c.code;
    EXPECT_EQ(rt::macroEval("Belfoldi(OrszPos()," + std::to_string(c.code) + ")").logicalOr(!c.domestic), c.domestic) << c.code;
  }
  EXPECT_FALSE(partners::BELFOLDI(Value(4), Value()));
  EXPECT_FALSE(partners::BELFOLDI(Value(4), Value("1")));
}

TEST_F(Country, EuCountryTable) {
  patterns({{"HU", "HU99999999"}, {"H", "HU99999999"}, {"DE", "DE999999999"}});
  seed("partner", {{{"PSZAM", Value(1)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  const int here = table::workAreas().current();
  const struct {
    const char* code;
    bool eu;
  } cases[] = {{"HU", false}, {"H ", false}, {"HU ", false}, {"DE", true}, {"DE ", true}, {"AT", false}, {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(partners::EUORSZF(Value(c.code)), c.eu) << '"' << c.code << '"';
    EXPECT_EQ(table::workAreas().current(), here);
  }
  form("HU ", "");
  EXPECT_TRUE(partners::EUORSZ(Value(4))) << "the form's entry is open to a listed Hungary";
  form("AT ", "");
  EXPECT_FALSE(partners::EUORSZ(Value(4)));
  EXPECT_EQ(table::workAreas().current(), here);

  rt::publics::release("euorszag");
  form("DE ", "");
  EXPECT_FALSE(partners::EUORSZ(Value(4))) << "no EU country table";
  EXPECT_FALSE(partners::EUORSZF(Value("DE")));
}

TEST_F(Country, PatternMatch) {
  const struct {
    const char* number;
    const char* pattern;
    bool match;
  } cases[] = {{"NL123456789B01", "NL999999999B99", true}, {"nl123456789b01", "NL999999999B99", true},
               {"NL12345678B01", "NL999999999B99", false}, {"NL123456789B01", "NL999999999999", false},
               {"atu12345678", "ATU99999999", true},       {"ATU1234567X", "ATU99999999", false},
               {"", "", true},                             {"DE12345678", "DE999999999", false}};
  for (const auto& c : cases) EXPECT_EQ(partners::PILLESZT(c.number, c.pattern), c.match) << c.number << " " << c.pattern;
}

TEST_F(Country, NumberAgainstTheCountrysPatterns) {
  patterns({{"NL", "NL999999999B99"}, {"NL", "NL999999999999"}, {"DE", "DE999999999"}, {"HU", "HU99999999"}});
  form("NL ", "NL123456789B01", false);
  EXPECT_TRUE(check());
  form("NL ", " nl123456789b01 ", false);
  EXPECT_TRUE(check());
  form("AT ", "anything", false);
  EXPECT_TRUE(check()) << "a country without patterns";
  form("HU ", "", false);
  EXPECT_TRUE(check()) << "a Hungarian partner needs no EU number";
  EXPECT_TRUE(boxes.empty());

  form("NL ", "NL12345678B01", false);
  EXPECT_FALSE(check());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "EU adószám hiba !|Előírás : NL999999999B99, hossz : 14|Előírás : NL999999999999, hossz : 14|"
            "rögzített : NL12345678B01, hossz : 13");
  EXPECT_EQ(letters[0], "JEM");

  form("HU ", "HU1234", false);
  EXPECT_FALSE(check()) << "a Hungarian number follows the Hungarian pattern";
}

TEST_F(Country, ClerksChoiceOnAFaultyNumber) {
  patterns({{"DE", "DE999999999"}});
  standInLibrary();
  answers = {"J", "E", "X"};
  for (bool expected : {false, true, false}) {
    boxes.clear();
    form("DE ", "DE12345678");
    EXPECT_EQ(check(), expected);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "EU adószám hiba !|Előírás : DE999999999, hossz : 11|rögzített : DE12345678, hossz : 10");
  }
  EXPECT_TRUE(sent.empty()) << "an accepted faulty number is not sent";

  // "M": the table is maintained, the entry stays refused; the changed pattern applies next time.
  onMaintain = [] {
    const Value eu = rt::publics::get("euorszag");
    ASSERT_TRUE(DBSELECT(eu));
    table::WorkArea* w = table::workAreas().currentArea();
    w->goTop();
    ASSERT_TRUE(DB_IO(eu, DBIO_RLOCK));
    w->fieldPut("EUADOSZ", Value("DE99999999"));
    DB_IO(eu, DBIO_COMMIT);
    DB_IO(eu, DBIO_UNLOCK);
  };
  seed("partner", {{{"PSZAM", Value(1)}}});
  ASSERT_TRUE(DBSELECT(rt::publics::get("partner")));
  const int here = table::workAreas().current();
  answers = {"M", "N"};
  form("DE ", "DE12345678", false);
  EXPECT_FALSE(check());
  EXPECT_EQ(maintained, 1);
  EXPECT_EQ(table::workAreas().current(), here);
  boxes.clear();
  EXPECT_TRUE(check());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Country, OnlineQuestionOncePerRunAndAcceptedNumberNotResent) {
  patterns({{"DE", "DE999999999"}});
  standInLibrary();
  answers = {"I"};
  form("DE ", "DE123456789");
  EXPECT_TRUE(check());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Az adószám helyességét ellenőrzi|a nemzetközi adatbázisban ?");
  EXPECT_EQ(letters[0], "INK");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].stringOr(""), "DE123456789");

  form("DE ", " DE123456789 ");
  EXPECT_TRUE(check());
  EXPECT_EQ(sent.size(), 1u) << "the accepted number is not sent again";

  form("DE ", "DE12345678");  // a prefix of the accepted number is another number
  answers = {"E"};
  EXPECT_TRUE(check());
  EXPECT_EQ(sent.size(), 1u) << "accepted as faulty: no online step";

  form("DE ", "DE987654321");
  online = Value(false);
  EXPECT_FALSE(check()) << "the service says no";
  ASSERT_EQ(sent.size(), 2u);
  online = Value();
  form("DE ", "DE111111111");
  EXPECT_TRUE(check()) << "no answer from the service: the pattern result stands";
  form("DE ", "DE111111111");
  EXPECT_TRUE(check());
  EXPECT_EQ(sent.size(), 4u) << "a number the service did not confirm is asked again";
  EXPECT_EQ(boxes.size(), 2u) << "the question once, and the one pattern box";

  form("DE ", "DE222222222", false);
  EXPECT_TRUE(check());
  EXPECT_EQ(sent.size(), 4u) << "an entry left unchanged is not sent";

  // Only the same number counts as already accepted, not one that the accepted number begins with.
  online = Value(true);
  form("AT ", "ATU12345678");
  EXPECT_TRUE(check());
  form("AT ", "ATU1234");
  EXPECT_TRUE(check());
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[5].stringOr(""), "ATU1234");
}

TEST_F(Country, OnlineAnswersNoAndNotLater) {
  patterns({{"DE", "DE999999999"}});
  standInLibrary();
  answers = {"N"};
  form("DE ", "DE123456789");
  EXPECT_TRUE(check());
  form("DE ", "DE123456780");
  EXPECT_TRUE(check());
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(boxes.size(), 1u);

  partners::country_detail::resetForTests();
  answers = {"K"};
  form("DE ", "DE123456789");
  EXPECT_TRUE(check());
  form("DE ", "DE123456780");
  EXPECT_TRUE(check());
  ASSERT_EQ(sent.size(), 2u) << "the library is told at every step";
  EXPECT_TRUE(sent[0].isLogical() && !sent[0].asLogical());
}

TEST_F(Country, OnlineCheckOffWithoutLibraryOrWithOptOut) {
  patterns({{"DE", "DE999999999"}});
  unregisterLibraryModule("ZTEUADO");
  form("DE ", "DE123456789");
  EXPECT_TRUE(check());
  EXPECT_TRUE(boxes.empty()) << "no library: no question";

  partners::country_detail::resetForTests();
  standInLibrary();
  // The settings file's name with a "MENT" in a folder name: every "MENT" is replaced.
  fs::create_directories(data_ / "MENTES");
  rt::registerFunction("SETMEMFILE", [this](rt::Args) { return Value((data_ / "MENTES" / "XMENT01").string()); });
  fs::create_directories(data_ / "EU_EES");
  std::ofstream((data_ / "EU_EES" / "XEU_E01.TXT").string()) << "";
  form("DE ", "DE123456789");
  EXPECT_TRUE(check());
  EXPECT_TRUE(boxes.empty()) << "opted out";
  EXPECT_TRUE(sent.empty());
}

TEST_F(Country, ValidBlockOfTheEntry) {
  patterns({{"DE", "DE999999999"}});
  const Value block = partners::EUVALIDBLK(Value(4), Value(24));
  ASSERT_TRUE(block.isBlock());
  form("DE ", "DE12345678", false);
  answers = {"J"};
  EXPECT_FALSE(rt::evalBlock(block).logicalOr(true));
  form("DE ", "DE123456789", false);
  EXPECT_TRUE(rt::evalBlock(block).logicalOr(false));
}

// ---- the EU VAT-number service -----------------------------------------------------------

std::string fixture(const char* name) {
  std::ifstream in(std::string(VAB_TEST_SOURCE_DIR) + "/master/partners/vies/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A one-request HTTP server on the loopback interface answering with a fixture.
class FixtureServer {
 public:
  FixtureServer(int status, std::string body) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, status, body = std::move(body)] {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string in;
      char buf[4096];
      size_t need = std::string::npos;
      while (need == std::string::npos || in.size() < need) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<size_t>(n));
        const size_t head = in.find("\r\n\r\n");
        if (need == std::string::npos && head != std::string::npos) {
          const size_t cl = in.find("Content-Length: ");
          need = head + 4 + (cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16)));
        }
      }
      request_ = in;
      const std::string reply = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/xml\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  ~FixtureServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/checkVatService"; }
  // Read only after the exchange (the client has the reply).
  const std::string& request() const { return request_; }

 private:
  int fd_ = -1, port_ = 0;
  std::thread thread_;
  std::string request_;
};

TEST(Vies, RepliesOfTheService) {
  const struct {
    const char* file;
    int status;
    net::ViesStatus expected;
    const char* detail;
  } cases[] = {{"valid.xml", 200, net::ViesStatus::Valid, ""},
               {"invalid.xml", 200, net::ViesStatus::Invalid, ""},
               {"fault.xml", 500, net::ViesStatus::Unavailable, "MS_UNAVAILABLE"},
               {"invalid_input.xml", 500, net::ViesStatus::Invalid, "INVALID_INPUT"}};
  for (const auto& c : cases) {
    const std::string body = fixture(c.file);
    ASSERT_FALSE(body.empty()) << c.file;
    const net::ViesAnswer a = net::viesParse(c.status, body);
    EXPECT_EQ(a.status, c.expected) << c.file;
    EXPECT_EQ(a.detail, c.detail) << c.file;
  }
  EXPECT_EQ(net::viesParse(503, "").status, net::ViesStatus::Unavailable);
  EXPECT_EQ(net::viesParse(200, "<html>maintenance</html>").status, net::ViesStatus::Unavailable);
}

TEST(Vies, RequestCarriesCountryAndNumberEscaped) {
  const std::string r = net::viesRequest("DE123456789");
  EXPECT_NE(r.find("<urn:countryCode>DE</urn:countryCode>"), std::string::npos);
  EXPECT_NE(r.find("<urn:vatNumber>123456789</urn:vatNumber>"), std::string::npos);
  const std::string hostile = net::viesRequest("DE1</urn:vatNumber><x>&");
  EXPECT_NE(hostile.find("<urn:vatNumber>1&lt;/urn:vatNumber&gt;&lt;x&gt;&amp;</urn:vatNumber>"), std::string::npos);
}

TEST(Vies, ExchangeWithALocalService) {
  {
    FixtureServer server(200, fixture("valid.xml"));
    const net::ViesAnswer a = net::viesCheck(server.url(), "DE123456789", 30);
    EXPECT_EQ(a.status, net::ViesStatus::Valid) << a.detail;
    EXPECT_NE(server.request().find("<urn:vatNumber>123456789</urn:vatNumber>"), std::string::npos);
  }
  {
    FixtureServer server(500, fixture("fault.xml"));
    EXPECT_EQ(net::viesCheck(server.url(), "DE123456789", 30).status, net::ViesStatus::Unavailable);
  }
  // Nobody listens on a port just closed.
  int port = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::close(fd);
  }
  EXPECT_EQ(net::viesCheck("http://127.0.0.1:" + std::to_string(port) + "/", "DE123456789", 30).status,
            net::ViesStatus::Unavailable);
  const net::ViesAnswer plain = net::viesCheck("http://example.invalid/checkVatService", "DE123456789", 30);
  EXPECT_EQ(plain.status, net::ViesStatus::Unavailable);
  EXPECT_NE(plain.detail.find("https"), std::string::npos) << "plain HTTP only on the loopback interface";
}

// The program's own library module, pointed at the fixture service by the setting.
class CountryService : public Country {
 protected:
  void SetUp() override {
    Country::SetUp();
    if (const char* e = std::getenv("VAB_VIES_ENDPOINT")) oldEndpoint_ = e;
    hadEndpoint_ = std::getenv("VAB_VIES_ENDPOINT") != nullptr;
  }
  void TearDown() override {
    if (hadEndpoint_) ::setenv("VAB_VIES_ENDPOINT", oldEndpoint_.c_str(), 1);
    else ::unsetenv("VAB_VIES_ENDPOINT");
    Country::TearDown();
  }
  bool ask(int status, const char* file, const std::string& number) {
    FixtureServer server(status, fixture(file));
    ::setenv("VAB_VIES_ENDPOINT", server.url().c_str(), 1);
    form("DE ", number);
    return check();
  }
  std::string oldEndpoint_;
  bool hadEndpoint_ = false;
};

TEST_F(CountryService, ValidInvalidAndFault) {
  ASSERT_FALSE(savedModule_.empty()) << "the program registers the library module";
  patterns({{"DE", "DE999999999"}});
  answers = {"I"};
  EXPECT_TRUE(ask(200, "valid.xml", "DE123456789"));
  EXPECT_EQ(boxes.size(), 1u) << "only the question";

  EXPECT_FALSE(ask(200, "invalid.xml", "DE999999999"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("érvénytelen"), std::string::npos) << boxes[1];

  EXPECT_TRUE(ask(500, "fault.xml", "DE111111111")) << "service down: the pattern result stands";
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[2].find("nem érhető el"), std::string::npos) << boxes[2];
}

// A service that takes the connection and never answers: the window that asked waits with its
// title saying so, another window's timer keeps ticking meanwhile, and Esc gives the wait up
// (no answer, no outage message).
TEST_F(CountryService, ASilentServiceHoldsUpOnlyTheWindowThatAsked) {
  ASSERT_FALSE(savedModule_.empty());
  gui::test::app();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 4), 0);  // the kernel takes the connection; nobody reads or answers
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::setenv("VAB_VIES_ENDPOINT", ("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/checkVatService").c_str(), 1);

  const rt::NativeFn check = savedModule_.at("NETEUADOSZELL");
  std::shared_ptr<gui::Window> asking;
  Value answer(true);
  bool answered = false;
  auto asker = gui::test::startThread([&] {
    asking = gui::Window::createDialog("Partner", {100, 100}, {300, 120});
    asking->show();
    std::vector<Value> args{Value("DE123456789")};
    answer = check(rt::Args(std::span<Value>(args)));
    answered = true;
    asking->destroy();
  });
  int ticks = 0;
  bool stop = false;
  auto ticker = gui::test::startThread([&] {
    while (!stop) {
      gui::sleep(50);
      ++ticks;
    }
  });
  ASSERT_TRUE(gui::test::pumpUntil([&] { return ticks >= 5; }));
  EXPECT_FALSE(answered);
  EXPECT_TRUE(asker->running());
  ASSERT_TRUE(asking);
  EXPECT_NE(asking->title().find("Esc"), std::string::npos) << asking->title();

  gui::test::sendKey(*asker, 27);
  ASSERT_TRUE(gui::test::waitThreadEnd(*asker));
  EXPECT_TRUE(answered);
  EXPECT_TRUE(answer.isNil());
  EXPECT_TRUE(boxes.empty());
  stop = true;
  ASSERT_TRUE(gui::test::waitThreadEnd(*ticker));
  ::close(fd);
}

}  // namespace
}  // namespace vab::testing
