#pragma once
// Frame-time diagnostics: the recent frame times and frame rates, each with
// an exponential moving average for steady on-screen readouts.
#include "engine/time/timer.hpp"

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

namespace engine::diag {

// One measured series: a bounded history, oldest first, and its smoothed
// value. The first sample seeds the average; each later one moves it by
// `smoothing` x (sample - average).
class Diagnostic {
public:
    // Throws std::invalid_argument for an empty history or a smoothing factor
    // outside (0, 1].
    Diagnostic(std::size_t history_length, double smoothing);

    // Non-finite samples are ignored.
    void add(double value);
    void clear();

    // None while the history is empty.
    std::optional<double> latest() const;
    std::optional<double> smoothed() const;
    // Oldest first, at most history_length() samples.
    const std::deque<double>& history() const { return history_; }
    std::size_t history_length() const { return history_length_; }
    double smoothing() const { return smoothing_; }

private:
    std::size_t history_length_;
    double smoothing_;
    std::deque<double> history_;
    std::optional<double> average_;
};

class FrameTimeDiagnostics {
public:
    static constexpr std::size_t default_history_length = 120;
    // Names under which get() finds the two series.
    static constexpr std::string_view fps_path = "fps";
    static constexpr std::string_view frame_time_path = "frame_time";

    // Smoothing factor 2 / (history + 1), the usual choice for an average
    // that weighs about as much as the history it stands for.
    explicit FrameTimeDiagnostics(std::size_t history_length = default_history_length);

    // Records one frame. A zero-length frame adds its frame time but no frame
    // rate (it has none); a negative or non-finite one is ignored.
    void add_frame(Seconds frame_time);

    // Frames per second, 1 / frame time.
    const Diagnostic& fps() const { return fps_; }
    // Frame times in seconds.
    const Diagnostic& frame_time() const { return frame_time_; }

    // The series under `path` ("fps" or "frame_time"), or null.
    const Diagnostic* get(std::string_view path) const;

private:
    Diagnostic fps_;
    Diagnostic frame_time_;
};

}  // namespace engine::diag
