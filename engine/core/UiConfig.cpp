#include "engine/core/UiConfig.h"

#include "engine/core/CursorManager.h"
#include "engine/core/FontRegistry.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/Xml.h"

void LoadUiConfig(KCImageRegistry& textures, KCFont& fonts, KCCursorManager& cursors) {
    const XmlDocumentPtr document = XmlCreateDocument();
    XmlLoadFile("cfg\\ui.xml", *document);
    const XmlNode root = XmlSelectNode(*document, "root");
    LoadTextureRegistry(textures, root);
    fonts.LoadFromXml(root);
    cursors.Load(root, &textures);
    cursors.SetMode("normal");
    cursors.Disable();
}
