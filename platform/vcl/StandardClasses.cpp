/*
 * Registers each standard component class by passing its static class info to RegisterClass, one
 * call per entry in the order the list gives. The headers above bring in each registered class's
 * declaration.
 */
#include "platform/vcl/StandardClasses.h"

#include "platform/classes/DataModule.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Gauge.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/HintWindow.h"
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
#include "platform/vcl/StringAlignGrid.h"
#include "platform/vcl/TabSet.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/TreeView.h"

// Each entry is the address of a class's StaticClass() info. For the classes whose StaticClass is
// shown in this document, that info is built in a function-local static on first call, so this
// loop also builds their property tables.
void RegisterStandardClasses() {
    // A component class must appear in this list to be registered here. Collection items and
    // helper classes such as TStatusPanel, TStatusPanels and the grid's TAlignInplaceEdit are not
    // in it.
    for (const TClassInfo* c : {
             &TComponent::StaticClass(),  &TForm::StaticClass(),        &TPanel::StaticClass(),
             &TGroupBox::StaticClass(),   &TScrollBox::StaticClass(),   &TBevel::StaticClass(),
             &TSplitter::StaticClass(),   &TLabel::StaticClass(),       &TEdit::StaticClass(),
             &TMaskEdit::StaticClass(),   &TMemo::StaticClass(),        &TButton::StaticClass(),
             &TBitBtn::StaticClass(),     &TSpeedButton::StaticClass(), &TCheckBox::StaticClass(),
             &TRadioButton::StaticClass(), &TRadioGroup::StaticClass(), &TComboBox::StaticClass(),
             &TListBox::StaticClass(),    &TMainMenu::StaticClass(),    &TPopupMenu::StaticClass(),
             &TMenuItem::StaticClass(),   &TPageControl::StaticClass(), &TTabSheet::StaticClass(),
             &TTabSet::StaticClass(),     &TStatusBar::StaticClass(),   &TToolBar::StaticClass(),
             &TToolButton::StaticClass(), &TImageList::StaticClass(),   &TListView::StaticClass(),
             &TTreeView::StaticClass(),   &TStringGrid::StaticClass(),  &TProgressBar::StaticClass(),
             &TStringAlignGrid::StaticClass(),
             &THintWindow::StaticClass(), &TTimer::StaticClass(),       &TDataModule::StaticClass(),
             &TGauge::StaticClass(),
         })
        RegisterClass(*c);
}
