/*
 * Defines the fixed set of named usage events and passes them to the host's analytics module. Game
 * code either triggers an event object directly or calls Send with a name, which is looked up in
 * the table of All and then takes the same path. An event is stateless beyond its id; queueing and
 * storage happen behind the module.
 */
#include "foundation/log/Log.h"
#include "platform/analytics/StatEvent.h"

#include "foundation/host/Client.h"
#include "platform/analytics/AnalytcsModule.h"

namespace ludo {

// These objects are built during static initialisation, in this order. Static initialisers in
// other source files must not use them, since the order between files is not fixed. The text in
// braces is what goes over the wire, so changing it renames the event for the receiver.
const StatEvent StatEvent::进入新手引导{"进入新手引导"};
const StatEvent StatEvent::通过新手引导{"通过新手引导"};
const StatEvent StatEvent::改昵称{"改昵称"};
const StatEvent StatEvent::改头像{"改头像"};
const StatEvent StatEvent::改国旗{"改国旗"};
const StatEvent StatEvent::购买金币{"购买金币"};
const StatEvent StatEvent::购买钻石{"购买钻石"};
const StatEvent StatEvent::观看广告{"观看广告"};
const StatEvent StatEvent::视频广告_双倍奖励{"视频广告_双倍奖励"};
const StatEvent StatEvent::购买去广告{"购买去广告"};
const StatEvent StatEvent::签到入口{"签到入口"};
const StatEvent StatEvent::签到{"签到"};
const StatEvent StatEvent::转盘入口{"转盘入口"};
const StatEvent StatEvent::转盘{"转盘"};
const StatEvent StatEvent::点赞入口{"点赞入口"};
const StatEvent StatEvent::设置入口{"设置入口"};
const StatEvent StatEvent::设置_选择语言{"设置_选择语言"};
const StatEvent StatEvent::设置_音效{"设置_音效"};
const StatEvent StatEvent::设置_声音{"设置_声音"};
const StatEvent StatEvent::设置_通知{"设置_通知"};
const StatEvent StatEvent::设置_聊天{"设置_聊天"};
const StatEvent StatEvent::设置_震动{"设置_震动"};
const StatEvent StatEvent::设置_分享{"设置_分享"};
const StatEvent StatEvent::兑换码{"兑换码"};
const StatEvent StatEvent::联机_入口{"联机_入口"};
const StatEvent StatEvent::联机_托管{"联机_托管"};
const StatEvent StatEvent::联机_发送聊天{"联机_发送聊天"};
const StatEvent StatEvent::联机_发送表情{"联机_发送表情"};
const StatEvent StatEvent::联机_使用上帝之手{"联机_使用上帝之手"};
const StatEvent StatEvent::联机_中途离开{"联机_中途离开"};
const StatEvent StatEvent::联机_胜利{"联机_胜利"};
const StatEvent StatEvent::联机_失败{"联机_失败"};
const StatEvent StatEvent::联机_再来一局{"联机_再来一局"};
const StatEvent StatEvent::好友_入口{"好友_入口"};
const StatEvent StatEvent::好友_托管{"好友_托管"};
const StatEvent StatEvent::好友_发送聊天{"好友_发送聊天"};
const StatEvent StatEvent::好友_发送表情{"好友_发送表情"};
const StatEvent StatEvent::好友_使用上帝之手{"好友_使用上帝之手"};
const StatEvent StatEvent::好友_中途离开{"好友_中途离开"};
const StatEvent StatEvent::好友_胜利{"好友_胜利"};
const StatEvent StatEvent::好友_失败{"好友_失败"};
const StatEvent StatEvent::好友_再来一局{"好友_再来一局"};
const StatEvent StatEvent::好友_创建房间{"好友_创建房间"};
const StatEvent StatEvent::好友_加入房间{"好友_加入房间"};
const StatEvent StatEvent::单机_入口{"单机_入口"};
const StatEvent StatEvent::单机_使用上帝之手{"单机_使用上帝之手"};
const StatEvent StatEvent::单机_中途离开{"单机_中途离开"};
const StatEvent StatEvent::单机_胜利{"单机_胜利"};
const StatEvent StatEvent::单机_失败{"单机_失败"};
const StatEvent StatEvent::单机_再来一局{"单机_再来一局"};
const StatEvent StatEvent::本地_入口{"本地_入口"};
const StatEvent StatEvent::本地_中途离开{"本地_中途离开"};
const StatEvent StatEvent::本地_胜利{"本地_胜利"};
const StatEvent StatEvent::本地_失败{"本地_失败"};
const StatEvent StatEvent::本地_再来一局{"本地_再来一局"};
const StatEvent StatEvent::本地_踢出玩家{"本地_踢出玩家"};

const std::array<const StatEvent*, 56>& StatEvent::All() {
    // Holds addresses, not copies. The size is part of the type: an event added here without
    // raising 56 does not compile, while raising 56 without adding an entry leaves a null pointer
    // at the end, which Send would follow. The header's declaration of All has to change along
    // with it.
    static const std::array<const StatEvent*, 56> all = {
        &进入新手引导,
        &通过新手引导,
        &改昵称,
        &改头像,
        &改国旗,
        &购买金币,
        &购买钻石,
        &观看广告,
        &视频广告_双倍奖励,
        &购买去广告,
        &签到入口,
        &签到,
        &转盘入口,
        &转盘,
        &点赞入口,
        &设置入口,
        &设置_选择语言,
        &设置_音效,
        &设置_声音,
        &设置_通知,
        &设置_聊天,
        &设置_震动,
        &设置_分享,
        &兑换码,
        &联机_入口,
        &联机_托管,
        &联机_发送聊天,
        &联机_发送表情,
        &联机_使用上帝之手,
        &联机_中途离开,
        &联机_胜利,
        &联机_失败,
        &联机_再来一局,
        &好友_入口,
        &好友_托管,
        &好友_发送聊天,
        &好友_发送表情,
        &好友_使用上帝之手,
        &好友_中途离开,
        &好友_胜利,
        &好友_失败,
        &好友_再来一局,
        &好友_创建房间,
        &好友_加入房间,
        &单机_入口,
        &单机_使用上帝之手,
        &单机_中途离开,
        &单机_胜利,
        &单机_失败,
        &单机_再来一局,
        &本地_入口,
        &本地_中途离开,
        &本地_胜利,
        &本地_失败,
        &本地_再来一局,
        &本地_踢出玩家};
    return all;
}

void StatEvent::Send(std::string_view name) {
    Log::Info("StatEvent " + std::string(name));
    // The comparison is exact, byte for byte, and the first match ends the search, so the error
    // below is reached only for an unknown name. Events sent this way carry no parameters.
    for (const StatEvent* e : All())
        if (e->id == name) return e->Trigger();
    Log::Error("StatEvent: no event named " + std::string(name));
}

void StatEvent::Trigger(const JObjectPtr& param) const {
    if (!Client::Ins) return;
    // The module drops the event without a message when its queue does not exist yet or the
    // setting is off. It queues a converted copy of the parameters, so members added to the
    // caller's object afterwards are not sent.
    if (auto* m = Client::Ins->Get<AnalytcsModule>(ModuleSlot::Analytcs)) m->Event(id, "", param);
}

}  // namespace ludo
