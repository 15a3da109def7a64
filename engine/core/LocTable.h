// The localisation table: every text the player reads, by text id, from "cfg\loc.xml". Code and
// descriptions name texts only by id. The table is filled once before the loading thread starts
// and only read afterwards.
//
// The file: a document element "root" holding elements "loc", each with an `id` (at most 127
// characters; an element without one is skipped; the first element of an id wins) and a `text`
// (at most 2047 characters; missing or longer means the empty text).
#pragma once

#include <map>
#include <string>

#include "engine/core/Xml.h"

class KCLocTable {
public:
    // Reads "cfg\loc.xml" into the table. A missing or unreadable file, or one without "root",
    // leaves the table empty. Always true.
    bool Load();
    // The same from a loaded document (the document node).
    void LoadFromDocument(XmlNode document);

    // The text of the id; an id that is not in the table gives "$" followed by the id, so a
    // missing text shows up on screen.
    std::wstring GetText(const std::string& id) const;
    // Every text by its id.
    const std::map<std::string, std::wstring>& GetTexts() const { return mTexts; }

private:
    std::map<std::string, std::wstring> mTexts;
};
