#pragma once
// Colour management: rules that mark records by their content.
//
// The rule document (XML, column NH003 of ADMNH for the program) names window
// components and gives each SQL conditions with colours:
//
//   <colormanager><head>
//     <component name="gdHead" enable="Y">
//       <condition value="AJSMB.MB048 = '2'" colorx="0" bkcolor="65535" msg="汇总生成"/>
//   ...
//
// The application server evaluates the conditions ("pvdColor"): for every main
// record it sends one colour style text per rule component, in a column
// named after the component, beside the key columns. The client parses the rules
// (TColorComponents), paints grid cells and colours the other rule components
// from those texts, and turns the chosen conditions into the colour filter's WHERE
// text.
//
// Colour style text: pairs "name=value;" — "bkcolor" (background) and
// "colorx" (text), decimal colour numbers (red in the low byte; the highest bit
// set denotes a system colour), "bold" and "italic" ("Y" sets them), "msg" (the
// matching condition's caption, when the server sends it). The first occurrence
// of a name counts; a value of one apostrophe counts as absent.
//
// Key values of records are compared as they are (texts), so a key holding an
// apostrophe finds its colour record like any other.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/classes/IntegerConsts.h"
#include "platform/core/Exception.h"
#include "platform/vcl/Types.h"

class TBrokers;
class TBrush;
class TCanvas;
class TCodeConverter;
class TComponent;
class TDataSet;
class TField;
class TFont;
class TPopupMenu;

class TwwDBGrid;

// The rule document cannot be created or loaded.
VELMORA_DECLARE_EXCEPTION(EColorManageError, Exception);

// The message of EColorManageError.
extern const char* const kColorXmlError;   // "颜色管理xml格式错误"

// ---- the colour style text -------------------------------------------------

// The value of `name` in a colour style text: the text after the first "name=" up to
// the next ";". False when the pair is missing or its value is one apostrophe.
bool ReadColorStyle(const std::string& spec, const std::string& name, std::string& value);
// A decimal colour number (system colours as their unsigned value, 2147483653 is
// the window colour). Raises EConvertError for other text.
TColor ColorNumber(const std::string& text);
// 255 minus each of red, green and blue.
TColor ComplementColor(TColor color) noexcept;

// ---- the rules ---------------------------------------------------------------------

// The program's rule document, through the broker's counter ("SimpleSql" with
// "SELECT NH003 FROM $$ADMNH WHERE NH001 = " and the program id upper-cased and
// quoted, the field list "NH003", the broker's DatabaseName and "N"); empty when
// the program has none. The counter's errors reach the caller.
std::string LoadColorRuleText(TBrokers& brokers, const std::string& programId);

class TColorCondition : public TCollectionItem {
    VELMORA_CLASS(TColorCondition)
public:
    using TCollectionItem::TCollectionItem;
    std::string Value;     // the SQL condition on the main table; "$$" for the database prefix
    std::string ColorX;    // text colour, as read
    std::string BkColor;   // background colour, as read
    std::string Spare;     // not filled from the document
    std::string Caption;   // "msg"; empty when absent
    bool Selected = false; // chosen for the colour filter
    // Copies the value, both colours, the caption and the selected flag.
    void Assign(const TPersistent* source) override;
};

class TColorConditions : public TCollectionOf<TColorCondition> {
    VELMORA_CLASS(TColorConditions)
public:
    using TCollectionOf<TColorCondition>::TCollectionOf;
};

class TColorComponent : public TCollectionItem {
    VELMORA_CLASS(TColorComponent)
public:
    explicit TColorComponent(TCollection* collection);
    ~TColorComponent() override;

    // The window's component the rule names; none when the window lacks it.
    TComponent* Component() const noexcept { return component_; }
    TColorConditions* Conditions() const noexcept { return conditions_.get(); }
    const std::string& Name() const noexcept { return name_; }
    TFont* SavedFont() const noexcept { return savedFont_.get(); }
    TColor SavedColor() const noexcept { return savedColor_; }
    // Body-grid column rules only ("body" section); empty otherwise.
    const std::string& ColumnName() const noexcept { return columnName_; }

private:
    friend class TColorComponents;
    TComponent* component_ = nullptr;
    std::unique_ptr<TColorConditions> conditions_;
    std::string name_;
    std::unique_ptr<TFont> savedFont_;
    TColor savedColor_ = clWhite;
    std::string columnName_;
};

class TColorComponents : public TCollectionOf<TColorComponent> {
    VELMORA_CLASS(TColorComponents)
public:
    // Parses the rule text for `section` ("head" for the single-table window) and
    // finds the named components on `window`. Only components with enable="Y" are
    // read. Raises EColorManageError (kColorXmlError) when the document cannot be
    // created; a text that is not well-formed yields no rules.
    TColorComponents(TComponent* window, const std::string& section, const std::string& ruleText);
    ~TColorComponents() override;

    TComponent* Window() const noexcept { return window_; }
    // The first item with that component name and column name, or none.
    TColorComponent* Find(const std::string& componentName, const std::string& columnName) const;
    TColorComponent* FindByColumn(const std::string& columnName) const;

    // For each item whose component is there and not a data grid: keep its font
    // (colour and style) and its "Color" (white when it has none) / put them back.
    void SaveColors();
    void RestoreColors();

    // After a move of the main dataset: fetches the colour dataset's next packet
    // when it holds fewer records than the main one, puts the saved colours back,
    // then colours each non-grid rule component from the colour record of the
    // main dataset's current record (key fields `keyList`, names separated by
    // ","). Grids are left to CellColors.
    void ApplyRecord(TDataSet& colorData, TDataSet& mainData, const std::string& keyList);

    // The colours of a data cell of `grid` for the record being painted (the one
    // the grid's dataset reads now, its key fields `keyList`); called after the
    // window has set the font to black and normal. False when an item could not
    // be read (that item is skipped, the others still apply).
    //
    // A whole-row rule gives every cell of a record the same colours, so they are
    // worked out once per painted record and kept until either dataset changes
    // (opened, closed, moved, edited, reloaded): painting with rules costs little
    // more than painting without.
    bool CellColors(TwwDBGrid& grid, const TField& field, TBrush& brush, TFont& font, TDataSet& colorData,
                    const std::string& keyList);

    // The caption ("msg") of the first condition of grid's whole-row rule that
    // holds for the record with these key values; empty when none.
    std::string RecordMessage(TwwDBGrid& grid, TDataSet& colorData, const std::vector<std::string>& keyValues,
                              const std::string& keyList);

    // The colour style text of `column` in the colour record of the key values
    // (tried first at `hint`, the record's position, then searched); false when
    // there is no such record or column.
    static bool ColorRecordStyle(TDataSet& colorData, const std::string& keyList,
                                const std::vector<std::string>& keyValues, int hint, const std::string& column,
                                std::string& spec);

    // A colour style text read into its parts (ApplyTo: the grid-cell steps).
    struct TCellStyle {
        bool HasBackground = false, HasText = false, Bold = false, Italic = false;
        TColor Background = clNone, Text = clNone;
        bool Unreadable = false;   // the parts after the unreadable number are not read
        static TCellStyle Read(const std::string& spec);
        bool ApplyTo(TBrush& brush, TFont& font) const;
    };

private:
    struct TRowMemo;
    void Parse(const std::string& section, const std::string& ruleText);
    bool IsGridItem(const TColorComponent& item) const;
    // The whole-row rules' style texts of the record being painted.
    const std::vector<TCellStyle>& RowStyles(TwwDBGrid& grid, TDataSet& colorData, const std::string& keyList);
    TComponent* window_;
    bool hasColumnItems_ = false;
    std::unique_ptr<TRowMemo> memo_;
};

// The texts of the key fields (names separated by ",") of the record `data` reads
// now (the painted one while a grid paints), in key order.
std::vector<std::string> KeyValueTexts(const TDataSet& data, const std::string& keyList);

// The rule hint of the grid's record under the point (x, y) of the grid: the
// caption of its first matching condition (RecordMessage); empty over titles,
// the indicator column, empty rows, or without a rule.
std::string ColorHintAt(TColorComponents& rules, TwwDBGrid& grid, TDataSet& colorData, const std::string& keyList,
                        int x, int y);

// ---- the colour filter ---------------------------------------------------------------

// The WHERE text of the colour filter: the selected conditions joined by "or",
// combined with the last query's WHERE `lastWhere`; every "$$" (any case)
// becomes `databaseName` + "..". `lastWhere` when no condition is selected.
std::string ColorFilterWhere(const TColorConditions& conditions, const std::string& lastWhere,
                             const std::string& databaseName);

// Runs the colour filter: `reload`(the new WHERE); when that raises, `reportFailure`
// (the window shows "颜色筛选出错！！") and `reload`(lastWhere). The last query's
// WHERE stays `lastWhere` either way. Returns whether the filter's reload succeeded.
bool RunColorFilter(const TColorConditions& conditions, const std::string& lastWhere, const std::string& databaseName,
                    const std::function<void(const std::string& where)>& reload,
                    const std::function<void()>& reportFailure);
extern const char* const kColorFilterError;   // "颜色筛选出错！！"

// Selects condition `index` alone (a colour-menu choice).
void SelectColorConditionAlone(TColorConditions& conditions, int index);

// Fills the owner-drawn popup menu with one item per condition, named "mnuColor"
// + index, captioned with the condition's caption through the converter's
// ProgramToUI (as it stands without one), drawn in the condition's colours.
// Choosing an item calls `onChoose`(index). The conditions must outlive the menu's items.
void BuildColorConditionMenu(TPopupMenu& menu, const TColorConditions& conditions, const TCodeConverter* converter,
                             const std::function<void(int index)>& onChoose);
// How a colour-menu item is drawn: background `bkcolor` (the menu colour when
// absent or unreadable, the highlight colour when selected), text `colorx`
// (black when absent or unreadable), centred.
void DrawColorConditionItem(TCanvas& canvas, const TRect& rect, bool selected, const TColorCondition& condition,
                            const std::string& caption);
