/*
 * Turns import text into a TImportDocument, or throws EImportError with a message from the
 * language file. Four checks can refuse the text: it is blank, it is not well-formed XML, its root
 * is not dataimport, or it yields no record. The root's headfields and bodyfields lists are read
 * first, because RowValues uses them to decide which attributes of each head and body row are
 * kept.
 */
#include "src/forms/SingleImport.h"

#include "platform/core/Strings.h"
#include "platform/xml/XmlDocument.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibStrs.h"

namespace {

// A reason for refusing a document, from the interface language's file (the
// single-table window's package), else the Chinese default; with its arguments.
std::string ImportText(const char* key, const char* chinese, const std::vector<Variant>& args) {
    return FormatMessage(ReadLangMessage(TDesignType::dtClient, "TfrmSingle", key, chinese), args);
}

// A "|"-separated list of field names, blanks trimmed, empty names dropped.
std::vector<std::string> FieldList(const std::string& text) {
    std::vector<std::string> names;
    for (const std::string& name : SplitString(text, '|'))
        if (!Trim(name).empty()) names.push_back(Trim(name));
    return names;
}

// A field the row lacks is left out rather than stored empty, so a row can give fewer pairs than
// the list names; pairs follow the list's order, not the row's attribute order.
TImportValues RowValues(const TXmlNode& row, const std::vector<std::string>& fields) {
    TImportValues values;
    for (const std::string& field : fields)
        if (const TXmlNode value = row.Attribute(field)) values.emplace_back(field, value.Text());
    return values;
}

// Only element children are kept, so whitespace or comments between records never become empty
// records.
std::vector<TXmlNode> ChildElements(const TXmlNode& node) {
    std::vector<TXmlNode> elements;
    for (const TXmlNode& child : node.ChildNodes())
        if (child.IsElement()) elements.push_back(child);
    return elements;
}

}  // namespace

TImportDocument ParseImportDocument(const std::string& text) {
    if (Trim(text).empty()) throw EImportError(ImportText("sImportEmpty", "导入文档是空的", {}));
    TXmlDocument xml;
    if (!xml.LoadXml(text)) throw EImportError(ImportText("sImportMalformed", "导入文档格式错误(第%d行): %s", {Variant(xml.ErrorLine()), Variant(xml.Reason())}));
    const TXmlNode root = xml.DocumentElement();
    if (root.Name() != "dataimport") throw EImportError(ImportText("sImportRoot", "导入文档的根元素不是 dataimport", {}));

    TImportDocument document;
    // Without the attribute the list stays empty, and every head row then gives no values, though
    // its record still counts.
    if (const TXmlNode head = root.Attribute("headfields")) document.HeadFields = FieldList(head.Text());
    if (const TXmlNode body = root.Attribute("bodyfields")) document.BodyFields = FieldList(body.Text());
    for (const TXmlNode& element : ChildElements(root)) {
        TImportRecord record;
        // Only the first head/row is read; a record with no head keeps an empty Head.
        if (const TXmlNode row = element.SelectSingleNode("head/row")) record.Head = RowValues(row, document.HeadFields);
        if (const TXmlNode body = element.ChildElement("body"))
            for (const TXmlNode& row : ChildElements(body)) record.Body.push_back(RowValues(row, document.BodyFields));
        document.Records.push_back(std::move(record));
    }
    // An element with no head or body still counts as a record, so this check only refuses a root
    // with no child elements.
    if (document.Records.empty()) throw EImportError(ImportText("sImportNoRecords", "导入文档没有资料", {}));
    return document;
}
