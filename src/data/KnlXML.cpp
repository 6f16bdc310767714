/*
 * Returns the document that the platform's LoadXml filled from the text.
 */
#include "src/data/KnlXML.h"

TXmlDocument LoadXMLText(std::string_view text) {
    TXmlDocument document;
    document.LoadXml(text);
    return document;
}
