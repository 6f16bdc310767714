/*
 * Builds the user options dialog entirely in code. A General page holds four input check boxes,
 * and a Display page has a list that switches between a number-format panel and a money-format
 * panel, each with a live example. On show the dialog loads the stored number settings and, when
 * its owner is a data-module window, the input flags and the home currency's decimals. It then
 * snapshots every check box. OK writes back only the settings whose boxes differ from that
 * snapshot, and ExecuteOptions returns the boxes' states to the caller only on OK.
 */
#include "src/display/OptionsCF.h"

#include <array>
#include <initializer_list>

#include "platform/classes/StringList.h"
#include "platform/db/NumberFormat.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Panel.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/DBLabel.h"
#include "src/controls/ExtPage.h"
#include "src/data/BaseCD.h"
#include "src/forms/RadicalCF.h"
#include "src/language/CodeConverter.h"
#include "src/server/Brokers.h"

const TClassInfo& TfrmOptions::StaticClass() {
    static const TClassInfo info("TfrmOptions", &TfrmQVDialog::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmOptions>(owner); });
    return info;
}

namespace {

// The number every example shows.
constexpr double kExampleValue = 9999999.9;

const char* StateText(bool checked) { return checked ? "True" : "False"; }

// Builds a FormatFloat pattern. For example, thousand on, auto-zero on and 3 digits give
// "#,##0.000", which shows 9999999.9 as "9,999,999.900". With auto-zero off the pattern is
// "#,##0.###", which shows "9,999,999.9".
std::string ExamplePattern(bool thousand, bool autoZero, int digits) {
    return std::string("#") + (thousand ? "," : "") + "##0." + std::string(digits, autoZero ? '0' : '#');
}

TBitCheckBox* NewCheckBox(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left,
                          int top, int width, bool checked) {
    // The dialog owns the box and frees it. The height is fixed at 17 for every box, and only the
    // width varies by caller.
    auto* box = new TBitCheckBox(owner);
    box->SetName(name);
    box->SetParent(parent);
    box->SetBounds(left, top, width, 17);
    box->SetCaption(caption);
    box->SetChecked(checked);
    box->SetTabStop(true);
    return box;
}

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left, int top) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

// A red note beside a check box whose setting applies from the next opening.
TLabel* NewNextTimeLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top) {
    TLabel* label = NewLabel(owner, parent, name, "(下次开启生效)", left, top);
    label->SetParentFont(false);
    label->Font()->SetColor(clRed);
    return label;
}

// Both format panels get the same bounds and overlap, so ShowTypePanel must keep at most one of
// them visible.
TPanel* NewFormatPanel(TComponent* owner, TWinControl* parent, const char* name) {
    auto* panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetBounds(128, 8, 314, 140);
    panel->SetBevelOuter(TPanelBevel::bvNone);
    return panel;
}

TGroupBox* NewExampleGroup(TComponent* owner, TPanel* panel, const char* name) {
    auto* group = new TGroupBox(owner);
    group->SetName(name);
    group->SetParent(panel);
    group->SetBounds(0, 0, 314, 60);
    group->SetCaption("示例");
    return group;
}

TButton* NewButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left) {
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetBounds(left, 238, 75, 25);
    button->SetCaption(caption);
    button->SetTabStop(true);
    return button;
}

struct TFlagBox {
    TBitCheckBox* box;
    const TUserSettingFlag& flag;
};

// The input flags with their check boxes, in the order they are saved.
std::array<TFlagBox, 4> InputFlags(const TfrmOptions& dialog) {
    // The entries bind each box to its setting descriptor by reference. The pairing decides which
    // stored key each box is loaded from and written to.
    return {{{dialog.chkKeepOnAdd, kKeepOnAdd},
             {dialog.chkFocusPageOne, kFocusPageOne},
             {dialog.chkColorManage, kColorManage},
             {dialog.chkFastInput, kFastInputEnabled}}};
}

}  // namespace

// Members are created in initializer order. Each parent must be built before the controls placed
// on it: tsGeneral before its boxes, pnlNumber before gbNumberExample, and so on. Reordering the
// member declarations would break this.
TfrmOptions::TfrmOptions(TComponent* owner)
    : TfrmQVDialog(owner),
      pgMain(new TExtPageControl(this)),
      tsGeneral(new TTabSheet(this)),
      tsDisplay(new TTabSheet(this)),
      chkKeepOnAdd(NewCheckBox(this, tsGeneral, "chkKeepOnAdd", "保存后继续录入下一笔(&N)", 24, 20, 260, true)),
      chkFocusPageOne(NewCheckBox(this, tsGeneral, "chkFocusPageOne", "修改时转至第一页(&F)", 24, 50, 260, true)),
      chkColorManage(NewCheckBox(this, tsGeneral, "chkColorManage", "启用颜色管理", 24, 80, 130, false)),
      lblStart(NewNextTimeLabel(this, tsGeneral, "lblStart", 160, 82)),
      chkFastInput(NewCheckBox(this, tsGeneral, "chkFastInput", "启用模糊输入", 24, 110, 130, true)),
      lbl02(NewNextTimeLabel(this, tsGeneral, "lbl02", 160, 112)),
      lblType(NewLabel(this, tsDisplay, "lblType", "分类(&C)", 12, 8)),
      lstType(new TListBox(this)),
      pnlNumber(NewFormatPanel(this, tsDisplay, "pnlNumber")),
      gbNumberExample(NewExampleGroup(this, pnlNumber, "gbNumberExample")),
      lblNumberExample(NewLabel(this, gbNumberExample, "lblNumberExample", "1234567.7", 16, 28)),
      chkNumberThousand(
          NewCheckBox(this, pnlNumber, "chkNumberThousand", "使用(,)千位分隔符(&U)", 8, 74, 280, true)),
      chkNumberAutoZero(NewCheckBox(this, pnlNumber, "chkNumberAutoZero", "小数位自动补零(&Z)", 8, 102, 280, true)),
      pnlMoney(NewFormatPanel(this, tsDisplay, "pnlMoney")),
      gbMoneyExample(NewExampleGroup(this, pnlMoney, "gbMoneyExample")),
      lblMoneyExample(NewLabel(this, gbMoneyExample, "lblMoneyExample", "1234567.7", 16, 28)),
      chkMoneyThousand(NewCheckBox(this, pnlMoney, "chkMoneyThousand", "使用千位分隔符(,)(&U)", 8, 74, 280, true)),
      chkMoneyAutoZero(NewCheckBox(this, pnlMoney, "chkMoneyAutoZero", "小数位自动补零(&Z)", 8, 102, 280, true)),
      lblNumberHint(new TDBLabel(this)),
      btnOK(NewButton(this, this, "btnOK", "确定", 304)),
      btnCancel(NewButton(this, this, "btnCancel", "取消", 390)),
      mmoMsg(new TMemo(this)),
      initialStates_(std::make_unique<TStringList>()) {
    SetName("frmOptions");
    SetCaption("选项");
    SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(474);
    SetClientHeight(272);

    pgMain->SetName("pgMain");
    pgMain->SetParent(this);
    pgMain->SetBounds(8, 8, 458, 222);
    pgMain->SetTabStop(true);
    tsGeneral->SetName("tsGeneral");
    tsGeneral->SetCaption("常规");
    tsGeneral->SetPageControl(pgMain);
    tsDisplay->SetName("tsDisplay");
    tsDisplay->SetCaption("显示");
    tsDisplay->SetPageControl(pgMain);

    lstType->SetName("lstType");
    lstType->SetParent(tsDisplay);
    lstType->SetBounds(12, 26, 104, 122);
    lstType->SetTabStop(true);
    // Item 0 selects the number panel and item 1 the money panel; ShowTypePanel relies on this
    // order.
    lstType->Items()->Add("数值");
    lstType->Items()->Add("金额");
    lblType->SetFocusControl(lstType);
    lblType->SetAutoSize(false);
    lblType->SetWidth(lstType->Width());

    lblNumberHint->SetName("lblNumberHint");
    lblNumberHint->SetParent(tsDisplay);
    lblNumberHint->SetAutoSize(false);
    lblNumberHint->SetBounds(12, 156, 430, 34);
    lblNumberHint->SetWordWrap(true);
    lblNumberHint->SetCaption("数值格式用于一般数字的表示。\r\n金额格式则提供了单价、金额的专用格式");

    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);

    mmoMsg->SetName("mmoMsg");
    mmoMsg->SetParent(this);
    mmoMsg->SetVisible(false);
    // The hidden memo's first line carries the caption text that FormCreate converts and applies.
    mmoMsg->Lines()->Add("选项");

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    lstType->OnClick = [this](TObject* sender) { lstTypeClick(sender); };
    for (TBitCheckBox* box : {chkNumberThousand, chkNumberAutoZero})
        box->OnClick = [this](TObject* sender) { chkNumberClick(sender); };
    for (TBitCheckBox* box : {chkMoneyThousand, chkMoneyAutoZero})
        box->OnClick = [this](TObject* sender) { chkMoneyClick(sender); };
    btnOK->OnClick = [this](TObject* sender) { btnOKClick(sender); };
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::FormCreate(TObject* sender) {
    TfrmQVDialog::FormCreate(sender);
    // An empty memo gives an empty caption rather than an indexing error.
    const std::string line = mmoMsg->Lines()->Count() > 0 ? mmoMsg->Lines()->Strings(0) : std::string();
    std::string caption = QvConverter()->UIToProgram(Variant(line)).AsString();
    // On code page "950" the converted caption goes through one more conversion before use.
    if (SysCodePage() == "950") caption = QvConverter()->ConvertValue(2, Variant(caption)).AsString();
    SetCaption(caption);
    pgMain->SetActivePage(tsGeneral);
    pnlNumber->Hide();
    pnlMoney->Hide();
    // Selecting the first item here does not run lstTypeClick, so both panels stay hidden until
    // FormShow calls ShowTypePanel.
    lstType->SetItemIndex(0);
}

void TfrmOptions::FormShow(TObject* sender) {
    TfrmQVDialog::FormShow(sender);
    TNumberFieldsSetting numbers;
    // When the settings cannot be read, the four format boxes keep their constructor defaults (all
    // checked).
    if (Brokers() && ReadNumberFieldsSetting(*Brokers(), numbers)) {
        chkNumberAutoZero->SetChecked(numbers.QuantityFieldAutoZero);
        chkNumberThousand->SetChecked(numbers.QuantityFieldThousand);
        chkMoneyAutoZero->SetChecked(numbers.MoneyFieldAutoZero);
        chkMoneyThousand->SetChecked(numbers.MoneyFieldThousand);
    }
    // Reset before the owner check, so a dialog without a data-module window, or without a home
    // currency result, shows money examples with 2 decimals.
    moneyDigits_ = 2;
    if (Brokers() && dynamic_cast<IDataModuleWindow*>(Owner())) {
        // A stored "TRUE" counts as true here.
        for (const TFlagBox& f : InputFlags(*this))
            f.box->SetChecked(ReadUserSettingFlag(*Brokers(), f.flag.Group, f.flag.Key, f.flag.Default, true));
        const int digits = HomeCurrencyDigits();
        if (digits >= 0) moneyDigits_ = digits;
    }
    ShowTypePanel();
    RefreshExamples();
    // Taken after every stored value has been loaded, so Changed reports only what the user
    // altered in this opening.
    RecordStates(*initialStates_);
}

int TfrmOptions::HomeCurrencyDigits() const {
    const auto* window = dynamic_cast<const TfrmRadical*>(Owner());
    // Returns -1 when the owner is not a TfrmRadical or its module is not a TdmBase; FormShow then
    // keeps 2 decimals.
    auto* data = window ? dynamic_cast<TdmBase*>(window->DataModule) : nullptr;
    if (!data) return -1;
    return data->CurrencyDigits(Brokers()->GetSysParam("SYS003"), TCurrencyDigitType::cdtMoney);
}

std::string TfrmOptions::NumberPattern() const {
    // Number examples always use 3 decimal places; only the money example follows the currency's
    // digits.
    return ExamplePattern(chkNumberThousand->Checked(), chkNumberAutoZero->Checked(), 3);
}

std::string TfrmOptions::MoneyPattern() const {
    return ExamplePattern(chkMoneyThousand->Checked(), chkMoneyAutoZero->Checked(), moneyDigits_);
}

void TfrmOptions::ShowTypePanel() {
    // An item index of -1 hides both panels.
    pnlNumber->SetVisible(lstType->ItemIndex() == 0);
    pnlMoney->SetVisible(lstType->ItemIndex() == 1);
}

void TfrmOptions::RefreshExamples() {
    lblNumberExample->SetCaption(FormatFloat(NumberPattern(), kExampleValue));
    lblMoneyExample->SetCaption(FormatFloat(MoneyPattern(), kExampleValue));
}

void TfrmOptions::lstTypeClick(TObject*) { ShowTypePanel(); }

void TfrmOptions::chkNumberClick(TObject*) {
    lblNumberExample->SetCaption(FormatFloat(NumberPattern(), kExampleValue));
}

void TfrmOptions::chkMoneyClick(TObject*) { lblMoneyExample->SetCaption(FormatFloat(MoneyPattern(), kExampleValue)); }

void TfrmOptions::RecordStates(TStringList& states) const {
    states.Clear();
    // Every TBitCheckBox the dialog owns is recorded as "name=True" or "name=False", including
    // both format panels' boxes.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* box = dynamic_cast<const TBitCheckBox*>(Components(i)))
            states.Add(box->Name() + "=" + StateText(box->Checked()));
}

bool TfrmOptions::Changed(const TBitCheckBox* box) const {
    // Compares against the text StateText gives, so a name missing from the snapshot reads as
    // empty and counts as changed.
    return initialStates_->Values(box->Name()) != StateText(box->Checked());
}

TUserOptions TfrmOptions::Options() const {
    TUserOptions options;
    options.FocusPageOne = chkFocusPageOne->Checked();
    options.KeepOnAdd = chkKeepOnAdd->Checked();
    options.ColorManage = chkColorManage->Checked();
    options.Numbers.QuantityFieldAutoZero = chkNumberAutoZero->Checked();
    options.Numbers.QuantityFieldThousand = chkNumberThousand->Checked();
    options.Numbers.MoneyFieldAutoZero = chkMoneyAutoZero->Checked();
    options.Numbers.MoneyFieldThousand = chkMoneyThousand->Checked();
    return options;
}

void TfrmOptions::btnOKClick(TObject*) {
    // Set before the writes, so the dialog closes with OK even without brokers or when a write
    // fails.
    SetModalResult(mrOk);
    if (!Brokers()) return;
    // The store's answers are not shown: the window applies the states for
    // this opening whatever the store said.
    for (const TFlagBox& f : InputFlags(*this))
        if (Changed(f.box)) WriteUserSettingFlag(*Brokers(), f.flag, f.box->Checked());
    // The four number settings are stored together, so a change to any one box rewrites all four
    // from the boxes' current states.
    if (Changed(chkNumberAutoZero) || Changed(chkNumberThousand) || Changed(chkMoneyAutoZero) ||
        Changed(chkMoneyThousand))
        WriteNumberFieldsSetting(*Brokers(), Options().Numbers);
}

bool ExecuteOptions(TfrmRadical& window, TUserOptions& options) {
    // TFormPtr frees the dialog when this function returns, whatever the result. The options are
    // copied out before that.
    TFormPtr<TfrmOptions> dialog(NewForm<TfrmOptions>(&window));
    // On Cancel or close, `options` is left exactly as the caller passed it.
    if (dialog->ShowModal() != mrOk) return false;
    options = dialog->Options();
    return true;
}
