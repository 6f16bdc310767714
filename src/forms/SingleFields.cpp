// The single-table window's services on fields and records: the calculator,
// the user-defined field controls, their lookups and derived values, links to
// related programs, the colour filter, the spreadsheet export, the options
// and the attachment clean-up after a delete.
#include <algorithm>

#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/QvnEdit.h"
#include "src/data/SingleCD.h"
#include "src/data/libUDF.h"
#include "src/forms/SingleCF.h"
#include "src/forms/SingleLink.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/lib/SqlLiteral.h"
#include "src/server/MT_Doc.h"

namespace {

// A function-local static, so every window of the process shares one colour filter; all its
// members stay empty until SetColorFilter runs.
TColorFilter& InstalledColorFilter() {
    static TColorFilter filter;
    return filter;
}

// Shared like the colour filter; while it is empty, miOptionsClick returns at once and the options
// menu item does nothing.
TOptionsDialog& OptionsDialog() {
    static TOptionsDialog dialog;
    return dialog;
}

// Element i of a one-dimensional array as text; empty beyond its end.
std::string ItemText(const Variant& values, int i) {
    // The index is counted from the array's low bound, so i 0 is the first element whatever the
    // bounds are; a nested array, Empty or Null element also gives empty text.
    if (!values.IsArray() || values.DimCount() != 1 || i >= values.Count()) return {};
    const Variant& v = values[values.LowBound() + i];
    return v.IsArray() || v.IsEmpty() || v.IsNull() ? std::string() : v.AsString();
}

// The rows of a SimpleSQL answer (each an array), none for anything else.
std::vector<Variant> Rows(const Variant& answer) {
    // A scalar or a multi-dimensional answer gives no rows, so the loops over Rows simply run zero
    // times.
    if (!answer.IsArray() || answer.DimCount() != 1) return {};
    return answer.Elements();
}

// A disabled control counts as read-only; edits and grids answer by their own ReadOnly, and any
// other control counts as writable.
bool ReadOnlyControl(TWinControl* control) {
    if (!control->Enabled()) return true;
    if (auto* edit = dynamic_cast<TCustomEdit*>(control)) return edit->ReadOnly();
    if (auto* grid = dynamic_cast<TwwDBGrid*>(control)) return grid->ReadOnly();
    return false;
}

}  // namespace

// The whole set is replaced: a member left empty in the new filter is empty afterwards, even if
// the old one had it.
void SetColorFilter(TColorFilter filter) { InstalledColorFilter() = std::move(filter); }

const TColorFilter& ColorFilter() { return InstalledColorFilter(); }

void SetOptionsDialog(TOptionsDialog dialog) { OptionsDialog() = std::move(dialog); }

// ---- calculator ----

//   control               text handed over                  result goes to
//   data edit / grid-package edit   field display text       the field (SetFieldValue) unless
//                         (the control's text if that fails) field, control or edit is read-only
//   plain edit            the control's text                 the control's text, when enabled
//   the data grid         the selected field's display text  the field, as for a data edit
// A percent field (edit text ends in "%" and differs from its display text)
// takes 100 times the result. Errors are ignored: the value stays as it was.
void TfrmSingle::RunCalculator(TWinControl* control) {
    // Combo boxes never take a calculated value, and a null control (no active control) ends the
    // command.
    if (!control || dynamic_cast<TCustomComboBox*>(control)) return;
    try {
        TField* field = nullptr;
        std::string text;
        // Grid: the value comes from the selected column's field; with no selected field there is
        // nothing to calculate on.
        if (auto* grid = dynamic_cast<TwwDBGrid*>(control)) {
            field = grid->SelectedField();
            if (!field) return;
            text = field->DisplayText();
        } else if (auto* edit = dynamic_cast<TDBEdit*>(control)) {
            field = edit->Field();
            // DisplayText can throw while the field holds a value it cannot format, so the edit's
            // own text is used instead.
            try {
                text = field ? field->DisplayText() : edit->Text();
            } catch (const std::exception&) {
                text = edit->Text();
            }
        } else if (auto* plain = dynamic_cast<TCustomEdit*>(control)) {
            // A plain edit has no field, so the result later goes back into its text.
            text = plain->Text();
        } else {
            return;
        }
        // A blank answer leaves everything as it was, so a calculation that gives nothing writes
        // nothing.
        std::string result = Brokers()->GetCalcValue(text);
        if (Trim(result).empty()) return;
        if (!field) {
            // Reached by plain edits and by data edits without a field; a disabled control keeps
            // its text.
            if (control->Enabled()) static_cast<TCustomEdit*>(control)->SetText(result);
            return;
        }
        if (field->ReadOnly() || ReadOnlyControl(control)) return;
        const std::string editText = field->Text();
        // Only a percent display is scaled: an answer of "0.15" for a field whose edit text is
        // "12%" is written as 15.
        if (editText != field->DisplayText() && !editText.empty() && editText.back() == '%')
            result = Variant(Variant(result).AsDouble() * 100).AsString();
        TDataSet* dataSet = field->DataSet();
        // A browsing dataset is put into edit first so the field can take the value; a dataset
        // already in edit or insert is left in that state.
        if (dataSet && dataSet->State() == TDataSetState::dsBrowse) dataSet->Edit();
        SetFieldValue(field, result, false);
    } catch (const std::exception&) {
        // The calculator is a convenience: a failed calculation changes nothing.
    }
}

// Runs on whatever control holds the focus; the button itself never takes it, so the user's field
// is the one calculated.
void TfrmSingle::btnCalcClick(TObject*) { RunCalculator(ActiveControl()); }

// ---- user-defined fields ----

void TfrmSingle::SetUpUDFControls() {
    TdmSingle* dm = SingleData();
    if (!dm) return;
    TClientDataSet* main = dm->cdsMain;
    Variant definitions;
    bool definitionsRead = false;
    int bound = 0;
    // Code pages 950 and 936 take the label from column 1 of the definitions, all others from
    // column 2.
    const bool chinese = UICodePage() == "950" || UICodePage() == "936";
    // An edit and a cdsMain field must both exist for a name, else that number is skipped entirely
    // and its combo stays unbound.
    for (int n = 1; n <= 100; ++n) {
        const std::string name = "UDF" + FormatIntZero(2, n);
        auto* edit = dynamic_cast<TQvBtnDBEdit*>(FindComponent("ed" + name));
        TField* field = main->FindField(name);
        if (!edit || !field) continue;
        edit->SetDataSource(dm->dsMain);
        edit->SetDataField(name);
        edit->SetVisible(true);
        // The field is marked invisible while its edit on tbsUDF shows it.
        field->SetVisible(false);
        auto* combo = dynamic_cast<TQvDBComboBox*>(FindComponent("cbo" + name));
        if (combo) {
            combo->SetDataSource(dm->dsMain);
            combo->SetDataField(name);
            // The combo is bound to the same field but moved out of sight at left -1000.
            combo->SetLeft(-1000);
        }
        // The definitions are read at most once, and only when the first pair is bound: a table
        // without user-defined pairs costs no server call.
        if (!definitionsRead) {
            definitionsRead = true;
            Brokers()->QueryData("ADMMD", "03", Variant::ArrayOf({Variant(dm->MainTable)}), definitions);
        }
        // The count of bound pairs numbers the fallback labels: if UDF07 is the third pair bound
        // and has no definition row, its label uses the number 3, not 7.
        ++bound;
        std::string label;
        // Each definition row holds the field name in column 0; the first row whose name matches
        // gives the label.
        for (const Variant& row : Rows(definitions))
            if (ItemText(row, 0) == name) {
                label = ItemText(row, chinese ? 1 : 2);
                break;
            }
        if (label.empty()) {
            std::string format;
            GetLangText("TfrmSingle", "sUdfFieldDisplay", format, true, "自定义项%d");
            label = FormatMessage(format, {Variant(bound)});
        }
        field->SetDisplayLabel(label);
        edit->SetCaption(label);
        if (combo) combo->SetCaption(label);
    }

    // Derived values: each source field recomputes the rules that read it.
    udfRules_ = LoadUDFRules(*Brokers(), Brokers()->ProgramID, "Z01", "Y",
                             [this](const std::string& column) { return FieldOfColumn(column); });
    // Several rules may read one field; the list makes sure each field's OnChange is wrapped only
    // once, so one change recomputes once.
    std::vector<TField*> hooked;
    for (int r = 0; r < udfRules_->Count(); ++r) {
        const TUDFRelatedFields& sources = udfRules_->Items(r)->RelatedFields();
        for (int s = 0; s < sources.Count(); ++s) {
            TField* field = sources.Items(s)->Field();
            if (!field || std::find(hooked.begin(), hooked.end(), field) != hooked.end()) continue;
            hooked.push_back(field);
            // The handler already on the field runs first, then the recomputation, so earlier
            // change logic is kept.
            field->OnChange = [this, previous = field->OnChange](TField* sender) {
                if (previous) previous(sender);
                UDFSourceChanged(sender);
            };
        }
    }
}

// The table part is compared, ignoring case, with the server's M11_TABLE value; for "T.ABCD" the
// dot is at 1 and the field looked up is "ABC".
TField* TfrmSingle::FieldOfColumn(const std::string& column) {
    const TdmBase* dm = BaseData();
    const size_t dot = column.find('.');
    // Nothing after the dot (or no dot, or no data module) gives no field.
    if (!dm || dot == std::string::npos || column.size() < dot + 2) return nullptr;
    if (!SameText(column.substr(0, dot), Brokers()->ServerData.Values("M11_TABLE"))) return nullptr;
    return dm->cdsMain->FindField(column.substr(dot + 1, column.size() - dot - 2));
}

// The sources go to the server in the rule's order: a source bound to a cdsMain field sends that
// field's text, any other sends its preset value.
void TfrmSingle::RecomputeUDF(const TUDFField& rule, const Variant& presetValues, std::string& value) {
    std::vector<Variant> sources;
    const TUDFRelatedFields& related = rule.RelatedFields();
    for (int s = 0; s < related.Count(); ++s) {
        const TUDFRelatedField* source = related.Items(s);
        if (source->Field()) {
            sources.emplace_back(source->Field()->Text());
            continue;
        }
        std::string preset;
        // The presets are a two-row array, names in row 0 and values in row 1; the loop does not
        // stop, so the last matching name wins, and no match sends an empty value.
        if (presetValues.IsArray() && presetValues.DimCount() == 2)
            for (int i = presetValues.LowBound(2); i <= presetValues.HighBound(2); ++i)
                if (SameText(presetValues.At(0, i).AsString(), source->SourceName())) preset = presetValues.At(1, i).AsString();
        sources.emplace_back(preset);
    }
    // The server evaluates the rule's expression over the sources; the first element of the first
    // answer row is the value, empty when the answer has no rows.
    const Variant answer = Brokers()->CallCounter(
        "QueryUDFData", Variant::ArrayOf({Variant(rule.ExpressionKey()), Variant(""),
                                          Variant(Brokers()->DatabaseName), Variant("N"),
                                          Variant::ArrayOf(std::move(sources))}));
    const std::vector<Variant> rows = Rows(answer);
    value = rows.empty() ? std::string() : ItemText(rows.front(), 0);
}

// Every rule that reads the changed field is recomputed; a rule whose target field is missing is
// still evaluated, but its value is dropped.
void TfrmSingle::UDFSourceChanged(TField* field) {
    const TdmBase* dm = BaseData();
    if (!dm || !udfRules_ || !field) return;
    bool told = false;
    for (int r = 0; r < udfRules_->Count(); ++r) {
        const TUDFField& rule = *udfRules_->Items(r);
        if (!rule.RelatedFields().FindField(field)) continue;
        TField* target = dm->cdsMain->FindField(rule.TargetFieldName());
        try {
            std::string value;
            RecomputeUDF(rule, SingleData()->PresetValues, value);
            if (!target) continue;
            SetFieldValue(target, value, false);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // Within one change only the first failure is shown (E/000032 naming the target's
            // label, or its field name when the field is missing); later failing rules keep their
            // values silently.
            if (told) continue;
            told = true;
            std::string format;
            GetLangText("TfrmSingle", "sUDFError", format, true, "自定义栏位(%s)赋值错误，可能是类型不匹配！！");
            Brokers()->ShowMessageByCode(
                "E", "000032",
                {Variant(FormatMessage(format, {Variant(target ? target->DisplayLabel() : rule.TargetFieldName())}))});
        }
    }
}

// Hints follow each edit's saved DataSource setting: "00", empty or "Custom" means the phrase
// lookup; any other source gets a hint built from the edit's caption.
void TfrmSingle::SetUDFHints() {
    const TdmBase* dm = BaseData();
    if (!dm) return;
    for (int i = 0; i < dm->cdsMain->FieldCount(); ++i) {
        const std::string name = dm->cdsMain->Fields(i)->FieldName();
        // A case-insensitive prefix test: every cdsMain field whose name starts with "UDF" is
        // considered.
        if (UpperCase(name).rfind("UDF", 0) != 0) continue;
        auto* edit = dynamic_cast<TQvBtnDBEdit*>(FindComponent("ed" + name));
        if (!edit) continue;
        std::string source = UserSettings().GetComponentSetting(edit->Name(), "DataSource");
        if (source == "00") source.clear();
        std::string hint;
        if (!source.empty() && source != "Custom") {
            std::string format;
            GetLangText("TfrmSingle", "sQuery", format, true, "%s查询");
            hint = FormatMessage(format, {Variant(edit->Caption())});
        } else {
            GetLangText("TfrmSingle", "sHINT_PHRASE", hint, true, "常用语查询");
        }
        edit->SetButtonHint(hint);
        edit->SetHint("[F2]" + hint);
    }
}

// The base handler runs first; when it consumed the key by setting it to 0, the user-defined
// lookup does not run as well.
void TfrmSingle::LookupF2(uint16_t& key, TWinControl* control) {
    TfrmBase::LookupF2(key, control);
    // Only controls whose name starts with "EDUDF", in any case, get the user-defined lookup.
    if (key == 0 || !control || UpperCase(control->Name()).rfind("EDUDF", 0) != 0) return;
    LookupUDF(control);
}

// Returns false only when the control is not a data edit bound to a field; every other path,
// including a cancelled or failed look-up, returns true.
bool TfrmSingle::LookupUDF(TWinControl* control) {
    auto* edit = dynamic_cast<TDBEdit*>(control);
    TField* field = edit ? edit->Field() : nullptr;
    if (!field) return false;
    TMT_Doc& settings = UserSettings();
    auto setting = [&](const char* name) { return settings.GetComponentSetting(control->Name(), name); };
    std::string source = setting("DataSource");
    if (source == "00") source.clear();
    // Without a configured source ("00" counts as none) or with "Custom", F2 opens the phrase
    // lookup for the field.
    if (source.empty() || source == "Custom") {
        LookupPhrase(field);
        return true;
    }
    const std::string fileId = setting("RefFileID");
    // RefFileID splits at its first dash: "AB-CD" asks for "AB" and "CD", a value without a dash
    // for the whole text and an empty second part.
    const size_t dash = fileId.find('-');
    Variant link;
    if (!Brokers()->CheckValue("F2LINK", "01",
                               Variant::ArrayOf({Variant("1"), Variant(fileId.substr(0, dash)),
                                                 Variant(dash == std::string::npos ? std::string()
                                                                                   : fileId.substr(dash + 1))}),
                               link))
        return true;
    // Ten parameters, each empty unless RefCondID names a field of the edit's dataset in that
    // place; names beyond the tenth are ignored.
    std::vector<Variant> parameters(10, Variant(std::string()));
    const std::vector<std::string> conditions = SplitString(setting("RefCondID"), ',');
    for (size_t i = 0; i < conditions.size() && i < parameters.size(); ++i)
        if (const TField* condition = field->DataSet()->FindField(Trim(conditions[i])))
            parameters[i] = Variant(condition->Text());
    const Variant answer =
        Brokers()->OpenPikvalo(ItemText(link, 0), ItemText(link, 1), Variant::ArrayOf(std::move(parameters)),
                               field->Text(), false, false, 0, setting("F2Field"), setting("F2FieldID"),
                               setting("RefFieldID"));
    const std::vector<Variant> rows = Rows(answer);
    // The first answer row is written back joined with commas, so a row of "A" and "B" sets "A,B";
    // no row leaves the field unchanged.
    if (rows.empty() || !rows.front().IsArray()) return true;
    std::string joined;
    for (int i = 0; i < rows.front().Count(); ++i) joined += (i ? "," : "") + ItemText(rows.front(), i);
    TDataSet* dataSet = field->DataSet();
    if (dataSet->State() == TDataSetState::dsBrowse) dataSet->Edit();
    SetFieldValue(field, joined, false);
    return true;
}

// ---- related-program links ----

void TfrmSingle::LoadLinkFields() {
    // Resets the list and disarms any link, so a failed or empty read leaves no links.
    LinkFields.clear();
    LinkArmed = false;
    const Variant answer = Brokers()->CallCounter(
        "SimpleSQL", Variant::ArrayOf({Variant("SELECT MR004,MR005 FROM ADMMR WHERE MR001= " +
                                               QuotedStr(Brokers()->ProgramID)),
                                       Variant("MR004,MR005"), Variant(Brokers()->DatabaseName), Variant("N")}));
    std::vector<std::string> names;
    // Both MR004 and MR005 of every row name link fields; blank names are dropped and duplicates
    // (compared case-sensitively) kept once in first-seen order, so rows (A,B) and (B,C) give A,
    // B, C.
    for (const Variant& row : Rows(answer))
        for (int i = 0; i < 2; ++i) {
            const std::string name = ItemText(row, i);
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    for (size_t i = 0; i < names.size(); ++i) LinkFields += (i ? "\x03" : "") + names[i];
}

bool TfrmSingle::IsLinkField(const TField* field) {
    if (!field || LinkFields.empty()) return false;
    // Cells ask this while the grid paints: the list is split once per change.
    if (linkNamesOf_ != LinkFields) {
        linkNames_ = SplitString(LinkFields, '\x03');
        linkNamesOf_ = LinkFields;
    }
    for (const std::string& name : linkNames_)
        if (SameText(name, field->FieldName())) return true;
    return false;
}

void TfrmSingle::gdHeadMouseMove(TObject*, TShiftState shift, int x, int y) {
    // Link hints and colour messages are shown only while the window is not editing.
    if (EditState() != 0) return;
    linkHintShown_ = false;
    const TdmBase* dm = BaseData();
    int col = 0, row = 0;
    if (dm && dm->cdsMain->Active() && !LinkFields.empty() && gdHead->MouseToCell(x, y, col, row) &&
        row >= gdHead->FixedRows() && col >= gdHead->IndicatorOffset()) {
        const TField* field = gdHead->Fields(col - gdHead->IndicatorOffset());
        // The record under the mouse is found from the current one: with current position 20,
        // active row 3, mouse row 5 and one fixed row, it is 20 - 3 + 5 - 1 = 21.
        const int first = dm->cdsMain->CurrentPosition() - gdHead->ActiveRow();
        const int position = first + row - gdHead->FixedRows();
        // A link cell with blank text shows no hint and cannot be followed.
        linkHintShown_ = field && IsLinkField(field) && !Trim(gdHead->CellText(position, field)).empty();
    }
    if (linkHintShown_) {
        std::string hint;
        GetLangText("TfrmSingle", "sGridHint", hint, true, "按住CTRL并单击鼠标以跟踪链接");
        gdHead->SetHint(hint);
        gdHead->SetShowHint(true);
        // Holding Ctrl while moving over a link cell arms the link and shows the hand cursor;
        // moving without Ctrl disarms it again.
        LinkArmed = shift.Contains(TShiftStateItem::ssCtrl);
        gdHead->SetCursor(LinkArmed ? crHandPoint : crDefault);
        return;
    }
    // Off a link cell the link hint goes and the link is disarmed; the colour rule's message may
    // then become the hint.
    gdHead->SetHint("");
    gdHead->SetShowHint(false);
    gdHead->SetCursor(crDefault);
    LinkArmed = false;
    // The rule's message is program text, shown as the condition menu shows it.
    if (ColorManage && ColorFilter().RowMessage) gdHead->SetHint(ProgramTextToUI(ColorFilter().RowMessage(*this, x, y)));
}

void TfrmSingle::gdHeadKeyUp(TObject*, uint16_t&, TShiftState) {
    // Releasing any key, Ctrl included, disarms the link so a later plain click does not follow
    // it.
    LinkArmed = false;
    gdHead->SetCursor(crDefault);
}

void TfrmSingle::gdHeadMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    // Only a left press on an armed link follows it; disarming first makes one click follow the
    // link once.
    if (button != TMouseButton::mbLeft || !LinkArmed) return;
    LinkArmed = false;
    // The grid tells of the press before it moves its current column there:
    // the link is the one of the cell clicked.
    int col = 0, row = 0;
    if (gdHead->MouseToCell(x, y, col, row) && col >= gdHead->IndicatorOffset())
        if (TField* field = gdHead->Fields(col - gdHead->IndicatorOffset())) gdHead->SetSelectedField(field);
    if (const TdmBase* dm = BaseData()) FollowLink(gdHead, dm->cdsMain);
}

// The link rows come as MR002 .. MR011 (field list below): 1 MR003 the field
// that chooses among several rows, 2 MR004 and 3 MR005 the record's fields,
// 4 MR006 the program, 5 MR007 and 6 MR008 its columns, 7 MR009 the
// separator, 8 MR010 the value MR003 must hold.
void TfrmSingle::FollowLink(TwwDBGrid* grid, TDataSet* dataSet) {
    // Nothing happens without a selected field or when its text is blank.
    if (!grid || !dataSet || !grid->SelectedField()) return;
    const THourGlass hourGlass;
    const std::string name = grid->SelectedField()->FieldName();
    if (Trim(grid->SelectedField()->Text()).empty()) return;
    // The rows come ordered by MR011, so the first row is the one with the lowest MR011.
    const Variant answer = Brokers()->CallCounter(
        "SimpleSQL",
        Variant::ArrayOf({Variant("SELECT * FROM ADMMR AS ADMMR  WHERE MR001=" + QuotedStr(Brokers()->ProgramID) +
                                  " and (MR004=" + QuotedStr(name) + " or MR005=" + QuotedStr(name) +
                                  ")  order by MR011"),
                          Variant("MR002,MR003,MR004,MR005,MR006,MR007,MR008,MR009,MR010,MR011"),
                          Variant(Brokers()->DatabaseName), Variant("N")}));
    const std::vector<Variant> rows = Rows(answer);
    if (rows.empty()) return;
    auto text = [dataSet](const std::string& fieldName) {
        const TField* field = dataSet->FindField(fieldName);
        return field ? field->Text() : std::string();
    };
    // Without a chooser in the first row, that row is used; the chooser is read from the first row
    // only.
    const Variant* chosen = &rows.front();
    const std::string chooser = ItemText(rows.front(), 1);
    // With a chooser, the record's trimmed value of that field must equal a row's trimmed MR010;
    // rows with an empty MR010 never match, and no match follows nothing.
    if (!chooser.empty()) {
        const std::string value = Trim(text(chooser));
        chosen = nullptr;
        for (const Variant& row : rows) {
            const std::string wanted = Trim(ItemText(row, 8));
            if (!wanted.empty() && wanted == value) {
                chosen = &row;
                break;
            }
        }
        if (!chosen) return;
    }
    const TLinkRow link{ItemText(*chosen, 2), ItemText(*chosen, 3), ItemText(*chosen, 5), ItemText(*chosen, 6),
                        ItemText(*chosen, 7)};
    // The condition is built from the record's text of the two fields the row names; an empty
    // condition starts no program.
    const std::string condition = LinkCondition(link, text(link.A), text(link.B), SqlType);
    if (condition.empty()) return;
    // Column 4 (MR006) names the program started with the condition.
    RunProgram(ItemText(*chosen, 4), condition);
}

// ---- colour filter ----

void TfrmSingle::RunColorFilter() {
    // Without an installed Filter the colour filter does nothing.
    if (ColorFilter().Filter) ColorFilter().Filter(*this);
}

void TfrmSingle::ColorMenuClick(TMenuItem* item) {
    // Filtering runs after the menu click even when no Select is installed.
    if (ColorFilter().Select) ColorFilter().Select(*this, item);
    RunColorFilter();
}

void TfrmSingle::btnColorQueryClick(TObject*) {
    // Without an installed Run the button does nothing.
    if (!ColorFilter().Run) return;
    switch (ColorFilter().Run(*this)) {
    case TColorDialogEnd::Accepted: RunColorFilter(); break;
    case TColorDialogEnd::SwitchedOff: ResetColorManage(); break;
    case TColorDialogEnd::Cancelled: break;
    }
}

// Errors in the reset are swallowed: the button is hidden and colour management is off whatever
// happens.
void TfrmSingle::ResetColorManage() {
    if (ColorFilter().Reset) {
        try {
            ColorFilter().Reset(*this);
        } catch (const std::exception&) {
            // Colours only: the window works on without them.
        }
    }
    btnColorQuery->SetVisible(false);
    ColorManage = false;
    // The tool buttons are arranged again so the hidden button leaves no gap.
    ArrangeToolButtons(ToolBar1);
}

// ---- spreadsheet export and options ----

void TfrmSingle::miTable2ExcelClick(TObject*) {
    // Both exports work on cdsMain only; the first goes to a spreadsheet, the second to an XLS
    // file.
    if (TdmSingle* dm = SingleData()) dm->ExportToExcel(dm->cdsMain, Owner(), true);
}

void TfrmSingle::miTable2Excel2Click(TObject*) {
    if (TdmSingle* dm = SingleData()) dm->ExportToXLSFile(dm->cdsMain, Owner(), true);
}

void TfrmSingle::miOptionsClick(TObject*) {
    // The dialog starts from the window's current values; cancelling it changes nothing.
    if (!OptionsDialog()) return;
    const bool colorBefore = ColorManage;
    TUserOptions options;
    options.KeepOnAdd = KeepOnAdd;
    options.FocusPageOne = FocusPageOne;
    options.ColorManage = ColorManage;
    TdmBase* dm = BaseData();
    // The number formats are offered and taken back only when a data module exists.
    if (dm)
        options.Numbers = {dm->QuantityFieldAutoZero, dm->QuantityFieldThousand, dm->MoneyFieldAutoZero,
                           dm->MoneyFieldThousand};
    if (!OptionsDialog()(*this, options)) return;
    KeepOnAdd = options.KeepOnAdd;
    FocusPageOne = options.FocusPageOne;
    // Only switching colour management off takes effect here; switching it on in the dialog does
    // not turn it on in this window.
    if (colorBefore && !options.ColorManage) ResetColorManage();
    if (!dm) return;
    dm->MoneyFieldAutoZero = options.Numbers.MoneyFieldAutoZero;
    dm->MoneyFieldThousand = options.Numbers.MoneyFieldThousand;
    dm->QuantityFieldAutoZero = options.Numbers.QuantityFieldAutoZero;
    dm->QuantityFieldThousand = options.Numbers.QuantityFieldThousand;
    // Detached and attached again, every control redraws with the new formats.
    for (int i = 0; i < dm->ComponentCount(); ++i)
        if (auto* source = dynamic_cast<TDataSource*>(dm->Components(i))) {
            TDataSet* dataSet = source->DataSet();
            // Rebinding each data source makes its controls redraw with the new number formats.
            source->SetDataSet(nullptr);
            source->SetDataSet(dataSet);
        }
}

// ---- attachment clean-up ----

bool TfrmSingle::DeleteRecord(bool ask) {
    const TdmBase* dm = BaseData();
    std::string keys;
    // The keys are read before the delete, while the deleted record is still current; they are
    // joined with "||" in KeyFields order, so "A" and "B" give "A||B", and a missing key field
    // adds an empty part.
    if (dm && dm->cdsMain->Active() && !dm->cdsMain->IsEmpty())
        for (const std::string& name : SplitString(dm->KeyFields(), ',')) {
            const TField* field = dm->cdsMain->FindField(Trim(name));
            keys += (keys.empty() ? "" : "||") + (field ? field->Text() : std::string());
        }
    const bool deleted = TfrmBase::DeleteRecord(ask);
    // A refused or cancelled delete leaves the attachments alone.
    if (!deleted) return false;
    try {
        Brokers()->CallCounter(
            "TransactionSQL",
            Variant::ArrayOf({Variant::ArrayOf({Variant(" DELETE FROM ATTACH  WHERE Parent = " +
                                                        QuotedStr(Brokers()->ProgramID) + " " +
                                                        "       AND CompanyID = " + QuotedStr(Brokers()->CompanyID) +
                                                        " " + "       AND KeyValues = " + QuotedStr(keys) + " ")}),
                              Variant("")}));
    } catch (const std::exception& e) {
        // The record is gone; a leftover attachment entry harms nothing.
        WriteAlertLog("SingleCF-Attach", e.what(), "D");
    }
    // The rights are recomputed for whichever record is current after the delete.
    if (dm) UpdateRecordRights(dm->cdsMain);
    return true;
}
