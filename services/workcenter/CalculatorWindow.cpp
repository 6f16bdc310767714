/*
 * Runs a calculator dialog that re-evaluates the expression on every edit and shows either "= "
 * with the formatted result or the evaluation error. value_ keeps the formatted result of the last
 * successful evaluation and is cleared on failure. OK closes the window only when the expression
 * evaluates, and Execute hands value_ out.
 */
#include "services/workcenter/CalculatorWindow.h"

#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "services/workcenter/Calculator.h"
#include "services/workcenter/MessageTable.h"
#include "services/workcenter/InterfaceTexts.h"

const TClassInfo& TfrmCalculator::StaticClass() {
    static const TClassInfo info("TfrmCalculator", &TForm::StaticClass());
    return info;
}

TfrmCalculator::TfrmCalculator(TComponent* owner, const std::string& expression) : TForm(owner) {
    SetName("frmCalculator");
    SetCaption(WindowText("计算器", "Calculator"));
    SetBounds(0, 0, 360, 140);
    SetPosition(TPosition::poScreenCenter);
    SetBorderStyle(TFormBorderStyle::bsDialog);

    edtExpression_ = new TEdit(this);
    edtExpression_->SetName("edtExpression");
    edtExpression_->SetParent(this);
    edtExpression_->SetBounds(8, 8, 344, 24);
    edtExpression_->SetText(expression);
    edtExpression_->OnChange = [this](TObject*) { Evaluate(); };

    lblResult_ = new TLabel(this);
    lblResult_->SetName("lblResult");
    lblResult_->SetParent(this);
    lblResult_->SetBounds(8, 40, 344, 40);
    lblResult_->SetWordWrap(true);

    auto* ok = new TButton(this);
    ok->SetName("btnOK");
    ok->SetParent(this);
    ok->SetBounds(184, 100, 80, 26);
    ok->SetCaption(WindowText("确定", "OK"));
    ok->SetDefault(true);
    // Evaluates once more, so a failing expression keeps the window open with its message shown.
    ok->OnClick = [this](TObject*) {
        if (Evaluate()) SetModalResult(mrOk);
    };
    auto* cancel = new TButton(this);
    cancel->SetName("btnCancel");
    cancel->SetParent(this);
    cancel->SetBounds(272, 100, 80, 26);
    cancel->SetCaption(WindowText("取消", "Cancel"));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);

    SetActiveControl(edtExpression_);
    // The text was set before OnChange was assigned, so this call fills the label for the starting
    // expression.
    Evaluate();
}

bool TfrmCalculator::Evaluate() {
    // Only ECalcError is caught; any other exception leaves this method.
    try {
        value_ = FormatCalcValue(EvaluateExpression(edtExpression_->Text()));
        lblResult_->SetCaption("= " + value_);
        return true;
    } catch (const ECalcError& e) {
        value_.clear();
        lblResult_->SetCaption(TInterfaceTexts().Own(e.Message()));
        return false;
    }
}

bool TfrmCalculator::Execute(std::string& value) {
    // On cancel the caller's value is left as it was.
    if (ShowModal() != mrOk) return false;
    value = value_;
    return true;
}
