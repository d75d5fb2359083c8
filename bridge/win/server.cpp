#include "server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <optional>
#include <vector>

#include "apartment.h"
#include "file_reader.h"
#include "core/log_record.h"
#include "core/session.h"
#include "core/static_files.h"
#include "wide_text.h"

namespace devicebridge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr std::size_t kHeaderLimit = 8192;
constexpr auto kStopWait = std::chrono::seconds(10);
// How long a closing connection waits for the page's close frame.
constexpr auto kCloseTimeLimit = std::chrono::seconds(5);

std::string HeaderOf(const http::request<http::empty_body>& request, http::field field) {
  const auto found = request.find(field);
  return found == request.end() ? std::string() : std::string(found->value());
}

}  // namespace

class WebSocketConnection;

// Everything the network thread owns: the acceptor, the connections, the apartments
// that are ending.
class Server::State : public std::enable_shared_from_this<Server::State> {
 public:
  explicit State(ServerConfig config) : config_(std::move(config)) {}

  asio::io_context& io() { return io_; }
  const ServerConfig& config() const { return config_; }

  bool Listen(std::string& error);
  void Accept();
  void StopAll();
  void StopNow();

  // Connections, on the network thread.
  // Upgrades in their handshake count too, so that a burst of them cannot pass the limit.
  bool RoomForConnection() const {
    return connections_.size() + handshakes_ < config_.limits.connections;
  }
  void HandshakeStarted() { ++handshakes_; }
  void HandshakeEnded() { --handshakes_; }
  std::uint64_t Add(const std::shared_ptr<WebSocketConnection>& connection);
  void Remove(std::uint64_t id);
  bool stopping() const { return stopping_; }

  // An apartment of a connection that has gone, and the apartment's word that its
  // thread has ended, in either order: it is joined once both have come.
  void Retire(std::unique_ptr<Apartment> apartment);
  void Ended(Apartment* apartment);
  // After the network thread has stopped: waits for the apartments still ending.
  void JoinApartments() { retiring_.clear(); }

 private:
  void PagesChanged() {
    if (config_.pages_changed) config_.pages_changed(connections_.size());
  }

  ServerConfig config_;
  asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::weak_ptr<WebSocketConnection>> connections_;
  std::map<Apartment*, std::unique_ptr<Apartment>> retiring_;
  std::set<Apartment*> ended_;
  std::size_t handshakes_ = 0;
  bool stopping_ = false;
};

namespace {

// The apartment's way out to its page: frames are posted to the network thread, to the
// connection if it is still there.
class ConnectionOutbox final : public bridge::Outbox {
 public:
  ConnectionOutbox(asio::io_context& io, std::weak_ptr<WebSocketConnection> connection)
      : io_(io), connection_(std::move(connection)) {}
  void Send(std::string text) override;
  void Close(unsigned short code, const std::string& reason) override;

 private:
  asio::io_context& io_;
  std::weak_ptr<WebSocketConnection> connection_;
};

}  // namespace

// One page's WebSocket: frames in are handed to its apartment, frames out (replies,
// events, boxes) go in the order the apartment gave them.
class WebSocketConnection : public std::enable_shared_from_this<WebSocketConnection> {
 public:
  WebSocketConnection(std::shared_ptr<Server::State> server, tcp::socket socket)
      : server_(std::move(server)), ws_(std::move(socket)) {}
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;
  ~WebSocketConnection() { RetireApartment(); }

  void Accept(http::request<http::empty_body> request, std::string origin) {
    origin_ = std::move(origin);
    // The message limit is counted here, not by the stream: the stream's own refusal
    // closes the socket while the page's unread bytes are still arriving, and the reset
    // that follows discards the close frame (the page would see 1006, not 1009).
    ws_.read_message_max(0);
    // A page may wait long for a card without a word: no idle timeout.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = std::chrono::seconds(30);
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
      response.set(http::field::server, "devicebridge");
    }));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) { self->OnAccepted(ec); });
  }

  // On the network thread: a frame from the apartment, or its end of the connection.
  void Queue(std::string text) {
    if (close_code_ || finished_) return;
    outgoing_.push_back(std::move(text));
    if (!writing_) Write();
  }
  void CloseAfterWrites(unsigned short code, const std::string& reason) {
    if (close_code_ || finished_) return;
    close_code_ = code;
    close_reason_ = reason;
    if (!writing_) StartClose();
  }
  void RequestDone() {
    if (pending_ > 0) --pending_;
  }
  // Quit or the end of the user's session: the page is told the bridge goes away.
  void GoingAway() { CloseAfterWrites(websocket::close_code::going_away, "bridge closing"); }
  // The page did not answer in time: dropped.
  void Abort() { Finish("bridge closed"); }

 private:
  void OnAccepted(beast::error_code ec) {
    server_->HandshakeEnded();
    if (ec || server_->stopping()) return;
    id_ = server_->Add(shared_from_this());
    server_->config().log->Write(bridge::log::Connected(id_, origin_));
    Apartment::Setup setup;
    setup.connection = id_;
    setup.out = std::make_shared<ConnectionOutbox>(server_->io(), weak_from_this());
    setup.controls = server_->config().controls;
    setup.limits = server_->config().limits;
    setup.log = server_->config().log;
    std::weak_ptr<Server::State> server = server_;
    setup.request_done = [server, weak = weak_from_this()] {
      if (auto state = server.lock()) {
        asio::post(state->io(), [weak] {
          if (auto self = weak.lock()) self->RequestDone();
        });
      }
    };
    setup.finished = [server](Apartment* apartment) {
      if (auto state = server.lock()) {
        asio::post(state->io(), [server, apartment] {
          if (auto alive = server.lock()) alive->Ended(apartment);
        });
      }
    };
    apartment_ = std::make_unique<Apartment>(std::move(setup));
    if (!apartment_->Start()) {
      Finish("apartment");
      return;
    }
    Read();
  }

  // A message is read in pieces, never more than one byte past the limit, so a message
  // above it is known without being held.
  void Read() {
    const std::size_t limit = server_->config().limits.message_bytes;
    const std::size_t room = limit + 1 - std::min(buffer_.size(), limit);
    ws_.async_read_some(buffer_, room, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(beast::error_code ec) {
    if (!ec && buffer_.size() > server_->config().limits.message_bytes) {
      // The close handshake reads and drops the rest of the message until the page's
      // close (or the time limit), so the page receives the close frame.
      buffer_.consume(buffer_.size());
      CloseAfterWrites(websocket::close_code::too_big, "message too big");
      return;
    }
    if (!ec && !ws_.is_message_done()) {
      Read();
      return;
    }
    if (ec) {
      // A close handshake from the page ends the read too; its code says it was one.
      const auto& reason = ws_.reason();
      Finish(ec == websocket::error::closed || reason.code != websocket::close_code::none
                 ? "closed by the page (" + std::to_string(reason.code) + ")"
                 : ec.message());
      return;
    }
    if (!ws_.got_text()) {
      buffer_.consume(buffer_.size());
      CloseAfterWrites(websocket::close_code::protocol_error, "binary frame");
      return;
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (pending_ >= server_->config().limits.pending_calls) {
      Queue(bridge::Session::PendingLimitReply(text));
    } else {
      ++pending_;
      apartment_->Post(std::move(text));
    }
    Read();
  }

  void Write() {
    if (outgoing_.empty()) {
      writing_ = false;
      if (close_code_) StartClose();
      return;
    }
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(outgoing_.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      self->outgoing_.pop_front();
                      if (ec) {
                        self->writing_ = false;
                        self->Finish(ec.message());
                        return;
                      }
                      self->Write();
                    });
  }

  void StartClose() {
    if (closing_ || finished_) return;
    closing_ = true;
    // The close waits for the page's close, reading and dropping what it still sends,
    // then shuts the socket down; a page that does not answer is not waited for long.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kCloseTimeLimit;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(*close_code_), close_reason_),
                    [self = shared_from_this()](beast::error_code) {
                      self->Finish(self->close_reason_);
                    });
  }

  // The page is gone: its apartment releases its controls and ends on its own.
  void Finish(const std::string& why) {
    if (finished_) return;
    finished_ = true;
    RetireApartment();
    if (id_) {
      server_->config().log->Write(bridge::log::Closed(id_, why));
      server_->Remove(id_);
    }
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  void RetireApartment() {
    if (!apartment_) return;
    apartment_->Close();
    server_->Retire(std::move(apartment_));
  }

  std::shared_ptr<Server::State> server_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::string origin_;
  std::uint64_t id_ = 0;
  std::unique_ptr<Apartment> apartment_;
  std::size_t pending_ = 0;
  std::deque<std::string> outgoing_;
  bool writing_ = false;
  std::optional<unsigned short> close_code_;
  std::string close_reason_;
  bool closing_ = false;
  bool finished_ = false;
};

void ConnectionOutbox::Send(std::string text) {
  asio::post(io_, [weak = connection_, text = std::move(text)]() mutable {
    if (auto connection = weak.lock()) connection->Queue(std::move(text));
  });
}

void ConnectionOutbox::Close(unsigned short code, const std::string& reason) {
  asio::post(io_, [weak = connection_, code, reason] {
    if (auto connection = weak.lock()) connection->CloseAfterWrites(code, reason);
  });
}

namespace {

// The first request of a TCP connection: the WebSocket upgrade, or with --examples a
// file. Refused upgrades are logged with their origin and host.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  HttpRequest(std::shared_ptr<Server::State> server, tcp::socket socket)
      : server_(std::move(server)), stream_(std::move(socket)) {}

  void Start() {
    parser_.header_limit(kHeaderLimit);
    parser_.body_limit(0);
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    if (ec) return;
    http::request<http::empty_body> request = parser_.release();
    const auto& config = server_->config();
    if (websocket::is_upgrade(request)) {
      const std::string host = HeaderOf(request, http::field::host);
      const std::string origin = HeaderOf(request, http::field::origin);
      const char* refusal = nullptr;
      http::status status = http::status::forbidden;
      if (request.target() != "/") {
        refusal = "path";
        status = http::status::not_found;
      } else if (!bridge::IsBridgeHost(host, config.port)) {
        refusal = "host";
      } else if (!config.origins.Allows(origin)) {
        refusal = "origin";
      } else if (!server_->RoomForConnection() || server_->stopping()) {
        refusal = "connections";
        status = http::status::service_unavailable;
      }
      if (refusal) {
        config.log->Write(bridge::log::Refused(origin, host, refusal));
        Respond(status, "text/plain; charset=utf-8", std::string(http::obsolete_reason(status)) + "\n");
        return;
      }
      stream_.expires_never();
      server_->HandshakeStarted();
      auto connection = std::make_shared<WebSocketConnection>(server_, stream_.release_socket());
      connection->Accept(std::move(request), origin);
      return;
    }
    // The files too only under the bridge's own name: a page on a name that resolves to
    // the loopback address reads nothing from here.
    if (config.examples && request.method() == http::verb::get &&
        !bridge::IsBridgeHost(HeaderOf(request, http::field::host), config.port)) {
      Respond(http::status::forbidden, "text/plain; charset=utf-8", "Forbidden\n");
      return;
    }
    if (config.examples && request.method() == http::verb::get) {
      const auto target = request.target();
      if (const auto file = bridge::MapStaticFile(std::string_view(target.data(), target.size()))) {
        std::string body;
        std::wstring path = config.files_root + ToWide(file->path);
        for (auto& c : path) c = c == L'/' ? L'\\' : c;
        if (ReadWholeFile(path, body)) {
          Respond(http::status::ok, file->content_type, std::move(body));
          return;
        }
      }
    }
    Respond(http::status::not_found, "text/plain; charset=utf-8", "Not Found\n");
  }

  void Respond(http::status status, const std::string& type, std::string body) {
    auto response = std::make_shared<http::response<http::string_body>>(status, 11);
    response->set(http::field::server, "devicebridge");
    response->set(http::field::content_type, type);
    response->set(http::field::cache_control, "no-store");
    response->keep_alive(false);
    response->body() = std::move(body);
    response->prepare_payload();
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code, std::size_t) {
                        beast::error_code ignored;
                        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      });
  }

  std::shared_ptr<Server::State> server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> parser_;
};

}  // namespace

bool Server::State::Listen(std::string& error) {
  beast::error_code ec;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), config_.port);
  acceptor_.open(endpoint.protocol(), ec);
  // Exclusive: no other program may bind the same port beside the bridge.
  if (!ec) {
    acceptor_.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true), ec);
    ec = {};
  }
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(config_.port) + ": " + ec.message();
    return false;
  }
  config_.log->Write(bridge::log::Listening(config_.port));
  return true;
}

void Server::State::Accept() {
  acceptor_.async_accept(asio::make_strand(io_), [self = shared_from_this()](beast::error_code ec,
                                                                             tcp::socket socket) {
    if (ec || self->stopping_) return;
    std::make_shared<HttpRequest>(self, std::move(socket))->Start();
    self->Accept();
  });
}

std::uint64_t Server::State::Add(const std::shared_ptr<WebSocketConnection>& connection) {
  const std::uint64_t id = next_id_++;
  connections_[id] = connection;
  PagesChanged();
  return id;
}

void Server::State::Remove(std::uint64_t id) {
  if (connections_.erase(id)) PagesChanged();
  if (stopping_ && connections_.empty()) io_.stop();
}

void Server::State::Retire(std::unique_ptr<Apartment> apartment) {
  Apartment* key = apartment.get();
  if (ended_.erase(key)) return;  // its thread has ended: joined as `apartment` goes
  retiring_.emplace(key, std::move(apartment));
}

void Server::State::Ended(Apartment* apartment) {
  if (!retiring_.erase(apartment)) ended_.insert(apartment);
}

void Server::State::StopAll() {
  stopping_ = true;
  beast::error_code ignored;
  acceptor_.close(ignored);
  if (connections_.empty()) {
    io_.stop();
    return;
  }
  for (auto& [id, weak] : connections_) {
    if (auto connection = weak.lock()) connection->GoingAway();
  }
}

void Server::State::StopNow() {
  // Copied: each Abort takes its connection off the list.
  std::vector<std::weak_ptr<WebSocketConnection>> left;
  for (auto& [id, weak] : connections_) left.push_back(weak);
  for (auto& weak : left) {
    if (auto connection = weak.lock()) connection->Abort();
  }
  io_.stop();
}

Server::Server(ServerConfig config) : state_(std::make_shared<State>(std::move(config))) {}

Server::~Server() { Stop(); }

bool Server::Start(std::string& error) {
  if (!state_->Listen(error)) return false;
  state_->Accept();
  thread_ = std::thread([state = state_] { state->io().run(); });
  return true;
}

void Server::Stop() {
  if (!thread_.joinable()) return;
  // Every page is told; once their connections have closed nothing is left to run and
  // the network thread ends. A page that does not answer the close is not waited for.
  auto deadline = std::make_shared<asio::steady_timer>(state_->io(), kStopWait);
  asio::post(state_->io(), [state = state_, deadline] {
    state->StopAll();
    deadline->async_wait([state](beast::error_code ec) {
      if (!ec) state->StopNow();
    });
  });
  thread_.join();
  // Their controls are released when a running call returns: wait for that too.
  state_->JoinApartments();
}

}  // namespace devicebridge
