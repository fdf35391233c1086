// The cash vouchers of a branch at the head office: the cash-desk code from the voucher number,
// items whose only changes are their ledger accounts kept, links matched by their content, and
// the one-off repairs of the central vouchers.
#include "exchange/branch/cash_repairs.h"
#include "exchange/branch/merge_fixture.h"
#include "exchange/branch/stopped_merge.h"

namespace vab::testing {
namespace {

namespace br = branch;

class CashMerge : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    centralTable("PTARFEJ", "PTSZAM");
    centralTable("PTARTET", "PTTSOR", catalogueFieldsWithJob());
    centralTable("KSZAMBAN", "KSZAMSZAM");
  }
  static std::vector<table::FieldDef> catalogueFieldsWithJob() {
    auto f = catalogueFields("PTARTET");
    f.push_back({"PTTEMASZAM", 'C', 10, 0});
    return f;
  }
  static Rec voucher(double number, int desk = 0) {
    std::vector<Value> v(15);
    v[0] = Value(number, 0);
    v[1] = Value("B");
    v[14] = Value(desk);
    return {v};
  }
  static Rec item(double number, int line, const char* account, double amount, const char* contra = "",
                  bool deleted = false) {
    return {{Value(number, 0), Value(line), Value("K01"), Value(account), Value("tétel"), Value(amount, 2), Value(contra)},
            deleted};
  }
};

// The desk code of a new voucher is the fifth character of its number under PKODKIEG.TXT: a
// digit gives itself, a place that is no digit gives 0; a voucher held already keeps its code.
TEST_F(CashMerge, DeskCodeFromTheVoucherNumber) {
  marker("PKODKIEG.TXT");
  central("PTARFEJ", {voucher(2026300007, 7)});
  received("PTARFEJ", {voucher(2026500001), voucher(2026300007), voucher(26001, 0)});
  ASSERT_TRUE(run({br::kSectionCash}));
  const auto r = rows("PTARFEJ");
  ASSERT_EQ(r.size(), 3u);
  struct {
    double number;
    double desk;
  } const want[] = {{26001, 0}, {2026300007, 7}, {2026500001, 5}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i][0].asNumber(), want[i].number);
    EXPECT_EQ(r[i][14].numberOr(-1), want[i].desk) << want[i].number;
  }
  EXPECT_EQ(frame.receipt(br::kRowCash, 1).numberOr(0), 2026500001);
  EXPECT_EQ(frame.receipt(br::kRowCash, 2).numberOr(0), 26001);
}

// An item whose received copy differs only in its ledger accounts keeps the head office's
// coding; one whose amount differs is written over whole; a received extra item is appended and
// a deleted one deletes its central twin.
TEST_F(CashMerge, AccountsTheHeadOfficeCodedAreKept) {
  central("PTARFEJ", {voucher(2026300001)});
  central("PTARTET", {item(2026300001, 1, "311", 100, "466"), item(2026300001, 2, "381", 50, "466"),
                      item(2026300001, 3, "384", 10)});
  received("PTARFEJ", {voucher(2026300001)});
  received("PTARTET", {item(2026300001, 1, "999", 100, "000"), item(2026300001, 2, "999", 55, "000"),
                       item(2026300001, 3, "384", 10, "", true), item(2026300001, 4, "311", 1)},
           catalogueFields("PTARTET"));
  ASSERT_TRUE(run({br::kSectionCash}));
  const auto r = rows("PTARTET", 0);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(s(r[0][3]), "311");
  EXPECT_EQ(s(r[0][6]), "466");
  EXPECT_EQ(s(r[1][3]), "999") << "the amount changed: written over, accounts too";
  EXPECT_EQ(r[1][5].asNumber(), 55);
  EXPECT_TRUE(r[2].back().asLogical());
  EXPECT_EQ(r[3][1].asNumber(), 4);
  EXPECT_EQ(s(r[3][7]), "") << "a line appended to a held voucher takes no job number";
}

// Under B.I.K the new voucher's items take the job number from the voucher number, except on
// accounts beginning with 46; the central vouchers are repaired once and the marker written.
TEST_F(CashMerge, JobNumbersAndTheOneOffRepairs) {
  frame.lBik = true;
  central("PTARFEJ", {voucher(2026200001, 0), voucher(2026400002, 4)});
  central("PTARTET", {item(2026200001, 1, "311", 1), item(2026200001, 2, "466", 1)});
  received("PTARFEJ", {voucher(2026100009)});
  received("PTARTET", {item(2026100009, 1, "311", 5), item(2026100009, 2, "466", 5), item(2026100009, 3, "4711", 5)},
           catalogueFields("PTARTET"));
  ASSERT_TRUE(run({br::kSectionCash}));
  const auto h = rows("PTARFEJ");
  EXPECT_EQ(h[0][14].asNumber(), 1) << "new voucher: B.I.K gives the desk code too";
  EXPECT_EQ(h[1][14].asNumber(), 2) << "repaired";
  EXPECT_EQ(h[2][14].asNumber(), 4) << "kept";
  const auto t = rows("PTARTET", 0);
  ASSERT_EQ(t.size(), 5u);
  const char* jobs[] = {"2000", "", "1000", "", "1000"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(s(t[i][7]), jobs[i]) << i;
  std::ifstream in(data_ / "PTKODJAV.TXT");
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "Kesz");
}

// Links of an invoice: one held already is only brought to the received deleted flag, another is
// appended, one without a cash voucher is not taken; an invoice not linked yet gets all of its.
TEST_F(CashMerge, LinksAreMatchedByContent) {
  central("KSZAMBAN", {{{Value("S-1"), Value(0), Value(100.0, 2), Value(2026300001, 0)}}});
  received("PTARFEJ", {voucher(2026300001)});
  received("KSZAMBAN", {{{Value("S-1"), Value(0), Value(100.0, 2), Value(2026300001, 0)}, true},
                        {{Value("S-1"), Value(0), Value(20.0, 2), Value(2026300002, 0)}},
                        {{Value("S-1"), Value(7), Value(5.0, 2), Value(0, 0)}},
                        {{Value("S-2"), Value(0), Value(9.0, 2), Value(2026300003, 0)}}});
  ASSERT_TRUE(run({br::kSectionCash}));
  const auto r = rows("KSZAMBAN", 0);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].back().asLogical()) << "deleted at the branch";
  EXPECT_EQ(r[1][2].asNumber(), 20);
  EXPECT_EQ(s(r[2][0]), "S-2");
  ASSERT_TRUE(run({br::kSectionCash}));
  EXPECT_EQ(rows("KSZAMBAN", 0).size(), 3u) << "the same archive again appends nothing";
}

// Two links of one invoice alike in every field (a voucher that paid the same sum twice) are
// both taken once, and the same archive again adds neither.
TEST_F(CashMerge, TwinLinksAreTakenOnce) {
  received("PTARFEJ", {voucher(2026300001)});
  const Rec twin{{Value("S-1"), Value(0), Value(50.0, 2), Value(2026300001, 0)}};
  received("KSZAMBAN", {twin, twin});
  for (int run_ = 1; run_ <= 3; ++run_) {
    ASSERT_TRUE(run({br::kSectionCash}));
    EXPECT_EQ(rows("KSZAMBAN", 0).size(), 2u) << "run " << run_;
  }
}

// A station that dies in the vouchers, after the partners were merged: the next run finishes the
// merge from the journal, and nothing is there twice (partners, vouchers, items, links, the
// receipt record).
TEST_F(CashMerge, AMergeStoppedInTheVouchersIsFinishedOnce) {
  centralTable("MFOGAD", "MSORSZ");
  received("PARTNER", {{{Value(1), Value("Kovács Bt.")}}, {{Value(2), Value("Nagy Kft.")}}});
  received("PTARFEJ", {voucher(2026300001), voucher(2026300002)});
  received("PTARTET", {item(2026300001, 1, "311", 1), item(2026300002, 1, "311", 2)}, catalogueFields("PTARTET"));
  received("KSZAMBAN", {{{Value("S-1"), Value(0), Value(1.0, 2), Value(2026300001, 0)}}});
  table::workAreas().closeAll();
  const auto sections = {br::kSectionPartners, br::kSectionCash, br::kSectionReceiptLog};
  ASSERT_TRUE(diesAtWrite([](const std::string& section, int64_t record) { return section == "PTARFEJ" && record == 2; },
                          [&] { run(sections); }));
  EXPECT_EQ(rows("partner").size(), 2u);
  EXPECT_EQ(rows("PTARFEJ").size(), 1u) << "stopped in the vouchers";
  std::filesystem::remove_all(stage_);
  {
    rt::ShowDeletedScope all(true);
    EXPECT_EQ(br::finishStoppedImports(), 1);
  }
  table::workAreas().closeAll();
  EXPECT_EQ(rows("partner").size(), 2u);
  EXPECT_EQ(rows("PTARFEJ").size(), 2u);
  EXPECT_EQ(rows("PTARTET").size(), 2u);
  EXPECT_EQ(rows("KSZAMBAN").size(), 1u);
  EXPECT_EQ(rows("MFOGAD").size(), 1u);
}

// The repairs on their own: a numeric voucher number's fifth place counts its leading blanks;
// a position of 0 writes nothing.
TEST_F(CashMerge, RepairsOnTheirOwn) {
  central("PTARFEJ", {voucher(12345, 0), voucher(2026900001, 0)});
  central("PTARTET", {item(2026900001, 1, "311", 1)});
  ASSERT_TRUE(DBSELECT(rt::publics::get("PTARFEJ"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  br::MPTKODJAV();
  table::workAreas().closeAll();
  const auto h = rows("PTARFEJ");
  EXPECT_EQ(h[0][14].asNumber(), 0) << "\"     12345\": a blank in fifth place";
  EXPECT_EQ(h[1][14].asNumber(), 9);
  ASSERT_TRUE(DBSELECT(rt::publics::get("PTARTET"), Value(false), Value(1)));
  table::workAreas().currentArea()->goTop();
  br::MPTTEMAJAV(0);
  table::workAreas().closeAll();
  EXPECT_EQ(s(rows("PTARTET")[0][7]), "");
}

}  // namespace
}  // namespace vab::testing
