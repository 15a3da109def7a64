/*
 * Reads three kinds of data from the effect description. Float constants are written straight into
 * the globals listed in kEffectConstants. Callback parameter declarations are handed to the shared
 * declaration map. Effect elements are turned into KCEffect objects. OpenEffectFile must run
 * before LoadCallbackParamDecls and CreateEffect, because both select under gEffectRoot, which
 * stays a null node until then and again after CloseEffectFile.
 */
#include "engine/fx/EffectFile.h"

#include <string>
#include <vector>

#include "engine/fx/CallBackParams.h"

float gDebriefingFirstAchievementDelay = 2.0f;
float gDebriefingNextAchievementDelay = 1.0f;
float gMatch3EffectFlyTime = 1.0f;
float gMatch3PosX = 512.0f;
float gCareerAchievX = 60.0f;
float gCareerAchievY = 353.0f;
float gCareerAchievW = 66.0f;

// Each entry pairs a description name with the global it sets and the value that
// ResetEffectConstants restores. The defaults match the globals' initialisers above.
const KCEffectConstant kEffectConstants[7] = {
    {"DebriefingFirstAchievementDelay", &gDebriefingFirstAchievementDelay, 2.0f},
    {"DebriefingNextAchievementDelay", &gDebriefingNextAchievementDelay, 1.0f},
    {"Match3EffectFlyTime", &gMatch3EffectFlyTime, 1.0f},
    {"Match3PosX", &gMatch3PosX, 512.0f},
    {"CareerAchievX", &gCareerAchievX, 60.0f},
    {"CareerAchievY", &gCareerAchievY, 353.0f},
    {"CareerAchievW", &gCareerAchievW, 66.0f},
};

namespace {

// The longest names the description may give.
constexpr size_t kConstantNameSize = 1024;
constexpr size_t kNameSize = 128;

// Written by OpenEffectFile and CloseEffectFile on the main thread; only read in between.
XmlDocumentPtr gEffectDocument;
XmlNode gEffectRoot;

struct NamedType {
    std::string_view mName;
    int mType;
};
constexpr NamedType kParamTypes[] = {
    {"int", kParamInt}, {"float", kParamFloat}, {"bool", kParamBool}};

int ParseParamType(XmlNode param) {
    std::string text;
    XmlGetAttrStdString(param, "type", text);
    for (const NamedType& entry : kParamTypes) {
        if (entry.mName == text) {
            return entry.mType;
        }
    }
    // A missing or unknown type falls back to float, the same as KCCallBackParamDecl's default.
    return kParamFloat;
}

}  // namespace

void OpenEffectFile(const char* path) {
    LoadEffectConstants(path);
    gEffectDocument = XmlOpenDocument(path);
    // A failed open leaves a null root, so every later selection under it finds nothing.
    gEffectRoot = gEffectDocument ? XmlSelectNode(*gEffectDocument, "effects") : XmlNode();
}

void CloseEffectFile() {
    gEffectRoot = XmlNode();
    gEffectDocument.reset();
}

void LoadEffectConstants(const char* path) {
    XmlDocumentPtr document = XmlOpenDocument(path);
    if (!document) {
        return;
    }
    for (XmlNode element : XmlSelectNodes(*document, "effects/constants/const")) {
        char name[kConstantNameSize] = "";
        XmlGetAttrString(element, L"name", name, sizeof(name));
        for (const KCEffectConstant& constant : kEffectConstants) {
            if (constant.mName == name) {
                // Every const element is applied in turn, so a later element of the same name
                // overwrites the value an earlier one set.
                XmlGetAttrFloat(element, L"val", *constant.mVariable);
            }
        }
    }
}

void ResetEffectConstants() {
    for (const KCEffectConstant& constant : kEffectConstants) {
        *constant.mVariable = constant.mDefault;
    }
}

void LoadCallbackParamDecls() {
    for (XmlNode function : XmlSelectNodes(gEffectRoot, "callback_params/function")) {
        ReadCallbackParamDecls(function);
    }
}

void ReadCallbackParamDecls(XmlNode function) {
    char functionName[kNameSize] = "";
    XmlGetAttrString(function, L"name", functionName, sizeof(functionName));
    std::vector<KCCallBackParamDecl> params;
    for (XmlNode param : function.children("param")) {
        char name[kNameSize] = "";
        // A param without a name is dropped, while its siblings are still read.
        if (!XmlGetAttrString(param, L"name", name, sizeof(name))) {
            continue;
        }
        params.push_back({name, ParseParamType(param)});
    }
    // This runs even when no param was read, so a function with no usable params replaces any
    // earlier list of that name with an empty one.
    SetCallbackParamDecls(functionName, std::move(params));
}

std::unique_ptr<KCEffect> CreateEffect(std::string_view name) {
    // The effect name is bound as an XPath variable rather than pasted into the query text, so
    // quotes in the name cannot alter the expression.
    XmlNode element = XmlSelectNode(gEffectRoot, "effect[@name=$name]", {{"name", name}});
    if (!element) {
        return nullptr;
    }
    auto effect = std::make_unique<KCEffect>(std::string(name));
    effect->LoadFromXml(element);
    return effect;
}
