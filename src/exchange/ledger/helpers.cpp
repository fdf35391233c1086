#include "exchange/ledger/helpers.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>

#include "db/access/access.h"
#include "db/keys/areas_kept.h"
#include "master/articles/article_values.h"
#include "platform/rt/clock.h"
#include "platform/rt/error.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "print/graphic/rprinter.h"
#include "print/lists/spec_arrays.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/codepage_conv.h"
#include "util/cp852_chars.h"
#include "util/hungarian.h"
#include "util/value_text.h"
#include "util/workarea_save.h"

namespace vab::ledger {

using rt::Value;

namespace {

namespace fs = std::filesystem;

// A marker file's text is a few characters; anything larger is no setting of ours.
constexpr uintmax_t kMarkerLimit = 4096;

// Not empty in the system's sense: anything but NIL, .F., 0 and "".
bool given(const Value& v) {
  if (v.isNil()) return false;
  if (v.isLogical()) return v.asLogical();
  return !rt::isEmpty(v);
}

std::optional<std::string> markerText(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMarkerLimit || ec) return std::nullopt;
  std::string text;
  if (!rt::readFile(path, text)) return std::nullopt;
  return util::validText(text);
}

// The values kept for the run; -1 (or an empty optional) until the first call.
std::atomic<int> gNameKeyLength{-1};
std::mutex gKeptMutex;
std::optional<double> gSiteWarehouse;
std::optional<double> gEurRate;
std::optional<bool> gLocalWork;
std::string gWorkDrive;

int nameKeyLength() {
  int n = gNameKeyLength.load();
  if (n > 0) return n;
  n = 5;
  if (VANFILE("PNEVILEN.TXT")) {
    const Value v = util::callIfExists("PNEVILEN");
    const double d = v.isNumeric() ? v.asNumber() : rt::val(v.stringOr("15")).value;
    n = d >= 1 ? static_cast<int>(d) : 15;
  }
  int expected = -1;
  gNameKeyLength.compare_exchange_strong(expected, n);
  return gNameKeyLength.load();
}

rt::Date fileDate(const std::string& path) {
  std::error_code ec;
  const auto t = fs::last_write_time(path, ec);
  if (ec) return {};
  const auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      t - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  const std::time_t tt = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The five characters XML escapes, and the letters of the code-page pair list.
// The standard message box, by name (the screens stand in for it where they run without one).
std::string box(std::vector<Value> args) { return rt::callFunction("RMESSAGEBOX", std::move(args)).stringOr(""); }

bool xmlSpecial(char32_t c) { return c == '<' || c == '>' || c == '&' || c == '\'' || c == '"'; }

}  // namespace

bool KESZLKI() {
  const Value aGet = util::varValue("aGet");
  const Value article = aGet.isArray() && aGet.asArray()->size() >= 6 ? aGet.asArray()->at(6) : Value();
  const Value handling = lookup::KODKIF(rt::publics::get("agtor"), article, Value(18), Value(false));
  // The article form's own reading of the field: "0" and "I" keep stock, "N" or a count does not.
  if (!articles::stockHandlingOff(handling)) return false;
  box({Value(), Value(), Value("Az árunál kikapcsolt készletkezelés van beállítva !|Áruforgalom erre a termékre nem rögzíthető !")});
  return true;
}

bool ILLSZEMELYELL(const Value& code, const Value& quiet) {
  const std::string firm = FELHNEV();
  if (!firm.starts_with("LI ")) return true;
  if (util::varValue("nIllKulcs").numberOr(0) >= 9) return true;
  const Value own = util::varValue("nRogzRakt");
  if (rt::isEmpty(own)) return true;
  const bool same = own.isNumeric() && code.isNumeric() ? own.asNumber() == code.asNumber()
                                                         : rt::valuesEqual(code, own, false);
  if (same) return true;
  if (!given(quiet)) box({Value(), Value(), Value("Csak a saját raktárkódját alkalmazhatja !")});
  return false;
}

int RFENGPOS() {
  const table::WorkArea* a = table::workAreas().currentArea();
  return a ? a->fieldPos("RFENG") : 0;
}

double RF_ENG() {
  const int pos = RFENGPOS();
  if (pos <= 0) return 0;
  const Value v = table::workAreas().currentArea()->fieldGet(pos);
  return rt::isEmpty(v) ? 0 : v.numberOr(0);
}

// The partner's name read through a handle of its own, for a partner table whose current
// record holds a change not yet written: moving that area would write it.
std::string nameBeside(table::WorkArea& open, const Value& partner) {
  table::WorkAreas& areas = table::workAreas();
  std::string name;
  int area = 0;
  try {
    table::OpenSpec spec;
    spec.file = open.file().path();
    spec.alias = "PNKPARTNER";
    spec.readOnly = true;
    area = areas.use(spec, areas.freeArea());
    if (table::WorkArea* a = areas.area(area))
      for (a->goTop(); !a->eof(); a->skip(1))
        if (rt::valuesEqual(a->fieldGet(1), partner, true)) {
          name = a->fieldGet(2).stringOr("");
          break;
        }
  } catch (const rt::RuntimeError&) {
    name.clear();
  }
  if (area > 0) areas.close(area);
  return name;
}

std::string PNK(const Value& partner) {
  const size_t n = static_cast<size_t>(nameKeyLength());
  std::string name;
  {
    db::AreasKept kept;
    const Value table = rt::publics::get("partner");
    if (TableDesc::isDescriptor(table)) {
      table::WorkAreas& areas = table::workAreas();
      table::WorkArea* open = areas.area(areas.areaOf(TableDesc(table).alias()));
      name = open && open->recordImage().dirty ? nameBeside(*open, partner)
                                               : lookup::KODKIF(table, partner, Value(2), Value(false)).stringOr("");
    }
  }
  return HUPPER(rt::padr(rt::utf8Left(name, n), n));
}

double TP_K_RAK() {
  std::lock_guard lock(gKeptMutex);
  if (!gSiteWarehouse) {
    const std::optional<std::string> text = markerText(rt::resolveTaskPath("RAKTKOD.TXT"));
    gSiteWarehouse = text ? rt::val(std::string(rt::alltrim(*text))).value : 0.0;
  }
  return *gSiteWarehouse;
}

bool BUSUTPDF() {
  if (!util::varValue("SMGrafic").logicalOr(false) || !util::logicalIfExists("BUSUT", {}, false)) return false;
  const std::string answer =
      box({Value(), Value(), Value("Nyomtatóra nyomtat vagy PDF állományba ?"), Value("Nyomtatóra/PDF-be"), Value("NP")});
  if (rt::upper(answer) != "P") return false;
  const PrinterProvider printers = printerProvider();
  if (printers.names)
    for (const std::string& name : printers.names()) {
      if (rt::upper(name).find("PDF") == std::string::npos) continue;
      rt::publics::set("SMPRTIP_G", Value(name));
      return true;
    }
  // No installed printer writes PDF: the program's own PDF writer takes the letter; the caller
  // puts SMPdf back with the printer setting.
  rt::assignVar("SMPdf", Value(true));
  return true;
}

std::string TO_WIN2M(std::string_view in, bool drop) {
  const std::string text = util::validText(in);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  const Value letters = ASCWIN2(Value(1));
  const Value forms = ASCWIN2(Value(2));
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = util::nextChar(text, pos);
    // XML 1.0 holds no control character but tab, line feed and carriage return.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    // Above 122 in the code page: the braces, the bar and the tilde, and every letter beyond ASCII.
    const bool high = c > 122;
    if (high || xmlSpecial(c)) {
      std::string ch;
      rt::utf8Append(ch, c);
      bool known = false;
      const auto& l = letters.asArray()->items;
      for (size_t i = 0; i < l.size(); ++i) {
        if (l[i].stringOr("") != ch) continue;
        out += forms.asArray()->items.at(i).stringOr("");
        known = true;
        break;
      }
      if (known) continue;
    }
    if (drop && high) continue;
    rt::utf8Append(out, c);
  }
  return out;
}

// The first user with the code, its name without trailing blanks.
std::string userNameIn(table::WorkArea& a, const Value& code) {
  const int key = a.fieldPos("FKOD");
  if (key <= 0) return "";
  for (a.goTop(); !a.eof(); a.skip(1))
    if (rt::valuesEqual(a.fieldGet(key), code, false)) return std::string(rt::rtrim(a.fieldGet(2).stringOr("")));
  return "";
}

std::string ILLDOLGNEV(const Value& code) {
  table::WorkAreas& areas = table::workAreas();
  if (TableDesc::isDescriptor(util::varValue("illetek")) || areas.areaOf("illetek") > 0) {
    Value save;
    if (!DBSET(Value("illetek"), save, Value(1))) return "";
    std::string name;
    if (table::WorkArea* a = areas.currentArea()) name = userNameIn(*a, code);
    DBREST(save);
    return name;
  }
  // Without a descriptor the rights table is read where the log-in finds it, read only.
  const std::string path = FILEPATH("ILLETEK.DBF");
  if (path.empty()) return "";
  const int back = areas.current();
  std::string name;
  int area = 0;
  try {
    table::OpenSpec spec;
    spec.file = rt::resolveTaskPath(path);
    spec.alias = "ILLETEK_NEV";
    spec.readOnly = true;
    area = areas.use(spec, areas.freeArea());
    if (table::WorkArea* a = areas.area(area)) name = userNameIn(*a, code);
  } catch (const rt::RuntimeError&) {
    name.clear();
  }
  if (area > 0) areas.close(area);
  areas.select(back);
  return name;
}

double SZEURSZORZ() {
  {
    std::lock_guard lock(gKeptMutex);
    if (gEurRate) return *gEurRate;
  }
  const std::string found = FILEPATH("SZKDEVSZ.TXT");
  std::string file = found.empty() ? rt::resolveTaskPath("SZKDEVSZ.TXT") : rt::resolveTaskPath(found);
  double rate = 0;
  std::string text(20, ' ');
  bool ask = true;
  if (!found.empty()) {
    const std::optional<std::string> read = markerText(file);
    if (read) text = *read;
    rate = rt::val(std::string(rt::alltrim(text))).value;
    // Today's rate stands without a question, unless what the file holds is no rate at all.
    ask = rate <= 0 || fileDate(file) != rt::clock::today();
  }
  while (ask) {
    const Value spec = Value::array({Value(6), Value(15), Value(18), Value(65), Value(), Value(true), Value(3), Value(1)});
    const Value entered = rt::callFunction("MEDIT", {Value(text), spec, Value("EUR árfolyam a külföldi számlákra"), Value(true),
                                                     Value(), Value(true)});
    const std::string typed(entered.isString() ? rt::alltrim(entered.asString()) : std::string_view());
    if (typed.empty()) continue;
    const double v = rt::val(typed).value;
    if (!(v > 200 && v < 450)) {
      text = entered.asString();
      continue;
    }
    rate = v;
    rt::writeFileAtomic(file, entered.asString());
    ask = false;
  }
  std::lock_guard lock(gKeptMutex);
  if (!gEurRate) gEurRate = rate;
  return *gEurRate;
}

bool LOCALWORK(Value& drive) {
  bool on = false;
  std::string letter;
  {
    std::lock_guard lock(gKeptMutex);
    if (!gLocalWork) {
      gLocalWork = VANFILE("SZLOKWRK.TXT");
      const char* env = std::getenv("RVAB");
      gWorkDrive = env && *env ? env : "V";
    }
    on = *gLocalWork;
    letter = gWorkDrive;
  }
  if (on) drive = Value(letter);
  return on;
}

Value TOMBSUM2S(const Value& columns, const Value& specs, const Value& tableName, const Value& keyField) {
  Value desc;
  if (tableName.isString()) rt::findVar(tableName.asString(), desc);
  std::vector<Value> out = columns.isArray() ? columns.asArray()->items : std::vector<Value>{};
  // Only the list passed in counts as already there: a spec given twice is added twice.
  if (specs.isArray())
    for (const Value& spec : specs.asArray()->items) {
      Value entry = Value::array({desc, keyField, spec});
      if (NINCSFLDELEM(columns, entry)) out.push_back(std::move(entry));
    }
  return Value::array(std::move(out));
}

std::string RIFOCIKKR(std::string_view text, double length) {
  return std::string(rt::utf8Left(text, length > 0 ? static_cast<size_t>(length) : 0));
}

namespace helpers_detail {
void reset() {
  gNameKeyLength.store(-1);
  std::lock_guard lock(gKeptMutex);
  gSiteWarehouse.reset();
  gEurRate.reset();
  gLocalWork.reset();
  gWorkDrive.clear();
}
}  // namespace helpers_detail

VAB_REGISTER(ledger_helpers) {
  using rt::Args;
  using rt::registerFunction;
  registerFunction("KESZLKI", [](Args) { return Value(KESZLKI()); }, 0, 0);
  registerFunction("ILLSZEMELYELL", [](Args a) { return Value(ILLSZEMELYELL(a[1], a[2])); }, 0, 2);
  // Both only read the current record: order totals and line checks call them from texts.
  registerFunction("RFENGPOS", [](Args) { return Value(RFENGPOS()); }, 0, 0, true);
  registerFunction("RF_ENG", [](Args) { return Value::number(RF_ENG()); }, 0, 0, true);
  // Index keys call it; it reads the partner table and leaves the work areas as they were.
  registerFunction("PNK", [](Args a) { return Value(PNK(a[1])); }, 1, 1, true);
  registerFunction("TP_K_RAK", [](Args) { return Value::number(TP_K_RAK()); }, 0, 0, true);
  registerFunction("BUSUTPDF", [](Args) { return Value(BUSUTPDF()); }, 0, 0);
  registerFunction("TO_WIN2M", [](Args a) { return Value(TO_WIN2M(a[1].stringOr(""), given(a[2]))); }, 0, 2, true);
  registerFunction("ILLDOLGNEV", [](Args a) { return Value(ILLDOLGNEV(a[1])); }, 0, 1);
  registerFunction("SZEURSZORZ", [](Args) { return Value::number(SZEURSZORZ()); }, 0, 0);
  registerFunction("LOCALWORK", [](Args a) {
    Value drive = a[1];
    const bool on = LOCALWORK(drive);
    if (on && a.count() >= 1) a.ref(1) = drive;
    return Value(on);
  }, 0, 1);
  registerFunction("TOMBSUM2S", [](Args a) { return TOMBSUM2S(a[1], a[2], a[3], a[4]); }, 4, 4);
  registerFunction("RIFOCIKKR", [](Args a) { return Value(RIFOCIKKR(a[1].stringOr(""), a[2].numberOr(0))); }, 2, 2, true);
  registerFunction("WHENEMPTYBLK", [](Args a) {
    const int n = static_cast<int>(a[1].numberOr(0));
    return Value(rt::CodeBlock::fromFunction([n](Args) {
      const Value aGet = util::varValue("aGet");
      const bool filled = n >= 1 && aGet.isArray() && aGet.asArray()->size() >= static_cast<size_t>(n) &&
                          !rt::isEmpty(aGet.asArray()->at(static_cast<size_t>(n)));
      return Value(filled);
    }));
  }, 1, 1);
}

}  // namespace vab::ledger
