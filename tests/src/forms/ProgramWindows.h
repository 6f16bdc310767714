#pragma once
// Program windows for the tests of the program window core.
//
// `TfrmProgram` stands for a module's program window: its definition holds a
// data module of `DataModuleKind` (made in its FormCreate before the base's, as
// program windows do), two edits bound to fields of cdsMain, a plain edit and
// a grid; it records every lookup it runs. Its module file is `ModuleFile`,
// set before the window exists, so that a test decides whether it starts
// hosted ("/opt/velmora/TOVI58.so", the default) or stand-alone ("").
#include <functional>
#include <string>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Grid.h"
#include "src/data/BaseCD.h"
#include "src/forms/RadicalCF.h"

// The data module of the program: the main dataset over provider "pvdMain".
class TdmProgram : public TdmBase {
    VELMORA_CLASS(TdmProgram)
public:
    explicit TdmProgram(TComponent* owner) : TdmBase(owner) {
        SetName("dmProgram");
        cdsMain->SetProviderName("pvdMain");
    }
};

inline const TClassInfo& TdmProgram::StaticClass() {
    static const TClassInfo info("TdmProgram", &TdmBase::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewDataModule<TdmProgram>(owner); });
    return info;
}

class TfrmProgram : public TfrmRadical {
    VELMORA_CLASS(TfrmProgram)
public:
    enum class TKind { none, plain, program };
    static inline std::string ModuleFile = "/opt/velmora/TOVI58.so";
    static inline TKind DataModuleKind = TKind::none;

    explicit TfrmProgram(TComponent* owner) : TfrmRadical(owner) {
        SetModulePath(ModuleFile);
        for (TWinControl* c : std::initializer_list<TWinControl*>{edMB002, edMB019, edPlain, gdBrowse}) c->SetParent(this);
        edMB002->SetName("edMB002");
        edMB002->SetDataField("MB002");
        edMB019->SetName("edMB019");
        edMB019->SetDataField("MB019");
        edPlain->SetName("edPlain");
        gdBrowse->SetName("gdBrowse");
        OnCreate = [this](TObject* sender) { FormCreate(sender); };
    }

    const TClassInfo& DataModuleClass() const override {
        return DataModuleKind == TKind::program ? TdmProgram::StaticClass() : TfrmRadical::DataModuleClass();
    }
    void FormCreate(TObject* sender) {
        if (DataModuleKind != TKind::none) {
            DataModule = dynamic_cast<TDataModule*>(DataModuleClass().Create(this));
            if (auto* dm = dynamic_cast<TdmBase*>(DataModule)) {
                edMB002->SetDataSource(dm->dsMain);
                edMB019->SetDataSource(dm->dsMain);
            }
        }
        TfrmRadical::FormCreate(sender);
    }
    TdmBase* Data() const { return dynamic_cast<TdmBase*>(DataModule); }

    // Each lookup: "F2 edMB002 state 1"; then OnLookup, when set.
    std::vector<std::string> Lookups;
    std::function<void(TWinControl*)> OnLookup;

    void LookupF2(uint16_t& key, TWinControl* control) override { Record("F2", key, control); }
    void LookupF3(uint16_t& key, TWinControl* control) override { Record("F3", key, control); }
    void LookupF4(uint16_t& key, TWinControl* control) override { Record("F4", key, control); }
    void LookupF11(uint16_t& key, TWinControl* control) override { Record("F11", key, control); }

    TDBEdit* edMB002 = new TDBEdit(this);
    TDBEdit* edMB019 = new TDBEdit(this);
    TEdit* edPlain = new TEdit(this);
    TStringGrid* gdBrowse = new TStringGrid(this);

private:
    void Record(const char* which, uint16_t& key, TWinControl* control) {
        Lookups.push_back(std::string(which) + " " + (control ? control->Name() : std::string("none")) + " key " +
                          std::to_string(key) + " state " + std::to_string(LookupState()));
        TfrmRadical::LookupF2(key, control);
        if (OnLookup) OnLookup(control);
    }
};

inline const TClassInfo& TfrmProgram::StaticClass() {
    static const TClassInfo info("TfrmProgram", &TfrmRadical::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmProgram>(owner); });
    return info;
}
