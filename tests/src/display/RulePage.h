#pragma once
// The colour rules' test window, shared by the tests and the colour fuzz target.
#include <string>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Edit.h"
#include "src/controls/FDBGrid.h"
#include "tests/support/vcl/TestForm.h"

// A window with a grid gdHead over two records, two edits and the colour rows
// the server would send for them (columns gdHead, edName, edNote).
struct TRulePage {
    TFormPtr<TForm> form = MakeForm("frmRules", 400, 300);
    TClientDataSet* main = new TClientDataSet(form.get());
    TDataSource* src = new TDataSource(form.get());
    TFDBGrid* grid = new TFDBGrid(form.get());
    TEdit* edName = new TEdit(form.get());
    TEdit* edNote = new TEdit(form.get());
    TClientDataSet* colors = new TClientDataSet(form.get());

    TRulePage() {
        for (TClientDataSet* d : {main, colors}) {
            d->FieldDefs().Add("MB001", TFieldType::ftString, 4);
            d->FieldDefs().Add("MB002", TFieldType::ftString, 6);
        }
        main->FieldDefs().Add("MB019", TFieldType::ftString, 10);
        for (const char* c : {"gdHead", "edName", "edNote"}) colors->FieldDefs().Add(c, TFieldType::ftString, 200);
        main->CreateDataSet();
        colors->CreateDataSet();
        AddMain("K5", "K501");
        AddMain("K5", "K'02");
        src->SetDataSet(main);
        grid->SetName("gdHead");
        grid->SetParent(form.get());
        grid->SetBounds(0, 40, 400, 260);
        grid->SetDataSource(src);
        edName->SetName("edName");
        edName->SetParent(form.get());
        edNote->SetName("edNote");
        edNote->SetParent(form.get());
        edNote->SetColor(clYellow);
        main->First();
    }
    void AddMain(const char* a, const char* b) {
        main->Append();
        main->FieldByName("MB001")->SetAsString(a);
        main->FieldByName("MB002")->SetAsString(b);
        main->FieldByName("MB019")->SetAsString("x");
        main->Post();
    }
    // The colour row of a record (appended, or changed when there).
    void SetColors(const char* key2, const std::string& head, const std::string& name = "", const std::string& note = "") {
        if (colors->Locate("MB001;MB002", Variant::ArrayOf({"K5", key2}))) colors->Edit();
        else colors->Append();
        colors->FieldByName("MB001")->SetAsString("K5");
        colors->FieldByName("MB002")->SetAsString(key2);
        colors->FieldByName("gdHead")->SetAsString(head);
        colors->FieldByName("edName")->SetAsString(name);
        colors->FieldByName("edNote")->SetAsString(note);
        colors->Post();
    }
};
