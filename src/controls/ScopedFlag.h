#pragma once
// Sets a flag for a scope and clears it again when the scope ends, however it
// ends: controls use it to tell their own redisplay from a user's change.
class TScopedFlag {
public:
    explicit TScopedFlag(bool& flag) noexcept : flag_(flag) { flag_ = true; }
    ~TScopedFlag() { flag_ = false; }
    TScopedFlag(const TScopedFlag&) = delete;
    TScopedFlag& operator=(const TScopedFlag&) = delete;

private:
    bool& flag_;
};
