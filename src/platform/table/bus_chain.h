// SIGBUS handlers of the table layer's mapped files: each is installed once and passes a fault
// that is not its own on to the handler it found.
#pragma once

#include <signal.h>

#include <cstring>
#include <mutex>

namespace vab::table::detail {

// Installs `handler` for SIGBUS once per `once`, keeping the one it replaces in `old`.
inline void installBusHandler(std::once_flag& once, void (*handler)(int, siginfo_t*, void*), struct sigaction& old) {
  std::call_once(once, [&] {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &old);
  });
}

// A fault that is not the handler's own: to the handler that was there before.
inline void passBusOn(const struct sigaction& old, int sig, siginfo_t* info, void* ctx) {
  if (old.sa_flags & SA_SIGINFO) {
    old.sa_sigaction(sig, info, ctx);
  } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
    old.sa_handler(sig);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the fault comes again and ends the process as it would have
  }
}

}  // namespace vab::table::detail
