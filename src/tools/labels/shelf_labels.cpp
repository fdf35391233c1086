// Shelf labels of one article in three sizes: the firm's header between two rules, the name,
// the Code 39 barcode and the article number. "VKODNYOM.TXT" chooses the size and prints at once.
#include <filesystem>

#include "db/access/access.h"
#include "platform/rt/files.h"
#include "platform/rt/registry.h"
#include "platform/rt/strings.h"
#include "platform/rt/types.h"
#include "platform/rt/utf8.h"
#include "platform/table/table.h"
#include "sales/helpers/shelf_labels.h"
#include "tools/labels/label_common.h"
#include "tools/labels/label_job.h"
#include "tools/labels/labels.h"
#include "util/byname.h"
#include "util/firm_name.h"
#include "util/value_text.h"

namespace vab::labels {

using rt::Value;
using util::callIfExists;

namespace {

// An address block of the header: installation data, kept in the site table (block 1 the
// record of site 1, block 2, for the installations that print their second address, site 2).
struct AddressBlock {
  std::string postal, street, phoneFax, email, contact;
};

AddressBlock addressBlock(int site) {
  AddressBlock b;
  const Value desc = util::varValue("tphely");
  const auto field = [&](int pos) {
    return std::string(rt::alltrim(callIfExists("KODKIF", {desc, Value(site), Value(pos), Value(false)}).stringOr("")));
  };
  b.postal = field(5);   // postal address
  b.street = field(4);   // site address
  b.phoneFax = field(6);
  b.contact = b.phoneFax + (b.email.empty() ? "" : "  " + b.email);
  return b;
}

int markerLayout() {
  std::string text;
  if (!rt::readFile(rt::resolveTaskPath("VKODNYOM.TXT"), text)) return 1;
  const double n = leadingNumber(text);
  return n == 1 ? 1 : n == 2 ? 2 : 3;
}

// The name's segment: the base size first, a larger one for a shorter name.
void nameFont(LabelJob& job, const std::string& name, const char* base, const char* middle, const char* largest) {
  const size_t len = rt::utf8Length(name);
  job.segment(base);
  if (len < 20) job.segment(largest);
  else if (len < 25) job.segment(middle);
}

void scaled(LabelJob& job, const std::string& font, double heightBy, double widthBy) {
  job.segment(font);
  if (auto p = job.printer()) {
    p->setFontHeight(p->fontHeight() * heightBy);
    p->setFontWidth(p->fontWidth() * widthBy);
  }
}

}  // namespace

void BARCODER(const Value& numberArg, const Value& labelTexts) {
  table::WorkArea* current = table::workAreas().currentArea();
  const bool onArticles = current && rt::upper(current->alias()) == "AGTOR";
  // Started from the menu the article is asked for.
  Value number = numberArg;
  const bool asked = number.isNil() && !onArticles;
  if (asked) {
    const bool text = util::varValue("A_KULCS").isString();
    number = askOne("Polccímke", "Cikkszám", text ? Value(std::string(14, ' ')) : Value(0), text ? "@!" : "99999999");
    if (number.isNil()) return;
    if (text) number = Value(std::string(rt::alltrim(number.stringOr(""))));
  }
  const bool direct = std::filesystem::exists(rt::resolveTaskPath("VKODNYOM.TXT"));
  const AddressBlock block = addressBlock(firmBegins("QZ4") ? 2 : 1);
  table::WorkAreas& areas = table::workAreas();
  const int here = areas.current();
  table::WorkArea* own = areas.currentArea();
  struct Back {
    int area;
    bool restore;
    ~Back() {
      if (restore) table::workAreas().select(area);
    }
  } back{here, false};
  table::WorkArea* a = own;
  if (!own || rt::upper(own->alias()) != "AGTOR") {
    back.restore = true;
    if (!DBSELECT(util::varValue("agtor"), Value(false), Value(1))) return;
    a = areas.currentArea();
    const Value key = util::varValue("A_KULCS").isString() && number.isNumeric()
                          ? Value(std::string(rt::alltrim(DATATOSTR(number))))
                          : number;
    if (!a->seek(key)) {
      // A number the clerk typed that names no article gets no blank label.
      if (asked) {
        callIfExists("RMESSAGEBOX", {Value(), Value(), Value("Nincs ilyen cikkszám !")});
        return;
      }
      a->goTo(a->lastRec() + 1);
    }
  }
  std::vector<std::string> texts;
  int copies = 1;
  if (labelTexts.isArray() && !labelTexts.asArray()->items.empty()) {
    for (const Value& t : labelTexts.asArray()->items) texts.push_back(DATATOSTR(t));
  } else {
    copies = sales::AGETIKDB();
    if (copies <= 0) return;
    texts.emplace_back();
  }
  const bool withTexts = labelTexts.isArray() && !labelTexts.asArray()->items.empty();
  const std::string firm(rt::alltrim(callIfExists("KODKIF", {util::varValue("tphely"), Value(1), Value(3), Value(false)}).stringOr("")));
  ArticleView art(a);
  const std::string name = art.text(2);
  const std::string code = barcodeText(art.barcode());
  const std::string number1 = art.text(1);
  LabelJob job;
  for (size_t page = 0; page < texts.size(); ++page) {
    job.page(static_cast<int>(page) + 1);
    const int layout = markerLayout();
    if (layout == 1) {
      scaled(job, "11.Arial Bold", 1.8, 1 / 1.2);
      job.text(40, 290, firm);
      scaled(job, "7.Arial Bold", 1 / 1.5, 1.4);
      job.text(325, 320, block.postal);
      scaled(job, "6.Arial Bold", 1 / 1.5, 1);
      job.text(325, 290, block.street);
      scaled(job, "4.Arial Bold", 1 / 2.0, 1.2);
      job.text(45, 257, block.phoneFax);
      job.text(325, 257, block.email);
      job.line(40, 280, 535, 280);
      job.line(40, 250, 535, 250);
      nameFont(job, name, "6.Arial Bold", "7.Arial Bold", "8.Arial Bold");
      job.text(40, 205, name);
      // The small label's room is eight characters: a longer value is drawn narrower, whole.
      const size_t len = rt::utf8Length(code);
      job.barcodeFont("3 of 9", len > 8 ? 10.0 / static_cast<double>(len + 2) : 1, 1.7);
      job.text(45, 80, "*" + code + "*");
      job.segment("8.Arial Bold");
      job.text(40, 40, number1);
      if (withTexts) job.text(430, 40, "A:" + texts[page]);
    } else if (layout == 2) {
      scaled(job, "15.Arial Bold", 1.6, 1);
      job.text(40, 340, firm);
      job.segment("8.Arial Bold");
      job.text(390, 380, block.postal);
      job.segment("7.Arial Bold");
      job.text(390, 345, block.street);
      job.segment("6.Arial Bold");
      job.text(40, 308, block.contact);
      job.line(40, 334, 634, 334);
      job.line(40, 300, 634, 300);
      nameFont(job, name, "7.Arial Bold", "8.Arial Bold", "9.Arial Bold");
      job.text(40, 260, name);
      job.barcodeFont("3 of 9", 0.55, 1.5);
      job.text(40, 80, "*" + code + "*");
      job.segment("10.Arial Bold");
      job.text(110, 40, number1);
    } else {
      scaled(job, "24.Arial Bold", 1.5, 1);
      job.text(40, 470, FELHNEV());
      job.segment("11.Arial Bold");
      job.text(575, 530, block.postal);
      job.segment("8.Arial Bold");
      job.text(575, 470, block.street);
      job.segment("8.Arial Bold");
      job.text(45, 425, block.phoneFax);
      job.text(445, 425, block.email);
      job.line(40, 455, 860, 455);
      job.line(40, 415, 860, 415);
      nameFont(job, name, "10.Arial Bold", "12.Arial Bold", "14.Arial Bold");
      job.text(40, 355, name);
      job.barcodeFont("3 of 9", 0.75, 2);
      job.text(40, 140, "*" + code + "*");
      job.segment("14.Arial Bold");
      job.text(130, 40, number1);
    }
    job.closePage(false);
  }
  job.preview(Value(direct), Value(copies));
}

VAB_REGISTER(tools_shelf_labels) {
  using rt::Args;
  rt::registerEntryPoint("BARCODER", [](Args a) {
    BARCODER(a[1], a[2]);
    return Value();
  }, 0, 2);
}

}  // namespace vab::labels
