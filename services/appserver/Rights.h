#pragma once
// `TRights`: a user's rights for one program, read from the same power-data
// text the server hands out as POWER_DATA, so that the server enforces exactly
// what the window shows. Elements are numbered 0 to 63 as the module numbers them:
// 36 add; 38/39 edit/delete (own records, or all when 31 is absent); 31 rights
// depend on the record's owner; 47/48 edit/delete records of the user's groups;
// 54/55 edit/delete records of other groups.
#include <bitset>
#include <string>
#include <string_view>

class TRights {
public:
    // Parses power data: items separated by ","; item 1 "Y" gives 30, item 2 "Y"
    // gives 31; 37 always; item 3 positions 2-6 give 38-42, 7/8 "Y" give 32/33 and
    // "R" 34/35, 9 gives 36, 10-12 give 43-45; items 4 and 5 positions 1-7 give
    // 46-52 and 53-59. Empty power data gives 15-29 (no command right at all).
    static TRights Parse(std::string_view powerData);

    bool Has(int element) const { return element >= 0 && element < 64 && bits_.test(static_cast<size_t>(element)); }
    bool CanAdd() const { return Has(36); }
    // Whether the user may edit (or delete) a stored record with this creator and
    // group; groupList is the user's group list ('G1','G2').
    bool CanEdit(std::string_view creator, std::string_view group, std::string_view userId,
                 std::string_view groupList) const;
    bool CanDelete(std::string_view creator, std::string_view group, std::string_view userId,
                   std::string_view groupList) const;
    // Whether the user may delete some record, whoever owns it.
    bool CanDeleteAny() const { return Has(39) || (Has(31) && (Has(48) || Has(55))); }
    // The element that decides an edit (38, 47, 54) or delete (39, 48, 55) of a
    // record by its owner class: own (no creator, or the user), of one of the
    // user's groups, of another group.
    enum class TOwner { Own, Group, Other };
    bool CanEditOwnedBy(TOwner owner) const { return Has(Element(38, 47, 54, owner)); }
    bool CanDeleteOwnedBy(TOwner owner) const { return Has(Element(39, 48, 55, owner)); }
    // Whether rights depend on the record's owner at all (element 31).
    bool ByOwnerClass() const { return Has(31); }
    // The owner class of a record with this creator and group, for this user.
    static TOwner OwnerOf(std::string_view creator, std::string_view group, std::string_view userId,
                          std::string_view groupList);

private:
    int Element(int own, int groups, int others, TOwner owner) const {
        if (!Has(31)) return own;
        return owner == TOwner::Own ? own : owner == TOwner::Group ? groups : others;
    }
    std::bitset<64> bits_;
};
