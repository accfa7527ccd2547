#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace table {

// A list of handlers for one event of a table or field. Rules attach with
// `+=`; `=` replaces every handler. A handler refuses by throwing (Abort for
// the silent kind, DbError with a message otherwise).
template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event& operator+=(Handler handler) {
        if (!handler)
            return *this;
        // A list being run stays as it is; the change goes into a copy.
        if (!m_handlers || m_handlers.use_count() > 1)
            m_handlers = m_handlers ? std::make_shared<std::vector<Handler>>(*m_handlers)
                                    : std::make_shared<std::vector<Handler>>();
        m_handlers->push_back(std::move(handler));
        return *this;
    }
    Event& operator=(Handler handler) {
        m_handlers.reset();
        return *this += std::move(handler);
    }
    void clear() { m_handlers.reset(); }
    bool empty() const { return !m_handlers || m_handlers->empty(); }

    // Handlers may attach further handlers or fire events again while
    // running; those attached run from the next firing on. Firing shares the
    // list instead of copying every handler (and what it captured).
    void operator()(Args... args) const {
        if (!m_handlers)
            return;
        const std::shared_ptr<const std::vector<Handler>> handlers = m_handlers;
        for (const auto& h : *handlers)
            h(args...);
    }

private:
    std::shared_ptr<std::vector<Handler>> m_handlers;
};

} // namespace table
