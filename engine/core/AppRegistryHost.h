// The registries' host over the framework's application object: images through its GetImage
// slot, its cursor calls, the widget manager's last mouse position and its main thread.
#pragma once

#include "engine/core/RegistryHost.h"

namespace Zest {
class ZestAppBase;
}

class KCAppRegistryHost : public KCRegistryHost {
public:
    explicit KCAppRegistryHost(Zest::ZestAppBase& app) : mApp(app) {}

    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override;
    void EnableCustomCursors(bool on) override;
    void SetCursor(int kind) override;
    void SetCursorImage(int kind, Zest::Image* image) override;
    int GetMouseX() override;
    int GetMouseY() override;
    bool IsMainThread() override;
    Zest::FontHost* GetFontHost() override;

private:
    Zest::ZestAppBase& mApp;
};
