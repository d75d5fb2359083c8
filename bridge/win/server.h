#pragma once
// The bridge's network side: one thread running the WebSocket server on the loopback
// address. Each accepted page gets a connection with an apartment of its own.
#include <memory>
#include <string>
#include <thread>

#include "server_config.h"

namespace devicebridge {

class Server {
 public:
  explicit Server(ServerConfig config);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();  // Stop()

  // Binds 127.0.0.1:<port> and starts serving on a thread of its own. False with
  // `error` set when the port cannot be had.
  bool Start(std::string& error);
  // Closes every connection (their controls released), stops listening and waits for
  // the network thread and every apartment to end. Any thread but the network one.
  void Stop();

  class State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace devicebridge
