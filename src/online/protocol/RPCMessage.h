#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/json/JToken.h"

namespace ludo {

class RPCReq;
struct RPCResp;

// Requests are shared: the queue, the in-flight map, a handler that answers later and the outcome
// handed to the callback all hold the same request.
using RPCReqPtr = std::shared_ptr<RPCReq>;

// A handler for a request or push that arrived from the server.
using OnRPCReq = std::function<void(const RPCReqPtr& req)>;
// The completion callback of a request.
using OnRPCResp = std::function<void(const RPCResp& resp)>;

// One request or push ("Req" when an answer is expected, else "Push").
class RPCReq : public IToJson, public std::enable_shared_from_this<RPCReq> {
public:
    int32_t ID = 0;
    std::string Action;
    JObjectPtr Param;
    OnRPCResp OnResp;
    bool AllowRetry = false;
    float StartTime = 0;
    int32_t SendTimes = 0;

    RPCReq() = default;
    RPCReq(int32_t id, std::string action, JObjectPtr param);
    static RPCReqPtr Make(int32_t id, std::string action, JObjectPtr param = nullptr);

    // From a received "Req" or "Push": throws the JSON layer's type error when "ID" or "A" is
    // missing or mistyped; "P" that is absent or not an object gives an empty object.
    static RPCReqPtr FromJson(const JObjectPtr& obj);

    bool NeedResp() const { return static_cast<bool>(OnResp); }

    // {"T":"Req"|"Push","ID":n,"A":…[,"P":{…}]}
    JObjectPtr ToJson() const override;

    // Completes the request through its callback; nothing when it has none.
    void Ret(std::optional<std::string> error, JTokenPtr ret);
    void RetSuccess(JTokenPtr ret) { Ret(std::nullopt, std::move(ret)); }
    void RetError(std::string error, JTokenPtr ret = nullptr) { Ret(std::move(error), std::move(ret)); }
};

// The outcome of one request.
struct RPCResp : public IToJson {
    RPCReqPtr Req;
    std::optional<std::string> Error;  // none means success
    JTokenPtr Ret;                     // any JSON value, a JNone included; empty when none
    JObjectPtr Extra;
    bool IsNetErr = false;  // produced locally: connection lost or request timed out

    RPCResp() = default;
    RPCResp(RPCReqPtr req, std::optional<std::string> error, JTokenPtr ret, JObjectPtr extra = nullptr);

    // From a received "Resp" and the request it answers. "E" that is not a text reads as none, so
    // such an answer is a success; "P" is kept whatever it is (a JNone when absent).
    static RPCResp FromJson(const JObjectPtr& obj, RPCReqPtr req);

    bool Success() const { return !Error.has_value(); }

    // {"T":"Resp"[,"ID":n][,"E":…][,"P":…][,"EX":{…}]}
    JObjectPtr ToJson() const override;
};

}  // namespace ludo
