#pragma once
// Loads an XML text into a new document object, as the settings readers do:
// the parser validates nothing against a schema or DTD and never reaches the
// network. A text that is not well-formed gives a document without a root
// element whose ErrorCode and Reason say why.
#include <string_view>

#include "platform/xml/XmlDocument.h"

TXmlDocument LoadXMLText(std::string_view text);
