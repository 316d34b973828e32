/*
 * Keeps bounded series of frame times and frame rates, each with an exponential moving average. A
 * frame's duration is checked once, then fed to both series.
 */
#include "engine/diag/frame_time.hpp"

#include <cmath>
#include <stdexcept>

namespace engine::diag {

Diagnostic::Diagnostic(std::size_t history_length, double smoothing)
    : history_length_(history_length), smoothing_(smoothing) {
    if (history_length == 0) throw std::invalid_argument("a diagnostic needs room for at least one sample");
    // Negated so that NaN, which fails every comparison, is refused too.
    if (!(smoothing > 0.0 && smoothing <= 1.0)) {
        throw std::invalid_argument("a diagnostic's smoothing factor lies in (0, 1]");
    }
}

void Diagnostic::add(double value) {
    // A single NaN or infinity would stay in the running average for good.
    if (!std::isfinite(value)) return;
    if (history_.size() == history_length_) history_.pop_front();
    history_.push_back(value);
    // With smoothing 0.5, samples 10 and 20 give 10, then 10 + 0.5 x 10 = 15.
    average_ = average_ ? *average_ + smoothing_ * (value - *average_) : value;
}

void Diagnostic::clear() {
    history_.clear();
    average_.reset();
}

std::optional<double> Diagnostic::latest() const {
    if (history_.empty()) return std::nullopt;
    return history_.back();
}

std::optional<double> Diagnostic::smoothed() const { return average_; }

// A history of 120 gives a factor of 2 / 121, about 0.0165.
FrameTimeDiagnostics::FrameTimeDiagnostics(std::size_t history_length)
    : fps_(history_length, 2.0 / (static_cast<double>(history_length) + 1.0)),
      frame_time_(history_length, 2.0 / (static_cast<double>(history_length) + 1.0)) {}

void FrameTimeDiagnostics::add_frame(Seconds frame_time) {
    const double seconds = frame_time.count();
    if (!std::isfinite(seconds) || seconds < 0.0) return;
    frame_time_.add(seconds);
    // Skipping zero avoids a division by zero, so this series can hold fewer samples than the
    // frame times.
    if (seconds > 0.0) fps_.add(1.0 / seconds);
}

const Diagnostic* FrameTimeDiagnostics::get(std::string_view path) const {
    if (path == fps_path) return &fps_;
    if (path == frame_time_path) return &frame_time_;
    return nullptr;
}

}  // namespace engine::diag
