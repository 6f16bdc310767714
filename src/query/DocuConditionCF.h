#pragma once
// Saved query schemes: the scheme text format and the scheme-name dialog
// `TfrmDocuCondition`.
//
// A scheme keeps one page of the query dialog. Its text:
//  - grid page (0): the record-count limit, BEL, then per written row its four
//    cells (label, operator, value, logic) joined by CR LF and followed by BS;
//  - advanced and detail pages (1, 2): the limit, BEL, the condition text, ETX,
//    the sort entries (item, BS, "1" descending or "0", TAB), ETX, "1" or "0"
//    for the detail option, ETX, the detail condition text.
// Cell values are kept as the grid shows them; they become SQL only when the
// scheme is applied.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "src/forms/QVForm.h"
#include "src/query/QvQBE.h"

class TBrokers;
class TButton;
class TEdit;
class TLabel;

struct TQueryScheme {
    std::string TopRow;                          // the limit box's text
    std::vector<std::array<std::string, 4>> Rows; // page 0
    std::string Condition;                       // pages 1 and 2
    std::vector<TQBESortEntry> Sort;
    bool DetailOption = false;
    std::string DetailCondition;
    bool operator==(const TQueryScheme&) const = default;
};

// The scheme text of page `page` (0: the rows; otherwise the texts and the
// sort entries). A row is written only when it has a label or a value and its
// joined text is not blank.
std::string SchemeToText(int page, const TQueryScheme& scheme);
// Reads a scheme text back. Each grid piece and each text goes through `toUI`
// (the database text for display), each piece trimmed first: of the blanks
// around it, never of the line breaks between its cells, so a row without a
// label or with an empty logic word keeps its cells in place (the logic word is
// trimmed on its own). Missing parts
// leave their members empty; rows keep missing cells empty.
TQueryScheme SchemeFromText(int page, const std::string& text,
                            const std::function<std::string(const std::string&)>& toUI);

// The scheme-name dialog: asks the name a scheme is saved under, and whether an
// existing scheme of that name is replaced.
class TfrmDocuCondition : public TQVForm {
    VELMORA_CLASS(TfrmDocuCondition)
public:
    // The broker checks whether the name exists (CheckValue "DOCUS", "01"); the
    // dialog does not own it. `caption` is the query dialog's caption.
    TfrmDocuCondition(TComponent* owner, TBrokers* brokers, const std::string& caption);

    // btnOk: an empty name (after trimming) is refused with "sProjNameEmpty";
    // an existing one asks "sReplaceProj" (OK replaces, Cancel stays); else OK.
    void btnOkClick();

    std::string Name() const;   // the edit's text, untrimmed
    bool Replace = false;       // the user chose to replace an existing scheme

    TLabel* lblCondition = nullptr;
    TEdit* edConName = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;

private:
    TBrokers* brokers_;
};

struct TSchemeNameAnswer {
    bool Accepted = false;
    std::string Name;
    bool Replace = false;
};
// Shows the name dialog modally and frees it afterwards.
TSchemeNameAnswer AskSchemeName(TComponent* owner, TBrokers* brokers, const std::string& caption);
