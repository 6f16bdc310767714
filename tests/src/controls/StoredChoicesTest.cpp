// The value-mapped check box and radio group of the entry-property window
// against the in-process application server: the codes the user picks by clicks
// and keys are what the database holds afterwards.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Edit.h"
#include "services/appserver/AppServer.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/QvDBRadioGroup.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {
// Each Connect makes a new application server over the SQLite data in the test's own folder,
// passes the connect parameters by reference as one array, and expects 0.
class StoredChoicesTest : public ::testing::Test {
protected:
    Variant Connect() const {
        TServerSettings settings;
        settings.Kind = TStorageKind::SQLite;
        settings.DataFolder = dir.Path().string();
        Variant server(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(settings)));
        Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", "DEMO", true, true});
        EXPECT_EQ(server.Call("Connect", ByRef(params)).AsInt(), 0);
        return server;
    }
    // The stored MB021 and MB048 of a record, read through a fresh connection.
    std::pair<std::string, std::string> Stored(const char* mb002) const {
        // A fresh connection is used, so the values read are the ones ApplyUpdates wrote, not the
        // page's cached rows.
        TClientDataSet cds(nullptr);
        cds.SetRemoteServer(Connect());
        cds.SetProviderName("pvdMain");
        cds.Open();
        EXPECT_TRUE(cds.Locate("MB002", mb002));
        return {cds.FieldByName("MB021")->AsString(), cds.FieldByName("MB048")->AsString()};
    }

    // One folder serves every connection within a test, so the writes of one page are seen by
    // later ones.
    TempDir dir;
};

// The head page's two controls over "pvdMain".
struct THeadPage {
    TFormPtr<TForm> form = MakeForm("frmTOVI58", 500, 300);
    TClientDataSet* cds = new TClientDataSet(form.get());
    TDataSource* src = new TDataSource(form.get());
    TFDbCheckBox* chk = new TFDbCheckBox(form.get());
    TQvDBRadioGroup* rdg = new TQvDBRadioGroup(form.get());
    TEdit* edMB019 = new TEdit(form.get());

    // The dataset is opened before the source and the controls are bound to it.
    explicit THeadPage(const Variant& server) {
        cds->SetName("cdsMain");
        cds->SetRemoteServer(server);
        cds->SetProviderName("pvdMain");
        cds->Open();
        src->SetDataSet(cds);
        chk->SetName("chkMB021");
        chk->SetParent(form.get());
        chk->SetDataSource(src);
        chk->SetDataField("MB021");
        rdg->SetName("rdgMB048");
        rdg->SetParent(form.get());
        rdg->SetBounds(0, 30, 200, 50);
        rdg->SetColumns(2);
        rdg->Items()->SetText("逐张\n汇总");
        rdg->Values()->SetText("1\n2");
        rdg->SetDataSource(src);
        rdg->SetDataField("MB048");
        edMB019->SetName("edMB019");
        edMB019->SetParent(form.get());
        edMB019->SetTop(100);
        form->Show();
    }
    void Save() {
        Click(*edMB019);   // leaving the controls updates the record
        cds->Post();
        // ApplyUpdates(0) returns the number of errors, which must be 0 for the save to count.
        ASSERT_EQ(cds->ApplyUpdates(0), 0);
    }
};
}  // namespace

TEST_F(StoredChoicesTest, CheckBoxAndRadioGroupStoreTheirCodes) {
    {
        // Each page lives in its own block, so it is gone before Stored opens a new connection.
        THeadPage page(Connect());
        ASSERT_TRUE(page.cds->Locate("MB002", "K501"));
        // K501 starts with the check box set and the first radio button chosen.
        EXPECT_TRUE(page.chk->Checked());   // "Y"
        EXPECT_EQ(page.rdg->ItemIndex(), 0);   // "1"
        Click(*page.chk);
        Click(*page.rdg->Buttons(1));
        page.Save();
    }
    EXPECT_EQ(Stored("K501"), std::make_pair(std::string("N"), std::string("2")));
    {
        THeadPage page(Connect());
        ASSERT_TRUE(page.cds->Locate("MB002", "K501"));
        EXPECT_FALSE(page.chk->Checked());
        EXPECT_EQ(page.rdg->ItemIndex(), 1);
        page.chk->SetFocus();
        PressKey(*page.form, VK_SPACE);
        PressKey(*page.form, VK_TAB);   // to the chosen button of the group
        EXPECT_EQ(page.form->ActiveControl(), page.rdg->Buttons(1));
        // Left moves from button 1 to button 0, which stores "1".
        PressKey(*page.form, VK_LEFT);
        page.Save();
    }
    EXPECT_EQ(Stored("K501"), std::make_pair(std::string("Y"), std::string("1")));
    EXPECT_EQ(Stored("K502"), std::make_pair(std::string("N"), std::string("2")));   // the others stay
}
