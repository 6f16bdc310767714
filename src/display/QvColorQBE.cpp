/*
 * Builds the colour filter dialog in code and drives it for the colour-management component. The
 * constructor lays out the hidden head panel, the button footer and a scroll box, copies the given
 * conditions and adds one coloured check box per condition. Execute reloads the conditions and box
 * states at each showing, and BBOKClick writes the boxes' states into the dialog's copy before
 * Execute copies them out. TColorManagement reads the head rules through the broker, builds the
 * condition menu and creates the dialog once. It then serves the grid's colours, hints, record
 * colours and the filter reload from those rules, each returning quietly before Load has made
 * rules.
 */
#include "src/display/QvColorQBE.h"

#include "src/forms/SingleCF.h"

#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "src/language/LanguageController.h"
#include "src/server/Brokers.h"

const TClassInfo& TColorQBEForm::StaticClass() {
    static const TClassInfo info("TColorQBEForm", &TQVForm::StaticClass());
    return info;
}

namespace {

// Creates a control owned by `owner`, names it and places it in `parent`.
template <typename T>
T* Make(TComponent* owner, TWinControl* parent, const char* name) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

}  // namespace

TColorQBEForm::TColorQBEForm(TComponent* owner, const TColorConditions& conditions, bool colorManageSetting)
    : TQVForm(owner), conditions_(std::make_unique<TColorConditions>(nullptr)) {
    SetName("ColorQBEForm");
    SetCaption("颜色筛选");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(TBorderIcons{TBorderIcon::biSystemMenu});
    SetClientWidth(320);
    SetClientHeight(300);

    pnlHead = Make<TPanel>(this, this, "pnlHead");
    pnlHead->SetAlign(TAlign::alTop);
    pnlHead->SetHeight(30);
    pnlHead->SetCaption("");
    // The head panel starts hidden; its check box still holds the colour-management state that
    // Execute sets and ColorManageState reads.
    pnlHead->SetVisible(false);
    chkColorManage = Make<TCheckBox>(this, pnlHead, "chkColorManage");
    chkColorManage->SetBounds(20, 6, 200, 17);
    chkColorManage->SetCaption("启用颜色管理");
    chkColorManage->SetChecked(colorManageSetting);
    chkColorManage->OnClick = [this](TObject* s) { chkColorManageClick(s); };

    pnlFoot = Make<TPanel>(this, this, "pnlFoot");
    pnlFoot->SetAlign(TAlign::alBottom);
    pnlFoot->SetHeight(41);
    pnlFoot->SetCaption("");
    BBOK = Make<TBitBtn>(this, pnlFoot, "BBOK");
    BBOK->SetKind(TBitBtnKind::bkOK);
    BBOK->SetCaption("确定(&O)");
    BBOK->SetBounds(144, 8, 80, 25);
    // Only OK gets a click handler: it copies the boxes' states into the dialog's copy before
    // ShowModal returns, while Cancel leaves the copy as it was.
    BBOK->OnClick = [this](TObject* s) { BBOKClick(s); };
    BBCancel = Make<TBitBtn>(this, pnlFoot, "BBCancel");
    BBCancel->SetKind(TBitBtnKind::bkCancel);
    BBCancel->SetCaption("取消(&C)");
    BBCancel->SetBounds(232, 8, 80, 25);

    pnlMain = Make<TPanel>(this, this, "pnlMain");
    pnlMain->SetAlign(TAlign::alClient);
    pnlMain->SetCaption("");
    boxMain = Make<TScrollBox>(this, pnlMain, "boxMain");
    boxMain->SetAlign(TAlign::alClient);

    // The boxes are built from this copy, so their number is fixed by the conditions given here;
    // later Execute calls only set their states.
    conditions_->Assign(&conditions);
    BuildCheckBoxes();
    OnShow = [this](TObject* s) {
        FormShow(s);
        // Texts are converted after the base show handler, at showing rather than at construction.
        ConvertFormOnce();
    };
}

TColorQBEForm::~TColorQBEForm() = default;

void TColorQBEForm::BuildCheckBoxes() {
    TCanvas measure;
    measure.Font()->Assign(Font());
    for (int i = 0; i < conditions_->Count(); ++i) {
        const TColorCondition& condition = *conditions_->Items(i);
        auto* box = new TCheckBox(this);
        box->SetName("chkColor" + std::to_string(i));
        box->SetParent(boxMain);
        box->SetCaption(condition.Caption);
        // Width is the caption plus room for three zeros plus 4: a 60-pixel caption with a 7-pixel
        // zero gives 60 + 21 + 4 = 85. Boxes stand 20 pixels apart from y 5, so i = 2 sits at y
        // 45.
        const int width = measure.TextWidth(condition.Caption) + 3 * measure.TextWidth("0") + 4;
        box->SetBounds(20, 5 + 20 * i, width, 17);
        // A colour that is not a number is ignored: the box keeps its own.
        try {
            if (!condition.BkColor.empty()) box->SetColor(ColorNumber(condition.BkColor));
        } catch (const EConvertError&) {
        }
        try {
            if (!condition.ColorX.empty()) box->Font()->SetColor(ColorNumber(condition.ColorX));
        } catch (const EConvertError&) {
        }
        // Box i stays paired with condition i; Execute and BBOKClick rely on that order.
        boxes_.push_back(box);
    }
}

bool TColorQBEForm::Execute(bool on, TColorConditions& conditions) {
    chkColorManage->SetChecked(on);
    boxMain->SetEnabled(chkColorManage->Checked());
    conditions_->Assign(&conditions);
    // Only indexes that both sides have are set: extra conditions get no box, and extra boxes keep
    // their last state.
    for (size_t i = 0; i < boxes_.size() && static_cast<int>(i) < conditions_->Count(); ++i)
        boxes_[i]->SetChecked(conditions_->Items(static_cast<int>(i))->Selected);
    if (ShowModal() != mrOk) return false;
    // Item by item, so that whoever holds the window's conditions (its colour
    // menu) keeps valid items.
    if (conditions.Count() != conditions_->Count()) conditions.Assign(conditions_.get());
    // When the counts matched, the caller's items are updated in place; otherwise the list was
    // replaced first and this loop copies the same items again.
    for (int i = 0; i < conditions.Count(); ++i) conditions.Items(i)->Assign(conditions_->Items(i));
    return true;
}

bool TColorQBEForm::ColorManageState() const { return chkColorManage->Checked(); }

void TColorQBEForm::chkColorManageClick(TObject*) {
    boxMain->SetEnabled(chkColorManage->Checked());
    // Switching off clears every box, so an OK afterwards leaves no condition selected.
    if (!chkColorManage->Checked())
        for (TCheckBox* box : boxes_) box->SetChecked(false);
}

void TColorQBEForm::BBOKClick(TObject*) {
    for (size_t i = 0; i < boxes_.size() && static_cast<int>(i) < conditions_->Count(); ++i)
        conditions_->Items(static_cast<int>(i))->Selected = boxes_[i]->Checked();
}

// ---- TColorManagement ----------------------------------------------------------------

const TClassInfo& TColorManagement::StaticClass() {
    static const TClassInfo info("TColorManagement", &TComponent::StaticClass());
    return info;
}

TColorManagement::TColorManagement(TComponent* window, TEnvironment environment)
    : TComponent(window), env_(std::move(environment)) {
    SetName("ColorRules");
}

TColorManagement::~TColorManagement() = default;

TwwDBGrid* TColorManagement::HeadGrid() const {
    // The grid is looked up by name on the owner at each call; null with no owner or no such grid.
    return Owner() ? dynamic_cast<TwwDBGrid*>(Owner()->FindComponent("gdHead")) : nullptr;
}

TColorConditions* TColorManagement::HeadConditions() const {
    const TColorComponent* head = rules_ ? rules_->Find("gdHead", "") : nullptr;
    return head ? head->Conditions() : nullptr;
}

bool TColorManagement::Load(TPopupMenu& menu) {
    // Each Load replaces and frees the previous rules with a fresh reading of this program's rule
    // text.
    rules_ = std::make_unique<TColorComponents>(Owner(), "head", LoadColorRuleText(*env_.Brokers, env_.ProgramId));
    TColorConditions* conditions = HeadConditions();
    if (conditions) {
        BuildColorConditionMenu(menu, *conditions, env_.Converter, [this](int index) {
            // The menu item selects its condition alone and filters, looking the conditions up
            // again when clicked.
            SelectColorConditionAlone(*HeadConditions(), index);
            Filter();
        });
        // The dialog is created by the first Load that finds a head rule and is owned by the
        // window; later Loads keep it, and Execute refreshes its conditions.
        if (!dialog_) dialog_ = NewForm<TColorQBEForm>(Owner(), *conditions, true);
    } else {
        // Without a head rule the menu is emptied; the result then depends only on whether an
        // earlier Load made a dialog.
        menu.Items()->Clear();
    }
    // Colours are saved after the rules are built in either case, which is what Reset restores.
    rules_->SaveColors();
    return dialog_ != nullptr;
}

TColorDialogEnd TColorManagement::RunDialog() {
    TColorConditions* conditions = HeadConditions();
    // No dialog, no head conditions or a dialog not confirmed all give Cancelled; otherwise the
    // dialog's check box tells Accepted from SwitchedOff.
    if (!dialog_ || !conditions || !dialog_->Execute(true, *conditions)) return TColorDialogEnd::Cancelled;
    return dialog_->ColorManageState() ? TColorDialogEnd::Accepted : TColorDialogEnd::SwitchedOff;
}

void TColorManagement::Filter() {
    const TColorConditions* conditions = HeadConditions();
    // Filtering needs head conditions and a Reload; when LastWhere is not given an empty WHERE
    // text is passed.
    if (!conditions || !env_.Reload) return;
    TBrokers* brokers = env_.Brokers;
    RunColorFilter(*conditions, env_.LastWhere ? env_.LastWhere() : std::string(), brokers->DatabaseName, env_.Reload,
                   [brokers] {
                       // On a filter error the broker shows message E 000032 with the language
                       // text for sColorFilterError, which gets kColorFilterError converted for
                       // the interface.
                       brokers->ShowMessageByCode(
                           "E", "000032",
                           {Variant(ReadLangMessage(TDesignType::dtClient, "TColorQBEForm", "sColorFilterError",
                                                    brokers->ProgramTextToUI(kColorFilterError)))});
                   });
}

bool TColorManagement::CellColors(const TField& field, TFont& font, TBrush& brush) {
    TwwDBGrid* grid = HeadGrid();
    // Without rules, the grid or colour data the answer is true and font and brush are left
    // untouched.
    if (!rules_ || !grid || !env_.ColorData) return true;
    return rules_->CellColors(*grid, field, brush, font, *env_.ColorData, env_.KeyList);
}

std::string TColorManagement::HintAt(int x, int y) {
    TwwDBGrid* grid = HeadGrid();
    if (!rules_ || !grid || !env_.ColorData) return {};
    return ColorHintAt(*rules_, *grid, *env_.ColorData, env_.KeyList, x, y);
}

void TColorManagement::ApplyRecord() {
    if (rules_ && env_.ColorData && env_.MainData) rules_->ApplyRecord(*env_.ColorData, *env_.MainData, env_.KeyList);
}

void TColorManagement::Reset() {
    if (rules_) rules_->RestoreColors();
}
