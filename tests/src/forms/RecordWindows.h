#pragma once
// A record-maintenance window for the tests: `TfrmRecords` over the program
// data module of the main table (`TdmProgram`, provider "pvdMain"). Its head
// is a page control with two pages: edMB001 and edMB002 on tsFirst, edMB003
// on tsSecond; the browse grid gdBrowse sits below. It saves the way a single-table window does: post
// (the required-field check and audit stamp run), the data module's SaveData,
// back to browse on success, SaveFailed otherwise.
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/PageControl.h"
#include "src/forms/BaseCF.h"
#include "tests/src/forms/ProgramWindows.h"

class TfrmRecords : public TfrmBase {
    VELMORA_CLASS(TfrmRecords)
public:
    explicit TfrmRecords(TComponent* owner) : TfrmBase(owner) {
        SetModulePath("/opt/velmora/TOVI58.so");
        pcHead->SetName("pcHead");
        pcHead->SetParent(this);
        pcHead->SetBounds(0, 30, 380, 120);
        for (TTabSheet* sheet : {tsFirst, tsSecond}) {
            sheet->SetPageControl(pcHead);
        }
        tsFirst->SetName("tsFirst");
        tsSecond->SetName("tsSecond");
        struct TEditDef {
            TDBEdit* Edit;
            const char* Name;
            TTabSheet* Sheet;
            int Top;
        };
        for (const TEditDef& def : {TEditDef{edMB001, "edMB001", tsFirst, 4}, TEditDef{edMB002, "edMB002", tsFirst, 30},
                                    TEditDef{edMB003, "edMB003", tsSecond, 4}}) {
            def.Edit->SetName(def.Name);
            def.Edit->SetParent(def.Sheet);
            def.Edit->SetBounds(80, def.Top, 120, 21);
            def.Edit->SetDataField(std::string(def.Name).substr(2));
        }
        gdBrowse->SetName("gdBrowse");
        gdBrowse->SetParent(this);
        gdBrowse->SetBounds(0, 160, 380, 100);
        pcHead->SetActivePage(tsFirst);
        OnCreate = [this](TObject* sender) { FormCreate(sender); };
    }

    const TClassInfo& DataModuleClass() const override { return TdmProgram::StaticClass(); }
    void FormCreate(TObject* sender) {
        DataModule = dynamic_cast<TDataModule*>(DataModuleClass().Create(this));
        for (TDBEdit* edit : {edMB001, edMB002, edMB003}) edit->SetDataSource(Data()->dsMain);
        gdBrowse->SetDataSource(Data()->dsMain);
        TfrmBase::FormCreate(sender);
    }
    TdmBase* Data() const { return BaseData(); }
    TClientDataSet* Main() const { return BaseData()->cdsMain; }

    bool SaveRecord() override {
        bool saved = false;
        try {
            if (Main()->State() == TDataSetState::dsEdit || Main()->State() == TDataSetState::dsInsert) Main()->Post();
            saved = Data()->SaveData(Main());
        } catch (const std::exception&) {
            saved = false;
        }
        if (saved)
            SetEditState(0);
        else
            SaveFailed = true;
        return saved;
    }

    // The key each F2 lookup leaves after this class's step (0: swallowed).
    std::vector<uint16_t> LookupKeys;
    void LookupF2(uint16_t& key, TWinControl* control) override {
        TfrmBase::LookupF2(key, control);
        LookupKeys.push_back(key);
    }

    TPageControl* pcHead = new TPageControl(this);
    TTabSheet* tsFirst = new TTabSheet(this);
    TTabSheet* tsSecond = new TTabSheet(this);
    TDBEdit* edMB001 = new TDBEdit(this);
    TDBEdit* edMB002 = new TDBEdit(this);
    TDBEdit* edMB003 = new TDBEdit(this);
    TwwDBGrid* gdBrowse = new TwwDBGrid(this);
};

inline const TClassInfo& TfrmRecords::StaticClass() {
    static const TClassInfo info("TfrmRecords", &TfrmBase::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmRecords>(owner); });
    return info;
}
