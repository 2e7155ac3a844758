#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/Result.h"
#include "foundation/json/JToken.h"

// Whole protocol messages as text, for the client, the reference server and bot clients. Members
// are written in the protocol's order; readers never depend on it.
namespace ludo::Envelope {

std::string Req(int32_t id, std::string_view action, const JObjectPtr& param = nullptr);
std::string Push(int32_t id, std::string_view action, const JObjectPtr& param = nullptr);
// "E" only when error is present, "P" only when ret is present, "EX" only when extra is present.
std::string Resp(int32_t id, const std::optional<std::string>& error, const JTokenPtr& ret,
                 const JObjectPtr& extra = nullptr);
std::string Ping(int64_t clockMs);
// Echoes the probe's "P" unchanged.
std::string Pong(const JTokenPtr& probe);
std::string Kill(std::string_view reason);

// One received message: its kind ("T") and the whole object.
struct Message {
    std::string Kind;
    JObjectPtr Body;
};

// A failure when the text is not a JSON object with a text "T".
Result<Message> Parse(std::string_view text);

// What log lines show in place of credentials.
inline constexpr std::string_view Mask = "***";

// Compact JSON text of a parameter or result for a log line, the values of every member named
// "token" or "data" (at any depth) replaced by the mask. An empty reference or a JNone gives "".
std::string MaskedText(const JTokenPtr& token);

}  // namespace ludo::Envelope
