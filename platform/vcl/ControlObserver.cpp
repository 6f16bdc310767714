/*
 * Keeps the single installed control observer in a file-local pointer; installing one returns the
 * previous one.
 */
#include "platform/vcl/ControlObserver.h"

#include <utility>

namespace {
TControlObserver* observer = nullptr;
}  // namespace

TControlObserver* SetControlObserver(TControlObserver* o) noexcept { return std::exchange(observer, o); }

TControlObserver* ControlObserver() noexcept { return observer; }
