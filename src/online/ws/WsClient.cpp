#include "online/ws/WsClient.h"

#include <cmath>
#include <exception>
#include <mutex>

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "online/protocol/Actions.h"
#include "online/protocol/Envelope.h"
#include "online/ws/WsCipher.h"

namespace ludo {

// The one lock of the client: held for a single append or a single removal.
struct WsClient::ActionQueue {
    std::mutex mutex;
    std::deque<Action> actions;

    void Append(Action a) {
        std::lock_guard lock(mutex);
        actions.push_back(std::move(a));
    }
    std::optional<Action> Take() {
        std::lock_guard lock(mutex);
        if (actions.empty()) return std::nullopt;
        Action a = std::move(actions.front());
        actions.pop_front();
        return a;
    }
};


namespace {

double Now() { return TimeSources::Clock().Now(); }

std::string Outcome(const RPCReq& req, const RPCResp& resp) {
    return req.Action + " P:" + Envelope::MaskedText(req.Param) + " -> E:" + resp.Error.value_or("") +
           " R:" + Envelope::MaskedText(resp.Ret);
}

}  // namespace

WsClient::WsClient(std::unique_ptr<WsTransport> t)
    : actionQueue(std::make_shared<ActionQueue>()),
      transport(t ? std::move(t) : MakeBeastTransport()),
      alive(std::make_shared<bool>(true)) {}

WsClient::~WsClient() {
    Close();
    alive.reset();
    socket.reset();
    transport.reset();  // stops and joins the transport thread
}

std::unique_ptr<WsClient> WsClient::Create() { return std::make_unique<WsClient>(); }

bool WsClient::IsConnected() const { return socket && socketOpen; }

void WsClient::SetEnabled(bool on) {
    if (on) {
        enabled = true;
        return;
    }
    reconnectAt.reset();
    connTry = 0;
    Close();
    enabled = false;
}

void WsClient::Connect() {
    if (socket) return;
    reconnectAt.reset();
    std::optional<WsUrl> url = ParseWsUrl(URL);
    if (URL.empty() || !url) {
        Log::Error("[WS] URL错误:" + URL);
        enabled = false;
        return;
    }
    ++connTry;
    enabled = true;
    uint64_t id = ++socketId;
    socketOpen = false;
    std::weak_ptr<ActionQueue> queue = actionQueue;
    socket = transport->Create(*url, [queue, id](WsTransportEventKind kind, std::string text) {
        if (auto q = queue.lock()) q->Append(Action{id, kind, std::move(text)});
    });
    socket->Open();
}

void WsClient::Close() {
    if (!socket) return;
    // Forgetting the connection unsubscribes it: its own closed notification is stale from now on.
    std::shared_ptr<WsConnection> conn = std::move(socket);
    socket.reset();
    conn->Close();
    ClosedHandling(false);
}

void WsClient::Req(std::string action, JObjectPtr param, OnRPCResp cb, bool allowRetry) {
    RPCReqPtr req = RPCReq::Make(++nowReqID, std::move(action), std::move(param));
    req->OnResp = std::move(cb);
    req->AllowRetry = allowRetry;
    reqQueue.push_back(req);
    SendCheck();
}

void WsClient::ReqNow(std::string action, JObjectPtr param, OnRPCResp cb) {
    RPCReqPtr req = RPCReq::Make(++nowReqID, std::move(action), std::move(param));
    req->OnResp = std::move(cb);
    Send(req);
}

void WsClient::Push(std::string action, JObjectPtr param) {
    reqQueue.push_back(RPCReq::Make(++nowReqID, std::move(action), std::move(param)));
    SendCheck();
}

void WsClient::PushNow(std::string action, JObjectPtr param) {
    Send(RPCReq::Make(++nowReqID, std::move(action), std::move(param)));
}

void WsClient::Update() {
    if (!enabled) return;
    while (std::optional<Action> a = actionQueue->Take()) ProcessAction(std::move(*a));

    if (reconnectAt && Now() >= *reconnectAt) {
        reconnectAt.reset();
        Connect();
    }

    if (!IsConnected()) return;
    double now = Now();
    if (lastRecv > 0 && now - lastRecv >= Config.PingTimeout) {
        Log::Error("[WS] 心跳超时，连接断开");
        Close();
        Connect();
        return;
    }
    if (AutoPing && pendingPing == 0 && now - lastPing >= Config.PingInterval) {
        lastPing = now;
        // Wraps after about 24 days of uptime, like any 32-bit millisecond stamp.
        pendingPing = static_cast<int32_t>(static_cast<int64_t>(std::floor(now * 1000)));
        SendText(Envelope::Ping(pendingPing));
    }
    std::vector<RPCReqPtr> expired;
    for (const auto& [id, req] : sendingReq) {
        if (now - req->StartTime >= Config.ReqTimeout) expired.push_back(req);
    }
    for (const RPCReqPtr& req : expired) FailNet(req, ERR_TIMEOUT);
}

void WsClient::ProcessAction(Action action) {
    if (!socket || action.conn != socketId) return;  // from a connection already forgotten
    switch (action.kind) {
        case WsTransportEventKind::Opened: OnOpened(); break;
        case WsTransportEventKind::Message: OnMessage(action.text); break;
        case WsTransportEventKind::BinaryMessage: OnBinaryMessage(action.text.size()); break;
        case WsTransportEventKind::Closed:
            if (!action.text.empty()) Log::Error("[WS] " + action.text);
            socket.reset();
            ClosedHandling(true);
            break;
    }
}

void WsClient::OnOpened() {
    socketOpen = true;
    if (WriteLog) Log::Info("[WS] 已连接到服务器");
    connTry = 0;
    lastRecv = Now();
    lastPing = 0;
    pendingPing = 0;
    OnConnected.Emit();
}

void WsClient::ClosedHandling(bool reconnect) {
    if (WriteLog) Log::Info(lastRecv > 0 ? "[WS] 连接已断开" : "[WS] 连接失败");
    lastPing = 0;
    lastRecv = 0;
    socket.reset();
    socketOpen = false;
    std::vector<RPCReqPtr> inFlight;
    for (const auto& [id, req] : sendingReq) inFlight.push_back(req);
    for (const RPCReqPtr& req : inFlight) FailNet(req, ERR_OFFLINE);
    OnClosed.Emit();
    if (reconnect && enabled && AutoReconnect && !socket) {
        int32_t wait = connTry < Config.ReconTry ? Config.ReconInterval : Config.ReconInterval2;
        reconnectAt = Now() + wait;
    }
}

void WsClient::SendCheck() {
    while (IsConnected() && sendingReq.empty() && !reqQueue.empty()) {
        RPCReqPtr req = reqQueue.front();
        reqQueue.pop_front();
        Send(req);
        if (req->NeedResp()) break;
    }
}

void WsClient::Send(const RPCReqPtr& req) {
    if (req->NeedResp()) {
        req->StartTime = static_cast<float>(Now());
        req->SendTimes += 1;
        sendingReq[req->ID] = req;
    }
    if (IsConnected()) {
        if (WriteLog && !req->NeedResp()) Log::Info("[WS] >> " + req->Action + " P:" + Envelope::MaskedText(req->Param));
        SendText(req->ToJson()->ToString());
        return;
    }
    if (req->NeedResp()) FailNet(req, ERR_OFFLINE);
    Connect();
}

void WsClient::FailNet(const RPCReqPtr& req, std::string_view error) {
    RPCResp resp(req, std::string(error), nullptr);
    resp.IsNetErr = true;
    Complete(req, std::move(resp));
}

void WsClient::Complete(const RPCReqPtr& req, RPCResp resp) {
    // Only what is in flight completes, so no outcome is delivered twice.
    auto it = sendingReq.find(req->ID);
    if (it == sendingReq.end() || it->second != req) return;
    sendingReq.erase(it);
    if (req->NeedResp()) {
        if (WriteLog) {
            std::string line = "[WS] >> " + Outcome(*req, resp);
            if (resp.Error) Log::Error(line);
            else Log::Info(line);
        }
        if (resp.IsNetErr && req->AllowRetry && req->SendTimes < Config.ReqMaxRetry) {
            req->StartTime = 0;
            reqQueue.push_front(req);
        } else {
            try {
                req->OnResp(resp);
            } catch (const std::exception& e) {
                Log::Error(std::string("RPC回调发生异常 ") + e.what());
            } catch (...) {
                Log::Error("RPC回调发生异常");
            }
        }
    }
    SendCheck();
}

void WsClient::SendText(const std::string& json) {
    if (!IsConnected()) return;
    if (!CipherOn()) {
        socket->Send(json);
        return;
    }
    std::string error;
    std::optional<std::string> sealed = WsCipher::Encrypt(json, EncryptKey, EncryptIV, &error);
    if (!sealed) {
        Log::Error("[WS] 加密失败 " + error);
        return;
    }
    socket->Send(std::move(*sealed));
}

std::string WsClient::MaskedForLog(const std::string& text) const {
    // Credentials stay out of the log even in a message that is otherwise malformed.
    JTokenPtr parsed = JToken::OptParse(text, nullptr);
    return parsed && (parsed->IsObject() || parsed->IsArray()) ? Envelope::MaskedText(parsed) : text;
}

void WsClient::OnBinaryMessage(size_t bytes) {
    // The protocol is text only: binary is malformed whatever it holds, and its bytes stay out of the log.
    lastRecv = Now();
    Log::Error("[WS] 收到数据格式异常：<binary, " + std::to_string(bytes) + " bytes>");
    Log::Error("only text messages are accepted");
}

void WsClient::OnMessage(const std::string& received) {
    lastRecv = Now();
    std::string text = received;
    if (CipherOn()) {
        std::string error;
        std::optional<std::string> plain = WsCipher::Decrypt(received, EncryptKey, EncryptIV, &error);
        if (!plain) {
            Log::Error("[WS] 收到数据格式异常：" + received);
            Log::Error(error);
            return;
        }
        text = std::move(*plain);
    }
    std::string error;
    std::optional<Envelope::Message> msg = Envelope::Parse(text, &error);
    if (!msg) {
        Log::Error("[WS] 收到数据格式异常：" + MaskedForLog(text));
        Log::Error(error);
        return;
    }
    try {
        const std::string& kind = msg->Kind;
        if (kind == MsgKind::Ping) {
            SendText(Envelope::Pong(msg->Body[MsgKey::Param]));
        } else if (kind == MsgKind::Pong) {
            pendingPing = 0;
        } else if (kind == MsgKind::Req || kind == MsgKind::Push) {
            OnIncomingReq(msg->Body, kind == MsgKind::Req);
        } else if (kind == MsgKind::Resp) {
            OnAnswer(msg->Body);
        } else if (kind == MsgKind::Kill) {
            OnKill(msg->Body);
        }
    } catch (const JsonException& e) {
        Log::Error("[WS] 收到数据格式异常：" + MaskedForLog(text));
        Log::Error(e.what());
    }
}

void WsClient::OnIncomingReq(const JObjectPtr& obj, bool isReq) {
    RPCReqPtr req = RPCReq::FromJson(obj);  // a JSON error here makes the whole message malformed
    if (isReq) {
        std::weak_ptr<bool> guard = alive;
        uint64_t conn = socketId;
        req->OnResp = [this, guard, conn](const RPCResp& resp) {
            if (guard.expired()) return;  // answered after the client is gone
            if (WriteLog) {
                std::string line = "[WS] << " + Outcome(*resp.Req, resp);
                if (resp.Error) Log::Error(line);
                else Log::Info(line);
            }
            // An answer belongs to the connection the request came on.
            if (conn == socketId) SendText(resp.ToJson()->ToString());
        };
    } else if (WriteLog) {
        Log::Info("[WS] << " + req->Action + " P:" + Envelope::MaskedText(req->Param));
    }
    Router.Dispatch(req);
}

void WsClient::OnAnswer(const JObjectPtr& obj) {
    int32_t id = obj[MsgKey::ID]->AsInt();
    auto it = sendingReq.find(id);
    if (it == sendingReq.end()) {
        Log::Error("收到未知请求ID " + std::to_string(id) + " 的回复");
        return;
    }
    RPCReqPtr req = it->second;
    Complete(req, RPCResp::FromJson(obj, req));
}

void WsClient::OnKill(const JObjectPtr& obj) {
    std::string reason = obj[MsgKey::Reason]->GetString().value_or("");
    if (WriteLog) Log::Info("服务器要求断开连接：" + reason);
    OnServerKill.Emit(reason);
    Close();
}

}  // namespace ludo
