#pragma once
// The texts of the benchmarks' synthetic entry-property records.
#include <string>

// Texts of 2 to 20 bytes, some in Chinese, as codes, names and flags are;
// column 0 is the record's key.
inline std::string EntryText(int row, int column) {
    static const char* const words[] = {"Y", "N", "K5", "91", "费用调整单", "摘要", "ACT-1001", "备注说明文字"};
    std::string text = words[(row + column) % 8];
    if (column == 0) text = "K" + std::to_string(row);
    if (column % 5 == 1) text += std::to_string(row % 1000);
    return text;
}
