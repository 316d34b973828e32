/*
 * Drives a world through a fixed sequence of schedules, one pass per frame. The clocks move before
 * the First stage and put game time into the fixed clock's accumulator, which is spent later in
 * the frame in whole steps. After the last stage the frame drops old removal records and looks for
 * an exit message, whose status ends the default loop.
 */
#include "engine/app/app.hpp"

#include <algorithm>

namespace engine {

namespace {
// Indexed by the enum value, so the names must keep the order of StageId. Count has no name and
// must not be passed.
const char* stage_name(StageId id) {
    static const char* names[] = {"PreStartup", "Startup",   "PostStartup", "First", "PreUpdate", "StateTransition",
                                  "FixedUpdate", "Update",   "PostUpdate",  "Last",  "Extract"};
    return names[static_cast<std::size_t>(id)];
}
}  // namespace

App::App() {
    // Every schedule must exist before configure_sets below, which dereferences the stage's
    // pointer.
    for (std::size_t i = 0; i < stages_.size(); ++i)
        stages_[i] = std::make_unique<Schedule>(stage_name(static_cast<StageId>(i)));
    world_.insert_resource(Time{});
    world_.insert_resource(RealTime{});
    world_.insert_resource(FixedTime{});
    add_message<AppExit>();
    configure_sets(PostUpdate, set<UiLayoutSet>().before<UiTextLayoutSet>().before<TransformPropagateSet>(),
                   set<UiTextLayoutSet>(), set<WorldTextLayoutSet>().before<TransformPropagateSet>(),
                   set<TransformPropagateSet>().before<VisibilityPropagateSet>(), set<VisibilityPropagateSet>());
    configure_sets(Extract, set<RenderExtractSet>());
}

App::~App() = default;

void App::advance_clocks() {
    Seconds real{0.0};
    auto* strategy = world_.resource<TimeUpdateStrategy>();
    if (strategy && strategy->manual) {
        real = *strategy->manual;
    } else {
        auto now = std::chrono::steady_clock::now();
        if (last_instant_) real = now - *last_instant_;
        last_instant_ = now;
    }
    // Written as a negation so that NaN becomes zero too; a plain test for less than zero would
    // let it through.
    if (!(real.count() >= 0.0)) real = Seconds{0.0};
    auto& rt = world_.resource_mut<RealTime>()->edit();
    rt.delta = real;
    rt.elapsed += real;
    auto& time = world_.resource_mut<Time>()->edit();
    // Game time is capped but real time is not. The accumulator gets the capped value, so a long
    // stall cannot demand an unbounded run of fixed steps.
    time.delta = std::min(real, time.max_delta);
    time.elapsed += time.delta;
    world_.resource_mut<FixedTime>()->edit().accumulator += time.delta;
}

// Spends the accumulator in whole steps and keeps the rest for later frames. At 64 steps per
// second a step is 15.625 ms, so 40 ms gives two steps and leaves 8.75 ms. A timestep of zero or
// less runs none, as the loop would otherwise never end.
void App::run_fixed_steps() {
    FixedTime* fixed = &world_.resource_mut<FixedTime>()->edit();
    while (fixed->timestep.count() > 0.0 && fixed->accumulator >= fixed->timestep) {
        fixed->accumulator -= fixed->timestep;
        fixed->elapsed += fixed->timestep;
        // Inside the fixed update, Time reads as the fixed clock.
        Time frame = *world_.resource<Time>();
        Time& time = world_.resource_mut<Time>()->edit();
        time.delta = fixed->timestep;
        time.elapsed = fixed->elapsed;
        schedule(FixedUpdate).run(world_);
        // Only delta and elapsed are put back, so a change a fixed system makes to another field
        // of Time stays.
        Time& after = world_.resource_mut<Time>()->edit();
        after.delta = frame.delta;
        after.elapsed = frame.elapsed;
        // Fetched again because the systems just run had the whole world and may have replaced the
        // resource.
        fixed = &world_.resource_mut<FixedTime>()->edit();
    }
}

void App::update() {
    Tick frame_start = world_.change_tick();
    if (!started_) {
        started_ = true;
        schedule(PreStartup).run(world_);
        schedule(Startup).run(world_);
        schedule(PostStartup).run(world_);
    }
    advance_clocks();
    for (auto& update_messages : message_updates_) update_messages(world_);
    schedule(First).run(world_);
    schedule(PreUpdate).run(world_);
    states_.transition(world_);
    schedule(StateTransition).run(world_);
    run_fixed_steps();
    schedule(Update).run(world_);
    schedule(PostUpdate).run(world_);
    schedule(Last).run(world_);
    schedule(Extract).run(world_);

    // Removals stay visible for two frames, like messages.
    world_.trim_removed(previous_frame_tick_);
    previous_frame_tick_ = frame_start;

    if (!exit_status_) {
        if (const auto* exits = world_.resource<Messages<AppExit>>()) {
            // The older buffer goes first, so the earliest message wins; the cursor skips entries
            // already looked at in a previous frame.
            for (const auto* list : {&exits->older(), &exits->current()})
                for (const auto& entry : *list)
                    if (entry.seq >= exit_cursor_ && !exit_status_) exit_status_ = entry.message.status;
            exit_cursor_ = exits->next_sequence();
        }
    }
}

std::vector<std::string> App::schedule_conflicts() {
    std::vector<std::string> lines;
    for (auto& stage : stages_)
        for (const auto& c : stage->conflicts()) {
            std::string data;
            for (const auto& d : c.data) data += (data.empty() ? "" : ", ") + d;
            lines.push_back(stage->name() + ": " + c.first + " / " + c.second + ": " + data);
        }
    return lines;
}

int App::run() {
    // A runner replaces the loop entirely, and its return value is the result even if no AppExit
    // was written.
    if (runner_) return runner_(*this);
    while (!exit_status_) update();
    return *exit_status_;
}

}  // namespace engine
