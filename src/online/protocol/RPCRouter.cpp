/*
 * Finds the handler for an action by splitting "Module.Method" and looking up the two names in a
 * nested map, module first. Registration and lookup share the same split, so an action that cannot
 * be registered cannot be found either. Dispatch builds on Get and answers through the request's
 * own callback when nothing is found.
 */
#include "online/protocol/RPCRouter.h"

#include <exception>
#include <vector>

#include "foundation/log/Log.h"

namespace ludo {
namespace {

// Splits at every dot, keeping empty pieces.
std::vector<std::string_view> SplitAction(std::string_view action) {
    // The pieces are views into action and must not outlive it. "A.B" gives two pieces, "A" one
    // and "A.B.C" three; "A." gives "A" and an empty piece, which still counts as two.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t dot = action.find('.', start);
        if (dot == std::string_view::npos) {
            pieces.push_back(action.substr(start));
            return pieces;
        }
        pieces.push_back(action.substr(start, dot - start));
        start = dot + 1;
    }
}

}  // namespace

void RPCRouter::Register(std::string_view module, std::string_view method, OnRPCReq cb) {
    auto it = rpcMap.find(module);
    if (it == rpcMap.end()) it = rpcMap.emplace(std::string(module), std::map<std::string, OnRPCReq, std::less<>>{}).first;
    // Here emplace would keep an older handler; insert_or_assign puts the new one in its place.
    it->second.insert_or_assign(std::string(method), std::move(cb));
}

bool RPCRouter::Register(std::string_view action, OnRPCReq cb) {
    auto pieces = SplitAction(action);
    if (pieces.size() != 2) {
        Log::Error(std::string(ErrBadAction) + ": " + std::string(action));
        return false;
    }
    Register(pieces[0], pieces[1], std::move(cb));
    return true;
}

void RPCRouter::Remove(std::string_view module) {
    auto it = rpcMap.find(module);
    if (it != rpcMap.end()) rpcMap.erase(it);
}

void RPCRouter::Remove(std::string_view module, std::string_view method) {
    auto it = rpcMap.find(module);
    if (it == rpcMap.end()) return;
    auto m = it->second.find(method);
    // The module's inner map stays, even when this was its last method.
    if (m != it->second.end()) it->second.erase(m);
}

void RPCRouter::RemoveAll() { rpcMap.clear(); }

OnRPCReq RPCRouter::Get(std::string_view action) const {
    auto pieces = SplitAction(action);
    if (pieces.size() != 2) return {};
    auto it = rpcMap.find(pieces[0]);
    if (it == rpcMap.end()) return {};
    auto m = it->second.find(pieces[1]);
    if (m == it->second.end()) return {};
    return m->second;
}

bool RPCRouter::Dispatch(const RPCReqPtr& req) const {
    // A copy: the handler may re-register itself while it runs.
    OnRPCReq handler = Get(req->Action);
    if (!handler) {
        req->Ret(std::string(ErrNotSupported), nullptr);
        return false;
    }
    try {
        handler(req);
    } catch (const std::exception& e) {
        Log::Error(std::string("RPC处理发生异常") + " " + e.what());
    } catch (...) {
        Log::Error("RPC处理发生异常");
    }
    // True means a handler was found, also when it threw.
    return true;
}

}  // namespace ludo
