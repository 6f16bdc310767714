/*
 * Tests the links between a dataset, a TDataSource and controls bound to it: a field link that
 * shows and edits one field, the source's data and state events, nested DisableControls, and a
 * grid link that reads a window of rows. FakeEdit keeps the control's content in text and records
 * what its link reports in log. The fixture only attaches the dataset to the source, so each test
 * decides when the dataset opens. The last test deletes the dataset and then the source, and
 * checks that the links point at neither.
 */
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/db/DataLink.h"

namespace {

// A stand-in for a data-aware edit: shows the field's text, and writes what the
// user typed when the dataset asks.
struct FakeEdit {
    TFieldDataLink link;
    std::string text;
    std::vector<std::string> log;
    // The handlers are in place before SetDataSource, so any notification the link sends when it
    // attaches is already seen.
    explicit FakeEdit(TDataSource* source, const std::string& field) {
        link.OnDataChange = [this](TObject*) {
            text = link.Field() ? link.Field()->DisplayText() : "";
            log.push_back("data " + text);
        };
        link.OnEditingChange = [this](TObject*) { log.push_back(link.Editing() ? "editing" : "browsing"); };
        // The dataset calls this before Post, so the typed text is in the field by the time it is
        // stored.
        link.OnUpdateData = [this](TObject*) { link.Field()->SetText(text); };
        link.OnActiveChange = [this](TObject*) { log.push_back(link.Active() ? "active" : "inactive"); };
        link.SetFieldName(field);
        link.SetDataSource(source);
    }
    // The user types: the link puts the dataset into edit state first.
    bool Type(const std::string& typed) {
        // Edit returns false when the dataset cannot enter edit state, as with AutoEdit off, a
        // read-only field or a read-only dataset in the tests below. In that case nothing is
        // typed.
        if (!link.Edit()) return false;
        text = typed;
        // This marks the link as holding a pending change. While it is pending, a data-change
        // notification does not overwrite the control's text.
        link.Modified();
        return true;
    }
};

}  // namespace

class DataSourceTest : public ::testing::Test {
protected:
    DbFixture db{3};
    TClientDataSet* ds = db.NewDataSet();
    TDataSource* source = new TDataSource(&db.owner);
    void SetUp() override { source->SetDataSet(ds); }
};

TEST_F(DataSourceTest, AFieldLinkFollowsAndEditsTheRecord) {
    FakeEdit edit(source, "MB002");
    EXPECT_FALSE(edit.link.Active());
    ds->Open();
    // The link becomes active only when the dataset opens, and it then shows the current record's
    // field.
    EXPECT_TRUE(edit.link.Active());
    EXPECT_EQ(edit.text, "name 1");
    ds->Next();
    EXPECT_EQ(edit.text, "name 2");

    EXPECT_TRUE(edit.Type("typed"));
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    ds->Post();   // asks the link for its value first
    EXPECT_EQ(ds->FieldByName("MB002")->AsString(), "typed");
    // After Post, the data change refreshes the edit with the stored value.
    EXPECT_EQ(edit.text, "typed");

    source->SetAutoEdit(false);
    EXPECT_FALSE(edit.Type("refused"));
    source->SetAutoEdit(true);
    ds->FieldByName("MB002")->SetReadOnly(true);
    EXPECT_FALSE(edit.Type("refused"));
    // Neither refused attempt left the dataset in edit state.
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);

    ds->Close();
    EXPECT_FALSE(edit.link.Active());
    // Closing clears the link's field as well as its active flag.
    EXPECT_EQ(edit.link.Field(), nullptr);
    EXPECT_EQ(edit.log.back(), "inactive");
}

TEST_F(DataSourceTest, AnotherFieldsLayoutKeepsAPendingChange) {
    FakeEdit edit(source, "MB002");
    ds->Open();
    ASSERT_TRUE(edit.Type("typed"));
    // A handler lifts another field's read-only flag for a moment, as
    // assignments to name fields do.
    TField* other = ds->FieldByName("MB001");
    // Toggling another field's read-only flag notifies the links. The edit's pending change must
    // survive that notification.
    other->SetReadOnly(true);
    other->SetReadOnly(false);
    EXPECT_TRUE(edit.link.IsModified());
    EXPECT_EQ(edit.text, "typed");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("MB002")->AsString(), "typed");

    // Without a pending change the control simply shows the field again.
    edit.text = "stale";
    // With nothing pending, the same kind of notification reloads the field's value, overwriting
    // "stale".
    other->SetDisplayLabel("单据性质");
    EXPECT_EQ(edit.text, "typed");
}

TEST_F(DataSourceTest, AMissingRequiredValueAsksItsControlForFocus) {
    FakeEdit name(source, "MB002");
    FakeEdit qty(source, "MB003");
    std::vector<std::string> focused;
    for (FakeEdit* e : {&name, &qty})
        e->link.OnFocusRequest = [&focused](TObject*, TField* f) { focused.push_back(f->FieldName()); };
    ds->Open();
    ds->FieldByName("MB003")->SetRequired(true);
    ds->Append();
    name.Type("typed");
    // Post fails because MB003 is required and still empty.
    EXPECT_THROW(ds->Post(), EDatabaseError);
    EXPECT_EQ(focused, (std::vector<std::string>{"MB003"}));
    EXPECT_EQ(ds->FieldByName("MB002")->AsString(), "typed");   // written before the check

    ds->Cancel();
    ds->SetReadOnly(true);
    // The read-only dataset refuses edit state, so the typing is refused.
    EXPECT_FALSE(qty.Type("5"));
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
}

TEST_F(DataSourceTest, EventsAndDisabledControls) {
    int dataChanges = 0, stateChanges = 0;
    TField* changedField = nullptr;
    source->OnDataChange = [&](TObject*, TField* f) {
        ++dataChanges;
        changedField = f;
    };
    source->OnStateChange = [&](TObject*) { ++stateChanges; };
    ds->Open();
    // Opening counts as one state change and Edit as a second.
    EXPECT_EQ(stateChanges, 1);
    ds->Edit();
    EXPECT_EQ(stateChanges, 2);
    ds->FieldByName("MB003")->SetAsInteger(5);
    // Assigning a field reports that field with the data change. Post then reports a change with
    // no field.
    EXPECT_EQ(changedField, ds->FieldByName("MB003"));
    ds->Post();
    EXPECT_EQ(changedField, nullptr);

    dataChanges = stateChanges = 0;
    ds->DisableControls();
    ds->DisableControls();
    ds->Next();
    ds->Edit();
    ds->Cancel();
    ds->EnableControls();
    // DisableControls nests: two disables need two enables before events flow again.
    EXPECT_EQ(dataChanges, 0);   // still disabled once
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    // Re-enabling sends one data change for everything done while disabled. It sends no state
    // change, because the state matches the one at the time of disabling.
    EXPECT_EQ(dataChanges, 1);
    EXPECT_EQ(stateChanges, 0);   // the state is the same as when the controls were disabled

    source->SetEnabled(false);
    // A disabled source reports itself inactive and passes on no dataset events.
    EXPECT_EQ(source->State(), TDataSetState::dsInactive);
    ds->Next();
    EXPECT_EQ(dataChanges, 1);
}

TEST_F(DataSourceTest, AGridWindowReadsRowsWithoutMovingTheCursor) {
    TDataLink grid;
    grid.SetDataSource(source);
    // A buffer count of 2 gives the link a two-row window onto the dataset.
    grid.SetBufferCount(2);
    int scrolls = 0;
    ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    ds->Open();
    scrolls = 0;
    ds->Last();
    // At the last of three records the window covers the second and third, so its first row is
    // index 1 and the cursor sits on window row 1.
    EXPECT_EQ(grid.FirstRecord(), 1);
    EXPECT_EQ(grid.ActiveRecord(), 1);
    EXPECT_EQ(grid.RecordCount(), 2);
    std::vector<std::string> rows;
    for (int row = 0; row < grid.RecordCount(); ++row) {
        // SetActiveRecord points field reads at a window row without scrolling, and -1 returns
        // them to the cursor's record. AfterScroll therefore fires only once, for Last.
        grid.SetActiveRecord(row);
        rows.push_back(ds->FieldByName("MB001")->AsString());
    }
    grid.SetActiveRecord(-1);
    EXPECT_EQ(rows, (std::vector<std::string>{"K2", "K3"}));
    EXPECT_EQ(ds->FieldByName("MB001")->AsString(), "K3");
    EXPECT_EQ(scrolls, 1);
}

TEST_F(DataSourceTest, ARecordBeingInsertedIsARowOfItsOwnWhereItGoes) {
    TDataLink grid;
    grid.SetDataSource(source);
    grid.SetBufferCount(5);
    ds->Open();
    auto rows = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < grid.RecordCount(); ++row) {
            grid.SetActiveRecord(row);
            out.push_back(ds->FieldByName("MB001")->AsString() + "#" + std::to_string(ds->RecNo()));
        }
        grid.SetActiveRecord(-1);
        return out;
    };
    ds->Next();
    ds->Insert();   // before the second record
    EXPECT_EQ(grid.ActiveRecord(), 1);
    // The inserted record takes its own window row ahead of K2 and reports RecNo 2, the same
    // number that K2 reports.
    EXPECT_EQ(rows(), (std::vector<std::string>{"K1#1", "#2", "K2#2", "K3#3"}));
    ds->Cancel();
    EXPECT_EQ(rows(), (std::vector<std::string>{"K1#1", "K2#2", "K3#3"}));
    ds->Append();
    // Append places the new record after the last one, at window row 3.
    EXPECT_EQ(grid.ActiveRecord(), 3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"K1#1", "K2#2", "K3#3", "#4"}));

    // A short window scrolls to show the new record.
    grid.SetBufferCount(2);
    // With two rows, the window starts at index 2 so that the appended record stays visible.
    EXPECT_EQ(grid.FirstRecord(), 2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"K3#3", "#4"}));
}

TEST_F(DataSourceTest, DestroyingTheDataSetLeavesNoDanglingReferences) {
    FakeEdit edit(source, "MB001");
    ds->Open();
    // Deleting the dataset detaches it from the source and deactivates the link. Deleting the
    // source then clears the link's source pointer.
    delete ds;
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_FALSE(edit.link.Active());
    delete source;
    EXPECT_EQ(edit.link.DataSource(), nullptr);
}
