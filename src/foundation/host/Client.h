#pragma once
#include "foundation/host/BaseModule.h"
#include "foundation/host/EventModule.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ludo {

class ClientConfig;

// The start order of the service modules; AddModules creates them in exactly this order.
enum class ModuleSlot { Native, Event, Ads, Network, Login, Player, Analytcs, IAP, Notification, Guide };
inline constexpr size_t ModuleSlotCount = 10;

// The one long-lived host: owns the configuration and the service modules for the whole run and carries
// the event bus. Modules reach each other only through it.
//
// A destroyed host is parked until ReleaseDestroyed(), which the frame loop calls once a frame outside
// any callback, so a host torn down from inside its own start chain or an event listener is never freed
// under its caller.
class Client {
public:
    static inline Client* Ins = nullptr;

    bool Inited = false;
    std::vector<BaseModule*> modList;
    std::unique_ptr<ClientConfig> Config;
    EventModule* Event = nullptr;

    // Ins exists and has finished starting.
    static bool IsInited();

    // Makes the host and loads Config from the packaged build file (an unreadable build file throws,
    // see ClientConfig::Load). A host that still exists is destroyed first.
    static Client* Create();
    static Client* Create(std::unique_ptr<ClientConfig> config);

    // Starts every module in order, then Ready on each, then cb; Inited becomes true after cb.
    void Init(std::function<void()> cb);
    // Creates the modules of every slot that has a factory, in slot order.
    void AddModules();
    BaseModule* AddModule(ModuleSlot slot, std::unique_ptr<BaseModule> module);
    template <class T>
    T* AddModule(ModuleSlot slot) {
        return static_cast<T*>(AddModule(slot, std::make_unique<T>()));
    }
    BaseModule* Module(ModuleSlot slot) const { return slots_[static_cast<size_t>(slot)]; }
    template <class T>
    T* Get(ModuleSlot slot) const {
        return dynamic_cast<T*>(Module(slot));
    }

    // Tears everything down and starts over from the start scene (through the restart hooks).
    void RestartGame();
    // Calls Destroy on every module in start order, then clears Ins if it is this host. An error thrown
    // by a module's Destroy stops the remaining calls and propagates; the host is gone either way.
    void Destroy();
    bool Destroyed() const { return destroyed_; }

    // The application's pause (true) and resume (false): ignored unless IsInited, else forwarded to
    // every module in start order (analytics before notifications).
    void OnApplicationPause(bool pause);

    // The frame loop's turn for every module, in start order; the start screen calls it once a frame.
    void Update();

    // Frees the hosts destroyed so far.
    static void ReleaseDestroyed();

    // The modules the app provides, by slot; filled in at program start. Only EventModule is there by
    // default. Reset puts back the default table.
    using ModuleFactory = std::function<std::unique_ptr<BaseModule>()>;
    static void SetModuleFactory(ModuleSlot slot, ModuleFactory factory);
    static void ResetModuleFactories();

    // What a restart needs from the engine: destroy every root object of the loaded scenes, then load
    // the start scene "Menu" (which creates a new host).
    struct RestartHooks {
        std::function<void()> DestroyScenes;
        std::function<void()> LoadMenu;
    };
    static void SetRestartHooks(RestartHooks hooks);

    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

private:
    explicit Client(std::unique_ptr<ClientConfig> config);
    void InitNext(size_t index);
    void FinishInit();

    std::vector<std::unique_ptr<BaseModule>> owned_;
    std::array<BaseModule*, ModuleSlotCount> slots_{};
    std::function<void()> initDone_;
    bool initStarted_ = false;
    bool destroyed_ = false;
    // Outlives the host: a module answering after the host was freed finds it false and stops.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ludo
