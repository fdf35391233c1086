#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memfile.h"
#include "platform/rt/memvar.h"
#include "platform/rt/task.h"

using namespace vab::rt;
namespace fs = std::filesystem;

namespace {

// Same type, same content, same decimals, arrays element by element.
::testing::AssertionResult sameValue(const Value& a, const Value& b) {
  if (a.type() != b.type()) return ::testing::AssertionFailure() << debugString(a) << " vs " << debugString(b);
  bool eq = true;
  switch (a.type()) {
    case Type::Nil: break;
    case Type::Logical: eq = a.asLogical() == b.asLogical(); break;
    case Type::Numeric: {
      double x = a.asNumber(), y = b.asNumber();
      eq = (x == y || (std::isnan(x) && std::isnan(y))) && std::signbit(x) == std::signbit(y) &&
           a.decimals() == b.decimals();
      break;
    }
    case Type::Character: eq = a.asString() == b.asString(); break;
    case Type::Date: eq = a.asDate() == b.asDate(); break;
    case Type::Array: {
      const auto& x = a.asArray()->items;
      const auto& y = b.asArray()->items;
      if (x.size() != y.size()) return ::testing::AssertionFailure() << "array sizes differ";
      for (size_t i = 0; i < x.size(); ++i) {
        auto r = sameValue(x[i], y[i]);
        if (!r) return r << " at element " << i + 1;
      }
      break;
    }
    default: eq = false;
  }
  if (!eq) return ::testing::AssertionFailure() << debugString(a) << " vs " << debugString(b);
  return ::testing::AssertionSuccess();
}

NamedValues sampleVars() {
  Value printer = Value::array({"HP LaserJet", Value(2.5, 1), true, Value::array({1, Value::array({})}),
                                Date::fromYmd(2024, 2, 29), Value()});
  return {
      {"SMGRAFIC", true},
      {"SMALAHUZ", false},
      {"SMSOR_LAP", 60},
      {"SMBALMARGO", Value(-12.345, 3)},
      {"SMNAGY", Value(123456789012.5, 1)},
      {"SMNEGZERO", Value(-0.0, 2)},
      {"SMPRFONT_G", "10.Courier New"},
      {"SMSZOVEG", "árvíztűrő TÜKÖRFÚRÓGÉP € 😀"},
      {"SMURES", ""},
      {"SMBINARIS", std::string("a\0b\x1A\xFF", 5)},
      {"SMDATUM", Date::fromYmd(2026, 12, 17)},
      {"SMURESDAT", Date()},
      {"SMPRTIP_G", Value()},
      {"SMHPLASERJETP1102W", printer},
  };
}

class MemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vab-memfile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    for (const auto& n : publics::names("SM*")) publics::release(n);
    publics::release("XSMA");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

}  // namespace

TEST_F(MemFileTest, EveryValueTypeRoundTrips) {
  NamedValues vars = sampleVars();
  NamedValues back = decodeMemFile(encodeMemFile(vars));
  ASSERT_EQ(back.size(), vars.size());
  for (size_t i = 0; i < vars.size(); ++i) {
    EXPECT_EQ(back[i].first, vars[i].first);
    EXPECT_TRUE(sameValue(back[i].second, vars[i].second)) << vars[i].first;
  }
  EXPECT_TRUE(decodeMemFile(encodeMemFile({})).empty());
}

TEST_F(MemFileTest, SavesTheVisibleMatchingVariablesAndRestoresAdditively) {
  for (auto& [n, v] : sampleVars()) publics::set(n, v);
  publics::set("XSMA", 1);           // does not match SM*
  publics::set("SMRESZ", "public");  // hidden by a PRIVATE below
  std::string file = dir_ + "/MENTTEST.XPF";
  {
    PrivateScope s;
    s.declare("SMRESZ", "private");
    s.declare("SMCSAK", 7);
    MemSaveResult r = saveMemFile(file, "SM*");
    EXPECT_EQ(r.saved, sampleVars().size() + 2);
    EXPECT_TRUE(r.skipped.empty());
  }
  // Change some, add one the file does not hold, drop one it does.
  publics::set("SMGRAFIC", false);
  publics::set("SMSOR_LAP", 72);
  publics::set("SMUJ", "stays");
  publics::release("SMDATUM");

  EXPECT_EQ(restoreMemFile(file), sampleVars().size() + 2);
  for (auto& [n, v] : sampleVars()) EXPECT_TRUE(sameValue(publics::get(n), v)) << n;
  EXPECT_EQ(publics::get("SMUJ").asString(), "stays");
  EXPECT_EQ(publics::get("SMRESZ").asString(), "private");  // the value that was visible
  EXPECT_EQ(publics::get("SMCSAK").asNumber(), 7);          // saved as PRIVATE, back as PUBLIC
  EXPECT_EQ(publics::get("XSMA").asNumber(), 1);

  // A visible PRIVATE takes the restored value; the PUBLIC behind it stays.
  publics::set("SMSOR_LAP", 1);
  {
    PrivateScope s;
    s.declare("SMSOR_LAP", 2);
    restoreMemFile(file);
    Value v;
    ASSERT_TRUE(findVar("SMSOR_LAP", v));
    EXPECT_EQ(v.asNumber(), 60);
  }
  EXPECT_EQ(publics::get("SMSOR_LAP").asNumber(), 1);
}

TEST_F(MemFileTest, UnstorableValuesAreLeftOutAndReported) {
  Value cyclic = Value::array({1});
  cyclic.asArray()->items.push_back(cyclic);
  NamedValues vars = {{"SMBLOKK", Value(CodeBlock::fromFunction([](Args) { return Value(); }))},
                      {"SMKOR", cyclic},
                      {"SMBENNE", Value::array({1, Value(CodeBlock::fromFunction([](Args) { return Value(); }))})},
                      {"SMJO", 5}};
  std::vector<std::string> skipped;
  NamedValues back = decodeMemFile(encodeMemFile(vars, &skipped));
  EXPECT_EQ(skipped, (std::vector<std::string>{"SMBLOKK", "SMKOR", "SMBENNE"}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].first, "SMJO");
  cyclic.asArray()->items.clear();  // break the cycle
}

TEST_F(MemFileTest, DamagedOrTruncatedFilesAreRefused) {
  const std::string good = encodeMemFile(sampleVars());
  ASSERT_FALSE(decodeMemFile(good).empty());
  auto refused = [](const std::string& bytes) {
    try {
      decodeMemFile(bytes);
      return false;
    } catch (const RuntimeError& e) {
      return e.info().genCode == EG_CORRUPTION;
    }
  };
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    EXPECT_TRUE(refused(bad)) << "byte " << i << " changed";
    EXPECT_TRUE(refused(good.substr(0, i))) << "cut at " << i;
  }
  EXPECT_TRUE(refused(good + "x"));
  EXPECT_TRUE(refused("SMGRAFIC = .T."));

  // Nothing is assigned from a damaged file, and the error names it.
  std::string file = dir_ + "/MENT.XPF";
  ASSERT_TRUE(writeFileAtomic(file, good.substr(0, good.size() - 3)));
  publics::set("SMGRAFIC", false);
  try {
    restoreMemFile(file);
    FAIL() << "a truncated file was loaded";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, EG_CORRUPTION);
    EXPECT_EQ(e.info().fileName, file);
  }
  EXPECT_FALSE(publics::get("SMGRAFIC").asLogical());
  try {
    restoreMemFile(dir_ + "/NINCS.XPF");
    FAIL() << "a missing file was loaded";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.info().genCode, EG_OPEN);
  }
}
