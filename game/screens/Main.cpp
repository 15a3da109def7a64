// The program "pralincafe": the game's application made, initialised and run from the folder of
// the program file, which holds the game's data.
#include <memory>

#include "engine/core/EngineUtil.h"
#include "game/screens/Engine3.h"

int main() {
    SetCurrentDirToExe();
    auto app = std::make_unique<KCEngine3>(nullptr);
    app->InitializeApp();
    app->RunApp();
    const bool failed = app->HasFatalError();
    app.reset();
    return failed ? 1 : 0;
}
