/*
 * A group box for entering a query condition, shown either as a range (two masked edits with their
 * labels and optional open buttons on pnlRange) or as a list of chosen values (a list view with
 * open, delete and clear buttons on pnlList). The sp_UserChoice style adds a check box that
 * switches between the two at run time. StaticClass registers the published properties and events
 * for streaming, and OnChange hooks on the word, hint and caption lists re-run layout or re-apply
 * them. Events of the child controls are forwarded to the panel's own handlers, except while
 * loading. On exit, the range ends are trimmed and swapped into order according to ValueType.
 */
#include "src/query/SelectPnl.h"

#include <algorithm>
#include <charconv>

#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListView.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/F2Button.h"
#include "src/controls/GSpdBtn.h"
#include "src/lib/LibStrs.h"

namespace {

using TSelectStyle = TSelectPanel::TSelectStyle;
using TValueType = TSelectPanel::TValueType;
using TDateType = TSelectPanel::TDateType;
using TCheckDuplicate = TSelectPanel::TCheckDuplicate;

// Each of these four functions builds its enumeration's type info once, on the first call (a
// function-local static), for the TypedProperty registrations in StaticClass.
const TTypeInfo& SelectStyleType() {
    static const TTypeInfo type("TSelectStyle", TTypeKind::tkEnumeration, {"sp_Range", "sp_Discrete", "sp_UserChoice"});
    return type;
}
const TTypeInfo& ValueTypeType() {
    static const TTypeInfo type("TValueType", TTypeKind::tkEnumeration,
                                {"vt_String", "vt_Number", "vt_Date", "vt_Time", "vt_Float", "vt_OtherMask"});
    return type;
}
const TTypeInfo& DateTypeType() {
    static const TTypeInfo type("TDateType", TTypeKind::tkEnumeration,
                                {"dt_NoneCare", "dt_YYYYMMDD", "dt_MMDDYYYY", "dt_DDMMYYYY", "dt_YYMMDD", "dt_YYYMMDD"});
    return type;
}
const TTypeInfo& CheckDuplicateType() {
    static const TTypeInfo type("TCheckDuplicate", TTypeKind::tkEnumeration,
                                {"cd_None", "cd_CheckCase", "cd_CaseInsensitive"});
    return type;
}

constexpr int kButtonSide = 23;   // the small buttons
constexpr int kGap = 2;
// Height given to both edits; labels and buttons are centred vertically on a row of this height.
constexpr int kEditHeight = 21;
constexpr int kDeleteGlyph = 47;
constexpr int kClearGlyph = 4;

// Default hints, in the order of the nine controls ApplyHints assigns them to: check box, begin
// edit, begin button, final edit, final button, list view, open, delete, clear.
const char* const kChildHints[] = {"用户自定输入方式",     "区间选择-起始信息", "区间选择-起始信息开窗",
                                   "区间选择-截止信息",    "区间选择-截止信息开窗", "多选-己选择的信息",
                                   "多选-信息开窗",        "多选-删除一笔信息",   "多选-删除己选信息"};

// Returns "" when the list is shorter than index, so a one-line word list still gives a caption;
// callers pass 0 or 1.
std::string Line(const TStrings& lines, int index) { return index < lines.Count() ? lines.Strings(index) : ""; }

// Counts non-overlapping occurrences, e.g. CountOf("2024/05", "/") is 1; an empty part gives 0
// rather than letting find loop at the same spot.
size_t CountOf(const std::string& text, const std::string& part) {
    if (part.empty()) return 0;
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A whole number or 0 when the text is none.
int IntOrZero(std::string_view text) { return static_cast<int>(StrToIntDef(text, 0)); }

// A floating-point number as typed ("1.5", "-2", " 3.25 "), 0 when unreadable.
double FloatOrZero(const std::string& text) {
    const std::string t = Trim(text);
    double value = 0;
    // from_chars neither skips blanks nor accepts a leading '+', hence the Trim; "+1", "1.5x" and
    // out-of-range values all give 0, because end must reach the text's end with no error.
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    return error == std::errc() && end == t.data() + t.size() ? value : 0;
}

// Both panels fill the group box; ShowPanels keeps just one of them visible.
TPanel* NewPanel(TSelectPanel* owner, const char* name) {
    auto* panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetParent(owner);
    panel->SetBevelOuter(TPanelBevel::bvNone);
    panel->SetCaption("");
    panel->SetAlign(TAlign::alClient);
    return panel;
}

// The bounds are placeholders of the button's size; Arrange gives the real position.
TGSpeedButton* NewButton(TSelectPanel* owner, TWinControl* parent, const char* name, int glyph) {
    auto* button = new TGSpeedButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(0, 0, kButtonSide, kButtonSide);
    button->SetGlyphIndex(glyph);
    return button;
}

TMaskEdit* NewEdit(TSelectPanel* owner, TWinControl* parent, const char* name) {
    auto* edit = new TMaskEdit(owner);
    edit->SetName(name);
    edit->SetParent(parent);
    edit->SetTabStop(true);
    return edit;
}

TLabel* NewLabel(TSelectPanel* owner, TWinControl* parent, const char* name) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    return label;
}

// The text width of a caption in the control's font, as painting measures it.
int TextWidthOf(const TControl& control, const std::string& text) {
    // Measures on a fresh canvas carrying a copy of the control's font, so the result follows font
    // changes; ParentFontChanged re-runs Arrange to use it.
    TCanvas canvas;
    canvas.Font()->Assign(control.Font());
    return canvas.TextWidth(text);
}

int TextHeightOf(const TControl& control, const std::string& text) {
    TCanvas canvas;
    canvas.Font()->Assign(control.Font());
    return canvas.TextHeight(text);
}

}  // namespace

// ---- reading a date ----

int ReadRangeDate(const std::string& text, TDateType type, const std::string& sign, const std::string& emptyMaskText) {
    // Returns the date as yyyymmdd, or 0 for empty text, the empty-mask text, no sign or an
    // unreadable date. A single sign means year and month only, and day 01 is added: dt_YYYYMMDD
    // "2024/5" becomes "2024/5/01", dt_MMDDYYYY "05/2024" becomes "05/01/2024", dt_DDMMYYYY
    // "05/2024" becomes "01/05/2024".
    if (text.empty() || text == emptyMaskText || sign.empty()) return 0;
    std::string date = text;
    if (CountOf(date, sign) == 1) {
        // The missing day is the first of the month.
        switch (type) {
            case TDateType::dt_MMDDYYYY: date = date.substr(0, 2) + sign + "01" + date.substr(std::min<size_t>(2, date.size())); break;
            case TDateType::dt_DDMMYYYY: date = "01" + sign + date; break;
            default: date += sign + "01"; break;
        }
    }
    // After the day is filled in, anything other than exactly three parts is rejected.
    if (CountOf(date, sign) != 2) return 0;
    const size_t first = date.find(sign), second = date.find(sign, first + sign.size());
    const std::string parts[] = {date.substr(0, first), date.substr(first + sign.size(), second - first - sign.size()),
                                 date.substr(second + sign.size())};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        // An unreadable part gives -1 and is rejected, as is anything above 99999.
        const int64_t v = StrToIntDef(parts[i], -1);
        if (v < 0 || v > 99999) return 0;
        values[i] = static_cast<int>(v);
    }
    int year = 0, month = 0, day = 0;
    switch (type) {
        case TDateType::dt_YYYYMMDD: year = values[0], month = values[1], day = values[2]; break;
        case TDateType::dt_MMDDYYYY: month = values[0], day = values[1], year = values[2]; break;
        case TDateType::dt_DDMMYYYY: day = values[0], month = values[1], year = values[2]; break;
        case TDateType::dt_YYMMDD:
        // The year part is offset by 1911: "103/2/5" gives 2014, 2, 5 and so 20140205. dt_NoneCare
        // falls to the default and gives 0.
        case TDateType::dt_YYYMMDD: year = values[0] + 1911, month = values[1], day = values[2]; break;
        default: return 0;
    }
    // Packing as yyyymmdd makes the integer order the date order, which ShouldSwap compares; an
    // invalid date gives 0 and so sorts before every valid one.
    return IsValidDate(year, month, day) ? year * 10000 + month * 100 + day : 0;
}

// ---- the panel ----

const TClassInfo& TSelectPanel::StaticClass() {
    // Built once; the factory lambda lets the class registry create a panel for an owner, and each
    // property pairs the getter and setter that streaming calls.
    static const TClassInfo info = [] {
        using P = TSelectPanel;
        TClassInfo c("TSelectPanel", &TGroupBox::StaticClass(), [](TComponent* o) { return new TSelectPanel(o); });
        c.Add(TypedProperty("Style", SelectStyleType(), &P::Style, &P::SetStyle));
        c.Add(Property("UserChoice", &P::UserChoice, &P::SetUserChoice));
        c.Add(Property("HintWord", &P::HintWord, &P::SetHintWord));
        c.Add(ObjectProperty("BeginWords", &P::BeginWords, &P::SetBeginWords));
        c.Add(ObjectProperty("FinalWords", &P::FinalWords, &P::SetFinalWords));
        c.Add(ObjectProperty("ChildHints", &P::ChildHints, &P::SetChildHints));
        c.Add(TypedProperty("ValueType", ValueTypeType(), &P::ValueType, &P::SetValueType));
        c.Add(TypedProperty("DateType", DateTypeType(), &P::DateType, &P::SetDateType));
        c.Add(Property("DateSign", &P::DateSign, &P::SetDateSign));
        c.Add(Property("AutoChangeDateSite", &P::AutoChangeDateSite, &P::SetAutoChangeDateSite));
        c.Add(Property("UseDiscard", &P::UseDiscard, &P::SetUseDiscard));
        c.Add(Property("Discard", &P::Discard, &P::SetDiscard));
        c.Add(Property("EditMask", &P::EditMask, &P::SetEditMask));
        c.Add(Property("CanOpenWin", &P::CanOpenWin, &P::SetCanOpenWin));
        c.Add(Property("GlyphIndex", &P::GlyphIndex, &P::SetGlyphIndex));
        c.Add(Property("UseVertical", &P::UseVertical, &P::SetUseVertical));
        c.Add(Property("OtherWidth", &P::OtherWidth, &P::SetOtherWidth));
        c.Add(Property("OtherHeight", &P::OtherHeight, &P::SetOtherHeight));
        c.Add(TypedProperty("CheckDuplicate", CheckDuplicateType(), &P::CheckDuplicate, &P::SetCheckDuplicate));
        c.Add(Property("SortListBox", &P::SortListBox, &P::SetSortListBox));
        // Registered without a setter: the list view's own column collection is edited in place.
        c.Add(ObjectProperty("Columns", &P::Columns));
        c.Add(ObjectProperty("ColumnCaptions", &P::ColumnCaptions, &P::SetColumnCaptions));
        c.Add(Property("ShowColumnHeader", &P::ShowColumnHeader, &P::SetShowColumnHeader));
        c.Add(Property("ColumnsAutoSize", &P::ColumnsAutoSize, &P::SetColumnsAutoSize));
        c.Add(Property("HideSelection", &P::HideSelection, &P::SetHideSelection));
        c.Add(EventProperty("OnOpenWinClick", &P::OnOpenWinClick));
        c.Add(EventProperty("OnClearClick", &P::OnClearClick));
        c.Add(EventProperty("OnDeleteClick", &P::OnDeleteClick));
        c.Add(EventProperty("OnTypeClick", &P::OnTypeClick));
        c.Add(EventProperty("OnStyleChanging", &P::OnStyleChanging));
        c.Add(EventProperty("OnStyleChange", &P::OnStyleChange));
        c.Add(EventProperty("OnItemSelect", &P::OnItemSelect));
        c.Add(EventProperty("OnItemChange", &P::OnItemChange));
        c.Add(EventProperty("OnItemChanging", &P::OnItemChanging));
        return c;
    }();
    return info;
}

// The children are built in the initializer list, and each NewLabel, NewEdit and NewButton call
// needs its parent panel already made. C++ initializes members in declaration order, so that order
// must keep the panels first. Every child is owned by the panel.
TSelectPanel::TSelectPanel(TComponent* owner)
    : TGroupBox(owner),
      chkStyle_(new TBitCheckBox(this)),
      pnlRange_(NewPanel(this, "pnlRange")),
      lblBegin_(NewLabel(this, pnlRange_, "lblBegin")),
      edBegin_(NewEdit(this, pnlRange_, "edBegin")),
      btnBegin_(NewButton(this, pnlRange_, "btnBegin", 8)),
      lblFinal_(NewLabel(this, pnlRange_, "lblFinal")),
      edFinal_(NewEdit(this, pnlRange_, "edFinal")),
      btnFinal_(NewButton(this, pnlRange_, "btnFinal", 8)),
      pnlList_(NewPanel(this, "pnlList")),
      lvList_(new TListView(this)),
      btnOpen_(NewButton(this, pnlList_, "btnOpen", 8)),
      btnDelete_(NewButton(this, pnlList_, "btnDelete", kDeleteGlyph)),
      btnClear_(NewButton(this, pnlList_, "btnClear", kClearGlyph)),
      hintWord_("区间选择"),
      beginWords_(std::make_unique<TStringList>()),
      finalWords_(std::make_unique<TStringList>()),
      childHints_(std::make_unique<TStringList>()),
      columnCaptions_(std::make_unique<TStringList>()) {
    // Keeps the position and sets the default size of 353 by 45.
    SetBounds(Left(), Top(), 353, 45);
    SetCaption("");
    chkStyle_->SetName("chkStyle");
    chkStyle_->SetParent(this);
    chkStyle_->SetCaption(hintWord_);
    chkStyle_->SetChecked(userChoice_);
    chkStyle_->SetTabStop(true);
    lvList_->SetName("lvList");
    lvList_->SetParent(pnlList_);
    lvList_->SetViewStyle(TViewStyle::vsReport);
    lvList_->SetShowColumnHeaders(false);
    lvList_->SetReadOnly(true);
    lvList_->SetRowSelect(true);

    beginWords_->SetText("起\n起");
    finalWords_->SetText("止\n止");
    for (const char* hint : kChildHints) childHints_->Add(hint);
    columnCaptions_->Add("Data");
    // Creates the single default "Data" column and hands out the default hints before the OnChange
    // hooks below exist.
    ApplyColumnCaptions();
    ApplyHints();
    // From here on, edits made to these lists through the properties re-run layout, hints or
    // column captions.
    beginWords_->OnChange = [this](TObject*) { Arrange(); };
    finalWords_->OnChange = [this](TObject*) { Arrange(); };
    childHints_->OnChange = [this](TObject*) { ApplyHints(); };
    columnCaptions_->OnChange = [this](TObject*) { ApplyColumnCaptions(); };

    chkStyle_->OnClick = [this](TObject*) { StyleClick(); };
    btnBegin_->OnClick = [this](TObject*) { OpenClick(edBegin_); };
    btnFinal_->OnClick = [this](TObject*) { OpenClick(edFinal_); };
    btnOpen_->OnClick = [this](TObject*) { OpenClick(lvList_); };
    btnDelete_->OnClick = [this](TObject*) { DeleteClick(); };
    btnClear_->OnClick = [this](TObject*) { ClearClick(); };
    // A header click sorts by that column; see ColumnClick for the direction.
    lvList_->OnColumnClick = [this](TObject*, TListColumn* column) { ColumnClick(column->Index()); };
    lvList_->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
        if (OnItemSelect && !IsLoading()) OnItemSelect(this, item, selected);
    };
    lvList_->OnChange = [this](TObject*) {
        if (OnItemChange && !IsLoading()) OnItemChange(this);
    };
    // Hooked after chkStyle_->OnClick is set, so RouteEvents chains StyleClick ahead of the
    // panel's OnClick.
    RouteEvents(chkStyle_, true);
    RouteEvents(edBegin_, false);
    RouteEvents(edFinal_, false);
    RouteEvents(lvList_, false);

    // Sets which panel is visible before the first layout, since RangeShowing depends on style and
    // check box.
    ShowPanels();
    Arrange();
}

// The handlers capture this; clearing them keeps a list change during teardown from calling into a
// panel that is being destroyed.
TSelectPanel::~TSelectPanel() {
    for (TStringList* list : {beginWords_.get(), finalWords_.get(), childHints_.get(), columnCaptions_.get()})
        list->OnChange = nullptr;
}

// True while streaming in. Every forwarded event and panel event checks it, so none fires while
// properties are being set.
bool TSelectPanel::IsLoading() const { return ComponentState().Contains(TComponentStateItem::csLoading); }

// While loading, setters skipped events and the size swap; once every property is in, visibility
// and layout are brought in line once.
void TSelectPanel::Loaded() {
    TGroupBox::Loaded();
    ShowPanels();
    Arrange();
}

void TSelectPanel::RouteEvents(TControl* child, bool senderIsPanel) {
    // The check box speaks for the panel, at the panel's coordinates; the edits
    // and the list view speak for themselves.
    auto sender = [this, child, senderIsPanel]() -> TObject* { return senderIsPanel ? this : child; };
    // The offsets are read at event time, so moving the check box later stays correct: a click at
    // (5,3) on a box at (8,0) reaches the panel as (13,3).
    auto dx = [child, senderIsPanel] { return senderIsPanel ? child->Left() : 0; };
    auto dy = [child, senderIsPanel] { return senderIsPanel ? child->Top() : 0; };
    // Any handler already on the child runs first; for chkStyle_ that is StyleClick, so OnClick
    // sees the new userChoice_.
    auto previousClick = child->OnClick;
    child->OnClick = [this, sender, previousClick](TObject* s) {
        if (previousClick) previousClick(s);
        if (OnClick && !IsLoading()) OnClick(sender());
    };
    child->OnDblClick = [this, sender](TObject*) {
        if (OnDblClick && !IsLoading()) OnDblClick(sender());
    };
    child->OnMouseDown = [this, sender, dx, dy](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        if (OnMouseDown && !IsLoading()) OnMouseDown(sender(), b, s, x + dx(), y + dy());
    };
    child->OnMouseUp = [this, sender, dx, dy](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        if (OnMouseUp && !IsLoading()) OnMouseUp(sender(), b, s, x + dx(), y + dy());
    };
    child->OnMouseMove = [this, sender, dx, dy](TObject*, TShiftState s, int x, int y) {
        if (OnMouseMove && !IsLoading()) OnMouseMove(sender(), s, x + dx(), y + dy());
    };
    // Key events are forwarded only for the edits and the list view, with the child itself as
    // sender.
    if (senderIsPanel) return;
    auto* window = dynamic_cast<TWinControl*>(child);
    window->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        if (OnKeyDown && !IsLoading()) OnKeyDown(s, key, shift);
    };
    window->OnKeyUp = [this](TObject* s, uint16_t& key, TShiftState shift) {
        if (OnKeyUp && !IsLoading()) OnKeyUp(s, key, shift);
    };
    window->OnKeyPress = [this](TObject* s, char32_t& key) {
        if (OnKeyPress && !IsLoading()) OnKeyPress(s, key);
    };
}

// ---- style and layout ----

bool TSelectPanel::RangeShowing() const {
    // sp_Discrete never shows the range; sp_UserChoice shows it only while the check box is
    // ticked.
    return style_ == TSelectStyle::sp_Range || (style_ == TSelectStyle::sp_UserChoice && chkStyle_->Checked());
}

// Exactly one of the two panels is visible; the check box shows only for sp_UserChoice.
void TSelectPanel::ShowPanels() {
    chkStyle_->SetVisible(style_ == TSelectStyle::sp_UserChoice);
    const bool range = RangeShowing();
    pnlRange_->SetVisible(range);
    pnlList_->SetVisible(!range);
}

// OnStyleChanging may veto the change or replace newStyle; the accepted value is what is stored
// and reported to OnStyleChange.
void TSelectPanel::SetStyle(TSelectStyle style) {
    if (style == style_) return;
    TSelectStyle newStyle = style;
    bool accept = true;
    if (OnStyleChanging && !IsLoading()) OnStyleChanging(this, style_, newStyle, accept);
    if (!accept) return;
    const TSelectStyle oldStyle = style_;
    style_ = newStyle;
    ShowPanels();
    // Sizes are exchanged only when crossing into or out of sp_Range, and only in horizontal
    // layout. At 353x45 going to sp_Discrete with 200x120 stored, the panel becomes 200x120 and
    // 353x45 is kept for the way back.
    const bool rangeSwitched = (oldStyle == TSelectStyle::sp_Range) != (newStyle == TSelectStyle::sp_Range);
    if (rangeSwitched && !useVertical_ && !IsLoading()) {
        // Each layout keeps its own size.
        const int width = Width(), height = Height();
        SetBounds(Left(), Top(), otherWidth_, otherHeight_);
        otherWidth_ = width;
        otherHeight_ = height;
    }
    Arrange();
    if (OnStyleChange && !IsLoading()) OnStyleChange(this, oldStyle, newStyle);
}

// Sets the choice from code; OnTypeClick is raised only by StyleClick.
void TSelectPanel::SetUserChoice(bool value) {
    userChoice_ = value;
    chkStyle_->SetChecked(value);
    ShowPanels();
    Arrange();
}

// Clicks are ignored unless the style is sp_UserChoice. Switching to the list re-runs TidyList,
// whose duplicate check skips a hidden list.
void TSelectPanel::StyleClick() {
    if (style_ != TSelectStyle::sp_UserChoice) return;
    userChoice_ = chkStyle_->Checked();
    Arrange();
    ShowPanels();
    if (pnlList_->Visible()) TidyList();
    if (OnTypeClick && !IsLoading()) OnTypeClick(this);
}

void TSelectPanel::SetHintWord(const std::string& text) {
    hintWord_ = text;
    chkStyle_->SetCaption(text);
    Arrange();
}

void TSelectPanel::SetUseVertical(bool value) {
    useVertical_ = value;
    Arrange();
}

void TSelectPanel::SetCanOpenWin(bool value) {
    canOpenWin_ = value;
    Arrange();
}

// Applies to the three open buttons only; delete and clear keep their own glyphs.
void TSelectPanel::SetGlyphIndex(int index) {
    glyphIndex_ = index;
    for (TGSpeedButton* button : {btnBegin_, btnFinal_, btnOpen_}) button->SetGlyphIndex(index);
}

// Every position depends on the client sizes, so any resize re-lays out the children.
void TSelectPanel::Resize() {
    TGroupBox::Resize();
    Arrange();
}

void TSelectPanel::ParentFontChanged() {
    TGroupBox::ParentFontChanged();
    Arrange();
}

// The check box is sized to its caption plus 24 pixels and sits at x 8. Both the range and the
// list layout are recomputed each time, whichever panel shows.
void TSelectPanel::Arrange() {
    chkStyle_->SetBounds(8, 0, TextWidthOf(*chkStyle_, hintWord_) + 24, TextHeightOf(*chkStyle_, hintWord_) + 2);
    for (TGSpeedButton* button : {btnBegin_, btnFinal_, btnOpen_}) button->SetVisible(canOpenWin_);
    if (useVertical_)
        ArrangeVertical();
    else
        ArrangeHorizontal();
    ArrangeList();
}

void TSelectPanel::ArrangeHorizontal() {
    // Line 0 of the words for the plain range, line 1 when the user chooses.
    const int line = style_ == TSelectStyle::sp_UserChoice ? 1 : 0;
    lblBegin_->SetCaption(Line(*beginWords_, line));
    lblFinal_->SetCaption(Line(*finalWords_, line));
    const int width = pnlRange_->ClientWidth(), height = pnlRange_->ClientHeight();
    const int button = canOpenWin_ ? kButtonSide + kGap : 0;
    const int beginLabel = TextWidthOf(*lblBegin_, lblBegin_->Caption());
    const int finalLabel = TextWidthOf(*lblFinal_, lblFinal_->Caption());
    // Labels, buttons and gaps are fixed and the rest is split between the two edits. With client
    // width 353, labels of 12 and buttons shown: fixed = 2+12+2+25+2+12+2+25+2 = 84, edit =
    // (353-84)/2 = 134, and the last button ends at x 350.
    const int fixed = kGap + beginLabel + kGap + button + kGap + finalLabel + kGap + button + kGap;
    const int edit = std::max(0, (width - fixed) / 2);
    // Centres the edit row vertically, clamped to 0 when the panel is shorter than an edit.
    const int top = std::max(0, (height - kEditHeight) / 2);
    int x = kGap;
    // Places controls left to right, each centred on the edit row and followed by one gap.
    auto place = [&](TControl* control, int w, int h) {
        control->SetBounds(x, top + (kEditHeight - h) / 2, w, h);
        x += w + kGap;
    };
    place(lblBegin_, beginLabel, TextHeightOf(*lblBegin_, lblBegin_->Caption()));
    place(edBegin_, edit, kEditHeight);
    if (canOpenWin_) place(btnBegin_, kButtonSide, kButtonSide);
    place(lblFinal_, finalLabel, TextHeightOf(*lblFinal_, lblFinal_->Caption()));
    place(edFinal_, edit, kEditHeight);
    if (canOpenWin_) place(btnFinal_, kButtonSide, kButtonSide);
}

// The two labels share the wider width so both edits start at the same x. The height is split into
// three equal gaps: at height 60, gap = (60-42)/3 = 6, so the rows start at 6 and 33.
void TSelectPanel::ArrangeVertical() {
    lblBegin_->SetCaption(Line(*beginWords_, 1));
    lblFinal_->SetCaption(Line(*finalWords_, 1));
    const int width = pnlRange_->ClientWidth(), height = pnlRange_->ClientHeight();
    const int label = std::max(TextWidthOf(*lblBegin_, lblBegin_->Caption()), TextWidthOf(*lblFinal_, lblFinal_->Caption()));
    const int button = canOpenWin_ ? kButtonSide + kGap : 0;
    const int edit = std::max(0, width - kGap - label - kGap - button - kGap);
    const int gap = std::max(0, (height - 2 * kEditHeight) / 3);
    const struct {
        TLabel* label;
        TMaskEdit* edit;
        TGSpeedButton* button;
        int top;
    } lines[] = {{lblBegin_, edBegin_, btnBegin_, gap}, {lblFinal_, edFinal_, btnFinal_, 2 * gap + kEditHeight}};
    for (const auto& l : lines) {
        const int textHeight = TextHeightOf(*l.label, l.label->Caption());
        l.label->SetBounds(kGap, l.top + (kEditHeight - textHeight) / 2, label, textHeight);
        l.edit->SetBounds(kGap + label + kGap, l.top, edit, kEditHeight);
        l.button->SetBounds(kGap + label + kGap + edit + kGap, l.top + (kEditHeight - kButtonSide) / 2, kButtonSide,
                            kButtonSide);
    }
}

// The buttons take a column of kButtonSide at the right, and the list view stops a gap short of
// it. At width 200 the column is at 177 and the list is 175 wide; hidden buttons are skipped, so
// the visible ones close up.
void TSelectPanel::ArrangeList() {
    const int width = pnlList_->ClientWidth(), height = pnlList_->ClientHeight();
    const int column = width - kButtonSide;
    lvList_->SetBounds(0, 0, std::max(0, column - kGap), height);
    int top = 0;
    for (TGSpeedButton* button : {btnOpen_, btnDelete_, btnClear_}) {
        if (!button->Visible()) continue;
        button->SetBounds(column, top, kButtonSide, kButtonSide);
        top += kButtonSide;
    }
    if (columnsAutoSize_) AutoSizeColumns();
}

// Hints go by position; extra lines are ignored, and with fewer lines the later controls keep
// their hints.
void TSelectPanel::ApplyHints() {
    TControl* const controls[] = {chkStyle_, edBegin_, btnBegin_, edFinal_, btnFinal_,
                                  lvList_,   btnOpen_, btnDelete_, btnClear_};
    for (int i = 0; i < childHints_->Count() && i < static_cast<int>(std::size(controls)); ++i)
        controls[i]->SetHint(childHints_->Strings(i));
}

// The begin text is restored after the new mask is set. emptyMaskText_ is the mask's rendering of
// no input (empty without a mask); ReadRangeDate and ShouldSwap compare against it, so a blank
// masked field counts as empty.
void TSelectPanel::SetEditMask(const std::string& mask) {
    const std::string kept = edBegin_->Text();
    editMask_ = mask;
    edBegin_->SetEditMask(mask);
    edFinal_->SetEditMask(mask);
    edBegin_->SetText(kept);
    const TEditMask parsed(mask);
    emptyMaskText_ = parsed.Empty() ? std::string() : parsed.Value(std::vector<char32_t>(parsed.Length(), 0));
}

// With the list showing, focus goes on to the list view.
void TSelectPanel::SetFocus() {
    TGroupBox::SetFocus();
    if (pnlList_->Visible() && lvList_->CanFocus()) lvList_->SetFocus();
}

// Walks every nested child, so each control's own Enabled follows the panel; std::function lets
// the lambda call itself.
void TSelectPanel::SetEnabled(bool enabled) {
    TGroupBox::SetEnabled(enabled);
    std::function<void(TWinControl*)> follow = [&](TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* child = parent->Controls(i);
            child->SetEnabled(enabled);
            if (auto* inner = dynamic_cast<TWinControl*>(child)) follow(inner);
        }
    };
    follow(this);
}

// ---- the buttons ----

void TSelectPanel::OpenClick(TWinControl* control) {
    // The lookup request goes first, then OnOpenWinClick with the control it is for: an edit or
    // the list view.
    RequestLookupF2(control);
    if (OnOpenWinClick && !IsLoading()) OnOpenWinClick(this, control);
}

// OnDeleteClick can veto the whole action, then OnItemChanging the selected item; with no
// selection nothing happens.
void TSelectPanel::DeleteClick() {
    bool accept = true;
    if (OnDeleteClick && !IsLoading()) OnDeleteClick(this, accept);
    if (!accept) return;
    TListItem* item = lvList_->Selected();
    if (!item) return;
    bool allow = true;
    if (OnItemChanging && !IsLoading()) OnItemChanging(this, item, allow);
    if (allow) item->Delete();
}

// Clearing has no veto and no OnItemChanging; focus returns to the list so typing can continue.
void TSelectPanel::ClearClick() {
    lvList_->ClearItems();
    if (lvList_->CanFocus()) lvList_->SetFocus();
    if (OnClearClick && !IsLoading()) OnClearClick(this);
}

// ---- the values ----

std::string TSelectPanel::BeginText() const { return edBegin_->Text(); }

std::string TSelectPanel::FinalText() const { return edFinal_->Text(); }

std::vector<std::string> TSelectPanel::ListValues() const {
    std::vector<std::string> values;
    // Captions only, in display order, which follows the last sort.
    for (int i = 0; i < lvList_->ItemCount(); ++i) values.push_back(lvList_->Items(i)->Caption());
    return values;
}

TListItem* TSelectPanel::AddValue(const std::string& value, const std::vector<std::string>& more) {
    TListItem* item = lvList_->AddItem();
    item->SetCaption(value);
    for (const std::string& sub : more) item->SubItems()->Add(sub);
    bool allow = true;
    // A vetoed item is removed again at once, and nullptr tells the caller nothing was added.
    if (OnItemChanging && !IsLoading()) OnItemChanging(this, item, allow);
    if (!allow) {
        item->Delete();
        return nullptr;
    }
    const int before = lvList_->ItemCount();
    TidyList();
    // Sorting moves contents, not items, and keeps the order of equal ones:
    // a duplicate that went is the new value; otherwise it is the last item
    // holding it.
    if (lvList_->ItemCount() < before) return nullptr;
    for (int i = lvList_->ItemCount() - 1; i >= 0; --i) {
        TListItem* candidate = lvList_->Items(i);
        if (candidate->Caption() == value && candidate->SubItems()->ToVector() == more) return candidate;
    }
    return nullptr;
}

TListColumns* TSelectPanel::Columns() const { return lvList_->Columns(); }

bool TSelectPanel::ShowColumnHeader() const { return lvList_->ShowColumnHeaders(); }

void TSelectPanel::SetShowColumnHeader(bool value) { lvList_->SetShowColumnHeaders(value); }

// Turning it off leaves the current widths as they are.
void TSelectPanel::SetColumnsAutoSize(bool value) {
    columnsAutoSize_ = value;
    if (value) AutoSizeColumns();
}

void TSelectPanel::AutoSizeColumns() {
    const int count = lvList_->Columns()->Count();
    if (count == 0) return;
    // An equal share by integer division: width 175 with 2 columns gives 87 each, and the leftover
    // pixel stays unused.
    for (int i = 0; i < count; ++i) lvList_->Columns()->Items(i)->SetWidth(lvList_->ClientWidth() / count);
}

void TSelectPanel::ApplyColumnCaptions() {
    TListColumns* columns = lvList_->Columns();
    while (columns->Count() > columnCaptions_->Count()) columns->Delete(columns->Count() - 1);
    while (columns->Count() < columnCaptions_->Count()) columns->Add();
    for (int i = 0; i < columnCaptions_->Count(); ++i) columns->Items(i)->SetCaption(columnCaptions_->Strings(i));
    if (columnsAutoSize_) AutoSizeColumns();
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate value) {
    checkDuplicate_ = value;
    // Duplicates are found by comparing neighbours, so checking forces sorting on; setting cd_None
    // again leaves sorting on.
    if (value != TCheckDuplicate::cd_None) sortListBox_ = true;
    TidyList();
}

void TSelectPanel::SetSortListBox(bool value) {
    sortListBox_ = value;
    TidyList();
}

void TSelectPanel::TidyList() {
    // Sorting is by caption, ascending.
    if (sortListBox_) SortItems(0, false);
    if (checkDuplicate_ == TCheckDuplicate::cd_None || !pnlList_->Visible()) return;
    const bool exact = checkDuplicate_ == TCheckDuplicate::cd_CheckCase;
    // Each item equal to the one before it is removed, scanning from the end so deletions do not
    // shift indices still to be visited; the first of each run stays. With cd_CaseInsensitive,
    // "A", "a", "B" becomes "A", "B".
    for (int i = lvList_->ItemCount() - 1; i > 0; --i) {
        const std::string& a = lvList_->Items(i)->Caption();
        const std::string& b = lvList_->Items(i - 1)->Caption();
        if (exact ? a == b : UpperCase(a) == UpperCase(b)) lvList_->DeleteItem(i);
    }
}

void TSelectPanel::ColumnClick(int column) {
    // A new column sorts ascending, and the same column again flips the direction: click 1 gives
    // ascending, click 1 again descending, then click 2 ascending.
    sortDescending_ = column == lastClickedColumn_ ? !sortDescending_ : false;
    lastClickedColumn_ = column;
    sortColumn_ = column;
    SortItems(sortColumn_, sortDescending_);
}

// Takes a snapshot of every row, sorts the copies and writes them back into the same items, so
// items keep their place and identity while contents move; AddValue relies on this.
void TSelectPanel::SortItems(int column, bool descending) {
    struct TRow {
        std::string caption;
        std::vector<std::string> subItems;
        int imageIndex;
        bool checked, selected;
        void* data;
        // Column 0 is the caption and column c is sub item c-1; a row lacking that sub item sorts
        // as "".
        std::string Key(int c) const {
            if (c == 0) return caption;
            return c - 1 < static_cast<int>(subItems.size()) ? subItems[static_cast<size_t>(c - 1)] : std::string();
        }
    };
    std::vector<TRow> rows;
    for (int i = 0; i < lvList_->ItemCount(); ++i) {
        const TListItem* item = lvList_->Items(i);
        rows.push_back({item->Caption(), item->SubItems()->ToVector(), item->ImageIndex(), item->Checked(),
                        item->Selected(), item->Data()});
    }
    // When duplicates are told apart by case, captions that differ only in
    // case are ordered too, so that equal ones end up side by side.
    const bool byCase = checkDuplicate_ == TCheckDuplicate::cd_CheckCase;
    auto compare = [column, byCase](const TRow& a, const TRow& b) {
        // Ties on the sort column fall back to the caption, then the first sub item, all compared
        // without regard to case.
        for (int c : {column, 0, 1}) {
            const int order = CompareText(a.Key(c), b.Key(c));
            if (order != 0) return order;
        }
        return byCase ? a.caption.compare(b.caption) : 0;
    };
    // stable_sort keeps rows that compare equal in their previous order; descending only inverts
    // the comparison.
    std::stable_sort(rows.begin(), rows.end(), [&](const TRow& a, const TRow& b) {
        const int order = compare(a, b);
        return descending ? order > 0 : order < 0;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        TListItem* item = lvList_->Items(static_cast<int>(i));
        const TRow& row = rows[i];
        item->SetCaption(row.caption);
        item->SubItems()->Clear();
        for (const std::string& sub : row.subItems) item->SubItems()->Add(sub);
        item->SetImageIndex(row.imageIndex);
        item->SetChecked(row.checked);
        item->SetData(row.data);
        // Selection is touched only where it differs from the snapshot.
        if (item->Selected() != row.selected) item->SetSelected(row.selected);
    }
}

// ---- leaving: the range in order ----

bool TSelectPanel::Discarded(const std::string& start, const std::string& end) const {
    // With UseDiscard, either end equal to the trimmed Discard value marks the range as not to be
    // reordered.
    const std::string discard = Trim(discard_);
    return useDiscard_ && (Trim(start) == discard || Trim(end) == discard);
}

bool TSelectPanel::ShouldSwap(const std::string& start, const std::string& end) const {
    switch (valueType_) {
        case TValueType::vt_Number:
            // Unreadable text counts as 0: start "20" and end "3" are swapped.
            return IntOrZero(end) < IntOrZero(start);
        case TValueType::vt_Date:
            // Dates are reordered only with AutoChangeDateSite, and never when either end is blank
            // under the mask or discarded.
            if (!autoChangeDateSite_ || start == emptyMaskText_ || end == emptyMaskText_) return false;
            if (Discarded(start, end)) return false;
            if (dateType_ == TDateType::dt_NoneCare) return start > end;
            // Compared as yyyymmdd: dt_YYYYMMDD "2024/05/01" against "2024/4" gives 20240501 >
            // 20240401, so the ends swap.
            return ReadRangeDate(start, dateType_, dateSign_, emptyMaskText_) >
                   ReadRangeDate(end, dateType_, dateSign_, emptyMaskText_);
        case TValueType::vt_String:
        case TValueType::vt_Time:
            if (start == emptyMaskText_ || end == emptyMaskText_ || Discarded(start, end)) return false;
            // Plain byte-wise comparison of the text: start "b" and end "a" are swapped.
            return start > end;
        case TValueType::vt_Float:
            // Compared as typed; the texts stay as they are.
            return FloatOrZero(end) < FloatOrZero(start);
        case TValueType::vt_OtherMask:
            return false;
    }
    return false;
}

// Skipped while loading. The texts are trimmed and written back unless the mask starts with '!';
// then, if both ends are present and ShouldSwap says so, they are exchanged before the base
// DoExit, so exit handlers see the ordered range.
void TSelectPanel::DoExit() {
    if (IsLoading()) return;
    std::string start = edBegin_->Text(), end = edFinal_->Text();
    if (editMask_.empty() || editMask_[0] != '!') {
        start = Trim(start);
        end = Trim(end);
        edBegin_->SetText(start);
        edFinal_->SetText(end);
    }
    if (!start.empty() && !end.empty() && ShouldSwap(start, end)) {
        edBegin_->SetText(end);
        edFinal_->SetText(start);
    }
    TGroupBox::DoExit();
}
