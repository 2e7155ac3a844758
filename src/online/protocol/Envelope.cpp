/*
 * Builds the text of each kind of protocol message, reads received text back into a kind and a
 * JSON object, and renders JSON for log lines with secrets masked. The builders fill a fresh
 * object and return its text; Req and Push share Compose, whereas the other kinds carry no action
 * and build their own. Parse turns JSON errors into a failed Result, so its callers need no try
 * block for them.
 */
#include "online/protocol/Envelope.h"

#include <cstdint>

#include "foundation/json/JsonWriter.h"
#include "online/protocol/Actions.h"

namespace ludo::Envelope {
namespace {

std::string Compose(std::string_view kind, int32_t id, std::string_view action, const JObjectPtr& param) {
    JObjectPtr obj = JObject::New();
    obj->Add(MsgKey::Kind, kind);
    obj->Add(MsgKey::ID, id);
    obj->Add(MsgKey::Action, action);
    if (param) obj->Add(MsgKey::Param, param);
    return obj->ToString();
}

// Matches the exact member name, case included; a new member that holds a credential must be added
// here to stay out of the logs.
bool IsSecret(std::string_view key) { return key == "token" || key == "data"; }

void WriteMasked(JsonWriter& writer, const JToken& token) {
    if (token.IsObject()) {
        const auto& obj = static_cast<const JObject&>(token);
        writer.WriteObjectStart();
        for (const JObject::Member& m : obj.Members()) {
            writer.WritePropertyName(m.key);
            // The whole value is replaced without descending into it, even an object or array:
            // {"id":5,"token":{"k":1}} gives {"id":5,"token":"***"}.
            if (IsSecret(m.key)) writer.Write(Mask);
            else WriteMasked(writer, *m.value);
        }
        writer.WriteObjectEnd();
    } else if (token.IsArray()) {
        writer.WriteArrayStart();
        for (const JTokenPtr& e : static_cast<const JArray&>(token)) WriteMasked(writer, *e);
        writer.WriteArrayEnd();
    } else {
        token.Write(writer);
    }
}

}  // namespace

std::string Req(int32_t id, std::string_view action, const JObjectPtr& param) {
    return Compose(MsgKind::Req, id, action, param);
}

std::string Push(int32_t id, std::string_view action, const JObjectPtr& param) {
    return Compose(MsgKind::Push, id, action, param);
}

std::string Resp(int32_t id, const std::optional<std::string>& error, const JTokenPtr& ret, const JObjectPtr& extra) {
    JObjectPtr obj = JObject::New();
    obj->Add(MsgKey::Kind, MsgKind::Resp);
    obj->Add(MsgKey::ID, id);
    if (error) obj->Add(MsgKey::Error, *error);
    if (ret) obj->Add(MsgKey::Param, ret);
    if (extra) obj->Add(MsgKey::Extra, extra);
    return obj->ToString();
}

std::string Ping(int64_t clockMs) {
    JObjectPtr obj = JObject::New();
    obj->Add(MsgKey::Kind, MsgKind::Ping);
    // Values that fit go out as 32-bit integers, wider ones as 64-bit: 2147483647 is still
    // narrowed, 2147483648 is not.
    if (clockMs >= INT32_MIN && clockMs <= INT32_MAX) obj->Add(MsgKey::Param, static_cast<int32_t>(clockMs));
    else obj->Add(MsgKey::Param, clockMs);
    return obj->ToString();
}

std::string Pong(const JTokenPtr& probe) {
    JObjectPtr obj = JObject::New();
    obj->Add(MsgKey::Kind, MsgKind::Pong);
    obj->Add(MsgKey::Param, probe);
    return obj->ToString();
}

std::string Kill(std::string_view reason) {
    JObjectPtr obj = JObject::New();
    obj->Add(MsgKey::Kind, MsgKind::Kill);
    obj->Add(MsgKey::Reason, reason);
    return obj->ToString();
}

Result<Envelope::Message> Parse(std::string_view text) {
    try {
        JObjectPtr body = JObject::Parse(text);
        if (!body) return Fail("not a JSON object");
        // Taken out before body is moved below; a missing or mistyped "T" throws here and ends as
        // a failure.
        std::string kind = body[MsgKey::Kind]->AsString();
        return Envelope::Message{std::move(kind), std::move(body)};
    } catch (const JsonException& e) {
        return Fail(e.what());
    }
}

std::string MaskedText(const JTokenPtr& token) {
    if (!token || token->IsNone()) return {};
    JsonWriter writer;
    // A bare scalar is a whole log value here, which the validating writer would refuse.
    writer.Validate = false;
    try {
        WriteMasked(writer, *token);
    } catch (const JsonException& e) {
        // The partial text is dropped and the log line shows the error in angle brackets.
        return std::string("<") + e.what() + ">";
    }
    return writer.TakeText();
}

}  // namespace ludo::Envelope
