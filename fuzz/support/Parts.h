#pragma once
// Inputs of several texts: the parts of the fuzz input between NUL bytes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// At most `count` parts; the last one keeps the rest, NULs included. Fewer when
// the input holds fewer NULs.
inline std::vector<std::string> SplitAtNul(std::string_view input, size_t count) {
    std::vector<std::string> parts(1);
    for (char c : input)
        if (c == '\0' && parts.size() < count)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    return parts;
}
