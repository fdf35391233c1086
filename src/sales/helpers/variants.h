// Installation variants: one program serves several customer installations, and behaviour that
// only some of them get is chosen at run time by switches. A switch answers from the upper-cased
// user firm name (does it begin with one of the customer's codes), from a marker file, or from
// other switches. Every switch is registered under its name, so code and compiled texts alike
// reach it by name; some keep their first answer for the rest of the run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vab::sales {

// How a switch looks for its marker file.
enum class MarkerLook {
  None,
  Plain,     // the bare name in the task's data directory
  PathList,  // through the data path list (VANFILE)
};

struct Variant {
  std::string name;
  std::vector<std::string> codes;  // customer codes, tried in order: the firm name begins with one
  std::string marker;              // a marker file that switches it on, "" for none
  MarkerLook look = MarkerLook::None;
  bool cached = false;             // the first answer stands for the rest of the run
  // A test beyond "a code, else the marker file"; it may use the plain test (variantTest).
  std::function<bool(const Variant&)> test;
};

// Every switch, in the order they are registered.
const std::vector<Variant>& variants();
// The switch of that name (case-insensitive), nullptr when there is none.
const Variant* findVariant(std::string_view name);
// The answer of the switch; a switch that another module registers is asked by name, and a name
// that is no switch gives false.
bool variantOn(std::string_view name);

// The plain test of a switch: the firm name begins with one of its codes, else its marker file.
bool variantTest(const Variant& v);
// A marker file found in the given way.
bool markerFound(std::string_view file, MarkerLook look);

// The position of the field AGYARISZAM in the article table, 0 without it; kept for the run.
int BUBEGYSZPOS();

namespace variants_detail {
// Forgets the kept answers (tests only: a run keeps them to its end).
void reset();
}  // namespace variants_detail

}  // namespace vab::sales
