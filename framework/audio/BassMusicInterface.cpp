/*
 * Constructs the player without using the window and reports every music load as successful.
 */
#include "framework/audio/BassMusicInterface.h"

namespace Zest {

BassMusicInterface::BassMusicInterface(const Plat::Window*) {}

bool BassMusicInterface::LoadMusic(int, const std::string&) {
    return true;
}

}  // namespace Zest
