#include "sales/lines/editor_setup.h"

#include <algorithm>
#include <functional>

#include "app/menu/hotkeys.h"
#include "db/access/access.h"
#include "db/keys/keys.h"
#include "master/partners/country.h"
#include "master/prices/stored_lines.h"
#include "platform/gui/fiber.h"
#include "platform/rt/numbers.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/rt/value_access.h"
#include "platform/table/table.h"
#include "sales/helpers/work_files.h"
#include "sales/invoices/doc_state.h"
#include "sales/lines/article_fields.h"
#include "sales/lines/line_editor.h"
#include "sales/lines/line_helpers.h"
#include "ui/lookup/code_lookup.h"
#include "ui/lookup/lookup_common.h"
#include "util/byname.h"
#include "util/workarea_save.h"

namespace vab::sales::lines {

using rt::Value;

namespace {

bool isEmptyArg(const Value& v) { return v.isNil() || rt::isEmpty(v); }

using rt::at;

Value defaultWindow() {
  return Value::array({Value(13), Value(0), Value(25), Value(77), Value(), Value(true), Value(9), Value(1)});
}

using lookup::common::block;
using util::pick3;

}  // namespace

LineEditor::LineEditor(LineEditorArgs args) : args_(std::move(args)) {}

void LineEditor::setLineFile(int area) {
  nSzlaTetFile = area;
  *lineFileNow_ = area;
}

LineEditor::~LineEditor() {
  // A modification broken off by an error: its journal is let go, and the next start repairs it.
  if (change.journalFd >= 0) docstore::changeUnitWrite(change, [] { return false; });
  restore();
}

bool LineEditor::setUp() {
  auto& areas = table::workAreas();
  const int nJel = args_.nJel;
  // 1-2: what is taken over from the caller, the switches of the document.
  keyF4 = SETKEY_R(-3);
  keyF5 = SETKEY_R(-4);
  keyF9 = SETKEY_R(-8);
  keyF6 = SETKEY_R(-5);
  afaPos = rt::publics::get("nAfapos");
  netPos = rt::publics::get("nNetPos");
  window = defaultWindow();
  takeOver = !FILEPATH("RT_SZT.TXT").empty();
  const Value header = util::varValue("aGet");
  lHelyesbit = rt::upper(rt::ltrim(at(header, 17).stringOr(""))).rfind("HELYES", 0) == 0;
  savedKeys = SAVSETK();

  // 3: the editor's variables, seen by the line form and by everything called from here.
  scope_ = std::make_unique<rt::PrivateScope>();
  for (const char* name : {"DB_TFile", "TBFldVez", "TBLstBlock", "TBFldPos", "aTetSumBlock"}) scope_->declare(name);
  scope_->declare("aFejGet", header);
  Value& nDevSzorz = scope_->declare("nDevSzorz");
  Value& nFejEngPos = scope_->declare("nFejEngPos");
  Value& dTeljDat = scope_->declare("dTeljDat");

  // 4-6: forints or currency, and whether VAT applies.
  nSzorzo = at(header, 20);
  lForint = isEmptyArg(nSzorzo) && isEmptyArg(at(header, 19));
  lBelfoldi = partners::BELFOLDI(Value(4), at(header, 6));
  table::WorkArea* headerArea = areas.currentArea();
  if (!lForint) {
    cDevNem = headerArea && headerArea->fieldCount() >= 19 ? headerArea->fieldGet(19) : at(header, 19);
    if (args_.lSzall && isEmptyArg(nSzorzo)) {
      const int back = areas.current();
      const Value rate = lookup::KODKIF(rt::publics::get("deviza"), cDevNem, Value(4), Value(false));
      const Value unit = lookup::KODKIF(rt::publics::get("deviza"), cDevNem, Value(3), Value(false));
      areas.select(back);
      // A currency without a rate gives the document no multiplier: back to the header.
      if (!rate.isNumeric() || rate.asNumber() <= 0) {
        util::callIfExists("RMESSAGEBOX",
                           {Value(), Value(),
                            Value(pick3("A bizonylat devizaneme (", "Die Währung des Belegs (", "The document's currency (") +
                                  std::string(rt::alltrim(cDevNem.stringOr(""))) +
                                  pick3(") nem szerepel|az árfolyamtáblában !", ") fehlt|in der Kurstabelle !",
                                        ") is missing|from the exchange-rate table !"))});
        restore();
        return false;
      }
      nSzorzo = Value::number(rate.asNumber() / std::max(unit.numberOr(0), 1.0));
    }
  }
  if (lForint && !lBelfoldi) {
    const Value answer = util::callIfExists(
        "RMESSAGEBOX", {Value(), Value(), Value("Áfás számlát állít ki külföldi ügyfélnek ?"), Value(), Value("IN")});
    lBelfoldi = answer.stringOr("") == "I";
  }

  // 7-10: the tables of the document, its discount, date and order.
  scope_->declare("nSzallModPos", Value(headerArea ? headerArea->fieldPos("SZSZALLMOD") : 0));
  const bool deliveryTables = args_.lSzall && rt::publics::get("lSzallVan").logicalOr(false);
  const Value lines = rt::publics::get(deliveryTables ? "szalltet" : "szlatet");
  const Value headerDesc = rt::publics::get(deliveryTables ? "szallfej" : "szlafej");
  rt::assignVar("DB_TFile", lines);
  nSzlaFej = TableDesc::isDescriptor(headerDesc) ? areas.areaOf(TableDesc(headerDesc).alias()) : 0;
  nFejEngPos = Value(headerArea ? db::SZFENGPOS() : 0);
  nDevSzorz = nSzorzo;
  dTeljDat = at(header, 2);
  if (rt::functionExists("AFADAT")) dTeljDat = rt::callFunction("AFADAT", {at(header, 2), at(header, 17)});
  cRendSzam = at(header, 22);
  const Value agtor = MELYAGTOR();
  const int openArticles = TableDesc::isDescriptor(agtor) ? areas.areaOf(TableDesc(agtor).alias()) : 0;
  if (openArticles > 0) {
    articleWasOpen = true;
    articleRec = areas.area(openArticles)->recNo();
    articleOrder = areas.area(openArticles)->order();
  }

  // 11-12: the window, under the header form when that is laid out.
  Value tetAblak;
  if (gui::threadNumber() > 1) {
    if (auto th = gui::currentThread()) tetAblak = th->getMember("aGetAblak");
  }
  if (isEmptyArg(tetAblak)) tetAblak = defaultWindow();
  args_.aTetAblak = tetAblak;
  const int headerRows = docState().nFejSor;
  if (headerRows != 0) {
    auto& w = window.asArray()->items;
    w[0] = Value::number(at(tetAblak, 1).numberOr(0) + headerRows + 5);
    if (const Value bottom = util::callIfExists("SETRMAXROW"); bottom.isNumeric()) w[2] = bottom;
    if (util::callIfExists("APPDESKTOPY").numberOr(0) >= 768 && rt::functionExists("ABLAKVEGPOSY")) {
      Value argv[] = {Value(nJel), Value()};
      const double pos = rt::callFunction("ABLAKVEGPOSY", rt::Args(std::span<Value>(argv))).numberOr(0);
      if (pos > 0) {
        scope_->declare("nTBKezdPosY", Value::number(pos));
        if (!isEmptyArg(argv[1])) {
          rows = static_cast<int>(argv[1].numberOr(0));
          w[2] = Value::number(w[0].numberOr(0) + rows);
        }
      }
    }
  }

  // 13-14: the stock table's state, the line table and the articles.
  const Value raktar = rt::publics::get("raktar");
  stockWasClosed = !TableDesc::isDescriptor(raktar) || areas.areaOf(TableDesc(raktar).alias()) == 0;
  Value lineArea;
  if (!DBSET(lines, lineSave, Value(1), &lineArea)) {
    restore();
    return false;
  }
  setLineFile(static_cast<int>(lineArea.numberOr(0)));
  table::WorkArea* lw = areas.area(nSzlaTetFile);
  quantityDecimals = lw && lw->fieldCount() >= 4 ? NUMDEC(lw->fieldGet(4)) : 0;
  SZTFILENR(Value(nSzlaTetFile));
  Value got;
  if (DBSELECT(agtor, Value(false), Value(1), Value(), &got)) {
    articleArea = static_cast<int>(got.numberOr(0));
    nAFAE = areas.area(articleArea)->fieldPos("AAFAE");
  }
  areas.select(nSzlaTetFile);

  // 15-20.
  rt::assignVar("OsszFt", Value::number(0));
  rt::assignVar("OsszAfa", Value::number(0));
  editable = nJel < 3;
  if (lw->relations().empty()) {
    if (articleArea > 0) {
      lw->addRelation(articleArea, "CIKKSZAM");
      ownRelation = true;
    }
  } else {
    lineRelation = lw->relations().front().keyText;
  }
  remarks = MEGJMEZOPOS() > 0;
  nSzTAfaPos = lw->fieldPos("SZTAFA");
  const Value site = args_.nTelepKod;
  bCikkEdit = block([agtor, site] { return util::callIfExists("CIKKEDIT", {agtor, site, Value(), Value(true)}); },
                    "{||CikkEdit(agtor,nTelepKod,,.T.)}");
  buildColumns();
  areas.select(nSzlaTetFile);

  // 21-23: an existing document's lines and totals; a new one goes on with its work table.
  if (nJel > 2) rt::assignVar("TBLstBlock", block([] { return Value(KSTETSZAM()); }, "{||KSTetSzam()}"));
  if (nJel > 1) {
    const int width = lw->fieldDef(1).len;
    const Value key = args_.nSzlSzam.isString() ? Value(rt::padr(args_.nSzlSzam.asString(), static_cast<size_t>(width)))
                                                : args_.nSzlSzam;
    if (lw->seek(key, false)) {
      firstLine = static_cast<int>(lw->recNo());
      sumExisting();
      lw->goTo(static_cast<uint32_t>(firstLine));
      if (nJel == 3) {
        leaveBlock = block([] { return Value(util::callIfExists("MMG", {Value(1)}).logicalOr(false) ? "I" : "N"); },
                           "{||if(MMG(1),'I','N')}");
        mode3Block = block([] { return Value(10); }, "{||10 }");
      }
      if (nJel == 2) {
        // The stock stays posted while the document is open: the lines as opened are kept and
        // the differences posted on leaving, so other workstations see the stored stock.
        if (!OSSZREND()) util::callIfExists("RENDTGYUJT", {cRendSzam});
        areas.select(nSzlaTetFile);
        const bool szall = args_.lSzall;
        leaveBlock = block(
            [szall] {
              const std::string answer = util::callOrSay("MMGKER", {Value(szall ? 1 : 2)},
                                                         pick3("A véglegesítés kérdése", "Die Abschlussfrage",
                                                               "The closing question"))
                                             .stringOr("");
              return Value(!answer.empty() && std::string("IJY").find(answer) != std::string::npos);
            },
            "{||MMGKer(if(lSzall,1,2)) $ 'IJY'}");
      }
    } else {
      lineErrorBox();
    }
  } else {
    rows = 0;
  }
  areas.select(nSzlaTetFile);
  return true;
}

void LineEditor::sumExisting() {
  auto& areas = table::workAreas();
  table::WorkArea* lw = areas.area(nSzlaTetFile);
  const std::string number(rt::rtrim(lw->fieldGet(1).stringOr("")));
  double net = 0, vat = 0;
  opened.clear();
  const int storePos = lw->fieldPos("STRAKTAR");
  for (; !lw->eof() && rt::rtrim(lw->fieldGet(1).stringOr("")) == number; lw->skip(1)) {
    areas.select(nSzlaTetFile);
    OpenedLine o;
    o.item = lw->fieldGet(2);
    o.article = lw->fieldGet(3);
    o.quantity = lw->fieldGet(4);
    o.warehouse = storePos > 0 && !isEmptyArg(lw->fieldGet(storePos)) ? lw->fieldGet(storePos) : args_.nTelepKod;
    o.recno = lw->recNo();
    for (int f = 1; f <= lw->fieldCount(); ++f) o.fields.push_back(lw->fieldGet(f));
    opened.push_back(o);
    net += prices::NETAR();
    areas.select(nSzlaTetFile);
    const std::string text = lForint ? prices::BRUTTOSZAM(0, false) : prices::SZFTSZAM(1, nSzorzo);
    areas.select(nSzlaTetFile);
    vat += rt::val(text).value;
  }
  rt::assignVar("OsszFt", Value::number(net));
  rt::assignVar("OsszAfa", Value::number(vat));
}

void LineEditor::restore() {
  if (restored || !scope_) {
    restored = true;
    return;
  }
  restored = true;
  auto& areas = table::workAreas();
  // The lots chosen for the lines wait in a link copy named "KGYKSZL" and the last letter of
  // the line table (closed by now); whatever the posting left of it goes with the entry.
  for (int n = 1; n <= 255; ++n) {
    table::WorkArea* c = areas.area(n);
    if (!c) continue;
    const std::string alias = rt::upper(c->alias());
    if (alias.size() != 8 || alias.rfind("KGYKSZL", 0) != 0) continue;
    areas.close(n);
    util::callIfExists("SZDISPOKDEL", {Value(alias)});
  }
  const int lineArea = lineTableArea > 0 ? lineTableArea : nSzlaTetFile;
  if (!savedLineDesc.isNil()) {
    rt::assignVar("DB_TFile", savedLineDesc);
    savedLineDesc = Value();
  }
  if (lineArea > 0 && areas.area(lineArea)) {
    if (table::WorkArea* lw = areas.area(lineArea); lw && ownRelation) lw->clearRelations();
    areas.select(lineArea);
    // Viewing or cancelling may step the header on: the header keeps its new record.
    if (args_.nJel >= 3 && lineSave.isArray() && lineSave.asArray()->size() >= 2) {
      const int saved = static_cast<int>(lineSave.asArray()->at(1).numberOr(0));
      table::WorkArea* prev = areas.area(saved);
      if (prev && rt::upper(prev->alias()).find("FEJ") != std::string::npos)
        lineSave.asArray()->items[1] = Value(static_cast<long long>(prev->recNo()));
    }
    if (!lineSave.isNil()) DBREST(lineSave);
  }
  SZTFILENR(Value(0));
  if (nSzlaFej > 0 && areas.area(nSzlaFej) && areas.current() != nSzlaFej) areas.select(nSzlaFej);
  if (articleWasOpen && articleArea > 0) {
    if (table::WorkArea* a = areas.area(articleArea)) {
      a->setOrder(articleOrder);
      a->goTo(articleRec);
    }
  }
  if (stockWasClosed) {
    const Value raktar = rt::publics::get("raktar");
    if (TableDesc::isDescriptor(raktar) && areas.areaOf(TableDesc(raktar).alias()) > 0) DB_IO(raktar, DBIO_CLOSE);
  }
  RESTSETK(savedKeys);
  SETKEY_R(-3, keyF4);
  SETKEY_R(-4, keyF5);
  SETKEY_R(-8, keyF9);
  SETKEY_R(-5, keyF6);
  rt::publics::set("lAgMeEgys", Value(0));
  rt::publics::set("nAfapos", afaPos);
  rt::publics::set("nNetPos", netPos);
  scope_.reset();
}

}  // namespace vab::sales::lines
