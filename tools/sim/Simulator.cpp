/*
 * Plays a series of games on one headless engine and adds up their results. Run opens the game
 * screen once, restarts it for each later game, and steps the engine until a winner or a fault
 * appears. Listeners on the game's events fill a GameWatch and check pieces and board as they
 * land. Faults, wins and counts then go into the Summary, which SummaryLine prints. With the scene
 * hash on, the picture and node tree also go into one running hash after each step.
 */
#include "tools/sim/Simulator.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/headless/HeadlessDriver.h"
#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "game/GameInfo.h"
#include "game/GameServices.h"
#include "game/Ludo.h"
#include "game/LudoPlayer.h"
#include "game/Piece.h"
#include "game/ScreenBuilder.h"
#include "game/rules/AutoPlay.h"
#include "game/rules/Track.h"
#include "tools/sim/ToolTexts.h"

namespace ludo::sim {

namespace {

// Sounds are counted, not played: the headless backend would keep every one of them.
class SimServices : public GameServices {
public:
    bool PlaySfx(std::string_view) override { return true; }
    // Reads the language tables that Run's ToolTexts object has loaded, so it needs that object
    // alive.
    std::string Localize(std::string_view key, std::string_view arg0) override { return ToolTexts::Localize(key, arg0); }
};

// The tallies and verdict of one game. The event listeners hold a reference to a single GameWatch,
// so Run resets it by assignment and never swaps it for another object. A winner of -1 means the
// game is still open.
struct GameWatch {
    int rolls = 0, moves = 0, captures = 0;
    int winner = -1;
    std::string fault;
    std::vector<const Piece*> captured;  // since the last landing
    void Fail(std::string what) {
        // Only the first fault is kept. A non-empty text also ends the frame loop, while later
        // events of the same frame may still call this without changing the report.
        if (fault.empty()) fault = std::move(what);
    }
};

// Out of the checks' way: they run for every landing and almost never fail.
[[gnu::cold, gnu::noinline]] std::string PieceFault(const Piece& piece, const char* what) {
    // A piece without a player is reported as player -1, because the missing player is itself one
    // of the faults described here.
    return "player " + std::to_string(piece.MyPlayer ? piece.MyPlayer->MyIndex : -1) + " piece " + std::to_string(piece.Index) + ": " + what;
}

// What one piece must satisfy: the cell of its step on its own track, and an occupancy slot that
// agrees. A piece changes only when it moves or is captured, so this runs for those pieces at once.
std::string CheckPiece(const Ludo& ludo, const Piece& piece) {
    if (!piece.MyPlayer) return PieceFault(piece, "without a player");
    // The step must be known to lie in 0 to FinishStep before it is used to work out a cell below.
    if (piece.Step < 0 || piece.Step > Rules::FinishStep) return PieceFault(piece, "step off the track");
    const int players = static_cast<int>(ludo.Players.size());
    if (piece.Step > 0 && piece.Pos != Rules::PieceSquare(piece.Step, piece.MyPlayer->MyPosIndex, players))
        return PieceFault(piece, "cell off its track");
    // A negative index turns into a huge size_t, so the one upper bound check below refuses it as
    // well. A piece on step 0 must have 0 in its slot, whatever its Pos says; on a later step the
    // slot must equal Pos.
    const size_t slot = static_cast<size_t>(piece.BoardIndex());
    const int expected = piece.Step > 0 ? piece.Pos : 0;
    if (slot >= ludo.BoardPos.size() || ludo.BoardPos[slot] != expected) return PieceFault(piece, "occupancy slot disagrees with the piece");
    return {};
}

// The whole table: the rules' invariants (turns, seats, the winner) and every piece.
std::string CheckBoard(const Ludo& ludo) {
    // The rules judge a snapshot first. The pieces are compared with the live board only when that
    // passes, and the first complaint is returned; an empty string means no fault was found.
    std::string rules = Rules::CheckInvariants(ludo.Snapshot());
    if (!rules.empty()) return rules;
    for (const auto& p : ludo.Players)
        for (const Piece* piece : p->MyPieces())
            if (std::string f = CheckPiece(ludo, *piece); !f.empty()) return f;
    return {};
}

// Landings between two checks of the whole table; turns and seats change only with landings.
constexpr int kBoardCheckEvery = 8;

// FNV-1a over the bits of everything a frame shows and every node's own state.
class SceneHasher {
public:
    void Frame(const DrawList* list, const Node& root) {
        if (list) {
            // The count goes in ahead of the commands, so the end of the draw list cannot be
            // confused with the start of the node tree. The fields follow one at a time, which
            // keeps padding bytes of the struct out of the hash.
            Add(list->commands.size());
            for (const DrawCommand& c : list->commands) {
                Add(static_cast<int>(c.kind));
                Add(c.center.x), Add(c.center.y), Add(c.size.x), Add(c.size.y), Add(c.rotation);
                Add(c.flipX), Add(c.flipY), Add(c.grey), Add(c.clip);
                Add(c.color.r), Add(c.color.g), Add(c.color.b), Add(c.color.a);
                Add(c.clipRect.x), Add(c.clipRect.y), Add(c.clipRect.width), Add(c.clipRect.height);
                // Only the part after the last slash counts: "a/b.png" gives "b.png". A path
                // without a slash stays whole, since npos + 1 is 0, and a command without an atlas
                // adds an empty name.
                Add(FileName(c.atlas ? std::string_view(c.atlas->ImagePath()) : std::string_view()));
                Add(c.spriteRect.x), Add(c.spriteRect.y), Add(c.spriteRect.width), Add(c.spriteRect.height);
                Add(FileName(c.pictureFile)), Add(static_cast<int>(c.fill)), Add(c.fillAmount), Add(c.fillClockwise);
                Add(c.text), Add(c.fontSize), Add(static_cast<int>(c.align)), Add(c.wrap), Add(c.lineSpacing);
            }
        }
        Walk(root);
    }
    uint64_t Value() const { return h_; }

private:
    // Visits a node before its children, in child order, so swapping two different siblings
    // changes the hash. Inactive nodes are included too, with their flags.
    void Walk(const Node& n) {
        Add(std::string_view(n.Name()));
        Add(n.ActiveSelf()), Add(n.ActiveInHierarchy());
        Vector3 p = n.LocalPosition(), s = n.LocalScale();
        Add(p.x), Add(p.y), Add(p.z), Add(s.x), Add(s.y), Add(s.z), Add(n.LocalRotation());
        Vector2 a = n.AnchoredPosition(), d = n.SizeDelta();
        Add(a.x), Add(a.y), Add(d.x), Add(d.y);
        // The child count marks where a subtree ends; without it, a child and a following sibling
        // with equal fields would hash alike.
        Add(n.ChildCount());
        for (size_t i = 0; i < n.ChildCount(); ++i) Walk(*n.Child(i));
    }
    void Bytes(const void* data, size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        // The exclusive or comes before the multiplication, as FNV-1a requires, and the product
        // wraps at 64 bits. Each byte works on the result of the earlier ones, so order matters.
        for (size_t i = 0; i < size; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    // Builds keep their assets in different folders.
    static std::string_view FileName(std::string_view path) { return path.substr(path.find_last_of('/') + 1); }
    // Takes the value's own bytes, so 0.0 and -0.0 give different hashes although they compare
    // equal.
    template <class T> void Add(T v) { Bytes(&v, sizeof v); }
    void Add(std::string_view s) {
        // The length keeps neighbouring texts apart: "ab" then "c" would otherwise hash the same
        // as "a" then "bc".
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

// Swaps in process-wide state (the game services, the log sink, Ludo::Info) and puts it back or
// clears it at the end, so two runs must not overlap.
Summary Run(const Options& opts) {
    Summary sum;
    sum.wins.assign(static_cast<size_t>(opts.players), 0);
    SimServices services;
    GameServices::Set(&services);
    std::string lastError;
    Log::Sink previous = Log::SetSink(
        [&lastError](Log::Level, std::string_view line) {
            // Keeps the first error line of a game; the frame loop turns it into a fault.
            if (lastError.empty()) lastError = line;
        },
        Log::Level::Error);

    // The real clock, kept before the driver puts its manual one in place, times the run itself.
    MonotonicClock& wall = TimeSources::Clock();
    const double start = wall.Now();
    HeadlessDriver driver(1080, 1920, opts.seed);
    // Declared after the driver so that it is destroyed first: its destructor still calls the
    // engine.
    ToolTexts texts(driver.GetEngine());
    if (opts.sceneHash) driver.Backend().SetNeedsDrawList(true);
    SceneHasher hasher;
    GameWatch watch;
    Ludo* ludo = nullptr;

    for (int g = 0; g < opts.games; ++g) {
        const uint64_t seed = opts.seed + static_cast<uint64_t>(g);
        driver.Random().Seed(seed);
        // Reset before the restart, so that events raised while restarting count for the new game.
        watch = GameWatch{};
        lastError.clear();
        if (!ludo) {
            auto info = GameInfo::LoadAI(opts.players, 0);
            for (auto& p : info->Players) p->IsRobot = true;  // the local seat plays by itself too
            Ludo::Info = info;
            // Listeners must be in place before the first roll, which the opening makes.
            Result<Ludo*> opened = ScreenBuilder::OpenGameScreen(driver.GetEngine());
            if (!opened) {
                // Opening is tried only for the first game, so a failure ends the run with games=0
                // and faults=1.
                sum.faults += 1;
                sum.faultLines.push_back("seed " + std::to_string(seed) + ": the game screen did not open: " + opened.Error());
                break;
            }
            ludo = *opened;
        } else {
            ludo->RestartGame();
        }
        if (g == 0) {
            // The opening already made the first roll: watch from here on, count that roll too.
            watch.rolls = 1;
            // Added once only. The same Ludo object serves every game, and adding the listeners
            // again would count each event twice. With maxRolls 4000, roll 4001 is the one that
            // fails.
            ludo->EvtDice.Add([&watch, &opts](int, int) {
                if (++watch.rolls > opts.maxRolls) watch.Fail("no winner after " + std::to_string(opts.maxRolls) + " rolls");
            });
            ludo->EvtPieceMoved.Add([&watch, &ludo](const Piece& piece) {
                ++watch.moves;
                std::string f = CheckPiece(*ludo, piece);
                // Captured pieces wait for the next landing and are checked there along with the
                // piece that moved.
                for (const Piece* victim : watch.captured)
                    if (f.empty()) f = CheckPiece(*ludo, *victim);
                watch.captured.clear();
                if (f.empty() && (watch.moves % kBoardCheckEvery == 0 || watch.winner >= 0)) f = CheckBoard(*ludo);
                if (!f.empty()) watch.Fail(f);
            });
            ludo->EvtCaptured.Add([&watch](const Piece& mover, const Piece& victim) {
                ++watch.captures;
                watch.captured.push_back(&victim);
                if (Rules::IsSafeStep(mover.Step)) watch.Fail("capture on safe step " + std::to_string(mover.Step));
                if (mover.MyPlayer == victim.MyPlayer) watch.Fail("a piece captured its own player's piece");
            });
            ludo->EvtGameOver.Add([&watch, &ludo](int winner) {
                watch.winner = winner;
                // Checked first because the winner is used as an index into Players below.
                if (!ludo->IsValidPlayer(winner)) {
                    watch.Fail("winner " + std::to_string(winner) + " is not a player");
                    return;
                }
                for (const Piece* p : ludo->Players[static_cast<size_t>(winner)]->MyPieces())
                    if (p->Step != Rules::FinishStep) watch.Fail("winner " + std::to_string(winner) + " without four pieces on step 57");
            });
        }
        // A game that stops rolling without a winner has hung.
        int lastRolls = -1;
        int idleFrames = 0;
        while (watch.winner < 0 && watch.fault.empty()) {
            driver.StepSeconds(opts.frameSeconds);
            if (opts.sceneHash) hasher.Frame(driver.Backend().LastFrame(), driver.GetEngine().Root());
            if (!lastError.empty()) watch.Fail("error: " + lastError);
            if (watch.rolls == lastRolls) {
                // The first frame only records the roll count. At 30 seconds a frame, four frames
                // without a roll make 120, which still passes; the fifth makes 150 and fails.
                if (++idleFrames * opts.frameSeconds > 120) watch.Fail("the game stopped without a winner");
            } else {
                idleFrames = 0;
                lastRolls = watch.rolls;
            }
        }
        sum.games += 1;
        sum.rolls += watch.rolls;
        sum.moves += watch.moves;
        sum.captures += watch.captures;
        if (!watch.fault.empty()) {
            // A fault outranks a win: a game that has both adds nothing to wins.
            sum.faults += 1;
            sum.faultLines.push_back("seed " + std::to_string(seed) + ": " + watch.fault);
            // Start the next game from a clean table.
        } else if (watch.winner >= 0) {
            // Offline seats follow the player order, so player index is seat order.
            if (static_cast<size_t>(watch.winner) < sum.wins.size()) sum.wins[static_cast<size_t>(watch.winner)] += 1;
        }
    }
    // Read before the teardown, so the time covers set-up and play only.
    sum.seconds = wall.Now() - start;
    sum.sceneHash = hasher.Value();
    if (ludo) ludo->GetNode()->Destroy();
    driver.Step();
    Ludo::Info = nullptr;
    GameServices::Set(nullptr);
    // The sink refers to lastError, a local, so it must be gone before returning.
    Log::SetSink(previous);
    return sum;
}

std::string SummaryLine(const Summary& s) {
    auto per = [&](int64_t v) {
        char buf[32];
        // The cast keeps the fraction: 250 rolls in 100 games give 2.5, not 2. With no games the
        // result is 0.0.
        std::snprintf(buf, sizeof buf, "%.1f", s.games > 0 ? static_cast<double>(v) / s.games : 0.0);
        return std::string(buf);
    };
    char secs[32], rate[32];
    std::snprintf(secs, sizeof secs, "%.3f", s.seconds);
    std::snprintf(rate, sizeof rate, "%.1f", s.seconds > 0 ? s.games / s.seconds : 0.0);
    std::ostringstream out;
    out << "games=" << s.games << " seconds=" << secs << " games_per_s=" << rate << " rolls_per_game=" << per(s.rolls)
        << " moves_per_game=" << per(s.moves) << " captures_per_game=" << per(s.captures) << " wins=";
    for (size_t i = 0; i < s.wins.size(); ++i) out << (i ? "," : "") << s.wins[i];
    out << " faults=" << s.faults;
    return out.str();
}

// Options not named keep the value passed in, and a repeated option takes its last value.
Result<Options> ParseArgs(int argc, char** argv, Options opts) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--scene-hash") {
            opts.sceneHash = true;
            continue;
        }
        if (i + 1 >= argc) {
            return Fail("missing value after " + std::string(a));
        }
        std::string v = argv[++i];
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an old value would look like a
        // failure.
        errno = 0;
        if (a == "--frame") {
            double f = std::strtod(v.c_str(), &end);
            // Written as !(f > 0) so that NaN is refused too. Empty text parses as 0 and fails
            // here as well.
            if (*end || !(f > 0) || f > 1e6) {
                return Fail("--frame needs a positive number of seconds");
            }
            opts.frameSeconds = f;
            continue;
        }
        long long n = std::strtoll(v.c_str(), &end, 10);
        if (v.empty() || *end || errno) {
            return Fail(std::string(a) + " needs a whole number, not \"" + v + "\"");
        }
        if (a == "--players") {
            if (n < 2 || n > 4) {
                return Fail("--players must be 2, 3 or 4");
            }
            opts.players = static_cast<int>(n);
        } else if (a == "--games") {
            // The upper limit keeps the cast to int in range.
            if (n < 1 || n > 100000000) {
                return Fail("--games must be at least 1");
            }
            opts.games = static_cast<int>(n);
        } else if (a == "--seed") {
            // A negative seed wraps: -1 becomes 18446744073709551615.
            opts.seed = static_cast<uint64_t>(n);
        } else if (a == "--max-rolls") {
            if (n < 1 || n > 100000000) {
                return Fail("--max-rolls must be at least 1");
            }
            opts.maxRolls = static_cast<int>(n);
        } else {
            return Fail("unknown option " + std::string(a));
        }
    }
    return opts;
}

}  // namespace ludo::sim
