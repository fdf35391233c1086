#include "ui/browse/kbrowse_registry.h"

#include "platform/gui/fiber.h"
#include "platform/rt/error.h"
#include "platform/rt/registry.h"

namespace vab::browse {

using rt::Value;

namespace {

// The main thread's slots (no thread object there); touched on the GUI thread only.
Value mainGrid, mainData;

std::shared_ptr<gui::FunctionThread> browseThread() {
  auto t = gui::currentThread();
  if (!t) return nullptr;
  try {
    t->getMember("OKBROWSE");
  } catch (const rt::RuntimeError&) {
    return nullptr;  // a thread object without the browse members
  }
  return t;
}

}  // namespace

bool RTHREAD() { return browseThread() != nullptr; }

Value GETKBROWS() {
  if (auto t = browseThread()) return t->getMember("OKBROWSE");
  return mainGrid;
}

Value GETKBROWSDATA() {
  if (auto t = browseThread()) return t->getMember("OKBROWSEDATA");
  return mainData;
}

KBrowseSlots saveKBrowse() {
  if (auto t = browseThread())
    return {t->getMember("OKBROWSE"), t->getMember("OKBROWSEDATA"), t->getMember("OLASTBROWSEDATA")};
  return {mainGrid, mainData, Value()};
}

void registerKBrowse(const Value& grid, const Value& data) {
  if (auto t = browseThread()) {
    t->setMember("OKBROWSE", grid);
    t->setMember("OKBROWSEDATA", data);
    t->setMember("OLASTBROWSEDATA", data);
    return;
  }
  mainGrid = grid;
  mainData = data;
}

void restoreKBrowse(const KBrowseSlots& saved) {
  if (auto t = browseThread()) {
    t->setMember("OKBROWSE", saved.grid);
    t->setMember("OKBROWSEDATA", saved.data);
    t->setMember("OLASTBROWSEDATA", saved.last);
    return;
  }
  mainGrid = saved.grid;
  mainData = saved.data;
}

VAB_REGISTER(ui_browse_kbrowse_registry) {
  rt::registerFunction("RTHREAD", [](rt::Args) { return Value(RTHREAD()); }, 0, 0);
  rt::registerFunction("GETKBROWS", [](rt::Args) { return GETKBROWS(); }, 0, 0);
  rt::registerFunction("GETKBROWSDATA", [](rt::Args) { return GETKBROWSDATA(); }, 0, 0);
}

}  // namespace vab::browse
