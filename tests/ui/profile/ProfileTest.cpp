// The profile screens on the headless engine: the player's icon, avatar pictures through the HTTP
// queue and the picture cache, the dice figures, and editing against a real ludo-server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/ui/InputField.h"
#include "engine/ui/KeyNavigator.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/Layout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "foundation/config/Defines.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "online/protocol/Actions.h"
#include "online/session/NetworkModule.h"
#include "platform/TestHttpServer.h"
#include "platform/http/HttpManager.h"
#include "server/e2e/ServerProcess.h"
#include "ui/FirstStartFixture.h"
#include "ui/localization/LString.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/profile/AvatarManager.h"
#include "ui/profile/DiceStatsView.h"
#include "ui/profile/PlayerIconItem.h"
#include "ui/profile/SelectCountryDialog.h"
#include "ui/profile/UserEditDialog.h"
#include "ui/profile/UserInfoDialog.h"
#include "ui/setup/ComputerEnterDialog.h"

namespace ludo::testing {
namespace {

using namespace std::chrono_literals;

class ProfileTest : public FirstStartFixture {
protected:
    void SetUp() override { PlayerPrefsAES::SetBool(Defines::GameGuide, true); }

    // Frames in real time, with the session and the HTTP queue moved on as the program does.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            driver.Step();
            if (Client::Ins) Client::Ins->Update();
            HttpManager::Ins().Update();
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    NetworkModule* Net() { return Client::Ins->Get<NetworkModule>(ModuleSlot::Network); }
    PlayerInfo& Me() { return Client::Ins->Get<PlayerModule>(ModuleSlot::Player)->Me(); }
    // Waits until every request sent so far has been answered: the server answers in order.
    bool Settle() {
        bool answered = false;
        JObjectPtr p = JObject::New();
        p->Add("id", Me().ID);
        Net()->Req(std::string(Actions::UserGetUserInfo), p, false, [&](const RPCResp&) { answered = true; });
        return Pump([&] { return answered; });
    }
};

TEST_F(ProfileTest, TheDiceFiguresAndTheirVerdict) {
    Start();
    auto stats = [](const char* json) { return JObject::Parse(json); };
    struct Case {
        const char* name;
        const char* json;
        DiceVerdict verdict;
        const char* face1;
    };
    const Case cases[] = {
        {"an even spread", R"({"rolls":600,"counts":[100,100,100,100,100,100],
            "expected":[0.1666667,0.1666667,0.1666667,0.1666667,0.1666667,0.1666667],"p":1,"verdict":1})",
         DiceVerdict::Fair, "1:  100 times  (16.7%, expected 16.7%)"},
        {"sixes far too often", R"({"rolls":600,"counts":[50,50,50,50,50,350],
            "expected":[0.1666667,0.1666667,0.1666667,0.1666667,0.1666667,0.1666667],"p":1e-40,"verdict":2})",
         DiceVerdict::Unfair, "1:  50 times  (8.3%, expected 16.7%)"},
        {"a cheat table expects other shares", R"({"rolls":100,"counts":[0,50,0,50,0,0],
            "expected":[0,0.5,0,0.5,0,0],"p":1,"verdict":1})",
         DiceVerdict::Fair, "1:  0 times  (0.0%, expected 0.0%)"},
        {"too few rolls", R"({"rolls":12,"counts":[2,2,2,2,2,2],"expected":[0.1666667,0.1666667,0.1666667,0.1666667,0.1666667,0.1666667],"p":1,"verdict":0})",
         DiceVerdict::TooFew, "1:  2 times  (16.7%, expected 16.7%)"},
        {"no verdict: p just under the line", R"({"rolls":600,"p":0.0009})", DiceVerdict::Unfair,
         "1:  0 times  (0.0%, expected 0.0%)"},
        {"no verdict: p at the line", R"({"rolls":600,"p":0.001})", DiceVerdict::Fair, "1:  0 times  (0.0%, expected 0.0%)"},
        {"no rolls yet", R"({"rolls":0})", DiceVerdict::TooFew, "1:  0 times  (0.0%, expected 0.0%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JObjectPtr s = stats(c.json);
        ASSERT_TRUE(s);
        DiceStatsLines lines = DescribeDiceStats(s);
        EXPECT_EQ(lines.kind, c.verdict);
        EXPECT_EQ(lines.faces[0], c.face1);
        const char* key = c.verdict == DiceVerdict::Fair     ? "PROFILE_DICE_FAIR"
                          : c.verdict == DiceVerdict::Unfair ? "PROFILE_DICE_UNFAIR"
                                                             : "PROFILE_DICE_FEW";
        EXPECT_EQ(lines.verdict, LocalizedUtil::T(key));
    }
    EXPECT_EQ(LocalizedUtil::T(LString::PROFILE_DICE_FAIR), "Consistent with a fair die.");
    EXPECT_EQ(DescribeDiceStats(JObjectPtr()).kind, DiceVerdict::TooFew);
}

TEST_F(ProfileTest, TheMenuIconShowsTheCutNameTheLevelAndTheBar) {
    Start();
    PlayerIconItem* icon = MainBoard::Ins->iconItem;
    ASSERT_NE(icon, nullptr);
    Me().Name = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
    Me().Exp = 29;
    MainBoard::Ins->Refresh();
    EXPECT_EQ(icon->nickname->GetText(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(icon->level->GetText(), "Lv.1");
    EXPECT_FLOAT_EQ(icon->exp->FillAmount(), Me().ExpValue());
    EXPECT_EQ(CutToChars("日本語のなまえ", 3), "日本語");
    Me().Avatar = JInt::New(7);
    MainBoard::Ins->Refresh();
    EXPECT_EQ(icon->avatar->SpriteName(), "7");
}

TEST_F(ProfileTest, AvatarPicturesComeFromTheAtlasTheCacheOrADownload) {
    Start();
    test::TestHttpServer http;
    AvatarManager avatars;
    avatars.SetCacheDir(dir / "pictures");
    std::vector<AvatarPicture> got;
    auto keep = [&](const AvatarPicture& p) { got.push_back(p); };

    // Built-in numbers answer at once; unknown numbers give the placeholder.
    struct NumberCase {
        int number;
        const char* sprite;
    };
    for (NumberCase c : {NumberCase{3, "3"}, {10, "10"}, {0, "0"}, {11, "0"}, {-2, "0"}}) {
        got.clear();
        avatars.GetAvatar(JInt::New(c.number), keep, false);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].atlas, "Avatars");
        EXPECT_EQ(got[0].sprite, c.sprite) << c.number;
    }
    // Another kind of value is logged and answered with nothing.
    got.clear();
    avatars.GetAvatar(JBool::New(true), keep, false);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(log.Contains("参数只能是整数或url:True"));

    // A link downloads once into the cache; the run's map answers the next ask at once.
    std::string url = http.Url("/picture.png");
    got.clear();
    avatars.GetAvatar(JString::New(url), keep, true);
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(Pump([&] { return !got.empty(); }));
    ASSERT_TRUE(got[0].IsFile());
    EXPECT_EQ(got[0].file, avatars.CachePath(url));
    EXPECT_TRUE(std::filesystem::exists(got[0].file));
    EXPECT_TRUE(avatars.keepAvatars.count(url));
    EXPECT_TRUE(avatars.TryGetAvatar(url).has_value());

    // The next start: a new manager finds the picture on disk and asks the server for nothing.
    AvatarManager nextRun;
    nextRun.SetCacheDir(dir / "pictures");
    got.clear();
    nextRun.GetAvatar(JString::New(url), keep, false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].file, avatars.CachePath(url));
    EXPECT_EQ(http.Hits("/picture.png"), 1);
    EXPECT_TRUE(nextRun.cleanableAvatars.count(url));
    nextRun.CleanAvatars();
    EXPECT_TRUE(nextRun.cleanableAvatars.empty());
    EXPECT_FALSE(nextRun.TryGetAvatar(url).has_value());

    // Failures give the placeholder, store nothing and leave no file to be taken for a picture.
    for (const char* path : {"/status/404", "/hello", "/cut"}) {
        SCOPED_TRACE(path);
        got.clear();
        std::string bad = http.Url(path);
        avatars.GetAvatar(JString::New(bad), keep, false);
        ASSERT_TRUE(Pump([&] { return !got.empty(); }));
        EXPECT_FALSE(got[0].IsFile());
        EXPECT_EQ(got[0].sprite, "0");
        EXPECT_FALSE(avatars.TryGetAvatar(bad).has_value());
        EXPECT_FALSE(std::filesystem::exists(avatars.CachePath(bad)));
    }

    // An image shows the placeholder while its picture downloads; one destroyed meanwhile is left alone.
    Node* alive = driver.GetEngine().CreateNode("Alive");
    Node* gone = driver.GetEngine().CreateNode("Gone");
    Image* shown = alive->AddComponent<Image>();
    Image* dropped = gone->AddComponent<Image>();
    std::string other = url;
    avatars.keepAvatars.clear();
    std::filesystem::remove(avatars.CachePath(other));
    avatars.SetAvatarForImage(shown, JString::New(other), false);
    avatars.SetAvatarForImage(dropped, JString::New(other), false);
    EXPECT_EQ(shown->SpriteName(), "0");
    gone->Destroy();
    ASSERT_TRUE(Pump([&] { return !shown->PictureFile().empty(); }));
    EXPECT_EQ(shown->PictureFile(), avatars.CachePath(other));
    EXPECT_EQ(http.Hits("/picture.png"), 3) << "both asked while it downloaded";
    EXPECT_TRUE(avatars.cleanableAvatars.count(other));
    alive->Destroy();
}

TEST_F(ProfileTest, TheProfileIsEditedOnTheServerWhichRefusesBadNames) {
    ServerProcess server(dir / "ludo.db", {}, dir / "server.log");
    ASSERT_GT(server.Port(), 0);
    std::string url = "ws://127.0.0.1:" + std::to_string(server.Port()) + "/";
    Client::SetModuleFactory(ModuleSlot::Network, [url] {
        auto m = std::make_unique<NetworkModule>();
        m->URL = url;
        return m;
    });
    Start();
    ASSERT_TRUE(Pump([&] { return Net()->IsLogin(); })) << log.All();
    std::string firstName = Me().Name;

    // A seat with no server account opens nothing; the menu's own icon opens the profile.
    Node* seat = Instantiate(driver.GetEngine(), "UI/PlayerIconItem", MainBoard::Ins->GetNode()).Value();
    PlayerInfo robot;
    robot.Name = "Robot";
    seat->GetComponent<PlayerIconItem>()->SetData(robot);
    seat->GetComponent<PlayerIconItem>()->OnClick();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Top<UserInfoDialog>(), nullptr);
    seat->Destroy();

    MainBoard::Ins->iconItem->OnClick();
    ASSERT_TRUE(Pump([&] { return Top<UserInfoDialog>() != nullptr; }));
    UserInfoDialog* profile = Top<UserInfoDialog>();
    EXPECT_EQ(profile->txtWins->GetText(), "0/0");
    EXPECT_EQ(profile->iconItem->nickname->GetText(), firstName);
    EXPECT_TRUE(profile->btnEdit->GetNode()->ActiveInHierarchy());

    // The dice figures of a player with no online games yet.
    profile->OnDiceClick();
    ASSERT_TRUE(Pump([&] { return profile->goDice->ActiveSelf(); }));
    EXPECT_EQ(profile->txtDiceRolls->GetText(), LocalizedUtil::T(LString::PROFILE_DICE_ROLLS, 0));
    EXPECT_EQ(profile->txtDiceVerdict->GetText(), LocalizedUtil::T(LString::PROFILE_DICE_FEW));

    // Saving without a change sends nothing and closes the editor.
    ASSERT_TRUE(driver.Tap(profile->btnEdit->GetNode()));
    ASSERT_TRUE(Pump([&] { return Top<UserEditDialog>() != nullptr; }));
    UserEditDialog* editor = Top<UserEditDialog>();
    ASSERT_EQ(editor->avatarItems.size(), 10u);
    editor->OnSaveClick();
    driver.Step();
    EXPECT_EQ(Top<UserEditDialog>(), nullptr);
    EXPECT_FALSE(log.Contains("StatEvent 改"));

    // Name, avatar and flag: the flag from the list, which fills one cell a frame.
    profile->OnEditClick();
    ASSERT_TRUE(Pump([&] { return Top<UserEditDialog>() != nullptr; }));
    editor = Top<UserEditDialog>();
    editor->inputField->SetText("Mira");
    driver.Step();  // the cells are laid out
    // A guest starts with a random built-in avatar: pick one that is not it.
    const int newAvatar = Me().Avatar->OptInt(0) == 4 ? 5 : 4;
    ASSERT_TRUE(driver.Tap(editor->avatarItems[size_t(newAvatar - 1)]->GetNode()));
    EXPECT_EQ(editor->nowAvatar, newAvatar);
    editor->OnCountryClick();
    ASSERT_TRUE(Pump([&] { return Top<SelectCountryDialog>() != nullptr; }));
    SelectCountryDialog* flags = Top<SelectCountryDialog>();
    driver.Step(20);
    ASSERT_GE(flags->items.size(), 13u);
    EXPECT_LT(flags->items.size(), 247u) << "one cell a frame";
    EXPECT_EQ(flags->selectCountry, flags->items[size_t(Me().Country)]);
    flags->items[12]->toggle->SetIsOn(true);
    EXPECT_EQ(flags->selectCountry->country, 12);
    driver.Step(300);
    EXPECT_EQ(flags->items.size(), 247u);
    flags->OnOkClick();
    driver.Step();
    EXPECT_EQ(editor->nowCountry, 12);
    EXPECT_EQ(editor->imgCountry->SpriteName(), "12");
    editor->OnSaveClick();
    ASSERT_TRUE(Pump([&] { return Top<UserEditDialog>() == nullptr; }));
    EXPECT_EQ(Me().Name, "Mira");
    EXPECT_EQ(Me().Avatar->OptInt(0), newAvatar);
    EXPECT_EQ(Me().Country, 12);
    EXPECT_TRUE(log.Contains("StatEvent 改昵称"));
    EXPECT_TRUE(log.Contains("StatEvent 改头像"));
    EXPECT_TRUE(log.Contains("StatEvent 改国旗"));
    // Uncovered, the profile fetched itself again.
    ASSERT_TRUE(Pump([&] { return profile->iconItem->nickname->GetText() == "Mira"; }));
    EXPECT_EQ(profile->imgCountry->SpriteName(), "12");
    EXPECT_EQ(MainBoard::Ins->iconItem->nickname->GetText(), "Mira");

    // Names the server refuses leave the editor open and the profile as it was.
    // (The field itself drops line breaks and keeps at most 16 characters.)
    for (std::string bad : {std::string("Bob\xC2\x9B"), std::string("abc\xE2\x80\xAEgpj"), std::string("a\tb")}) {
        SCOPED_TRACE(bad);
        profile->OnEditClick();
        ASSERT_TRUE(Pump([&] { return Top<UserEditDialog>() != nullptr; }));
        editor = Top<UserEditDialog>();
        editor->inputField->SetText(bad);
        editor->OnSaveClick();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Top<UserEditDialog>(), editor);
        EXPECT_EQ(Me().Name, "Mira");
        ModMenu::Ins->Back(true);
        driver.Step();
    }
    // An emptied name field takes the nickname back.
    profile->OnEditClick();
    ASSERT_TRUE(Pump([&] { return Top<UserEditDialog>() != nullptr; }));
    editor = Top<UserEditDialog>();
    editor->inputField->SetText("");
    editor->OnNameEndEdit("");
    EXPECT_EQ(editor->inputField->GetText(), "Mira");
}

TEST_F(ProfileTest, TheFlagListScrollsWithTheMouseWheel) {
    Start();
    PlayerInfo me;
    std::optional<int> chosen;
    SelectCountryDialog::Show(me, [&](int c) { chosen = c; });
    driver.Step(260);
    SelectCountryDialog* flags = Top<SelectCountryDialog>();
    ASSERT_NE(flags, nullptr);
    ASSERT_EQ(flags->items.size(), 247u);
    EXPECT_EQ(flags->scroll->VerticalPosition(), 0);
    InputEvent wheel;
    wheel.type = InputEventType::Wheel;
    wheel.wheel = -3;  // towards the player: further down the list
    driver.GetEngine().InjectEvent(wheel);
    driver.Step();
    float down = flags->scroll->VerticalPosition();
    EXPECT_GT(down, 0);
    wheel.wheel = 1;
    driver.GetEngine().InjectEvent(wheel);
    driver.Step();
    EXPECT_LT(flags->scroll->VerticalPosition(), down);
    flags->OnOkClick();
    EXPECT_EQ(chosen, 0);
}

TEST_F(ProfileTest, TheMenuAndItsDialogsAreUsedByKeyboard) {
    Start();
    KeyNavigator& keys = ModMenu::Ins->KeyFocus();
    auto focus = [&] { return keys.Focused() ? keys.Focused()->Name() : std::string("-"); };
    EXPECT_EQ(focus(), "-");
    driver.PressKey(Key::Down);  // the first key shows the focus on the first entry, the player's icon
    EXPECT_EQ(focus(), "Icon");
    driver.PressKey(Key::Down);
    EXPECT_EQ(focus(), "BtnAI");
    driver.PressKey(Key::Right);
    EXPECT_EQ(focus(), "BtnLocal");
    driver.PressKey(Key::Left);
    EXPECT_EQ(focus(), "BtnAI");
    driver.PressKey(Key::Enter);
    driver.Step();
    ASSERT_NE(Top<ComputerEnterDialog>(), nullptr);
    // Keys belong to the dialog in front now, which starts without a focus.
    EXPECT_EQ(focus(), "-");
    driver.PressKey(Key::Tab);
    ASSERT_NE(keys.Focused(), nullptr);
    EXPECT_TRUE(keys.Focused()->IsChildOf(Top<ComputerEnterDialog>()->GetNode()));
    // Escape closes it, and the menu has its focus back where it was.
    driver.PressBack();
    driver.Step();
    EXPECT_EQ(Top<ComputerEnterDialog>(), nullptr);
    EXPECT_NE(Top<MainBoard>(), nullptr);
    EXPECT_EQ(focus(), "BtnAI");
    EXPECT_TRUE(keys.IsMarked());
}

}  // namespace
}  // namespace ludo::testing
