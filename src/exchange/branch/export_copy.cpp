// The forwarding copy: one table of the branch into the TOVABBIT folder, from the record whose
// key ended the last transfer on, and the status box of the export's copy window.
#include "exchange/branch/export.h"

#include <deque>
#include <filesystem>
#include <mutex>

#include "exchange/branch/screen.h"
#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/numbers.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/settings_scope.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "ui/lookup/code_lookup.h"
#include "util/byname.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;
namespace fs = std::filesystem;

namespace {

constexpr int kMaxRecords = 100000;
constexpr int kBoxRows = 16;  // 21 - 3 - 2: the rows of the copy window

std::mutex gBoxMutex;
std::deque<std::string> gBoxLines;
int gBoxCount = 0;

bool beginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The field of a header table by name, or its header's field for a line table.
struct DateRule {
  const char* table;
  const char* field;        // the date field of the table itself
  const char* headerVar;    // or: the header descriptor the line looks up by its first field
  int headerField = 0;
};

const DateRule kDateRules[] = {
    {"SZLAFEJ", "SZALLDAT", nullptr}, {"SZLATET", nullptr, "szlafej", 2}, {"SZALLFEJ", "SZALLDAT", nullptr},
    {"SZALLTET", nullptr, "szallfej", 2}, {"PTARFEJ", "PTDATUM", nullptr}, {"PTARTET", nullptr, "ptarfej", 3},
    {"BSZFEJ", "BSZLDAT", nullptr}, {"BSZTET", nullptr, "bszfej", 4}, {"FORG", "FDATUM", nullptr},
    {"MLAP", "BEJ_DATUMA", nullptr},
};

}  // namespace

void TOVABBBOX(const std::string& text) {
  std::lock_guard lock(gBoxMutex);
  if (text.empty()) {
    gBoxCount = 0;
    gBoxLines.clear();
    return;
  }
  if (gBoxCount > kBoxRows) {
    // The box is full: every line moves up a row and the new one takes the last.
    gBoxLines.pop_front();
    gBoxLines.push_back(text);
    int row = 1;
    for (const std::string& line : gBoxLines) screen::write(row++, 1, line);
    return;
  }
  ++gBoxCount;
  gBoxLines.push_back(text);
  screen::write(gBoxCount, 1, text);
}

std::string forwardTarget(const std::string& file, const std::string& branchId) {
  const std::string name = rt::upper(file);
  return "TOVABBIT/" + name + (name == "LELTAR" ? branchId : std::string());
}

void TOVABBIT(const Value& desc, const Value& startKey, Value* endKeys, int endField) {
  table::WorkAreas& areas = table::workAreas();
  const int caller = areas.current();
  rt::ShowDeletedScope showDeleted(true);
  if (!TableDesc::isDescriptor(desc) || !DBSELECT(desc, Value(false), Value(1))) {
    areas.select(caller);
    return;
  }
  table::WorkArea& a = *areas.currentArea();
  const TableDesc d(desc);
  const std::string file = rt::upper(d.file());
  a.goTop();
  TOVABBBOX(d.title() + " állomány másolása");
  Value branchId;
  rt::findVar("cKirendaz", branchId);
  std::string target;
  rt::tryResolvePath(rt::taskDataDir(), forwardTarget(file, branchId.stringOr("")) + ".DBF", target);

  // The article table with a text article number counts its range in record numbers: new
  // articles are appended, so the copy runs in record order from the record the last one ended on.
  const bool byRecord = file == "AGTOR" && a.fieldCount() > 0 && a.structure()[0].type == 'C';
  if (!rt::isEmpty(startKey)) {
    if (byRecord) {
      a.setOrder(0);
      const double n = startKey.isNumeric() ? startKey.asNumber() : rt::parseNumber(rt::alltrim(startKey.stringOr("")));
      a.goTo(n >= 1 ? static_cast<uint32_t>(n) : 1);
    } else {
      // A start key that is gone starts at the next key, so nothing after it is left behind.
      a.seek(startKey, true);
    }
  } else if (byRecord) {
    a.setOrder(0);
    a.goTop();
  }

  const std::string firm = vab::FELHNEV();
  const bool kibav = util::logicalIfExists("LKIBAV", {}, false);
  const bool dateLimited = kibav || beginsWith(firm, "B.ILAFOZ") || beginsWith(firm, "NEPO");
  table::CopySpec spec;
  spec.path = target;
  spec.next = kMaxRecords;
  bool copy = true;
  if (dateLimited) {
    const rt::Date from = (kibav || beginsWith(firm, "NEPO")) ? rt::Date::fromYmd(2011, 1, 1) : rt::Date::fromYmd(2006, 1, 1);
    const DateRule* rule = nullptr;
    for (const DateRule& r : kDateRules)
      if (file == r.table) rule = &r;
    if (file == "MLAP" && rt::clock::today() < rt::Date::fromYmd(2006, 8, 31)) {
      a.goTop();
      spec.next = 0;
    } else if (rule && rule->field) {
      // A table without the date field is copied without the limit.
      const int pos = a.fieldPos(rule->field);
      spec.forCond = rt::CodeBlock::fromFunction([&a, pos, from](rt::Args) {
        if (pos <= 0) return Value(true);
        const Value v = a.fieldGet(pos);
        return Value(v.isDate() && !(v.asDate() < from));
      });
    } else if (rule) {
      const Value header = util::varValue(rule->headerVar);
      const int hf = rule->headerField;
      spec.forCond = rt::CodeBlock::fromFunction([&a, header, hf, from](rt::Args) {
        const Value v = lookup::KODKIF(header, a.fieldGet(1), Value(hf), Value(false));
        return Value(v.isDate() && !(v.asDate() < from));
      });
    } else if ((file == "AGTOR" || file == "PARTNER") && kibav) {
      a.setOrder(0);
      const uint32_t last = a.lastRec();
      a.goTo(last > 200 ? last - 200 : 1);
    } else if (file == "GEP") {
      a.goTop();
      spec.next = 0;
    } else if (file != "RAKTAR" && file != "KSZAMBAN" && file != "AGTOR" && file != "PARTNER" && file != "BESZALL") {
      copy = false;  // the other tables do not travel in these installations
    }
  } else if (file == "BESZALL" && beginsWith(firm, "KUV")) {
    Value site;
    rt::findVar("nTphKod", site);
    const int lotInvoice = a.fieldPos("BSZBSZLA"), lotStore = a.fieldPos("BSZRAKTAR");
    const double own = site.numberOr(0);
    spec.forCond = rt::CodeBlock::fromFunction([&a, lotInvoice, lotStore, own](rt::Args) {
      const bool other = lotInvoice > 0 && lotStore > 0 && a.fieldGet(lotInvoice).numberOr(0) == 11111111 &&
                         a.fieldGet(lotStore).numberOr(0) != own;
      return Value(!other);
    });
  }
  if (copy && !target.empty()) {
    if (spec.next == 0) spec.rest = false;
    table::copyTo(a, spec);
  }

  if (a.eof()) {
    a.setOrder(byRecord ? 0 : 1);
    a.goBottom();
  }
  if (endKeys && endKeys->isArray() && endField > 0 && endField <= static_cast<int>(endKeys->asArray()->size())) {
    Value end;
    if (byRecord) end = Value(rt::padl(std::to_string(a.lastRec()), 10));
    else end = a.fieldGet(file == "BSZFEJ" ? 2 : 1);
    endKeys->asArray()->items[static_cast<size_t>(endField - 1)] = end;
  }
  areas.close(a.number());
  areas.select(caller);
}

VAB_REGISTER(exchange_branch_export_copy) {
  using rt::Args;
  rt::registerFunction("TOVABBBOX", [](Args a) { TOVABBBOX(a[1].stringOr("")); return Value(); }, 0, 1);
  rt::registerFunction("TOVABBIT", [](Args a) {
    Value keys = a[3];
    TOVABBIT(a[1], a[2], &keys, static_cast<int>(a[4].numberOr(0)));
    return Value();
  }, 1, 4);
}

}  // namespace vab::branch
