#include "orvane/core/timer_manager.h"

#include <algorithm>

#include "engine/base/log.h"

namespace Orvane {

// The first idle handle of the tag, or a new one appended to (or starting) its list.
TimerManager::Handle TimerManager::ChooseHandle(const std::string& tag) {
  auto it = tagHandles.find(tag);
  if (it != tagHandles.end()) {
    for (const Handle& h : it->second)
      if (!h->Active()) return h;
    return it->second.emplace_back(std::make_shared<engine::TimerHandle>());
  }
  Handle made = std::make_shared<engine::TimerHandle>();
  tagHandles.emplace(tag, std::vector<Handle>{made});
  return made;
}

void TimerManager::VPInvoke(float time, std::string tag, Callback func) {
  Handle handle = ChooseHandle(tag);
  if (func) Scheduler().In(time, std::move(func), *handle);
}

void TimerManager::CountdownTimer(float time, std::string tag, ArgCallback everyFunc) {
  Handle handle = ChooseHandle(tag);
  if (!everyFunc) return;
  auto task = std::make_shared<TimerTask>(tag, handle, std::move(everyFunc));
  m_TaskList.push_back(task);
  m_TaskCurTime[task] = "";
  Scheduler().In(time, [tag] { engine::LogInfo("Countdown finished: " + tag); }, *handle);
}

void TimerManager::CancelCountdown(std::string tag) {
  auto it = tagHandles.find(tag);
  if (it == tagHandles.end()) return;
  // The tag is forgotten before its events go: releasing a callback may schedule under the
  // same tag again, and that new call must stay reachable.
  std::vector<Handle> handles = std::move(it->second);
  tagHandles.erase(it);
  for (const Handle& h : handles) {
    if (!h->Active()) continue;
    if (engine::TimerEvent* e = h->Event()) e->Destroy();
    h->Cancel();
  }
}

bool TimerManager::IsPending(const std::string& tag) const {
  auto it = tagHandles.find(tag);
  return it != tagHandles.end() &&
         std::any_of(it->second.begin(), it->second.end(), [](const Handle& h) { return h && h->Active(); });
}

void TimerManager::InvokeRepeat(float start, float timer, Callback func) {
  callBackFunc = std::move(func);
  InvokeRepeating("CallBackFunc", start, timer);
}

void TimerManager::CanceInvokeRepeat() { CancelInvoke("CallBackFunc"); }

void TimerManager::CallBackFunc() {
  if (callBackFunc) callBackFunc();
}

void TimerManager::CancelAll() {
  engine::World* world = engine::World::Current();
  if (!world) return;
  if (auto* scheduler = world->FindSystem<engine::TimerScheduler>()) {
    scheduler->CancelAll();
    scheduler->DestroyAll();
  }
}

// Walks the count-downs from the highest index down, so dropping the visited one leaves the
// rest in place. The index carries over between frames and is reset to the last index of the
// frame's starting count when it runs out, so a count-down added above that index is first
// visited one frame later.
void TimerManager::OnUpdate() {
  task_Count = static_cast<int>(m_TaskList.size());
  if (task_Count == 0) return;
  for (;;) {
    if (task_Iterator < 0) {
      task_Iterator = task_Count - 1;
      return;
    }
    if (task_Iterator > task_Count - 1) task_Iterator = task_Count - 1;
    cur_Task = m_TaskList[static_cast<std::size_t>(task_Iterator)];
    cur_Handle = cur_Task->handle;
    cur_Func = cur_Task->argfunc;
    if (cur_Func) {
      cur_Time = std::to_string(static_cast<int>(cur_Handle->Duration()));  // truncated toward zero
      if (cur_Time != m_TaskCurTime[cur_Task]) {
        cur_Func(cur_Time);
        m_TaskCurTime[cur_Task] = cur_Time;
      }
      if (cur_Handle->Duration() < 1) {
        auto pos = std::find(m_TaskList.begin(), m_TaskList.end(), cur_Task);
        if (pos != m_TaskList.end()) m_TaskList.erase(pos);
        m_TaskCurTime.erase(cur_Task);
      }
    }
    --task_Iterator;
  }
}

}  // namespace Orvane
