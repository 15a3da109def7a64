#include "game/world/RulesHooks.h"

namespace {

RulesHooks gDefaultHooks;
RulesHooks* gInstalledHooks = nullptr;

}  // namespace

void InstallRulesHooks(RulesHooks* hooks) {
    gInstalledHooks = hooks;
}

RulesHooks& Rules() {
    return gInstalledHooks != nullptr ? *gInstalledHooks : gDefaultHooks;
}
