// The business code keeps no state behind a window's back and never stops every window: every
// window is a task on a fiber of the one GUI thread, so a `thread_local` outside the platform
// layer is one value for the whole program, and a sleep of the thread freezes every window. And
// it speaks one vocabulary: the small helpers every file used to write again live once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.h"

namespace vab {
namespace {

namespace fs = std::filesystem;

// The code of a source file without its comments and the contents of its literals, line breaks
// kept (a finding names its line).
std::string codeOnly(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < n && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? n : end + 2;
      for (; i < stop; ++i)
        if (s[i] == '\n') out += '\n';
    } else if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      const size_t open = s.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const size_t end = s.find(close, open);
      const size_t stop = end == std::string::npos ? n : end + close.size();
      out += "\"\"";
      for (; i < stop; ++i)
        if (s[i] == '\n') out += '\n';
    } else if (s[i] == '"' || (s[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1]))))) {
      const char q = s[i++];
      out += q;
      while (i < n && s[i] != q && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
      out += q;
      ++i;
    } else {
      out += s[i++];
    }
  }
  return out;
}

struct Finding {
  std::string file;
  int line;
};

// Where `pattern` occurs in the code of the sources under src/ outside src/platform/.
std::vector<Finding> findInBusinessCode(const std::regex& pattern) {
  const fs::path src = fs::path(VAB_TEST_SOURCE_DIR).parent_path() / "src";
  std::vector<Finding> out;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const fs::path rel = fs::relative(e.path(), src);
    if (*rel.begin() == "platform") continue;
    const std::string ext = rel.extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::istringstream code(codeOnly(ss.str()));
    std::string line;
    for (int no = 1; std::getline(code, line); ++no)
      if (std::regex_search(line, pattern)) out.push_back({rel.generic_string(), no});
  }
  return out;
}

TEST(SourceTree, TheTreeIsThere) {
  const fs::path src = fs::path(VAB_TEST_SOURCE_DIR).parent_path() / "src";
  ASSERT_TRUE(fs::exists(src / "main.cpp")) << src;
  // The scan sees what it looks for: a planted line is found, a comment and a text are not.
  EXPECT_EQ(codeOnly("a; // thread_local b;\n\"thread_local\" x; /* usleep(1) */ y;\n"), "a; \n\"\" x;  y;\n");
  EXPECT_EQ(codeOnly("char c = '\"'; thread_local int n;"), "char c = ''; thread_local int n;");
}

// A real per-thread value of a worker thread may stay, each with its reason.
const std::map<std::string, std::string> kThreadLocalsAllowed = {
    {"tax/online/xml_schema.cpp",
     "libxml2 calls its entity loader on the OS thread that validates, and a validation never "
     "yields to another window: the mark says which thread is checking"},
};

TEST(SourceTree, NoThreadLocalInBusinessCode) {
  for (const Finding& f : findInBusinessCode(std::regex(R"(\bthread_local\b)"))) {
    if (kThreadLocalsAllowed.count(f.file)) continue;
    ADD_FAILURE() << "src/" << f.file << ":" << f.line
                  << ": a thread_local here is one value for every window (each window is a task on a "
                     "fiber of the one GUI thread). Keep it per task (rt::PerTask), per run (in the "
                     "run's own object), or program-wide under a lock; only a worker thread's own "
                     "value may be allowed here, with its reason.";
  }
}

TEST(SourceTree, NoSleepOfTheThreadInBusinessCode) {
  const std::regex sleeps(R"(std::this_thread::sleep_(for|until)|\busleep\s*\(|\bnanosleep\s*\(|(^|[^\w:.>])(::)?sleep\s*\()");
  for (const Finding& f : findInBusinessCode(sleeps))
    ADD_FAILURE() << "src/" << f.file << ":" << f.line
                  << ": this sleep stops every window (each is a fiber of the one GUI thread). Wait for "
                     "a lock through util::waitForLock, pause a window with util::pauseWindow or "
                     "rt::taskSleep.";
}

// Amounts and quantities are added and subtracted on their decimals (rt::money): two stored
// numbers added as doubles carry binary noise (0.1 + 0.2 - 0.3 is 5.6e-17, 2.3 - 2.29 is
// 0.00999999999999979), which a comparison or a rounding then turns into a wrong answer. A sum or
// difference of two field reads is always such a figure (codes and record numbers are not added
// from two fields).
TEST(SourceTree, NoRawSumOfTwoStoredNumbersInBusinessCode) {
  const std::string read = R"(\b(fieldGet|field|fieldOf|fieldAt|fieldOr|fieldOfRow|lineField|headerField)\([^()]*\)\.numberOr\([^()]*\))";
  const std::regex raw(read + R"(\s*[-+]\s*[\w>.-]*)" + read);
  EXPECT_TRUE(std::regex_search("if (r->fieldGet(3).numberOr(0) + r->fieldGet(6).numberOr(0) > 0)", raw));
  EXPECT_TRUE(std::regex_search("d = a->fieldGet(6).numberOr(0) - a->fieldGet(8).numberOr(0);", raw));
  EXPECT_FALSE(std::regex_search("rt::money::add(r->fieldGet(3).numberOr(0), r->fieldGet(6).numberOr(0))", raw));
  EXPECT_FALSE(std::regex_search("w.at(1) = Value::number(w.at(1).numberOr(1) - 1);", raw));
  for (const Finding& f : findInBusinessCode(raw))
    ADD_FAILURE() << "src/" << f.file << ":" << f.line
                  << ": two stored numbers added or subtracted as doubles; use rt::money::add or "
                     "rt::money::sub (src/platform/rt/money.h), which work on their decimals.";
}

// The shared helpers in the forms that their homes define: a file of its own that defines one of
// them again is what a reader could not tell apart from the shared one.
struct SharedHelper {
  const char* name;
  const char* form;  // the definition's head, at the start of a line
  const char* home;  // where it lives
};
const SharedHelper kSharedHelpers[] = {
    {"say", R"(say\(const (std::string&|char\s*\*))", "ui/dialog_words.h"},
    {"ask", R"(ask\(const (std::string&|char\s*\*))", "ui/dialog_words.h"},
    {"askYes", R"(askYes\()", "ui/dialog_words.h"},
    {"yes", R"(yes\(const (rt::)?Value&\s*\w*\s*\))", "ui/dialog_words.h"},
    {"text", R"(text\(const (rt::)?Value&\s*\w*\s*\))", "platform/rt/value_access.h"},
    {"num", R"(num\(const (rt::)?Value&\s*\w*\s*\))", "platform/rt/value_access.h"},
    {"at", R"(at\(const (rt::)?Value&\s*\w*\s*,\s*(std::)?(size_t|int)\s*\w*\s*\))", "platform/rt/value_access.h"},
    {"call", R"(call\((std::string_view|const char\s*\*))", "platform/rt/call.h"},
    {"firmBegins", R"(firmBegins\w*\()", "util/firm_name.h"},
    {"sameDocumentNumber", R"(sameDocumentNumber\()", "docstore/numbers.h"},
};
const std::set<std::string> kHelperHomes = {"ui/dialog_words.cpp", "util/firm_name.cpp", "docstore/numbers.cpp"};

// Copies that mean something else than the shared helper under its name, each with what differs.
const std::map<std::string, std::string> kOwnMeaningAllowed = {
    {"say app/menu/zt_rights.cpp", "the title comes first"},
    {"say finance/settlement/amount_entry.cpp", "a question: gives the answer of the letters passed"},
    {"say finance/settlement/selection.cpp", "a question: gives the answer of the letters passed"},
    {"say master/prices/price_collection.cpp", "gives the box's answer back"},
    {"say master/prices/promo_prices.cpp", "a question: gives the answer of the letters passed"},
    {"say reports/correspondence/word_letters.cpp", "a question with captions, upper-cased answer"},
    {"say stock/lots/dispositions/entry.cpp", "a question: gives the answer of the letters passed"},
    {"say stock/lots/price_rows.cpp", "gives the box's answer back"},
    {"say stock/movements/stock_check.cpp", "its own window and title, gives the answer"},
    {"ask exchange/branch/import.cpp", "upper-cases in ASCII only"},
    {"ask finance/cash_closing/stock_check.cpp", "gives the answer as it came, \"IN\" as captions"},
    {"ask print/pdf/pdf_output.cpp", "the answer as it came, not upper-cased"},
    {"ask reports/correspondence/envelope_settings.cpp", "gives the answer as a value"},
    {"ask stock/movement_prints/balance.cpp", "its own title, the answer trimmed"},
    {"ask stock/movements/movement_transfer.cpp", "the title comes first, a yes-no question"},
    {"at finance/cash/item_rows.cpp", "over the file's own element reader"},
    {"at finance/cash/item_rules.cpp", "over the file's own element reader"},
    {"at stock/regeneration/regen_common.h", "a number of a pair"},
    {"at tax/online/report_check.cpp", "the element itself, to write into"},
    {"text db/trace/trace.cpp", "any value as the trace shows it (below the runtime accessors' users)"},
    {"text db/trace/trace_lists.cpp", "any value as the trace shows it"},
    {"text sales/invoice_print/item_lines.cpp", "any value as printed (DATATOSTR)"},
    {"text sales/invoice_print2/item_lines.cpp", "any value as printed (DATATOSTR)"},
    {"text sales/proforma/layout2_body.cpp", "any value as printed (DATATOSTR)"},
    {"text stock/lots/cost_of_sales/source_walk.cpp", "any value as printed, trailing blanks cut"},
    {"text stock/movement_prints/opening_totals.cpp", "a number as its digits, trailing blanks cut"},
    {"text stock/movement_prints/voucher_header.cpp", "any value as printed"},
    {"text stock/movement_prints/voucher_items.cpp", "any value through its picture"},
    {"text tax/online/report_check.cpp", "trailing blanks cut"},
    {"text ui/errorhandler.cpp", "any value as the error log writes it"},
    {"yes finance/bank_documents/statement_delete.cpp", "a logical answer counts too"},
    {"yes finance/tables/invoice_fields.cpp", "\"D\" says yes too"},
    {"yes master/currencies/forint_rate_entry.cpp", "only \"I\""},
    {"yes master/partners/discount_form.cpp", "a logical answer counts too, else only \"I\""},
    {"yes master/partners/partner_form.cpp", "\"D\" says yes too"},
    {"yes purchase/supplies/forwarding.cpp", "the whole answer must be the one letter"},
    {"yes purchase/supplies/supply_import.cpp", "the whole answer must be the one letter"},
    {"yes tax/online/report_check.cpp", "\"D\" says yes too"},
    {"yes util/date_checks.cpp", "below the user interface; the answer must be one letter"},
};

TEST(SourceTree, SharedHelpersAreDefinedOnce) {
  // The check sees a planted copy and passes over a declaration and a call.
  const std::regex planted(std::string(R"(^(static |inline )*(const )?[\w:<>]+[&*]? )") + kSharedHelpers[0].form + R"((?!.*;\s*$))");
  EXPECT_TRUE(std::regex_search("void say(const std::string& text) {", planted));
  EXPECT_FALSE(std::regex_search("void say(const std::string& text);", planted));
  EXPECT_FALSE(std::regex_search("  say(\"x\");", planted));
  for (const SharedHelper& h : kSharedHelpers) {
    const std::regex form(std::string(R"(^(static |inline )*(const )?[\w:<>]+[&*]? )") + h.form + R"((?!.*;\s*$))");
    for (const Finding& f : findInBusinessCode(form)) {
      if (f.file == h.home || kHelperHomes.count(f.file)) continue;
      if (kOwnMeaningAllowed.count(std::string(h.name) + " " + f.file)) continue;
      ADD_FAILURE() << "src/" << f.file << ":" << f.line << ": " << h.name << " is defined here again; use the one in src/"
                    << h.home << " (a setting of its own goes in as its named parameter).";
    }
  }
}

}  // namespace
}  // namespace vab
