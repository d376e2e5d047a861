// Faults on purpose: one countdown per kind of call.
#include "platform/faults.h"

#include <array>
#include <cstddef>

namespace win::faults {
namespace {

// Holds one plan per kind of call; FailNth and FailFrom arm it, and each ShouldFail query uses up
// one step of its countdown.
enum class Mode { Off, Once, From };

struct Plan {
  Mode mode = Mode::Off;
  long countdown = 0;  // calls still to pass before the failing one
};

// ProfileWrite must stay the last Kind, or plans becomes too short.
constexpr size_t kKinds = size_t(Kind::ProfileWrite) + 1;
std::array<Plan, kKinds> plans;

void Arm(Kind kind, long n, Mode mode) {
  Plan& plan = plans[size_t(kind)];
  if (n <= 0) {
    plan = Plan{};
    return;
  }
  plan.mode = mode;
  plan.countdown = n;
}

}  // namespace

void FailNth(Kind kind, long n) { Arm(kind, n, Mode::Once); }
void FailFrom(Kind kind, long n) { Arm(kind, n, Mode::From); }
void ClearAll() { plans.fill(Plan{}); }

bool ShouldFail(Kind kind) {
  Plan& plan = plans[size_t(kind)];
  switch (plan.mode) {
    case Mode::Off:
      return false;
    case Mode::Once:
      if (--plan.countdown > 0) return false;
      // Disarms itself: with n = 3 two calls pass, the third fails and the fourth passes.
      plan = Plan{};
      return true;
    case Mode::From:
      // The countdown rests at 1, where each further call fails.
      if (plan.countdown > 1) {
        plan.countdown--;
        return false;
      }
      return true;
  }
  return false;
}

}  // namespace win::faults
