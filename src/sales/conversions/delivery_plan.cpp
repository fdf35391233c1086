#include "sales/conversions/delivery_plan.h"

#include <QString>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <unordered_map>

#include "db/access/access.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/print/print_job.h"
#include "platform/rt/clock.h"
#include "platform/rt/dates.h"
#include "platform/rt/files.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "print/lists/progress.h"
#include "sales/conversions/conversion_common.h"
#include "sales/invoices/order_link.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales {

using rt::Value;

namespace {

// The articles' columns by article number (trailing blanks cut: the line table's article field
// need not be as wide as the article table's).
using ArticleIndex = std::unordered_map<std::string, size_t>;

ArticleIndex indexOf(const std::vector<Value>& articles) {
  ArticleIndex index;
  index.reserve(articles.size());
  for (size_t k = 0; k < articles.size(); ++k) index.try_emplace(std::string(rt::rtrim(articles[k].stringOr(""))), k);
  return index;
}

// The lines of note `number` added into `row` (elements from 1 on); the line table is current
// at its order 1.
void addLines(table::WorkArea& lines, const Value& number, std::vector<Value>& row, const ArticleIndex& index) {
  const int places = std::max(0, lines.fieldDef(4).dec);
  if (!lines.seek(number, false)) return;
  const std::string key = number.stringOr("");
  for (; !lines.eof() && lines.fieldGet(1).stringOr("") == key; lines.skip()) {
    if (lines.deleted()) continue;
    const auto it = index.find(std::string(rt::rtrim(lines.fieldGet(3).stringOr(""))));
    if (it == index.end() || it->second + 1 >= row.size()) continue;
    Value& cell = row[it->second + 1];
    const double before = cell.isNumeric() ? cell.asNumber() : 0;
    // Quantities of the field's decimals added as such, so that a sum shows no binary tail.
    cell = Value(rt::roundHalfAway(before + lines.fieldGet(4).numberOr(0), places), places);
  }
}

// The quantities of note `number` into `row`: every article's cell emptied, then its lines added;
// element 1 (the customer) stays.
void collectRow(std::vector<Value>& row, const Value& number, const ArticleIndex& index) {
  for (size_t k = 1; k < row.size(); ++k) row[k] = Value("");
  Value save;
  if (!DBSET(doc::descriptor("szalltet"), save, Value(1))) return;
  if (table::WorkArea* lines = table::workAreas().currentArea()) addLines(*lines, number, row, index);
  DBREST(save);
}

std::string trimmed(const Value& v) { return std::string(rt::rtrim(v.stringOr(""))); }

std::string fileNameOf(const rt::Date& day) { return "Szall" + day.dtos() + ".xlsx"; }

// A quantity as the plan prints it: its decimals without trailing zeros.
std::string quantityText(double v) {
  std::string s = rt::fixedText(v, 4);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// What the sheet and the printout show.
struct PlanSheet {
  std::string title;
  std::vector<std::string> headings;      // one per article
  std::vector<std::string> names;         // one per row
  std::vector<std::vector<Value>> cells;  // per row, per article: a number or ""
  std::vector<double> sums;               // per article
};

office::FormattedSheet workbookOf(const PlanSheet& p) {
  office::FormattedSheet s;
  s.data.name = "Munka1";
  const auto n = static_cast<std::uint32_t>(p.names.size());
  const auto m = static_cast<std::uint32_t>(p.headings.size());
  s.data.cells[{0, 0}] = office::SheetCell::str(p.title);
  s.bold.push_back({0, 0, 0, 0});
  for (std::uint32_t k = 0; k < m; ++k) s.data.cells[{1, k + 1}] = office::SheetCell::str(p.headings[k]);
  s.bold.push_back({1, 1, 1, m});
  s.upward.push_back({1, 1, 1, m});
  for (std::uint32_t r = 0; r < n; ++r) {
    s.data.cells[{r + 2, 0}] = office::SheetCell::str(p.names[r]);
    for (std::uint32_t k = 0; k < m; ++k)
      if (p.cells[r][k].isNumeric()) s.data.cells[{r + 2, k + 1}] = office::SheetCell::num(p.cells[r][k].asNumber());
  }
  for (std::uint32_t k = 0; k < m; ++k) {
    const std::string col = office::columnLetters(k + 1);
    s.formulas[{n + 2, k + 1}] = {"SUM(" + col + "3:" + col + std::to_string(n + 2) + ")", p.sums[k]};
  }
  s.bold.push_back({n + 2, 1, n + 2, m});
  s.framed.push_back({1, 0, n + 2, m});
  s.fitColumns = true;
  s.printScale = 80;
  return s;
}

// The printout of the plan: a grid of the same rows on landscape pages, the headings turned
// upward; articles that do not fit across a page go on to further pages with the names again.
std::string printPlan(const std::string& path, const PlanSheet& p) {
  using print::PrintJob;
  print::PageSetup setup;
  setup.orientation = QPageLayout::Landscape;
  setup.margins = QMarginsF(10, 10, 10, 10);
  try {
    std::unique_ptr<PrintJob> job = print::openPdfJob(path, setup);
    job->setCoordinates(print::Unit::Point, print::Origin::TopLeft);
    const QSizeF area = job->printableSize();
    const std::string body = "9.Times New Roman CE", bold = "9.Times New Roman CE Bold", titleFont = "12.Times New Roman CE Bold";
    job->setFont(body);
    const print::TextMetrics fm = job->fontMetrics();
    const double pad = 2, rowH = fm.lineSpacing + 2 * pad;
    auto width = [&](const std::string& s) { return job->textWidth(s); };
    double nameW = 0;
    for (const auto& s : p.names) nameW = std::max(nameW, width(s));
    nameW = std::min(nameW + 2 * pad, area.width() * 0.4);
    std::vector<double> colW(p.headings.size(), rowH);
    job->setFont(bold);
    double headH = 0;
    for (size_t k = 0; k < p.headings.size(); ++k) {
      headH = std::max(headH, width(p.headings[k]));
      colW[k] = std::max(colW[k], width(quantityText(p.sums[k])) + 2 * pad);
    }
    job->setFont(body);
    for (const auto& row : p.cells)
      for (size_t k = 0; k < row.size(); ++k)
        if (row[k].isNumeric()) colW[k] = std::max(colW[k], width(quantityText(row[k].asNumber())) + 2 * pad);
    headH = std::min(headH + 2 * pad, area.height() / 3);
    job->setFont(titleFont);
    const double titleH = job->fontMetrics().lineSpacing * 1.5;
    const double top = titleH + headH;
    const auto perPage = static_cast<size_t>(std::max(1.0, std::floor((area.height() - top - rowH) / rowH)));

    // A text cut to a width, for the cell it stands in.
    auto fit = [&](const std::string& s, double w) {
      QString q = QString::fromStdString(s);
      while (!q.isEmpty() && job->textWidth(q) > w) q.chop(1);
      return q;
    };
    auto cellText = [&](double x, double y, double w, const std::string& s, bool right) {
      const QString q = fit(s, w - 2 * pad);
      const double tx = right ? x + w - pad - job->textWidth(q) : x + pad;
      job->text(tx, y + pad + fm.ascent, q);
    };
    bool first = true;
    size_t from = 0;
    do {
      // The articles of this band of pages.
      size_t to = from;
      double used = nameW;
      while (to < p.headings.size() && (to == from || used + colW[to] <= area.width())) used += colW[to++];
      size_t row = 0;
      do {
        if (!first) job->newPage();
        first = false;
        job->setFont(titleFont);
        job->text(0, job->fontMetrics().ascent, p.title);
        job->setFont(bold);
        double x = nameW;
        job->box(0, titleH, nameW, top);
        for (size_t k = from; k < to; ++k) {
          job->box(x, titleH, x + colW[k], top);
          const QString q = fit(p.headings[k], headH - 2 * pad);
          job->textTurned(x + (colW[k] + fm.ascent - fm.descent) / 2, top - pad, q, 90);
          x += colW[k];
        }
        double y = top;
        const size_t end = std::min(p.names.size(), row + perPage);
        job->setFont(body);
        for (; row < end; ++row, y += rowH) {
          job->box(0, y, nameW, y + rowH);
          cellText(0, y, nameW, p.names[row], false);
          x = nameW;
          for (size_t k = from; k < to; ++k) {
            job->box(x, y, x + colW[k], y + rowH);
            if (p.cells[row][k].isNumeric()) cellText(x, y, colW[k], quantityText(p.cells[row][k].asNumber()), true);
            x += colW[k];
          }
        }
        if (row >= p.names.size()) {
          job->setFont(bold);
          job->box(0, y, nameW, y + rowH);
          x = nameW;
          for (size_t k = from; k < to; ++k) {
            job->box(x, y, x + colW[k], y + rowH);
            cellText(x, y, colW[k], quantityText(p.sums[k]), true);
            x += colW[k];
          }
        }
      } while (row < p.names.size());
      from = to;
    } while (from < p.headings.size());
    job->end();
  } catch (const std::exception& e) {
    return e.what();
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? std::string() : "no file: " + path;
}

}  // namespace

void SZTETGYUJT(Value& row, const Value& articles) {
  if (!row.isArray()) return;
  table::WorkArea* notes = table::workAreas().currentArea();
  const Value number = notes ? notes->fieldGet(1) : Value();
  const ArticleIndex index = indexOf(articles.isArray() ? articles.asArray()->items : std::vector<Value>{});
  collectRow(row.asArray()->items, number, index);
}

bool collectDeliveryPlan(const rt::Date& day, DeliveryPlan& plan, bool progress) {
  plan = {};
  auto& areas = table::workAreas();
  const int before = areas.current();
  const auto back = [&](bool ok) {
    if (before > 0) areas.select(before);
    return ok;
  };
  const Value articles = doc::descriptor("agtor"), notesDesc = doc::descriptor("szallfej");
  if (!TableDesc::isDescriptor(articles) || !DBSELECT(articles, Value(false), Value(1))) return back(false);
  table::WorkArea* a = areas.currentArea();
  for (a->goTop(); !a->eof(); a->skip())
    if (!a->deleted() && !doc::startsWith(a->fieldGet(2), "_")) plan.articles.push_back(a->fieldGet(1));
  if (!TableDesc::isDescriptor(notesDesc) || !DBSELECT(notesDesc, Value(false), Value(1))) return back(false);
  const int notesNo = areas.current();
  table::WorkArea* notes = areas.currentArea();
  // The line table at its order 1 for the whole walk: each note's lines are sought in it.
  Value save;
  if (!DBSET(doc::descriptor("szalltet"), save, Value(1))) return back(false);
  const int linesNo = areas.current();
  table::WorkArea* lines = areas.currentArea();
  areas.select(notesNo);
  const ArticleIndex index = indexOf(plan.articles);
  const size_t width = plan.articles.size() + 1;
  plan.rows.reserve(100);
  if (progress) MOZIZ(Value("E"), Value("Szállítók összesítése"));
  double walked = 0;
  for (notes->goTop(); !notes->eof(); notes->skip()) {
    if (progress) MOZIZ(Value::number(++walked));
    if (notes->deleted()) continue;
    const Value date = notes->fieldGet(2);
    if (!date.isDate() || date.asDate() != day) continue;
    std::vector<Value> row(width, Value(""));
    row[0] = notes->fieldGet(5);
    addLines(*lines, notes->fieldGet(1), row, index);
    plan.rows.push_back(Value::array(std::move(row)));
  }
  if (progress) MOZIZ(Value("U"));
  areas.select(linesNo);
  DBREST(save);
  return back(true);
}

bool SAVEERROR(const Value& error) {
  std::string file;
  if (error.isString()) file = error.asString();
  else if (error.isObject()) file = error.asObject()->getMember("FILENAME").stringOr("");
  file = std::filesystem::path(file).filename().string();
  conv::say((file.empty() ? std::string("A munkafüzet") : file) + " mentése nem sikerült !");
  return false;
}

void SZALLOTABL() {
  const Value asked = util::callOrSay("DATBEKER", {Value(rt::clock::today() + 1), Value("Szállítás dátuma"), Value(false)}, "A dátum bekérése");
  if (!asked.isDate() || asked.asDate().empty()) return;
  const rt::Date day = asked.asDate();

  DeliveryPlan plan;
  if (!collectDeliveryPlan(day, plan, true)) return;
  if (plan.rows.empty() || plan.articles.empty()) {
    conv::say("Nincs a kérésnek megfelelő adat");
    return;
  }
  if (plan.articles.size() + 1 > office::kMaxSheetColumns) {
    conv::say("A szállítási tervben legfeljebb " + std::to_string(office::kMaxSheetColumns - 1) +
              " áru fér el,|az árutörzsben " + std::to_string(plan.articles.size()) + " van !");
    return;
  }

  PlanSheet sheet;
  sheet.title = rt::dtoc(day) + " szállítási terv";
  const Value articles = doc::descriptor("agtor"), partners = doc::descriptor("partner");
  for (const Value& number : plan.articles)
    sheet.headings.push_back(trimmed(number) + " " + trimmed(lookup::KODKIF(articles, number, Value(2), Value(false))));
  sheet.sums.assign(plan.articles.size(), 0);
  for (const Value& r : plan.rows) {
    const auto& items = r.asArray()->items;
    std::string name = trimmed(lookup::KODKIF(partners, items[0], Value(2), Value(false)));
    // A customer the partner table lacks shows its code with the look-up's own wording.
    if (name.empty()) name = trimmed(lookup::KODKIF(partners, items[0], Value(2)));
    sheet.names.push_back(name);
    sheet.cells.emplace_back(items.begin() + 1, items.end());
    for (size_t k = 0; k + 1 < items.size(); ++k)
      if (items[k + 1].isNumeric()) sheet.sums[k] = rt::money::add(sheet.sums[k], items[k + 1].asNumber());
  }
  for (double& s : sheet.sums) s = rt::roundHalfAway(s, 4);

  const std::string name = fileNameOf(day);
  const std::string path = rt::resolveTaskPath(name);
  const std::string failure = office::writeFormattedWorkbook(path, workbookOf(sheet));
  if (!failure.empty()) {
    SAVEERROR(Value(name));
    return;
  }
  const std::string done = name + " mentése sikeresen megtörtént.";
  if (!conv::yes(done + "|Kinyomtatja ?")) {
    conv::say(done);
    return;
  }
  // The PDF beside the workbook, drawn under a name of its own and renamed when whole, so that a
  // second station printing the same day never hands over a half-written file.
  const std::string pdf = std::filesystem::path(path).replace_extension(".pdf").string();
  const std::string pdfName = std::filesystem::path(pdf).filename().string();
  std::random_device rd;
  const std::string drawn = pdf + ".~" + std::to_string(rd()) + std::to_string(rd());
  std::error_code ec;
  if (printPlan(drawn, sheet).empty()) std::filesystem::rename(drawn, pdf, ec);
  else ec = std::make_error_code(std::errc::io_error);
  if (ec) {
    std::filesystem::remove(drawn, ec);
    conv::say(pdfName + " nyomtatása nem sikerült !");
    return;
  }
  util::callOrSay("NYOMTATPDF", {Value(pdf), Value(true)}, "A szállítási terv nyomtatása");
}

VAB_REGISTER(sales_delivery_plan) {
  rt::registerEntryPoint("SZALLOTABL", [](rt::Args) {
    SZALLOTABL();
    return Value();
  }, 0, 0);
  rt::registerFunction("SZTETGYUJT", [](rt::Args a) {
    if (a.count() >= 1) SZTETGYUJT(a.ref(1), a[2]);
    return Value();
  }, 2, 2);
  rt::registerFunction("SAVEERROR", [](rt::Args a) { return Value(SAVEERROR(a[1])); }, 0, 1);
}

}  // namespace vab::sales
