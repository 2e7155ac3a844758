/*
 * Owns the client host and drives its modules through start, frames, pause and teardown. Create
 * installs a new current host, Init builds the modules from a factory table and starts them as a
 * chain of callbacks, and the host counts as initialised only after every Ready and the caller's
 * callback have run. Destroy may be called from inside a module, so the host is parked rather than
 * deleted, and ReleaseDestroyed frees it later. Factories, restart hooks, the live host and the
 * parked ones are process-wide state.
 */
#include "foundation/host/Client.h"

#include "foundation/config/ClientConfig.h"
#include "foundation/log/Log.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace ludo {
namespace {

// Slots left empty here are skipped by AddModules until SetModuleFactory fills them.
std::array<Client::ModuleFactory, ModuleSlotCount> DefaultFactories() {
    std::array<Client::ModuleFactory, ModuleSlotCount> table{};
    table[static_cast<size_t>(ModuleSlot::Event)] = [] { return std::make_unique<EventModule>(); };
    return table;
}

std::array<Client::ModuleFactory, ModuleSlotCount>& Factories() {
    static auto table = DefaultFactories();
    return table;
}

Client::RestartHooks& Hooks() {
    static Client::RestartHooks hooks;
    return hooks;
}

// The live host and the destroyed ones waiting for ReleaseDestroyed.
std::unique_ptr<Client>& Live() {
    static std::unique_ptr<Client> live;
    return live;
}

std::vector<std::unique_ptr<Client>>& Parked() {
    static std::vector<std::unique_ptr<Client>> parked;
    return parked;
}

}  // namespace

Client::Client(std::unique_ptr<ClientConfig> config) : Config(std::move(config)) {}
Client::~Client() = default;

bool Client::IsInited() { return Ins != nullptr && Ins->Inited; }

Client* Client::Create() { return Create(ClientConfig::Load()); }

Client* Client::Create(std::unique_ptr<ClientConfig> config) {
    if (!config) throw std::invalid_argument("Client needs a configuration");
    // Destroy moves the old host out of Live() into the parked list, so the assignment below does
    // not delete it.
    if (Live()) Live()->Destroy();
    Live().reset(new Client(std::move(config)));
    Ins = Live().get();
    return Ins;
}

void Client::Init(std::function<void()> cb) {
    if (initStarted_ || destroyed_) {
        Log::Error("Client.Init ignored: the host is already starting or destroyed");
        return;
    }
    initStarted_ = true;
    Log::Info("客户端开始初始化");
    AddModules();
    // Must be stored before InitNext: if each module completes at once, FinishInit runs before
    // that call returns.
    initDone_ = std::move(cb);
    InitNext(0);
}

void Client::InitNext(size_t index) {
    if (destroyed_) return;
    if (index >= modList.size()) {
        FinishInit();
        return;
    }
    // The next module starts right inside this callback, not on a later frame.
    auto called = std::make_shared<bool>(false);
    // The alive flag is shared and captured by value, so a late callback can test it even after
    // the host is freed, before it touches any member. The called flag belongs to this one start
    // and stops a repeated callback from starting the later modules twice.
    modList[index]->Init([this, index, called, alive = alive_] {
        if (!*alive) return;
        if (*called) {
            Log::Error("Module " + std::to_string(index) + " completed its start twice; ignored");
            return;
        }
        *called = true;
        InitNext(index + 1);
    });
}

void Client::FinishInit() {
    // By index: a module may append another while being called.
    for (size_t i = 0; i < modList.size(); ++i) {
        modList[i]->Ready();
        if (destroyed_) return;  // torn down from inside a Ready
    }
    Log::Info("客户端初始化结束");
    auto cb = std::move(initDone_);
    if (cb) cb();
    // Set last, so IsInited is still false during Ready and the callback, and a pause arriving
    // then is not forwarded.
    if (!destroyed_) Inited = true;
}

void Client::AddModules() {
    // Slot order decides start order, and with it the order of Ready, frames, pauses and Destroy.
    for (size_t i = 0; i < ModuleSlotCount; ++i) {
        const auto& factory = Factories()[i];
        if (factory) AddModule(static_cast<ModuleSlot>(i), factory());
    }
}

BaseModule* Client::AddModule(ModuleSlot slot, std::unique_ptr<BaseModule> module) {
    if (!module) return nullptr;
    BaseModule* m = module.get();
    owned_.push_back(std::move(module));
    slots_[static_cast<size_t>(slot)] = m;
    modList.push_back(m);
    // The cast gives null for a module of another type, and ClientEvent calls then do nothing.
    if (slot == ModuleSlot::Event) Event = dynamic_cast<EventModule*>(m);
    return m;
}

void Client::RestartGame() {
    auto& hooks = Hooks();
    if (hooks.DestroyScenes) hooks.DestroyScenes();
    // Scenes go while the modules still work; the menu loads once this host is no longer current.
    Destroy();
    if (hooks.LoadMenu) hooks.LoadMenu();
}

void Client::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    *alive_ = false;
    Inited = false;
    // Detach first so that an error thrown by a module below still leaves no live dangling host.
    if (Live().get() == this) Parked().push_back(std::move(Live()));
    // Runs on leaving the function, also through an exception. Until then modules can still reach
    // the host through Ins, and a newer host installed meanwhile is left alone.
    struct ClearIns {
        Client* self;
        ~ClearIns() {
            if (Ins == self) Ins = nullptr;
        }
    } clear{this};
    for (size_t i = 0; i < modList.size(); ++i) modList[i]->Destroy();
}

void Client::OnApplicationPause(bool pause) {
    if (this != Ins || !IsInited()) return;
    for (size_t i = 0; i < modList.size(); ++i) modList[i]->OnApplicationPause(pause);
}

void Client::Update() {
    // By index, and stopping once torn down: a module's frame may destroy the host.
    for (size_t i = 0; i < modList.size() && !destroyed_; ++i) modList[i]->OnFrame();
}

// Deletes the parked hosts and their modules, so none of their methods may still be on the call
// stack.
void Client::ReleaseDestroyed() { Parked().clear(); }

void Client::SetModuleFactory(ModuleSlot slot, ModuleFactory factory) {
    // Read only when a host's Init adds its modules, so one already started keeps what it has.
    Factories()[static_cast<size_t>(slot)] = std::move(factory);
}

void Client::ResetModuleFactories() { Factories() = DefaultFactories(); }

void Client::SetRestartHooks(RestartHooks hooks) { Hooks() = std::move(hooks); }

// ClientEvent forwards to the current host's bus.
void ClientEvent::Register(Listener listener) const {
    // Without a current host and its event module the listener is dropped, not kept for a later
    // host.
    if (Client::Ins && Client::Ins->Event) Client::Ins->Event->Register(*this, std::move(listener));
}

void ClientEvent::Remove(const Listener& listener) const {
    if (Client::Ins && Client::Ins->Event) Client::Ins->Event->Remove(*this, listener);
}

void ClientEvent::RemoveAll() const {
    if (Client::Ins && Client::Ins->Event) Client::Ins->Event->RemoveAll(*this);
}

void ClientEvent::TriggerArgs(const EventArgs& args) const {
    if (Client::Ins && Client::Ins->Event) Client::Ins->Event->Trigger(*this, args);
}

}  // namespace ludo
