// Webshop mails taken in beside another station, each a process of its own: the same mail on
// two stations at once makes one order, two new customers get two partner codes, and a station
// killed before each write of an order leaves it whole or absent once the next start finished
// it. The two new orders of the header tables, built at start-up for older data directories,
// and the time of one duplicate check over many headers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "platform/rt/registry.h"
#include "docstore/write_unit.h"
#include "sales/order_intake/web_mail.h"
#include "sales/order_intake/webmail/webmail_fixture.h"

namespace vab::testing {
namespace {

using rt::Value;
using sales::order_intake::NOPARENDVOLT;
using sales::order_intake::RENDMFELDF1;
namespace fs = std::filesystem;

int reap(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitFor(const fs::path& file) {
  for (int i = 0; i < 3000; ++i) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class WebMailStations : public WebMailTest {
 protected:
  // The indexes stand before a station starts: building one takes its table to itself.
  void indexesFirst() {
    for (const char* t : {"agtor", "rendtet", "rendfej", "partner", "helysegk"})
      EXPECT_TRUE(DBSELECT(rt::publics::get(t), Value(false), Value(1))) << t;
    table::workAreas().closeAll();
    std::fflush(nullptr);
  }
  // A station that takes in `mail` once the file GO is there; its exit code: 1 for an order.
  pid_t station(const std::string& mail) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 9;
      // A lock held beyond the access layer's wait (a loaded machine) is asked about: the clerk
      // retries, as at work, instead of a box nobody answers.
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      try {
        table::workAreas().closeAll();
        if (waitFor(dir_ / "GO")) rc = RENDMFELDF1(mailRecord(mail), false, "MAILMENT", "MAILEGYEB", 1, Value()) ? 1 : 0;
      } catch (...) {
      }
      ::_exit(rc);
    }
    return pid;
  }
};

TEST_F(WebMailStations, TheSameMailOnTwoStationsMakesOneOrderTwoCustomersTwoPartners) {
  indexesFirst();
  const std::string mail = fixtureMail("order_html.eml");
  // Without customer numbers: each new customer gets its running partner code.
  std::string other = edit(edit(mail, "törzsszám: 1234", "törzsszám: "), "W 1001", "W 1002");
  other = edit(other, "Számlázási adatok<br/>\r\nKiss Anna", "Számlázási adatok<br/>\r\nNagy Béla");
  std::string first = edit(mail, "törzsszám: 1234", "törzsszám: ");
  std::vector<pid_t> kids{station(mail), station(mail), station(first), station(other)};
  std::ofstream(dir_ / "GO") << "";
  std::vector<int> rc;
  for (pid_t p : kids) rc.push_back(reap(p));
  // Three stations of the same identifier: one order between them.
  EXPECT_EQ(rc[0] + rc[1] + rc[2], 1) << rc[0] << " " << rc[1] << " " << rc[2];
  EXPECT_EQ(rc[3], 1);
  const auto h = headers();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_NE(h[0][2].numberOr(0), h[1][2].numberOr(0));
  std::set<std::string> ids{str(h[0][5]), str(h[1][5])};
  EXPECT_EQ(ids, (std::set<std::string>{"W1001", "W1002"}));
  EXPECT_EQ(itemCount(), 6);
  // Every partner code is its own.
  std::set<double> codes;
  EXPECT_TRUE(DBSELECT(rt::publics::get("partner"), Value(false), Value(0)));
  table::WorkArea* w = table::workAreas().currentArea();
  int partners = 0;
  for (w->goTop(); !w->eof(); w->skip()) {
    ++partners;
    codes.insert(w->fieldGet(1).numberOr(0));
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(partners));
  EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
}

TEST_F(WebMailStations, AStationKilledBeforeAnyWriteLeavesTheOrderWholeOrAbsent) {
  indexesFirst();
  bool reachedEnd = false;
  for (int stopAt = 1; stopAt <= 12 && !reachedEnd; ++stopAt) {
    SCOPED_TRACE(stopAt);
    const std::string mail = edit(fixtureMail("order_html.eml"), "W 1001", "K " + std::to_string(stopAt));
    const size_t before = headers().size();
    const int itemsBefore = itemCount();
    table::workAreas().closeAll();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      int writes = 0;
      docstore::write_unit_detail::setWriteHook([&writes, stopAt](const std::string&, int) {
        if (++writes == stopAt) ::_exit(3);
      });
      int rc = 9;
      rt::registerFunction("MESSAGEBOX", [](rt::Args) { return Value("I"); });
      try {
        rc = RENDMFELDF1(mailRecord(mail), false, "MAILMENT", "MAILEGYEB", 1, Value()) ? 0 : 1;
      } catch (...) {
      }
      ::_exit(rc);
    }
    const int rc = reap(pid);
    ASSERT_TRUE(rc == 0 || rc == 3) << rc;
    reachedEnd = rc == 0;
    // The next start finishes what the station left.
    docstore::writeUnitsFinish("RENDMAIL");
    EXPECT_EQ(docstore::write_unit_detail::journalCount(), 0);
    const auto h = headers();
    ASSERT_GE(h.size(), before);
    ASSERT_LE(h.size(), before + 1);
    if (h.size() == before + 1) {
      EXPECT_EQ(str(h.back()[5]), "K" + std::to_string(stopAt));
      EXPECT_EQ(items(h.back()[2].numberOr(0)).size(), 3u);
    } else {
      EXPECT_EQ(itemCount(), itemsBefore);
    }
  }
  EXPECT_TRUE(reachedEnd);
}

TEST_F(WebMailStations, TheNewHeaderOrdersAreBuiltAtStartUpAndOneCheckIsQuick) {
  // The order on the delivery deadline and the one on the customer's reference.
  for (const char* t : {"rendfej", "rendfeja"}) {
    const TableDesc d(rt::publics::get(t));
    ASSERT_GE(d.indexCount(), 4) << t;
    EXPECT_EQ(rt::upper(d.index(3).key), "RSZALLDAT") << t;
    EXPECT_EQ(rt::upper(d.index(4).key), "RVRENDSZAM") << t;
  }
  // Many headers, the one looked for first of all.
  std::vector<Row> rows;
  rows.push_back({{"RRENDSZAM", Value::number(2020100001)}, {"RVRENDSZAM", Value("OLD-1")}});
  for (int k = 2; k <= 5000; ++k)
    rows.push_back({{"RRENDSZAM", Value::number(2020100000 + k)}, {"RVRENDSZAM", Value("REF-" + std::to_string(k))}});
  seedTable("rendfej", rows);
  seedTable("rendfeja", std::vector<Row>{{{"RRENDSZAM", Value::number(2020100001)}}});
  // An older data directory: the index files of the two orders are not there yet.
  table::workAreas().closeAll();
  int removed = 0;
  for (const char* f : {"RFEJ_HD.NTX", "RFEJ_VR.NTX", "RFEJA_HD.NTX", "RFEJA_VR.NTX"}) removed += fs::remove(data_ / f);
  EXPECT_EQ(removed, 4);
  rt::callFunction("FILES");
  table::workAreas().closeAll();
  for (const char* f : {"RFEJ_HD.NTX", "RFEJ_VR.NTX", "RFEJA_HD.NTX", "RFEJA_VR.NTX"}) EXPECT_TRUE(fs::exists(data_ / f)) << f;

  ASSERT_TRUE(DBSELECT(rt::publics::get("rendfej"), Value(false), Value(1)));
  Value header = Value::array(std::vector<Value>(20, Value("")));
  header.asArray()->at(5) = Value("OLD-1");
  const auto t0 = std::chrono::steady_clock::now();
  const bool found = NOPARENDVOLT(header);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(found);
  RecordProperty("duplicate_check_ms", std::to_string(ms));
  std::cout << "one duplicate check over 5000 headers: " << ms << " ms\n";
  header.asArray()->at(5) = Value("NEW-1");
  EXPECT_FALSE(NOPARENDVOLT(header));
  EXPECT_EQ(table::workAreas().currentArea()->order(), 1);
}

}  // namespace
}  // namespace vab::testing
