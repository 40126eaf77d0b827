#include "WindowBadgePresenter.h"

#include "BadgeWindow.h"

namespace {

class WindowBadge : public Badge {
public:
    explicit WindowBadge(std::unique_ptr<BadgeWindow> window) : m_window(std::move(window)) {}

    BadgeWindow *window() const { return m_window.get(); }

private:
    std::unique_ptr<BadgeWindow> m_window;
};

} // namespace

std::unique_ptr<Badge> WindowBadgePresenter::showBadge(const QRect &frame, const QString &title, const QString &detail)
{
    // The badges still up on other outputs' frames; those of the same frame are this output's
    // own from an earlier call, which the new badge may cover.
    m_shown.removeIf([](const Shown &shown) { return shown.window.isNull(); });
    QList<QRect> others;
    for (const Shown &shown : std::as_const(m_shown)) {
        if (shown.frame != frame && shown.window->isVisible())
            others.append(shown.window->geometry());
    }
    auto window = std::make_unique<BadgeWindow>(title, detail);
    window->placeOn(frame, others);
    m_shown.append({frame, window.get()});
    window->show();
    window->raise();
    return std::make_unique<WindowBadge>(std::move(window));
}

BadgeWindow *WindowBadgePresenter::window(const Badge &badge)
{
    const auto *own = dynamic_cast<const WindowBadge *>(&badge);
    return own ? own->window() : nullptr;
}
