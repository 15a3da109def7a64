// The application's seam to the rules board: builds KCBoard_Game3 with the game configuration,
// starts its levels through the board's level-loading thread and shuts it down. Main thread,
// except CreateBoard, which runs on the resource-loading thread.
#pragma once

#include "game/screens/Engine3.h"

class KCRulesBoardSeam : public KCGameBoardSeam {
public:
    KCCandyWidget* CreateBoard(XmlNode uiRoot) override;
    void StartLevel(int level, bool survival) override;
    bool IsLevelRunning() override;
    void ShutdownBoard() override;
    void RecordPendingResult() override;
};
