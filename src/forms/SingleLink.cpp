/*
 * Builds the SQL condition a link row opens its related program with. The shape is chosen by
 * whether the two field names match and whether the two column names match; each literal goes
 * through QuotedStr.
 */
#include "src/forms/SingleLink.h"

#include "platform/core/Strings.h"
#include "src/lib/SqlLiteral.h"

namespace {

// Whitespace-only counts as blank, but literals are still written from the untrimmed values.
bool Blank(const std::string& text) { return Trim(text).empty(); }

}  // namespace

std::string LinkCondition(const TLinkRow& row, const std::string& va, const std::string& vb, uint8_t sqlType) {
    // Names are compared exactly, so a difference only in case counts as a difference.
    const bool sameFields = row.A == row.B;
    const bool sameColumns = row.C == row.D;
    if (sameFields && sameColumns) {
        if (Blank(va)) return {};
        return row.C + "=" + QuotedStr(va);
    }
    if (!sameFields && !sameColumns) {
        if (Blank(va) && Blank(vb)) return {};
        return row.C + "=" + QuotedStr(va) + " and " + row.D + "=" + QuotedStr(vb);
    }
    if (!sameFields) {
        if (Blank(va) && Blank(vb)) return {};
        // Example: VA "A01", S "-", VB "002" gives C='A01-002'.
        return row.C + "=" + QuotedStr(va + row.S + vb);
    }
    if (!row.S.empty()) {
        // Example: VA "A01-002", S "-" gives V1 "A01", V2 "002"; in dialect 0 that is
        // SUBSTRING(C,1,3)+'-'+SUBSTRING(D,1,3)='A01-002'. Without S in VA, V2 is empty and its
        // length is 0.
        const size_t at = va.find(row.S);
        const std::string v1 = at == std::string::npos ? va : va.substr(0, at);
        const std::string v2 = at == std::string::npos ? std::string() : va.substr(at + row.S.size());
        if (Blank(v1) && Blank(v2)) return {};
        const std::string left =
            sqlType == 0 ? "SUBSTRING(" + row.C + ",1," + std::to_string(Utf8Length(v1)) + ")+" + QuotedStr(row.S) +
                               "+SUBSTRING(" + row.D + ",1," + std::to_string(Utf8Length(v2)) + ")"
                         : row.C + "||" + QuotedStr(row.S) + "||" + row.D;
        return left + "=" + QuotedStr(v1 + row.S + v2);
    }
    if (Blank(va)) return {};
    const std::string left = sqlType == 0 ? row.C + "+" + row.D : row.C + "||" + row.D;
    // Any sqlType other than 0 takes the || form; the value is cut to 15 characters, not bytes.
    return left + "=" + QuotedStr(std::string(Utf8Left(va, 15)));
}
