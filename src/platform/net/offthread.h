// Network exchanges off the GUI thread: the exchange runs on a worker thread of its own while
// the task that asked waits in its own loop (a fiber yields, so every other window keeps
// working). Its top window shows the wait in its title, and Esc gives the wait up: the exchange
// then finishes on its own and its result is dropped.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vab::net {

namespace detail {
// Starts `job` on a detached worker thread that ignores SIGPIPE (a peer that hangs up fails the
// exchange, never the program).
void startWorker(std::function<void()> job);
// Waits until `done` answers true (true) or the user gives up with Esc (false). `waitText` is
// added to the title of the task's top window meanwhile.
bool waitForWorker(const std::string& waitText, const std::function<bool()>& done);
}  // namespace detail

// Runs `work` as above; empty when the user gave up. `work` must own what it uses: after a
// give-up it runs on alone.
template <class T>
std::optional<T> runOffThread(const std::string& waitText, std::function<T()> work) {
  struct Shared {
    std::mutex mu;
    std::optional<T> result;
  };
  auto shared = std::make_shared<Shared>();
  detail::startWorker([shared, work = std::move(work)] {
    T r = work();
    std::lock_guard lk(shared->mu);
    shared->result = std::move(r);
  });
  const bool finished = detail::waitForWorker(waitText, [&shared] {
    std::lock_guard lk(shared->mu);
    return shared->result.has_value();
  });
  if (!finished) return std::nullopt;
  std::lock_guard lk(shared->mu);
  return std::move(shared->result);
}

}  // namespace vab::net
