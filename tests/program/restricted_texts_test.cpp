// Restricted mode is the boundary for texts that other stations can write (index keys and
// conditions, descriptors read from shared files): tried as a hostile text would, with every
// module of the program registered. Calls that are not pure are refused at compile time; the
// functions flagged pure change nothing; values past the budget end in its error; a bad work
// area number is a runtime error.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <stdexcept>

#include "db/keys/keys.h"
#include "new_data_dir.h"
#include "platform/gui/testdriver.h"
#include "platform/rt/error.h"
#include "platform/rt/macro.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"

namespace vab {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// The lines of `after` that `before` has not, and the other way round.
std::string changes(const std::string& before, const std::string& after) {
  auto lines = [](const std::string& t) {
    std::multiset<std::string> out;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) out.insert(l.substr(0, 200));
    return out;
  };
  const auto b = lines(before), a = lines(after);
  std::string out;
  for (const auto& l : b)
    if (!a.count(l)) out += "- " + l + "\n";
  for (const auto& l : a)
    if (!b.count(l)) out += "+ " + l + "\n";
  return out;
}

// A sanitizer keeps freed memory aside for a while: the peak says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMeasured = false;
#else
constexpr bool kPeakMeasured = true;
#endif

int errorOf(const std::function<void()>& f, std::string* description = nullptr) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    if (description) *description = e.info().description;
    return e.info().genCode;
  }
  return 0;
}

class RestrictedTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::test::app();
    // Errors are answers here, not boxes for a user (a test before may have left the handler).
    savedErrorBlock_ = rt::setErrorBlock(Value());
    dir_ = testing::startInNewDataDir("vab-restricted");
    for (const char* box : {"MESSAGEBOX", "RMESSAGEBOX"}) {
      if (const rt::FunctionInfo* f = rt::findFunction(box)) saved_.push_back(*f);
      rt::registerFunction(box, [this](rt::Args) {
        ++boxes_;
        return Value("O");
      });
    }
    // A table open with a change not yet written: a function that writes it shows in the file.
    partner_ = rt::publics::get("partner");
    ASSERT_TRUE(DBSELECT(partner_));
    ASSERT_TRUE(DB_IO(partner_, DBIO_APPEND));
    area_ = table::workAreas().currentArea();
    area_->fieldPut(2, Value("Első partner"));
    DB_IO(partner_, DBIO_COMMIT);
    area_->fieldPut(2, Value("Módosított név"));
    // The article table that key functions read has its index files already.
    const Value agtor = rt::publics::get("agtor");
    ASSERT_TRUE(DBSELECT(agtor));
    DB_IO(agtor, DBIO_CLOSE);
    table::workAreas().select(area_->number());
  }
  void TearDown() override {
    table::workAreas().closeAll();
    for (const auto& f : saved_) rt::registerFunction(f);
    db::keys_detail::resetForTests();
    rt::setTaskDataDir("");
    rt::setDefaultDataDir("");
    rt::publics::clearAll();
    fs::remove_all(dir_);
    rt::setErrorBlock(savedErrorBlock_);
  }

  // Everything a pure function must leave as it was.
  std::string state() {
    std::ostringstream s;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      s << e.path().filename().string();
      if (e.is_regular_file())
        s << ' ' << e.file_size() << ' ' << e.last_write_time().time_since_epoch().count();
      s << '\n';
    }
    for (const std::string& n : rt::publics::names()) s << n << '=' << rt::debugString(rt::publics::get(n)) << '\n';
    const rt::Task& t = rt::currentTask();
    const rt::Settings& set = t.settings;
    s << set.exact << set.dateFormat << set.epoch << set.decimals << set.deleted << set.softSeek << set.century
      << set.fixed << set.device << set.insert << set.wrap << t.privates.size() << '\n';
    table::WorkAreas& w = table::workAreas();
    s << "current " << w.current() << '\n';
    for (int n : w.usedAreas()) {
      table::WorkArea* a = w.area(n);
      s << n << ' ' << a->alias() << ' ' << a->recNo() << ' ' << a->order() << ' ' << a->eof() << a->bof() << ' '
        << a->file().fileLocked() << ':';
      for (uint32_t r : a->lockList()) s << r << ',';
      s << rt::debugString(a->fieldGet(2)) << '\n';
    }
    // The compiled-text cache and the list of names called but missing only grow as any
    // evaluation makes them.
    s << "registry " << rt::registryGeneration() << " boxes " << boxes_ << '\n';
    return s.str();
  }

  fs::path dir_;
  Value partner_;
  table::WorkArea* area_ = nullptr;
  int boxes_ = 0;
  std::vector<rt::FunctionInfo> saved_;
  Value savedErrorBlock_;
};

// Every function flagged pure, called with sample arguments, changes no file, variable, SET,
// work area, lock, cache or message: pure means its result depends only on its arguments and
// the current record.
TEST_F(RestrictedTexts, EveryPureFunctionChangesNothing) {
  const Value today(rt::Date::fromYmd(2026, 12, 18));
  const std::vector<std::vector<Value>> samples = {
      {},
      {Value("ABC")},
      {Value(3)},
      {Value("ABC"), Value(2)},
      {Value(1), Value(2)},
      {today},
      {Value("AB|CD"), Value("|")},
      {Value::array({Value(1), Value("a")})},
      {Value(true)},
      {Value("ABC"), Value(1), Value(2)},
      {Value(), Value(), Value()},
  };
  int pure = 0;
  for (const std::string& name : rt::registeredFunctions()) {
    const rt::FunctionInfo* fi = rt::findFunction(name);
    if (!fi || !fi->pure) continue;
    ++pure;
    for (const auto& sample : samples) {
      const int n = static_cast<int>(sample.size());
      if (n < fi->minArgs || (fi->maxArgs >= 0 && n > fi->maxArgs)) continue;
      const std::string before = state();
      std::vector<Value> args = sample;
      try {
        rt::callFunction(name, args);
      } catch (const rt::RuntimeError&) {
      }
      const std::string after = state();
      EXPECT_EQ(changes(before, after), "") << name << " with " << n << " arguments";
      if (before != after) break;
    }
  }
  EXPECT_GT(pure, 100);
}

// One table of hostile texts: each is refused or ends in a runtime error, none runs anything,
// none takes the memory or the time of the program.
TEST_F(RestrictedTexts, HostileTextsAreRefusedOrEndInAnError) {
  const std::string before = state();
  const fs::path owned = dir_ / "owned.txt";
  struct Case {
    std::string text;
    int error;
  };
  const std::string big = "REPLICATE('<a> ', 2^22)";
  const std::vector<Case> cases = {
      // Calls with effects: refused when compiled.
      {"RUNCMD('sh -c \"touch " + owned.string() + "\"')", rt::EG_SYNTAX},
      {"MEMOWRIT('" + owned.string() + "', 'x')", rt::EG_SYNTAX},
      {"TYPE('MEMOWRIT(\"f\",\"x\")')", rt::EG_SYNTAX},
      {"PNEV+STR(DBPOSITION())", rt::EG_SYNTAX},
      {"IIF(INDEXORD()==0,PNEV,ORDKEYVAL())", rt::EG_SYNTAX},
      {"RAKKBLOCK(3)", rt::EG_SYNTAX},
      {"RAKBLOCK(1, 1, 3)", rt::EG_SYNTAX},
      {"RAKSTRBLOCK(3)", rt::EG_SYNTAX},
      {"R_NYELV({'a', 'b', 'c'})", rt::EG_SYNTAX},
      {"WMG('K')", rt::EG_SYNTAX},
      {"WMG_S('K')", rt::EG_SYNTAX},
      {"ABLAKKERET()", rt::EG_SYNTAX},
      {"PNEV := 'x'", rt::EG_SYNTAX},
      {"&('PNEV')", rt::EG_SYNTAX},
      // Values past the budget of one evaluation.
      {"REPLICATE('x', 2^30)", rt::EG_LIMIT},
      {"LEN(" + big + "+" + big + "+" + big + "+" + big + ")", rt::EG_LIMIT},
      {"NULLFSZAM(1, 2^30)", rt::EG_LIMIT},
      {"STRTR(1, 2^30)", rt::EG_LIMIT},
      {"STRTR(1, 10^15)", rt::EG_LIMIT},
      {"NULLFSZAM(1, 10^15)", rt::EG_LIMIT},
      {"SZAMLENELL('A', 2^30)", rt::EG_LIMIT},
      {"SZAMLENELL('A', 10^15)", rt::EG_LIMIT},
      {"SZAMLENELL('A', 10^300)", rt::EG_LIMIT},
      {"T_P_GEN(1, 2^30)", rt::EG_LIMIT},
      {"T_P_GEN(10^15, 10^15)", rt::EG_LIMIT},
      {"LINESPLIT('a', 10^15)", rt::EG_LIMIT},
      {"LEN(MFILL(" + big + "))", rt::EG_LIMIT},
      {"LEN(TO_WIN2(" + big + "))", rt::EG_LIMIT},
      {"LEN(LINESPLIT(" + big + ", 1))", rt::EG_LIMIT},
      {"MLCOUNT(" + big + ", 1)", rt::EG_LIMIT},
      {"STRTRAN(" + big + ", 'a', " + big + ")", rt::EG_LIMIT},
      {"PADC('a', 2^28, '\xF0\x9F\x98\x80')", rt::EG_LIMIT},
      {"LEN(ARRAY(2^12, 2^12))", rt::EG_LIMIT},
      // Work area numbers out of every range.
      {"(10^10)->PNEV", rt::EG_NOALIAS},
      {"('99999999999')->PNEV", rt::EG_NOALIAS},
  };
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  const long peak = u.ru_maxrss;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 100));
    std::string d;
    EXPECT_EQ(errorOf([&] { rt::macroEval(c.text, rt::MacroMode::Restricted); }, &d), c.error) << d;
  }
  ::getrusage(RUSAGE_SELF, &u);
  if (kPeakMeasured) {
    EXPECT_LT(u.ru_maxrss - peak, 100 * 1024);
  }
  EXPECT_FALSE(fs::exists(owned));
  EXPECT_EQ(changes(before, state()), "");
  // The dictionary's own keys stay allowed.
  for (const char* key : {"HUPPER(PNEV)", "HUpper(Left(PNEV,5))", "Ind_Kif(10,2)", "Str(PSZAM)+DToS(Date())",
                          "MC(PSZAM,'A')", "RakKulcsP(PSZAM,'ABC')", "Hupper(ANEV(1))", "ank(1)"})
    EXPECT_TRUE(rt::macroCompiles(key, nullptr, rt::MacroMode::Restricted)) << key;
  // The same work area numbers from the program's own text: a runtime error too.
  EXPECT_EQ(errorOf([] { rt::macroEval("(10^10)->PNEV"); }), rt::EG_NOALIAS);
}

// Sizes from a stored text that are no sizes build nothing, and the functions' own values stay.
TEST_F(RestrictedTexts, SizesThatAreNoSizesBuildNothing) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"SZAMLENELL('12.50', 6)", " 12.50"},
      {"SZAMLENELL('12.50', 4)", "12.5"},
      {"SZAMLENELL('12.50', -10^15)", ""},
      {"T_P_GEN(8, 2)", "9,999.99"},
      {"T_P_GEN(-10^15, 0)", ""},
      {"NULLFSZAM(7, 3)", "007"},
      {"STRTR(7, 3)", "007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string d;
    Value v;
    EXPECT_EQ(errorOf([&] { v = rt::macroEval(c.text, rt::MacroMode::Restricted); }, &d), 0) << d;
    EXPECT_EQ(v.stringOr("?"), c.value);
  }
}

// A C++ fault raised by a function under a stored text (no memory, a length past what a string
// holds, a bad argument of the library) leaves the evaluation as the runtime error, whether the
// text is evaluated or run as a block; the program's own texts are left as they are.
TEST_F(RestrictedTexts, OnlyTheRuntimeErrorLeavesAStoredText) {
  ASSERT_EQ(rt::findFunction("TFAULT"), nullptr);
  struct Gone {
    ~Gone() { rt::unregisterFunction("TFAULT"); }
  } gone;
  rt::registerFunction("TFAULT", [](rt::Args a) -> Value {
    switch (a[1].asInt()) {
      case 1: throw std::bad_alloc();
      case 2: throw std::length_error("basic_string::_M_create");
      case 3: throw std::out_of_range("vector::at");
      case 4: throw std::runtime_error("filesystem error");
      default: return Value(std::string(static_cast<size_t>(a[1].asInt()), 'x'));
    }
  }, 1, 1, true);
  const struct {
    int n;
    int error;
  } cases[] = {{1, rt::EG_LIMIT}, {2, rt::EG_LIMIT}, {3, rt::EG_ARG}, {4, rt::EG_ARG}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string call = "TFAULT(" + std::to_string(c.n) + ")";
    EXPECT_EQ(errorOf([&] { rt::macroEval(call, rt::MacroMode::Restricted); }), c.error);
    const rt::BlockPtr b = rt::macroBlock("{|n| LEN(TFAULT(n))}", rt::MacroMode::Restricted);
    std::vector<Value> args{Value(c.n)};
    EXPECT_EQ(errorOf([&] { b->call(rt::Args(std::span<Value>(args))); }), c.error);
  }
  EXPECT_THROW(rt::macroEval("TFAULT(1)"), std::bad_alloc);
  EXPECT_EQ(rt::macroEval("LEN(TFAULT(5))", rt::MacroMode::Restricted).asNumber(), 5);
}

// The first call from a stored text decides nothing for the run: IND_KIF keeps no width, the
// partner key builder is not installed.
TEST_F(RestrictedTexts, AStoredTextLatchesNothing) {
  EXPECT_EQ(rt::macroEval("LEN(Ind_Kif(1000000000000000000, 1))", rt::MacroMode::Restricted).asNumber(), 22);
  EXPECT_EQ(rt::macroEval("Ind_Kif(5, 1)").asString(), "         5 1");
  rt::publics::set("P_ASZAM_", Value("999999"));
  EXPECT_EQ(rt::macroEval("RakKulcsP(25, 'ABC')", rt::MacroMode::Restricted).asString(), "  25ABC");
  EXPECT_EQ(rt::macroEval("RakKulcsP(25, 471)").asNumber(), 25000471);
}

}  // namespace
}  // namespace vab
