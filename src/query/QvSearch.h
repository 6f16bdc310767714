#pragma once
// The find dialog: moves the cursor of a data grid's dataset to the next record
// whose text in one column matches what the user typed. It searches only the
// records already loaded in the client dataset and sends nothing to the server.
//
//  - `TqvSearchDialog`: the component a window places on itself and configures;
//    Execute shows the modal `TfrmSearchDlg` for its SearchGrid.
//  - `TQvUserMessages`, `TQvUserDialogInfo`, `TQvUserIntl`: the dialog's texts
//    and font, so that a window can give it its own language.
//  - `ESearchError`: no grid, no data source or an inactive dataset.
//
// Each Execute starts from the component's properties (case, whole value,
// direction, origin); what the user changes in the window is not written back.
// The last search text is kept between runs.
//
// The record window uses it as follows (what it gives, what it gets back):
//   - SetupRecordWindowSearch(dialog, intl): the window's instance settings and
//     Chinese texts;
//   - GridOfControl(focused): the grid the focus is in, or none; the window
//     enables its find command only when there is one, sets SearchGrid to it
//     and calls Execute;
//   - its OnInitDialog handler calls Dialog->SelectField(the grid's selected
//     field's name), its OnSelectField handler sets the grid's selected field;
//   - its BeforeSearch handler reads Dialog->cbbText's text (raise EAbort to stop),
//     its AfterSearch handler reports a failed search (Found false).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/core/Exception.h"
#include "platform/vcl/Form.h"

class TButton;
class TComboBox;
class TControl;
class TDataSet;
class TFont;
class TGroupBox;
class TLabel;
class TQVCheckBox;
class TQvRadioButton;
class TwwDBGrid;
class TqvSearchDialog;

VELMORA_DECLARE_EXCEPTION(ESearchError, Exception);

enum class TSearchDirection { sdForward, sdBackward };
enum class TSearchOrigin { soFromCursor, soFromBeginning };
enum class TSearchSortFields { sfSortByFieldName, sfSortByFieldNo };

// The dialog's own messages. Assign copies all three texts.
class TQvUserMessages : public TPersistent {
    VELMORA_CLASS(TQvUserMessages)
public:
    const std::string& DataSetMessage() const noexcept { return dataSet_; }
    void SetDataSetMessage(const std::string& text) { dataSet_ = text; }
    const std::string& SearchedTextBlank() const noexcept { return blank_; }
    void SetSearchedTextBlank(const std::string& text) { blank_ = text; }
    // A format text: its "%s" stands for the search text.
    const std::string& SearchedTextNotFound() const noexcept { return notFound_; }
    void SetSearchedTextNotFound(const std::string& text) { notFound_ = text; }
    // SearchedTextNotFound with the search text in place of "%s".
    std::string NotFoundText(const std::string& searchText) const;
    void Assign(const TPersistent* source) override;

private:
    std::string dataSet_ = "DataSource does not reference an active DataSet";
    std::string blank_ = "The search string cannot be blank.";
    std::string notFound_ = "Search string \"%s\" not found";
};

// The captions of the dialog's controls. Assign copies all thirteen texts.
class TQvUserDialogInfo : public TPersistent {
    VELMORA_CLASS(TQvUserDialogInfo)
public:
    // The texts by property name, in the order of TfrmSearchDlg's controls they
    // caption: {"BtnClose", "btnClose"}, ...
    struct TEntry {
        const char* Property;
        const char* Control;
    };
    static const std::vector<TEntry>& Entries();
    // The text of a property of Entries(); "" for another name.
    std::string Text(const std::string& property) const;
    void SetText(const std::string& property, const std::string& text);
    void Assign(const TPersistent* source) override;

private:
    std::vector<std::string> texts_ = DefaultTexts();
    static std::vector<std::string> DefaultTexts();
};

// Texts and font for the dialog. Its setters copy the given objects.
class TQvUserIntl : public TComponent {
    VELMORA_CLASS(TQvUserIntl)
public:
    explicit TQvUserIntl(TComponent* owner);
    ~TQvUserIntl() override;

    TQvUserMessages* UserMessages() const noexcept { return messages_.get(); }
    void SetUserMessages(const TQvUserMessages* messages) { messages_->Assign(messages); }
    TQvUserDialogInfo* UserDialogInfo() const noexcept { return info_.get(); }
    void SetUserDialogInfo(const TQvUserDialogInfo* info) { info_->Assign(info); }
    TFont* DialogFont() const noexcept { return font_.get(); }   // "MS Sans Serif", 9 points
    void SetDialogFont(const TFont* font);
    // Copies the font and both text sets of another TQvUserIntl.
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TQvUserMessages> messages_;
    std::unique_ptr<TQvUserDialogInfo> info_;
    std::unique_ptr<TFont> font_;
};

// The modal window of one Execute. It keeps the field names parallel to the
// items (labels) of cbbFields.
class TfrmSearchDlg : public TForm {
    VELMORA_CLASS(TfrmSearchDlg)
public:
    TfrmSearchDlg(TComponent* owner, TqvSearchDialog* search);

    TLabel* lblText;
    TComboBox* cbbText;
    TGroupBox* grpOptions;
    TQVCheckBox* chkCase;
    TQVCheckBox* chkWholeWords;
    TGroupBox* grpFields;
    TComboBox* cbbFields;
    TGroupBox* grpDirection;
    TQvRadioButton* rbForward;
    TQvRadioButton* rbBackward;
    TGroupBox* grpOrigin;
    TQvRadioButton* rbCursor;
    TQvRadioButton* rbBeginning;
    TButton* btnNext;
    TButton* btnClose;

    const std::vector<std::string>& FieldNames() const noexcept { return fieldNames_; }
    // The name of the chosen field: "" when the choice lies beyond the list.
    std::string SelectedFieldName() const;
    // Fills cbbFields with the labels and the name list with the names.
    void SetFields(const std::vector<std::pair<std::string, std::string>>& labelsAndNames);
    // Selects the field of that name when the list holds it; false otherwise.
    bool SelectField(const std::string& fieldName);
    TqvSearchDialog* SearchDialog() const noexcept { return search_; }

    // btnNext (and Enter in cbbText): one search, with the window's settings.
    void btnNextClick(TObject* sender);

private:
    void FormShow(TObject* sender);
    void FormActivate(TObject* sender);
    void rbBeginningClick(TObject* sender);
    void cbbFieldsChange(TObject* sender);
    TqvSearchDialog* search_;
    std::vector<std::string> fieldNames_;
};

using TQvOnInitSearchDlgEvent = std::function<void(TqvSearchDialog* sender, TfrmSearchDlg* dialog)>;
using TQvSelectFieldEvent = std::function<void(TqvSearchDialog* sender, TfrmSearchDlg* dialog,
                                               const std::string& fieldName, const std::string& displayLabel)>;
using TQvAfterExecuteEvent = std::function<void(TqvSearchDialog* sender, TfrmSearchDlg* dialog, bool& found)>;

class TqvSearchDialog : public TComponent {
    VELMORA_CLASS(TqvSearchDialog)
public:
    explicit TqvSearchDialog(TComponent* owner);
    ~TqvSearchDialog() override;

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool CaseSensitive() const noexcept { return caseSensitive_; }
    void SetCaseSensitive(bool v) { caseSensitive_ = v; }
    bool WholeWordsOnly() const noexcept { return wholeWords_; }
    void SetWholeWordsOnly(bool v) { wholeWords_ = v; }
    TSearchDirection Direction() const noexcept { return direction_; }
    void SetDirection(TSearchDirection d) { direction_ = d; }
    TSearchOrigin Origin() const noexcept { return origin_; }
    void SetOrigin(TSearchOrigin o) { origin_ = o; }
    TSearchSortFields SortFields() const noexcept { return sortFields_; }
    void SetSortFields(TSearchSortFields s) { sortFields_ = s; }
    TwwDBGrid* SearchGrid() const noexcept { return grid_; }
    void SetSearchGrid(TwwDBGrid* grid);
    bool ShowMessages() const noexcept { return showMessages_; }
    void SetShowMessages(bool v) { showMessages_ = v; }
    TQvUserIntl* UserIntl() const noexcept { return intl_; }
    void SetUserIntl(TQvUserIntl* intl);

    // The UserIntl's messages when one is set, else the component's own.
    TQvUserMessages* Messages() const noexcept;
    // The last search text: kept from the window when it closes.
    const std::string& SearchText() const noexcept { return searchText_; }
    // The window while Execute shows it, else none.
    TfrmSearchDlg* Dialog() const noexcept { return dialog_; }

    // Shows the window modally and returns when it is closed. Raises ESearchError
    // (the data-set message) without a grid, data source or active dataset.
    void Execute();

    // The search itself: moves the grid's dataset to the first record, in the
    // direction, whose grid text in `fieldName`'s column (trailing blanks removed)
    // matches `text` (equal with `wholeValue`, contained otherwise; upper-cased
    // first without `caseSensitive`). From the cursor the current record is not
    // examined and nothing wraps round; from the beginning the first (forward) or
    // last (backward) record is examined first. Not found: the cursor goes back to
    // where it was. Returns whether a record was found. The dataset's
    // field-not-found error for an unknown name.
    static bool Search(TwwDBGrid& grid, const std::string& fieldName, const std::string& text, bool fromBeginning,
                       TSearchDirection direction, bool wholeValue, bool caseSensitive);

    TQvOnInitSearchDlgEvent OnInitDialog;
    TQvSelectFieldEvent OnSelectField;
    TQvOnInitSearchDlgEvent BeforeSearch;
    TQvAfterExecuteEvent AfterSearch;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TfrmSearchDlg;
    // The grid's active dataset; ESearchError otherwise.
    TDataSet* CheckDataSet() const;
    std::string caption_ = "Search text";
    bool caseSensitive_ = false;
    bool wholeWords_ = false;
    TSearchDirection direction_ = TSearchDirection::sdForward;
    TSearchOrigin origin_ = TSearchOrigin::soFromCursor;
    TSearchSortFields sortFields_ = TSearchSortFields::sfSortByFieldName;
    TwwDBGrid* grid_ = nullptr;
    bool showMessages_ = true;
    TQvUserIntl* intl_ = nullptr;
    std::unique_ptr<TQvUserMessages> messages_;
    std::string searchText_;
    TfrmSearchDlg* dialog_ = nullptr;
};

// ---- what the record window needs ------------------------------------------------

// The record window's instance: caption "快速定位", no messages of its own,
// the other defaults; its text set gets font "宋体" of 13 pixels and the Chinese
// texts, and becomes the dialog's UserIntl.
void SetupRecordWindowSearch(TqvSearchDialog& dialog, TQvUserIntl& intl);
// The data grid that `control` is, or sits in; none otherwise. The find command
// is enabled exactly when the focused control gives one.
TwwDBGrid* GridOfControl(TControl* control);
