#include <map>
#include <vector>

#include "GameFixture.h"

namespace ludo::testing {
namespace {

// A landing usually puts only its mover in place, trusting the order the pass before left. The
// same game must stack its pieces the same when every frame reorders the scene somewhere else,
// so that every landing arranges all the pieces afresh.
TEST(LayeringTest, ALandingStacksThePiecesAsAFreshArrangementWould) {
    auto play = [](bool reorderEveryFrame) {
        RobotGame game;
        Ludo* l = game.ludo;
        std::map<const Node*, int> pieceOf;
        for (Piece* p : l->AllPieces) pieceOf[p->GetNode()] = p->BoardIndex();
        std::vector<Node*> parents = {l->LudoBoard->Rect};
        for (Node* base : l->Res->Players) parents.push_back(base);
        // Each parent's children after each landing: pieces by board index, -1 for anything else.
        std::vector<std::vector<int>> trace;
        l->EvtPieceMoved.Add([&](const Piece&) {
            for (Node* parent : parents) {
                std::vector<int> children;
                for (size_t i = 0; i < parent->ChildCount(); ++i) {
                    auto it = pieceOf.find(parent->Child(i));
                    children.push_back(it == pieceOf.end() ? -1 : it->second);
                }
                trace.push_back(std::move(children));
            }
        });
        // Hops take a fifth of a second, so every walk spans a frame's end.
        game.Play(0.1, [&] {
            if (reorderEveryFrame) l->GetNode()->CreateChild("scratch")->Detach();
        });
        return std::make_pair(game.winner, trace);
    };
    const auto [winner, trace] = play(false);
    const auto [freshWinner, freshTrace] = play(true);
    ASSERT_GE(winner, 0);
    EXPECT_EQ(winner, freshWinner);
    EXPECT_GT(trace.size(), 500u);
    EXPECT_EQ(trace, freshTrace);
}

}  // namespace
}  // namespace ludo::testing
