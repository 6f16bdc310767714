// Lookups on entry (barcodes, customers, providers, accounts) by their system
// parameters, and the checks of a code against the server's tables.
#include <gtest/gtest.h>

#include "platform/db/Fields.h"
#include "tests/src/data/DataFixture.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

class LookupsTest : public DataModuleTest {
protected:
    // Dataset with CODE, NAME1, NAME2 and KIND, with CODE preset to "old". The stubs read the
    // members pick and found when they are called, so a test sets those members before calling a
    // handler.
    LookupsTest() {
        values = new TClientDataSet(dm);
        values->SetName("cdsValues");
        for (const char* name : {"CODE", "NAME1", "NAME2", "KIND"}) values->FieldDefs().Add(name, TFieldType::ftString, 20);
        values->CreateDataSet();
        values->Append();
        code = values->FieldByName("CODE");
        code->SetAsString("old");
        pikvalo->On("F2GetData", [this](OleArgs& a) { return pick; });
        // Returns false when found is empty. Otherwise it writes found into argument 4, which the
        // handlers read as the matching row.
        validator->On("CheckValue", [this](OleArgs& a) {
            if (found.IsEmpty()) return Variant(false);
            a[4] = found;
            return Variant(true);
        });
    }
    // The table, kind and values of the last lookup window opened ("" when none).
    std::string LastLookup() const {
        // Formats the last lookup request as "table/kind [v1;v2;]", or "[scalar x]" when the
        // values argument is not an array.
        const OleArgs args = pikvalo->Last("F2GetData");
        if (args.empty()) return "";
        const Variant& request = args[0];
        std::string text = request[0].AsString() + "/" + request[1].AsString() + " [";
        const Variant& given = request[2];
        if (given.IsArray())
            for (const Variant& v : given.Elements()) text += v.AsString() + ";";
        else
            text += "scalar " + given.AsString();
        return text + "]";
    }

    TClientDataSet* values = nullptr;
    TField* code = nullptr;
    // One row whose first element, "P001", is the code a picked lookup stores.
    Variant pick = Variant::ArrayOf({Variant::ArrayOf({"P001", "picked"})});
    Variant found;
};

TEST_F(LookupsTest, EntryLookupsFollowTheirSystemParameters) {
    using Handler = std::function<void(TField*, const std::string&)>;
    TdmRadical* m = dm;
    const Handler barcode = [m](TField* f, const std::string& t) { m->BarCodeFieldSetText(f, t); };
    const Handler customer = [m](TField* f, const std::string& t) { m->CustomerFieldSetText(f, t); };
    const Handler provider = [m](TField* f, const std::string& t) { m->ProviderFieldSetText(f, t, "71"); };
    const Handler cost = [m](TField* f, const std::string& t) { m->CostFieldSetText(f, t); };
    const struct {
        const char* name;
        // Held by reference: the Handler locals declared above outlive the table.
        const Handler& handler;
        const char* parameter;
        const char* value;
        const char* typed;
        const char* stored;
        const char* lookup;   // "" when no lookup window opens
    } cases[] = {
        {"barcode unset", barcode, "SYS053", "", "B1", "old", ""},
        {"barcode as typed", barcode, "SYS053", "1", "B1", "B1", ""},
        {"barcode kind + 1", barcode, "SYS053", "2", "B1", "P001", "INVMB/64 [B1;]"},
        {"barcode kind", barcode, "SYS053", "3", "B1", "P001", "INVMB/63 [B1;]"},
        {"barcode empty", barcode, "SYS053", "3", "", "", ""},
        {"customer as typed", customer, "SYS054", "1", "C1", "C1", ""},
        {"customer 62", customer, "SYS054", "2", "C1", "P001", "COPMA/62 [C1;]"},
        {"customer 61", customer, "SYS054", "", "C1", "P001", "COPMA/61 [C1;]"},
        {"customer empty", customer, "SYS054", "2", "", "", ""},
        {"provider kind + 1", provider, "SYS055", "2", "V1", "P001", "PURMA/72 [V1;]"},
        {"provider kind", provider, "SYS055", "9", "V1", "P001", "PURMA/71 [V1;]"},
        {"account kind + 1", cost, "SYS056", "2", "1001", "P001", "ACTMA/67 [1001;]"},
        {"account as typed", cost, "SYS056", "1", "1001", "1001", ""},
    };
    // Barcode: "" keeps "old", "1" stores the text, and "2" or "3" open kinds 64 or 63. Customer:
    // "1" stores the text, "2" gives kind 62, "" gives 61. Provider and account with "2" use a
    // kind one above their base. An empty text stores "" with no window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded calls so LastLookup sees only this case's request, and resets CODE
        // so an unchanged field still reads "old".
        pikvalo->Calls.clear();
        code->SetAsString("old");
        brokers->SetSysParam(c.parameter, c.value);
        c.handler(code, c.typed);
        EXPECT_EQ(code->AsString(), c.stored);
        EXPECT_EQ(LastLookup(), c.lookup);
    }
}

TEST_F(LookupsTest, NothingChosenKeepsTheTypedTextAndGivenValuesAreSent) {
    brokers->SetSysParam("SYS056", "3");
    pick = Variant();
    // With pick empty no row is chosen, so the typed text is stored.
    dm->CostFieldSetText(code, "1001");
    EXPECT_EQ(code->AsString(), "1001");
    // Values passed in are sent as given, with the table and kind named in the call. A scalar is
    // sent as a scalar, and Null falls back to the typed text in an array.
    dm->CostFieldSetText(code, "1002", Variant::ArrayOf({"A", "B"}), "80", "ACTMB");
    EXPECT_EQ(LastLookup(), "ACTMB/80 [A;B;]");
    dm->CostFieldSetText(code, "1003", "X");
    EXPECT_EQ(LastLookup(), "ACTMA/66 [scalar X]");
    dm->CostFieldSetText(code, "1004", Variant::Null());
    EXPECT_EQ(LastLookup(), "ACTMA/66 [1004;]");
}

TEST_F(LookupsTest, PackingBarcodesAreLookedUpFirst) {
    // With a barcode type field set, the validator is asked first (table INVMH, "01"). When it
    // returns a row, its first element is stored and no lookup window opens.
    dm->BarCodeTypeField = values->FieldByName("KIND");
    dm->BarCodeTypeField->SetAsString("2");
    brokers->SetSysParam("SYS053", "3");
    found = Variant::ArrayOf({"ITEM9", "box"});
    dm->BarCodeFieldSetText(code, "PK-1");
    EXPECT_EQ(code->AsString(), "ITEM9");
    EXPECT_EQ(validator->Last("CheckValue")[0], Variant("INVMH"));
    EXPECT_EQ(validator->Last("CheckValue")[1], Variant("01"));
    EXPECT_EQ(pikvalo->Count("F2GetData"), 0);
    found = Variant();
    dm->BarCodeFieldSetText(code, "PK-2");
    EXPECT_EQ(code->AsString(), "P001") << "not a packing barcode: the normal lookup";
}

TEST_F(LookupsTest, ChecksOfACodeByMessageKind) {
    Variant result;
    code->SetAsString("");
    // An empty field counts as valid without asking the server.
    EXPECT_TRUE(dm->CheckFieldValue(code, "ACTMA", "E", result, {}, "01")) << "an empty field is valid";
    EXPECT_EQ(validator->Count("CheckValue"), 0);

    code->SetAsString("1001");
    found = Variant::ArrayOf({"1001", "现金"});
    EXPECT_TRUE(dm->CheckFieldValue(code, "ACTMA", "E", result, {}, "01"));
    EXPECT_EQ(result, found);
    EXPECT_EQ(validator->Last("CheckValue")[3], Variant::ArrayOf({"1001"})) << "the field's text is the value";
    // Blank override text is treated as absent and the field's text is sent. A non-blank override
    // replaces it.
    dm->CheckFieldValue(code, "ACTMA", "E", result, "  ", "01");
    EXPECT_EQ(validator->Last("CheckValue")[3], Variant::ArrayOf({"1001"}));
    dm->CheckFieldValue(code, "ACTMA", "E", result, "X", "01");
    EXPECT_EQ(validator->Last("CheckValue")[3], Variant::ArrayOf({"X"}));

    found = Variant();
    code->SetDisplayLabel("科目");
    {
        TDialogAnswerer answerer;
        answerer.Click("OK");
        // Kind "E" shows the message with the display label after the code, then throws EAbort.
        EXPECT_THROW(dm->CheckFieldValue(code, "ACTMA", "E", result, {}, "01"), EAbort);
        EXPECT_EQ(answerer.Shown().at(0).Text, "E/000001:科目; ");
    }
    {
        TDialogAnswerer answerer;
        answerer.Click("OK");
        // Kind "W" returns false when answered OK and throws EAbort on Cancel.
        EXPECT_FALSE(dm->CheckFieldValue(code, "ACTMA", "W", result, {}, "01")) << "accepted warning";
        answerer.Click("Cancel");
        EXPECT_THROW(dm->CheckFieldValue(code, "ACTMA", "W", result, {}, "01"), EAbort);
    }
    // The silent check returns false without showing anything, so the list holds only the three
    // codes from the dialogs above.
    EXPECT_FALSE(dm->CheckFieldSilently(code, "ACTMA", result, {}, "01"));
    EXPECT_EQ(MessageCodes(), (std::vector<std::string>{"E/000001", "W/000004", "W/000004"}));
}

TEST_F(LookupsTest, CheckAndFillCopiesTheFoundRowOrClears) {
    code->SetAsString("1001");
    found = Variant::ArrayOf({"现金", "Cash"});
    // Elements of the found row go, in order, into the listed fields. An empty code clears them
    // and still returns true.
    EXPECT_TRUE(dm->CheckFieldAndFill(code, "ACTMA", "E", {}, "NAME1, NAME2", "01"));
    EXPECT_EQ(values->FieldByName("NAME1")->AsString(), "现金");
    EXPECT_EQ(values->FieldByName("NAME2")->AsString(), "Cash");
    code->SetAsString("");
    EXPECT_TRUE(dm->CheckFieldAndFill(code, "ACTMA", "E", {}, "NAME1,NAME2", "01"));
    EXPECT_EQ(values->FieldByName("NAME1")->AsString(), "");
    EXPECT_EQ(values->FieldByName("NAME2")->AsString(), "");

    Variant rows;
    code->SetAsString("1001");
    // rows holds the element count followed by the values. A miss gives [0] and returns false.
    EXPECT_TRUE(dm->QueryFieldValues(code, "ACTMA", rows, {}, "01"));
    EXPECT_EQ(rows, Variant::ArrayOf({2, "现金", "Cash"}));
    found = Variant();
    EXPECT_FALSE(dm->QueryFieldValues(code, "ACTMA", rows, {}, "01"));
    EXPECT_EQ(rows, Variant::ArrayOf({0}));
}

}  // namespace
