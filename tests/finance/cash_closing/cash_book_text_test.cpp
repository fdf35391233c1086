// The cash book on a character printer: the bytes of a whole run, in code page 437 (its own box
// junctions) and 852, equal the fixtures.
#include <cstdlib>

#include "cbook_fixture.h"
#include "test_paths.h"

namespace vab::finance::closing::cash_book_text_test {

using rt::Value;
using namespace cbook_fixture;

class CbookText : public CbookTest {};

TEST_F(CbookText, BytesEqualTheFixtures) {
  rt::publics::set("SMGrafic", Value(false));
  rt::publics::set("SMPdf", Value(false));
  desk(1, "Fő pénztár", "", "5;500;20000");
  desk(2, "Bolt");
  voucher(1, "B", date(2025, 1, 2), 1, {{"1", "911", "Eladás", 1000}});
  voucher(2, "B", date(2025, 1, 2), 2, {{"1", "911", "Másik pénztár", 77}});
  voucher(3, "K", date(2025, 1, 3), 1, {{"2", "511", "Anyag", 236.72}, {"3", "466", "27% ÁFA", 63.78}});
  closing(date(2025, 1, 1), date(2025, 1, 3), 500, 1000, 300.5, 1);
  answer = "I";  // separators
  for (int codePage : {437, 852}) {
    SCOPED_TRACE(codePage);
    rt::publics::set("SMPrKod", Value(codePage));
    const std::string got = printedBytes(date(2025, 1, 1), date(2025, 1, 3), Value(1));
    EXPECT_TRUE(previews.empty());
    // The sheet's left junction: ╟ in 437, ╠ otherwise.
    const char junction = static_cast<char>(codePage == 437 ? 199 : 204);
    EXPECT_NE(got.find(std::string(1, junction) + "\xC4\xC4\xC4\xC4\xC2"), std::string::npos);
    const std::string fixture =
        std::string(VAB_TEST_SOURCE_DIR) + "/finance/cash_closing/fixtures/cash_book_" + std::to_string(codePage) + ".prn";
    if (std::getenv("VAB_WRITE_FIXTURES")) std::ofstream(fixture, std::ios::binary) << got;
    std::ifstream in(fixture, std::ios::binary);
    ASSERT_TRUE(in) << fixture;
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want);
  }
}

}  // namespace vab::finance::closing::cash_book_text_test
