/*
 * Instantiates the screen's templates, then finds or adds the components and sets them up in a
 * fixed order. OpenGameScreen builds the tree and passes it to WireGameScreen, which also accepts
 * one built elsewhere. Components already in the tree are kept and only absent ones added. The
 * behaviours are registered before a template is instantiated, so that their names can be
 * resolved.
 */
#include "game/ScreenBuilder.h"

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "foundation/log/Log.h"
#include "game/Board.h"
#include "game/Ludo.h"
#include "game/LudoRes.h"
#include "game/Piece.h"
#include "game/PlayerUI.h"
#include "game/ScreenParts.h"

namespace ludo::ScreenBuilder {

void RegisterBehaviours() {
    // One name stands for the whole set, so new behaviours belong below this check with the
    // others.
    if (IsBehaviourRegistered("Piece")) return;
    RegisterBehaviour("Piece", [] { return std::make_unique<Piece>(); });
    RegisterBehaviour("Board", [] { return std::make_unique<Board>(); });
    RegisterBehaviour("LudoRes", [] { return std::make_unique<LudoRes>(); });
    RegisterBehaviour("PlayerUI", [] { return std::make_unique<PlayerUI>(); });
    RegisterBehaviour("CellPhone", [] { return std::make_unique<CellPhone>(); });
    RegisterBehaviour("ButtonShows", [] { return std::make_unique<ButtonShows>(); });
    RegisterBehaviour("RollDiceEnd", [] { return std::make_unique<RollDiceEnd>(); });
}

// The piece comes back bound to its parts but without owner or step; Init is left to the caller.
Piece* SpawnPiece(Node* parent) {
    Engine* engine = parent ? parent->GetEngine() : nullptr;
    if (!engine) {
        Log::Error("SpawnPiece: no live parent");
        return nullptr;
    }
    RegisterBehaviours();
    Result<Node*> built = Instantiate(*engine, PieceLayout, parent);
    if (!built) return nullptr;
    Node* n = *built;
    Piece* piece = n->GetComponent<Piece>();
    if (!piece) piece = n->AddComponent<Piece>();
    piece->Bind();
    return piece;
}

Result<Ludo*> OpenGameScreen(Engine& engine, Node* parent) {
    RegisterBehaviours();
    Result<Node*> built = Instantiate(engine, GameBoardLayout, parent);
    if (!built) return Fail(built.Error());
    Result<Ludo*> ludo = WireGameScreen(engine, *built);
    // The tree was made here, so it is removed here; WireGameScreen leaves its root alone when it
    // fails.
    if (!ludo) (*built)->Destroy();
    return ludo;
}

Result<Ludo*> WireGameScreen(Engine& engine, Node* root) {
    RegisterBehaviours();
    // The panels are one template placed four times.
    for (int s = 0; s < 4; ++s) {
        Node* slot = root->Find("PlayerUI" + std::to_string(s));
        // A slot with children counts as filled, so wiring a tree that already has its panels adds
        // no second one.
        if (!slot || slot->ChildCount() > 0) continue;
        Result<Node*> panel = Instantiate(engine, PlayerUILayout, slot);
        if (!panel) return Fail(panel.Error());
    }
    Board* board = root->GetComponentInChildren<Board>(true);
    if (!board) board = root->Find("Board") ? root->Find("Board")->AddComponent<Board>() : nullptr;
    if (!board) return Fail("UI/GameBoard has no Board");
    board->Bind();
    LudoRes* res = root->GetComponent<LudoRes>();
    if (!res) res = root->AddComponent<LudoRes>();
    res->Bind();
    // Players are hidden until they take part.
    for (PlayerUI* ui : res->PlayerUIs)
        if (ui) ui->GetNode()->SetActive(false);
    for (Node* base : res->Players)
        if (base) base->SetActive(false);
    res->OnCreated(Ludo::Info.get());
    Ludo* ludo = root->GetComponent<Ludo>();
    if (!ludo) ludo = root->AddComponent<Ludo>();
    // Must come before ludo->OnCreated, which starts an offline game at once and needs the board
    // ready. An online game's board is not set up here.
    if (Ludo::Info && !Ludo::Info->IsOnline()) board->Init(Ludo::Info.get());
    ludo->OnCreated(board, res);
    return ludo;
}

}  // namespace ludo::ScreenBuilder
