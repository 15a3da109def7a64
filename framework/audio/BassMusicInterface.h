// The silent music player the application creates: all music and sound go through the engine's
// sound layer, so this one only accepts loads (without loading anything) and plays nothing.
#pragma once

#include "framework/audio/MusicInterface.h"

namespace Plat {
class Window;
}

namespace Zest {

class BassMusicInterface : public MusicInterface {
public:
    // The window would own the player's output; nothing plays, so it is not used.
    explicit BassMusicInterface(const Plat::Window* window);

    bool LoadMusic(int musicId, const std::string& fileName) override;
};

}  // namespace Zest
