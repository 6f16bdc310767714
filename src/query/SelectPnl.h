#pragma once
// `TSelectPanel`: a group box for a selection criterion of report and batch
// windows: a range (start and end value) or a list of single values, or the
// user's choice between the two with the style check box.
//
// Children (all owned by the panel, so that the window's creation gives the
// three buttons their disabled images and language files reach them by name):
// the style check box `chkStyle` (top left, only in sp_UserChoice); the range
// panel `pnlRange` with `lblBegin`, `edBegin`, `btnBegin`, `lblFinal`,
// `edFinal`, `btnFinal`; the list panel `pnlList` with the report list view
// `lvList` and the buttons `btnOpen`, `btnDelete`, `btnClear`.
//
// Which panel shows: the range in sp_Range, or in sp_UserChoice while the
// check box is checked (UserChoice); the list otherwise.
//
// Open buttons (shown with CanOpenWin): focus their edit or the list view and
// send the window that owns the panel the F2 lookup message (1034) with that
// control, then raise OnOpenWinClick(panel, control). The window's lookup puts
// the chosen value into the edit, or into the list through AddValue.
// Delete-one asks OnDeleteClick, then deletes the selected item; clear-all
// empties the list, focuses it and raises OnClearClick.
//
// Leaving the panel puts the range in order (unless the mask begins with "!"
// both ends are trimmed first): the ends are swapped when the start is
// greater, compared by ValueType; see the .cpp. Then OnExit.
//
// The list: with SortListBox it is kept sorted by caption; with CheckDuplicate
// (which turns SortListBox on) adjacent equal captions are removed, keeping the
// first. A click on a column header (ShowColumnHeader) sorts by that column,
// ascending on the first click and reversed on the next click of the same one,
// without regard to case; ties go to the caption, then the first sub-item.
//
// The style check box, the edits and the list view route their click, double
// click, mouse and key events to the panel's events: the sender is the edit
// or the list view itself; for the check box it is the panel, with mouse
// coordinates translated into the panel's. No event fires while the panel is
// loading.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/vcl/Panel.h"

class TBitCheckBox;
class TGSpeedButton;
class TLabel;
class TListColumns;
class TListItem;
class TListView;
class TMaskEdit;
class TWinControl;

class TSelectPanel : public TGroupBox {
    VELMORA_CLASS(TSelectPanel)
public:
    enum class TSelectStyle { sp_Range, sp_Discrete, sp_UserChoice };
    enum class TValueType { vt_String, vt_Number, vt_Date, vt_Time, vt_Float, vt_OtherMask };
    enum class TDateType { dt_NoneCare, dt_YYYYMMDD, dt_MMDDYYYY, dt_DDMMYYYY, dt_YYMMDD, dt_YYYMMDD };
    enum class TCheckDuplicate { cd_None, cd_CheckCase, cd_CaseInsensitive };

    using TOpenWinClickEvent = std::function<void(TObject* senderParent, TObject* sender)>;
    using TDeleteClickEvent = std::function<void(TObject* sender, bool& accept)>;
    using TStyleChangingEvent =
        std::function<void(TObject* sender, TSelectStyle nowStyle, TSelectStyle& newStyle, bool& accept)>;
    using TStyleChangeEvent = std::function<void(TObject* sender, TSelectStyle oldStyle, TSelectStyle newStyle)>;
    using TItemSelectEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;
    using TItemChangingEvent = std::function<void(TObject* sender, TListItem* item, bool& allow)>;

    // A new panel: 353 × 45, range style, horizontal layout.
    explicit TSelectPanel(TComponent* owner);
    ~TSelectPanel() override;

    // ---- published ----
    TSelectStyle Style() const noexcept { return style_; }
    // OnStyleChanging may change the new style or refuse; then the right panel
    // shows, the size is swapped with OtherWidth × OtherHeight when switching
    // between sp_Range and another style (not in the vertical layout, not while
    // loading), the panel is laid out and OnStyleChange fires.
    void SetStyle(TSelectStyle style);
    bool UserChoice() const noexcept { return userChoice_; }
    void SetUserChoice(bool value);
    const std::string& HintWord() const noexcept { return hintWord_; }
    void SetHintWord(const std::string& text);
    // Line 0: the horizontal range layout; line 1: the vertical and user-choice layouts.
    TStrings* BeginWords() const noexcept { return beginWords_.get(); }
    void SetBeginWords(TStrings* words) { beginWords_->Assign(words); }
    TStrings* FinalWords() const noexcept { return finalWords_.get(); }
    void SetFinalWords(TStrings* words) { finalWords_->Assign(words); }
    // Hints of the check box, start edit, start button, end edit, end button,
    // list view, list open button, delete-one and clear-all buttons, by line;
    // missing lines leave their controls' hints as they are.
    TStrings* ChildHints() const noexcept { return childHints_.get(); }
    void SetChildHints(TStrings* hints) { childHints_->Assign(hints); }
    TValueType ValueType() const noexcept { return valueType_; }
    void SetValueType(TValueType type) { valueType_ = type; }
    TDateType DateType() const noexcept { return dateType_; }
    void SetDateType(TDateType type) { dateType_ = type; }
    const std::string& DateSign() const noexcept { return dateSign_; }
    void SetDateSign(const std::string& sign) { dateSign_ = sign; }
    bool AutoChangeDateSite() const noexcept { return autoChangeDateSite_; }
    void SetAutoChangeDateSite(bool value) { autoChangeDateSite_ = value; }
    bool UseDiscard() const noexcept { return useDiscard_; }
    void SetUseDiscard(bool value) { useDiscard_ = value; }
    const std::string& Discard() const noexcept { return discard_; }
    void SetDiscard(const std::string& text) { discard_ = text; }
    // Both edits take the mask; the start edit keeps its text.
    const std::string& EditMask() const noexcept { return editMask_; }
    void SetEditMask(const std::string& mask);
    bool CanOpenWin() const noexcept { return canOpenWin_; }
    void SetCanOpenWin(bool value);
    int GlyphIndex() const noexcept { return glyphIndex_; }
    void SetGlyphIndex(int index);
    bool UseVertical() const noexcept { return useVertical_; }
    void SetUseVertical(bool value);
    int OtherWidth() const noexcept { return otherWidth_; }
    void SetOtherWidth(int width) { otherWidth_ = width; }
    int OtherHeight() const noexcept { return otherHeight_; }
    void SetOtherHeight(int height) { otherHeight_ = height; }
    TCheckDuplicate CheckDuplicate() const noexcept { return checkDuplicate_; }
    // Anything but cd_None also turns SortListBox on.
    void SetCheckDuplicate(TCheckDuplicate value);
    bool SortListBox() const noexcept { return sortListBox_; }
    void SetSortListBox(bool value);
    // The list view's columns; ColumnCaptions holds their captions, one a line.
    TListColumns* Columns() const;
    TStrings* ColumnCaptions() const noexcept { return columnCaptions_.get(); }
    void SetColumnCaptions(TStrings* captions) { columnCaptions_->Assign(captions); }
    bool ShowColumnHeader() const;
    void SetShowColumnHeader(bool value);
    // Each column as wide as the list view's client width divided among them.
    bool ColumnsAutoSize() const noexcept { return columnsAutoSize_; }
    void SetColumnsAutoSize(bool value);
    bool HideSelection() const noexcept { return hideSelection_; }
    void SetHideSelection(bool value) { hideSelection_ = value; }

    // ---- the chosen values ----
    // True when the range shows (else the list).
    bool RangeShowing() const;
    std::string BeginText() const;
    std::string FinalText() const;
    // The list's captions, in the list's order.
    std::vector<std::string> ListValues() const;
    // Appends a value to the list (sub-items in `more`), then sorts and removes
    // duplicates as the settings say; OnItemChanging may refuse it. The item
    // holding the value afterwards, or nullptr when refused or removed as a
    // duplicate.
    TListItem* AddValue(const std::string& value, const std::vector<std::string>& more = {});

    // ---- children ----
    TBitCheckBox* StyleCheckBox() const noexcept { return chkStyle_; }
    TPanel* RangePanel() const noexcept { return pnlRange_; }
    TPanel* ListPanel() const noexcept { return pnlList_; }
    TLabel* BeginLabel() const noexcept { return lblBegin_; }
    TLabel* FinalLabel() const noexcept { return lblFinal_; }
    TMaskEdit* BeginEdit() const noexcept { return edBegin_; }
    TMaskEdit* FinalEdit() const noexcept { return edFinal_; }
    TGSpeedButton* BeginButton() const noexcept { return btnBegin_; }
    TGSpeedButton* FinalButton() const noexcept { return btnFinal_; }
    TListView* ListView() const noexcept { return lvList_; }
    TGSpeedButton* OpenButton() const noexcept { return btnOpen_; }
    TGSpeedButton* DeleteButton() const noexcept { return btnDelete_; }
    TGSpeedButton* ClearButton() const noexcept { return btnClear_; }

    // ---- events ----
    TOpenWinClickEvent OnOpenWinClick;
    TNotifyEvent OnClearClick;
    TDeleteClickEvent OnDeleteClick;
    TNotifyEvent OnTypeClick;
    TStyleChangingEvent OnStyleChanging;
    TStyleChangeEvent OnStyleChange;
    // The list view's selection and change events, with the panel as sender.
    TItemSelectEvent OnItemSelect;
    TNotifyEvent OnItemChange;
    // Asked before the panel adds an item (AddValue) or deletes the selected
    // one (delete-one); clearing all asks nothing.
    TItemChangingEvent OnItemChanging;

    // Focuses the panel and, when the list shows, the list view.
    void SetFocus() override;
    // The children follow, recursively.
    void SetEnabled(bool enabled) override;
    // Puts the range ends in order, then OnExit.
    void DoExit() override;
    void Loaded() override;

protected:
    void Resize() override;
    void ParentFontChanged() override;

private:
    bool IsLoading() const;
    void ShowPanels();
    void Arrange();
    void ArrangeHorizontal();
    void ArrangeVertical();
    void ArrangeList();
    void ApplyHints();
    void ApplyColumnCaptions();
    void AutoSizeColumns();
    void OpenClick(TWinControl* control);
    void DeleteClick();
    void ClearClick();
    void StyleClick();
    void ColumnClick(int column);
    // Sorts by caption and drops duplicates as SortListBox and CheckDuplicate say.
    void TidyList();
    void SortItems(int column, bool descending);
    // Should the ends be swapped (both non-empty, after trimming)?
    bool ShouldSwap(const std::string& start, const std::string& end) const;
    bool Discarded(const std::string& start, const std::string& end) const;
    void RouteEvents(TControl* child, bool senderIsPanel);

    TBitCheckBox* chkStyle_;
    TPanel* pnlRange_;
    TLabel* lblBegin_;
    TMaskEdit* edBegin_;
    TGSpeedButton* btnBegin_;
    TLabel* lblFinal_;
    TMaskEdit* edFinal_;
    TGSpeedButton* btnFinal_;
    TPanel* pnlList_;
    TListView* lvList_;
    TGSpeedButton* btnOpen_;
    TGSpeedButton* btnDelete_;
    TGSpeedButton* btnClear_;

    TSelectStyle style_ = TSelectStyle::sp_Range;
    bool userChoice_ = true;
    std::string hintWord_;
    std::unique_ptr<TStringList> beginWords_, finalWords_, childHints_, columnCaptions_;
    TValueType valueType_ = TValueType::vt_String;
    TDateType dateType_ = TDateType::dt_NoneCare;
    std::string dateSign_ = "/";
    bool autoChangeDateSite_ = true;
    bool useDiscard_ = false;
    std::string discard_;
    std::string editMask_;
    std::string emptyMaskText_;   // an empty edit's text under the mask
    bool canOpenWin_ = true;
    int glyphIndex_ = 8;
    bool useVertical_ = false;
    int otherWidth_ = 200, otherHeight_ = 105;
    TCheckDuplicate checkDuplicate_ = TCheckDuplicate::cd_None;
    bool sortListBox_ = false;
    bool columnsAutoSize_ = false;
    bool hideSelection_ = true;
    int sortColumn_ = 0;
    bool sortDescending_ = false;
    int lastClickedColumn_ = -1;
};

// The date a range end names under `type` and `sign` (see SelectPnl.cpp) as
// year × 10000 + month × 100 + day; 0 for the zero date.
int ReadRangeDate(const std::string& text, TSelectPanel::TDateType type, const std::string& sign,
                  const std::string& emptyMaskText);
