#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "foundation/core/Result.h"

namespace ludo {

// A script for the running program, one command a line:
//
//   # the board, then its exit question
//   tap Board/Dice            the centre of the shown node whose path ends so
//   tap Players0/Piece[2]     the second of the shown nodes whose path ends so, in tree order
//   try-tap Players0/Piece[1] a tap when the node takes one now; nothing otherwise (a piece the
//                             roll does not let move)
//   tap 270 480               a point of the window, in screen points
//   key Escape                Escape, Return, Backspace, Delete, Tab, Left, Right, Home, End, Space, a letter or digit
//   type hello                typed into the focused input field
//   wait 1.5                  seconds of game time
//   pace real / pace fast     frames from here on kept to the wall clock (game time = real time, so
//                             the program keeps in step with a server or another program) / as fast
//                             as the machine goes (the start; a shown window is always real time)
//   until "Round 2" 20        until a shown text contains this (10 s when no limit is given)
//   until-shown Board/Tip 5   until a node whose path ends so is shown (the same limits)
//   expect Quit / expect-no Quit
//   shot frame.png / dump tree.json
//   quit
//
// Texts are taken as they stand up to the end of the line; in double quotes (with \" and \\) they
// may hold what would otherwise be read as the limit of `until`. Blank lines and lines starting with
// '#' are skipped. Files are named relative to the working folder.
enum class ScriptVerb { Tap, TryTap, TapAt, Key, Type, Wait, Pace, Until, UntilShown, Expect, ExpectNo, Shot, Dump, Quit };

struct ScriptCommand {
    int line = 0;         // 1-based, in the file
    std::string source;   // the line as written, without surrounding blanks
    ScriptVerb verb = ScriptVerb::Quit;
    std::string arg;      // node path, key name, text, file name, or the pace ("real" or "fast")
    int nth = 0;          // Tap, TryTap: which of several nodes with the path (1 and up); 0: the only one
    Vector2 point;        // TapAt: screen points
    double seconds = 0;   // Wait, Until
};

struct Script {
    static constexpr double kDefaultUntilSeconds = 10;

    std::string name;  // the file, for messages
    std::vector<ScriptCommand> commands;

    // The whole text, or the first line that cannot be read ("name:3: the line\n  why").
    static Result<Script> Parse(std::string_view text, std::string name);
    static Result<Script> Load(const std::string& path);
};

}  // namespace ludo
