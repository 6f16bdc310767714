#pragma once
// A shown window over an in-memory dataset of three entry-property-like records
// (MB001 key, MB021 flag code, MB048 summary code, MB060 a boolean), with its
// data source, for the controls a test adds.
#include <string>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "tests/support/vcl/TestForm.h"

struct TChoiceWindow {
    TFormPtr<TForm> form = MakeForm("frmChoices", 500, 300);
    TClientDataSet* cds = new TClientDataSet(form.get());
    TDataSource* src = new TDataSource(form.get());

    TChoiceWindow() {
        cds->SetName("cdsMain");
        src->SetName("dsMain");
        cds->FieldDefs().Add("MB001", TFieldType::ftString, 4);
        cds->FieldDefs().Add("MB021", TFieldType::ftString, 1);
        cds->FieldDefs().Add("MB048", TFieldType::ftString, 1);
        cds->FieldDefs().Add("MB060", TFieldType::ftBoolean);
        cds->CreateDataSet();
        const char* rows[][3] = {{"K1", "Y", "1"}, {"K2", "N", "2"}, {"K3", "X", "2"}};
        for (const auto& r : rows) {
            cds->Append();
            F("MB001")->SetAsString(r[0]);
            F("MB021")->SetAsString(r[1]);
            F("MB048")->SetAsString(r[2]);
            cds->Post();
        }
        cds->First();
        src->SetDataSet(cds);
    }
    // A control of class T on the form, bound to `field`.
    template <typename T>
    T* Add(const std::string& name, const std::string& field, int top = 0) {
        auto* c = new T(form.get());
        c->SetName(name);
        c->SetParent(form.get());
        c->SetTop(top);
        c->SetDataSource(src);
        c->SetDataField(field);
        return c;
    }
    TField* F(const char* name) const { return cds->FieldByName(name); }
};
