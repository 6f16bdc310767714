/*
 * Test classes for a single-table window: a data module subclass that only renames itself and
 * points cdsMain at its provider, and a window that lays out its extra controls in the constructor
 * but binds them to data only in FormCreate. Each StaticClass pairs a name and a parent class info
 * with a factory, and the window hands out the module's class info through DataModuleClass so that
 * FormCreate can build the module from it. The order that matters is constructor, then the create
 * event running FormCreate, which creates DataModule before it wires data sources, the required
 * field and the base FormCreate.
 */
#pragma once
// A single-table program window for the tests: `TfrmSingleTest` over
// `TdmSingleTest` (the main table through provider "pvdMain").
//
//   tbsHead1   edMB001 (key), edMB002 (key), edMB003            tab order 0..2
//   tbsHead2   edMB019, chkMB021 (Y/N), rdgMB048 (1/2)           tab order 0..2
//   tbsUDF, tbsBrowse (gdHead) as every single-table window has; cboMB034G,
//              the grid's in-place combo box for MB034, sits on tbsBrowse
//
// MB003 is required, as the program window makes it.
// edMB001 is the control focused after an add, edMB019 after an edit. Each
// PrintRecord is recorded with the key of the record it printed.
#include <string>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/PageControl.h"
#include "src/controls/ExtPage.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/QvDBRadioGroup.h"
#include "src/controls/QvnEdit.h"
#include "src/data/SingleCD.h"
#include "src/forms/SingleCF.h"

class TdmSingleTest : public TdmSingle {
    VELMORA_CLASS(TdmSingleTest)
public:
    explicit TdmSingleTest(TComponent* owner) : TdmSingle(owner) {
        SetName("dmSingleTest");
        cdsMain->SetProviderName("pvdMain");
    }
};

// Defines the class info that the class macro declares; the function-local static is built on the
// first call, and its factory makes the module through NewDataModule.
inline const TClassInfo& TdmSingleTest::StaticClass() {
    static const TClassInfo info("TdmSingleTest", &TdmSingle::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewDataModule<TdmSingleTest>(owner); });
    return info;
}

class TfrmSingleTest : public TfrmSingle {
    VELMORA_CLASS(TfrmSingleTest)
public:
    explicit TfrmSingleTest(TComponent* owner) : TfrmSingle(owner) {
        SetModulePath("/opt/velmora/TOVI58.so");
        tbsHead2->SetName("tbsHead2");
        tbsHead2->SetCaption("科目信息");
        // Page index 1 places this sheet second in pgHead.
        tbsHead2->SetPageControl(pgHead);
        tbsHead2->SetPageIndex(1);
        struct TEditDef {
            TQvDBEdit* Edit;
            const char* Name;
            TTabSheet* Sheet;
            int Order;
        };
        // Rows sit 26 pixels apart starting at y = 4, so tab order 2 lands at y = 56, the same
        // rows chkMB021 and rdgMB048 use; the data field is the name without its first two
        // letters, so edMB019 binds MB019.
        for (const TEditDef& def : {TEditDef{edMB001, "edMB001", tbsHead1, 0}, TEditDef{edMB002, "edMB002", tbsHead1, 1},
                                    TEditDef{edMB003, "edMB003", tbsHead1, 2},
                                    TEditDef{edMB019, "edMB019", tbsHead2, 0}}) {
            def.Edit->SetName(def.Name);
            def.Edit->SetParent(def.Sheet);
            def.Edit->SetBounds(80, 4 + 26 * def.Order, 120, 21);
            def.Edit->SetTabOrder(def.Order);
            def.Edit->SetDataField(std::string(def.Name).substr(2));
        }
        chkMB021->SetName("chkMB021");
        chkMB021->SetParent(tbsHead2);
        chkMB021->SetBounds(80, 30, 120, 21);
        chkMB021->SetTabOrder(1);
        chkMB021->SetDataField("MB021");
        chkMB021->SetValueChecked("Y");
        chkMB021->SetValueUnchecked("N");
        rdgMB048->SetName("rdgMB048");
        rdgMB048->SetParent(tbsHead2);
        rdgMB048->SetBounds(80, 56, 200, 40);
        rdgMB048->SetTabOrder(2);
        rdgMB048->SetDataField("MB048");
        // Captions and stored values pair by position: choosing 逐张 stores 1 and 汇总 stores 2.
        TStringList items, values;
        items.Add("逐张");
        items.Add("汇总");
        values.Add("1");
        values.Add("2");
        rdgMB048->SetItems(&items);
        rdgMB048->SetValues(&values);
        cboMB034G->SetName("cboMB034G");
        cboMB034G->SetParent(tbsBrowse);
        cboMB034G->SetDataField("MB034");
        cboMB034G->Items()->Add("1.费用项目科目\t1");
        cboMB034G->Items()->Add("2.分录设置\t2");
        FirstAddControl = edMB001;
        FirstEditControl = edMB019;
        // Data binding waits for the create event, where FormCreate first builds the data module
        // that dsMain is read from.
        OnCreate = [this](TObject* sender) { FormCreate(sender); };
    }

    const TClassInfo& DataModuleClass() const override { return TdmSingleTest::StaticClass(); }
    void FormCreate(TObject* sender) {
        // The module is created with the form as its owner; dynamic_cast gives null if the factory
        // returns something that is not a TDataModule.
        DataModule = dynamic_cast<TDataModule*>(DataModuleClass().Create(this));
        for (TQvDBEdit* edit : {edMB001, edMB002, edMB003, edMB019}) edit->SetDataSource(Data()->dsMain);
        chkMB021->SetDataSource(Data()->dsMain);
        rdgMB048->SetDataSource(Data()->dsMain);
        cboMB034G->SetDataSource(Data()->dsMain);
        gdHead->SetDataSource(Data()->dsMain);
        // The required field is named as dataset:field and is registered before the base
        // FormCreate runs.
        AddRequired("cdsMain:MB003");
        TfrmSingle::FormCreate(sender);
    }
    TdmSingle* Data() const { return SingleData(); }
    TClientDataSet* Main() const { return Data()->cdsMain; }

    bool PrintRecord() override {
        // Example: printing a record whose MB002 is 0001 while PrintPreview is set appends '0001
        // preview'.
        Printed.push_back(Main()->FieldByName("MB002")->AsString() + (PrintPreview ? " preview" : ""));
        return true;
    }
    std::vector<std::string> Printed;

    // Members are created with the form as owner, and their default initializers run before the
    // constructor body, which is why that body can already configure them.
    TTabSheet* tbsHead2 = new TTabSheet(this);
    TQvDBEdit* edMB001 = new TQvDBEdit(this);
    TQvDBEdit* edMB002 = new TQvDBEdit(this);
    TQvDBEdit* edMB003 = new TQvDBEdit(this);
    TQvDBEdit* edMB019 = new TQvDBEdit(this);
    TFDbCheckBox* chkMB021 = new TFDbCheckBox(this);
    TQvDBRadioGroup* rdgMB048 = new TQvDBRadioGroup(this);
    TQvDBComboBox* cboMB034G = new TQvDBComboBox(this);
};

inline const TClassInfo& TfrmSingleTest::StaticClass() {
    static const TClassInfo info("TfrmSingleTest", &TfrmSingle::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmSingleTest>(owner); });
    return info;
}
