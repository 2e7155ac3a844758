#pragma once
#include "foundation/core/Result.h"
#include <string>

namespace ludo {

class Engine;
class Ludo;
class Node;
class Piece;

// Builds the game screen from its templates and wires its parts in the order the game expects:
// resources and seats, the board, then the controller (which starts an offline game at once).
namespace ScreenBuilder {

// Template paths.
inline constexpr const char* GameBoardLayout = "UI/GameBoard";
inline constexpr const char* PieceLayout = "UI/Piece";
inline constexpr const char* PlayerUILayout = "UI/PlayerUI";

// Makes the game's components known to the layout loader by name (idempotent).
void RegisterBehaviours();

// Opens the game screen for Ludo::Info under parent (the scene root when null).
Result<Ludo*> OpenGameScreen(Engine& engine, Node* parent = nullptr);

// Wires a game screen already built from GameBoardLayout (panels, board, controller) for
// Ludo::Info and starts an offline game. The caller owns `root` either way.
Result<Ludo*> WireGameScreen(Engine& engine, Node* root);

// A new piece from its template under parent; null (and an error line) on a fault.
Piece* SpawnPiece(Node* parent);

}  // namespace ScreenBuilder
}  // namespace ludo
