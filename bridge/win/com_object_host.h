#pragma once
// The controls of one connection, on its apartment thread: created by CLSID and sited,
// initialised and in-place activated in a hidden window as a browser does, with an
// event sink on the default source interface, and called by name through IDispatch.
#include <windows.h>
#include <ole2.h>

#include <cstdint>
#include <map>
#include <memory>

#include "container/host_window.h"
#include "core/object_host.h"

namespace devicebridge {

// What the controls tell the apartment: their events, and a step of the embedding that
// failed (the control stays as far as it got, as in a browser; the log says which step).
class EventTarget {
 public:
  virtual ~EventTarget() = default;
  virtual void OnEvent(std::uint32_t handle, const std::string& name,
                       const std::vector<bridge::Value>& args) = 0;
  virtual void OnStepFailed(const std::string& progid, const char* step, HRESULT hr) = 0;
};

class ComObjectHost final : public bridge::ObjectHost {
 public:
  explicit ComObjectHost(EventTarget& events);
  ComObjectHost(const ComObjectHost&) = delete;
  ComObjectHost& operator=(const ComObjectHost&) = delete;
  ~ComObjectHost() override;

  bridge::CreateOutcome Create(const bridge::ControlEntry& control) override;
  bridge::CallOutcome Call(std::uint32_t handle, bridge::MemberKind kind, const std::string& member,
                           const std::vector<bridge::Value>& args) override;
  void Release(std::uint32_t handle) override;

  // The control whose call is running (0 when none): a message box belongs to it.
  std::uint32_t running() const { return running_; }

 private:
  class Hosted;
  EventTarget& events_;
  container::HostWindow window_{false};
  std::uint32_t next_handle_ = 1;
  std::uint32_t running_ = 0;
  std::map<std::uint32_t, std::unique_ptr<Hosted>> hosted_;
};

}  // namespace devicebridge
