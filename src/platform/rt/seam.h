// A typed seam: a function of the program that its callers reach directly, which a headless run
// or a test may stand in for while a Seam::Scope lives (the scope puts back what was there).
// The callers name the seam, never a registered name, so the compiler sees who calls whom.
#pragma once

#include <functional>
#include <utility>

namespace vab::rt {

template <class Sig>
class Seam;

template <class R, class... A>
class Seam<R(A...)> {
 public:
  using Fn = std::function<R(A...)>;

  explicit Seam(Fn real) : real_(std::move(real)) {}
  Seam(const Seam&) = delete;
  Seam& operator=(const Seam&) = delete;

  R operator()(A... a) const { return current()(std::forward<A>(a)...); }
  // What a call reaches now (a stand-in that hands some calls on keeps it).
  const Fn& current() const { return standIn_ ? standIn_ : real_; }

  class Scope {
   public:
    Scope(Seam& seam, Fn standIn) : seam_(seam), before_(std::exchange(seam.standIn_, std::move(standIn))) {}
    ~Scope() { seam_.standIn_ = std::move(before_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Seam& seam_;
    Fn before_;
  };

 private:
  Fn real_;
  Fn standIn_;
};

}  // namespace vab::rt
