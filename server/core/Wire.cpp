/*
 * Builds each envelope as a fresh JSON object, kind first, and returns its text. Replies carry the
 * id the caller passes in, while pushes take theirs from one process-wide counter; pings, pongs
 * and kills have none.
 */
#include "server/core/Wire.h"

#include "online/protocol/Actions.h"

namespace ludo::Wire {
namespace {

// Pushes carry the server's own numbers; nobody answers them, so they only need to differ.
int32_t NextPushId() {
    static int32_t id = 0;
    // Wraps before the addition could overflow: after INT32_MAX comes 1, so 0 is never issued.
    id = id == INT32_MAX ? 1 : id + 1;
    return id;
}

}  // namespace

std::string Push(std::string_view action, const JObjectPtr& param) {
    JObjectPtr o = JObject::New();
    o->Add(MsgKey::Kind, MsgKind::Push);
    o->Add(MsgKey::ID, NextPushId());
    o->Add(MsgKey::Action, action);
    if (param) o->Add(MsgKey::Param, JTokenPtr(param));
    return o->ToString();
}

std::string Ok(int32_t id, const JTokenPtr& result, const JObjectPtr& extra) {
    JObjectPtr o = JObject::New();
    o->Add(MsgKey::Kind, MsgKind::Resp);
    o->Add(MsgKey::ID, id);
    if (result) o->Add(MsgKey::Param, result);
    if (extra) o->Add(MsgKey::Extra, JTokenPtr(extra));
    return o->ToString();
}

std::string Fail(int32_t id, std::string_view error, const JObjectPtr& extra) {
    JObjectPtr o = JObject::New();
    o->Add(MsgKey::Kind, MsgKind::Resp);
    o->Add(MsgKey::ID, id);
    // Success and failure share the kind Resp; this member is what marks a failure.
    o->Add(MsgKey::Error, error);
    if (extra) o->Add(MsgKey::Extra, JTokenPtr(extra));
    return o->ToString();
}

std::string Ping(int64_t ms) {
    JObjectPtr o = JObject::New();
    o->Add(MsgKey::Kind, MsgKind::Ping);
    // The value travels in the same member that Pong uses to return its probe.
    o->Add(MsgKey::Param, ms);
    return o->ToString();
}

std::string Pong(const JTokenPtr& probe) {
    JObjectPtr o = JObject::New();
    o->Add(MsgKey::Kind, MsgKind::Pong);
    // A null or invalid probe is answered with 0, so a pong always has a parameter.
    o->Add(MsgKey::Param, probe && probe->IsValid() ? probe : JToken::Create(int32_t{0}));
    return o->ToString();
}

std::string Kill(std::string_view reason) {
    JObjectPtr o = JObject::New();
    o->Add(MsgKey::Kind, MsgKind::Kill);
    o->Add(MsgKey::Reason, reason);
    return o->ToString();
}

}  // namespace ludo::Wire
