/*
 * Selects entities in two stages: each term first accepts or rejects a whole table through
 * matches(), then Added and Changed terms test single rows by tick. The indices of matching tables
 * are cached in a QueryState, and constructing a Query checks just the tables added since. A walk
 * prepares one Fetch per term for each table, holding raw pointers into its columns, and builds an
 * item per row from them. The Query and Single parameters tie this to systems: they supply the
 * cache and the run's ticks, and report writes through access().
 */
#pragma once
// Queries: the entities whose components match, walked table by table.
//
//   Query<Entity, Mut<Position>, const Speed&, With<Moving>, Without<Frozen>> q;
//   for (auto [e, pos, speed] : q) pos.edit().x += speed.x;
//
// Items: Entity; const T& (read); Mut<T> (write, see mut.hpp); const T*
// (optional read, null when absent); Opt<Mut<T>> (optional write,
// std::optional<Mut<T>>). Filters: With<T>, Without<T>, Added<T>, Changed<T>
// (since this system last ran; an insertion counts), Or<Filters...>.
// A query with one item yields the item itself, otherwise a std::tuple.
//
// In exclusive code (a system taking World&, a test), a one-off query:
//   for (auto [e, node] : world.query<Entity, const Node&>()) ...
// It has no memory of earlier runs: Changed<T> and Added<T> match everything.
//
// Other parameters: Single<...> (the system is skipped unless exactly one
// entity matches) and RemovedComponents<T> (entities that lost T, or were
// despawned with it, since the system last ran).
#include "engine/ecs/mut.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine {

template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Added {};
template <class T>
struct Changed {};
template <class... Fs>
struct Or {};
template <class T>
struct Opt {};

// The contract of one query term. matches() judges a whole table; Fetch::init() is called for a
// table, then get(row) yields an item or, for a filter, test(row) a verdict. access() and
// may_pass() are optional and found by requires-expressions. The primary template has no
// definition, so an unsupported term such as a plain Position does not compile.
template <class T>
struct QueryTerm;

// Filters treat last_run as exclusive: with last_run 10, a tick of 10 is old and 11 is new.
// this_run is the tick that Mut stamps on what it changes.
struct QueryCtx {
    Tick last_run;
    Tick this_run;
};

template <>
struct QueryTerm<Entity> {
    static constexpr bool is_filter = false, row_level = false;
    using Item = Entity;
    static bool matches(const Table&) { return true; }
    struct Fetch {
        const Entity* entities = nullptr;
        void init(Table& t, const QueryCtx&) { entities = t.entities().data(); }
        Entity get(std::size_t row) const { return entities[row]; }
    };
};

template <class T>
struct QueryTerm<const T&> {
    static constexpr bool is_filter = false, row_level = false;
    using Item = const T&;
    static bool matches(const Table& t) { return t.has(detail::type_seq<T>()); }
    struct Fetch {
        const T* data = nullptr;
        void init(Table& t, const QueryCtx&) { data = t.column(detail::type_seq<T>())->template typed<T>(); }
        const T& get(std::size_t row) const { return data[row]; }
    };
};

namespace detail {
template <class T>
void write_component(SystemMeta& m) {
    m.writes.push_back({false, type_seq<T>(), &type_name<T>()});
}
template <class Term>
void term_access(SystemMeta& m) {
    if constexpr (requires { QueryTerm<Term>::access(m); }) QueryTerm<Term>::access(m);
}
// What a term demands of every entity the query reaches: components it must
// have or lack. Or<...>, optional items and Entity demand nothing.
template <class Term>
struct TermDemand {
    // Or<...> lands here because With<A> or With<B> inside it does not prove that every match has
    // A.
    static void add(std::vector<std::uint32_t>&, std::vector<std::uint32_t>&) {}
};
template <class T>
struct HasDemand {
    static void add(std::vector<std::uint32_t>& with, std::vector<std::uint32_t>&) { with.push_back(type_seq<T>()); }
};
template <class T>
struct TermDemand<const T&> : HasDemand<T> {};
template <class T>
struct TermDemand<Mut<T>> : HasDemand<T> {};
template <class T>
struct TermDemand<With<T>> : HasDemand<T> {};
template <class T>
struct TermDemand<Added<T>> : HasDemand<T> {};
template <class T>
struct TermDemand<Changed<T>> : HasDemand<T> {};
template <class T>
struct TermDemand<Without<T>> {
    static void add(std::vector<std::uint32_t>&, std::vector<std::uint32_t>& without) {
        without.push_back(type_seq<T>());
    }
};
// The writes of a query, each with the query's demands.
template <class... Ts>
void query_access(SystemMeta& m) {
    // m.writes may already hold entries of the system's other parameters, so only those from
    // `first` on get this query's demands. Query<Mut<A>, With<B>, Without<C>> adds one write of A,
    // with A and B in `with` and C in `without`.
    const std::size_t first = m.writes.size();
    (term_access<Ts>(m), ...);
    if (first == m.writes.size()) return;
    std::vector<std::uint32_t> with, without;
    (TermDemand<Ts>::add(with, without), ...);
    for (std::size_t i = first; i < m.writes.size(); ++i) {
        m.writes[i].with = with;
        m.writes[i].without = without;
    }
}
}  // namespace detail

template <class T>
struct QueryTerm<Mut<T>> {
    static constexpr bool is_filter = false, row_level = false;
    static void access(SystemMeta& m) { detail::write_component<T>(m); }
    using Item = Mut<T>;
    static bool matches(const Table& t) { return t.has(detail::type_seq<T>()); }
    struct Fetch {
        T* data = nullptr;
        Tick* changed = nullptr;
        Tick now = 0;
        // Marks the column once per table, whether or not a row is edited; a row's own tick moves
        // only through the Mut handed out. A Changed<T> reader may therefore walk the table and
        // still reject every row. The column is not checked for null, so the table must be known
        // to have T.
        void init(Table& t, const QueryCtx& q) {
            Column* c = t.column(detail::type_seq<T>());
            // Write access may write: the column counts as changed now.
            c->note_changed(q.this_run);
            data = c->template typed<T>();
            changed = c->changed.data();
            now = q.this_run;
        }
        Mut<T> get(std::size_t row) const { return Mut<T>(data + row, changed + row, now); }
    };
};

template <class T>
struct QueryTerm<const T*> {
    static constexpr bool is_filter = false, row_level = false;
    using Item = const T*;
    static bool matches(const Table&) { return true; }
    struct Fetch {
        const T* data = nullptr;
        void init(Table& t, const QueryCtx&) {
            Column* c = t.column(detail::type_seq<T>());
            data = c ? c->template typed<T>() : nullptr;
        }
        const T* get(std::size_t row) const { return data ? data + row : nullptr; }
    };
};

template <class T>
struct QueryTerm<Opt<Mut<T>>> {
    static constexpr bool is_filter = false, row_level = false;
    static void access(SystemMeta& m) { detail::write_component<T>(m); }
    using Item = std::optional<Mut<T>>;
    static bool matches(const Table&) { return true; }
    struct Fetch {
        // May still hold an earlier table's pointers when `present` is false, so get() must look
        // at `present` first.
        typename QueryTerm<Mut<T>>::Fetch inner;
        bool present = false;
        void init(Table& t, const QueryCtx& q) {
            present = t.has(detail::type_seq<T>());
            if (present) inner.init(t, q);
        }
        Item get(std::size_t row) const { return present ? Item(inner.get(row)) : std::nullopt; }
    };
};

// Without Mut, Opt<T> is another spelling of const T*: the item is a pointer, not a std::optional.
template <class T>
struct QueryTerm<Opt<T>> : QueryTerm<const T*> {};

template <class T>
struct QueryTerm<With<T>> {
    static constexpr bool is_filter = true, row_level = false;
    static bool matches(const Table& t) { return t.has(detail::type_seq<T>()); }
    struct Fetch {
        void init(Table&, const QueryCtx&) {}
        // Reached through an Or that also has a row-level part: once the table qualifies, each of
        // its rows passes this part.
        bool test(std::size_t) const { return true; }
    };
};

template <class T>
struct QueryTerm<Without<T>> {
    static constexpr bool is_filter = true, row_level = false;
    static bool matches(const Table& t) { return !t.has(detail::type_seq<T>()); }
    struct Fetch {
        void init(Table&, const QueryCtx&) {}
        bool test(std::size_t) const { return true; }
    };
};

namespace detail {
// Whether a term lets any row of a table it matches through (row filters
// answer from their column's tick bounds; every other term lets all through).
template <class Term>
bool term_may_pass(const Table& t, const QueryCtx& q) {
    // A needless true costs only a walk over the rows, but false must be certain, since the whole
    // table is then skipped.
    if constexpr (requires { QueryTerm<Term>::may_pass(t, q); })
        return QueryTerm<Term>::may_pass(t, q);
    else
        return true;
}

template <class T, bool UseAdded>
struct TickFilter {
    static constexpr bool is_filter = true, row_level = true;
    static bool matches(const Table& t) { return t.has(type_seq<T>()); }
    // Whether any row of a matching table can pass.
    static bool may_pass(const Table& t, const QueryCtx& q) {
        const Column* c = t.column(type_seq<T>());
        // The bound must be no lower than any tick in the column. With last_run 10 and a bound of
        // 10 no row can be newer, so the table is skipped; with a bound of 12 each row still has
        // to pass test().
        return (UseAdded ? c->added_bound : c->changed_bound) > q.last_run;
    }
    struct Fetch {
        const Tick* ticks = nullptr;
        Tick last_run = 0;
        void init(Table& t, const QueryCtx& q) {
            Column* c = t.column(type_seq<T>());
            ticks = UseAdded ? c->added.data() : c->changed.data();
            last_run = q.last_run;
        }
        bool test(std::size_t row) const { return ticks[row] > last_run; }
    };
};
}  // namespace detail

template <class T>
struct QueryTerm<Added<T>> : detail::TickFilter<T, true> {};
template <class T>
struct QueryTerm<Changed<T>> : detail::TickFilter<T, false> {};

template <class... Fs>
struct QueryTerm<Or<Fs...>> {
    // One row-level part makes the whole Or row-level. In Or<With<A>, Changed<B>>, a table with A
    // passes all its rows, even without B; a table with just B passes the rows whose B changed.
    static constexpr bool is_filter = true, row_level = (QueryTerm<Fs>::row_level || ...);
    static bool matches(const Table& t) { return (QueryTerm<Fs>::matches(t) || ...); }
    static bool may_pass(const Table& t, const QueryCtx& q) {
        // matches() has to come first: a part's may_pass() reads a column that the table may lack.
        return ((QueryTerm<Fs>::matches(t) && detail::term_may_pass<Fs>(t, q)) || ...);
    }
    struct Fetch {
        std::tuple<typename QueryTerm<Fs>::Fetch...> parts;
        // Which parts apply to the current table. The others are not initialised for it, and their
        // pointers may be null or left from another table, so test_parts() checks the flag first.
        bool active[sizeof...(Fs)] = {};
        void init(Table& t, const QueryCtx& q) {
            init_parts(t, q, std::index_sequence_for<Fs...>{});
        }
        bool test(std::size_t row) const { return test_parts(row, std::index_sequence_for<Fs...>{}); }

    private:
        template <std::size_t... I>
        void init_parts(Table& t, const QueryCtx& q, std::index_sequence<I...>) {
            ((active[I] = QueryTerm<Fs>::matches(t), active[I] ? std::get<I>(parts).init(t, q) : void()), ...);
        }
        template <std::size_t... I>
        bool test_parts(std::size_t row, std::index_sequence<I...>) const {
            return ((active[I] && std::get<I>(parts).test(row)) || ...);
        }
    };
};

namespace detail {
// Builds the item tuple recursively and leaves filters out: Entity, With<A>, const B& becomes
// std::tuple<Entity, const B&>. ItemShape then unwraps a tuple of one.
template <class... Ts>
struct ItemsOf;
template <>
struct ItemsOf<> {
    using type = std::tuple<>;
};
template <class T, class Rest, bool Filter = QueryTerm<T>::is_filter>
struct PrependItem {
    using type = Rest;
};
template <class T, class... Rest>
struct PrependItem<T, std::tuple<Rest...>, false> {
    using type = std::tuple<typename QueryTerm<T>::Item, Rest...>;
};
template <class T, class... Rest>
struct ItemsOf<T, Rest...> {
    using type = typename PrependItem<T, typename ItemsOf<Rest...>::type>::type;
};
template <class Tuple>
struct ItemShape {
    using type = Tuple;
};
template <class One>
struct ItemShape<std::tuple<One>> {
    using type = One;
};
// What get()/single() return: a pointer for a single reference item, an
// optional otherwise.
template <class Item>
struct Maybe {
    using type = std::optional<Item>;
};
template <class T>
struct Maybe<const T&> {
    using type = const T*;
};
}  // namespace detail

// Per-system cache of the tables a query matches; tables are never removed,
// so only new ones need checking.
struct QueryState {
    // Indices of matching tables. A table is judged once and not asked again, so a state belongs
    // to one world and one list of terms.
    std::vector<std::uint32_t> tables;
    // How many tables have been checked, matching or not: with 5 seen and 7 in the world,
    // refresh() checks indices 5 and 6.
    std::size_t seen = 0;
};

template <class... Ts>
class Query {
public:
    using Item = typename detail::ItemShape<typename detail::ItemsOf<Ts...>::type>::type;
    using MaybeItem = typename detail::Maybe<Item>::type;
    static constexpr bool row_filtered = (QueryTerm<Ts>::row_level || ...);

    Query(World& world, QueryState& state, Tick last_run, Tick this_run)
        : world_(&world), state_(&state), ctx_{last_run, this_run} {
        refresh(world, state);
    }

    static bool matches(const Table& t) { return (QueryTerm<Ts>::matches(t) && ...); }
    static void refresh(World& world, QueryState& state) {
        for (; state.seen < world.table_count(); ++state.seen)
            if (matches(world.table(state.seen))) state.tables.push_back(static_cast<std::uint32_t>(state.seen));
    }

    struct Sentinel {};
    // Unless at the end, the iterator stands on a row that passes all filters. fetches_ points
    // into the current table and size_ is its size on entry, so adding or removing rows or
    // components directly in the world during a walk can leave both stale. Queued commands avoid
    // this, as they wait until the system returns.
    class Iterator {
    public:
        Iterator(const Query* q) : q_(q) { enter(0); }
        Item operator*() const { return q_->make_item(fetches_, row_); }
        Iterator& operator++() {
            if (++row_ == size_) {
                enter(table_ + 1);
            } else if constexpr (row_filtered) {
                skip();
            }
            return *this;
        }
        bool operator!=(Sentinel) const { return table_ < q_->state_->tables.size(); }
        bool operator==(Sentinel s) const { return !(*this != s); }

    private:
        void enter(std::size_t table) {
            for (table_ = table; table_ < q_->state_->tables.size(); ++table_) {
                Table& t = q_->world_->table(q_->state_->tables[table_]);
                size_ = t.size();
                if (size_ == 0) continue;
                if constexpr (row_filtered) {
                    // Tested before init_fetches(), because a Mut term marks its column there. A
                    // table with no fresh rows stays unmarked, and a Changed<T> beside a Mut<T> is
                    // judged by the bound from before this visit.
                    if (!q_->may_pass(t)) continue;
                }
                q_->init_fetches(fetches_, t);
                row_ = 0;
                if constexpr (row_filtered) {
                    skip();
                }
                return;
            }
        }
        // When the table runs out, enter() finds the next one and skips inside it itself, so this
        // loop must return instead of testing again.
        void skip() {
            while (!q_->passes(fetches_, row_)) {
                if (++row_ == size_) {
                    enter(table_ + 1);
                    return;
                }
            }
        }
        const Query* q_;
        std::tuple<typename QueryTerm<Ts>::Fetch...> fetches_;
        std::size_t table_ = 0, row_ = 0, size_ = 0;
    };

    Iterator begin() const { return Iterator(this); }
    Sentinel end() const { return {}; }

    // The item of one entity, if it matches.
    MaybeItem get(Entity e) const {
        auto loc = world_->location(e);
        // For a query of one const T* item, an empty optional means no match, while an optional
        // holding null means a match that lacks T.
        if (!loc) return MaybeItem{};
        Table& t = world_->table(loc->table);
        // Asks the terms directly rather than the cache, which may lack a table created after this
        // query was built.
        if (!matches(t)) return MaybeItem{};
        std::tuple<typename QueryTerm<Ts>::Fetch...> f;
        init_fetches(f, t);
        if (!passes(f, loc->row)) return MaybeItem{};
        return wrap(make_item(f, loc->row));
    }
    bool contains(Entity e) const {
        auto loc = world_->location(e);
        if (!loc) return false;
        Table& t = world_->table(loc->table);
        if (!matches(t)) return false;
        std::tuple<typename QueryTerm<Ts>::Fetch...> f;
        init_fetches(f, t);
        return passes(f, loc->row);
    }
    // The item when exactly one entity matches.
    MaybeItem single() const {
        auto it = begin();
        if (!(it != end())) return MaybeItem{};
        // Taken before ++it, which may move the fetches to another table. No match and several
        // matches both give an empty result.
        auto item = wrap(*it);
        ++it;
        return it != end() ? MaybeItem{} : item;
    }
    std::size_t count() const {
        // Without row filters each row of a matching table counts, so adding up sizes is enough
        // and Mut terms mark no column.
        if constexpr (!row_filtered) {
            std::size_t n = 0;
            for (auto t : state_->tables) n += world_->table(t).size();
            return n;
        } else {
            std::size_t n = 0;
            for (auto it = begin(); it != end(); ++it) ++n;
            return n;
        }
    }
    bool is_empty() const { return !(begin() != end()); }

    // Calls fn(item) for every match; the tightest loop for hot paths.
    template <class F>
    void for_each(F&& fn) const {
        // Takes the same steps per table as Iterator::enter(), so a change to the skipping rules
        // belongs in both. The row count is fixed before fn is called, so fn must not add or
        // remove rows in the table being walked.
        for (auto ti : state_->tables) {
            Table& t = world_->table(ti);
            std::size_t n = t.size();
            if (n == 0) continue;
            if constexpr (row_filtered) {
                if (!may_pass(t)) continue;
            }
            std::tuple<typename QueryTerm<Ts>::Fetch...> f;
            init_fetches(f, t);
            for (std::size_t row = 0; row < n; ++row) {
                if constexpr (row_filtered) {
                    if (!passes(f, row)) continue;
                }
                call_with(fn, make_item(f, row));
            }
        }
    }

private:
    // A single item is passed as it is; several are spread into separate arguments, so
    // Query<Entity, const A&> calls fn(entity, a). A query of filters alone calls fn() with no
    // argument.
    template <class F, class I>
    static void call_with(F& fn, I&& item) {
        if constexpr (std::tuple_size_v<typename detail::ItemsOf<Ts...>::type> == 1)
            fn(std::forward<I>(item));
        else
            std::apply(fn, std::forward<I>(item));
    }
    static MaybeItem wrap(Item item) {
        // For a reference Item, `item` is bound to the component in its column, so the address
        // does not point at a local of this function.
        if constexpr (std::is_reference_v<Item>)
            return &item;
        else
            return MaybeItem(std::move(item));
    }
    // False when the change filters rule out every row of `t` at once.
    bool may_pass(const Table& t) const { return (detail::term_may_pass<Ts>(t, ctx_) && ...); }
    void init_fetches(std::tuple<typename QueryTerm<Ts>::Fetch...>& f, Table& t) const {
        std::apply([&](auto&... fetch) { (fetch.init(t, ctx_), ...); }, f);
    }
    static bool passes(const std::tuple<typename QueryTerm<Ts>::Fetch...>& f, std::size_t row) {
        return passes_impl(f, row, std::index_sequence_for<Ts...>{});
    }
    template <std::size_t... I>
    static bool passes_impl(const std::tuple<typename QueryTerm<Ts>::Fetch...>& f, std::size_t row,
                            std::index_sequence<I...>) {
        return (term_passes<Ts>(std::get<I>(f), row) && ...);
    }
    template <class T, class F>
    static bool term_passes(const F& f, std::size_t row) {
        // Table-level filters were settled by matches(), so only row-level ones are asked.
        if constexpr (QueryTerm<T>::is_filter && QueryTerm<T>::row_level)
            return f.test(row);
        else
            return true;
    }
    static Item make_item(const std::tuple<typename QueryTerm<Ts>::Fetch...>& f, std::size_t row) {
        // Filters contribute an empty tuple and so vanish in tuple_cat(). A const T& item stays a
        // reference into the column; the component is not copied.
        auto all = make_items(f, row, std::index_sequence_for<Ts...>{});
        if constexpr (std::tuple_size_v<decltype(all)> == 1)
            return std::get<0>(std::move(all));
        else
            return all;
    }
    template <std::size_t... I>
    static auto make_items(const std::tuple<typename QueryTerm<Ts>::Fetch...>& f, std::size_t row,
                           std::index_sequence<I...>) {
        return std::tuple_cat(item_of<Ts>(std::get<I>(f), row)...);
    }
    template <class T, class F>
    static auto item_of(const F& f, std::size_t row) {
        if constexpr (QueryTerm<T>::is_filter)
            return std::tuple<>{};
        else
            return std::tuple<typename QueryTerm<T>::Item>(f.get(row));
    }

    World* world_;
    QueryState* state_;
    QueryCtx ctx_;
};

namespace detail {
// A base class, so that `state` is constructed before the Query base, whose constructor already
// fills it. A member of QueryOnce would be constructed too late.
struct QueryStateHolder {
    QueryState state;
};
}  // namespace detail

// A query that carries its own table cache, for one use (World::query).
template <class... Ts>
class QueryOnce : private detail::QueryStateHolder, public Query<Ts...> {
public:
    explicit QueryOnce(World& world) : Query<Ts...>(world, state, 0, world.change_tick()) {}
    // The Query base points at the state inside this same object, so a copy would refer to the
    // state of the object it was copied from.
    QueryOnce(const QueryOnce&) = delete;
    QueryOnce& operator=(const QueryOnce&) = delete;
};

template <class... Ts>
QueryOnce<Ts...> World::query() {
    return QueryOnce<Ts...>(*this);
}

template <class... Ts>
struct Param<Query<Ts...>> {
    using State = QueryState;
    static State init(World&, SystemMeta&) { return {}; }
    // A system runs even when its query matches nothing; Single is the parameter that skips it.
    static bool ready(State&, RunContext&) { return true; }
    static void access(SystemMeta& m) { detail::query_access<Ts...>(m); }
    static Query<Ts...> fetch(State& s, RunContext& ctx) { return Query<Ts...>(ctx.world, s, ctx.last_run, ctx.this_run); }
};

// Exactly one match, or the system does not run. `*single` is the item
// (a tuple for several items); `single->` reaches a single item's members.
template <class... Ts>
class Single {
public:
    using Item = typename Query<Ts...>::Item;
    // The item must not be empty, as the operators below do not check it; Param's ready() requires
    // exactly one match before fetch() builds this.
    explicit Single(typename Query<Ts...>::MaybeItem item) : item_(std::move(item)) {}
    decltype(auto) operator*() { return *item_; }
    // A Mut<T> item is returned by reference, and the language then applies Mut's own operator->
    // to reach the component.
    decltype(auto) operator->() {
        if constexpr (std::is_reference_v<Item>)
            return item_;
        else
            return *item_;
    }

private:
    typename Query<Ts...>::MaybeItem item_;
};

template <class... Ts>
struct Param<Single<Ts...>> {
    using State = QueryState;
    static void access(SystemMeta& m) { detail::query_access<Ts...>(m); }
    static State init(World&, SystemMeta&) { return {}; }
    static bool ready(State& s, RunContext& ctx) {
        Query<Ts...> q(ctx.world, s, ctx.last_run, ctx.this_run);
        // Looks no further than a second match, so many matches cost no full count.
        auto it = q.begin();
        if (!(it != q.end())) return false;
        ++it;
        return !(it != q.end());
    }
    static Single<Ts...> fetch(State& s, RunContext& ctx) {
        Query<Ts...> q(ctx.world, s, ctx.last_run, ctx.this_run);
        return Single<Ts...>(q.single());
    }
};

// Entities that lost T (removed or despawned) since this system last ran.
template <class T>
class RemovedComponents {
public:
    // Copies one id per log entry, so an entity that lost T twice since last_run appears twice. An
    // id may no longer exist, or its entity may have T again.
    RemovedComponents(const std::vector<std::pair<Entity, Tick>>& log, Tick last_run) {
        for (const auto& [e, tick] : log)
            if (tick > last_run) entities_.push_back(e);
    }
    auto begin() const { return entities_.begin(); }
    auto end() const { return entities_.end(); }
    std::size_t size() const { return entities_.size(); }
    bool empty() const { return entities_.empty(); }

private:
    std::vector<Entity> entities_;
};

template <class T>
struct Param<RemovedComponents<T>> {
    using State = detail::NoState;
    static State init(World& w, SystemMeta&) {
        // Registered up front so that the world knows T when fetch() asks for its log, even if no
        // entity has had it yet.
        w.register_component<T>();
        return {};
    }
    static bool ready(State&, RunContext&) { return true; }
    static RemovedComponents<T> fetch(State&, RunContext& ctx) {
        return RemovedComponents<T>(ctx.world.removed_log(detail::type_seq<T>()), ctx.last_run);
    }
};

}  // namespace engine
