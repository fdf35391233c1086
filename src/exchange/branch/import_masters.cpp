// Partners and articles of a branch merged into the central master tables, and the record helpers
// the merge sections share.
#include "exchange/branch/import_masters.h"

#include "exchange/branch/merge_rules.h"

#include <algorithm>
#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/memvar.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "ui/dialog_words.h"
#include "util/byname.h"
#include "util/entry_check.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::branch {

using rt::Value;

namespace merge {

bool differs(const Value& central, const Value& received) {
  if (central.type() != received.type()) return true;
  if (central.isString()) return rt::rtrim(central.asString()) != rt::rtrim(received.asString());
  if (central.isNil()) return false;
  return !rt::valuesEqual(central, received, true);
}

table::WorkArea* central(std::string_view descName) {
  const Value desc = util::varValue(descName);
  if (!TableDesc::isDescriptor(desc)) return nullptr;
  auto& areas = table::workAreas();
  const int held = areas.areaOf(TableDesc(desc).alias());
  if (held > 0) {
    areas.select(held);
    table::WorkArea* wa = areas.currentArea();
    if (wa->orderCount() > 0 && wa->order() != 1) wa->setOrder(1);
    return wa;
  }
  if (!DBSELECT(desc, Value(false), Value(1))) return nullptr;
  return areas.currentArea();
}

bool seekFound(table::WorkArea& central, const Value& key) {
  central.seek(key, false);
  return central.found() && !central.eof();
}

bool lock(table::WorkArea& wa) {
  if (wa.file().fileLocked() || wa.file().exclusive()) return wa.rlock() || wa.eof();
  return DB_IO(Value(wa.number()), DBIO_RLOCK);
}

void unlock(table::WorkArea& wa) {
  if (wa.file().fileLocked() || wa.file().exclusive()) {
    wa.flushRecord();
    return;
  }
  DB_IO(Value(wa.number()), DBIO_UNLOCK);
}

bool append(table::WorkArea& wa) { return DB_IO(Value(wa.number()), DBIO_APPEND); }

void syncDeleted(table::WorkArea& wa, bool receivedDeleted, bool mayRecall) {
  if (wa.deleted() == receivedDeleted) return;
  lock(wa);
  if (receivedDeleted) wa.deleteRecord();
  else if (mayRecall) wa.recall();
  unlock(wa);
}

void copyFields(table::WorkArea& central, table::WorkArea& received, int from, int to) {
  for (int i = from; i <= to; ++i) central.fieldPut(i, received.fieldGet(i));
}

void writeAsNew(RecordContext& ctx, bool found, const std::function<void()>& fill) {
  table::WorkArea& c = ctx.central;
  if (!found && !append(c)) return;
  if (found) lock(c);
  fill();
  if (ctx.receivedDeleted) c.deleteRecord();
  else c.recall();
  unlock(c);
  ctx.appended = true;
  ++ctx.frame.nMasolt;
}

void progressOpen(ImportFrame& frame, const std::string& title, uint32_t records) {
  frame.nOlvas = 0;
  frame.nMasolt = 0;
  frame.nLepes = std::min<int64_t>(std::max<int64_t>(records / 200, 5), 10);
  util::callIfExists("MOZIZ", {Value("E"), Value(title)});
}

void progressStep(ImportFrame& frame) {
  if (frame.nOlvas % frame.nLepes == 0)
    KIVDBIR(Value(static_cast<long long>(frame.nOlvas + 1)), Value(static_cast<long long>(frame.nMasolt)), Value("másolt"));
  ++frame.nOlvas;
}

void progressClose() { util::callIfExists("MOZIZ", {Value("U")}); }

bool fits(table::WorkArea& central, int pos, double value) { return table::numberFits(value, central.fieldDef(pos)); }

}  // namespace merge

namespace {

int plainCopyCount(table::WorkArea& c, table::WorkArea& r) { return std::min(c.fieldCount(), r.fieldCount()); }

bool switchOn(const char* name) { return util::logicalIfExists(name, {}, false); }

using rt::text;

}  // namespace

// ---- partners ------------------------------------------------------------------------------------

Value partnerKey(const ImportFrame& frame, const Value& received) {
  if (!received.isNumeric()) return received;
  double code = received.asNumber();
  if (switchOn("LFEMIR")) code = FEMPARTCONV(code, frame.nKirTelep);
  if (frame.lRazun) code = RPARTCSERE(code);
  return Value(code, received.decimals());
}

void mergePartner(RecordContext& ctx) {
  table::WorkArea& c = ctx.central;
  table::WorkArea& r = ctx.received;
  ctx.key = partnerKey(ctx.frame, r.fieldGet(1));
  ctx.receivedDeleted = r.deleted();
  ctx.copyCount = plainCopyCount(c, r);
  const bool found = merge::seekFound(c, ctx.key);
  if (!found || appendedByStoppedRun(ctx.frame, c)) {
    merge::writeAsNew(ctx, found, [&] {
      c.fieldPut(1, ctx.key);
      merge::copyFields(c, r, 2, ctx.copyCount);
    });
    return;
  }
  const int pado = c.fieldPos("PADO");
  // A name of fewer than four characters counts as missing.
  const std::string name = std::string(rt::alltrim(text(c.fieldGet(2))));
  bool overwrite = rt::padr(name, 4) != rt::left(name, 4) &&
                   merge::differs(c.fieldGet(2), r.fieldGet(2));
  if (!overwrite && switchOn("LKIBAV"))
    overwrite = merge::differs(c.fieldGet(2), r.fieldGet(2)) || merge::differs(c.fieldGet(6), r.fieldGet(6));
  if (!overwrite && pado > 0 && pado <= r.fieldCount()) overwrite = merge::differs(c.fieldGet(pado), r.fieldGet(pado));
  if (overwrite) {
    merge::lock(c);
    merge::copyFields(c, r, 2, ctx.copyCount);
    merge::unlock(c);
  }
  merge::syncDeleted(c, ctx.receivedDeleted);
}

// ---- articles -------------------------------------------------------------------------------------

int articleCopyCount(table::WorkArea& central, table::WorkArea& received) {
  const int n = plainCopyCount(central, received);
  for (int i = 1; i <= n; ++i)
    if (rt::upper(central.fieldName(i)) != rt::upper(received.fieldName(i))) return i - 1;
  return n;
}

std::string newArticleQuestion(table::WorkArea& r) {
  return "Új adat: " + text(r.fieldGet(1)) + " " + text(r.fieldGet(3)) + "|" + text(r.fieldGet(2)) +
         "|Átveszi az új adatot ?";
}

std::string articleDifferenceQuestion(table::WorkArea& c, table::WorkArea& r) {
  return "Eltérés|Cikkszám:" + text(c.fieldGet(1)) + "\r\n" + "Érkező: >" + text(r.fieldGet(3)) + " " +
         text(r.fieldGet(2)) + "<|" + "Helyi : >" + text(c.fieldGet(3)) + " " + text(c.fieldGet(2)) + "<" +
         "|Javítja a helyi adatokat ?";
}

namespace {

// The marker "UJRAFELD.TXT" as the frame saw it: looked for only without the per-branch numbering.
bool reimportMarker(const ImportFrame& frame) { return !frame.lRazun && VANFILE("UJRAFELD.TXT"); }

std::vector<Value> watchedPriceFields() {
  if (!firmBegins("B.ILAFOZ")) return {};
  return {Value(9), Value(11), Value(12), Value(13)};
}

// Name and unit differ as the per-branch numbering asks about them.
bool nameOrUnitDiffer(table::WorkArea& c, table::WorkArea& r) {
  return merge::differs(c.fieldGet(3), r.fieldGet(3)) ||
         rt::padr(text(c.fieldGet(2)), 15) != rt::padr(text(r.fieldGet(2)), 15);
}

bool listed(const std::vector<std::string>& list, const Value& key) {
  const std::string k(rt::rtrim(text(key)));
  return std::find(list.begin(), list.end(), k) != list.end();
}

Value articleKey(const ImportFrame& frame, const Value& received) {
  if (!frame.lRazun || !received.isString()) return received;
  return Value(RCIKKCSERE(received.asString()));
}

}  // namespace

bool articleOverwritten(const ImportFrame& frame, table::WorkArea& c, table::WorkArea& r) {
  if (reimportMarker(frame)) {
    const bool supipNepo = firmBegins("SUPIP") || firmBegins("NEPO");
    if (!supipNepo || text(r.fieldGet(4)).starts_with("9")) return true;
  }
  const std::vector<Value> watched = watchedPriceFields();
  if (watched.empty()) return false;
  table::AreaScope scope(c.number());
  return VANVALT(Value::array(watched), r.number());
}

void mergeArticle(RecordContext& ctx, const ArticleAnswers& answers) {
  table::WorkArea& c = ctx.central;
  table::WorkArea& r = ctx.received;
  ctx.key = articleKey(ctx.frame, r.fieldGet(1));
  ctx.receivedDeleted = r.deleted();
  ctx.copyCount = articleCopyCount(c, r);
  const bool found = merge::seekFound(c, ctx.key);
  if (!found || appendedByStoppedRun(ctx.frame, c)) {
    if (ctx.frame.lRazun && !listed(answers.take, r.fieldGet(1)) && !found) return;
    merge::writeAsNew(ctx, found, [&] {
      c.fieldPut(1, ctx.key);
      merge::copyFields(c, r, 2, ctx.copyCount);
    });
    return;
  }
  merge::syncDeleted(c, ctx.receivedDeleted);
  if (articleOverwritten(ctx.frame, c, r)) {
    merge::lock(c);
    c.fieldPut(1, ctx.key);
    merge::copyFields(c, r, 2, ctx.copyCount);
    merge::unlock(c);
  }
  if (ctx.frame.lRazun && listed(answers.fix, r.fieldGet(1)) && nameOrUnitDiffer(c, r)) {
    merge::lock(c);
    c.fieldPut(2, r.fieldGet(2));
    c.fieldPut(3, r.fieldGet(3));
    merge::unlock(c);
  }
}

// ---- the sections ---------------------------------------------------------------------------------

namespace {

constexpr const char* kAnswersTake = "AGTOR_TAKE";
constexpr const char* kAnswersFix = "AGTOR_FIX";

// The answers are kept as one text of lines, so that the journal of the run keeps them for a
// finish at the next run.
Value textList(const std::vector<std::string>& items) {
  std::string t;
  for (const std::string& s : items) t += s + "\n";
  return Value(t);
}

std::vector<std::string> listOf(const ImportFrame& frame, const char* name) {
  std::vector<std::string> r;
  auto it = frame.values.find(name);
  if (it == frame.values.end() || !it->second.isString()) return r;
  const std::string& t = it->second.asString();
  for (size_t at = 0, nl; (nl = t.find('\n', at)) != std::string::npos; at = nl + 1) r.push_back(t.substr(at, nl - at));
  return r;
}

using vab::ask;

std::optional<Refusal> checkPartners(ImportFrame& frame) {
  table::WorkArea* c = merge::central("PARTNER");
  if (!c) return Refusal{"PARTNER.DBF", 0, "", "A központi partnertörzs nem nyitható meg"};
  const int centralArea = c->number();
  TableCheck check;
  check.table = "PARTNER";
  check.keyField = 1;
  // A converted code that the central code field cannot hold would land in another branch's
  // codes, or be cut: the archive is refused.
  check.eachRecord = [&frame, centralArea](table::WorkArea& r, uint32_t record) -> std::optional<Refusal> {
    const Value key = partnerKey(frame, r.fieldGet(1));
    table::WorkArea* central = table::workAreas().area(centralArea);
    if (central && key.isNumeric() && !merge::fits(*central, 1, key.asNumber()))
      return Refusal{"PARTNER.DBF", record, r.fieldName(1),
                     "a(z) " + rt::fixedText(key.asNumber(), 0) + " partnerkód nem fér el a központi kódmezőben"};
    return std::nullopt;
  };
  return checkReceived(frame, check);
}

bool writePartners(ImportFrame& frame) {
  RecordMerge m;
  m.descriptor = "PARTNER";
  m.received = "PARTNER";
  m.keyField = 1;
  m.receiptRow = kRowPartners;
  m.title = "Partnertörzs másolása";
  m.ownRule = mergePartner;
  return recordMerge(frame, m);
}

bool articlesApply(ImportFrame& frame) {
  if (frame.restricted && !switchOn("LRAZUN")) return false;
  if (switchOn("LMEPOV")) return false;
  return receivedExists(frame, "AGTOR") && TableDesc::isDescriptor(util::varValue("AGTOR"));
}

std::optional<Refusal> checkArticles(ImportFrame& frame) {
  // The layouts may part by name (the copy stops there); up to there the types must agree.
  TableCheck check;
  check.table = "AGTOR";
  check.keyField = 1;
  check.typesOnly = true;
  if (auto refusal = checkReceived(frame, check)) return refusal;
  frame.values.erase(kAnswersTake);
  frame.values.erase(kAnswersFix);
  table::WorkArea* c = merge::central("AGTOR");
  if (!c) return Refusal{"AGTOR.DBF", 0, "", "A központi árutörzs nem nyitható meg."};
  const int centralArea = c->number();
  const int receivedArea = openReceived(frame, "AGTOR", "IMPORTQ");
  if (receivedArea == 0) return Refusal{"AGTOR.DBF", 0, "", "Az állomány nem nyitható meg."};
  table::WorkArea& r = *table::workAreas().area(receivedArea);
  const int copies = articleCopyCount(*c, r);
  for (int i = 2; i <= copies; ++i) {
    if (c->fieldDef(i).type == r.fieldDef(i).type) continue;
    Refusal refusal{"AGTOR.DBF", 0, r.fieldName(i), "A mező típusa eltér a központitól."};
    table::workAreas().close(receivedArea);
    return refusal;
  }
  if (!frame.lRazun) {
    table::workAreas().close(receivedArea);
    return std::nullopt;
  }
  // The per-branch numbering asks about new and differing articles now, before anything is
  // written; the merge then does what was answered.
  ArticleAnswers answers;
  for (r.goTo(1); !r.eof(); r.skip(1)) {
    table::WorkArea& central = *table::workAreas().area(centralArea);
    const Value key = articleKey(frame, r.fieldGet(1));
    const std::string number(rt::rtrim(text(r.fieldGet(1))));
    if (!central.seek(key, false)) {
      if (ask(newArticleQuestion(r)) == "I") answers.take.push_back(number);
      continue;
    }
    if (articleOverwritten(frame, central, r)) continue;
    if (nameOrUnitDiffer(central, r) && ask(articleDifferenceQuestion(central, r)) == "I") answers.fix.push_back(number);
  }
  table::workAreas().close(receivedArea);
  frame.values[kAnswersTake] = textList(answers.take);
  frame.values[kAnswersFix] = textList(answers.fix);
  return std::nullopt;
}

bool writeArticles(ImportFrame& frame) {
  const ArticleAnswers answers{listOf(frame, kAnswersTake), listOf(frame, kAnswersFix)};
  RecordMerge m;
  m.descriptor = "AGTOR";
  m.received = "AGTOR";
  m.keyField = 1;
  m.receiptRow = kRowArticles;
  m.title = "Árutörzs másolása";
  m.ownRule = [answers](RecordContext& ctx) { mergeArticle(ctx, answers); };
  return recordMerge(frame, m);
}

}  // namespace

VAB_REGISTER(branch_import_masters) {
  registerImportSection({kSectionPartners,
                         [](ImportFrame& f) {
                           return !f.restricted && receivedExists(f, "PARTNER") &&
                                  TableDesc::isDescriptor(util::varValue("PARTNER"));
                         },
                         checkPartners, [](const ImportFrame&) { return std::vector<std::string>{"PARTNER"}; },
                         writePartners});
  registerImportSection({kSectionArticles, articlesApply, checkArticles,
                         [](const ImportFrame&) { return std::vector<std::string>{"AGTOR"}; }, writeArticles});
}

}  // namespace vab::branch
