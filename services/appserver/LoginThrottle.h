#pragma once
// `TLoginThrottle`: slows down guessing. Failed logins are counted per user (of
// one company database) and per client address. The first `FreeFailures` cost
// nothing; after each further one, the next login of that user, or from that
// address, is not even checked until a delay has passed since that failure:
// `FirstDelay`, doubling with every further failure up to `MaxDelay`. A successful login forgets the user's
// failures (an address keeps its own). Failures older than `Forget` are
// forgotten, and the oldest are dropped when more than `MaxEntries` keys are kept.
// Thread-safe.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

class TLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct TLimits {
        int FreeFailures = 5;
        std::chrono::milliseconds FirstDelay{1000};
        std::chrono::milliseconds MaxDelay{std::chrono::minutes(5)};
        std::chrono::milliseconds Forget{std::chrono::minutes(15)};
        size_t MaxEntries = 100000;
    };

    explicit TLoginThrottle(TLimits limits) : limits_(limits) {}

    // How long a login of this user from this address must still wait before it is
    // checked; zero when it may be checked now.
    std::chrono::milliseconds Wait(const std::string& database, const std::string& user, const std::string& address,
                                   Clock::time_point now = Clock::now());
    void Failed(const std::string& database, const std::string& user, const std::string& address,
                Clock::time_point now = Clock::now());
    void Succeeded(const std::string& database, const std::string& user);

private:
    struct TFailures {
        int Count = 0;
        Clock::time_point Last;
    };
    std::chrono::milliseconds WaitFor(const std::string& key, Clock::time_point now) const;
    void Count(const std::string& key, Clock::time_point now);
    void Prune(Clock::time_point now);

    TLimits limits_;
    std::mutex mutex_;
    std::map<std::string, TFailures> failures_;
};
