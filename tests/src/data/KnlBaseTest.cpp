// The dataset kernel: data requests, deletes with nested details, the
// required-field search, the change counters of nested records, and the grid
// view files.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/IniFile.h"
#include "platform/db/Fields.h"
#include "platform/db/MemoryProvider.h"
#include "src/data/KnlBase.h"
#include "src/data/KnlRadical.h"
#include "src/lib/LibRTTI.h"
#include "tests/src/data/DataFixture.h"

namespace {

using Names = std::vector<std::string>;

// Child layout shared by both nested datasets: a key NO and a FLAG number.
TFieldDefs LineDefs() {
    TFieldDefs defs;
    defs.Add("NO", TFieldType::ftString, 4).Key = true;
    defs.Add("FLAG", TFieldType::ftFloat);
    return defs;
}

// The master has a key, FLAG, AMT and NOTE, then the nested dataset fields LINES and NOTES, both
// using LineDefs.
TFieldDefs OrderDefs() {
    TFieldDefs defs;
    defs.Add("NO", TFieldType::ftString, 4).Key = true;
    defs.Add("FLAG", TFieldType::ftFloat);
    defs.Add("AMT", TFieldType::ftFloat);
    defs.Add("NOTE", TFieldType::ftString, 10);
    for (const char* name : {"LINES", "NOTES"}) {
        TFieldDef nested;
        nested.Name = name;
        nested.DataType = TFieldType::ftDataSet;
        nested.ChildDefs = LineDefs().Items();
        defs.Add(nested);
    }
    return defs;
}

// Builds nested rows that all share one flag. An empty key list gives Null rather than an empty
// array.
Variant Lines(std::initializer_list<const char*> keys, double flag = 1) {
    std::vector<std::vector<Variant>> rows;
    for (const char* k : keys) rows.push_back({k, flag});
    return rows.empty() ? Variant::Null() : VarArrayOfRows(rows);
}

class KnlBaseTest : public DataModuleTest {
protected:
    // O1 has lines A and B and notes N1 to N3. O2 has line C, no notes and an empty NOTE, which
    // TheFirstEmptyRequiredField relies on.
    KnlBaseTest() {
        orders->AppendRow({"O1", 1.0, 5.0, "a", Lines({"A", "B"}), Lines({"N1", "N2", "N3"})});
        orders->AppendRow({"O2", 1.0, 6.0, "", Lines({"C"}), Lines({})});
        memory->AddProvider("pvdOrders", orders);
        master = new TClientDataSet(dm);
        master->SetName("cdsOrders");
        // The in-memory server reaches the client dataset as an IDispatch variant, and the
        // provider name selects pvdOrders within it.
        master->SetRemoteServer(Variant(std::static_pointer_cast<IDispatch>(memory)));
        master->SetProviderName("pvdOrders");
    }
    TDataSet* Detail(const char* name) {
        // The nested dataset follows the master's current record.
        return dynamic_cast<TDataSetField*>(master->FieldByName(name))->NestedDataSet();
    }
    static Names Column(TDataSet* dataSet, const char* field) {
        Names names;
        // Walks from First to Eof, so the cursor is left past the last record.
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) names.push_back(dataSet->FieldByName(field)->AsString());
        return names;
    }

    std::shared_ptr<TMemoryServer> memory = std::make_shared<TMemoryServer>();
    std::shared_ptr<TMemoryProvider> orders = std::make_shared<TMemoryProvider>(OrderDefs());
    TClientDataSet* master = nullptr;
};

TEST_F(KnlBaseTest, DataRequestsCarryConditionAndOrder) {
    master->Open();
    // The condition and order travel to the provider as a two-element array. "ALL" is sent as an
    // empty condition.
    OpenWithRequest(master, "ALL", "NO DESC");
    EXPECT_TRUE(master->Active());
    EXPECT_EQ(orders->LastRequest(), Variant::ArrayOf({"", "NO DESC"})) << "\"All\" in any case is no condition";
    OpenWithRequest(master, "NO='O1'", "");
    EXPECT_EQ(orders->LastRequest(), Variant::ArrayOf({"NO='O1'", ""}));

    // An unknown provider leaves the dataset closed and writes an alert file under client/Log
    // whose name starts with the prefix the loop looks for.
    master->SetProviderName("pvdMissing");
    OpenWithRequest(master, "", "");
    EXPECT_FALSE(master->Active()) << "an error leaves the dataset closed";
    bool logged = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("client/Log")))
        logged |= entry.path().filename().string().starts_with("Alert_knlBase-103_");
    EXPECT_TRUE(logged);
}

TEST_F(KnlBaseTest, DeletingAMasterDeletesItsDetailsLastFirst) {
    master->Open();
    Names order;
    for (const char* name : {"LINES", "NOTES"})
        Detail(name)->BeforeDelete = [&order](TDataSet* d) { order.push_back(d->FieldByName("NO")->AsString()); };
    // Deletes each nested dataset from its last record to its first, LINES before NOTES, and then
    // the master record, so only O2 remains.
    EXPECT_TRUE(DeleteWithDetails(master, true, false));
    EXPECT_EQ(order, (Names{"B", "A", "N3", "N2", "N1"}));
    EXPECT_EQ(Column(master, "NO"), (Names{"O2"}));

    // Held events: neither the details' nor the master's delete and scroll events run.
    int events = 0;
    auto count = [&events](TDataSet*) { ++events; };
    for (TDataSet* d : {static_cast<TDataSet*>(master), Detail("LINES"), Detail("NOTES")}) {
        d->BeforeDelete = d->AfterDelete = d->BeforeScroll = d->AfterScroll = count;
    }
    master->First();
    events = 0;
    // With the third argument true, no delete or scroll event runs on the master or its details.
    // The handlers are set again once the call returns.
    EXPECT_TRUE(DeleteWithDetails(master, true, true));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(master->IsEmpty());
    EXPECT_TRUE(static_cast<bool>(master->BeforeDelete)) << "the events come back";
    // ApplyUpdates returns 0 for no errors, and the provider ends with no rows.
    EXPECT_EQ(master->ApplyUpdates(0), 0);
    EXPECT_EQ(orders->RowCount(), 0);
}

TEST_F(KnlBaseTest, SavingMakesTheNestedCountersPositive) {
    orders->AppendRow({"O3", -4.0, 1.0, "", Lines({"X", "Y"}, -1), Lines({"Z"}, -7)});
    master->Open();
    master->Last();
    ASSERT_EQ(master->FieldByName("NO")->AsString(), "O3");
    int posts = 0;
    master->AfterPost = [&posts](TDataSet*) { ++posts; };
    // Negative flags become positive in the master and in both nested datasets: -4 becomes 4, -1
    // becomes 1 and -7 becomes 7. AfterPost does not run meanwhile.
    dm->NormaliseFlags(master, true);
    EXPECT_EQ(posts, 0) << "the events are held while the counters change";
    EXPECT_EQ(master->FieldByName("FLAG")->AsInteger(), 4);
    EXPECT_EQ(Column(Detail("LINES"), "FLAG"), (Names{"1", "1"}));
    EXPECT_EQ(Column(Detail("NOTES"), "FLAG"), (Names{"7"}));
    EXPECT_EQ(master->ApplyUpdates(0), 0);
}

TEST_F(KnlBaseTest, TheFirstEmptyRequiredField) {
    master->Open();
    master->First();
    master->FieldByName("AMT")->SetVisible(false);
    const struct {
        const char* list;
        const char* found;   // "" none
    } cases[] = {
        {"cdsOrders:NOTE,NO", ""},              // O1 has both
        {"cdsOther:NO;CDSORDERS:NOTE", ""},     // the dataset's entry, any case
        {"cdsOrders:MISSING,NOTE", ""},
        {"", ""},
    };
    TField* field = nullptr;
    // Entries are "dataset:field,field" separated by ';', and the dataset name matches in any
    // case. Unknown fields are skipped, and an empty list finds nothing. A miss sets field to
    // nullptr.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_FALSE(FindEmptyRequired(master, c.list, field));
        EXPECT_EQ(field, nullptr);
    }
    master->Next();   // O2: NOTE is empty
    // A space after the comma is accepted. O2's empty NOTE is returned as the field.
    EXPECT_TRUE(FindEmptyRequired(master, "cdsOrders:NO, NOTE", field));
    EXPECT_EQ(field, master->FieldByName("NOTE"));
    master->FieldByName("NOTE")->SetReadOnly(true);
    EXPECT_FALSE(FindEmptyRequired(master, "cdsOrders:NOTE", field)) << "read-only fields are not asked for";
    // The later cdsOrders entry naming NOTE is ignored, so the first entry for the dataset is the
    // only one read.
    EXPECT_FALSE(FindEmptyRequired(master, "cdsOrders:NO;cdsOrders:NOTE", field)) << "only the first entry counts";
}

TEST_F(KnlBaseTest, GridViewsPerUserOverTheSharedOne) {
    master->Open();
    auto* amount = dynamic_cast<TNumericField*>(master->FieldByName("AMT"));
    amount->SetDisplayFormat("#,##0.00");
    master->FieldByName("NOTE")->SetDisplayWidth(30);
    master->FieldByName("NOTE")->SetIndex(0);
    // An empty user writes the shared file under client/c_Data. Each entry is "index;width" with
    // the display format appended for AMT. After NOTE moves to 0 the order is NOTE, NO, FLAG, AMT,
    // so AMT is at index 3.
    SaveGridView("", "TOVI58C", master);   // the shared view
    const std::string shared = dir.File("client/c_Data/TOVI58C.ugs");
    ASSERT_TRUE(std::filesystem::exists(shared));
    TIniFile file(shared);
    EXPECT_EQ(file.ReadString("cdsOrders", "NOTE", ""), "0;30");
    EXPECT_EQ(file.ReadString("cdsOrders", "AMT", ""), "3;" + std::to_string(amount->DisplayWidth()) + ";#,##0.00");

    // A user without a view of his own gets the shared one.
    TClientDataSet* other = new TClientDataSet(dm);
    other->SetName("cdsOrders2");
    master->Close();
    master->Open();
    // Reopening rebuilds the fields, so NOTE is back at its defined index 3 until a view is
    // loaded.
    EXPECT_EQ(master->FieldByName("NOTE")->Index(), 3);
    // User DS has no file of his own yet, so the shared view is applied.
    LoadGridView("DS", "TOVI58C", master);
    EXPECT_EQ(master->FieldByName("NOTE")->Index(), 0);
    EXPECT_EQ(master->FieldByName("NOTE")->DisplayWidth(), 30);
    EXPECT_EQ(dynamic_cast<TNumericField*>(master->FieldByName("AMT"))->DisplayFormat(), "#,##0.00");

    // His own view, once saved, takes precedence; an empty format keeps the field's.
    auto* reopened = dynamic_cast<TNumericField*>(master->FieldByName("AMT"));
    reopened->SetDisplayFormat("");
    master->FieldByName("NO")->SetIndex(3);
    SaveGridView("DS", "TOVI58C", master);
    // A field with an empty format is saved with a trailing ';' and nothing after it.
    EXPECT_EQ(TIniFile(dir.File("client/c_Data/DS/TOVI58C.ugs")).ReadString("cdsOrders", "AMT", "").back(), ';');
    master->Close();
    master->Open();
    dynamic_cast<TNumericField*>(master->FieldByName("AMT"))->SetDisplayFormat("0.0");
    LoadGridView("DS", "TOVI58C", master);
    EXPECT_EQ(master->FieldByName("NO")->Index(), 3);
    // The saved format is empty, so loading keeps the "0.0" set just before.
    EXPECT_EQ(dynamic_cast<TNumericField*>(master->FieldByName("AMT"))->DisplayFormat(), "0.0");
    LoadGridView("DS", "TOVI58C", other);   // no section: nothing changes
    // Called with no dataset; the test expects it to return without throwing.
    SaveGridView("DS", "TOVI58C", nullptr);
}

TEST_F(KnlBaseTest, BadGridViewValuesLeaveTheirFieldAlone) {
    WriteBytes(dir.File("views/TOVI58C.ugs"), "[cdsOrders]\nNOTE=x;40\nAMT=1;25;0.000\nNO=\nGONE=0;5\n");
    // GridViewDataPath in the server configuration moves the view folder; GridViewFolder returns
    // it with a trailing '/'.
    ServerConfig("ComputerName=127.0.0.1\n[Client Components]\nGridViewDataPath=" + dir.File("views") + "\n");
    EXPECT_EQ(GridViewFolder(), dir.File("views") + "/");
    master->Open();
    const int noteWidth = master->FieldByName("NOTE")->DisplayWidth();
    // NOTE's index "x" is not a number, so the whole entry is ignored, width included. AMT takes
    // its index, width and format. The empty NO and the unknown GONE change nothing.
    LoadGridView("", "TOVI58C", master);
    EXPECT_EQ(master->FieldByName("NOTE")->DisplayWidth(), noteWidth);
    EXPECT_EQ(master->FieldByName("AMT")->Index(), 1);
    EXPECT_EQ(master->FieldByName("AMT")->DisplayWidth(), 25);
    EXPECT_EQ(dynamic_cast<TNumericField*>(master->FieldByName("AMT"))->DisplayFormat(), "0.000");
}

TEST_F(KnlBaseTest, HeldEventsComeBackAfterAnError) {
    master->Open();
    int posts = 0;
    master->AfterPost = [&posts](TDataSet*) { ++posts; };
    try {
        // Both guards are scoped: while they live, AfterPost is cleared and the controls are
        // disabled. Unwinding from the throw restores both, so the later Post runs AfterPost once.
        THeldDataSetEvents held(master);
        TDisabledControls disabled(master);
        EXPECT_FALSE(static_cast<bool>(master->AfterPost));
        EXPECT_TRUE(master->ControlsDisabled());
        throw Exception("bulk work failed");
    } catch (const Exception&) {
    }
    EXPECT_FALSE(master->ControlsDisabled());
    master->Edit();
    master->Post();
    EXPECT_EQ(posts, 1);
}

}  // namespace
