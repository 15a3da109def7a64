/*
 * Forwards the application's level calls to the global rules board; each does nothing, or reports
 * no running level, while gRulesBoard is null. CreateBoard alone builds a KCBoard_Game3 and loads
 * its game configuration before returning it.
 */
#include "game/screens/RulesBoardSeam.h"

#include "game/world/RulesBoard.h"

KCCandyWidget* KCRulesBoardSeam::CreateBoard(XmlNode uiRoot) {
    auto* board = new KCBoard_Game3(uiRoot);
    board->LoadGameConfig();
    return board;
}

void KCRulesBoardSeam::StartLevel(int level, bool survival) {
    if (gRulesBoard != nullptr) {
        gRulesBoard->StartLoadThread(level, survival);
    }
}

bool KCRulesBoardSeam::IsLevelRunning() {
    return gRulesBoard != nullptr && gRulesBoard->IsLevelRunning();
}

void KCRulesBoardSeam::RecordPendingResult() {
    if (gRulesBoard != nullptr) {
        gRulesBoard->RecordPendingResult();
    }
}

void KCRulesBoardSeam::ShutdownBoard() {
    if (gRulesBoard != nullptr) {
        gRulesBoard->Shutdown();
    }
}
