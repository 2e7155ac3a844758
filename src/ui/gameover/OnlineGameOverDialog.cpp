/*
 * Puts the end of a game on screen and passes the player's clicks on. Show opens it on the screen
 * stack, Configure finds the layout's nodes, Awake connects the buttons, and OnUIShowArgs fills
 * everything in anew for each showing. What a button does is left to flow_; this class copies the
 * flow's strings and flags into the nodes. A rematch push enters at OnRematch, which draws the
 * invitation and starts a clock whose runs keep it up to date.
 */
#include "ui/gameover/OnlineGameOverDialog.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "foundation/log/Log.h"
#include "foundation/text/PlayerText.h"
#include "game/Ludo.h"
#include "ui/start/GameBoard.h"
#include "ui/start/ModMenu.h"

namespace ludo {
namespace {

const Color WarningColor{0.86f, 0.16f, 0.12f, 1};

std::vector<GameOverSeat> SeatsOfTheGame(const GameInfo& info) {
    if (Ludo* ludo = Ludo::Ins()) return StepSums(ludo->Players);
    // No board (the dialog opened on its own): the record's players, all at the start.
    return StepSums(info.Players);
}

}  // namespace

UIGroupPtr OnlineGameOverDialog::Show(int winIndex, DiceVerdict verdict) {
    // Without a screen stack nothing opens and the caller gets null, so the returned group must be
    // checked before use.
    if (!ModMenu::Ins) {
        Log::Error("OnlineGameOverDialog: no screen stack to open on");
        return nullptr;
    }
    // The two values reach OnUIShowArgs in this order; their types must match the list given to
    // UIShowArgs in the class declaration.
    return ModMenu::Ins->Overlay(UINames, {winIndex, verdict});
}

void OnlineGameOverDialog::Configure(Props& props) {
    goItems = props.Nodes("goItems");
    for (Node* row : goItems) {
        Node* prize = row->Find("Prize");
        Node* name = row->Find("Name");
        Node* avatar = row->Find("Avatar");
        // A null is stored for a missing child, so index i means the same row in goItems,
        // txtPrizes, txtName and imgAvatars. Skipping the push would shift every later row.
        txtPrizes.push_back(prize ? prize->GetComponent<Text>() : nullptr);
        txtName.push_back(name ? name->GetComponent<Text>() : nullptr);
        imgAvatars.push_back(avatar ? avatar->GetComponent<Image>() : nullptr);
    }
    goWin = props.NodeAt("goWin");
    goTitle = props.NodeAt("goTitle");
    btnRestart = props.Get<Button>("btnRestart");
    btnLobby = props.Get<Button>("btnLobby");
    goShare = props.NodeAt("goShare");
    goRematch = props.NodeAt("goRematch");
    txtMatch = props.Get<Text>("txtMatch");
    imgMatchAvatar = props.Get<Image>("imgMatchAvatar");
    txtMatchTip = props.Get<Text>("txtMatchTip");
    btnAccept = props.Get<Button>("btnAccept");
    btnRefuse = props.Get<Button>("btnRefuse");
    txtDice = props.Get<Text>("txtDice");
    // goShare, imgMatchAvatar and txtDice are left out of this check because a layout may lack
    // them; code that uses them has to test for null.
    if (goItems.empty() || !goWin || !goTitle || !btnRestart || !btnLobby || !goRematch || !txtMatch || !txtMatchTip ||
        !btnAccept || !btnRefuse)
        props.Fail("OnlineGameOverDialog needs goItems, goWin, goTitle, btnRestart, btnLobby, goRematch, txtMatch, "
                   "txtMatchTip, btnAccept and btnRefuse");
}

void OnlineGameOverDialog::Awake() {
    btnRestart->AddListener([this] { OnRestartClick(); });
    btnLobby->AddListener([this] { OnClickLobby(); });
    if (goShare)
        if (auto* b = goShare->GetComponent<Button>()) b->AddListener([this] { OnScreenShotClick(); });
    btnAccept->AddListener([this] { OnRematchClick(true); });
    // Keeps the layout's own colour before a warning can replace it; ShowDiceVerdict goes back to
    // it for a verdict that is no warning.
    if (txtDice) diceColor_ = txtDice->color;
    btnRefuse->AddListener([this] { OnRematchClick(false); });
}

void OnlineGameOverDialog::OnUIShowArgs(int winIndex, DiceVerdict verdict) {
    GameInfoPtr info = Ludo::Info;
    // Done before the early return, so an invitation left from an earlier showing is hidden even
    // when there is no game.
    goRematch->SetActive(false);
    if (!info) {
        Log::Error("OnlineGameOverDialog: no game to show");
        return;
    }
    // Open also records the game, with its experience, analytics and sound, so call it once per
    // showing and not merely to redraw the rows.
    GameOverResult r = flow_.Open(info, SeatsOfTheGame(*info), winIndex);
    // Set on every showing: a reused dialog may show a guest's game after a host's, or the reverse.
    btnRestart->interactable = flow_.CanRestart();
    if (auto* img = btnRestart->GetNode()->GetComponent<Image>()) img->grey = !flow_.CanRestart();
    GameOverServices& s = Services();
    // The layout fixes how many rows can be drawn. With four row nodes and two results, rows 0 and
    // 1 are filled and 2 and 3 hidden; results beyond the last node are not drawn.
    for (size_t i = 0; i < goItems.size(); ++i) {
        bool shown = i < r.rows.size();
        goItems[i]->SetActive(shown);
        if (!shown) continue;
        const GameOverRow& row = r.rows[i];
        if (txtPrizes[i]) txtPrizes[i]->SetText(std::to_string(row.prize));
        DeskPlayerInfoPtr who;
        // A result row carries only a seat number, so the name and avatar are looked up by Index
        // in the game's record. With no match, who stays null and the name is hidden.
        for (const auto& p : info->TempPlayers)
            if (p && p->Index == row.seat) who = p;
        if (txtName[i]) {
            txtName[i]->GetNode()->SetActive(who != nullptr);
            if (who) txtName[i]->SetText(PlayerText::Clean(who->Name));
        }
        if (who && imgAvatars[i]) s.SetAvatar(imgAvatars[i]->GetNode(), *who);
    }
    goWin->SetActive(r.won);
    goTitle->SetActive(!r.won);
    if (goShare) goShare->SetActive(s.SupportShare());
    ShowDiceVerdict(verdict);
}

void OnlineGameOverDialog::ShowDiceVerdict(const DiceVerdict& verdict) {
    if (!txtDice) return;
    std::string text = verdict.Text();
    // Visibility, text and colour are all set on every call, so a verdict that arrives later fully
    // replaces the one shown at opening. An empty text hides the node.
    txtDice->GetNode()->SetActive(!text.empty());
    txtDice->SetText(text);
    txtDice->color = verdict.IsWarning() ? WarningColor : diceColor_;
    if (verdict.IsWarning()) {
        Log::Error("dice check failed: " + verdict.why);
    }
}

void OnlineGameOverDialog::OnRematch(const DeskPlayerInfo& host) {
    // The room's stake; a record rebuilt without its desk keeps the stake it was joined with.
    int bet = !Ludo::Info ? 0 : Ludo::Info->DeskInfo ? Ludo::Info->DeskInfo->bet : Ludo::Info->MyBet;
    flow_.OnRematch(host.Name, bet);
    // Read only after flow_.OnRematch, which has been given the host's name and the stake for this
    // invitation.
    txtMatch->SetText(flow_.txtMatch);
    if (imgMatchAvatar) Services().SetAvatar(imgMatchAvatar->GetNode(), host);
    goRematch->SetActive(true);
    // Owned by the dialog's node: the count runs only while the game-over screen is open.
    flow_.StartInvitationClock(GetEngine()->Tasks(), GetNode(), [this] {
        // Runs after each count, the first one at once, so the tip is filled in as soon as the
        // panel appears. The panel follows invitationShown: when the flow clears that flag, the
        // next run hides it.
        txtMatchTip->SetText(flow_.txtMatchTip);
        goRematch->SetActive(flow_.invitationShown);
    });
}

void OnlineGameOverDialog::OnClickLobby() { flow_.OnClickLobby(); }
void OnlineGameOverDialog::OnRestartClick() { flow_.OnRestartClick(); }
void OnlineGameOverDialog::OnScreenShotClick() { flow_.OnScreenShotClick(GetEngine()->Tasks(), GetNode()); }

void OnlineGameOverDialog::OnRematchClick(bool isAccept) {
    // The stake comes from the open board's desk, not from Ludo::Info as in OnRematch; it is 0
    // when there is no board or the board has no desk.
    int bet = GameBoard::Ins && GameBoard::Ins->deskInfo ? GameBoard::Ins->deskInfo->bet : 0;
    flow_.OnRematchClick(isAccept, bet);
}

}  // namespace ludo
