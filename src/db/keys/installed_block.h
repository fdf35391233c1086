// A key builder installed once for the program run: the dictionary run hands it over, every
// thread applies it afterwards.
#pragma once

#include <initializer_list>
#include <mutex>
#include <span>
#include <vector>

#include "platform/rt/macro.h"
#include "platform/rt/value.h"

namespace vab::db {

class InstalledBlock {
 public:
  // While none is installed, a block as the first argument becomes the builder; the call gives
  // NIL (as does any call before). A later block replaces nothing and gives NIL. Otherwise the
  // builder applied to the arguments. A stored text (a restricted evaluation) installs nothing.
  rt::Value installOrApply(std::initializer_list<rt::Value> args) {
    rt::Value blk;
    {
      std::lock_guard<std::mutex> lock(mu_);
      const rt::Value& first = *args.begin();
      if (block_.isNil()) {
        if (first.isBlock() && !rt::inRestrictedEval()) block_ = first;
        return rt::Value();
      }
      if (first.isBlock()) return rt::Value();
      blk = block_;
    }
    std::vector<rt::Value> a(args);
    return blk.asBlock()->call(rt::Args(std::span<rt::Value>(a)));
  }
  void reset() {
    std::lock_guard<std::mutex> lock(mu_);
    block_ = rt::Value();
  }

 private:
  std::mutex mu_;
  rt::Value block_;
};

}  // namespace vab::db
