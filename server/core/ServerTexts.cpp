/*
 * Reads the player-visible texts and robot settings from JSON and hands them out. Load fetches the
 * file and leaves the parsing and checking to LoadText, so the later lookups can rely on non-empty
 * lists and names. LoadText fills the members as it goes, so after a failure the object may hold a
 * mix of old and new values and should not be used until a load succeeds.
 */
#include "server/core/ServerTexts.h"

#include <array>
#include <fstream>
#include <sstream>

#include "foundation/json/Json.h"
#include "foundation/time/TimeSource.h"

namespace ludo {
namespace {

// Only the keys listed here are copied from the file. A new key in Err must be added too, or
// players will see the bare key even if the file has a text for it.
constexpr std::array kErrorKeys = {
    Err::NotLoggedIn, Err::UnknownAction, Err::BadRequest, Err::LoginFailed, Err::TokenInvalid,
    Err::ServerBusy,  Err::BadStake,      Err::CoinPoor,   Err::AlreadyPlaying, Err::NotAtTable,
    Err::NoSuchRoom,  Err::RoomFull,      Err::RoomStarted, Err::NotHost,     Err::NeedPlayers,
    Err::NotYourTurn, Err::BadDice,       Err::BadPiece,   Err::RobotPlaying, Err::CheatLimit,
    Err::DiamondPoor, Err::ChatTooLong,   Err::ChatTooFast, Err::ChatBad,     Err::NoGame,
    Err::NoSuchPlayer, Err::BadName,      Err::NoRematch,  Err::TooManyAccounts, Err::TooManyTries,
    Err::GrantsOff,   Err::BadGrant,      Err::GrantExpired};

// Replaces the first "{0}" only: "Guest{0}" with 42 becomes "Guest42". A pattern without it comes
// back unchanged.
std::string Fill(const std::string& pattern, int64_t id) {
    std::string out = pattern;
    auto at = out.find("{0}");
    if (at != std::string::npos) out.replace(at, 3, std::to_string(id));
    return out;
}

}  // namespace

Result<> ServerTexts::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    if (auto loaded = LoadText(ss.str()); !loaded) return Fail(path + ": " + loaded.Error());
    return {};
}

Result<> ServerTexts::LoadText(std::string_view json) {
    try {
        JObjectPtr root = JToken::Parse(json)->AsObject();
        JObjectPtr errors = root->Get("errors")->AsObject();
        // Needed when loading again: emplace doesn't overwrite an existing key, so old texts would
        // stay.
        errors_.clear();
        for (auto key : kErrorKeys) {
            auto text = errors->Get(key)->GetString();
            if (!text || text->empty()) return Fail("missing error text " + std::string(key));
            errors_.emplace(std::string(key), *text);
        }
        killElsewhere_ = root->Get("kill")->AsObject()->Get("Elsewhere")->AsString();
        guestName_ = root->Get("guestName")->AsString();
        accountName_ = root->Get("accountName")->AsString();
        emojiCount_ = root->Get("emojiCount")->AsInt();
        JObjectPtr profile = root->Get("profile")->AsObject();
        avatarCount_ = profile->Get("avatars")->AsInt();
        countryCount_ = profile->Get("countries")->AsInt();
        nameMaxChars_ = profile->Get("nameMaxChars")->AsInt();
        JObjectPtr robots = root->Get("robots")->AsObject();
        robotNames_.clear();
        for (const auto& n : *robots->Get("names")->AsArray()) robotNames_.push_back(n->AsString());
        robotAvatars_.clear();
        for (const auto& a : *robots->Get("avatars")->AsArray()) robotAvatars_.push_back(a->AsLong());
        robotCountries_ = robots->Get("countries")->AsLong();
        robotMaxExp_ = robots->Get("maxExp")->AsLong();
        // NewRobot indexes both robot lists without a check, so empty ones have to be refused
        // here.
        if (robotNames_.empty() || robotAvatars_.empty() || robotCountries_ < 1 || emojiCount_ < 0 ||
            avatarCount_ < 1 || countryCount_ < 1 || nameMaxChars_ < 1 ||
            killElsewhere_.empty() || guestName_.empty() || accountName_.empty()) {
            return Fail("incomplete robot or name settings");
        }
    } catch (const JsonException& e) {
        return Fail(e.what());
    }
    return {};
}

const std::string& ServerTexts::Error(std::string_view key) const {
    auto it = errors_.find(key);
    if (it != errors_.end()) return it->second;
    // The returned reference points at one string per thread, which the next unknown key on that
    // thread overwrites; copy it to keep it.
    static thread_local std::string fallback;
    fallback = std::string(key);
    return fallback;
}

std::string ServerTexts::GuestName(int64_t id) const { return Fill(guestName_, id); }
std::string ServerTexts::AccountName(int64_t id) const { return Fill(accountName_, id); }

// Needs a successful load first, because the lists start out empty. Range's upper limit is used as
// exclusive: the list size for an index, and the highest exp plus 1 so that the highest itself can
// come up.
RobotProfile ServerTexts::NewRobot(RandomSource& random) const {
    RobotProfile p;
    p.name = robotNames_[size_t(random.Range(0, int(robotNames_.size())))];
    p.avatar = robotAvatars_[size_t(random.Range(0, int(robotAvatars_.size())))];
    p.country = random.Range(0, int(robotCountries_));
    p.exp = random.Range(0, int(robotMaxExp_) + 1);
    return p;
}

}  // namespace ludo
