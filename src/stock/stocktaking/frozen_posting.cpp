#include "stock/stocktaking/frozen_posting.h"

#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money_quotient.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/task.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "stock/posting/stock_query.h"
#include "stock/stocktaking/posting.h"
#include "stock/stocktaking/selection.h"
#include "stock/stocktaking/clerk_dialog.h"
#include "util/byname.h"

namespace vab::stock::count {

using rt::Args;
using rt::Value;
namespace fs = std::filesystem;

namespace {

using dialog::ask;
using dialog::say;
using dialog::trimmed;
using dialog::yes;

// The local date a file was last written.
rt::Date fileDate(const fs::path& p) {
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0) return {};
  std::tm tm{};
  const time_t t = st.st_mtime;
  localtime_r(&t, &tm);
  return rt::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The newest frozen stock copy RAK<code>.DBF (fourth character a digit) dated after 2000.
bool latestFrozen(std::string& code, rt::Date& date) {
  date = rt::Date::fromYmd(2000, 1, 1);
  code.clear();
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(rt::taskDataDir(), ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    const std::string n = rt::upper(p.filename().string());
    if (n.size() != 12 || !rt::fileMaskMatch("RAK*.DBF", n) || !std::isdigit(static_cast<unsigned char>(n[3]))) continue;
    const rt::Date d = fileDate(p);
    if (d > date) {
      date = d;
      code = n.substr(3, 5);
    }
  }
  return !code.empty() && date.year() > 2000;
}

double settlementPrice(const std::string& article) {
  return util::callIfExists("KODKIF", {rt::publics::get("agtor"), Value(article), Value(13), Value(false)}).numberOr(0);
}

// "L" + the warehouse in two digits + "_" + year and month; a warehouse of three digits keeps
// the ten characters of the voucher with the year in two.
std::string voucherOf(int warehouse, const rt::Date& date) {
  const std::string ym = date.dtos().substr(0, 6);
  if (warehouse < 100) return "L" + rt::padl(std::to_string(warehouse), 2, "0") + "_" + ym;
  return "L" + std::to_string(warehouse) + "_" + ym.substr(2);
}

}  // namespace

void FOGLELTOLV() {
  std::string code;
  rt::Date frozen;
  if (!latestFrozen(code, frozen)) {
    say("Nincs lefagyasztott készlet állomány !");
    return;
  }
  if (!yes(ask("Feldolgozza a leltár adatokat|az utoljára lefagyasztott|" + rt::dtoc(frozen) + "-i állapothoz képest ?"))) return;
  const std::string marker = markerPath("LEL" + code);
  CountProgress prog;
  const bool resume = fs::exists(marker) && readProgress(marker, prog) && prog.writer == "FOGLELTOLV";
  if (fs::exists(marker) && !resume) {
    say("A feldolgozás már megtörtént,|nem ismételhető !");
    return;
  }
  if (!resume) {
    const Value counts = util::callOrSay("LELTEXCOLV", {}, "A leltár táblázatok beolvasása");
    // Nothing imported: nothing posted and no marker.
    if (!counts.isArray() || counts.asArray()->size() == 0) return;
    const rt::Array& depts = *counts.asArray();
    // The import without departments gives its rows themselves: not this posting's form.
    for (size_t k = 1; k <= depts.size(); ++k) {
      const Value& d = depts.at(static_cast<int64_t>(k));
      if (!d.isNil() && (!d.isArray() || (d.asArray()->size() && !d.asArray()->at(1).isArray()))) {
        say("A leltár táblázatok nem osztályonként érkeztek, a feldolgozás nem indítható !");
        return;
      }
    }
    const CorrectionCodes codes = correctionCodes();
    prog.writer = "FOGLELTOLV";
    // The differences against the frozen copy.
    selectCount(code, true);
    {
      struct Reset {
        ~Reset() { LELTARRESET(); }
      } reset;
      Value area;
      if (!DBSELECT(countStock(), Value(false), Value(1), Value(), &area)) {
        say("A lefagyasztott készlet állomány nem nyitható meg: RAK" + code + ".DBF");
        return;
      }
      for (size_t k = 1; k <= depts.size(); ++k) {
        const Value& d = depts.at(static_cast<int64_t>(k));
        if (!d.isArray() || d.asArray()->size() == 0) continue;
        const int w = 10 + static_cast<int>(k);
        prog.notes.push_back(std::to_string(k) + " rendelo");
        const std::string voucher = voucherOf(w, frozen);
        for (const Value& line : d.asArray()->items) {
          if (!line.isArray() || line.asArray()->size() < 2) continue;
          const std::string a = trimmed(line.asArray()->at(1));
          const double c = line.asArray()->at(2).numberOr(0);
          StockFigure book = AKTKESZ(Value(w), Value(a));
          if (book.quantity == c || a.empty()) continue;
          const double diff = c - book.quantity;
          if (book.value == 0) {
            const StockFigure first = AKTKESZ(Value(1), Value(a));
            if (first.quantity > 0) book = first;
          }
          const double p = book.quantity > 0 ? rt::money::quotient(book.value, book.quantity, 2) : settlementPrice(a);
          rt::Array& l = *line.asArray();
          while (l.size() < 4) l.items.push_back(Value(0));
          l.at(3) = Value::number(diff);
          l.at(4) = Value::number(p, 2);
          Correction corr;
          corr.code = diff > 0 ? codes.surplus : codes.shortage;
          (diff > 0 ? corr.in : corr.out) = w;
          corr.date = frozen;
          corr.article = a;
          corr.quantity = std::fabs(diff);
          corr.price = p;
          corr.voucher = voucher;
          prog.lines.push_back(corr);
        }
      }
      DB_IO(area, DBIO_CLOSE);
    }
    prog.planned = true;
    if (!writeProgress(marker, prog)) {
      say("A leltár feldolgozás jelzője nem írható: " + marker);
      return;
    }
  }
  {
    struct Progress {
      explicit Progress(double n) { util::callIfExists("MOZIZ", {Value("E"), Value("Leltár adatok feldolgozása"), Value(), Value(), Value::number(n)}); }
      ~Progress() { util::callIfExists("MOZIZ", {Value("U")}); }
    } progress(static_cast<double>(prog.notes.size()));
    if (!storeCorrections(prog.lines, resume, true)) {
      say("A leltárkorrekciós bizonylatok írása megszakadt !|A feldolgozás ismételt indítása a hiányzó tételeket könyveli.");
      return;
    }
  }
  std::string text = "Feldolgozva: " + rt::dtoc(rt::clock::today());
  for (const std::string& n : prog.notes) text += "\r\n" + n;
  if (!rt::writeFileAtomic(marker, text)) say("A leltár feldolgozás jelzője nem írható: " + marker);
}

VAB_REGISTER(stock_count_frozen_posting) { rt::registerEntryPoint("FOGLELTOLV", [](Args) { FOGLELTOLV(); return Value(); }, 0, 0); }

}  // namespace vab::stock::count
