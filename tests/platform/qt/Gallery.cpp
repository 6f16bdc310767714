/*
 * Builds one test window, holding a client dataset, menus, a tool bar, panels and a page control
 * full of controls, for the screen tests to show, paint, click and type into. The constructor
 * works in a fixed order. The dataset is defined, filled and bound to a data source, and the image
 * list is built, before any menu, tool bar or data-aware control refers to them. The page sheets
 * exist before the grids and lists are placed on them. Every component gets the form as owner, and
 * the form itself sits in a TFormPtr. Controls() walks the finished parent tree.
 * SwallowInPreview() replaces the form's key handlers, so it is called after construction.
 */
#include "tests/platform/qt/Gallery.h"

#include "platform/db/Field.h"

// Built once, on the first call, as a function-local static. It names TWinControl's record as its
// parent, which chains this class to its base.
const TClassInfo& TSelfPaintedBox::StaticClass() {
    static const TClassInfo info("TSelfPaintedBox", &TWinControl::StaticClass());
    return info;
}

// Fills a rectangle inset 4 pixels from every edge. For the 40×40 box placed in the gallery this
// is Rect(4, 4, 36, 36), which leaves a 4-pixel unpainted border.
void TSelfPaintedBox::PaintOn(TCanvas& canvas) {
    canvas.Brush()->SetColor(kSelfPaintColour);
    canvas.FillRect(Rect(4, 4, Width() - 4, Height() - 4));
}

// Same pattern as TSelfPaintedBox: a static record, created once, whose parent is TEdit's record.
const TClassInfo& TCodeEdit::StaticClass() {
    static const TClassInfo info("TCodeEdit", &TEdit::StaticClass());
    return info;
}

namespace {
// Creates a T with the given owner, then names, parents and positions it. The caption is only set
// when it is non-empty. The SetCaption call is still compiled for every T, so each type used here
// must declare it.
template <typename T>
T* Place(TComponent* owner, TWinControl* parent, const std::string& name, int left, int top, int width, int height,
         const std::string& caption = {}) {
    auto* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    if (!caption.empty()) c->SetCaption(caption);
    return c;
}

// A square of the glyph colour on a white background (white is transparent).
void PaintGlyph(TBitmap& b) {
    // Width is used for both axes, so only the top-left Width×Width square is visited. For the
    // 16×16 glyph, pixels 3..12 on each axis get kGlyphColour: a 10×10 square with a 3-pixel white
    // border.
    const int size = b.Width();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            b.SetPixels(x, y, x >= 3 && x < size - 3 && y >= 3 && y < size - 3 ? kGlyphColour : clWhite);
}

// The item is owned by owner but hung under parent through Add. A shortCut of 0 leaves the item
// without a shortcut key.
TMenuItem* MenuItem(TComponent* owner, TMenuItem* parent, const std::string& name, const std::string& caption,
                    TShortCut shortCut = 0) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    parent->Add(item);
    return item;
}

// Depth-first pre-order: each control is appended before its own children. A panel therefore comes
// just before its contents, and siblings keep their Controls(i) order.
void CollectControls(const TWinControl& parent, std::vector<TControl*>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        out.push_back(c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) CollectControls(*w, out);
    }
}
}  // namespace

TGallery::TGallery() : form(NewForm<TForm>(nullptr)) {
    TForm* f = form.get();
    f->SetName("frmGallery");
    f->SetCaption("设置分录性质-费用调整单");
    f->Font()->SetName("宋体");
    f->Font()->SetCharset(GB2312_CHARSET);
    // A negative height; QtCanvasTest checks that -12 converts to a 12-pixel Qt font.
    f->Font()->SetHeight(-12);
    f->SetBounds(40, 30, 820, 600);
    f->SetShowHint(true);

    // The data of the data-aware controls.
    cds = new TClientDataSet(f);
    cds->SetName("cdsMain");
    src = new TDataSource(f);
    src->SetName("dsMain");
    // The order of these Add calls fixes the field indices 0..4 that the labels loop below relies
    // on: MB001 is 0 and MB003 is 4.
    cds->FieldDefs().Add("MB001", TFieldType::ftString, 4);
    cds->FieldDefs().Add("MB002", TFieldType::ftString, 10);
    cds->FieldDefs().Add("MB021", TFieldType::ftString, 1);
    cds->FieldDefs().Add("MB048", TFieldType::ftString, 1);
    cds->FieldDefs().Add("MB003", TFieldType::ftInteger);
    // Must follow the field definitions and come before Fields(i), Append or FieldByName, which
    // need the created fields.
    cds->CreateDataSet();
    const char* labels[] = {"单据性质", "名称", "汇总", "方式", "序号"};
    for (int i = 0; i < 5; ++i) cds->Fields(i)->SetDisplayLabel(labels[i]);
    const struct {
        const char *code, *name, *sum, *way;
        int seq;
    } rows[] = {{"ADJ1", "差旅费调整", "Y", "1", 10}, {"ADJ2", "运费调整", "N", "2", 20}, {"ADJ3", "杂费", "Y", "2", 30}};
    // Each row is appended, filled and posted, giving three records in this order: ADJ1, ADJ2,
    // ADJ3.
    for (const auto& r : rows) {
        cds->Append();
        cds->FieldByName("MB001")->SetAsString(r.code);
        cds->FieldByName("MB002")->SetAsString(r.name);
        cds->FieldByName("MB021")->SetAsString(r.sum);
        cds->FieldByName("MB048")->SetAsString(r.way);
        cds->FieldByName("MB003")->SetAsInteger(r.seq);
        cds->Post();
    }
    // Moves back to ADJ1, so the bound controls start on the first record. The input tests count
    // from here: a click on the grid's second data row gives ADJ2, and two wheel notches down give
    // ADJ3.
    cds->First();
    src->SetDataSet(cds);

    images = new TImageList(f);
    images->SetName("ilTools");
    // This stack bitmap lives until the constructor ends; bitBtn and speedButton Assign from it
    // further down.
    TBitmap glyph(16, 16);
    PaintGlyph(glyph);
    glyph.SetTransparentColor(clWhite);
    // Added twice, so indices 0 and 1 hold the same picture. tbSave uses index 1 and the other
    // users index 0.
    images->AddMasked(glyph, clWhite);
    images->AddMasked(glyph, clWhite);

    menu = new TMainMenu(f);
    menu->SetName("mnMain");
    // Gives miAdd's SetImageIndex(0) an image list to index into.
    menu->SetImages(images);
    f->SetMenu(menu);
    miFile = MenuItem(f, menu->Items(), "miFile", "文件(&F)");
    MenuItem(f, miFile, "miAdd", "新增(&A)", TextToShortCut("F5"))->SetImageIndex(0);
    miSave = MenuItem(f, miFile, "miSave", "保存(&S)", TextToShortCut("F12"));
    MenuItem(f, miFile, "miLine", "-");
    MenuItem(f, miFile, "miQuit", "退出(&X)");
    TMenuItem* miView = MenuItem(f, menu->Items(), "miView", "查看(&V)");
    MenuItem(f, miView, "miGrid", "表格(&G)")->SetChecked(true);
    MenuItem(f, miView, "miPrint", "打印(&P)")->SetEnabled(false);

    popup = new TPopupMenu(f);
    popup->SetName("pmGrid");
    MenuItem(f, popup->Items(), "miCopy", "复制(&C)", TextToShortCut("Ctrl+C"));
    MenuItem(f, popup->Items(), "miPaste", "粘贴(&P)");

    toolBar = Place<TToolBar>(f, f, "tbMain", 0, 0, 820, 29);
    toolBar->SetImages(images);
    tbAdd = Place<TToolButton>(f, toolBar, "btnAdd", 0, 0, 23, 22);
    tbAdd->SetImageIndex(0);
    tbAdd->SetHint("新增|新增一笔记录");
    // The separator takes index 1 among the tool buttons. That makes btnPrint index 3, which is
    // the button QtInputTest fetches with Buttons(3).
    Place<TToolButton>(f, toolBar, "btnSep", 0, 0, 8, 22)->SetStyle(TToolButtonStyle::tbsSeparator);
    auto* tbSave = Place<TToolButton>(f, toolBar, "btnSave", 0, 0, 23, 22);
    tbSave->SetImageIndex(1);
    tbSave->SetEnabled(false);
    // A local named tbDrop holds the button named "btnPrint". Its drop-down style plus popup make
    // its arrow open pmGrid under the button.
    auto* tbDrop = Place<TToolButton>(f, toolBar, "btnPrint", 0, 0, 23, 22);
    tbDrop->SetStyle(TToolButtonStyle::tbsDropDown);
    tbDrop->SetImageIndex(0);
    tbDrop->SetDropdownMenu(popup);

    statusBar = Place<TStatusBar>(f, f, "sbMain", 0, 560, 820, 20);
    statusBar->SetAlign(TAlign::alBottom);
    // Each panel's width is set through Items(i) right after its Add, so index i is the panel just
    // added; the last panel gets no width.
    statusBar->Panels()->Add()->SetText("浏览");
    statusBar->Panels()->Items(0)->SetWidth(80);
    statusBar->Panels()->Add()->SetText("第 1 笔/共 3 笔");
    statusBar->Panels()->Items(1)->SetWidth(160);
    statusBar->Panels()->Add()->SetText("ADJ1");

    // The panel and the splitter are both alLeft, with the splitter at x 400 beside the 400-wide
    // panel. Dragging it 30 pixels in the input test gives the panel a width of 430 and moves the
    // pages to 434, past the splitter's 4 pixels.
    left = Place<TPanel>(f, f, "pnlLeft", 0, 29, 400, 500);
    left->SetAlign(TAlign::alLeft);
    left->SetBevelOuter(TPanelBevel::bvNone);
    splitter = Place<TSplitter>(f, f, "splLeft", 400, 29, 4, 500);
    splitter->SetAlign(TAlign::alLeft);

    // The edit is placed before its label so that SetFocusControl below has a control to point at.
    edit = Place<TEdit>(f, left, "edMB001", 110, 8, 120, 22);
    edit->SetText("ADJ1");
    label = Place<TLabel>(f, left, "lblMB001", 8, 12, 0, 0, "单据性质(&D):");
    label->SetFocusControl(edit);
    codeEdit = Place<TCodeEdit>(f, left, "edCode", 240, 8, 100, 22);
    codeEdit->SetText("代码");
    maskEdit = Place<TMaskEdit>(f, left, "edDate", 110, 36, 120, 22);
    // With this mask, the input test types 20250228 and reads back 2025/02/28, so the slashes are
    // literals held in the text.
    maskEdit->SetEditMask("!9999/99/99;1;_");
    maskEdit->SetText("20240131");

    combo = Place<TComboBox>(f, left, "cboMB048", 110, 64, 120, 22);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->Items()->Add("逐张");
    combo->Items()->Add("汇总");
    combo->SetItemIndex(0);
    ownerCombo = Place<TComboBox>(f, left, "cboColor", 240, 64, 140, 22);
    ownerCombo->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    for (const char* s : {"红色", "绿色", "蓝色"}) ownerCombo->Items()->Add(s);
    ownerCombo->SetItemIndex(2);
    // Paints on the combo's own canvas. The background uses clHighlight when the item is selected
    // and clWindow otherwise. A swatch spans left+2..left+30, inset 2 vertically, and the text
    // starts at left+36. For a rect of (0,0,140,20) the swatch is (2,2,30,18) and the text is
    // drawn at x 36. The clear brush keeps the text from filling its own background.
    ownerCombo->OnDrawItem = [this](TWinControl*, int index, TRect rect, TOwnerDrawState state) {
        TCanvas& c = *ownerCombo->Canvas();
        c.Brush()->SetColor(state.Contains(TOwnerDrawStateItem::odSelected) ? clHighlight : clWindow);
        c.FillRect(rect);
        c.Brush()->SetColor(kSwatchColour);
        c.FillRect(Rect(rect.Left + 2, rect.Top + 2, rect.Left + 30, rect.Bottom - 2));
        c.Brush()->SetStyle(TBrushStyle::bsClear);
        c.TextOut(rect.Left + 36, rect.Top + 2, ownerCombo->Items()->Strings(index));
    };

    check = Place<TCheckBox>(f, left, "chkMB021", 8, 92, 150, 18, "汇总科目(&M)");
    check->SetChecked(true);
    // Both radio buttons share the panel as parent. The input test expects a click on radio2 to
    // uncheck radio1.
    radio1 = Place<TRadioButton>(f, left, "rbDebit", 170, 92, 100, 18, "借方");
    radio1->SetChecked(true);
    radio2 = Place<TRadioButton>(f, left, "rbCredit", 270, 92, 100, 18, "贷方");
    radioGroup = Place<TRadioGroup>(f, left, "rgWay", 8, 116, 180, 60, "生成方式");
    radioGroup->Items()->Add("逐张");
    radioGroup->Items()->Add("汇总");
    radioGroup->SetColumns(2);
    radioGroup->SetItemIndex(1);

    dataGroup = Place<TGroupBox>(f, left, "gbData", 196, 116, 196, 172, "分录资料");
    dbEdit = Place<TDBEdit>(f, dataGroup, "edMB002", 8, 20, 120, 22);
    dbEdit->SetDataSource(src);
    dbEdit->SetDataField("MB002");
    dbCheck = Place<TDBCheckBox>(f, dataGroup, "chkDBMB021", 8, 46, 150, 18, "科目汇总");
    dbCheck->SetValueChecked("Y");
    dbCheck->SetValueUnchecked("N");
    dbCheck->SetDataSource(src);
    dbCheck->SetDataField("MB021");
    // Items are the captions and Values the stored strings, paired by index. ADJ1's MB048 value
    // "1" therefore shows the first item.
    dbRadio = Place<TDBRadioGroup>(f, dataGroup, "rdgMB048", 8, 66, 180, 42, "方式");
    dbRadio->Items()->Add("逐张");
    dbRadio->Items()->Add("汇总");
    dbRadio->Values()->Add("1");
    dbRadio->Values()->Add("2");
    dbRadio->SetColumns(2);
    dbRadio->SetDataSource(src);
    dbRadio->SetDataField("MB048");
    // Each item is "caption\tvalue", which the map list reads. This combo, dbRadio and the plain
    // combo all show MB048 in their own way.
    dbCombo = Place<TwwDBComboBox>(f, dataGroup, "cboMB048G", 8, 112, 84, 22);
    dbCombo->SetMapList(true);
    dbCombo->Items()->Add("逐张\t1");
    dbCombo->Items()->Add("汇总\t2");
    dbCombo->SetDataSource(src);
    dbCombo->SetDataField("MB048");
    dbComboDlg = Place<TwwDBComboDlg>(f, dataGroup, "edMB001Dlg", 96, 112, 92, 22);
    dbComboDlg->SetDataSource(src);
    dbComboDlg->SetDataField("MB001");
    dbText = Place<TDBText>(f, dataGroup, "txtMB002C", 8, 142, 120, 16);
    dbText->SetDataSource(src);
    dbText->SetDataField("MB002");

    button = Place<TButton>(f, left, "btnOK", 8, 184, 80, 26, "确定(&O)");
    button->SetDefault(true);
    // The input test expects the tool tip to show only the part before the '|'.
    button->SetHint("保存并关闭|保存这笔记录");
    bitBtn = Place<TBitBtn>(f, left, "btnCancel", 96, 184, 92, 26, "取消");
    bitBtn->Glyph()->Assign(&glyph);
    speedButton = Place<TSpeedButton>(f, left, "sbLookup", 8, 216, 24, 22);
    speedButton->Glyph()->Assign(&glyph);
    progress = Place<TProgressBar>(f, left, "pbWork", 40, 219, 148, 16);
    progress->SetPosition(60);

    scrollBox = Place<TScrollBox>(f, left, "sbxNotes", 8, 244, 180, 44);
    Place<TLabel>(f, scrollBox, "lblNotes", 6, 12, 0, 0, "滚动区域");
    bevel = Place<TBevel>(f, left, "bvLine", 8, 296, 384, 2);
    bevel->SetShape(TBevelShape::bsTopLine);
    tabSet = Place<TTabSet>(f, left, "tsFilter", 8, 304, 300, 24);
    for (const char* s : {"全部", "借方", "贷方"}) tabSet->Tabs()->Add(s);
    tabSet->SetTabIndex(0);
    selfPainted = Place<TSelfPaintedBox>(f, left, "bxSelf", 8, 336, 40, 40);

    // alClient takes what the left panel and the splitter leave, so the page control's position
    // follows the splitter.
    pages = Place<TPageControl>(f, f, "pgHead", 404, 29, 416, 500);
    pages->SetAlign(TAlign::alClient);
    // Each sheet is owned by the form and joins the page control through SetPageControl. The call
    // order sets the tab order: grid 0, lists 1, owner 2.
    auto page = [&](const std::string& name, const std::string& caption) {
        auto* t = new TTabSheet(f);
        t->SetName(name);
        t->SetCaption(caption);
        t->SetPageControl(pages);
        return t;
    };
    pageGrid = page("tsGrid", "分录");
    pageLists = page("tsLists", "列表");
    pageOwner = page("tsOwner", "自绘");
    pages->SetActivePage(pageGrid);
    pages->SetOwnerDraw(true);
    // The owner page's tab always gets kOwnerTabColour, even when active; otherwise active tabs
    // get clWindow and the rest clBtnFace. The brush goes clear only for the caption, then back to
    // solid so the next FillRect fills.
    pages->OnDrawTab = [this](TObject*, int tab, TRect rect, bool active) {
        TCanvas& c = *pages->Canvas();
        c.Brush()->SetColor(pages->TabPage(tab) == pageOwner ? kOwnerTabColour : active ? clWindow : clBtnFace);
        c.FillRect(rect);
        c.Brush()->SetStyle(TBrushStyle::bsClear);
        c.AlignedText(rect, pages->TabPage(tab)->Caption(), TAlignment::taCenter);
        c.Brush()->SetStyle(TBrushStyle::bsSolid);
    };

    // alTop takes the top 200 pixels, and the alClient string grid gets the rest. The popup menu
    // is what a right click on the grid opens in the input test.
    dbGrid = Place<TwwDBGrid>(f, pageGrid, "gdHead", 0, 0, 400, 200);
    dbGrid->SetAlign(TAlign::alTop);
    dbGrid->SetDataSource(src);
    dbGrid->SetPopupMenu(popup);
    stringGrid = Place<TStringGrid>(f, pageGrid, "sgDetail", 0, 200, 400, 200);
    stringGrid->SetAlign(TAlign::alClient);
    // The grid is sized before SetCells, so columns 0..2 and rows 0..3 exist. SetCells takes
    // column first, which is why cells[r][c] goes to (c, r).
    stringGrid->SetColCount(3);
    stringGrid->SetRowCount(4);
    const char* cells[4][3] = {{"科目", "借方", "贷方"}, {"6601", "100.00", ""}, {"2202", "", "100.00"}, {"合计", "100.00", "100.00"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) stringGrid->SetCells(c, r, cells[r][c]);

    listView = Place<TListView>(f, pageLists, "lvAccounts", 8, 8, 380, 110);
    listView->SetViewStyle(TViewStyle::vsReport);
    listView->Columns()->Add()->SetCaption("代码");
    listView->Columns()->Items(0)->SetWidth(100);
    listView->Columns()->Add()->SetCaption("名称");
    listView->Columns()->Items(1)->SetWidth(200);
    for (const auto& [code, name] : {std::pair{"6601", "销售费用"}, {"6602", "管理费用"}, {"2202", "应付账款"}}) {
        TListItem* item = listView->AddItem();
        item->SetCaption(code);
        item->SubItems()->Add(name);
    }
    listView->SetItemIndex(1);
    treeView = Place<TTreeView>(f, pageLists, "tvAccounts", 8, 126, 180, 150);
    // A nullptr parent makes "科目" a top-level node. 费用 (with 差旅费 under it) and 负债 hang below it.
    TTreeNode* root = treeView->Items()->Add(nullptr, "科目");
    TTreeNode* expense = treeView->Items()->AddChild(root, "费用");
    treeView->Items()->AddChild(expense, "差旅费");
    treeView->Items()->AddChild(root, "负债");
    root->Expand(true);
    listBox = Place<TListBox>(f, pageLists, "lbPhrases", 196, 126, 190, 80);
    for (const char* s : {"常用摘要一", "常用摘要二", "常用摘要三"}) listBox->Items()->Add(s);
    listBox->SetItemIndex(0);
    memo = Place<TMemo>(f, pageLists, "mmRemark", 196, 212, 190, 64);
    memo->SetText("备注第一行\r\n第二行");
    dbMemo = Place<TDBMemo>(f, pageLists, "mmMB002", 8, 284, 180, 44);
    dbMemo->SetDataSource(src);
    dbMemo->SetDataField("MB002");
}

// Defined here rather than in the header, where the member types are complete.
TGallery::~TGallery() = default;

// Key preview lets the form's handlers see keys before the focused control. Setting key to 0
// consumes the key. Any earlier OnKeyDown and OnKeyPress are replaced. Typing "aqb" and then F8
// leaves Previewed as "q;F8;" and the edit holding "ab".
void TGallery::SwallowInPreview() {
    form->SetKeyPreview(true);
    form->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_F8) return;
        Previewed += "F8;";
        key = 0;
    };
    form->OnKeyPress = [this](TObject*, char32_t& key) {
        if (key != U'q') return;
        Previewed += "q;";
        key = 0;
    };
}

std::vector<TControl*> TGallery::Controls() const {
    std::vector<TControl*> out;
    // Starts from the form's children, so the form itself is not in the list.
    CollectControls(*form, out);
    return out;
}
