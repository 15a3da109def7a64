// A table of parameter records read from the game section of the configuration: one record per
// element, kept by the element's "name" (at most 127 characters). An element without a name is
// skipped and the first element of a name wins. Attributes missing from an element read as 0.
//
// A name without a record is a configuration error the level survives: ZeroRecord logs the
// table's error once per name and hands out an all-zero record instead.
//
// The tables are filled by the configuration step before any level loads and emptied at
// shutdown; lookups run while levels load and play, which the board's hand-over keeps apart.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/Xml.h"
#include "framework/app/Log.h"
#include "game/world/WorldXml.h"

// One float attribute of a record, read by its name into a member.
template <class Record>
struct ParamFloat {
    const wchar_t* name;
    float Record::*field;
};

// One int attribute of a record.
template <class Record>
struct ParamInt {
    const wchar_t* name;
    int Record::*field;
};

// Reads the listed attributes of the element into the record; missing ones keep their value.
template <class Record, std::size_t N>
void ReadParamFloats(XmlNode node, Record& record, const ParamFloat<Record> (&fields)[N]) {
    for (const ParamFloat<Record>& f : fields) {
        XmlGetAttrFloat(node, f.name, record.*f.field);
    }
}

template <class Record, std::size_t N>
void ReadParamInts(XmlNode node, Record& record, const ParamInt<Record> (&fields)[N]) {
    for (const ParamInt<Record>& f : fields) {
        XmlGetAttrInt(node, f.name, record.*f.field);
    }
}

template <class Record>
class ParamTable {
public:
    // A missing name is logged as the prefix followed by the name in single quotes.
    explicit ParamTable(const char* missingPrefix) : mMissingPrefix(missingPrefix) {}

    // Empties the table, then enters a record for every named element the query selects from
    // the section; read fills a record (value-initialised, so all zero) from its element.
    template <class ReadFn>
    void Load(XmlNode section, const char* query, ReadFn read) {
        Clear();
        for (XmlNode node : XmlSelectNodes(section, query)) {
            if (!XmlGetAttrNode(node, L"name")) {
                continue;
            }
            std::string name = XmlGetAttrText(node, L"name");
            if (mRecords.count(name) != 0) {
                continue;
            }
            Record record{};
            read(node, record);
            mRecords.emplace(std::move(name), std::move(record));
        }
    }

    // The record of that name, or null.
    Record* Find(const std::string& name) {
        auto found = mRecords.find(name);
        return found == mRecords.end() ? nullptr : &found->second;
    }

    // The record of that name; for a name without one, the table's error is logged the first
    // time and the all-zero record is given.
    const Record& FindOrZero(const std::string& name) {
        if (const Record* record = Find(name)) {
            return *record;
        }
        LogMissing(name);
        return kZero;
    }

    // Logs the table's error for a name the first time it is asked for.
    void LogMissing(const std::string& name) {
        std::lock_guard<std::mutex> lock(mLoggedMutex);
        if (mLogged.insert(name).second) {
            Zest::LogWrite("%s'%s'", mMissingPrefix, name.c_str());
        }
    }

    void Clear() {
        mRecords.clear();
        std::lock_guard<std::mutex> lock(mLoggedMutex);
        mLogged.clear();
    }

    std::map<std::string, Record>& Records() { return mRecords; }

private:
    static inline const Record kZero{};

    const char* mMissingPrefix;
    std::map<std::string, Record> mRecords;
    std::mutex mLoggedMutex;
    std::set<std::string> mLogged;
};
