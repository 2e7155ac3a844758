#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/json/Json.h"
#include "online/fair/FairDiceVerifier.h"

// Input: one JSON text. As a record it must parse or be refused, and check or fail, without a crash;
// as a push of each kind it must leave the verifier in a consistent state.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ludo;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JTokenPtr json;
    try {
        json = JToken::Parse(text);
    } catch (const std::exception&) {
        return 0;
    }
    auto record = FairDice::RecordFromJson(json);
    if (record) {
        FairDice::Check check = FairDice::Verify(*record);
        if (!check.ok && check.why.empty()) __builtin_trap();
    }
    JObjectPtr o = json ? json->GetObject() : nullptr;
    FairDiceVerifier v;
    v.Begin("10000001", 1, "0123456789abcdef");
    v.OnStart(o);
    v.OnRoll(o, 0);
    v.OnRoll(o, 1);
    auto check = v.OnReveal(o);
    if (check && check->ok != (v.GetState() == FairDiceVerifier::State::Verified)) __builtin_trap();
    return 0;
}
