// The program "pralincafe": the game's application made, initialised and run from the folder of
// the program file, which holds the game's data. A signal that asks it to end (kill, a closed
// terminal, the end of the desktop session) ends it as the end of the session does: saved, with
// code 0 (the application object answers these signals from the moment it is made).
#include <memory>
#include <utility>

#include "engine/core/EngineUtil.h"
#include "game/screens/Engine3.h"

int main() {
    SetCurrentDirToExe();
    auto app = std::make_unique<KCEngine3>(nullptr);
    app->InitializeApp();
    app->RunApp();
    // The session has ended and is saved: a further request to end changes nothing while the
    // program exits.
    return EndRun(std::move(app));
}
