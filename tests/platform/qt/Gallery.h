#pragma once
// A window with one control of every class of the component model, in the
// program's fonts ("宋体", GB2312) and with Chinese captions: what the screen
// tests show, paint, click and type into.
#include <string>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBCheckBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/ProgressBar.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/TabSet.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/TreeView.h"

// A window control of a class no peer knows: it paints itself (a red square).
class TSelfPaintedBox : public TWinControl {
    VELMORA_CLASS(TSelfPaintedBox)
public:
    using TWinControl::TWinControl;
    void PaintOn(TCanvas& canvas) override;
};

// An edit subclass no peer knows: it shows as an edit.
class TCodeEdit : public TEdit {
    VELMORA_CLASS(TCodeEdit)
public:
    using TEdit::TEdit;
};

// Colours the gallery paints with, so that tests can find what was painted.
constexpr TColor kGlyphColour = RGB(200, 30, 30);     // tool bar images and glyphs
constexpr TColor kOwnerTabColour = RGB(30, 160, 30);  // the owner-drawn tab of the last page
constexpr TColor kSwatchColour = RGB(30, 30, 200);    // the owner-drawn combo box items
constexpr TColor kSelfPaintColour = RGB(220, 0, 0);

struct TGallery {
    TGallery();
    ~TGallery();

    TFormPtr<TForm> form;
    TClientDataSet* cds;
    TDataSource* src;
    TImageList* images;
    TMainMenu* menu;
    TMenuItem* miFile;
    TMenuItem* miSave;
    TPopupMenu* popup;
    TToolBar* toolBar;
    TToolButton* tbAdd;
    TStatusBar* statusBar;
    TPanel* left;
    TSplitter* splitter;
    TLabel* label;
    TEdit* edit;
    TCodeEdit* codeEdit;
    TMaskEdit* maskEdit;
    TComboBox* combo;
    TComboBox* ownerCombo;
    TCheckBox* check;
    TRadioButton* radio1;
    TRadioButton* radio2;
    TRadioGroup* radioGroup;
    TGroupBox* dataGroup;
    TDBEdit* dbEdit;
    TDBCheckBox* dbCheck;
    TDBRadioGroup* dbRadio;
    TwwDBComboBox* dbCombo;
    TwwDBComboDlg* dbComboDlg;
    TDBText* dbText;
    TButton* button;
    TBitBtn* bitBtn;
    TSpeedButton* speedButton;
    TProgressBar* progress;
    TScrollBox* scrollBox;
    TBevel* bevel;
    TTabSet* tabSet;
    TSelfPaintedBox* selfPainted;
    TPageControl* pages;
    TTabSheet* pageGrid;
    TTabSheet* pageLists;
    TTabSheet* pageOwner;
    TwwDBGrid* dbGrid;
    TStringGrid* stringGrid;
    TListView* listView;
    TTreeView* treeView;
    TListBox* listBox;
    TMemo* memo;
    TDBMemo* dbMemo;

    // Every control of the window, in creation order.
    std::vector<TControl*> Controls() const;
    // Turns the form's key preview on with handlers that swallow F8 (key down) and
    // "q" (key press) and note each in Previewed ("F8;", "q;").
    void SwallowInPreview();
    std::string Previewed;
};
