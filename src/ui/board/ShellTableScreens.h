#pragma once
// The table's screens on the shell: the common dialogs, the language tables, the main stack, the
// usage events and the wall clock. Game-over, rematch and chat reach their dialogs through the hooks,
// which those dialogs set when they are built in.
#include <functional>

#include "ui/board/OnlineTable.h"

namespace ludo {

class ShellTableScreens : public TableScreens {
public:
    static ShellTableScreens& Ins();

    // Set by the game-over and rematch dialogs; empty until then.
    std::function<bool()> gameOverOpen, rematchOpen;
    std::function<void(const DeskPlayerInfoPtr&)> onRematch;
    std::function<void()> refreshRematch;
    std::function<void(int64_t, int)> setRematchStatus;
    std::function<void()> openDiamondStore;

    void Alert(const std::string& text, std::function<void()> onConfirm) override;
    void Toast(const std::string& text) override;
    std::string Text(std::string_view key, std::string_view arg0) override;
    void BackToMainMenu() override;
    void Event(std::string_view name) override;
    int64_t NowSeconds() override;
    bool RoomDialogOpen() override;
    void UpdateRoomDialog(bool enable, const std::string& bottom) override;
    bool GameOverOpen() override { return gameOverOpen && gameOverOpen(); }
    void OnRematch(const DeskPlayerInfoPtr& host) override {
        if (onRematch) onRematch(host);
    }
    bool RematchOpen() override { return rematchOpen && rematchOpen(); }
    void RefreshRematch() override {
        if (refreshRematch) refreshRematch();
    }
    void SetRematchStatus(int64_t playerId, int status) override {
        if (setRematchStatus) setRematchStatus(playerId, status);
    }
    void ChatMsgAdded(const ChatMsgPtr& msg) override;
    void OpenDiamondStore() override;
};

}  // namespace ludo
