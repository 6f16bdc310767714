#pragma once
// Wall-clock timing of the benchmarks: one run, and the median of several so
// that one run disturbed by other work on the machine does not decide.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

inline double Seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of `runs` values that `timed` measures.
inline double MedianOf(int runs, const std::function<double()>& timed) {
    std::vector<double> values;
    for (int i = 0; i < runs; ++i) values.push_back(timed());
    return Median(std::move(values));
}
