#pragma once
// TimerManager: the game's named timers on top of the engine's timer scheduler.
//
// Every delayed call and count-down belongs to a string tag; CancelCountdown(tag) stops all of
// a tag's pending calls at once. Handles are kept per tag and reused when idle, so a tag's list
// grows only to the largest number of its calls pending together. A count-down calls the game
// with the whole seconds left ("5", "4", ... "0") each time that text changes; the texts come
// from the per-frame count-down pass, which reads the count-down handle's Duration.
//
// The tables live on the one instance (one World is one game process).
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/time/timers.h"
#include "orvane/core/singleton.h"

namespace Orvane {

class TimerManager : public MonoSingleton<TimerManager> {
 public:
  using Callback = engine::TimerCallback;  // kept in place: no allocation for a small capture
  using ArgCallback = std::function<void(std::string)>;
  using Handle = std::shared_ptr<engine::TimerHandle>;

  /// One running count-down.
  class TimerTask {
   public:
    TimerTask(std::string tag, Handle handle, ArgCallback func)
        : tag(std::move(tag)), handle(std::move(handle)), argfunc(std::move(func)) {}

    std::string tag;
    Handle handle;        // times the count-down
    ArgCallback argfunc;  // called with the seconds text
  };
  using TaskRef = std::shared_ptr<TimerTask>;

  /// Calls `func` once after `time` game seconds under `tag`. Without `func` nothing is
  /// scheduled (a handle of the tag is still chosen).
  void VPInvoke(float time, std::string tag, Callback func);
  /// Runs a count-down of `time` game seconds under `tag`; `everyFunc` gets the whole seconds
  /// left as text whenever that number changes, ending with "0". Without `everyFunc` nothing
  /// is scheduled and no task is added.
  void CountdownTimer(float time, std::string tag, ArgCallback everyFunc);
  /// Cancels every pending call and count-down timer of `tag` and forgets the tag. Count-down
  /// tasks of the tag get one last "0" (unless that was their last text) on the next pass.
  void CancelCountdown(std::string tag);
  /// Whether a call or count-down of `tag` is still to come.
  bool IsPending(const std::string& tag) const;
  /// Calls `func` after `start` game seconds and then every `timer` seconds. Every call adds
  /// one more repeating schedule; all of them call the callback stored last.
  void InvokeRepeat(float start, float timer, Callback func);
  /// Stops every repeating schedule.
  void CanceInvokeRepeat();
  /// The step the repeating schedules run: calls `callBackFunc`.
  void CallBackFunc();
  /// Cancels and destroys every event of the current World's scheduler. The tag lists and the
  /// count-down tasks stay; the tasks end on the next pass as after CancelCountdown.
  static void CancelAll();

  // State, readable for diagnostics.
  std::unordered_map<std::string, std::vector<Handle>> tagHandles;  // every handle used per tag
  std::vector<TaskRef> m_TaskList;                                  // running count-downs, in start order
  std::unordered_map<TaskRef, std::string> m_TaskCurTime;           // last text given per count-down
  int task_Count = 0;     // m_TaskList's length at the start of the current pass
  int task_Iterator = 0;  // index visited next; carried from one frame to the next
  TaskRef cur_Task;
  Handle cur_Handle;
  ArgCallback cur_Func;
  std::string cur_Time;
  Callback callBackFunc;

 protected:
  /// The count-down pass.
  void OnUpdate() override;

 private:
  Handle ChooseHandle(const std::string& tag);
  engine::TimerScheduler& Scheduler() { return world().System<engine::TimerScheduler>(); }
};

}  // namespace Orvane
