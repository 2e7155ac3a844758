/*
 * Converts RPC messages to and from their JSON objects and ties an outcome to the request it
 * answers. A request's callback decides both how it is written and whether it can be completed, so
 * it is set before ToJson or Ret is used. Ret wraps the result in an RPCResp that shares ownership
 * of the request, which lets ToJson of the answer take its ID from there.
 */
#include "online/protocol/RPCMessage.h"

#include "online/protocol/Actions.h"

namespace ludo {

RPCReq::RPCReq(int32_t id, std::string action, JObjectPtr param)
    : ID(id), Action(std::move(action)), Param(std::move(param)) {}

RPCReqPtr RPCReq::Make(int32_t id, std::string action, JObjectPtr param) {
    return std::make_shared<RPCReq>(id, std::move(action), std::move(param));
}

RPCReqPtr RPCReq::FromJson(const JObjectPtr& obj) {
    int32_t id = obj[MsgKey::ID]->AsInt();
    std::string action = obj[MsgKey::Action]->AsString();
    return Make(id, std::move(action), obj[MsgKey::Param]->OptObject());
}

JObjectPtr RPCReq::ToJson() const {
    JObjectPtr obj = JObject::New();
    // A request read by FromJson has no callback yet, so even a received "Req" would be written as
    // "Push" until one is attached.
    obj->Add(MsgKey::Kind, NeedResp() ? MsgKind::Req : MsgKind::Push);
    obj->Add(MsgKey::ID, ID);
    obj->Add(MsgKey::Action, Action);
    if (Param) obj->Add(MsgKey::Param, Param);
    return obj;
}

void RPCReq::Ret(std::optional<std::string> error, JTokenPtr ret) {
    if (!OnResp) return;
    // A request made on the stack still gets an outcome that can refer to it.
    RPCReqPtr self = weak_from_this().lock();
    // lock gives null when no shared_ptr owns this object, where shared_from_this would throw. The
    // copy takes the callback along.
    if (!self) self = std::make_shared<RPCReq>(*this);
    OnResp(RPCResp(self, std::move(error), std::move(ret)));
}

RPCResp::RPCResp(RPCReqPtr req, std::optional<std::string> error, JTokenPtr ret, JObjectPtr extra)
    : Req(std::move(req)), Error(std::move(error)), Ret(std::move(ret)), Extra(std::move(extra)) {}

RPCResp RPCResp::FromJson(const JObjectPtr& obj, RPCReqPtr req) {
    return RPCResp(std::move(req), obj[MsgKey::Error]->GetString(), obj[MsgKey::Param], obj[MsgKey::Extra]->GetObject());
}

JObjectPtr RPCResp::ToJson() const {
    JObjectPtr obj = JObject::New();
    obj->Add(MsgKey::Kind, MsgKind::Resp);
    if (Req) obj->Add(MsgKey::ID, Req->ID);
    // An error holding empty text is still written and still means failure.
    if (Error) obj->Add(MsgKey::Error, *Error);
    if (Ret) obj->Add(MsgKey::Param, Ret);
    if (Extra) obj->Add(MsgKey::Extra, Extra);
    return obj;
}

}  // namespace ludo
