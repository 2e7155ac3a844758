/*
 * Carries requests, pushes, answers and heartbeats over one WebSocket, driven from the frame loop.
 * The transport thread only appends events to a locked queue; Update takes them out, lets
 * ProcessAction drop those of forgotten connections, then handles reconnection, heartbeat and
 * request time-outs in that order. Outgoing calls wait in reqQueue_ or go straight to Send, and
 * those needing an answer stay in sendingReq_ until Complete removes them. Answers, time-outs and
 * lost connections all end in Complete, which retries or calls back and then lets the queue move
 * on.
 */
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
    // Hands out one event at a time, so the caller handles it with the lock released and the
    // transport thread can keep appending meanwhile.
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
    : actionQueue_(std::make_shared<ActionQueue>()),
      transport_(t ? std::move(t) : MakeBeastTransport()),
      alive_(std::make_shared<bool>(true)) {}

WsClient::~WsClient() {
    // Fails the requests in flight and emits OnClosed while the members those callbacks may use
    // still exist.
    Close();
    alive_.reset();
    socket_.reset();
    transport_.reset();  // stops and joins the transport thread
}

std::unique_ptr<WsClient> WsClient::Create() { return std::make_unique<WsClient>(); }

// A socket exists from Connect on, but counts as connected only once Update has handled its Opened
// event.
bool WsClient::IsConnected() const { return socket_ && socketOpen_; }

void WsClient::SetEnabled(bool on) {
    if (on) {
        enabled_ = true;
        return;
    }
    // Close schedules no reconnection itself, so clearing the one already due is enough to stay
    // offline. A later Connect, which Send also makes when offline, enables the client again.
    reconnectAt_.reset();
    connTry_ = 0;
    Close();
    enabled_ = false;
}

void WsClient::Connect() {
    // Also true while an attempt is still opening, so repeated calls never start a second
    // connection.
    if (socket_) return;
    reconnectAt_.reset();
    std::optional<WsUrl> url = ParseWsUrl(URL);
    if (URL.empty() || !url) {
        Log::Error("[WS] URL错误:" + URL);
        // A bad URL would fail the same way each time, so Update stops working until SetEnabled or
        // a later Connect turns the client on.
        enabled_ = false;
        return;
    }
    ++connTry_;
    enabled_ = true;
    uint64_t id = ++socketId_;
    socketOpen_ = false;
    // Held weakly, so an event that arrives after the client is gone is dropped instead of
    // touching freed memory.
    std::weak_ptr<ActionQueue> queue = actionQueue_;
    socket_ = transport_->Create(*url, [queue, id](WsTransportEventKind kind, std::string text) {
        if (auto q = queue.lock()) q->Append(Action{id, kind, std::move(text)});
    });
    socket_->Open();
}

void WsClient::Close() {
    if (!socket_) return;
    // Forgetting the connection unsubscribes it: its own closed notification is stale from now on.
    std::shared_ptr<WsConnection> conn = std::move(socket_);
    // The member is emptied before the callbacks in ClosedHandling run, so they see the client
    // offline and may connect anew.
    socket_.reset();
    conn->Close();
    ClosedHandling(false);
}

void WsClient::Req(std::string action, JObjectPtr param, OnRPCResp cb, bool allowRetry) {
    RPCReqPtr req = RPCReq::Make(++nowReqId_, std::move(action), std::move(param));
    req->OnResp = std::move(cb);
    req->AllowRetry = allowRetry;
    // Offline, the request just waits here; unlike ReqNow it neither fails nor starts a
    // connection.
    reqQueue_.push_back(req);
    SendCheck();
}

void WsClient::ReqNow(std::string action, JObjectPtr param, OnRPCResp cb) {
    RPCReqPtr req = RPCReq::Make(++nowReqId_, std::move(action), std::move(param));
    req->OnResp = std::move(cb);
    Send(req);
}

void WsClient::Push(std::string action, JObjectPtr param) {
    reqQueue_.push_back(RPCReq::Make(++nowReqId_, std::move(action), std::move(param)));
    SendCheck();
}

void WsClient::PushNow(std::string action, JObjectPtr param) {
    Send(RPCReq::Make(++nowReqId_, std::move(action), std::move(param)));
}

void WsClient::Update() {
    if (!enabled_) return;
    while (std::optional<Action> a = actionQueue_->Take()) ProcessAction(std::move(*a));

    if (reconnectAt_ && Now() >= *reconnectAt_) {
        reconnectAt_.reset();
        Connect();
    }

    if (!IsConnected()) return;
    double now = Now();
    // Any received message moves lastRecv_, not just a pong. With the default 15, a last message
    // at 100.0 drops the connection at the first Update from 115.0 on.
    if (lastRecv_ > 0 && now - lastRecv_ >= Config.PingTimeout) {
        Log::Error("[WS] 心跳超时，连接断开");
        Close();
        // Close plans no reconnection, so a silent server is redialled here at once, whatever
        // AutoReconnect says.
        Connect();
        return;
    }
    // One probe is out at a time: after a ping the next waits for both its pong and PingInterval.
    if (AutoPing && pendingPing_ == 0 && now - lastPing_ >= Config.PingInterval) {
        lastPing_ = now;
        // Wraps after about 24 days of uptime, like any 32-bit millisecond stamp.
        pendingPing_ = static_cast<int32_t>(static_cast<int64_t>(std::floor(now * 1000)));
        SendText(Envelope::Ping(pendingPing_));
    }
    // Collected first, because FailNet erases from sendingReq_ and its callbacks may add to it,
    // which would upset a loop over the map.
    std::vector<RPCReqPtr> expired;
    for (const auto& [id, req] : sendingReq_) {
        if (now - req->StartTime >= Config.ReqTimeout) expired.push_back(req);
    }
    for (const RPCReqPtr& req : expired) FailNet(req, ERR_TIMEOUT);
}

void WsClient::ProcessAction(Action action) {
    if (!socket_ || action.conn != socketId_) return;  // from a connection already forgotten
    switch (action.kind) {
        case WsTransportEventKind::Opened: OnOpened(); break;
        case WsTransportEventKind::Message: OnMessage(action.text); break;
        case WsTransportEventKind::BinaryMessage: OnBinaryMessage(action.text.size()); break;
        case WsTransportEventKind::Closed:
            if (!action.text.empty()) Log::Error("[WS] " + action.text);
            socket_.reset();
            ClosedHandling(true);
            break;
    }
}

void WsClient::OnOpened() {
    socketOpen_ = true;
    if (WriteLog) Log::Info("[WS] 已连接到服务器");
    connTry_ = 0;
    lastRecv_ = Now();
    // With zero here the first probe need not wait for an interval counted from the opening.
    lastPing_ = 0;
    pendingPing_ = 0;
    // Nothing leaves reqQueue_ at this point by itself; it moves at the next SendCheck, after a
    // Req, a Push or a completed request.
    OnConnected.Emit();
}

void WsClient::ClosedHandling(bool reconnect) {
    if (WriteLog) Log::Info(lastRecv_ > 0 ? "[WS] 连接已断开" : "[WS] 连接失败");
    lastPing_ = 0;
    lastRecv_ = 0;
    socket_.reset();
    socketOpen_ = false;
    // A copy, since each failure changes sendingReq_. Retryable requests return to reqQueue_ and
    // the others get ERR_OFFLINE.
    std::vector<RPCReqPtr> inFlight;
    for (const auto& [id, req] : sendingReq_) inFlight.push_back(req);
    for (const RPCReqPtr& req : inFlight) FailNet(req, ERR_OFFLINE);
    OnClosed.Emit();
    // A callback above may already have connected again or disabled the client, so both are
    // checked only now.
    if (reconnect && enabled_ && AutoReconnect && !socket_) {
        // connTry_ counts attempts since the last opening. With the defaults, failures of attempts
        // 1 to 89 wait 1 second and from the 90th on 30 seconds.
        int32_t wait = connTry_ < Config.ReconTry ? Config.ReconInterval : Config.ReconInterval2;
        reconnectAt_ = Now() + wait;
    }
}

void WsClient::SendCheck() {
    // Pushes go out back to back, but a request holds the queue until it completes. Of push,
    // request, push, the first two are sent and the third waits. A ReqNow in flight holds it too.
    while (IsConnected() && sendingReq_.empty() && !reqQueue_.empty()) {
        RPCReqPtr req = reqQueue_.front();
        reqQueue_.pop_front();
        Send(req);
        if (req->NeedResp()) break;
    }
}

void WsClient::Send(const RPCReqPtr& req) {
    if (req->NeedResp()) {
        req->StartTime = static_cast<float>(Now());
        req->SendTimes += 1;
        // Registered before the connection is checked, because Complete ignores a request that is
        // not in this map and the offline failure below would never reach its callback.
        sendingReq_[req->ID] = req;
    }
    if (IsConnected()) {
        if (WriteLog && !req->NeedResp()) Log::Info("[WS] >> " + req->Action + " P:" + Envelope::MaskedText(req->Param));
        SendText(req->ToJson()->ToString());
        return;
    }
    // A push has no one to tell, so offline it is dropped, yet it still starts a connection.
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
    auto it = sendingReq_.find(req->ID);
    if (it == sendingReq_.end() || it->second != req) return;
    // Erased before the callback, which may close the client or send again and must not find this
    // request in flight.
    sendingReq_.erase(it);
    if (req->NeedResp()) {
        if (WriteLog) {
            std::string line = "[WS] >> " + Outcome(*req, resp);
            if (resp.Error) Log::Error(line);
            else Log::Info(line);
        }
        // Only network failures are retried, never an error the server answered. With the default
        // 3, a SendTimes of 1 or 2 goes back to the queue and 3 reports the failure.
        if (resp.IsNetErr && req->AllowRetry && req->SendTimes < Config.ReqMaxRetry) {
            req->StartTime = 0;
            // At the front, so it keeps its turn ahead of requests queued later.
            reqQueue_.push_front(req);
        } else {
            // An exception from a callback stops here, so the queue still moves on below.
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
        socket_->Send(json);
        return;
    }
    Result<std::string> sealed = WsCipher::Encrypt(json, EncryptKey, EncryptIV);
    if (!sealed) {
        Log::Error("[WS] 加密失败 " + sealed.Error());
        // A request whose text could not be encrypted stays in flight and fails by ReqTimeout.
        return;
    }
    socket_->Send(std::move(*sealed));
}

std::string WsClient::MaskedForLog(const std::string& text) const {
    // Credentials stay out of the log even in a message that is otherwise malformed.
    JTokenPtr parsed = JToken::OptParse(text, nullptr);
    return parsed && (parsed->IsObject() || parsed->IsArray()) ? Envelope::MaskedText(parsed) : text;
}

void WsClient::OnBinaryMessage(size_t bytes) {
    // The protocol is text only: binary is malformed whatever it holds, and its bytes stay out of the log.
    lastRecv_ = Now();
    Log::Error("[WS] 收到数据格式异常：<binary, " + std::to_string(bytes) + " bytes>");
    Log::Error("only text messages are accepted");
}

void WsClient::OnMessage(const std::string& received) {
    // Set before decoding, so even a malformed message proves the connection alive.
    lastRecv_ = Now();
    std::string text = received;
    if (CipherOn()) {
        Result<std::string> plain = WsCipher::Decrypt(received, EncryptKey, EncryptIV);
        if (!plain) {
            Log::Error("[WS] 收到数据格式异常：" + received);
            Log::Error(plain.Error());
            return;
        }
        text = std::move(*plain);
    }
    Result<Envelope::Message> msg = Envelope::Parse(text);
    if (!msg) {
        Log::Error("[WS] 收到数据格式异常：" + MaskedForLog(text));
        Log::Error(msg.Error());
        return;
    }
    try {
        const std::string& kind = msg->Kind;
        if (kind == MsgKind::Ping) {
            // Returns the server's own parameter unchanged.
            SendText(Envelope::Pong(msg->Body[MsgKey::Param]));
        } else if (kind == MsgKind::Pong) {
            pendingPing_ = 0;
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
        std::weak_ptr<bool> guard = alive_;
        // The answer may come much later, so the connection is remembered by number; after a
        // reconnection the numbers differ and the answer is not sent.
        uint64_t conn = socketId_;
        req->OnResp = [this, guard, conn](const RPCResp& resp) {
            if (guard.expired()) return;  // answered after the client is gone
            if (WriteLog) {
                std::string line = "[WS] << " + Outcome(*resp.Req, resp);
                if (resp.Error) Log::Error(line);
                else Log::Info(line);
            }
            // An answer belongs to the connection the request came on.
            if (conn == socketId_) SendText(resp.ToJson()->ToString());
        };
    } else if (WriteLog) {
        Log::Info("[WS] << " + req->Action + " P:" + Envelope::MaskedText(req->Param));
    }
    Router.Dispatch(req);
}

void WsClient::OnAnswer(const JObjectPtr& obj) {
    int32_t id = obj[MsgKey::ID]->AsInt();
    auto it = sendingReq_.find(id);
    // Happens when an answer comes after its request timed out. A retry keeps its ID, so a late
    // answer to the first send can complete the second.
    if (it == sendingReq_.end()) {
        Log::Error("收到未知请求ID " + std::to_string(id) + " 的回复");
        return;
    }
    RPCReqPtr req = it->second;
    Complete(req, RPCResp::FromJson(obj, req));
}

void WsClient::OnKill(const JObjectPtr& obj) {
    std::string reason = obj[MsgKey::Reason]->GetString().value_or("");
    if (WriteLog) Log::Info("服务器要求断开连接：" + reason);
    // Listeners hear the reason before OnClosed, while the connection still stands. Close then
    // plans no reconnection, so the client stays offline until something connects it.
    OnServerKill.Emit(reason);
    Close();
}

}  // namespace ludo
