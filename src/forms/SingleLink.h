#pragma once
// The condition a related-program link opens its program with. A link row of
// the program relation table names two fields of the record (A and B, whose
// values VA and VB are read from the current record), two columns of the
// related program (C and D) and a separator S; the condition compares the
// columns with the values:
//
//   A = B, C = D            C='VA'                                   needs VA
//   A ≠ B, C ≠ D            C='VA' and D='VB'                        needs VA or VB
//   A ≠ B, C = D            C='VA' S VB'  (one literal)              needs VA or VB
//   A = B, C ≠ D, S set     VA split at the first S into V1 and V2:  needs V1 or V2
//                           dialect 0: SUBSTRING(C,1,len V1)+'S'+SUBSTRING(D,1,len V2)='V1SV2'
//                           dialect 1: C||'S'||D='V1SV2'
//   A = B, C ≠ D, S empty   dialect 0: C+D='first 15 characters of VA'
//                           dialect 1: C||D='first 15 characters of VA'
//
// Values are record data: each literal is written with its inner quotes doubled,
// so a value holding a quote stays inside its literal. Lengths count characters.
#include <cstdint>
#include <string>

struct TLinkRow {
    std::string A, B;     // MR004, MR005: fields of the record
    std::string C, D;     // MR007, MR008: columns of the related program
    std::string S;        // MR009: separator
};

// The condition, or empty when the values it needs are blank (nothing opens).
std::string LinkCondition(const TLinkRow& row, const std::string& va, const std::string& vb, uint8_t sqlType);
