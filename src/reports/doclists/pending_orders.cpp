#include "reports/doclists/pending_orders.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "db/access/access.h"
#include "platform/rt/money.h"
#include "platform/rt/picture.h"
#include "platform/rt/registry.h"
#include "platform/rt/task.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::doclists {

using rt::Args;
using rt::Value;
using util::callIfExists;

namespace {

constexpr int kF5 = -4;
constexpr const char* kPicture = "9999,999.99";

struct Side {
  const char* table;
  int delivered;          // field of the delivered (received) quantity
  const char* progress;   // title of the progress window
  const char* otherSum;   // open quantity of the other side
  const char* itemList;   // F5
  const char* title;      // of the browse
  const char* none;       // nothing pending
  bool toOrder;           // the eighth column
};

const Side& sideOf(PendingSide s) {
  static const Side customer{"rendtet", 7, "Függő rendelések feldolgozása", "SUMSREND", "RENDTET_LST",
                             "Függő rendelések listája", "Nincs függő rendelés !", true};
  static const Side supplier{"srendtet", 6, "Függő saját rendelések feldolgozása", "SUMREND", "SRENDTET_LST",
                             "Függő saját rendelések listája", "Nincs függő saját rendelés !", false};
  return s == PendingSide::Customer ? customer : supplier;
}

// The F5 block put back however the browse ends.
class F5Back {
 public:
  explicit F5Back(const Value& block) : saved_(callIfExists("SETKEY_R", {Value(kF5), block})) {}
  ~F5Back() {
    try {
      callIfExists("SETKEY_R", {Value(kF5), saved_});
    } catch (...) {
    }
  }
  F5Back(const F5Back&) = delete;
  F5Back& operator=(const F5Back&) = delete;

 private:
  Value saved_;
};

// The progress window closed however the reading ends.
class ProgressWindow {
 public:
  explicit ProgressWindow(const char* title) { callIfExists("MOZIZ", {Value("E"), Value(title)}); }
  ~ProgressWindow() { close(); }
  void close() {
    if (open_) {
      open_ = false;
      try {
        callIfExists("MOZIZ", {Value("U")});
      } catch (...) {
      }
    }
  }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  bool open_ = true;
};

// The open items of the table read in its first index, summed per article; the item table is
// selected first, so that the progress window counts its records.
std::vector<PendingArticle> readOpenItems(const Side& s, std::optional<ProgressWindow>& progress) {
  std::vector<PendingArticle> rows;
  const Value desc = util::varValue(s.table);
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) return rows;
  table::WorkArea* wa = table::workAreas().currentArea();
  if (!wa) return rows;
  progress.emplace(s.progress);
  int counter = 0;
  for (wa->goTop(); !wa->eof(); wa->skip(1)) {
    if (!wa->deleted()) {
      const double ordered = wa->fieldGet(4).numberOr(0);
      const double delivered = wa->fieldGet(s.delivered).numberOr(0);
      if (delivered < ordered) {
        // Codes of one field, all of one width: equal texts are equal codes.
        const Value code = wa->fieldGet(3);
        const std::string key = code.stringOr("");
        auto it = std::find_if(rows.begin(), rows.end(), [&](const PendingArticle& r) { return r.code.stringOr("") == key; });
        if (it == rows.end()) {
          rows.push_back(PendingArticle{code, Value(), ordered, delivered, ordered - delivered});
        } else {
          it->ordered += ordered;
          it->delivered += delivered;
          it->missing += ordered - delivered;
        }
      }
    }
    callIfExists("MOZIZ", {Value(++counter)});
  }
  return rows;
}

}  // namespace

std::vector<PendingArticle> pendingArticles(PendingSide side) {
  const Side& s = sideOf(side);
  const CurrentAreaBack back;
  // Open from the first record read until the last article is filled in, however it ends.
  std::optional<ProgressWindow> progress;
  std::vector<PendingArticle> rows = readOpenItems(s, progress);
  const Value agtor = util::varValue("agtor");
  for (PendingArticle& r : rows) {
    r.name = lookup::KODKIF(agtor, r.code, Value(2), Value(false));
    r.stock = callIfExists("AKTKESZC", {Value(0), r.code, Value(true)}).numberOr(0);
    r.otherSide = callIfExists(s.otherSum, {r.code}).numberOr(0);
    if (s.toOrder) r.toOrder = std::max(rt::money::sub(r.missing, rt::money::add(r.stock, r.otherSide)), 0.0);
  }
  if (progress) progress->close();
  return rows;
}

Value pendingRows(PendingSide side, const std::vector<PendingArticle>& articles) {
  const bool toOrder = sideOf(side).toOrder;
  std::vector<Value> rows;
  rows.reserve(articles.size());
  const auto shown = [](double n) { return Value(rt::transform(Value::number(n), kPicture)); };
  for (const PendingArticle& a : articles) {
    std::vector<Value> row{a.code, a.name.isString() ? a.name : Value(""), shown(a.ordered), shown(a.delivered),
                           shown(a.missing), shown(a.stock), shown(a.otherSide)};
    if (toOrder) row.push_back(shown(a.toOrder));
    rows.push_back(Value::array(std::move(row)));
  }
  return Value::array(std::move(rows));
}

namespace {

void pendingList(PendingSide side) {
  const Side& s = sideOf(side);
  const std::vector<PendingArticle> articles = pendingArticles(side);
  if (articles.empty()) {
    callIfExists("RMESSAGEBOX", {Value(), Value(), Value(s.none)});
    return;
  }
  std::vector<Value> headings{Value("Árukód"), Value("Megnvevezés"), Value("Rendelt"), Value("Szállított"), Value("Hiányzó"),
                              Value("Készlet"), Value(side == PendingSide::Customer ? "Saját rend." : "Vevői rend.")};
  if (s.toOrder) headings.emplace_back("Rendelendő");
  const char* list = s.itemList;
  // The browse hands a hot key its current row; the article code is its first element.
  const Value f5 = lookup::common::blockArgs([list](Args a) {
    const Value row = a[1];
    const Value code = row.isArray() && row.asArray()->size() >= 1 ? row.asArray()->at(1) : Value();
    util::callOrSay(list, {Value(0), code, Value(true)}, "A tételes lista");
    return Value();
  }, std::string("{|aSor|") + list + "(0,aSor[1],.T.)}");
  const F5Back keyBack(f5);
  const Value window = Value::array({Value(0), Value(20), Value(23), Value(60), callIfExists("ABROWSESZIN"), Value(true), Value(3), Value(1)});
  util::callOrSay("BVALASZT", {window, Value::array({Value(s.title), Value(WMG("KP") + ",F5:Tételes lista")}), pendingRows(side, articles),
                               Value::array(std::move(headings)), Value(false)},
                  "A lista böngészése");
}

}  // namespace

void RENDARU() {
  VAB_PROC("RENDARU");
  pendingList(PendingSide::Customer);
}

void SRENDARU() {
  VAB_PROC("SRENDARU");
  pendingList(PendingSide::Supplier);
}

VAB_REGISTER(doclists_pending_orders) {
  rt::registerEntryPoint("RENDARU", [](Args) { RENDARU(); return Value(); }, 0, 0);
  rt::registerEntryPoint("SRENDARU", [](Args) { SRENDARU(); return Value(); }, 0, 0);
}

}  // namespace vab::doclists
