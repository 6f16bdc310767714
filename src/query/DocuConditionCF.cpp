/*
 * Writes a query scheme into the delimited scheme text and reads it back, and runs the dialog that
 * asks for the name a scheme is saved under. SchemeToText and SchemeFromText share one layout of
 * BEL, BS, ETX and TAB marks; Cut peels one field off the front of the remaining text, so fields
 * are read in exactly the order they were written. On OK the dialog checks the typed name through
 * the broker's DOCUS lookup and records in Replace whether the user agreed to overwrite.
 * AskSchemeName shows it modally and copies the name and that flag out before the form is freed.
 */
#include "src/query/DocuConditionCF.h"

#include "platform/core/Strings.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "src/server/Brokers.h"

// Registers the dialog's class under TQVForm with no creation function, unlike TfrmFArray's class
// info, which passes one.
const TClassInfo& TfrmDocuCondition::StaticClass() {
    static const TClassInfo info("TfrmDocuCondition", &TQVForm::StaticClass(), nullptr);
    return info;
}

namespace {

// BEL ends the top row on every page; BS ends each grid row and also separates a sort item from
// its direction; ETX separates the sections of pages 1 and 2.
constexpr char kBEL = '\x07';
constexpr char kBS = '\x08';
constexpr char kETX = '\x03';

// The text before the first `mark`, and `rest` becomes what follows it (all of
// the text and an empty rest when there is no mark).
std::string Cut(std::string& rest, char mark) {
    // Example: rest "500<BEL>abc" with mark BEL gives "500" and leaves "abc"; with no mark,
    // substr(0, npos) is the whole text and rest is cleared.
    const size_t at = rest.find(mark);
    std::string head = rest.substr(0, at);
    rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
    return head;
}

// The piece without the blanks and control characters around it; line breaks
// stay, since they separate the cells and an empty first or last cell is a cell.
std::string TrimPiece(const std::string& piece) {
    // The cast to unsigned char keeps bytes of 0x80 and above, such as multibyte text, from
    // counting as blanks; CR and LF are kept because they separate the cells.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\r' && c != '\n'; };
    size_t begin = 0, end = piece.size();
    while (begin < end && blank(piece[begin])) ++begin;
    while (end > begin && blank(piece[end - 1])) --end;
    return piece.substr(begin, end - begin);
}

}  // namespace

std::string SchemeToText(int page, const TQueryScheme& scheme) {
    std::string text = scheme.TopRow + kBEL;
    if (page == 0) {
        for (const auto& row : scheme.Rows) {
            // A row with neither a label nor a value is not written, even when its operator or
            // logic cell is filled.
            if (row[0].empty() && row[2].empty()) continue;
            // Example: cells {"Name", op, "x", "AND"} become "Name CR LF op CR LF x CR LF AND"
            // followed by BS; a row whose joined text trims to nothing is dropped.
            const std::string joined = row[0] + "\r\n" + row[1] + "\r\n" + row[2] + "\r\n" + row[3];
            if (!Trim(joined).empty()) text += joined + kBS;
        }
        return text;
    }
    text += scheme.Condition + kETX;
    // Example: an entry with Item "Name<TAB>NAME" and Descending set adds "Name<TAB>NAME", BS,
    // "1", TAB; the item's own tab comes before the BS, so reading still finds the direction after
    // the BS.
    for (const TQBESortEntry& entry : scheme.Sort) text += entry.Item + kBS + (entry.Descending ? "1" : "0") + '\t';
    text += kETX;
    text += scheme.DetailOption ? "1" : "0";
    text += kETX;
    // The detail condition is last and has no end mark; reading takes everything left after the
    // third ETX.
    text += scheme.DetailCondition;
    return text;
}

TQueryScheme SchemeFromText(int page, const std::string& text,
                            const std::function<std::string(const std::string&)>& toUI) {
    TQueryScheme scheme;
    std::string rest = text;
    // The top row is read the same way on every page.
    scheme.TopRow = Cut(rest, kBEL);
    if (page == 0) {
        // Each row ends with BS; what follows the last one is not a row.
        while (rest.find(kBS) != std::string::npos) {
            const std::string piece = toUI(TrimPiece(Cut(rest, kBS)));
            TStringList lines;
            // SetText splits the piece at its line breaks; the row starts as four empty strings,
            // so cells beyond the lines read stay empty and lines past the fourth are ignored.
            lines.SetText(piece);
            std::array<std::string, 4> row;
            for (int i = 0; i < 4 && i < lines.Count(); ++i) row[static_cast<size_t>(i)] = lines.Strings(i);
            row[3] = TrimRight(row[3]);
            scheme.Rows.push_back(row);
        }
        return scheme;
    }
    scheme.Condition = toUI(Cut(rest, kETX));
    std::string sort = Cut(rest, kETX);
    // A sort section of blanks only gives no entries; otherwise each pass cuts up to the next BS
    // and then the next TAB, or empties the section, so the loop ends.
    if (!Trim(sort).empty())
        while (!sort.empty()) {
            TQBESortEntry entry;
            entry.Item = toUI(Trim(Cut(sort, kBS)));
            // Any direction text other than exactly "1" reads as ascending.
            entry.Descending = Cut(sort, '\t') == "1";
            scheme.Sort.push_back(entry);
        }
    // Only "1" turns the detail option on; the section is read whether or not it is present.
    scheme.DetailOption = Cut(rest, kETX) == "1";
    scheme.DetailCondition = toUI(rest);
    return scheme;
}

// ---- the name dialog ----

TfrmDocuCondition::TfrmDocuCondition(TComponent* owner, TBrokers* brokers, const std::string& caption)
    : TQVForm(owner), brokers_(brokers) {
    SetName("frmDocuCondition");
    // An empty border-icon set leaves the caption bar without its buttons.
    SetBorderIcons({});
    SetWidth(327);
    SetHeight(177);
    SetKeyPreview(true);
    SetCaption(caption);
    edConName = new TEdit(this);
    edConName->SetName("edConName");
    edConName->SetParent(this);
    // The scheme name is limited to 20 characters.
    edConName->SetMaxLength(20);
    edConName->SetColor(11534335);
    edConName->SetBounds(80, 40, 200, 21);
    lblCondition = new TLabel(this);
    lblCondition->SetName("lblCondition");
    lblCondition->SetParent(this);
    lblCondition->SetCaption("方案名");
    lblCondition->SetBounds(0, 44, 40, 13);
    // Puts the label's right edge 4 pixels left of the edit: with the width of 40 set above, left
    // becomes 80 - 4 - 40 = 36.
    lblCondition->SetLeft(edConName->Left() - 4 - lblCondition->Width());
    btnOk = new TButton(this);
    btnOk->SetName("btnOk");
    btnOk->SetParent(this);
    btnOk->SetCaption("确定");
    btnOk->SetHint("确定");
    btnOk->SetBounds(80, 96, 75, 25);
    // OK has no modal result of its own; btnOkClick sets mrOk only after its checks pass, so a
    // refused name keeps the dialog open.
    btnOk->OnClick = [this](TObject*) { btnOkClick(); };
    btnCancel = new TButton(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(this);
    btnCancel->SetCaption("取消");
    btnCancel->SetHint("取消");
    // Cancel answers Esc and closes with mrCancel without running any check.
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds(176, 96, 75, 25);
    // KeyPreview lets the form see keys first: Enter on a non-button control is swallowed and
    // moves focus to the next control, while on a button it is left alone so the button is
    // clicked.
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_RETURN || dynamic_cast<TButton*>(ActiveControl())) return;
        key = 0;
        SelectNext(ActiveControl(), true, true);
    };
    ConvertFormOnce();
}

std::string TfrmDocuCondition::Name() const { return edConName->Text(); }

void TfrmDocuCondition::btnOkClick() {
    std::string text;
    // A name that is blank after trimming is refused; focus returns to the edit and no modal
    // result is set.
    if (Trim(Name()).empty()) {
        GetLangText("TfrmDocuCondition", "sProjNameEmpty", text, true, "方案名不可空白!");
        MsgDlg(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        edConName->SetFocus();
        return;
    }
    Variant found;
    // The lookup key is name, user and program; without a broker the user and program parts are
    // empty and the lookup below is skipped.
    const Variant key = Variant::ArrayOf({Name(), brokers_ ? brokers_->UserID : "", brokers_ ? brokers_->ProgramID : ""});
    // When the name already exists, Cancel in the confirmation leaves the dialog open and Replace
    // as it was; OK sets Replace and falls through to close.
    if (brokers_ && brokers_->CheckValue("DOCUS", "01", key, found)) {
        GetLangText("TfrmDocuCondition", "sReplaceProj", text, true, "此方案名已存在！是否将原来的方案替换为此方案?");
        if (MsgDlg(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk) {
            edConName->SetFocus();
            return;
        }
        Replace = true;
    }
    SetModalResult(mrOk);
}

TSchemeNameAnswer AskSchemeName(TComponent* owner, TBrokers* brokers, const std::string& caption) {
    TFormPtr<TfrmDocuCondition> dialog(NewForm<TfrmDocuCondition>(owner, brokers, caption));
    // Any close other than OK answers the default: not accepted, empty name, Replace false.
    if (dialog->ShowModal() != mrOk) return {};
    // The name and flag are copied out here, before TFormPtr frees the dialog at the end of the
    // function.
    return {true, dialog->Name(), dialog->Replace};
}
