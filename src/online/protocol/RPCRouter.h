#pragma once
#include <map>
#include <string>
#include <string_view>

#include "online/protocol/RPCMessage.h"

namespace ludo {

// Marks one handler method of a class that serves server messages. A handler class lists its
// marked methods, public or not, in a static member function:
//
//     static std::span<const RPCInvokeAttribute<GameBoard>> RPCInvokes() {
//         static const RPCInvokeAttribute<GameBoard> marked[] = {
//             LUDO_RPC_INVOKE(GameBoard, OnStart), LUDO_RPC_INVOKE(GameBoard, OnPlayerJoin)};
//         return marked;
//     }
//
// and RPCRouter::Register(module, obj) registers exactly those, each under its own method name.
template <class T>
struct RPCInvokeAttribute {
    std::string_view Name;
    void (T::*Method)(const RPCReqPtr& req);
};

#define LUDO_RPC_INVOKE(Class, Method) ::ludo::RPCInvokeAttribute<Class>{#Method, &Class::Method}

template <class T>
concept RPCHandlerClass = requires {
    { T::RPCInvokes() };
};

// Maps Module.Method to the handler of messages from the server. Names compare exactly.
class RPCRouter {
public:
    static constexpr std::string_view ErrBadAction = "RPC action should be Module.Method";
    static constexpr std::string_view ErrNotSupported = "RPC请求不支持";

    std::map<std::string, std::map<std::string, OnRPCReq, std::less<>>, std::less<>> rpcMap;

    // Replaces any handler stored under the same name.
    void Register(std::string_view module, std::string_view method, OnRPCReq cb);
    // False, with the error "RPC action should be Module.Method" logged, and nothing registered
    // unless the action splits at its dots into exactly two pieces.
    bool Register(std::string_view action, OnRPCReq cb);
    // Every marked handler method of obj, bound to obj (which must outlive its registration).
    template <RPCHandlerClass T>
    void Register(std::string_view module, T& obj) {
        for (const RPCInvokeAttribute<T>& marked : T::RPCInvokes()) {
            auto method = marked.Method;
            T* target = &obj;
            Register(module, marked.Name, [target, method](const RPCReqPtr& req) { (target->*method)(req); });
        }
    }

    void Remove(std::string_view module);
    void Remove(std::string_view module, std::string_view method);
    void RemoveAll();

    // The handler, or an empty function.
    OnRPCReq Get(std::string_view action) const;

    // Serves one message from the server: a missing handler answers a "Req" with "RPC请求不支持"
    // (a push has no callback, so it is dropped); an exception escaping the handler is logged as
    // "RPC处理发生异常" and goes no further. False when no handler was found.
    bool Dispatch(const RPCReqPtr& req) const;
};

}  // namespace ludo
