#pragma once
// Puts the end-of-game and chat dialogs behind the online board: once, after OnlineBoard::Install,
//
//     RegisterGameOverBehaviours();   // with the other screen components
//     OnlineBoard::Install();
//     InstallTableDialogs();          // game over for every mode, rematch pushes, the chat button
//
// The game's end opens OnlineGameOverDialog with the table's dice verdict, a new game empties the
// chat view, the board's rematch pushes reach the open dialogs, and the board's chat button opens
// ChatDialog on its table.
namespace ludo {

void InstallTableDialogs();
// The chat dialog on the open online board's table; nothing without one.
void OpenTableChat();

}  // namespace ludo
