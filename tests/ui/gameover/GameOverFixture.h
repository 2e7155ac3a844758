/*
 * Lets the end-of-game code run without a server or a real shell. Requests, screen changes and
 * effects are written to lists in call order, and requests are answered on the spot from a table
 * keyed by action. A test sets the answers and values first, runs the code, then compares the
 * lists. The text tables are process-wide, so loading them here affects every reader of the
 * dictionary.
 */
#pragma once
// Services that record what the end-of-game screens ask for, and answer requests as told; the
// English tables loaded from the packaged files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "foundation/json/Json.h"
#include "ui/gameover/GameOverServices.h"
#include "ui/localization/LResources.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedDict.h"
#include "ui/localization/Localization.h"

namespace ludo::testing {

class RecordingServices : public GameOverServices {
public:
    // The parameters are kept by pointer, and block is kept so that a test can tell a blocking
    // request from a quiet one.
    struct Sent {
        std::string action;
        JObjectPtr param;
        bool block;
    };
    std::vector<Sent> sent;
    // Several different calls share the screens list, which lets a test check their order, such as
    // the menu before the new board.
    std::vector<std::string> events, sfx, inters, screens, tips, shares;
    int64_t coin = 10000;
    int exp = 0;
    int validDays = 0;
    bool guiding = false;
    int onlineGameMode = 0;
    std::map<std::string, RPCResp> answers;  // by action; absent: success with no result
    std::vector<GameInfoPtr> boards;
    bool fileThere = false;
    std::vector<std::string> captures;

    // Recording comes before the callback because the callback may send further requests, which
    // must follow this one in the list. The answer arrives inside the call, before Req returns. A
    // request without a callback is only recorded.
    void Req(const std::string& action, JObjectPtr param, bool block, OnRPCResp onDone) override {
        sent.push_back({action, param, block});
        if (!onDone) return;
        auto it = answers.find(action);
        onDone(it != answers.end() ? it->second : RPCResp(nullptr, std::nullopt, JNone::New()));
    }
    int64_t Coin() override { return coin; }
    void AddExp(int e) override { exp += e; }
    void Event(const std::string& id) override { events.push_back(id); }
    // Counts calls instead of setting a flag, so a result recorded twice would show as 2.
    void SetValid() override { ++validDays; }
    void ShowInter(const std::string& placement) override { inters.push_back(placement); }
    void PlaySfx(const std::string& clip) override { sfx.push_back(clip); }
    bool IsGuiding() override { return guiding; }
    int OnlineGameMode() override { return onlineGameMode; }
    void ShowCoinOffer() override { screens.push_back("coin offer"); }
    void BackToMenu() override { screens.push_back("menu"); }
    void BackToBoard() override { screens.push_back("board"); }
    void RestartLocalGame() override { screens.push_back("restart"); }
    void OpenBoard(GameInfoPtr info, DeskInfoPtr) override {
        boards.push_back(info);
        screens.push_back("new board");
    }
    void ShowRematchLobby() override { screens.push_back("rematch lobby"); }
    void ShowMatching() override { screens.push_back("matching"); }
    void ShowTip(const std::string& text) override { tips.push_back(text); }
    bool SupportShare() override { return true; }
    void CaptureScreen(const std::string& path) override { captures.push_back(path); }
    std::string PersistentDataPath() override { return "/data"; }
    // The path is ignored; a test makes the file appear by setting fileThere.
    bool FileExists(const std::string&) override { return fileThere; }
    void Share(const std::string& text, const std::string& path) override { shares.push_back(text + " | " + path); }
    void SetAvatar(Node*, const DeskPlayerInfo&) override {}

    std::vector<std::string> Actions() const {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.action);
        return out;
    }
    // The second argument of RPCResp carries the error, the third the result. A later Refuse or
    // Answer for the same action replaces the earlier one, so a test can set successes for all its
    // cases and refuse afterwards.
    void Refuse(const std::string& action) { answers[action] = RPCResp(nullptr, std::string("refused"), JNone::New()); }
    void Answer(const std::string& action, const std::string& json) {
        answers[action] = RPCResp(nullptr, std::nullopt, JToken::Parse(json));
    }
};

// The English tables, as the client loads them.
class EnglishTables {
public:
    // The order matters: the root must point at the built assets before anything is read, and old
    // entries are unloaded before the language is chosen and its tables loaded.
    EnglishTables() {
        resources_.SetRoot(std::string(LUDO_BINARY_DIR) + "/assets");
        LocalizedDict::Ins().UnLoad();
        Localization::Init(LanguageEnum::en);
        LResources res(resources_);
        LString::LoadAll(res);
    }
    // Empties the shared dictionary for everyone, so two of these objects must not overlap in
    // lifetime.
    ~EnglishTables() { LocalizedDict::Ins().UnLoad(); }

private:
    Resources resources_;
};

}  // namespace ludo::testing
