/*
 * Feeds arbitrary bytes to the WebSocket client through a transport held in memory. One input is
 * read in three ways: its first line as a URL, the low bit of its first byte as the switch for
 * encryption, and what follows that byte as messages, one per line. Each message goes in through
 * the newest connection's sink, and Update then lets the client act on it. Clocks and random
 * numbers are fixed, so an input that fails does so again when replayed.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "online/ws/WsClient.h"

namespace ludo {
namespace {

// Delivers on the calling thread; the client takes it for the transport thread's hand-over.
class MemoryConnection : public WsConnection {
public:
    explicit MemoryConnection(WsTransportSink sink) : sink_(std::move(sink)) {}
    void Open() override { sink_(WsTransportEventKind::Opened, {}); }
    // Requests go nowhere; an answer can come only from a line of the input.
    void Send(std::string) override {}
    void Close() override { sink_(WsTransportEventKind::Closed, {}); }
    void Deliver(std::string text) { sink_(WsTransportEventKind::Message, std::move(text)); }

private:
    WsTransportSink sink_;
};

class MemoryTransport : public WsTransport {
public:
    // Replaced on each Create, so after a reconnection the messages go to the new connection.
    std::shared_ptr<MemoryConnection> last;
    std::shared_ptr<WsConnection> Create(const WsUrl&, WsTransportSink sink) override {
        last = std::make_shared<MemoryConnection>(std::move(sink));
        return last;
    }
};

}  // namespace
}  // namespace ludo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ludo;
    // A static initialiser runs once per process, while the fuzzer calls this function again and
    // again.
    static const bool quiet = [] {
        Log::SetSink([](Log::Level, std::string_view) {});
        return true;
    }();
    (void)quiet;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = ParseWsUrl(input.substr(0, input.find('\n')))) {
        // A URL that parses must have a host and a target starting with a slash; the trap makes a
        // breach show up as a crash.
        if (url->Host.empty() || url->Target.empty() || url->Target[0] != '/') __builtin_trap();
    }
    bool cipher = !input.empty() && (input[0] & 1);

    ManualClock clock(100);
    ManualUnixClock unixClock(0);
    SeededRandom random(1);
    // Declared before the client, so the client is destroyed first, while these sources are still
    // in force.
    ScopedTimeSources sources(&clock, &unixClock, &random);

    auto owned = std::make_unique<MemoryTransport>();
    // The raw pointer is taken before ownership moves to the client, and is used only while the
    // client lives.
    MemoryTransport* transport = owned.get();
    WsClient ws(std::move(owned));
    ws.URL = "ws://fuzz.local:10020/";
    ws.AutoPing = true;
    ws.AutoReconnect = true;
    ws.WriteLog = true;
    if (cipher) {
        ws.EncryptKey = "0123456789abcdef";
        ws.EncryptIV = "fedcba9876543210";
    }
    ws.Router.Register("Desk.OnStart", [](const RPCReqPtr& r) { r->Param["index"]->AsInt(); });
    ws.Router.Register("Test.Echo", [](const RPCReqPtr& r) { r->RetSuccess(r->Param["v"]); });
    ws.Router.Register("Test.Later", [](const RPCReqPtr& r) { r->RetError("later", r->Param); });
    ws.OnServerKill.Add([&ws](const std::string&) { ws.Req("Desk.Leave", JObject::New(), nullptr); });
    ws.Connect();
    ws.Update();
    auto ignore = [](const RPCResp& r) { (void)r.Ret->OptInt(0); };
    // These requests are open before the first line arrives, so a line can answer one of them or
    // leave it to time out.
    ws.ReqNow("User.Online", JObject::New(), ignore);
    ws.Req("Desk.Join", JObject::New(), ignore, true);
    ws.Req("User.Sign", JObject::New(), [](const RPCResp& r) { r.Ret->AsObject(); });

    // One message per line; each line also moves the clock on, so time-outs and the heartbeat run.
    size_t start = input.empty() ? 0 : 1;
    // With <=, an empty input still delivers one empty message, and so does the end of a text that
    // closes with a newline. Substr accepts a start equal to the size but throws beyond it.
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        if (transport->last) transport->last->Deliver(std::string(input.substr(start, end - start)));
        clock.Advance(0.75);
        ws.Update();
        start = end + 1;
    }
    return 0;
}
