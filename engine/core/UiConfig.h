// The engine's part of the user-interface description "cfg\ui.xml", read on the loading thread:
// textures, then fonts, then cursors. The cursor mode is then "normal" (taken up by the main
// thread) and cursor drawing stays off until the loading has finished (KCCursorManager::Enable).
#pragma once

class KCCursorManager;
class KCFont;
class KCImageRegistry;

// A missing or unreadable file leaves the registries empty.
void LoadUiConfig(KCImageRegistry& textures, KCFont& fonts, KCCursorManager& cursors);
