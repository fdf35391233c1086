// Cash vouchers, their items and the invoice-voucher links of a branch merged into the central
// cash tables.
#include "exchange/branch/import_cash.h"

#include "db/access/access.h"
#include "exchange/branch/cash_repairs.h"
#include "exchange/branch/import_masters.h"
#include "exchange/branch/merge_rules.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/entry_check.h"

namespace vab::branch {

using rt::Value;

namespace {

bool described(const char* name) { return TableDesc::isDescriptor(util::varValue(name)); }

std::vector<Value> rowOf(table::WorkArea& r) {
  std::vector<Value> row;
  row.reserve(static_cast<size_t>(r.fieldCount()) + 1);
  for (int i = 1; i <= r.fieldCount(); ++i) row.push_back(r.fieldGet(i));
  row.emplace_back(r.deleted());
  return row;
}

void writeRow(table::WorkArea& c, const std::vector<Value>& row, int count) {
  const int n = std::min(count, c.fieldCount());
  for (int i = 1; i <= n; ++i) c.fieldPut(i, row[static_cast<size_t>(i - 1)]);
}

}  // namespace

bool cashBlockApplies(const ImportFrame& frame) {
  if (frame.restricted || !receivedExists(frame, "PTARFEJ")) return false;
  if (util::logicalIfExists("FESEMUZI", {}, false)) return false;
  return !FILEPATH("PTARFEJ.DBF").empty() && described("PTARFEJ");
}

void mergeVoucherHeader(RecordContext& ctx, bool deskCodeFromNumber) {
  table::WorkArea& c = ctx.central;
  table::WorkArea& r = ctx.received;
  ctx.key = r.fieldGet(1);
  ctx.receivedDeleted = r.deleted();
  ctx.copyCount = std::min(c.fieldCount(), r.fieldCount());
  const bool found = merge::seekFound(c, ctx.key);
  if (found && !appendedByStoppedRun(ctx.frame, c)) {
    merge::syncDeleted(c, ctx.receivedDeleted);
    return;
  }
  merge::writeAsNew(ctx, found, [&] {
    merge::copyFields(c, r, 1, ctx.copyCount);
    const int desk = c.fieldPos("PTPENZTKOD");
    if (deskCodeFromNumber && desk > 0)
      c.fieldPut(desk, Value(static_cast<long long>(rt::val(deskDigit(c.fieldGet(1))).value)));
  });
}

bool mergeVoucherItems(ImportFrame& frame, table::WorkArea& c, table::WorkArea& r, bool jobFromNumber) {
  const int n = r.fieldCount();
  const int jobPos = c.fieldPos("PTTEMASZAM");
  merge::progressOpen(frame, "Pénztárbizonylat tételek másolása", r.lastRec());
  while (!r.eof()) {
    const Value key = r.fieldGet(1);
    std::vector<std::vector<Value>> rows;
    std::vector<uint32_t> records;
    while (!r.eof() && sameKey(r.fieldGet(1), key)) {
      rows.push_back(rowOf(r));
      records.push_back(r.recNo());
      ++frame.nOlvas;
      r.skip(1);
    }
    const bool found = merge::seekFound(c, key);
    // The voucher's lines that a stopped run of this archive appended are its new lines still.
    const bool fresh = !found || appendedByStoppedRun(frame, c);
    // Once past the voucher's central lines every further line is appended (the one appended
    // last is no central line to write over).
    bool onVoucher = found;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::vector<Value>& row = rows[i];
      import_detail::beforeWrite("PTARTET", records[i]);
      const bool deleted = row.back().logicalOr(false);
      onVoucher = onVoucher && !c.eof() && sameKey(c.fieldGet(1), key);
      const bool existing = onVoucher;
      if (existing && !fresh) {
        merge::lock(c);
        // A line whose only differences are its ledger accounts keeps the head office's coding.
        table::AreaScope scope(c.number());
        if (PNEMKONTVALT(Value::array(row), n)) writeRow(c, row, n);
      } else {
        if (existing) merge::lock(c);
        else if (!merge::append(c)) return false;
        writeRow(c, row, n);
        if (fresh && jobFromNumber && jobPos > 0 && !c.fieldGet("PTTFOKSZ").stringOr("").starts_with("46"))
          c.fieldPut(jobPos, Value(deskDigit(c.fieldGet(1)) + "000"));
      }
      if (deleted) c.deleteRecord();
      else if (c.deleted()) c.recall();
      merge::unlock(c);
      if (existing) c.skip(1);
    }
    if (fresh) ++frame.nMasolt;
    KIVDBIR(Value(static_cast<long long>(frame.nOlvas)), Value(static_cast<long long>(frame.nMasolt)), Value("másolt"));
  }
  merge::progressClose();
  return true;
}

namespace {

struct Link {
  Value invoice, bank, value, voucher;
  bool deleted = false;
  bool matched = false;
  uint32_t record = 0;  // the received record
};

bool sameLink(table::WorkArea& c, const Link& l) {
  return !merge::differs(c.fieldGet(2), l.bank) && !merge::differs(c.fieldGet(3), l.value) &&
         !merge::differs(c.fieldGet(4), l.voucher);
}

bool appendLink(table::WorkArea& c, const Link& l) {
  import_detail::beforeWrite("KSZAMBAN", l.record);
  if (!merge::append(c)) return false;
  c.fieldPut(1, l.invoice);
  c.fieldPut(2, l.bank);
  c.fieldPut(3, l.value);
  c.fieldPut(4, l.voucher);
  if (l.deleted) c.deleteRecord();
  merge::unlock(c);
  return true;
}

bool mergeLinksOf(ImportFrame& frame, table::WorkArea& c, const Value& key, std::vector<Link>& links) {
  if (!merge::seekFound(c, key)) {
    for (const Link& l : links)
      if (!appendLink(c, l)) return false;
    ++frame.nMasolt;
    return true;
  }
  for (; !c.eof() && sameKey(c.fieldGet(1), key); c.skip(1)) {
    for (Link& l : links) {
      if (l.matched || !sameLink(c, l)) continue;  // each central link answers one received
      if (c.deleted() != l.deleted) import_detail::beforeWrite("KSZAMBAN", l.record);
      merge::syncDeleted(c, l.deleted);
      l.matched = true;
      break;
    }
  }
  for (const Link& l : links)
    if (!l.matched && !appendLink(c, l)) return false;
  return true;
}

}  // namespace

bool mergeVoucherLinks(ImportFrame& frame, table::WorkArea& c, table::WorkArea& r) {
  merge::progressOpen(frame, "Ért.számla - pénztár kapcsolat állomány másolása", r.lastRec());
  Value key = r.eof() ? Value() : r.fieldGet(1);
  std::vector<Link> links;
  for (;;) {
    if (r.eof() || !sameKey(r.fieldGet(1), key)) {
      if (!links.empty() && !mergeLinksOf(frame, c, key, links)) return false;
      links.clear();
      if (r.eof()) break;
      key = r.fieldGet(1);
    }
    // A link without a cash voucher is the bank's: not taken over.
    const Value voucher = r.fieldGet(4);
    if (voucher.isString() ? !rt::alltrim(voucher.asString()).empty() : voucher.numberOr(0) != 0)
      links.push_back({r.fieldGet(1), r.fieldGet(2), r.fieldGet(3), r.fieldGet(4), r.deleted(), false, r.recNo()});
    merge::progressStep(frame);
    r.skip(1);
  }
  merge::progressClose();
  return true;
}

namespace {

// Whether the one-off repair of the central vouchers is due: decided before anything is
// written, so that a finish repairs as the run would have, though the run left its mark.
constexpr const char* kRepairDue = "PTARFEJ.REPAIR";

std::optional<Refusal> checkCash(ImportFrame& frame) {
  frame.values[kRepairDue] = Value(frame.lBik && !VANFILE("PTKODJAV.TXT"));
  for (const char* t : {"PTARFEJ", "PTARTET", "KSZAMBAN"}) {
    if (!receivedExists(frame, t) || !described(t)) continue;
    TableCheck check;
    check.table = t;
    check.keyField = 1;
    if (auto refusal = checkReceived(frame, check)) return refusal;
  }
  return std::nullopt;
}

std::vector<std::string> cashTables(const ImportFrame&) {
  std::vector<std::string> r;
  for (const char* t : {"PTARFEJ", "PTARTET", "KSZAMBAN"})
    if (described(t)) r.emplace_back(t);
  return r;
}

// A group step of its own over the central table of `desc` and the received table `name`.
template <class Step>
bool ownStep(ImportFrame& frame, const char* desc, const char* name, Step step) {
  if (!receivedExists(frame, name) || !described(desc)) return true;
  table::WorkArea* c = merge::central(desc);
  if (!c) return false;
  const int centralArea = c->number();
  const int receivedArea = openReceived(frame, name);
  if (receivedArea == 0) return false;
  table::WorkArea& r = *table::workAreas().area(receivedArea);
  r.goTo(1);
  const bool ok = step(*table::workAreas().area(centralArea), r);
  table::workAreas().close(receivedArea);
  return ok;
}

bool writeCash(ImportFrame& frame) {
  const bool deskCode = !FILEPATH("PKODKIEG.TXT").empty() || frame.lBik;
  const auto due = frame.values.find(kRepairDue);
  const bool repair = due != frame.values.end() ? due->second.logicalOr(false) : frame.lBik && !VANFILE("PTKODJAV.TXT");
  if (repair) {
    table::WorkArea* c = merge::central("PTARFEJ");
    if (!c) return false;
    c->goTop();
    MPTKODJAV();
  }
  RecordMerge m;
  m.descriptor = "PTARFEJ";
  m.received = "PTARFEJ";
  m.keyField = 1;
  m.receiptRow = kRowCash;
  m.title = "Pénztárfej állomány másolása";
  m.ownRule = [deskCode](RecordContext& ctx) { mergeVoucherHeader(ctx, deskCode); };
  if (!recordMerge(frame, m)) return false;
  if (repair && described("PTARTET")) {
    table::WorkArea* c = merge::central("PTARTET");
    if (!c) return false;
    c->goTop();
    MPTTEMAJAV(c->fieldPos("PTTEMASZAM"));
  }
  const bool lBik = frame.lBik;
  if (!ownStep(frame, "PTARTET", "PTARTET", [&frame, lBik](table::WorkArea& c, table::WorkArea& r) {
        return mergeVoucherItems(frame, c, r, lBik);
      }))
    return false;
  return ownStep(frame, "KSZAMBAN", "KSZAMBAN",
                 [&frame](table::WorkArea& c, table::WorkArea& r) { return mergeVoucherLinks(frame, c, r); });
}

}  // namespace

VAB_REGISTER(branch_import_cash) {
  registerImportSection({kSectionCash, [](ImportFrame& f) { return cashBlockApplies(f); }, checkCash, cashTables, writeCash});
}

}  // namespace vab::branch
