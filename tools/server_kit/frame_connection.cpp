/*
 * Turns a TLS socket into decoded client messages for the owner and an ordered stream of writes
 * back to the peer. start() runs the handshake, after which read() keeps re-issuing itself and
 * pump() drains ops_ one operation at a time. Until ready_ is set, sends and closes only collect
 * in ops_. The pending callbacks hold a shared_ptr to the object, so a shared_ptr must already own
 * it when start() begins a handshake. Failures, closes and resets lead to end(), which acts once.
 */
#include "tools/server_kit/frame_connection.hpp"

#include "tools/server_kit/server_codec.hpp"

namespace server_kit {

using asio::ip::tcp;

FrameConnection::FrameConnection(tcp::socket socket, asio::ssl::context& tls, Limits limits)
    : stream_(std::move(socket), tls), handshake_timer_(stream_.get_executor()), limits_(limits) {
    std::error_code ignored;
    stream_.lowest_layer().set_option(tcp::no_delay(true), ignored);
}

void FrameConnection::start(Handlers handlers, bool handshake) {
    handlers_ = std::move(handlers);
    if (!handshake) return;
    if (limits_.handshake_timeout.count() > 0) {
        handshake_timer_.expires_after(limits_.handshake_timeout);
        handshake_timer_.async_wait([self = shared_from_this()](std::error_code ec) {
            // Cancelling cannot recall a wait that has already expired and been queued, so ready_
            // is checked as well as the error.
            if (!ec && !self->ready_) self->end();
        });
    }
    stream_.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](std::error_code ec) {
        self->handshake_timer_.cancel();
        if (self->ended_) return;
        if (ec) return self->end();
        self->ready_ = true;
        if (self->handlers_.on_ready) self->handlers_.on_ready();
        if (self->ended_) return;
        self->read();
        self->pump();
    });
}

void FrameConnection::read() {
    stream_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](std::error_code ec, std::size_t n) {
        if (self->ended_) return;
        auto& buffer = self->buffer_;
        buffer.insert(buffer.end(), self->chunk_.begin(), self->chunk_.begin() + static_cast<long>(n));
        std::size_t used = 0;
        for (;;) {
            auto decoded = decode_client(std::span(buffer).subspan(used));
            if (decoded.waiting()) break;
            used += decoded.consumed;
            if (auto* message = decoded.message()) {
                if (self->handlers_.on_message) self->handlers_.on_message(std::move(*message));
            } else if (!self->handlers_.on_bad_frame || !self->handlers_.on_bad_frame(*decoded.error())) {
                return self->end();
            }
            if (self->ended_) return;
        }
        // Only whole frames are dropped: with 10 bytes holding two 4-byte frames, used is 8 and
        // the last 2 bytes wait for the next read. The error is looked at afterwards, so bytes
        // that came with it are still decoded.
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(used));
        if (ec) return self->end();
        self->read();
    });
}

void FrameConnection::send(std::vector<std::uint8_t> bytes) {
    if (ended_) return;
    queued_bytes_ += bytes.size();
    // The count includes the write in progress: with a limit of 100 and 60 bytes unwritten, a send
    // of 50 makes 110 and ends the connection.
    if (limits_.max_queued_bytes && queued_bytes_ > limits_.max_queued_bytes) return end();
    queue(std::move(bytes));
}

void FrameConnection::send(const network::messages::ServerMessage& message) {
    std::vector<std::uint8_t> bytes;
    if (encode_server(message, bytes)) send(std::move(bytes));
}

void FrameConnection::close() { queue(CloseOp{}); }

void FrameConnection::reset() { queue(ResetOp{}); }

void FrameConnection::queue(Op op) {
    if (ended_) return;
    ops_.push_back(std::move(op));
    pump();
}

// Runs the queued operations one at a time, in order.
void FrameConnection::pump() {
    if (writing_ || ended_ || !ready_ || ops_.empty()) return;
    Op op = std::move(ops_.front());
    ops_.pop_front();
    writing_ = true;
    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&op)) {
        // The callback shares the buffer because async_write does not copy it and op dies when
        // pump() returns.
        auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes));
        asio::async_write(stream_, asio::buffer(*data), [self = shared_from_this(), data](std::error_code ec, std::size_t) {
            self->writing_ = false;
            self->queued_bytes_ -= std::min(self->queued_bytes_, data->size());
            if (ec) return self->end();
            self->pump();
        });
    } else if (std::holds_alternative<CloseOp>(op)) {
        // A peer that never answers the close notification is cut off.
        handshake_timer_.expires_after(std::chrono::seconds(5));
        // writing_ stays true from here on, so nothing queued after the close is sent.
        handshake_timer_.async_wait([self = shared_from_this()](std::error_code ec) {
            if (!ec) self->end();
        });
        stream_.async_shutdown([self = shared_from_this()](std::error_code) { self->end(); });
    } else {
        std::error_code ignored;
        // A linger time of zero makes the close in end() send a TCP reset.
        stream_.lowest_layer().set_option(asio::socket_base::linger(true, 0), ignored);
        end();
    }
}

void FrameConnection::cut() {
    std::error_code ignored;
    stream_.lowest_layer().set_option(asio::socket_base::linger(true, 0), ignored);
    end();
}

void FrameConnection::end() {
    if (ended_) return;
    ended_ = true;
    ops_.clear();
    handshake_timer_.cancel();
    std::error_code ignored;
    stream_.lowest_layer().close(ignored);
    if (handlers_.on_ended) {
        // Moved to a local so that the function outlives the call even if it drops the last
        // reference to this connection.
        auto on_ended = std::move(handlers_.on_ended);
        on_ended();
    }
}

}  // namespace server_kit
