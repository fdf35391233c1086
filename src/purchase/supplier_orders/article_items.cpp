#include "purchase/supplier_orders/article_items.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "db/access/access.h"
#include "platform/rt/clock.h"
#include "platform/rt/memvar.h"
#include "platform/rt/money.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/table/table.h"
#include "print/lists/work_tables.h"
#include "sales/helpers/print_rows.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "ui/texts/keyhelp.h"
#include "ui/texts/lang.h"
#include "ui/texts/stdmsg.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"
#include "util/workarea_save.h"
#include "util/array_values.h"

namespace vab::purchase::supplier_orders {

using rt::Args;
using rt::Value;
using lookup::common::block;
using lookup::common::blockArgs;

namespace {

struct Words {
  const char* hu;
  const char* de;
  const char* en;
  std::string text() const { return txt(hu, de, en); }
};

// What tells the four lists apart.
struct Member {
  const char* items;
  const char* header;
  int delivered;     // item field of the delivered quantity
  int deadline;      // header field of the delivery deadline
  bool customer;     // customer tables: partner and columns 5 to 7 from the customer side
  bool offer;        // Enter opens an offer; the supplier offer's rest may be negative
  bool altArticles;  // the alternate article table in that installation
  int noData;        // kind of the no-data message
  Words all, one;    // title texts of every article and of one article
};

const Member kRendtet{"rendtet", "rendfej", 7, 8, true, false, false, 4,
                      {" megrendelés", " Bestellung", " order"}, {" vevői rendelései", " Bestellungen", " orders"}};
const Member kAjtet{"rendteta", "rendfeja", 7, 8, true, true, false, 6,
                    {" ajánlat", " Angebot", " offer"}, {" vevői ajánlatai", " Angeboten", " offers"}};
const Member kSrendtet{"srendtet", "srendfej", 6, 7, false, false, true, 5,
                       {" szállítói rendelései", " Lieferantbestellung", " suppliers order"},
                       {" szállítói megrendelései", " Lieferantbestellungen", " suppliers orders"}};
const Member kSajtet{"srendtta", "srendfja", 6, 7, false, true, false, 7,
                     {" szállítói ajánlatai", " LieferantAngebot", " suppliers offer"},
                     {" szállítói ajánlatai", " LieferantAngeboten", " suppliers offers"}};

using util::arr;
table::WorkArea* current() { return table::workAreas().currentArea(); }
// At the end of the table the blank value of the field's type, as the browse reads an empty list.
Value field(int n) {
  table::WorkArea* w = current();
  return w && n >= 1 && n <= w->fieldCount() ? w->fieldGet(n) : Value();
}
double num(int n) { return field(n).numberOr(0); }

// Decimals of a picture such as "9999999.99".
int pictureDecimals(const std::string& picture) {
  const size_t dot = picture.find('.');
  if (dot == std::string::npos) return 0;
  int n = 0;
  for (size_t i = dot + 1; i < picture.size() && picture[i] == '9'; ++i) ++n;
  return n;
}

std::string quantityPicture() {
  const Value p = lookup::common::var("Sz_MePic");
  return p.isString() && !p.asString().empty() ? p.asString() : std::string("9999999.99");
}

// The work table's name: the time of day without its colons.
Value timeName() {
  std::string t = rt::clock::timeString();
  std::erase(t, ':');
  return Value(t);
}

bool sameArticle(const Value& a, const Value& b) {
  if (a.isString() || b.isString()) return rt::rtrim(a.stringOr("")) == rt::rtrim(b.stringOr(""));
  return a.numberOr(0) == b.numberOr(0);
}

// The site's or the article's name as a title takes it: its field 2, the not-found text when the
// code is unknown.
std::string codeTitle(const Value& table, const Value& code) {
  // An unknown code: the text form's not-found text in the place of the name.
  const std::string asText = lookup::KODKIF(table, code, Value(2), Value(true)).stringOr("");
  if (asText.find("Hibás kód") != std::string::npos) return std::string(rt::alltrim(asText));
  return std::string(rt::alltrim(lookup::KODKIF(table, code, Value(2), Value(false)).stringOr("")));
}

double toDeliver(const Member& m) {
  const double rest = rt::money::sub(num(4), num(m.delivered));
  return m.offer && !m.customer ? rest : std::max(rest, 0.0);
}

Value articleTable(const Member& m) {
  if (m.altArticles && firmBegins("ZOKAVI")) {
    const Value alt = rt::publics::get("agtorb");
    if (TableDesc::isDescriptor(alt)) return alt;
  }
  return rt::publics::get("agtor");
}

void list(const Member& m, const Value& nRsz, const Value& nSzamArg, const Value& xSzuro) {
  VAB_PROC(m.customer ? (m.offer ? "AJTET_LST" : "RENDTET_LST") : (m.offer ? "SAJTET_LST" : "SRENDTET_LST"));
  const Value items = rt::publics::get(m.items), heads = rt::publics::get(m.header);
  if (!TableDesc::isDescriptor(items) || !TableDesc::isDescriptor(heads)) return;
  auto& areas = table::workAreas();

  // 1. The work table's name, the titles, the article table, the base columns.
  Value name = timeName();
  const Value agtor = articleTable(m);
  const Value partner = rt::publics::get("partner"), tphely = rt::publics::get("tphely");
  const Value siteCol = arr({heads, Value(1), Value(1)});
  const auto deadlineCol = [&] { return arr({heads, Value(1), Value(m.deadline)}); };
  const Value partnerCol = arr({heads, Value(1), arr({partner, Value(6), Value(3), Value()})});
  const Value articleCol = arr({agtor, Value(3), Value(2)});
  Value q5 = Value(4), q6 = Value(m.delivered), q7;
  if (m.customer) {
    const Value fo = rt::publics::get("RendtetFoSp");
    if (fo.isArray() && fo.asArray()->size() >= 11) {
      q5 = fo.asArray()->at(5), q6 = fo.asArray()->at(10), q7 = fo.asArray()->at(11);
    }
  }
  if (q7.isNil()) {
    const Member* mm = &m;
    const int decimals = pictureDecimals(quantityPicture());
    q7 = arr({Value("Várható"), block([mm, decimals] {
                if (mm->customer) return Value::number(rt::roundHalfAway(toDeliver(*mm), 3), 3);
                return Value::number(rt::roundHalfAway(toDeliver(*mm), decimals), decimals);
              }, m.offer ? "{||VAL(TRANSFORM(FieldGet(4)-FieldGet(6),Sz_MePic))}" : "{||VAL(TRANSFORM(MAX(FieldGet(4)-FieldGet(6),0),Sz_MePic))}"),
              Value("N")});
  }
  std::vector<Value> columns{Value(1), siteCol, deadlineCol(), partnerCol, q5, q6, q7, articleCol};

  // 2. What the browse and its footers read.
  rt::PrivateScope scope;
  scope.declare("nOsszMenny");
  scope.declare("nOsszRe");
  scope.declare("nOsszSz");
  scope.declare("aTetSumBlock");

  // 3. The items in article order.
  Value save;
  if (!DBSET(items, save, Value(3))) return;
  const int itemsArea = areas.current();
  table::WorkArea* w = current();
  struct Back {
    Value& save;
    int area;
    ~Back() {
      if (table::workAreas().area(area)) table::workAreas().select(area);
      DBREST(save);
    }
  } back{save, itemsArea};

  // 4. Key help and Enter.
  const std::string help = WMG("K") + "," + LMG(3);
  const char* form = m.customer ? "RENDFKARB" : "SRENDFKARB";
  const bool offer = m.offer;
  const Value enter = block([form, offer] {
    std::vector<Value> a{field(1), Value(4)};
    if (offer) a.emplace_back(true);
    return rt::callFunction(form, std::move(a));
  }, std::string("{||") + (m.customer ? "RendFKarb" : "SRendFKarb") + "(FieldGet(1),4" + (m.offer ? ",.T.)}" : ")}"));
  const Value colours = block([] {
    table::WorkArea* c = current();
    return lookup::common::colourPair(c && c->deleted());
  }, "{||IIF(Deleted(),{1,2},{3,4})}");

  // 5.
  w->goTop();
  const double site = nRsz.numberOr(0);
  const Value siteOfItem = block([heads] { return lookup::KODKIF(heads, field(1), Value(1), Value(false)); },
                                 "{||KODKIF(srendfej,FieldGet(1),1,.F.)}");
  const auto siteMatches = [heads, site] { return lookup::KODKIF(heads, field(1), Value(1), Value(false)).numberOr(0) == site; };
  Value nSzam = nSzamArg;
  if (nSzam.isNumeric() && nSzam.numberOr(0) != 0) nSzam = Value(rt::fixedText(nSzam.asNumber(), 0));
  if (rt::isEmpty(nSzam)) {
    // 6. Every article.
    const Value forBlock = site != 0 ? block([siteMatches] { return Value(!current()->deleted() && siteMatches()); },
                                             "{||KODKIF(srendfej,FieldGet(1),1,.F.)==nRsz.and.!Deleted()}")
                                     : block([] { return Value(!current()->deleted()); }, "{||!Deleted()}");
    if (site != 0) {
      columns[1] = columns[2];
      columns[2] = deadlineCol();
    }
    const Value work = WORKGEN(name, block([] { return Value(true); }, "{||.T.}"), forBlock);
    areas.select(itemsArea);
    if (!work.isNumeric() || work.asNumber() == 0) {
      rt::callFunction("NINCSADAT", {Value(m.noData)});
      return;
    }
    const std::string caption = (site != 0 ? codeTitle(tphely, nRsz) : std::string()) + m.all.text();
    const Value cols = arr(columns);
    std::vector<Value> a{items, arr({Value(0), Value(0), rt::callFunction("RMAXROW"), Value(77), Value(), Value(true), Value(3), Value(1)}),
                         arr({Value(caption), Value(help)}), cols, arr({columns[5], columns[6]}), Value(), Value(),
                         arr({colours}), Value(false), Value(), Value(), enter, work, rt::callFunction("MFILL", {cols})};
    rt::callFunction("KODBROWSE", Args(std::span<Value>(a)));
    WORKDEL(name, work);
    return;
  }

  // 7. One article.
  const int width = w->fieldCount() >= 3 && w->fieldDef(3).len > 0 ? w->fieldDef(3).len : 0;
  const Value key = nSzam.isString() && width > 0 ? Value(rt::padr(nSzam.asString(), static_cast<size_t>(width))) : nSzam;
  if (!w->seek(key, false) || w->eof() || !sameArticle(w->fieldGet(3), nSzam)) {
    rt::callFunction("NINCSADAT", {Value(m.noData)});
    return;
  }
  bool lMegSzall = false;
  rt::Date dDatTol, dDatig;
  if (!rt::isEmpty(xSzuro)) {
    if (xSzuro.isArray()) {
      const rt::Array& r = *xSzuro.asArray();
      if (r.size() >= 1 && r.at(1).isDate()) dDatTol = r.at(1).asDate();
      if (r.size() >= 2 && r.at(2).isDate()) dDatig = r.at(2).asDate();
    }
    lMegSzall = true;
  }
  const Member* mm = &m;
  const bool dated = !dDatig.empty();
  const Value forBlock = block([mm, heads, site, siteMatches, lMegSzall, dated, dDatTol, dDatig] {
    if (site != 0 && !siteMatches()) return Value(false);
    if (current()->deleted()) return Value(false);
    if (lMegSzall && !(num(4) > num(mm->delivered))) return Value(false);
    if (dated) {
      const Value d = lookup::KODKIF(heads, field(1), Value(mm->deadline), Value(false));
      const rt::Date when = d.isDate() ? d.asDate() : rt::Date();
      if (dDatig < when || when < dDatTol) return Value(false);
    }
    return Value(true);
  }, "{||(nRsz==0.or.KODKIF(srendfej,FieldGet(1),1,.F.)==nRsz).and.!Deleted().and.(!lMegSzall.or.FieldGet(4)>FieldGet(6))}");
  const Value whileBlock = block([nSzam] { return Value(sameArticle(field(3), nSzam)); }, "{||FieldGet(3)==nSzam}");
  const Value work = WORKGEN(name, whileBlock, forBlock, site == 0 ? siteOfItem : Value());
  if (site != 0) {
    columns[1] = columns[2];
    columns[2] = deadlineCol();
  }
  areas.select(itemsArea);
  if (!work.isNumeric() || work.asNumber() == 0) {
    rt::callFunction("NINCSADAT", {Value(m.noData)});
    return;
  }

  // Totals, once, before the browse opens.
  double ordered = 0, delivered = 0, rest = 0;
  table::WorkArea* wt = areas.area(static_cast<int>(work.asNumber()));
  for (wt->goTop(); !wt->eof(); wt->skip(1)) {
    w->goTo(static_cast<uint32_t>(wt->fieldGet(1).numberOr(0)));
    ordered = rt::money::add(ordered, num(4));
    delivered = rt::money::add(delivered, num(m.delivered));
    rest = rt::money::add(rest, toDeliver(m));
  }
  wt->goTop();
  if (!wt->eof()) w->goTo(static_cast<uint32_t>(wt->fieldGet(1).numberOr(0)));
  rt::assignVar("nOsszRe", Value::number(ordered, 2));
  rt::assignVar("nOsszSz", Value::number(delivered, 2));
  rt::assignVar("nOsszMenny", Value::number(rest, 2));

  const std::string caption =
      (site != 0 ? codeTitle(tphely, nRsz) + " " : std::string()) + codeTitle(agtor, nSzam) + m.one.text();
  const Value cols = arr(columns);
  const Value copy = rt::callFunction("ACLONE", {cols});
  const Value lineColours = block([mm] {
    return lookup::common::colourPair(!(num(mm->delivered) < num(4)));
  }, "{||IIF(FieldGet(6)<FieldGet(4),{3,4},{1,2})}");
  const auto footer = [](const char* var) {
    return blockArgs([var](Args a) { return Value(sales::COLSUMSTR(lookup::common::var(var), a[1])); },
                     std::string("{|o|COLSUMSTR(") + var + ",o)}");
  };
  rt::assignVar("aTetSumBlock", arr({arr({Value(5), footer("nOsszRe")}), arr({Value(6), footer("nOsszSz")}),
                                     arr({Value(7), footer("nOsszMenny")})}));
  Value browseState, lastKey;
  std::vector<Value> a{items, arr({Value(0), Value(0), rt::callFunction("RMAXROW"), Value(77), Value(), Value(true), Value(3), Value(1)}),
                       arr({Value(caption), Value(help)}), copy, browseState, Value(), Value(false), arr({lineColours}), Value(false),
                       Value(), Value(), enter, work, rt::callFunction("MFILL", {copy}), Value(), Value(), lastKey};
  rt::callFunction("TETBROWSE", Args(std::span<Value>(a)));
  WORKDEL(name, work);
}

}  // namespace

void RENDTET_LST(const Value& nRsz, const Value& nSzam, const Value& xSzuro) { list(kRendtet, nRsz, nSzam, xSzuro); }
void AJTET_LST(const Value& nRsz, const Value& nSzam, const Value& xSzuro) { list(kAjtet, nRsz, nSzam, xSzuro); }
void SRENDTET_LST(const Value& nRsz, const Value& nSzam, const Value& xSzuro) { list(kSrendtet, nRsz, nSzam, xSzuro); }
void SAJTET_LST(const Value& nRsz, const Value& nSzam, const Value& xSzuro) { list(kSajtet, nRsz, nSzam, xSzuro); }

VAB_REGISTER(purchase_article_items) {
  // A fourth argument (the turnover menu's direction) is taken and not read.
  rt::registerFunction("RENDTET_LST", [](Args a) { RENDTET_LST(a[1], a[2], a[3]); return Value(); }, 0, 4);
  rt::registerFunction("AJTET_LST", [](Args a) { AJTET_LST(a[1], a[2], a[3]); return Value(); }, 0, 4);
  rt::registerFunction("SRENDTET_LST", [](Args a) { SRENDTET_LST(a[1], a[2], a[3]); return Value(); }, 0, 4);
  rt::registerFunction("SAJTET_LST", [](Args a) { SAJTET_LST(a[1], a[2], a[3]); return Value(); }, 0, 4);
}

}  // namespace vab::purchase::supplier_orders
