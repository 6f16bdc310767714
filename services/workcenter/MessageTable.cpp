/*
 * Looks up message texts in two built-in XML tables. Each table is parsed once, on first use, into
 * a map keyed by kind letter plus code, and English lookups fall back to the Chinese table.
 */
#include "services/workcenter/MessageTable.h"

#include <map>

#include "platform/core/Strings.h"
#include "platform/xml/XmlDocument.h"
#include "src/server/VelmoraINI.h"
#include "services/workcenter/MessageTexts.h"

namespace {

using TTexts = std::map<std::string, std::string>;

// Each child element of the root is one message, named kind letter + code.
TTexts Parse(std::string_view xml) {
    TTexts texts;
    TXmlDocument doc;
    // A malformed table raises here; because the parse initialises a function-local static, the
    // next lookup tries the parse again.
    if (!doc.LoadXml(xml)) throw EXmlError("Message table: " + doc.Reason());
    for (const TXmlNode& node : doc.DocumentElement().ChildNodes())
        if (node.IsElement()) texts.emplace(node.Name(), node.Text());
    return texts;
}

const TTexts& Chinese() {
    static const TTexts texts = Parse(ChineseMessageTable());
    return texts;
}

const TTexts& English() {
    static const TTexts texts = Parse(EnglishMessageTable());
    return texts;
}

}  // namespace

std::string MessageText(std::string_view kind, std::string_view code, std::string_view language) {
    std::string key = UpperCase(Trim(kind));
    // Kind and code are trimmed and the kind is uppercased, so kind " t" with code "000032 "
    // builds the key "E000032".
    if (key == "T") key = "E";
    key += Trim(code);
    if (SameText(Trim(language), "ENG")) {
        auto it = English().find(key);
        if (it != English().end()) return it->second;
    }
    auto it = Chinese().find(key);
    return it == Chinese().end() ? std::string() : it->second;
}

std::string WorkCenterLanguage() { return TVelmoraIniC().UICodePage() == "437" ? "ENG" : "CHS"; }

std::string WindowText(std::string_view chinese, std::string_view english) {
    return std::string(WorkCenterLanguage() == "ENG" ? english : chinese);
}
