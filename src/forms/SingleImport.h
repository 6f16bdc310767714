#pragma once
// The import document of open mode 11, read into records before anything is
// saved:
//
//   <dataimport headfields="MB001|MB002" bodyfields="TD001|TD002">
//     <record><head><row MB001=".." MB002=".."/></head>
//             <body><row TD001=".." TD002=".."/>...</body></record>
//     ...
//   </dataimport>
//
// Each child element of the root is one record (its name does not matter). A
// record holds the values of the listed head fields that its head row carries
// as attributes, in the list's order; each body row the values of the listed
// body fields it carries. Attributes the lists do not name are not read.
//
// The text is parsed as UTF-8 with the safe parser settings (no network, no
// external DTD, no entity substitution).
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exception.h"

VELMORA_DECLARE_EXCEPTION(EImportError, Exception);

using TImportValues = std::vector<std::pair<std::string, std::string>>;   // field name, value

struct TImportRecord {
    TImportValues Head;
    std::vector<TImportValues> Body;
};

struct TImportDocument {
    std::vector<std::string> HeadFields;
    std::vector<std::string> BodyFields;
    std::vector<TImportRecord> Records;
};

// Raises EImportError with a message for the user (program text) when the text
// is not well-formed XML, its root is not `dataimport`, or it holds no record.
TImportDocument ParseImportDocument(const std::string& text);
