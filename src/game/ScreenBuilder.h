#pragma once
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

// Opens the game screen for Ludo::Info under parent (the scene root when null). Null on a fault,
// with the reason in *error.
Ludo* OpenGameScreen(Engine& engine, Node* parent = nullptr, std::string* error = nullptr);

// Wires a game screen already built from GameBoardLayout (panels, board, controller) for
// Ludo::Info and starts an offline game. Null on a fault, with the reason in *error; the caller
// owns `root` either way.
Ludo* WireGameScreen(Engine& engine, Node* root, std::string* error = nullptr);

// A new piece from its template under parent; null (and an error line) on a fault.
Piece* SpawnPiece(Node* parent);

}  // namespace ScreenBuilder
}  // namespace ludo
