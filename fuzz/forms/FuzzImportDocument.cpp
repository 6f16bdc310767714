// Feeds arbitrary texts to the import document reader. A text may be refused
// with EImportError, nothing else. What it reads must hold together: no record
// is dropped silently (there is at least one), the field lists are trimmed and
// without empty names, and each row carries only listed fields, in the list's
// order. Round trip: the document written back as XML (attributes escaped by
// the XML writer) reads back to exactly the same records and values; documents
// with prefixed field names ("a:MB001", which name no field of a table) are left
// out, since the writer does not copy namespace declarations.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Strings.h"
#include "platform/xml/XmlDocument.h"
#include "src/forms/SingleImport.h"

namespace {

void CheckFieldList(const std::vector<std::string>& fields) {
    for (const std::string& name : fields)
        if (name.empty() || name != Trim(name) || name.find('|') != std::string::npos) __builtin_trap();
}

// The values name listed fields only, each once, in the list's order.
void CheckValues(const TImportValues& values, const std::vector<std::string>& fields) {
    size_t at = 0;
    for (const auto& [field, value] : values) {
        while (at < fields.size() && fields[at] != field) ++at;
        if (at == fields.size()) __builtin_trap();
        ++at;
    }
}

std::string Joined(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& name : fields) text += (text.empty() ? "" : "|") + name;
    return text;
}

std::string WriteBack(const TImportDocument& document) {
    TXmlDocument xml;
    TXmlNode root = xml.SetDocumentElement("dataimport");
    root.SetAttribute("headfields", Joined(document.HeadFields));
    root.SetAttribute("bodyfields", Joined(document.BodyFields));
    for (const TImportRecord& record : document.Records) {
        TXmlNode element = root.AppendElement("record");
        TXmlNode head = element.AppendElement("head").AppendElement("row");
        for (const auto& [field, value] : record.Head) head.SetAttribute(field, value);
        TXmlNode body = element.AppendElement("body");
        for (const TImportValues& values : record.Body) {
            TXmlNode row = body.AppendElement("row");
            for (const auto& [field, value] : values) row.SetAttribute(field, value);
        }
    }
    return xml.Xml();
}

bool Same(const TImportDocument& a, const TImportDocument& b) {
    if (a.HeadFields != b.HeadFields || a.BodyFields != b.BodyFields || a.Records.size() != b.Records.size())
        return false;
    for (size_t i = 0; i < a.Records.size(); ++i)
        if (a.Records[i].Head != b.Records[i].Head || a.Records[i].Body != b.Records[i].Body) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TImportDocument document;
    try {
        document = ParseImportDocument(text);
    } catch (const EImportError&) {
        return 0;
    }
    if (document.Records.empty()) __builtin_trap();
    CheckFieldList(document.HeadFields);
    CheckFieldList(document.BodyFields);
    for (const TImportRecord& record : document.Records) {
        CheckValues(record.Head, document.HeadFields);
        for (const TImportValues& values : record.Body) CheckValues(values, document.BodyFields);
    }
    for (const auto* fields : {&document.HeadFields, &document.BodyFields})
        for (const std::string& name : *fields)
            if (name.find(':') != std::string::npos) return 0;
    if (!Same(ParseImportDocument(WriteBack(document)), document)) __builtin_trap();
    return 0;
}
