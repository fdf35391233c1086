#include "platform/rt/fieldhook.h"

#include <atomic>

namespace vab::rt {

namespace {
std::atomic<FieldHook*> installed{nullptr};
}

void setFieldHook(FieldHook* hook) { installed.store(hook, std::memory_order_release); }
FieldHook* fieldHook() { return installed.load(std::memory_order_acquire); }

}  // namespace vab::rt
