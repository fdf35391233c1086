#include "exchange/branch/import_documents.h"

#include <cmath>
#include <cstdio>

#include "db/access/access.h"
#include "exchange/branch/import_masters.h"
#include "exchange/branch/merge_rules.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/table/table.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;

namespace {

bool sw(const char* name) { return util::logicalIfExists(name, {}, false); }

bool centralThere(const char* table) { return VANDBFILE(table); }

// The central table's current record after DBSELECT: the first record in index order 1.
table::WorkArea* centralArea(const char* descriptor) {
  Value area;
  if (!DBSELECT(rt::publics::get(descriptor), Value(false), Value(1), Value(), &area)) return nullptr;
  return table::workAreas().area(static_cast<int>(area.numberOr(0)));
}

// The received table's first record, read then closed.
struct FirstReceived {
  std::vector<table::FieldDef> fields;
  std::vector<Value> values;  // empty for an empty table
};
FirstReceived firstReceived(const ImportFrame& frame, const char* table) {
  FirstReceived out;
  const int prev = table::workAreas().current();
  const int a = openReceived(frame, table, "IMPFIRST");
  if (!a) return out;
  table::WorkArea* w = table::workAreas().area(a);
  out.fields = w->structure();
  w->goTop();
  if (!w->eof())
    for (int p = 1; p <= w->fieldCount(); ++p) out.values.push_back(w->fieldGet(p));
  table::workAreas().close(a);
  table::workAreas().select(prev);
  return out;
}

// A partner code of a document: the central code the partner's own record is merged under, so
// that with both conversions on the document still names its partner.
Value partnerCode(const ImportFrame& frame, const Value& v) { return partnerKey(frame, v); }

Value articleCode(const ImportFrame& frame, const Value& v) {
  if (!frame.lRazun || !v.isString()) return v;
  return Value(RCIKKCSERE(v.asString()));
}

// A converted number must fit its central field: nothing is cut.
std::optional<Refusal> fitsCentral(const char* file, uint32_t rec, table::WorkArea& central, int pos, double v) {
  const table::FieldDef f = central.fieldDef(pos);
  if (f.type == 'N' && !table::numberFits(v, f))
    return Refusal{file, rec, f.name, "Az átszámított kód (" + std::to_string(static_cast<long long>(v)) + ") nem fér el a központi mezőben."};
  return std::nullopt;
}

// ---- invoices ------------------------------------------------------------------------------------

std::optional<Refusal> checkInvoices(ImportFrame& frame) {
  TableCheck h;
  h.table = "SZLAFEJ";
  h.keyWidthMustAgree = true;
  table::WorkArea* central = centralArea("SZLAFEJ");
  if (!central) return Refusal{"SZLAFEJ.DBF", 0, {}, "A központi számlafej állomány nem nyitható meg."};
  const bool femir = sw("LFEMIR");
  const int centralArea_ = central->number();
  h.eachRecord = [&frame, femir, centralArea_](table::WorkArea& r, uint32_t rec) -> std::optional<Refusal> {
    table::WorkArea* c = table::workAreas().area(centralArea_);
    if (!femir && !frame.lRazun) return std::nullopt;
    for (int p : {5, 6}) {
      if (p > r.fieldCount() || p > c->fieldCount()) continue;
      const Value v = partnerCode(frame, r.fieldGet(p));
      if (v.isNumeric())
        if (auto x = fitsCentral("SZLAFEJ.DBF", rec, *c, p, v.asNumber())) return x;
    }
    return std::nullopt;
  };
  // The invoice-number width of the first record against the central one.
  const FirstReceived first = firstReceived(frame, "SZLAFEJ");
  if (!first.values.empty()) {
    const int width = central->fieldDef(1).len;
    if (first.values[0].isString() && static_cast<int>(first.values[0].asString().size()) != width)
      return Refusal{"SZLAFEJ.DBF", 1, first.fields[0].name,
                     "A központ és a kirendeltség adatstruktúrája nem egyezik meg,|a 2000 éves átállás az egyik rendszerben nem történt meg.A feldolgozás nem lehetséges !"};
    if (frame.nKirTelep == 0 && first.values.size() >= 23) frame.nKirTelep = static_cast<int>(first.values[22].numberOr(0));
  }
  if (auto r = checkReceived(frame, h)) return r;
  TableCheck l;
  l.table = "SZLATET";
  l.keyWidthMustAgree = true;
  // SZTAFA travels by name: its position may differ.
  return checkReceived(frame, l);
}

ImportSection invoiceSection() {
  ImportSection s;
  s.name = "DATAIMPORT_SZLAFEJ";
  s.applies = [](ImportFrame& f) { return !f.restricted && receivedExists(f, "SZLAFEJ"); };
  s.check = checkInvoices;
  s.touches = [](const ImportFrame&) { return std::vector<std::string>{"SZLAFEJ", "SZLATET"}; };
  s.write = [](ImportFrame& frame) {
    RecordMerge h;
    h.descriptor = "SZLAFEJ";
    h.received = "SZLAFEJ";
    h.receiptRow = kRowInvoices;
    h.title = "Számlafej állomány másolása";
    const bool femir = sw("LFEMIR");
    bool businessLine = false;
    int lineFieldCentral = 0;
    if (sw("LKIBAV") && centralThere("UZLETAG")) {
      const FirstReceived first = firstReceived(frame, "SZLAFEJ");
      for (size_t i = 0; i < first.fields.size(); ++i)
        if (first.fields[i].name == "SZFUZLAG") businessLine = true;
      if (table::WorkArea* c = centralArea("SZLAFEJ")) lineFieldCentral = c->fieldPos("SZFUZLAG");
      businessLine = businessLine && lineFieldCentral > 0;
    }
    h.onAppend = [&](RecordContext& c) {
      if (femir || frame.lRazun) {
        for (int p : {5, 6}) {
          if (p <= c.copyCount) c.central.fieldPut(p, partnerCode(frame, c.received.fieldGet(p)));
        }
      }
      if (businessLine) {
        const Value cur = c.central.fieldGet(lineFieldCentral);
        if (cur.numberOr(0) == 0) {
          const std::string num = c.central.fieldGet(1).stringOr("");
          const int digit = num.size() >= 5 && std::isdigit(static_cast<unsigned char>(num[4])) ? num[4] - '0' : 0;
          c.central.fieldPut(lineFieldCentral, Value(digit));
        }
      }
    };
    h.onExisting = [&](RecordContext& c) {
      if (!frame.lFelulir) return;
      if (!c.central.file().fileLocked()) c.central.rlock();
      for (int p = 1; p <= c.copyCount; ++p) {
        if (p == 13 || p == 18) continue;  // status and date of financial settlement stay
        Value v = c.received.fieldGet(p);
        if (p == 5 || p == 6) v = partnerCode(frame, v);
        c.central.fieldPut(p, v);
      }
      c.central.flushRecord();
    };

    GroupMerge l;
    l.descriptor = "SZLATET";
    l.received = "SZLATET";
    l.title = "Számlatétel állomány másolása";
    int centralVat = 0, receivedVat = 0;
    if (table::WorkArea* c = centralArea("SZLATET")) centralVat = c->fieldPos("SZTAFA");
    {
      const FirstReceived first = firstReceived(frame, "SZLATET");
      for (size_t i = 0; i < first.fields.size(); ++i)
        if (first.fields[i].name == "SZTAFA") receivedVat = static_cast<int>(i) + 1;
    }
    l.onRow = [&](GroupContext&, std::vector<Value>& row) {
      if (row.size() > 3) row[2] = articleCode(frame, row[2]);
    };
    l.afterWrite = [&](GroupContext& g, const std::vector<Value>& row) {
      if (centralVat > 0 && receivedVat > 0) g.central.fieldPut(centralVat, row[static_cast<size_t>(receivedVat - 1)]);
    };
    // The lines before their headers: a reader never meets a header whose lines are not all in.
    if (!groupMerge(frame, l)) return false;
    return recordMerge(frame, h);
  };
  return s;
}

// ---- delivery notes ------------------------------------------------------------------------------

ImportSection deliverySection() {
  ImportSection s;
  s.name = "DATAIMPORT_SZALLFEJ";
  s.applies = [](ImportFrame& f) { return !f.restricted && centralThere("SZALLFEJ") && receivedExists(f, "SZALLFEJ"); };
  s.check = [](ImportFrame& frame) -> std::optional<Refusal> {
    TableCheck h;
    h.table = "SZALLFEJ";
    h.typesOnly = true;  // positions whose types differ are passed over
    if (auto r = checkReceived(frame, h)) return r;
    TableCheck l;
    l.table = "SZALLTET";
    return checkReceived(frame, l);
  };
  s.touches = [](const ImportFrame&) { return std::vector<std::string>{"SZALLFEJ", "SZALLTET"}; };
  s.write = [](ImportFrame& frame) {
    RecordMerge h;
    h.descriptor = "SZALLFEJ";
    h.received = "SZALLFEJ";
    h.title = "Szállítófej állomány másolása";
    h.copies = [](RecordContext& c, int p) { return c.central.fieldDef(p).type == c.received.fieldDef(p).type; };
    h.mayRecall = [&](RecordContext&) { return !frame.lTetotKp; };
    h.onExisting = [&](RecordContext& c) {
      if (frame.lTetotKp || c.copyCount < 13) return;
      const Value cs = c.central.fieldGet(13), rs = c.received.fieldGet(13);
      const bool lower = cs.isNumeric() && rs.isNumeric() ? cs.asNumber() < rs.asNumber()
                                                          : cs.stringOr("") < rs.stringOr("");
      if (lower && cs.type() == rs.type()) {
        if (!c.central.file().fileLocked()) c.central.rlock();
        c.central.fieldPut(13, rs);
        c.central.flushRecord();
      }
    };
    GroupMerge l;
    l.descriptor = "SZALLTET";
    l.received = "SZALLTET";
    l.title = "Szállítótétel állomány másolása";
    l.overwriteExisting = [&](GroupContext&) { return !frame.lTetotKp; };
    l.recallExisting = [&](GroupContext&) { return !frame.lTetotKp; };
    // The lines before their headers: a reader never meets a header whose lines are not all in.
    if (!groupMerge(frame, l)) return false;
    return recordMerge(frame, h);
  };
  return s;
}

// ---- incoming supplies ---------------------------------------------------------------------------

Value convertSupplyKey(const Value& v, char centralType) {
  if (centralType == 'C' && v.isNumeric()) {
    char b[32];
    std::snprintf(b, sizeof b, "%10.0f", v.asNumber());  // STR's default width
    return Value(std::string(b));
  }
  if (centralType != 'C' && v.isString()) return Value(std::atof(v.asString().c_str()), 0);
  return v;
}

ImportSection supplySection() {
  ImportSection s;
  s.name = "DATAIMPORT_BSZFEJ";
  s.applies = [](ImportFrame& f) { return !f.restricted && centralThere("BSZFEJ") && receivedExists(f, "BSZFEJ"); };
  s.check = [](ImportFrame& frame) -> std::optional<Refusal> {
    table::WorkArea* c = centralArea("BSZFEJ");
    if (!c) return Refusal{"BSZFEJ.DBF", 0, {}, "A központi beszállítófej állomány nem nyitható meg."};
    const char ctype = c->fieldDef(2).type;
    frame.values["BSZFEJ.CTYPE"] = Value(std::string(1, ctype));
    TableCheck h;
    h.table = "BSZFEJ";
    h.keyField = 2;
    h.keyConvertible = true;
    const bool convert = sw("LFEMIR") || frame.lRazun;
    const table::FieldDef supplierField = c->fieldCount() >= 5 ? c->fieldDef(5) : table::FieldDef{};
    h.eachRecord = [ctype, convert, supplierField, &frame](table::WorkArea& r, uint32_t rec) -> std::optional<Refusal> {
      if (convert && r.fieldCount() >= 5 && supplierField.type == 'N') {
        const Value v = partnerCode(frame, r.fieldGet(5));
        if (v.isNumeric() && !table::numberFits(v.asNumber(), supplierField))
          return Refusal{"BSZFEJ.DBF", rec, r.fieldName(5),
                         "Az átszámított kód (" + std::to_string(static_cast<long long>(v.asNumber())) + ") nem fér el a központi mezőben."};
      }
      const Value k = r.fieldGet(2);
      if (ctype != 'C' && k.isString()) {
        const std::string t = k.asString();
        const auto b = t.find_first_not_of(' ');
        if (b != std::string::npos && t.find_first_not_of("0123456789 ", b) != std::string::npos)
          return Refusal{"BSZFEJ.DBF", rec, r.fieldName(2), "Az azonosító nem szám: \"" + t + "\"."};
      }
      return std::nullopt;
    };
    if (auto r = checkReceived(frame, h)) return r;
    TableCheck l;
    l.table = "BSZTET";
    l.keyConvertible = true;
    return checkReceived(frame, l);
  };
  s.touches = [](const ImportFrame&) { return std::vector<std::string>{"BSZFEJ", "BSZTET"}; };
  s.write = [](ImportFrame& frame) {
    const char ctype = frame.values["BSZFEJ.CTYPE"].stringOr("C")[0];
    const bool femir = sw("LFEMIR");
    RecordMerge h;
    h.descriptor = "BSZFEJ";
    h.received = "BSZFEJ";
    h.keyField = 2;
    h.receiptRow = kRowSupplies;
    h.title = "Beszállítófej állomány másolása";
    h.keyOf = [ctype](RecordContext&, const Value& k) { return convertSupplyKey(k, ctype); };
    auto supplier = [&](const Value& v) { return partnerCode(frame, v); };
    h.onAppend = [&](RecordContext& c) {
      if ((femir || frame.lRazun) && c.copyCount >= 5) c.central.fieldPut(5, supplier(c.received.fieldGet(5)));
    };
    h.onExisting = [&](RecordContext& c) {
      if (!frame.lFelulir) return;
      if (!c.central.file().fileLocked()) c.central.rlock();
      for (int p = 1; p <= c.copyCount; ++p) {
        Value v = c.received.fieldGet(p);
        if (p == 2) v = c.key;
        if (p == 5) v = supplier(v);
        c.central.fieldPut(p, v);
      }
      c.central.flushRecord();
    };
    GroupMerge l;
    l.descriptor = "BSZTET";
    l.received = "BSZTET";
    l.title = "Beszállító tétel állomány másolása";
    l.keyOf = [ctype](const Value& k) { return convertSupplyKey(k, ctype); };
    l.onRow = [&, ctype](GroupContext&, std::vector<Value>& row) {
      row[0] = convertSupplyKey(row[0], ctype);
      if (row.size() > 3) row[2] = articleCode(frame, row[2]);
    };
    // The lines before their headers: a reader never meets a header whose lines are not all in.
    if (!groupMerge(frame, l)) return false;
    return recordMerge(frame, h);
  };
  return s;
}

// ---- other goods movements -----------------------------------------------------------------------

struct ForgRange {
  SerialRange range;
  bool ok = false;
};

ForgRange forgRange(const ImportFrame& frame) {
  ForgRange out;
  table::WorkArea* c = centralArea("FORG");
  if (!c) return out;
  const FirstReceived first = firstReceived(frame, "FORG");
  if (first.fields.empty()) return out;
  const int rwidth = first.fields[0].len;
  const int cwidth = c->fieldDef(1).len;
  const double centralFirst = c->eof() ? 0 : c->fieldGet(1).numberOr(0);
  out.range = movementSerialRange(frame, rwidth, cwidth, centralFirst);
  out.ok = true;
  return out;
}

ImportSection movementSection() {
  ImportSection s;
  s.name = "DATAIMPORT_FORG";
  s.applies = [](ImportFrame& f) { return !f.restricted && centralThere("FORG") && receivedExists(f, "FORG"); };
  s.check = [](ImportFrame& frame) -> std::optional<Refusal> {
    // The table as a whole first: its serials are read only from a table that reads.
    TableCheck whole;
    whole.table = "FORG";
    if (auto r = checkReceived(frame, whole)) return r;
    const ForgRange fr = forgRange(frame);
    if (!fr.ok) return Refusal{"FORG.DBF", 0, {}, "A központi egyéb forgalom állomány nem nyitható meg."};
    frame.values["FORG.OFFSET"] = Value(fr.range.offset, 0);
    frame.values["FORG.MULT"] = Value(fr.range.multiplier, 0);
    table::WorkArea* c = centralArea("FORG");
    const table::FieldDef key = c->fieldDef(1);
    TableCheck t;
    t.table = "FORG";
    t.eachRecord = [fr, key](table::WorkArea& r, uint32_t rec) -> std::optional<Refusal> {
      const double serial = r.fieldGet(1).numberOr(0);
      const auto stored = branchSerial(fr.range, serial);
      if (!stored || !table::numberFits(*stored, key))
        return Refusal{"FORG.DBF", rec, r.fieldName(1),
                       "A sorszám (" + std::to_string(static_cast<long long>(serial)) + ") nem fér a kirendeltség számtartományába."};
      return std::nullopt;
    };
    return checkReceived(frame, t);
  };
  s.touches = [](const ImportFrame&) { return std::vector<std::string>{"FORG"}; };
  s.write = [](ImportFrame& frame) {
    const SerialRange range{frame.values["FORG.OFFSET"].numberOr(0), frame.values["FORG.MULT"].numberOr(1)};
    const bool femir = rt::publics::get("LFEMIR").logicalOr(false);
    RecordMerge m;
    m.descriptor = "FORG";
    m.received = "FORG";
    m.receiptRow = kRowMovements;
    m.title = "Egyéb forgalom állomány másolása";
    m.keyOf = [range](RecordContext&, const Value& k) {
      return Value(branchSerial(range, k.numberOr(0)).value_or(k.numberOr(0)), 0);
    };
    m.ownRule = [&](RecordContext& c) {
      bool found = c.central.seek(c.key, false);
      bool fresh = !found;
      if (found && frame.finishing) {
        auto it = frame.appendedFrom.find("FORG");
        fresh = it != frame.appendedFrom.end() && c.central.recNo() > it->second;
      }
      bool changed = fresh;
      if (!changed) {
        changed = frame.lFelulir || femir || c.central.deleted() != c.receivedDeleted ||
                  (c.copyCount >= 8 && !rt::valuesEqual(c.central.fieldGet(8), c.received.fieldGet(8), true));
      }
      if (!changed) return;
      if (!found) {
        if (!c.central.append()) return;
      } else if (!c.central.file().fileLocked()) {
        c.central.rlock();
      }
      c.central.fieldPut(1, c.key);
      for (int p = 2; p <= c.copyCount; ++p) {
        Value v = c.received.fieldGet(p);
        if (p == 9 && v.isString() && !v.asString().empty() && v.asString().find_first_not_of(' ') != std::string::npos)
          v = Value("/" + v.asString().substr(1));
        if (p == 6) v = articleCode(frame, v);
        c.central.fieldPut(p, v);
      }
      if (c.receivedDeleted) c.central.deleteRecord();
      else if (c.central.deleted()) c.central.recall();
      c.central.flushRecord();
      if (!c.central.file().fileLocked()) c.central.unlockAll();
      ++frame.nMasolt;
    };
    return recordMerge(frame, m);
  };
  return s;
}

// ---- supplier orders -----------------------------------------------------------------------------

ImportSection orderSection() {
  ImportSection s;
  s.name = "DATAIMPORT_SRENDFEJ";
  s.applies = [](ImportFrame& f) { return receivedExists(f, "SRENDFEJ"); };
  s.check = [](ImportFrame& frame) -> std::optional<Refusal> {
    TableCheck h;
    h.table = "SRENDFEJ";
    if (table::WorkArea* c = centralArea("SRENDFEJ")) {
      const int p = c->orderCount() >= 1 ? c->fieldPos(c->orderKey(1)) : 0;
      if (p > 0) h.keyField = p;
    }
    if (auto r = checkReceived(frame, h)) return r;
    TableCheck l;
    l.table = "SRENDTET";
    return checkReceived(frame, l);
  };
  s.touches = [](const ImportFrame&) { return std::vector<std::string>{"SRENDFEJ", "SRENDTET"}; };
  s.write = [](ImportFrame& frame) {
    RecordMerge h;
    h.descriptor = "SRENDFEJ";
    h.received = "SRENDFEJ";
    h.title = "Rendelésfej állomány másolása";
    // The order number is the key of index order 1 (it stands after the site).
    if (table::WorkArea* c = centralArea("SRENDFEJ")) {
      const int p = c->orderCount() >= 1 ? c->fieldPos(c->orderKey(1)) : 0;
      if (p > 0) h.keyField = p;
    }
    GroupMerge l;
    l.descriptor = "SRENDTET";
    l.received = "SRENDTET";
    l.title = "Rendeléstétel állomány másolása";
    // The lines before their headers: a reader never meets a header whose lines are not all in.
    if (!groupMerge(frame, l)) return false;
    return recordMerge(frame, h);
  };
  return s;
}

}  // namespace

SerialRange movementSerialRange(const ImportFrame& frame, int receivedWidth, int centralWidth, double centralFirst) {
  int width = receivedWidth;
  if (sw("LBIPIVO") && width < 6) width = 6;
  auto multOf = [&](int w) { return std::floor(std::pow(10.0, frame.nKirTelep < 10 ? w - 1 : w - 2)); };
  SerialRange r;
  r.multiplier = firmBegins("SUD") ? multOf(centralWidth) : multOf(width);
  r.offset = frame.nKirTelep * r.multiplier;
  if (sw("LFEMIR") || frame.lRazun) {
    r.offset *= 10;
    r.multiplier *= 10;
  }
  if (firmBegins("MEDUM")) {
    if (centralWidth < 8) {
      const std::string cur = std::to_string(static_cast<long long>(centralFirst));
      const std::string off = std::to_string(static_cast<long long>(r.offset));
      if (cur.size() < off.size()) {
        r.offset /= 10;
        r.multiplier /= 10;
      }
    } else {
      r.multiplier = 1000000;
      r.offset = frame.nKirTelep * 1000000.0;
    }
  }
  if (firmBegins("BIDO")) {
    r.multiplier = multOf(centralWidth);
    r.offset = frame.nKirTelep * r.multiplier;
  }
  return r;
}

std::optional<double> branchSerial(const SerialRange& range, double serial) {
  if (serial < range.multiplier && serial < range.offset) return serial + range.offset;
  if (range.offset == 0 && serial < range.multiplier) return serial;
  if (serial >= range.offset && serial < range.offset + range.multiplier) return serial;
  return std::nullopt;
}

const std::vector<const ImportSection*>& documentSections() {
  static const ImportSection inv = invoiceSection(), del = deliverySection(), sup = supplySection(), mov = movementSection();
  static const std::vector<const ImportSection*> all{&inv, &del, &sup, &mov};
  return all;
}

const ImportSection* supplierOrderSection() {
  static const ImportSection s = orderSection();
  return &s;
}

// Registered by name so that a merge stopped part way finds its sections again.
VAB_REGISTER(exchange_branch_documents) {
  for (const ImportSection* s : documentSections()) registerImportSection(*s);
  registerImportSection(*supplierOrderSection());
}

}  // namespace vab::branch
