#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace table {

// A list of handlers for one event of a table or field. Rules attach with
// `+=`; `=` replaces every handler. A handler refuses by throwing (Abort for
// the silent kind, DbError with a message otherwise).
//
// Handlers may attach further handlers, replace them or fire events again
// while running; those attached run from the next firing on. Firing shares
// the list instead of copying every handler (and what it captured); a change
// while the list is shared goes into a copy. The list is counted without
// atomic operations: an event, like the table or field it belongs to, is
// used by one thread at a time, and it fires for every field of every record
// a data run writes.
template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event& other) : m_list(other.m_list) { hold(m_list); }
    Event(Event&& other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}
    Event& operator=(const Event& other) {
        List* list = other.m_list;
        hold(list);
        release(m_list);
        m_list = list;
        return *this;
    }
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            release(m_list);
            m_list = std::exchange(other.m_list, nullptr);
        }
        return *this;
    }
    ~Event() { release(m_list); }

    Event& operator+=(Handler handler) { return add(std::move(handler), false); }
    // A handler that does nothing while a record is being initialised (see
    // Table::recordInitialising): firing with `initialising` leaves it out,
    // and a list of such handlers only need not be fired then at all.
    Event& addQuietWhileInitialising(Handler handler) { return add(std::move(handler), true); }
    bool quietWhileInitialising() const {
        return !m_list || m_list->quiet == m_list->entries.size();
    }
    bool hasQuietWhileInitialising() const { return m_list && m_list->quiet > 0; }
    Event& operator=(Handler handler) {
        clear();
        return *this += std::move(handler);
    }
    void clear() { release(std::exchange(m_list, nullptr)); }
    bool empty() const { return !m_list || m_list->entries.empty(); }

    void operator()(Args... args) const { fire(false, args...); }
    // Fires the handlers, leaving out the quiet ones while initialising.
    void fire(bool initialising, Args... args) const {
        List* list = m_list;
        if (!list)
            return;
        // Held while it runs: a handler may replace or clear this event, or
        // destroy the object it belongs to.
        hold(list);
        const Holding holding{list};
        for (const Entry& e : list->entries)
            if (!initialising || !e.quiet)
                e.handler(args...);
    }

private:
    struct Entry {
        Handler handler;
        bool quiet; // left out while initialising
    };
    struct List {
        std::vector<Entry> entries;
        size_t quiet = 0; // how many entries are quiet, so asking needs no count
        int holders = 1;
    };
    Event& add(Handler handler, bool quiet) {
        if (!handler)
            return *this;
        if (!m_list) {
            m_list = new List;
        } else if (m_list->holders > 1) {
            // A list being run (or shared with a copy) stays as it is.
            List* copy = new List{m_list->entries, m_list->quiet};
            release(m_list);
            m_list = copy;
        }
        m_list->entries.push_back({std::move(handler), quiet});
        if (quiet)
            ++m_list->quiet;
        return *this;
    }
    struct Holding {
        List* list;
        ~Holding() { release(list); }
    };
    static void hold(List* list) {
        if (list)
            ++list->holders;
    }
    static void release(List* list) {
        if (list && --list->holders == 0)
            delete list;
    }

    List* m_list = nullptr;
};

} // namespace table
