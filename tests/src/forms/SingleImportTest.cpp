/*
 * Tests ParseImportDocument from two sides: a two-record document whose parsed head values and
 * body rows are compared record by record, and a set of documents that must each raise
 * EImportError carrying a given message text.
 */
#include <gtest/gtest.h>

#include "src/forms/SingleImport.h"

namespace {

TEST(SingleImportTest, ReadsHeadAndBodyRowsInDocumentOrder) {
    // The head field list ends with a blank entry and the first head row carries OTHER, yet the
    // expectations hold only MB001 and MB002, and the second body row keeps just the one attribute
    // it has.
    const TImportDocument doc = ParseImportDocument(
        R"(<?xml version="1.0" encoding="GB2312"?>
<dataimport headfields="MB001|MB002| " bodyfields="TD001|TD002">
  <r><head><row MB001="A1" MB002="费用" OTHER="x"/></head>
     <body><row TD001="1" TD002="甲"/><row TD002="乙"/></body></r>
  <r><head><row MB002="" MB001="A2"/></head></r>
</dataimport>)");
    EXPECT_EQ(doc.HeadFields, (std::vector<std::string>{"MB001", "MB002"}));
    ASSERT_EQ(doc.Records.size(), 2u);
    EXPECT_EQ(doc.Records[0].Head, (TImportValues{{"MB001", "A1"}, {"MB002", "费用"}}));
    ASSERT_EQ(doc.Records[0].Body.size(), 2u);
    EXPECT_EQ(doc.Records[0].Body[0], (TImportValues{{"TD001", "1"}, {"TD002", "甲"}}));
    EXPECT_EQ(doc.Records[0].Body[1], (TImportValues{{"TD002", "乙"}}));
    // An attribute given as an empty string stays in the values, and a record with no body element
    // gets an empty Body.
    EXPECT_EQ(doc.Records[1].Head, (TImportValues{{"MB001", "A2"}, {"MB002", ""}}));
    EXPECT_TRUE(doc.Records[1].Body.empty());
}

// A DOCTYPE that declares an external entity is refused with the same malformed-document message
// as unbalanced tags.
TEST(SingleImportTest, RefusesDocumentsItCannotImport) {
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"empty", "  ", "导入文档是空的"},
        {"malformed", "<dataimport><r></dataimport>", "导入文档格式错误"},
        {"other root", "<import headfields=\"MB001\"><r/></import>", "根元素不是 dataimport"},
        {"no record", "<dataimport headfields=\"MB001\"/>", "导入文档没有资料"},
        {"external entity",
         "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><dataimport headfields=\"MB001\">"
         "<r><head><row MB001=\"&e;\"/></head></r></dataimport>",
         "导入文档格式错误"},
    };
    // A case passes only when EImportError is thrown and its message contains the expected text;
    // an exception of any other type leaves the loop and fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseImportDocument(c.text);
            ADD_FAILURE() << "no error";
        } catch (const EImportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
