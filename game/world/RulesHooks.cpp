/*
 * Holds the installed rules hooks and tutorial sink; Rules() answers the installed hooks or a
 * static default, and the base OnTutorialEvent forwards to any set sink.
 */
#include "game/world/RulesHooks.h"

namespace {

RulesHooks gDefaultHooks;
RulesHooks* gInstalledHooks = nullptr;
TutorialEventSink gTutorialEvents = nullptr;

}  // namespace

void InstallRulesHooks(RulesHooks* hooks) {
    gInstalledHooks = hooks;
}

RulesHooks& Rules() {
    return gInstalledHooks != nullptr ? *gInstalledHooks : gDefaultHooks;
}

void RulesHooks::OnTutorialEvent(int event) {
    if (gTutorialEvents != nullptr) {
        gTutorialEvents(event);
    }
}

void InstallTutorialEvents(TutorialEventSink sink) {
    gTutorialEvents = sink;
}
