/*
 * Keeps one failure record per key in one map under mutex_. Wait returns the larger of the user
 * key's and the address key's remaining delay, Failed counts both keys, and Succeeded clears only
 * the user key. The "U\n" and "A\n" prefixes keep a user key and an address key from ever being
 * equal.
 */
#include "services/appserver/LoginThrottle.h"

#include <algorithm>

#include "platform/core/Strings.h"

namespace {
// Keys of the two counts; user ids and database names compare without regard to case.
std::string UserKey(const std::string& database, const std::string& user) {
    return "U\n" + UpperCase(database) + "\n" + UpperCase(user);
}
std::string AddressKey(const std::string& address) { return "A\n" + address; }
}  // namespace

// With FreeFailures 5 and FirstDelay 1 s, a count of 6 waits 1 s and 8 waits 4 s. Doubling stops
// once MaxDelay is reached, and the wait is measured from the last failure, never below zero.
std::chrono::milliseconds TLoginThrottle::WaitFor(const std::string& key, Clock::time_point now) const {
    auto it = failures_.find(key);
    if (it == failures_.end() || it->second.Count <= limits_.FreeFailures) return std::chrono::milliseconds(0);
    auto delay = limits_.FirstDelay;
    for (int extra = it->second.Count - limits_.FreeFailures - 1; extra > 0 && delay < limits_.MaxDelay; --extra) delay *= 2;
    delay = std::min(delay, limits_.MaxDelay);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.Last + delay - now);
    return std::max(left, std::chrono::milliseconds(0));
}

std::chrono::milliseconds TLoginThrottle::Wait(const std::string& database, const std::string& user,
                                               const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    return std::max(WaitFor(UserKey(database, user), now), WaitFor(AddressKey(address), now));
}

void TLoginThrottle::Count(const std::string& key, Clock::time_point now) {
    TFailures& f = failures_[key];
    // A failure after a quiet spell longer than Forget starts the count again at 1.
    if (f.Count > 0 && now - f.Last > limits_.Forget) f.Count = 0;
    ++f.Count;
    f.Last = now;
}

void TLoginThrottle::Failed(const std::string& database, const std::string& user, const std::string& address,
                            Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Count(UserKey(database, user), now);
    Count(AddressKey(address), now);
    // Pruning runs only when the map has grown past MaxEntries.
    if (failures_.size() > limits_.MaxEntries) Prune(now);
}

void TLoginThrottle::Succeeded(const std::string& database, const std::string& user) {
    std::lock_guard lock(mutex_);
    failures_.erase(UserKey(database, user));
}

// First drops the stale entries, then removes the entry with the oldest Last, one linear scan per
// removal.
void TLoginThrottle::Prune(Clock::time_point now) {
    for (auto it = failures_.begin(); it != failures_.end();)
        it = now - it->second.Last > limits_.Forget ? failures_.erase(it) : std::next(it);
    while (failures_.size() > limits_.MaxEntries) {
        auto oldest = std::min_element(failures_.begin(), failures_.end(),
                                       [](const auto& a, const auto& b) { return a.second.Last < b.second.Last; });
        failures_.erase(oldest);
    }
}
