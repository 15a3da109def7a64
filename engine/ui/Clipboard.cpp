/*
 * Binds the text field's clipboard interface to the platform clipboard through a single static
 * instance, built on first use.
 */
#include "engine/ui/Clipboard.h"

#include "platform/Clipboard.h"

namespace {

class SystemClipboard : public KCClipboard {
public:
    void SetText(const std::string& latin1) override { Plat::SetClipboardText(latin1); }
    std::string GetText() override { return Plat::GetClipboardText(); }
};

}  // namespace

KCClipboard& GetSystemClipboard() {
    static SystemClipboard clipboard;
    return clipboard;
}
