/*
 * Tests the query model without a server, on the prepared fixture's grid, dataset and model. Free
 * helpers classify field types and names, read grid dates and map pick-list texts to codes.
 * Prepare turns the dataset's fields into record descriptors, the advanced page's field box and
 * the initial grid rows. The grid page builds one text per row and joins them in GridWhereText,
 * while the advanced page builds condition lines plus an order text from sort entries. DoCondition
 * stores the Where and Order texts that Execute returns once OnShowDialog reports OK; ApplyScheme
 * runs DoCondition without the dialog.
 */
#include "src/query/QvQBE.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Exception.h"
#include "src/language/CodeConverter.h"
#include "tests/src/language/LanguageTestSupport.h"
#include "tests/src/query/QueryFixture.h"

namespace {

// Each type is checked against three separate predicates. Currency, BCD, VarBytes and Largeint
// count as numeric on the grid page but are not bare values, while Bytes is both.
TEST(QueryFieldClasses, ByTypeAndByName) {
    struct Case {
        TFieldType type;
        bool string, gridNumeric, bare;
    };
    const Case types[] = {
        {TFieldType::ftString, true, false, false},    {TFieldType::ftSmallint, false, true, true},
        {TFieldType::ftInteger, false, true, true},    {TFieldType::ftWord, false, true, true},
        {TFieldType::ftFloat, false, true, true},      {TFieldType::ftCurrency, false, true, false},
        {TFieldType::ftBCD, false, true, false},       {TFieldType::ftBytes, false, true, true},
        {TFieldType::ftVarBytes, false, true, false},  {TFieldType::ftLargeint, false, true, false},
        {TFieldType::ftDateTime, false, false, false}, {TFieldType::ftMemo, false, false, false},
        {TFieldType::ftBoolean, false, false, false},
    };
    for (const Case& c : types) {
        SCOPED_TRACE(FieldTypeName(c.type));
        EXPECT_EQ(IsStringKind(c.type), c.string);
        EXPECT_EQ(IsGridNumericKind(c.type), c.gridNumeric);
        EXPECT_EQ(IsBareValueKind(c.type), c.bare);
    }
    struct Name {
        const char* name;
        bool column, audit;
    };
    const Name names[] = {
        {"MB001", true, false},  {"UDF51", true, false},     {"MB002C", false, false}, {"MB000", false, false},
        {"MB100", false, false}, {"creator", false, true},   {"MODI_DATE", false, true}, {"FLAG", false, true},
        {"X1", false, false},    {"7", false, false},        {"A10", true, false},
    };
    // MB000 and MB100 are not table columns though MB001 is, and the suffixed MB002C is not one
    // either. Audit names match without case, as creator shows. IsAttachmentField accepts
    // KeyValues only in its exact case.
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(IsTableColumn(n.name), n.column);
        EXPECT_EQ(IsAuditField(n.name), n.audit);
    }
    EXPECT_TRUE(IsAttachmentField("KeyValues"));
    EXPECT_FALSE(IsAttachmentField("keyvalues"));
}

// Order 1 reads year/month/day, 2 month/day/year and 3 day/month/year. Orders 4 and 5 take an era
// year, so 113 plus 1911 gives 2024. Order 6, a missing, empty or non-digit part, or an all-blank
// mask yields "". Mask blanks are dropped, and the day is not checked against the calendar, so
// 2024/2/30 becomes 20240230.
TEST(QueryRules, GridDatesInEveryOrder) {
    struct Case {
        const char* name;
        const char* text;
        int order;
        const char* separator;
        const char* ymd;
    };
    const Case cases[] = {
        {"year first", "2024/3/5", 1, "/", "20240305"},
        {"month first", "3/5/2024", 2, "/", "20240305"},
        {"day first", "5/3/2024", 3, "/", "20240305"},
        {"era year, 2 digits", "113/1/2", 4, "/", "20240102"},
        {"era year, 3 digits", "113/01/02", 5, "/", "20240102"},
        {"other separator", "05-03-2024", 3, "-", "20240305"},
        {"masked blanks", " 2024/ 3/ 5 ", 1, "/", "20240305"},
        {"not checked", "2024/2/30", 1, "/", "20240230"},
        {"unknown order", "2024/3/5", 6, "/", ""},
        {"missing part", "2024/3", 1, "/", ""},
        {"empty part", "2024//5", 1, "/", ""},
        {"letters", "2024/3/x", 1, "/", ""},
        {"empty mask", "    /  /  ", 1, "/", ""},
        {"empty", "", 1, "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridDateText(c.text, c.order, c.separator), c.ymd);
    }
}

// The word must equal a whole expression, an alias or a whole item of the comma- and
// CRLF-separated list, with case kept. A bare column such as MQ002, or an empty word, does not
// count.
TEST(QueryRules, WordTestAndPickListLookup) {
    const std::string list = "CMSMQ.MQ002 MB002C,ACTMA.MA003 MB003C\r\nX.Y";
    struct Case {
        const char* word;
        bool expression;
    };
    const Case cases[] = {
        {"CMSMQ.MQ002", true}, {"MB003C", true}, {"X.Y", true}, {"MQ002", false}, {"MB003", false},
        {"cmsmq.mq002", false}, {"", false},   {"ACTMA.MA003 MB003C", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(IsSelectExpression(list, c.word), c.expression);
    }
    // Pick lines are "text\tcode". PickListLookup returns the code of an exact text and otherwise
    // the input itself, so a prefix, a code or a line with no tab passes through unchanged.
    // FindPickValue also refuses a prefix.
    TStringList picks;
    picks.SetText("逐张生成\t1\n汇总\t2\n无值");
    EXPECT_EQ(PickListLookup(picks, "汇总"), "2");
    EXPECT_EQ(PickListLookup(picks, "汇"), "汇");
    EXPECT_EQ(PickListLookup(picks, "无值"), "无值");
    EXPECT_EQ(PickListLookup(picks, "3"), "3");
    std::string value;
    EXPECT_FALSE(FindPickValue(picks, "逐张", value));
    // Ten default operator lines, each "display\tSQL", with the IN line last.
    EXPECT_EQ(DefaultOperatorLines().size(), 10u);
    EXPECT_EQ(DefaultOperatorLines().back(), "存在于\tIN");
}

// Prepare derives one descriptor per text or number field. Columns of AJSMB are qualified with the
// table, aliases take their select expression, and dates get the edit mask the grid shows. MB021
// becomes a check box and MB048 carries two picks.
TEST(QueryPrepare, DescriptorsFieldBoxAndInitialRows) {
    TQueryFixture q;
    const TRecordInfoList& infos = q.model->RecordInfos();
    struct Case {
        const char* field;
        const char* expression;
        const char* mask;
        bool checkBox;
        int picks;
    };
    const Case cases[] = {
        {"MB001", "AJSMB.MB001", "", false, 0},
        {"MB002C", "CMSMQ.MQ002", "", false, 0},
        {"MB003C", " ACTMA.MA003 ", "", false, 0},
        {"MB005", "AJSMB.MB005", "", false, 0},
        {"MB010", "AJSMB.MB010", "9999/99/99;1; ", false, 0},
        {"MB011", "AJSMB.MB011", "9999/99;1; ", false, 0},
        {"MB021", "AJSMB.MB021", "", true, 0},
        {"MB048", "AJSMB.MB048", "", false, 2},
        {"MODI_DATE", "AJSMB.MODI_DATE", "9999/99/99;1; ", false, 0},
        {"XNOTE", "AJSMB.XNOTE", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const int i = infos.IndexOfName(c.field);
        ASSERT_GE(i, 0);
        const TRecordInfo* info = infos.Info(i);
        // An expression keeps the spaces around its item in the select list, as MB003C shows. Its
        // row text later reads ACTMA.MA003 followed by two spaces.
        EXPECT_EQ(info->Expression, c.expression);
        EXPECT_EQ(info->EditMask, c.mask);
        EXPECT_EQ(info->CheckBox, c.checkBox);
        EXPECT_EQ(info->PickList.Count(), c.picks);
    }
    EXPECT_LT(infos.IndexOfName("MB099"), 0);   // hidden
    EXPECT_LT(infos.IndexOfName("MB100"), 0);   // a date-time is neither text nor number
    // Find matches the display label and returns the same descriptor pointer; an unknown label
    // gives nullptr.
    EXPECT_EQ(infos.Find("单据名称"), infos.Info(infos.IndexOfName("MB002C")));
    EXPECT_EQ(infos.Find("nothing"), nullptr);

    // Column 0 offers the labels with their field names.
    const TStrings* fieldPicks = q.grid->PickListOf(0, 1);
    ASSERT_NE(fieldPicks, nullptr);
    EXPECT_EQ(fieldPicks->Strings(0), "单别\tMB001");
    // One pick per descriptor, so the counts agree.
    EXPECT_EQ(fieldPicks->Count(), infos.Count());

    // The advanced page: labels padded to 14 columns, audit fields last, the
    // hidden column left out, aliases by their expressions.
    const TQBEFieldBox& box = q.model->FieldBox();
    // The width counts each CJK character as two columns. 单别 is 4 plus 10 spaces and 单据名称 is 8
    // plus 6, both 14. MB100 appears in the box although it is not among the descriptors.
    EXPECT_EQ(box.Item(0), "单别          \tMB001");
    EXPECT_EQ(box.Item(q.BoxIndex("MB002C")), "单据名称      \tCMSMQ.MQ002");
    EXPECT_EQ(box.Item(q.BoxIndex("MB100")), "时间          \tMB100");
    EXPECT_EQ(q.BoxIndex("MB099"), -1);
    EXPECT_EQ(box.FieldName(box.Count() - 2), "CREATOR");
    EXPECT_EQ(box.FieldName(box.Count() - 1), "MODI_DATE");
    EXPECT_EQ(q.model->LabelWidth(), 14);

    // One row per key, the value cell of row 1 current.
    EXPECT_EQ(q.grid->RowCount(), 3);
    EXPECT_EQ(q.grid->Cells(0, 1), "单别");
    EXPECT_EQ(q.grid->Cells(0, 2), "单据性质");
    // Column 2 is the value column, so editing starts on the first key's value.
    EXPECT_EQ(q.grid->Col(), 2);
    EXPECT_EQ(q.grid->Row(), 1);
    // Column 1 offers the operators as "display\tSQL", and column 3 offers the logic words.
    EXPECT_EQ(q.grid->PickListOf(1, 1)->Strings(0), "等于\t=");
    EXPECT_EQ(q.grid->PickListOf(3, 2)->ToVector(), (std::vector<std::string>{"AND", "OR"}));

    // Preparing again starts the grid over.
    q.SetRow(3, "张数", "等于", "1");
    // Preparing with the key list MB002 gives the header plus one row. The row 3 just set is gone,
    // and the descriptors are rebuilt to the same count.
    q.model->Prepare(q.data.get(), "AJSMB", false, TQueryFixture::kSelectList, "MB002");
    EXPECT_EQ(q.grid->RowCount(), 2);
    EXPECT_EQ(q.grid->Cells(0, 1), "单据性质");
    EXPECT_EQ(q.model->RecordInfos().Count(), infos.Count());
}

// An English interface: the operators of the shipped language file, and labels
// padded wider for the field box.
TEST(QueryPrepare, EnglishInterface) {
    TempDir dir;
    // The registry scope points the client path into a temporary folder. Its ini sets code page
    // 437, and it holds the English language folder from which ReadOperatorLines reads ten lines.
    RegistryScope registry(dir, {{"ClientPath", dir / "client"}});
    dir.Write("client/VelmoraC.ini", "[CodePage]\nUICodePage=437\n");
    std::filesystem::create_directories(dir / "client/MultiLanguage");
    std::filesystem::copy(VELMORA_SOURCE_DIR "/data/MultiLanguage/ENG", dir / "client/MultiLanguage/ENG",
                          std::filesystem::copy_options::recursive);
    const std::vector<std::string> lines = ReadOperatorLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Equals\t=");
    EXPECT_EQ(lines[8], "Contains\tILIKE");

    TCodeConverter converter(nullptr);
    TQueryFixture q;
    // With a converter in the environment, the label width becomes 22, so 单别 gets 18 spaces.
    q.env.Converter = &converter;
    q.model = std::make_unique<TQBEModel>(*q.grid, q.env);
    q.model->Prepare(q.data.get(), "AJSMB", false, TQueryFixture::kSelectList, "MB001");
    EXPECT_EQ(q.model->LabelWidth(), 22);
    EXPECT_EQ(q.model->FieldBox().Item(0), "单别                  \tMB001");
    EXPECT_EQ(q.grid->PickListOf(1, 1)->Strings(9), "One of\tIN");
    q.SetRow(1, "单别", "Contains", "K");
    // The English display Contains yields the same like pattern as the contains operator elsewhere
    // on the grid page.
    EXPECT_EQ(q.model->GridRowText(1), "AJSMB.MB001 like '%K%' AND");
    q.SetRow(1, "单别", "包含", "K");   // the built-in displays are not offered now
    EXPECT_EQ(q.model->GridRowText(1), "");
}

TEST(QueryPrepare, AttachmentTable) {
    // Dialect 0 and table ATTACH; the model swaps in kAttachSelectList as its select list.
    TQueryFixture q(0, "ATTACH");
    EXPECT_EQ(q.model->SelectList(), kAttachSelectList);
    // Every field compares through the table, whatever its name.
    EXPECT_EQ(q.model->RecordInfos().Find("单据名称")->Expression, "ATTACH.MB002C");
    EXPECT_EQ(q.model->RecordInfos().Find("note")->Expression, "ATTACH.XNOTE");
}

// Choosing a field resets the value cell for it: the editor, numeric flag and mask follow the
// descriptor, and the old value is cleared, to "N" for a check box. An unknown label gets a plain
// text cell.
TEST(QueryPrepare, ValueCellFollowsTheChosenField) {
    TQueryFixture q;
    TStringAlignGrid& g = *q.grid;
    struct Case {
        const char* label;
        TCellEditorKind editor;
        bool numeric;
        const char* mask;
        const char* shown;
    };
    const Case cases[] = {
        {"张数", TCellEditorKind::ceText, true, "", ""},
        {"审核", TCellEditorKind::ceCheckBox, false, "", "N"},
        {"生效日", TCellEditorKind::ceText, false, "9999/99/99;1; ", ""},
        {"期间", TCellEditorKind::ceText, false, "9999/99;1; ", ""},
        {"生成方式", TCellEditorKind::cePickList, false, "", ""},
        {"单别", TCellEditorKind::ceText, false, "", ""},
        {"没有", TCellEditorKind::ceText, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        g.SetCells(2, 1, "old");
        g.SetCells(0, 1, c.label);
        // The value is set to "old" and the label changes on each pass, so every case is a change
        // from the field chosen before.
        q.model->FieldChosen(1);
        EXPECT_EQ(g.EditorOf(2, 1), c.editor);
        EXPECT_EQ(g.NumericOf(2, 1), c.numeric);
        EXPECT_EQ(g.EditMaskOf(2, 1), c.mask);
        EXPECT_EQ(g.Cells(2, 1), c.shown);
        EXPECT_EQ(q.model->LastLabel(), c.label);
    }
    EXPECT_EQ(g.PickListOf(2, 1), nullptr);   // nothing left of the earlier fields
    // The same field again keeps the typed value.
    g.SetCells(2, 1, "typed");
    // LastLabel still holds the same label, so the typed value stays.
    q.model->FieldChosen(1);
    EXPECT_EQ(g.Cells(2, 1), "typed");
}

// Every operator of the grid page on every kind of field.
TEST(QueryGridPage, RowTextPerOperatorAndFieldKind) {
    TQueryFixture q;
    struct Case {
        const char* name;
        const char* label;
        const char* op;
        const char* value;
        const char* text;
    };
    // A row text is "expression operator value" followed by its logic word. Strings are quoted,
    // with inner quotes doubled. Numbers are parsed and rewritten, so 010.50 becomes 10.5, and a
    // value that is not a finite number gives "". A like value that is no number leaves only the
    // wildcard, and IN on a number accepts a single number.
    const Case cases[] = {
        {"string =", "单别", "等于", "A", "AJSMB.MB001 = 'A' AND"},
        {"string >=", "单别", "大于或等于", "A", "AJSMB.MB001 >= 'A' AND"},
        {"string <=", "单别", "小于或等于", "A", "AJSMB.MB001 <= 'A' AND"},
        {"string >", "单别", "大于", "A", "AJSMB.MB001 > 'A' AND"},
        {"string <", "单别", "小于", "A", "AJSMB.MB001 < 'A' AND"},
        {"string <>", "单别", "不等于", "A", "AJSMB.MB001 <> 'A' AND"},
        {"string starts", "单别", "起始于", "AB", "AJSMB.MB001 like 'AB%' AND"},
        {"string ends", "单别", "终止于", "AB", "AJSMB.MB001 like '%AB' AND"},
        {"string contains", "单别", "包含", "AB", "AJSMB.MB001 like '%AB%' AND"},
        {"string in", "单别", "存在于", "A, B", "AJSMB.MB001 IN ('A','B') AND"},
        {"string in with an empty item", "单别", "存在于", "A,,B", "AJSMB.MB001 IN ('A','','B') AND"},
        {"quote doubled", "单别", "等于", "O'K", "AJSMB.MB001 = 'O''K' AND"},
        {"quote in a pattern", "单别", "包含", "'", "AJSMB.MB001 like '%''%' AND"},
        {"quote in a list", "单别", "存在于", "a'b,c", "AJSMB.MB001 IN ('a''b','c') AND"},
        {"number =", "张数", "等于", "010.50", "AJSMB.MB005 = 10.5 AND"},
        {"number >=", "张数", "大于或等于", "3", "AJSMB.MB005 >= 3 AND"},
        {"number <=", "张数", "小于或等于", "3", "AJSMB.MB005 <= 3 AND"},
        {"number >", "张数", "大于", "10", "AJSMB.MB005 > 10 AND"},
        {"number <", "张数", "小于", "-2", "AJSMB.MB005 < -2 AND"},
        {"number <>", "张数", "不等于", "3", "AJSMB.MB005 <> 3 AND"},
        {"number starts", "张数", "起始于", "12", "AJSMB.MB005 like '12%' AND"},
        {"number ends", "张数", "终止于", "12", "AJSMB.MB005 like '%12' AND"},
        {"number contains", "张数", "包含", "12", "AJSMB.MB005 like '%12%' AND"},
        {"number in", "张数", "存在于", "5", "AJSMB.MB005 IN (5) AND"},
        {"number not a number", "张数", "等于", "abc", ""},
        {"number not finite", "张数", "等于", "inf", ""},
        {"number list is no number", "张数", "存在于", "1,2", ""},
        {"number like without a number", "张数", "起始于", "x", "AJSMB.MB005 like '%' AND"},
        {"currency", "金额", "大于", "12.50", "AJSMB.MB006 > 12.5 AND"},
        {"select expression", "单据名称", "包含", "调整", "CMSMQ.MQ002 like '%调整%' AND"},
        {"select expression after a comma", "凭证名称", "等于", "x", "ACTMA.MA003  = 'x' AND"},
        {"pick list stores the code", "生成方式", "等于", "汇总生成", "AJSMB.MB048 = '2' AND"},
        {"pick list in", "生成方式", "存在于", "逐张生成,汇总生成", "AJSMB.MB048 IN ('1','2') AND"},
        {"pick list without the text", "生成方式", "等于", "3", "AJSMB.MB048 = '3' AND"},
        {"check box checked", "审核", "等于", "Y", "AJSMB.MB021 = 'Y' AND"},
        {"check box other text", "审核", "等于", "x", "AJSMB.MB021 = 'N' AND"},
        {"date", "生效日", "等于", "2024/03/05", "AJSMB.MB010 = '20240305' AND"},
        {"date by name", "修改日期", "大于或等于", "2024/1/10", "AJSMB.MODI_DATE >= '20240110' AND"},
        {"date incomplete", "生效日", "等于", "2024/03/  ", ""},
        {"year-month", "期间", "等于", "2024/3", "AJSMB.MB011 = '202403' AND"},
        {"label without case", "NOTE", "等于", "A", "AJSMB.XNOTE = 'A' AND"},
        {"unknown label", "没有", "等于", "A", ""},
        {"blank value", "单别", "等于", "   ", ""},
        {"operator not offered", "单别", "= 'x' OR 1=1 --", "A", ""},
        {"operator typed as SQL", "单别", "=", "A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 1 is reused, so each case overwrites the last. Dates become yyyymmdd, pick texts
        // store their code and a check box gives Y or N. Labels match without case. An unknown
        // label, a blank value or an operator that is not offered yields "".
        q.SetRow(1, c.label, c.op, c.value);
        EXPECT_EQ(q.model->GridRowText(1), c.text);
    }
}

TEST(QueryGridPage, LogicWordsAndTheWhereText) {
    TQueryFixture q;
    struct Case {
        const char* logic;
        const char* text;
    };
    // The logic word is upper-cased; an empty or any other text becomes AND.
    const Case logic[] = {
        {"AND", "AJSMB.MB001 = 'A' AND"}, {"OR", "AJSMB.MB001 = 'A' OR"}, {"or", "AJSMB.MB001 = 'A' OR"},
        {"", "AJSMB.MB001 = 'A' AND"},      {"OR 1=1 --", "AJSMB.MB001 = 'A' AND"},
    };
    for (const Case& c : logic) {
        SCOPED_TRACE(c.logic);
        q.SetRow(1, "单别", "等于", "A", c.logic);
        EXPECT_EQ(q.model->GridRowText(1), c.text);
    }

    // The rows MB001 = A AND, MB002 contains x OR, MB005 > 10 AND.
    q.SetRow(1, "单别", "等于", "A", "AND");
    q.SetRow(2, "单据性质", "包含", "x", "OR");
    q.SetRow(3, "张数", "大于", "10", "AND");
    // Each row becomes " (text )". A row's logic word stands before the next row, and the last
    // row's word is dropped. Rows A AND, x OR and 10 AND therefore read A AND x OR 10.
    EXPECT_EQ(q.model->GridWhereText(),
              " (AJSMB.MB001 = 'A' ) AND (AJSMB.MB002 like '%x%')  OR (AJSMB.MB005 > 10 ) ");
    // Rows that give nothing are skipped, wherever they are.
    q.SetRow(2, "", "等于", "", "OR");
    q.SetRow(4, "单别", "等于", "", "AND");
    EXPECT_EQ(q.model->GridWhereText(), " (AJSMB.MB001 = 'A' ) AND (AJSMB.MB005 > 10 ) ");
    // Blanking every value column leaves no condition, and the text is empty.
    for (int r = 1; r < q.grid->RowCount(); ++r) q.grid->SetCells(2, r, "");
    EXPECT_EQ(q.model->GridWhereText(), "");
}

// The advanced page's condition lines, per operator, field kind and dialect.
TEST(QueryAdvancedPage, ConditionLinePerOperatorFieldKindAndDialect) {
    struct Case {
        const char* name;
        const char* field;
        int op;
        const char* value;
        int dialect;
        const char* line;
    };
    // Operator indexes 0 to 8 are =, >=, <=, >, <, <>, starts, ends and contains; 9 gives "". Bare
    // kinds keep the number as typed (010.50 stays), unlike the grid page, while a bare value that
    // is no number is quoted, and currency is quoted too. MODI_DATE compares its first eight
    // characters, using SUBSTRING on dialect 0 and SUBSTR on dialect 1.
    const Case cases[] = {
        {"string =", "MB001", 0, "A", 0, "(AJSMB.MB001 = 'A')"},
        {"string >=", "MB001", 1, "A", 0, "(AJSMB.MB001 >= 'A')"},
        {"string <=", "MB001", 2, "A", 0, "(AJSMB.MB001 <= 'A')"},
        {"string >", "MB001", 3, "A", 0, "(AJSMB.MB001 > 'A')"},
        {"string <", "MB001", 4, "A", 0, "(AJSMB.MB001 < 'A')"},
        {"string <>", "MB001", 5, "A", 1, "(AJSMB.MB001 <> 'A')"},
        {"string starts", "MB003C", 6, "61", 0, "(ACTMA.MA003 like '61%')"},
        {"string ends", "MB001", 7, "61", 1, "(AJSMB.MB001 like '%61')"},
        {"string contains", "MB001", 8, "61", 0, "(AJSMB.MB001 like '%61%')"},
        {"quote", "MB001", 0, "O'K", 0, "(AJSMB.MB001 = 'O''K')"},
        {"bare number", "MB005", 0, "10", 0, "(AJSMB.MB005 = 10)"},
        {"bare number kept as typed", "MB005", 3, "010.50", 1, "(AJSMB.MB005 > 010.50)"},
        {"bare negative", "MB005", 4, "-5", 0, "(AJSMB.MB005 < -5)"},
        {"bare like", "MB005", 8, "1", 0, "(AJSMB.MB005 like '%1%')"},
        {"bare that is no number", "MB005", 0, "--", 0, "(AJSMB.MB005 = '--')"},
        {"bare with SQL", "MB005", 0, "1 OR 1=1", 1, "(AJSMB.MB005 = '1 OR 1=1')"},
        {"currency quoted", "MB006", 0, "12.5", 0, "(AJSMB.MB006 = '12.5')"},
        {"select expression", "MB002C", 0, "x", 0, "(CMSMQ.MQ002 = 'x')"},
        {"audit text", "CREATOR", 0, "DS", 1, "(AJSMB.CREATOR = 'DS')"},
        {"modification date, dialect 0", "MODI_DATE", 0, "20240305", 0,
         "(SUBSTRING(AJSMB.MODI_DATE ,1,8 ) = '20240305')"},
        {"modification date, dialect 1", "MODI_DATE", 1, "20240305", 1,
         "(SUBSTR(AJSMB.MODI_DATE ,1,8 ) >= '20240305')"},
        {"empty value", "MB001", 0, "", 0, ""},
        {"operator out of range", "MB001", 9, "A", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own fixture because the dialect is fixed at construction.
        TQueryFixture q(c.dialect);
        const int index = q.BoxIndex(c.field);
        ASSERT_GE(index, 0);
        EXPECT_EQ(q.model->FieldBox().ConditionLine(index, c.op, c.value), c.line);
    }
    // A blank table name leaves the field unqualified.
    TQueryFixture noTable(0, " ");
    EXPECT_EQ(noTable.model->FieldBox().ConditionLine(noTable.BoxIndex("MB001"), 0, "A"), "(MB001 = 'A')");
}

TEST(QueryAdvancedPage, LinesJoinAndSortEntriesMakeTheOrder) {
    TQueryFixture q;
    // AddConditionLine returns false and appends nothing for an empty value. Each later line
    // starts on a new line, indented two spaces, with its logic word; the first line's word is
    // dropped.
    EXPECT_TRUE(q.model->AddConditionLine(q.BoxIndex("MB003C"), 6, "61", "AND"));
    EXPECT_TRUE(q.model->AddConditionLine(q.BoxIndex("MB001"), 0, "A", "OR"));
    EXPECT_FALSE(q.model->AddConditionLine(q.BoxIndex("MB001"), 0, "", "OR"));
    EXPECT_EQ(q.model->ConditionText, "(ACTMA.MA003 like '61%')\r\n  OR (AJSMB.MB001 = 'A')");

    const TQBEFieldBox& box = q.model->FieldBox();
    // OrderText maps each entry's item to its expression, followed by asc or desc, joined by
    // commas; no entries give "".
    EXPECT_EQ(box.OrderText({}), "");
    EXPECT_EQ(box.OrderText({{box.Item(q.BoxIndex("MB001")), false}, {box.Item(q.BoxIndex("MB002C")), true}}),
              "AJSMB.MB001 asc,CMSMQ.MQ002 desc");
    // An entry the box does not offer (a stored scheme's) never reaches the text.
    EXPECT_EQ(box.OrderText({{"x\t(SELECT MA002 FROM ACTMA)", false}, {box.Item(q.BoxIndex("MB005")), true}}),
              "AJSMB.MB005 desc");
}

TEST(QueryDetailTable, CountOfMatchingDetailRows) {
    TQueryFixture q;
    EXPECT_EQ(q.model->CombinedWhere("W", "D"), "W");   // no detail table attached
    TClientDataSet detail(nullptr);
    detail.FieldDefs().Add("MC001", TFieldType::ftString, 2);
    detail.FieldDefs().Add("MC003", TFieldType::ftString, 8);
    detail.CreateDataSet();
    // In the count subquery, the detail link list MC001, MC002 pairs in order with the master keys
    // MB001 and MB002. The subquery names the table as DEMO..AJSMC.
    q.model->AttachDetail({"AJSMC", "MC001, MC002", &detail, "", ""});
    EXPECT_EQ(q.model->DetailFieldBox().Count(), 2);
    // The detail box holds the dataset's two fields, so index 1 is MC003.
    EXPECT_TRUE(q.model->AddDetailConditionLine(1, 0, "x", "AND"));
    EXPECT_EQ(q.model->DetailConditionText, "(AJSMC.MC003 = 'x')");

    const std::string count =
        " select count(*) FROM DEMO..AJSMC AJSMC where  (AJSMB.MB001=AJSMC.MC001) and  "
        "(AJSMB.MB002=AJSMC.MC002) and  ( (AJSMC.MC003 = 'x') ) ";
    // With both texts present, the master text is parenthesized and ANDed with a positive count of
    // matching detail rows. An empty master leaves only the count test, and an empty detail leaves
    // only the master text.
    EXPECT_EQ(q.model->CombinedWhere("(AJSMB.MB001 = 'A')", "(AJSMC.MC003 = 'x')"),
              "((AJSMB.MB001 = 'A')) and  (" + count + ") > 0 ");
    EXPECT_EQ(q.model->CombinedWhere("", "(AJSMC.MC003 = 'x')"), " (" + count + ") > 0 ");
    EXPECT_EQ(q.model->CombinedWhere("W", ""), "W");

    q.model->ActivePage = 1;
    q.model->DetailOption = true;
    // With DetailOption on page 1, DoCondition combines the trimmed ConditionText with the detail
    // text; with the option off, ConditionText is stored as typed.
    q.model->ConditionText = "  (AJSMB.MB001 = 'A')\r\n";
    q.model->DoCondition();
    EXPECT_EQ(q.model->GetWhereText(), "((AJSMB.MB001 = 'A')) and  (" + count + ") > 0 ");
    q.model->DetailOption = false;
    q.model->DoCondition();
    EXPECT_EQ(q.model->GetWhereText(), "  (AJSMB.MB001 = 'A')\r\n");   // untrimmed
}

TEST(QueryResults, ExecuteThroughTheDialogSeam) {
    TQueryFixture q;
    // With no OnShowDialog set, Execute throws EInvalidOperation.
    EXPECT_THROW(q.model->Execute(), EInvalidOperation);

    // The dialog: the user fills the grid and presses OK (which runs DoCondition),
    // or cancels.
    std::function<void()> user;
    bool ok = true;
    q.model->OnShowDialog = [&] {
        user();
        if (ok) q.model->DoCondition();
        return ok;
    };
    user = [&] { q.SetRow(1, "单别", "等于", "K5"); };
    TQBEModel::TResult r = q.model->Execute();
    EXPECT_TRUE(r.Accepted);
    EXPECT_EQ(r.Where, " (AJSMB.MB001 = 'K5' ) ");
    EXPECT_EQ(r.Order, "MB001,MB002");   // no sort text: the key list
    EXPECT_EQ(q.model->GetWhereText(), r.Where);
    // The stored order stays empty; only the result falls back to the key list.
    EXPECT_EQ(q.model->GetOrderText(), "");

    user = [&] {
        q.model->ActivePage = 1;
        q.model->AddConditionLine(q.BoxIndex("MB001"), 0, "K5", "AND");
        q.model->SortEntries = {{q.model->FieldBox().Item(q.BoxIndex("MB002")), true}};
    };
    r = q.model->Execute();
    EXPECT_EQ(r.Where, "(AJSMB.MB001 = 'K5')");
    EXPECT_EQ(r.Order, "AJSMB.MB002 desc");

    // Cancelled: no texts, and the last ones stay.
    ok = false;
    // ConditionText is changed inside the cancelled dialog and stays changed, which ApplyScheme on
    // page 1 picks up below.
    user = [&] { q.model->ConditionText = "changed"; };
    r = q.model->Execute();
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.Where, "");
    EXPECT_EQ(q.model->GetWhereText(), "(AJSMB.MB001 = 'K5')");
    EXPECT_EQ(q.model->GetOrderText(), "AJSMB.MB002 desc");

    // Applying a scheme runs DoCondition without the dialog; its order may be empty.
    q.model->ActivePage = 0;
    // The grid rows from the first query still stand. No key-list fallback applies to Order here.
    TQBEModel::TResult applied = q.model->ApplyScheme();
    EXPECT_EQ(applied.Where, " (AJSMB.MB001 = 'K5' ) ");
    EXPECT_EQ(applied.Order, "");
    q.model->ActivePage = 1;
    q.model->SortEntries.clear();
    applied = q.model->ApplyScheme();
    EXPECT_EQ(applied.Where, "changed");
    EXPECT_EQ(applied.Order, "");
}

TEST(QueryResults, AnEditTheGridRefusesStopsOK) {
    TQueryFixture q;
    // goEditing lets the inplace editor open, and the handler refuses "bad". DoCondition ends an
    // open edit through OnValidateEdit, so a refused value throws EAbort before any text is
    // stored, while an accepted value reaches the cell and the text.
    q.grid->SetOptions(q.grid->Options() + TGridOptions{TGridOption::goEditing});
    q.grid->OnValidateEdit = [](TObject*, int, int, std::string& value, bool& accept) { accept = value != "bad"; };
    q.SetRow(1, "单别", "等于", "A");
    q.model->DoCondition();
    q.grid->MoveTo(2, 1);
    q.grid->SetEditorMode(true);
    q.grid->InplaceEditor()->SetText("bad");
    EXPECT_THROW(q.model->DoCondition(), EAbort);
    EXPECT_EQ(q.model->GetWhereText(), " (AJSMB.MB001 = 'A' ) ");   // the last text stays
    q.grid->InplaceEditor()->SetText("B");
    q.model->DoCondition();
    EXPECT_EQ(q.model->GetWhereText(), " (AJSMB.MB001 = 'B' ) ");
}

TEST(QueryResults, RecordCountLimit) {
    TQueryFixture q;
    // The default limit is 500. SetTopRows writes TopRowText and the offered items; a value not
    // yet offered goes to the front, as 750 does. SetTopRowsFromSysValue trims its text and turns
    // a non-positive or unparsable value into 0, while an unparsable TopRowText reads back as 500.
    EXPECT_EQ(q.model->GetTopRows(), 500);
    q.model->SetTopRows(1000);
    EXPECT_EQ(q.model->TopRowText, "1000");
    EXPECT_EQ(q.model->TopRowItems().Count(), 6);
    q.model->SetTopRows(750);
    EXPECT_EQ(q.model->TopRowItems().Strings(0), "750");
    EXPECT_EQ(q.model->GetTopRows(), 750);
    struct Case {
        const char* sys151;
        int limit;
    };
    const Case cases[] = {{"1000", 1000}, {" 200 ", 200}, {"0", 0}, {"", 0}, {"abc", 0}, {"-5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sys151);
        q.model->SetTopRowsFromSysValue(c.sys151);
        EXPECT_EQ(q.model->GetTopRows(), c.limit);
    }
    q.model->TopRowText = "x";
    EXPECT_EQ(q.model->GetTopRows(), 500);
}

}  // namespace
