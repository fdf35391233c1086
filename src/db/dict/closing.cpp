// The last section of the dictionary run: agents and batch tracking, the tables other parts
// describe themselves, the article-code heading width and its copies, the second article table,
// a dated article-table upgrade, the contact tables and their archive, the mail tables, and the
// end of the run.
#include "db/access/access.h"
#include "db/dict/dictionary.h"
#include "db/dict/sections.h"
#include "db/engine/engine.h"
#include "platform/rt/arrays.h"
#include "platform/rt/clock.h"
#include "platform/rt/files.h"
#include "platform/rt/memvar.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"

namespace vab::db {

using rt::Value;
namespace pub = rt::publics;

namespace {

// Batch tracking: the batch tables, the batch variant switch, and the batch counter filled once
// per data directory.
void batchStep(int supplyIdWidth) {
  BSZFILES(supplyIdWidth);
  pub::set("lFemir", Value(switchOn("LFEMIR")));
  if (!FILEPATH("BSZKTOLT.TXT").empty()) return;
  // The marker says the counter was filled: without the filling routine it is not written, so a
  // later start with it fills the counter.
  if (!rt::functionExists("KULCSTOLT")) return;
  rt::callFunction("KULCSTOLT", {pub::get("beszall"), Value(1)});
  rt::writeFileAtomic(realPath(rt::taskDataDir() + "/BSZKTOLT.TXT"), "OK");
}

// The article heading of the stock table at the width of text article codes, copied into the
// article columns of the tables that show article codes.
void articleHeadingWidth() {
  const Value code = pub::get("A_KULCS");
  if (!code.isString()) return;
  const size_t n = rt::utf8Length(code.asString());
  const size_t w = n < 8 ? n + 1 : n < 12 ? n + 2 : n + 3;
  rt::Array* stock = headingsOf(pub::get("raktar"));
  if (!stock) return;
  stock->at(2) = Value(rt::padr(stock->at(2).stringOr(""), w));
  const std::string heading = stock->at(2).asString();
  static const struct {
    const char* desc;
    int pos;
  } copies[] = {{"szlatet", 3}, {"bsztet", 3}, {"forg", 6}, {"szalltet", 3},
                {"beszall", 3}, {"specar", 1}, {"PartAr", 2}};
  for (const auto& c : copies) {
    if (!pub::exists(c.desc)) continue;
    const Value d = pub::get(c.desc);
    rt::Array* heads = TableDesc::isDescriptor(d) ? headingsOf(d) : nullptr;
    if (heads && heads->size() >= static_cast<size_t>(c.pos)) heads->at(c.pos) = Value(heading);
  }
}

// The second article table: a deep copy of the article descriptor as it stands, under its own
// file and tags.
void secondArticleTable() {
  if (!VANDBFILE("RAGTOR")) return;
  const Value ragtor(rt::aclone(*pub::get("agtor").asArray()));
  const TableDesc d(ragtor);
  d.head().at(1) = Value("R" + d.file());
  for (int i = 1; i <= d.indexCount(); ++i)
    d.indexArray(i).at(1) = Value("R" + rt::strtran(d.index(i).name, "_", ""));
  pub::set("Ragtor", ragtor);
}

// The archive of the partners and their contact persons, where the installation keeps one:
// deep copies of the live descriptors as they stand, under the archive's files and tags.
void archiveCopy(const char* live, const char* file) {
  if (!VANDBFILE(file) || !pub::exists(live) || !TableDesc::isDescriptor(pub::get(live))) return;
  const Value archive(rt::aclone(*pub::get(live).asArray()));
  const TableDesc d(archive);
  d.head().at(1) = Value(std::string(file));
  for (int i = 1; i <= d.indexCount(); ++i)
    d.indexArray(i).at(1) = Value("R" + rt::strtran(d.index(i).name, "_", ""));
  pub::set(rt::lower(file), archive);
}

// One customer's article table gains the barcode field, until a fixed date; what the article
// section derives from the field follows at the next start.
void datedArticleUpgrade() {
  if (!beginsWith(firmName(), "NEPO") || rt::clock::today().julian() >= rt::Date::fromYmd(2014, 6, 30).julian()) return;
  const Value agtor = pub::get("agtor");
  if (!DBSELECT(agtor, Value(false), Value(1))) return;
  if (fieldPosHere("AVONALKOD") > 0) return;
  std::vector<table::FieldDef> st = table::workAreas().need("FILES").structure();
  st.push_back({"AVONALKOD", 'N', 13, 0});
  DB_IO(agtor, DBIO_CLOSE);
  DBCONV(agtor, table::structureToArray(st));
}

}  // namespace

void describeClosingSection(const DictRun& run, int supplyIdWidth) {
  describeAgents(run);
  pub::set("lFemir", Value(false));
  if (pub::get("lEgzaktAr").logicalOr(false)) batchStep(supplyIdWidth);
  describeArticleExtras(run);
  if (VANDBFILE("BANKBIZ") && rt::functionExists("FILESBANKBIZ")) rt::callFunction("FILESBANKBIZ");
  // The text patterns' table, kept by the tools menu's "Szövegminták": the finance part's
  // SZMINTAGEN describes it.
  if (rt::functionExists("SZMINTAGEN")) rt::callFunction("SZMINTAGEN", {pub::get("R_Nyelv")});
  describeClassificationCodes(run);
  describeRatesAndReceivables(run);
  articleHeadingWidth();
  secondArticleTable();
  describeContacts(run);
  archiveCopy("partner", "RPARTNER");
  archiveCopy("pszemely", "RSZEMELY");
  datedArticleUpgrade();
  describeMail(run);
  // The run leaves none of the tables it selected open.
  for (const char* name : {"arucsop", "agtor"}) {
    const Value d = pub::get(name);
    if (TableDesc::isDescriptor(d) && openArea(TableDesc(d).alias())) DB_IO(d, DBIO_CLOSE);
  }
}

}  // namespace vab::db
