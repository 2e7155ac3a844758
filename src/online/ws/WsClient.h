#pragma once
#include "foundation/event/Event.h"
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/protocol/RPCMessage.h"
#include "online/protocol/RPCRouter.h"
#include "online/ws/WsTransport.h"

namespace ludo {

// Timing settings, in seconds unless named otherwise.
struct WsConfig {
    int32_t PingInterval = 2;    // between probes
    int32_t PingTimeout = 15;    // without any received message, then the connection is dropped
    int32_t ReqTimeout = 10;     // after sending, then a request fails
    int32_t ReqMaxRetry = 3;     // sends of a retryable request at most
    int32_t ReconInterval = 1;   // before a reconnection attempt, for the first ReconTry attempts
    int32_t ReconTry = 90;       // attempts made at the short interval
    int32_t ReconInterval2 = 30; // before each later attempt
};

// Keeps the one WebSocket connection to the game server and carries the RPC protocol over it. All
// of its work happens in Update(), on the frame loop; the transport's thread only hands events
// over through one locked queue.
class WsClient {
public:
    static constexpr std::string_view ERR_OFFLINE = "与服务器的连接已断开";
    static constexpr std::string_view ERR_TIMEOUT = "请求超时";

    // Without a transport the Boost.Beast one is used.
    explicit WsClient(std::unique_ptr<WsTransport> transport = nullptr);
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // A new long-lived client; the owner keeps it for the whole run.
    static std::unique_ptr<WsClient> Create();

    std::string URL;
    std::string EncryptKey;
    std::string EncryptIV;
    bool AutoReconnect = false;
    bool AutoPing = false;
    bool WriteLog = false;
    RPCRouter Router;
    Event<> OnConnected;
    Event<> OnClosed;
    Event<const std::string&> OnServerKill;
    WsConfig Config;

    void Connect();
    // Closes without automatic reconnection.
    void Close();
    bool IsConnected() const;

    // Queued; cb runs exactly once with the outcome, on the frame loop.
    void Req(std::string action, JObjectPtr param, OnRPCResp cb, bool allowRetry = false);
    // Past the queue and past a request in flight; never retried.
    void ReqNow(std::string action, JObjectPtr param, OnRPCResp cb);
    void Push(std::string action, JObjectPtr param);
    void PushNow(std::string action, JObjectPtr param);

    // The per-frame work; does nothing while the client is disabled. Time comes from
    // TimeSources::Clock().
    void Update();

    // Disabling cancels a scheduled reconnection, resets the attempt count and closes; enabling
    // does not connect by itself.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Read-only views for diagnostics and tests.
    int32_t NowReqID() const { return nowReqId_; }
    int32_t ConnTry() const { return connTry_; }
    int32_t PendingPing() const { return pendingPing_; }
    size_t QueuedCount() const { return reqQueue_.size(); }
    size_t SendingCount() const { return sendingReq_.size(); }
    // When the scheduled reconnection is due on the clock; nothing when none is scheduled.
    std::optional<double> ReconnectDue() const { return reconnectAt_; }

    struct ActionQueue;

private:
    struct Action {
        uint64_t conn;
        WsTransportEventKind kind;
        std::string text;
    };

    void ProcessAction(Action action);
    void OnOpened();
    void ClosedHandling(bool reconnect);
    void OnMessage(const std::string& text);
    void OnBinaryMessage(size_t bytes);
    void OnIncomingReq(const JObjectPtr& obj, bool isReq);
    void OnAnswer(const JObjectPtr& obj);
    void OnKill(const JObjectPtr& obj);
    void SendCheck();
    void Send(const RPCReqPtr& req);
    void Complete(const RPCReqPtr& req, RPCResp resp);
    void FailNet(const RPCReqPtr& req, std::string_view error);
    void SendText(const std::string& json);
    bool CipherOn() const { return !EncryptKey.empty() && !EncryptIV.empty(); }
    std::string MaskedForLog(const std::string& text) const;

    std::shared_ptr<ActionQueue> actionQueue_;
    std::deque<RPCReqPtr> reqQueue_;
    std::map<int32_t, RPCReqPtr> sendingReq_;
    std::unique_ptr<WsTransport> transport_;  // declared before socket: connections end first
    std::shared_ptr<WsConnection> socket_;
    int32_t nowReqId_ = 0;
    int32_t connTry_ = 0;
    double lastPing_ = 0;
    double lastRecv_ = 0;
    int32_t pendingPing_ = 0;

    uint64_t socketId_ = 0;     // notifications of any other connection are stale and ignored
    bool socketOpen_ = false;   // the opened notification of the current connection was handled
    bool enabled_ = true;
    std::optional<double> reconnectAt_;
    std::shared_ptr<bool> alive_;  // answers to server requests check it before touching the client
};

}  // namespace ludo
