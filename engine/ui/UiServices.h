// The engine's managers that the widget kit reaches: textures for the description's texture
// elements, the localisation table and the text variables for labels, the particle registry that
// widget effects draw through, the cursor manager for hover cursors, the widget manager for modal
// layers and the sound player for button sounds. The engine fills one of these and installs it
// as gUiServices (engine/core/EngineGlobals.h). Any member may be null: the widgets then go
// without that service (no texture elements, labels shown by id, no particles, cursor changes,
// modal layers or sounds).
#pragma once

#include <string>

class KCCursorManager;
class KCImageRegistry;
class KCLocTable;
class KCParticleRegistry;
class KCTextVars;

namespace Zest {
class WidgetManager;
}

// Plays a sound effect by name; the sound manager answers it when there is one.
class KCSoundPlayer {
public:
    virtual ~KCSoundPlayer() = default;
    virtual void PlaySound(const std::string& name) = 0;
};

struct KCUiServices {
    KCImageRegistry* mTextures = nullptr;
    KCLocTable* mLocTable = nullptr;
    KCTextVars* mTextVars = nullptr;
    KCParticleRegistry* mParticles = nullptr;
    KCCursorManager* mCursors = nullptr;
    Zest::WidgetManager* mWidgetManager = nullptr;
    KCSoundPlayer* mSounds = nullptr;
};
