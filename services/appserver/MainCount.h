#pragma once
// `TMainCount`: the statement that counts the rows of a program's main query
// (its select, filtered by the client's condition).
//
// A program's select typically adds name columns to the main table through
// LEFT JOINs of lookup tables on their primary key ("LEFT JOIN CMSMQ Q1 ON
// Q1.MQ001 = AJSMB.MB002"). Such a join finds at most one row for each row of
// the main table and never drops one, so it cannot change the number of rows;
// counting over the whole select would only pay for the joins. The count runs
// over the main table alone when
//  - the select is exactly "SELECT list FROM table [alias]" followed by LEFT
//    [OUTER] JOINs, each "ON" one or more equalities, ANDed, that tie the
//    joined table's whole primary key (as the storage reports it) to columns
//    of tables named before it, and nothing else (no WHERE, GROUP BY, ...);
//  - and the condition names none of the joined tables: no joined table or
//    alias before a ".", no name the select list gives with AS, and no
//    unqualified column of a joined table that the main table does not have.
// Anything else, including a select it cannot read, is counted over the whole
// select, as before. Quoted texts and comments are never read as names.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TMainCount {
public:
    // What the storage knows of a table: its primary key columns (empty when it
    // has none) and all its column names.
    struct TTable {
        std::vector<std::string> PrimaryKey;
        std::vector<std::string> Columns;
    };
    using TTableInfo = std::function<TTable(const std::string& table)>;

    // Reads `mainSelect` of the program whose main table is `mainTable`;
    // `tableInfo` is asked once for each joined table and for the main table.
    TMainCount(std::string_view mainSelect, const std::string& mainTable, const TTableInfo& tableInfo);

    // True when the joins of the select are all primary-key lookups.
    bool JoinsAreLookups() const noexcept { return lookups_; }

    // The counting statement for `condition` (empty: no condition): one row, one
    // column.
    std::string Sql(std::string_view condition) const;

private:
    bool ConditionNamesAJoin(std::string_view condition) const;

    std::string select_;
    bool lookups_ = false;
    std::string mainFrom_;                   // "AJSMB AJSMB": the main table and its alias as written
    std::vector<std::string> joinedNames_;   // joined tables and their aliases
    std::vector<std::string> outputNames_;   // the names the select list gives with AS
    std::vector<std::string> joinedOnly_;    // columns of joined tables the main table does not have
};
