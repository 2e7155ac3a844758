/*
 * Runs the tutorial as a chain of script rows laid over a real offline game. StartGameGuide sets
 * up the board and calls NextGuide, which switches input off, waits out the row's delay and hands
 * it to RunRow; that sets the dice tables and shows the tip, whose answer calls NextGuide again.
 * Step, IsGuiding and the tasks in tasks_ are the shared state, and StopScript ends those tasks on
 * every way out. The game is held by a node reference and looked up again for each step, because
 * it can be closed while a row waits.
 */
#include "ui/guide/GuideModule.h"

#include <array>
#include <exception>
#include <vector>

#include "platform/analytics/StatEvent.h"
#include "engine/Engine.h"
#include "foundation/config/Defines.h"
#include "foundation/host/Client.h"
#include "foundation/log/Log.h"
#include "foundation/prefs/PlayerPrefsAES.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "ui/guide/GuideScript.h"
#include "ui/guide/GuideTip.h"
#include "ui/guide/SkipGuide.h"
#include "ui/localization/LocalizedUtil.h"
#include "ui/menu/MenuEntries.h"
#include "ui/menu/MenuReturn.h"
#include "ui/stack/ModTip.h"

namespace ludo {
namespace {

constexpr const char* kBlockerName = "UI/GuideBlock";

// Usage events go to the log until the analytics module takes them.
void Stat(std::string_view name) { StatEvent::Send(name); }

// Tables of one forced value each, for the rows that force a roll.
constexpr std::array<std::array<int, 1>, 6> kForced = {{{1}, {2}, {3}, {4}, {5}, {6}}};

// Force(4) gives value 4 and so kForced[3], the table {4}. A forced value outside 1 to 6 leaves
// the table as it was, as Keep does.
void Apply(const GuideDice& d, DiceTable& table) {
    switch (d.kind) {
        case GuideDice::Kind::Keep: break;
        case GuideDice::Kind::Normal: table = Defines::NormalDices; break;
        case GuideDice::Kind::Single:
            if (d.value >= 1 && d.value <= 6) table = kForced[static_cast<size_t>(d.value - 1)];
            break;
    }
}

// The tip passes its tap to a component on the very node returned here, which for the die is the
// parent of goDiceNormal. A null result makes a tip without a target, which a tap anywhere
// answers, so the script can still go on.
Node* TargetOf(Ludo& game, GuideTarget target) {
    switch (target) {
        case GuideTarget::Die: {
            if (!game.Res) return nullptr;
            int i = game.MyIndex();
            if (i < 0 || static_cast<size_t>(i) >= game.Res->PlayerUIs.size()) return nullptr;
            PlayerUI* ui = game.Res->PlayerUIs[static_cast<size_t>(i)];
            return ui && ui->goDiceNormal ? ui->goDiceNormal->Parent() : nullptr;
        }
        case GuideTarget::Piece0:
        case GuideTarget::Piece1: {
            if (!game.IsValidPlayer(game.MyIndex())) return nullptr;
            const auto& pieces = game.MyPlayer().MyPieces();
            size_t k = target == GuideTarget::Piece0 ? 0 : 1;
            return k < pieces.size() && pieces[k] ? pieces[k]->GetNode() : nullptr;
        }
        default: return nullptr;
    }
}

// The script plays one known game: two players, the local player (tapping, not autoplayed)
// against the computer.
bool IsScriptGame(const Ludo& game) {
    // The local player must have index 0, because RunRow takes the rival from Players[1].
    const GameInfo* info = game.ShownGame();
    return info && info->Mode == GameMode::LocalAi && game.Players.size() == 2 && info->MyIndex == 0 &&
           !game.Players[0]->IsRobot;
}

}  // namespace

// The blocker is spawned at the first switch-off and kept for later ones; if its node has died,
// the next switch-off spawns another. Without a tip layer, or when the spawn fails, enabled_ still
// changes but nothing covers the screen.
void GuideModule::InputSwitch::SetEnabled(bool on) {
    enabled_ = on;
    if (!blocker_.IsAlive()) {
        blocker_ = NodeRef();
        if (on || !ModTip::Ins) return;
        Result<Node*> spawned = ModTip::Ins->Spawn(kBlockerName);
        if (!spawned) {
            Log::Error("the tutorial's input blocker could not be made: " + spawned.Error());
            return;
        }
        blocker_ = NodeRef(*spawned);
    }
    Node* b = blocker_.Get();
    b->SetActive(!on);
    // Moved to the end of its siblings at each switch-off, since tips and the skip button move
    // themselves there too.
    if (!on) b->SetAsLastSibling();
}

GuideModule* GuideModule::Ins() { return Client::Ins ? Client::Ins->Get<GuideModule>(ModuleSlot::Guide) : nullptr; }

void GuideModule::Register() {
    Client::SetModuleFactory(ModuleSlot::Guide, [] { return std::make_unique<GuideModule>(); });
}

// An unreadable flag counts as an unfinished tutorial, and cb is called in that case too.
void GuideModule::Init(Callback cb) {
    Step = -1;
    IsEnd = false;
    try {
        IsEnd = PlayerPrefsAES::GetBool(Defines::GameGuide, false);
    } catch (const std::exception& e) {
        Log::Error(std::string("the tutorial's flag cannot be read: ") + e.what());
    }
    IsGuiding = false;
    eventSystem = InputSwitch();
    cb();
}

void GuideModule::Destroy() {
    StopScript();
    IsGuiding = false;
}

// Null once the game's node is gone, so callers test the result each time instead of keeping the
// pointer.
Ludo* GuideModule::Game() const {
    Node* n = game_.IsAlive() ? game_.Get() : nullptr;
    return n ? n->GetComponent<Ludo>() : nullptr;
}

void GuideModule::StartGameGuide(Ludo& game) {
    if (IsEnd || IsGuiding || Held) return;
    if (!IsScriptGame(game)) {
        Log::Info("新手引导只在与电脑的双人游戏中进行");
        return;
    }
    Stat("进入新手引导");
    IsGuiding = true;
    MenuEntries::Current().HideBanner();
    // A run left halfway keeps its last Step. Without this reset a new game would begin in the
    // middle of the script, on a board that does not fit it.
    Step = -1;
    game_ = NodeRef(game.GetNode());
    engine_ = game.GetEngine();
    // The forced rolls only play out as scripted from this position, so it is set before the first
    // row runs.
    game.BoardFromSteps(std::vector<int>(Defines::GuidePieceSteps.begin(), Defines::GuidePieceSteps.end()));
    if (ludo::SkipGuide* skip = ludo::SkipGuide::Ins()) skip->Show();
    // A game left some other way than the skip button (the back key) ends the script there; the
    // flag stays unset, so the tutorial runs again next time.
    engine_->Tasks().Every(&tasks_, 0, [this] {
        if (Game()) return true;
        Log::Info("新手引导的游戏已关闭");
        StopScript();
        IsGuiding = false;
        return false;
    });
    NextGuide();
}

void GuideModule::NextGuide() {
    if (!IsGuiding || !engine_) return;
    eventSystem.SetEnabled(false);
    GuideTip::HideIns();
    int s = Step;
    Step = s + 1;
    // Step is already one ahead here, so the row is looked up with the old value: -1 gives
    // Rows[0], 18 gives Rows[19], the last one, and 19 gives none. With no row left, input must
    // come back on or the blocker would stay up.
    std::optional<GuideRow> row = GuideScript::RowOf(s);
    if (!row) {
        eventSystem.SetEnabled(true);
        return;
    }
    // Hidden before the last row's wait, so the tutorial can no longer be skipped while it is
    // about to finish by itself.
    if (row->other == GuideRow::Other::Finish) ludo::SkipGuide::HideIns();
    if (row->wait <= 0) RunRow(*row);
    else engine_->Tasks().After(&tasks_, row->wait, [this, r = *row] { RunRow(r); });
}

void GuideModule::RunRow(const GuideRow& row) {
    // The row may come from a delayed task, so the game and the guiding flag are tested again.
    Ludo* game = Game();
    if (!IsGuiding || !game) return;
    eventSystem.SetEnabled(true);
    // The tables are set before the tip appears, so a tap on it already meets this row's dice. The
    // first row leaves {4} for the player and {3} for the computer.
    Apply(row.dices, game->Dices);
    Apply(row.aiDices, game->AIDices);
    if (row.other == GuideRow::Other::HighlightRival || row.other == GuideRow::Other::UnhighlightRival) {
        const auto& rival = game->Players.at(1)->MyPieces();
        if (static_cast<size_t>(GuideScript::RivalPiece) < rival.size())
            rival[GuideScript::RivalPiece]->WaitForChoose(row.other == GuideRow::Other::HighlightRival);
    }
    if (GuideTip* tip = GuideTip::Ins()) {
        std::string text = row.key.empty() ? std::string() : LocalizedUtil::T(row.key);
        if (row.other == GuideRow::Other::WithCatcher) tip->Show(text);
        else tip->Show(text, {row.offsetX, row.offsetY, 0}, {0, 0, 0}, TargetOf(*game, row.target), row.finger);
        // The skip button stays above the tip's catcher.
        if (ludo::SkipGuide* skip = ludo::SkipGuide::Ins(); skip && skip->IsShown()) skip->GetNode()->SetAsLastSibling();
    }
    // A tap on the last tip before this delay ends does no harm to it: NextGuide finds no row for
    // step 19, hides the tip and leaves the task pending.
    if (row.other == GuideRow::Other::Finish) engine_->Tasks().After(&tasks_, GuideScript::FinishDelay, [this] { Finish(); });
}

void GuideModule::Finish() {
    Ludo* game = Game();
    if (!IsGuiding) return;
    Stat("通过新手引导");
    GameServices::Current().ShowGameOver(game ? game->MyIndex() : 0);
    IsEnd = true;
    StoreEnd();
    IsGuiding = false;
    StopScript();
    // The script leaves forced tables behind, {5} for the player and {1} for the computer, as its
    // last rows keep them.
    if (game) game->Dices = game->AIDices = Defines::NormalDices;
}

void GuideModule::SkipGuide() {
    Stat("通过新手引导");
    IsEnd = true;
    // Stopped before the return to the menu, so the task watching for a closed game does not take
    // this for a game left another way.
    StopScript();
    StoreEnd();
    IsGuiding = false;
    ReturnToMenu();
}

// Input is switched on here because a stop can fall into a row's wait, when the blocker is up.
void GuideModule::StopScript() {
    tasks_.CancelAll();
    eventSystem.SetEnabled(true);
    ludo::SkipGuide::HideIns();
    GuideTip::HideIns();
}

void GuideModule::StoreEnd() {
    try {
        PlayerPrefsAES::SetBool(Defines::GameGuide, true);
    } catch (const std::exception& e) {
        // Kept for this run; the tutorial comes again at the next start.
        Log::Error(std::string("the tutorial's flag cannot be stored: ") + e.what());
    }
}

}  // namespace ludo
