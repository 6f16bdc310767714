#pragma once
// The benchmarks' entry-property records in a company database, made by the
// database itself in one statement (the same text on SQLite and PostgreSQL).
#include "services/appserver/Storage.h"

// Replaces the AJSMB records by `records` of them: MB001 "B0".."B9", MB002
// "0000".."9999"; every third is summarised (MB048 '2'), every second takes its
// accounts from the entry setting (MB034 '2') and every fourth has expense
// account 6601, so that colour rules and queries find some and not others. The
// demonstration records (MB001 'K5') stay when `keepDemonstration`.
inline void FillEntries(TStorage& db, int records, bool keepDemonstration = false) {
    TTransaction tx(db);
    db.Execute(keepDemonstration ? "DELETE FROM AJSMB WHERE MB001 <> 'K5'" : "DELETE FROM AJSMB");
    db.Execute("INSERT INTO AJSMB (MB001, MB002, MB003, MB048, MB021, MB018, MB022, MB019, MB020, MB034, MB006, MB035, "
               "MB012, COMPANY, CREATOR, USR_GROUP, CREATE_DATE, FLAG) "
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
               "SELECT 'B' || CAST(i / 10000 AS VARCHAR(2)), SUBSTR(CAST(10000 + i % 10000 AS VARCHAR(5)), 2, 4), "
               "'9101', CASE WHEN i % 3 = 0 THEN '2' ELSE '1' END, 'Y', '123', '12', "
               "'摘要 ' || CAST(i AS VARCHAR(10)), '1', CASE WHEN i % 2 = 0 THEN '2' ELSE '1' END, "
               "CASE WHEN i % 4 = 0 THEN '6601' ELSE '660201' END, '2', '2202', 'DEMO', 'DS', 'ADMIN', '20240105', 1 "
               "FROM n",
               {records});
    tx.Commit();
}
