// The settings document applied to a window, its combo boxes and a grid, and
// the lookups the windows make in it.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/xml/XmlDocument.h"
#include "src/server/MT_Doc.h"
#include "tests/support/vcl/TestForm.h"

namespace {

// Fixture window frmTOVI58 with a head and a foot panel, and a page control of two pages. It also
// has an edit and two data-aware combo boxes over a four-field client dataset, which the settings
// documents below act on by name.
class MT_DocTest : public ::testing::Test {
protected:
    MT_DocTest() {
        pnlHead = MakeControl<TPanel>(window.get(), "pnlHead", window.get());
        pnlFoot = MakeControl<TPanel>(window.get(), "pnlFoot", window.get());
        pgHead = MakeControl<TPageControl>(window.get(), "pgHead", window.get());
        for (const char* name : {"tbsHead", "tbsMore"}) {
            auto* page = new TTabSheet(window.get());
            page->SetName(name);
            page->SetPageControl(pgHead);
        }
        // The second page's caption is what a Parent setting of "更多" is matched against.
        pgHead->Pages(1)->SetCaption("更多");
        edMB003 = MakeControl<TEdit>(window.get(), "edMB003", window.get());
        data = new TClientDataSet(window.get());
        data->SetName("cdsMain");
        data->FieldDefs().Add("MB001", TFieldType::ftString, 4);
        data->FieldDefs().Add("MB034", TFieldType::ftString, 1);
        data->FieldDefs().Add("MB019", TFieldType::ftMemo);
        data->FieldDefs().Add("UDF01", TFieldType::ftString, 20);
        data->CreateDataSet();
        source = new TDataSource(window.get());
        source->SetName("dsMain");
        source->SetDataSet(data);
        cboMB034 = MakeControl<TwwDBComboBox>(window.get(), "cboMB034", window.get());
        cboUDF01 = MakeControl<TwwDBComboBox>(window.get(), "cboUDF01", window.get());
        // Both combo boxes start shown with Left 10. ApplyDefaultTexts acts only on combo boxes
        // that are visible and have a nonzero Left.
        for (TwwDBComboBox* combo : {cboMB034, cboUDF01}) {
            combo->SetDataSource(source);
            combo->SetLeft(10);
        }
        cboMB034->SetDataField("MB034");
        cboUDF01->SetDataField("UDF01");
    }
    // Wraps the given Component elements in an MT_User root for company DEMO and program TOVI58.
    // Any `rest`, such as a grid section, goes after Components as its sibling.
    static std::unique_ptr<TMT_Doc> Doc(const std::string& components, const std::string& rest = "") {
        return TMT_Doc::CreateFromText("<MT_User CompanyID=\"DEMO\" ProgID=\"TOVI58\"><Components>" + components +
                                       "</Components>" + rest + "</MT_User>");
    }

    TFormPtr<TForm> window = MakeForm<TForm>("frmTOVI58");
    TPanel *pnlHead, *pnlFoot;
    TPageControl* pgHead;
    TEdit* edMB003;
    TClientDataSet* data;
    TDataSource* source;
    TwwDBComboBox *cboMB034, *cboUDF01;
};

// A default-constructed document already has its MT_User root and its Components node. With
// nothing in them, lookups give empty strings and applying leaves the window as it was.
TEST_F(MT_DocTest, TheEmptyTemplateChangesNothing) {
    TMT_Doc doc;
    EXPECT_EQ(doc.Root.Name(), "MT_User");
    EXPECT_EQ(doc.ComponentsNode.Name(), "Components");
    EXPECT_EQ(doc.SelectFieldList("Components/*[Required='-1']"), "");
    edMB003->SetCaption("kept");
    doc.ApplyToComponents(window.get());
    EXPECT_EQ(edMB003->Caption(), "kept");
    EXPECT_EQ(doc.GetComponentSetting("edMB003", "Caption"), "");
}

TEST_F(MT_DocTest, TextsThatCannotBeLoadedRaise) {
    // Both an unclosed element and an empty text throw EXmlError rather than giving an empty
    // document.
    EXPECT_THROW(TMT_Doc::CreateFromText("<MT_User><Components>"), EXmlError);
    EXPECT_THROW(TMT_Doc::CreateFromText(""), EXmlError);
    auto doc = TMT_Doc::CreateFromText("<MT_User/>");
    EXPECT_EQ(doc->ComponentsNode.Name(), "Components") << "a missing Components element is made";
    EXPECT_EQ(doc->ComponentsNode.Parent().Name(), "MT_User");
}

TEST_F(MT_DocTest, ComponentSettingsAreAppliedByPropertyKind) {
    // One component carries settings of each kind, plus an unknown tag that is skipped. A
    // component whose ID matches the window's name acts on the window, and an ID no component has
    // is ignored.
    auto doc = Doc(
        "<Component ID=\"edMB003\"><Hint>提示</Hint><Width>120</Width><Visible>No</Visible><Enabled>F</Enabled>"
        "<TabStop></TabStop><Unknown>x</Unknown></Component>"
        "<Component ID=\"frmTOVI58\"><Caption>设置</Caption></Component>"
        "<Component ID=\"edNONE\"><Caption>lost</Caption></Component>");
    // Visible and TabStop are set false first, so the true values read back can only come from the
    // document.
    edMB003->SetVisible(false);
    edMB003->SetTabStop(false);
    doc->ApplyToComponents(window.get());
    EXPECT_EQ(edMB003->Hint(), "提示");
    EXPECT_EQ(edMB003->Width(), 120);
    EXPECT_TRUE(edMB003->Visible()) << "\"No\" is not in N||FALSE||0";
    EXPECT_FALSE(edMB003->Enabled()) << "\"F\" is part of FALSE";
    EXPECT_TRUE(edMB003->TabStop()) << "an empty value gives true";
    EXPECT_EQ(window->Caption(), "设置") << "the window's own name means the window";

    // Width "wide" cannot become a number, so EConvertError leaves ApplyToComponents. The Hint
    // after it is never applied and keeps the first document's value.
    auto bad = Doc("<Component ID=\"edMB003\"><Width>wide</Width><Hint>after</Hint></Component>");
    EXPECT_THROW(bad->ApplyToComponents(window.get()), EConvertError);
    EXPECT_EQ(edMB003->Hint(), "提示") << "the error stops the walk";
}

TEST_F(MT_DocTest, SpecialSettingsMoveShowAndFill) {
    // Parent "Header" moves a control to pnlHead and "Tail" to pnlFoot. Items separate text from
    // value with CR LF, which becomes a tab, and separate entries with a lone LF: "甲\r\n1\n乙\r\n2"
    // gives "甲\t1" and "乙\t2".
    auto doc = Doc(
        "<Component ID=\"edMB003\"><Parent>Header</Parent></Component>"
        "<Component ID=\"cboMB034\"><Parent>更多</Parent><Items>a&#13;&#10;1</Items></Component>"
        "<Component ID=\"cboUDF01\"><Parent>Tail</Parent><Items>甲&#13;&#10;1&#10;乙&#13;&#10;2</Items></Component>"
        "<Component ID=\"tbsHead\"><DCVisible>0</DCVisible></Component>"
        "<Component ID=\"pnlHead\"><DisplayLabel>单头</DisplayLabel></Component>");
    doc->ApplyToComponents(window.get());
    EXPECT_EQ(edMB003->Parent(), pnlHead);
    EXPECT_EQ(cboMB034->Parent(), pgHead->Pages(1)) << "a page found by its caption";
    EXPECT_EQ(cboUDF01->Parent(), pnlFoot);
    EXPECT_FALSE(pgHead->Pages(0)->TabVisible());
    EXPECT_EQ(pnlHead->Caption(), "单头");
    EXPECT_EQ(cboMB034->Items()->Count(), 0) << "only user-defined combo boxes take items";
    ASSERT_EQ(cboUDF01->Items()->Count(), 2);
    EXPECT_EQ(cboUDF01->Items()->Strings(0), "甲\t1");
    EXPECT_EQ(cboUDF01->Items()->Strings(1), "乙\t2");
}

TEST_F(MT_DocTest, DefaultTextsOnlyForShownComboBoxes) {
    // The tag is written in upper case for one combo box and lower case for the other, and both
    // are found, so the tag name is matched without case.
    auto doc = Doc("<Component ID=\"cboMB034\"><DEFAULTTEXT>2</DEFAULTTEXT></Component>"
                   "<Component ID=\"cboUDF01\"><defaulttext>甲</defaulttext></Component>");
    const struct {
        const char* name;
        bool visible;
        int left;
        const char* mb034;
        const char* udf01;
    } cases[] = {{"shown", true, 10, "2", "甲"}, {"hidden", false, 10, "", ""}, {"left 0", true, 0, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cboMB034->SetVisible(c.visible);
        cboMB034->SetLeft(c.left);
        cboUDF01->SetVisible(c.visible);
        cboUDF01->SetLeft(c.left);
        // Append opens a new record so the fields can take defaults. Cancel discards it, so each
        // case starts from empty fields.
        data->Append();
        doc->ApplyDefaultTexts(window.get());
        EXPECT_EQ(data->FieldByName("MB034")->AsString(), c.mb034);
        EXPECT_EQ(data->FieldByName("UDF01")->AsString(), c.udf01);
        data->Cancel();
    }
}

// Settings a component cannot take are skipped, and the settings after them
// still apply: they used to raise out of the window's opening.
TEST_F(MT_DocTest, SettingsAComponentCannotTakeAreSkipped) {
    const struct {
        const char* name;
        const char* component;
        const char* setting;
    } cases[] = {
        {"a panel into itself", "pnlHead", "<Parent>Header</Parent>"},
        {"a page control into its own page", "pgHead", "<Parent>更多</Parent>"},
        {"a panel into the panel it holds", "pnlFoot", "<Parent>Header</Parent>"},
        {"a name another component has", "edMB003", "<Name>pnlHead</Name>"},
        {"a name that is no identifier", "edMB003", "<Name>ed MB003</Name>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same layout, pnlHead inside pnlFoot and pgHead on the window.
        // This makes "Header" for pnlFoot a move into a control that pnlFoot itself holds.
        pnlHead->SetParent(pnlFoot);
        pgHead->SetParent(window.get());
        // The parent is read before applying, so the check below proves the refused setting left
        // it untouched.
        TWinControl* parent = dynamic_cast<TControl*>(window->FindComponent(c.component))->Parent();
        // The Hint placed after each unusable setting shows whether the walk went on past it.
        auto doc = Doc(std::string("<Component ID=\"") + c.component + "\">" + c.setting +
                       "<Hint>after</Hint></Component>");
        ASSERT_NO_THROW(doc->ApplyToComponents(window.get()));
        auto* control = dynamic_cast<TControl*>(window->FindComponent(c.component));
        ASSERT_NE(control, nullptr) << "the component keeps its name";
        EXPECT_EQ(control->Parent(), parent);
        EXPECT_EQ(control->Hint(), "after");
    }
    EXPECT_EQ(edMB003->Name(), "edMB003");

    auto* grid = MakeControl<TwwDBGrid>(window.get(), "gdHead", window.get());
    grid->SetDataSource(source);
    // The grid section asks to point field MB001 at MB034 while the dataset is open. Only that
    // rename is skipped; the display label in the same Field element still applies.
    auto columns = Doc("", "<gdHead><Field ID=\"MB001\"><FieldName>MB034</FieldName><DisplayLabel>单别</DisplayLabel>"
                           "</Field></gdHead>");
    ASSERT_NO_THROW(columns->ApplyToGrid(grid, "gdHead"));
    EXPECT_EQ(data->FieldByName("MB001")->DisplayLabel(), "单别") << "a field is not renamed under its open dataset";
}

TEST_F(MT_DocTest, GridColumnsTakeTheirSettingsAndPositions) {
    auto* grid = MakeControl<TwwDBGrid>(window.get(), "gdHead", window.get());
    grid->SetDataSource(source);
    // A gdOther section is added to show that only the named grid's section is applied. MB001
    // keeps the gdHead label, not "other".
    auto doc = Doc("", "<gdHead>"
                       "<Field ID=\"MB001\"><DisplayLabel>单别</DisplayLabel><Index>10</Index></Field>"
                       "<Field ID=\"MB034\"><DisplayWidth>12</DisplayWidth><Index>2</Index></Field>"
                       "<Field ID=\"MB019\"><DisplayLabel>lost</DisplayLabel><Index>0</Index></Field>"
                       "</gdHead><gdOther><Field ID=\"MB001\"><DisplayLabel>other</DisplayLabel></Field></gdOther>");
    doc->ApplyToGrid(grid, "gdHead");
    EXPECT_EQ(data->FieldByName("MB001")->DisplayLabel(), "单别");
    EXPECT_EQ(data->FieldByName("MB034")->DisplayWidth(), 12);
    EXPECT_EQ(data->FieldByName("MB019")->DisplayLabel(), "MB019") << "a memo field keeps all but its position";
    EXPECT_EQ(data->FieldByName("MB019")->Index(), 0);
    EXPECT_EQ(data->FieldByName("MB034")->Index(), 2) << "2 is applied before 10";
    EXPECT_EQ(data->FieldByName("MB001")->Index(), 3) << "10 is past the end: the last place";
    // GetFieldSetting gives an empty string for a setting the field lacks and for a grid section
    // that does not exist.
    EXPECT_EQ(doc->GetFieldSetting("gdHead", "MB034", "DisplayWidth"), "12");
    EXPECT_EQ(doc->GetFieldSetting("gdHead", "MB034", "Missing"), "");
    EXPECT_EQ(doc->GetFieldSetting("gdNone", "MB034", "DisplayWidth"), "");
    // A grid name with no section in the document is applied without raising and changes nothing.
    doc->ApplyToGrid(grid, "gdMissing");
}

TEST_F(MT_DocTest, RequiredFieldsAndLookupDefinitions) {
    // The XPath matches any child of Components, not only Component elements, and skips Required
    // 0. Each ID loses its control prefix and the results are joined by commas: edMB003 gives
    // MB003, cboMB034 gives MB034, and the Other element's edUDF51 gives UDF51.
    auto doc = Doc("<Component ID=\"edMB003\"><Required>-1</Required><DataSource>ACTMA</DataSource></Component>"
                   "<Component ID=\"cboMB034\"><Required>-1</Required></Component>"
                   "<Component ID=\"edMB006\"><Required>0</Required></Component>"
                   "<Other ID=\"edUDF51\"><DataSource>other</DataSource><Required>-1</Required></Other>");
    EXPECT_EQ(doc->SelectFieldList("Components/*[Required='-1']"), "MB003,MB034,UDF51");
    EXPECT_EQ(doc->GetComponentSetting("edMB003", "DataSource"), "ACTMA");
    EXPECT_EQ(doc->GetComponentSetting("edUDF51", "DataSource"), "") << "lookups by ID read Component elements only";
    EXPECT_EQ(doc->GetComponentSetting("edMB006", "DataSource"), "");
}

}  // namespace
