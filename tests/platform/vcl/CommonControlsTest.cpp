/*
 * Exercises the common controls on forms from MakeForm, driving them with simulated clicks and
 * keys and checking the state, events and layout that result. Painting is checked by passing a
 * TCanvas to PaintOn and reading back its recorded texts and operations, so drawing expectations
 * rest on that recording and not on pixels. Most controls are owned by the form and placed on it
 * with SetParent. form->Show() comes before any simulated input; the ProgressBar and Gauge tests
 * use bare controls with no owner.
 */
#include <gtest/gtest.h>

#include "platform/classes/PropertyAccess.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Gauge.h"
#include "platform/vcl/ProgressBar.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/TabSet.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/TreeView.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

TEST(StatusBar, PanelsSitSideBySideAndOwnerDrawnOnesPaintThroughTheHandler) {
    auto form = MakeForm("frmStatus", 300, 200);
    // The bar is 19 pixels tall and docks at the bottom of the 300x200 form, hence its top of 181.
    auto* bar = new TStatusBar(form.get());
    bar->SetParent(form.get());
    EXPECT_EQ(bar->BoundsRect(), Rect(0, 181, 300, 200));   // bottom-aligned
    bar->Panels()->Add()->SetText("Ready");
    auto* p2 = bar->Panels()->Add();
    p2->SetWidth(80);
    p2->SetStyle(TStatusPanelStyle::psOwnerDraw);
    bar->Panels()->Add()->SetText("last");
    // Panel 0 has no width set, and the expected rectangles show it takes 50 pixels; panel 1 is 80
    // wide, so it runs from 50 to 130.
    EXPECT_EQ(bar->PanelRect(1), Rect(50, 0, 130, 19));
    EXPECT_EQ(bar->PanelRect(2), Rect(130, 0, 300, 19));   // the last one takes the rest
    std::vector<int> drawn;
    // Only the owner-drawn panel reaches OnDrawPanel; the bar writes the other panels' text
    // itself, so the canvas holds Ready and last but nothing for panel 1.
    bar->OnDrawPanel = [&](TObject*, TStatusPanel* panel, TRect) { drawn.push_back(panel->Index()); };
    TCanvas canvas;
    bar->PaintOn(canvas);
    EXPECT_EQ(drawn, std::vector<int>{1});
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"Ready", "last"}));
    // Panel items can also be set through the property path API, with non-ASCII text kept as
    // given.
    SetPropValueByPath(bar->Panels()->Items(0), "Text", Variant("就绪"));
    EXPECT_EQ(bar->Panels()->Items(0)->Text(), "就绪");
}

TEST(ToolBar, ButtonsLineUpAndReactByStyle) {
    auto form = MakeForm("frmTools");
    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    // Each button is owned by the form but parented to the toolbar, which lines the buttons up
    // left to right in the order they are parented.
    auto add = [&](TToolButtonStyle style) {
        auto* b = new TToolButton(form.get());
        b->SetStyle(style);
        b->SetParent(bar);
        return b;
    };
    auto* plain = add(TToolButtonStyle::tbsButton);
    add(TToolButtonStyle::tbsSeparator);
    auto* check1 = add(TToolButtonStyle::tbsCheck);
    auto* check2 = add(TToolButtonStyle::tbsCheck);
    auto* drop = add(TToolButtonStyle::tbsDropDown);
    // Worked from the expected positions: the plain button and the separator together take 31
    // pixels, the two check buttons between 31 and 77 take 46, and the drop-down button is 36
    // wide.
    EXPECT_EQ(check1->Left(), 31);
    EXPECT_EQ(drop->Left(), 77);
    EXPECT_EQ(drop->Width(), 36);
    form->Show();

    auto* item = new TMenuItem(form.get());
    int itemClicks = 0;
    item->SetCaption("&Query");
    item->OnClick = [&](TObject*) { ++itemClicks; };
    // Linking a menu item makes a click on the button run the item's OnClick and gives the button
    // the item's caption, ampersand included.
    plain->SetMenuItem(item);
    Click(*plain);
    EXPECT_EQ(itemClicks, 1);
    EXPECT_EQ(plain->Caption(), "&Query");
    // With captions shown, painting writes the caption with the accelerator ampersand removed.
    bar->SetShowCaptions(true);
    TCanvas canvas;
    plain->PaintOn(canvas);
    EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"Query"});
    // The caption is written over the face (and image) without filling its rectangle.
    for (const TCanvasOp& op : canvas.Ops())
        if (!op.Text.empty()) EXPECT_EQ(op.BrushStyle, TBrushStyle::bsClear);

    // Grouped check buttons act as a radio group, so pressing check2 releases check1.
    check1->SetGrouped(true);
    check2->SetGrouped(true);
    Click(*check1);
    Click(*check2);
    EXPECT_FALSE(check1->Down());
    EXPECT_TRUE(check2->Down());

    auto* menu = new TPopupMenu(form.get());
    drop->SetDropdownMenu(menu);
    int dropClicks = 0;
    drop->OnClick = [&](TObject*) { ++dropClicks; };
    // A click at x 5 lands on the face and fires OnClick without opening the menu; the click 3
    // pixels from the right edge opens the menu with the button as PopupComponent and fires no
    // OnClick.
    Click(*drop, 5, 5);
    EXPECT_EQ(dropClicks, 1);
    EXPECT_FALSE(menu->IsOpen());
    Click(*drop, drop->Width() - 3, 5);   // the arrow
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->PopupComponent(), drop);
    EXPECT_EQ(dropClicks, 1);
    // Freeing the menu clears the button's reference to it.
    delete menu;
    EXPECT_EQ(drop->DropdownMenu(), nullptr);
}

TEST(SpeedButton, GroupedButtonsStayDownOneAtATime) {
    auto form = MakeForm("frmSpeed");
    std::vector<TSpeedButton*> buttons;
    // All three buttons share GroupIndex 1, so at most one of them is down at a time.
    for (int i = 0; i < 3; ++i) {
        auto* b = new TSpeedButton(form.get());
        b->SetParent(form.get());
        b->SetGroupIndex(1);
        buttons.push_back(b);
    }
    form->Show();
    Click(*buttons[0]);
    Click(*buttons[2]);
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_TRUE(buttons[2]->Down());
    Click(*buttons[2]);   // the last one down stays down
    EXPECT_TRUE(buttons[2]->Down());
    // AllowAllUp lets the last button that is down be released by clicking it again.
    buttons[2]->SetAllowAllUp(true);
    Click(*buttons[2]);
    EXPECT_FALSE(buttons[2]->Down());
}

TEST(PageControl, ChangingPagesAsksFirstAndHiddenTabsAreSkipped) {
    auto form = MakeForm("frmPages");
    auto* pc = new TPageControl(form.get());
    pc->SetParent(form.get());
    std::vector<TTabSheet*> pages;
    // Four sheets; the second is hidden below, so visible tab indices skip it.
    for (const char* caption : {"Head", "Hidden", "Detail", "More"}) {
        auto* t = new TTabSheet(form.get());
        t->SetCaption(caption);
        t->SetPageControl(pc);
        pages.push_back(t);
    }
    pages[1]->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), pages[0]);
    // TabIndex counts only visible tabs, so Detail, the third page, is tab 1.
    EXPECT_EQ(pages[2]->TabIndex(), 1);
    // A hidden sheet cannot be made the active page.
    EXPECT_THROW(pc->SetActivePage(pages[1]), EInvalidOperation);
    bool allow = false;
    int changes = 0;
    // OnChanging gets a writable flag; leaving it false vetoes the switch, and OnChange is not
    // called then.
    pc->OnChanging = [&](TObject*, bool& a) { a = allow; };
    pc->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    // Clicks just inside the left edge of visible tab 1, the Detail tab.
    Click(*pc, pc->TabRect(1).Left + 1, 2);
    EXPECT_EQ(pc->ActivePage(), pages[0]);   // refused
    allow = true;
    Click(*pc, pc->TabRect(1).Left + 1, 2);
    EXPECT_EQ(pc->ActivePage(), pages[2]);
    EXPECT_TRUE(pages[2]->Visible());
    EXPECT_FALSE(pages[0]->Visible());
    // Ctrl+Tab moves to the next visible tab and wraps from the last back to the first, skipping
    // the hidden sheet.
    PressKey(*form, VK_TAB, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(pc->ActivePage(), pages[3]);
    PressKey(*form, VK_TAB, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(pc->ActivePage(), pages[0]);   // wraps past the hidden one
    // Three accepted changes: to Detail, to More and back to Head; the vetoed click adds none.
    EXPECT_EQ(changes, 3);
    delete pages[0];   // the next page shows
    // The page after Head is the hidden sheet, so Detail becomes active; PageCount still counts
    // the hidden sheet, four less the freed one.
    EXPECT_EQ(pc->ActivePage(), pages[2]);
    EXPECT_EQ(pc->PageCount(), 3);
}

TEST(TabSet, OnChangeMayRefuseANewTab) {
    auto form = MakeForm("frmTabs");
    auto* tabs = new TTabSet(form.get());
    tabs->SetParent(form.get());
    // The newline-separated text becomes three tabs, indices 0 to 2.
    tabs->Tabs()->SetText("One\nTwo\nThree");
    tabs->SetTabIndex(0);
    // OnChange receives the index being moved to and may clear allow to keep the current tab; here
    // tab 2 is always refused.
    tabs->OnChange = [](TObject*, int newTab, bool& allow) { allow = newTab != 2; };
    form->Show();
    Click(*tabs, tabs->TabRect(2).Left + 1, 2);
    EXPECT_EQ(tabs->TabIndex(), 0);
    Click(*tabs, tabs->TabRect(1).Left + 1, 2);
    EXPECT_EQ(tabs->TabIndex(), 1);
}

TEST(ListView, SelectsItemsAndEditsCaptions) {
    auto form = MakeForm("frmList");
    auto* lv = new TListView(form.get());
    lv->SetParent(form.get());
    // Report style lays the items out in rows under a header row holding the two columns.
    lv->SetViewStyle(TViewStyle::vsReport);
    lv->Columns()->Add()->SetCaption("Code");
    lv->Columns()->Add()->SetCaption("Name");
    for (const char* c : {"A01", "A02", "A03"}) {
        auto* item = lv->AddItem();
        item->SetCaption(c);
        // Each item carries its code as the caption and one sub-item, which is shown in the Name
        // column.
        item->SubItems()->Add(std::string("name of ") + c);
    }
    std::vector<std::string> selected;
    // Only calls with sel true are recorded, so the vector lists items in the order they were
    // selected.
    lv->OnSelectItem = [&](TObject*, TListItem* item, bool sel) {
        if (sel) selected.push_back(item->Caption());
    };
    form->Show();
    // The header takes up the first row height, so y = twice the row height plus 2 falls inside
    // the second item, index 1.
    Click(*lv, 5, lv->RowHeight() * 2 + 2);   // second row under the header
    EXPECT_EQ(lv->ItemIndex(), 1);
    PressKey(*form, VK_DOWN);
    // The click selected A02, and Down then moved the selection to A03.
    EXPECT_EQ(selected, (std::vector<std::string>{"A02", "A03"}));

    // OnEdited may change the text before it is stored; here it appends an exclamation mark, so
    // typing B9 stores B9!.
    lv->OnEdited = [](TObject*, TListItem*, std::string& text) { text += "!"; };
    // F2 starts editing the caption of the current item, A03 at index 2.
    PressKey(*form, VK_F2);
    ASSERT_TRUE(lv->IsEditing());
    TypeText(*form, "B9");
    PressKey(*form, VK_RETURN);
    EXPECT_EQ(lv->Items(2)->Caption(), "B9!");
    // After Enter commits the edit, focus is back on the list view itself.
    EXPECT_EQ(form->ActiveControl(), lv);
    lv->SetReadOnly(true);
    // A read-only list view refuses to start editing a caption.
    EXPECT_FALSE(lv->Items(0)->EditCaption());
    TCanvas canvas;
    lv->PaintOn(canvas);
    // Painted texts come in order: the two column titles, then A01 and its sub-item, so index 3 is
    // A01's Name cell.
    EXPECT_EQ(canvas.Texts()[0], "Code");
    EXPECT_EQ(canvas.Texts()[3], "name of A01");

    // Without the header row the rows start at the top and no click reaches a column.
    int columnClicks = 0;
    lv->OnColumnClick = [&](TObject*, TListColumn*) { ++columnClicks; };
    lv->SetShowColumnHeaders(false);
    Click(*lv, 5, 2);
    EXPECT_EQ(lv->ItemIndex(), 0);
    EXPECT_EQ(columnClicks, 0);
    TCanvas headless;
    lv->PaintOn(headless);
    // The first painted text is now the first caption rather than a column title.
    EXPECT_EQ(headless.Texts()[0], "A01");
}

TEST(ListAndTreeView, TextStandsBesideTheImage) {
    auto form = MakeForm("frmImages");
    auto* images = new TImageList(form.get());
    // One 16x16 image, index 0, shared by both controls.
    images->AddMasked(TBitmap(16, 16), clNone);
    auto* lv = new TListView(form.get());
    lv->SetParent(form.get());
    lv->SetSmallImages(images);
    TListItem* item = lv->AddItem();
    item->SetCaption("A01");
    item->SetImageIndex(0);
    auto* tv = new TTreeView(form.get());
    tv->SetParent(form.get());
    tv->SetImages(images);
    TTreeNode* node = tv->Items()->Add(nullptr, "A");
    node->SetImageIndex(0);
    node->SetSelectedIndex(0);
    // Each control is painted in turn and must draw the image before writing its text.
    for (TControl* control : std::initializer_list<TControl*>{lv, tv}) {
        SCOPED_TRACE(control->ClassName());
        TCanvas canvas;
        control->PaintOn(canvas);
        int imageRight = -1, textLeft = -1;
        for (const TCanvasOp& op : canvas.Ops()) {
            // Only the first image drawn and the first text written are compared: the text must
            // start at or right of the image's right edge.
            if (op.Op == TCanvasOp::Kind::Draw && imageRight < 0) imageRight = op.Rect.Right;
            if (!op.Text.empty() && textLeft < 0) textLeft = op.At.X;
        }
        ASSERT_GE(imageRight, 0);
        EXPECT_GE(textLeft, imageRight);
    }
}

TEST(TreeView, NodesByAbsoluteIndexAndKeyboardWalk) {
    auto form = MakeForm("frmTree");
    auto* tv = new TTreeView(form.get());
    tv->SetParent(form.get());
    // Add with a node as its argument adds a sibling at that node's level, here a second root B;
    // Insert then places AB before B.
    auto* a = tv->Items()->Add(nullptr, "A");
    auto* a1 = tv->Items()->AddChild(a, "A1");
    tv->Items()->AddChild(a1, "A1x");
    tv->Items()->AddChild(a, "A2");
    auto* b = tv->Items()->Add(a, "B");
    tv->Items()->Insert(b, "AB");
    // Absolute indices follow depth-first order: each node comes before all of its descendants,
    // and they all come before its next sibling.
    const char* order[] = {"A", "A1", "A1x", "A2", "AB", "B"};
    ASSERT_EQ(tv->Items()->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tv->Items()->Item(i)->Text(), order[i]);
        EXPECT_EQ(tv->Items()->Item(i)->AbsoluteIndex(), i);
    }
    // An index past the last node yields null.
    EXPECT_EQ(tv->Items()->Item(6), nullptr);
    // Level counts from 0 at the roots, so A1x, a grandchild of A, is at level 2.
    EXPECT_EQ(tv->Items()->Item(2)->Level(), 2);

    std::vector<std::string> changes;
    // Records each selection change by node text, or by a dash when the selection becomes null.
    tv->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : "-"); };
    form->Show();
    tv->SetSelected(a);
    PressKey(*form, VK_DOWN);   // A is collapsed: B's sibling AB is next
    PressKey(*form, VK_UP);
    // Expanding A leaves the selection alone, so it adds no entry to changes.
    PressKey(*form, VK_RIGHT);  // expand A
    PressKey(*form, VK_DOWN);
    PressKey(*form, VK_LEFT);   // A1 has children but is collapsed: go to the parent
    EXPECT_EQ(changes, (std::vector<std::string>{"A", "AB", "A", "A1", "A"}));
    tv->SetSelected(tv->Items()->Item(2));   // shows the node: its parents open
    EXPECT_TRUE(a1->Expanded());
    a->Collapse(false);   // the selection moves up to the collapsed node
    EXPECT_EQ(tv->Selected(), a);
    // Deleting A removes it and its three descendants, clears the selection and leaves AB and B.
    a->Delete();
    EXPECT_EQ(tv->Selected(), nullptr);
    EXPECT_EQ(tv->Items()->Count(), 2);
}

TEST(ProgressBar, PositionStaysWithinTheRange) {
    TProgressBar bar(nullptr);
    bar.SetMax(50);
    bar.SetStep(20);
    // Each step adds 20, giving 20, 40 and then 60, which is held at Max 50.
    bar.StepIt();
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_DOUBLE_EQ(bar.Fraction(), 1.0);
    bar.SetMin(60);   // the range moves, the position with it
    EXPECT_EQ(bar.Position(), 60);
}

TEST(Gauge, ProgressStaysInRangeAndShowsItsPercent) {
    TGauge gauge(nullptr);
    gauge.SetBounds(0, 0, 102, 20);
    gauge.SetForeColor(clBlue);
    gauge.SetMaxValue(3);
    // Each case gives the progress set, the value kept after clamping to 0..3 and the percent,
    // which is truncated: 1 of 3 gives 33 and 2 of 3 gives 66, while 4 is held at 3 and -1 at 0.
    const struct {
        int progress, kept, percent;
    } cases[] = {{1, 1, 33}, {2, 2, 66}, {3, 3, 100}, {4, 3, 100}, {-1, 0, 0}};
    for (const auto& c : cases) {
        gauge.SetProgress(c.progress);
        EXPECT_EQ(gauge.Progress(), c.kept) << c.progress;
        EXPECT_EQ(gauge.PercentDone(), c.percent) << c.progress;
    }
    // Setting MinValue to 10, above MaxValue 3, pulls MaxValue up to 10 and leaves a range with no
    // width.
    gauge.SetMinValue(10);   // the range moves, the progress with it
    EXPECT_EQ(gauge.MaxValue(), 10);
    EXPECT_EQ(gauge.Progress(), 10);
    EXPECT_EQ(gauge.PercentDone(), 0) << "an empty range is never done";

    gauge.SetMinValue(0);
    // With a range of 0..200, progress 50 is 25 percent.
    gauge.SetMaxValue(200);
    gauge.SetProgress(50);
    TCanvas canvas;
    gauge.PaintOn(canvas);
    EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"25%"});
    bool filled = false;
    // The gauge is 102 wide; a 25-pixel fill is a quarter of 100, the width left inside the frame.
    for (const TCanvasOp& op : canvas.Ops())
        if (op.Op == TCanvasOp::Kind::FillRect && op.BrushColor == clBlue) {
            filled = true;
            EXPECT_EQ(op.Rect.Width(), 25) << "a quarter of the inside of the frame";
        }
    EXPECT_TRUE(filled);
}
