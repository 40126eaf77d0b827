#include "QuickBadgePresenter.h"

#include "OutputQml.h"
#include "OutputScreens.h"

#include <QBitmap>
#include <QLoggingCategory>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(badgeLog, "vantelo.badges")

constexpr int cornerRadius = 32;

QRegion roundedRegion(const QSize &size, int radius)
{
    QBitmap bitmap(size);
    bitmap.fill(Qt::color0);
    QPainter painter(&bitmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
    painter.end();
    return QRegion(bitmap);
}

class QuickBadge : public Badge {
public:
    QuickBadge(std::shared_ptr<QQmlEngine> qml, std::unique_ptr<QQuickView> view)
        : m_qml(std::move(qml)), m_view(std::move(view))
    {
    }

    QQuickView *view() const { return m_view.get(); }

private:
    // Declared first so that it goes last: the window was made on it and may outlive the
    // presenter.
    std::shared_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace

QuickBadgePresenter::QuickBadgePresenter() = default;
QuickBadgePresenter::~QuickBadgePresenter() = default;

std::unique_ptr<Badge> QuickBadgePresenter::showBadge(const QRect &frame, const QString &title, const QString &detail)
{
    if (!m_qml)
        m_qml = OutputQml::makeEngine();

    auto view = std::make_unique<QQuickView>(m_qml.get(), nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    view->setColor(Qt::black);
    view->setSource(OutputQml::identifyBadgeUrl());
    QQuickItem *badge = view->rootObject();
    if (!badge) {
        for (const QQmlError &error : view->errors())
            qCWarning(badgeLog) << error.toString();
        return nullptr;
    }
    badge->setProperty("title", title);
    badge->setProperty("detail", detail);

    // Centred on the frame; a frame smaller than the badge (a preview window) clips it.
    const QSize wanted(int(std::ceil(badge->implicitWidth())), int(std::ceil(badge->implicitHeight())));
    const QSize size = wanted.boundedTo(frame.size()).expandedTo(QSize(1, 1));
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(frame.center());
    if (QScreen *screen = OutputScreens::screenFor(frame))
        view->setScreen(screen);
    view->setGeometry(geometry);
    view->setMask(roundedRegion(size, cornerRadius));
    view->show();
    view->raise();
    return std::make_unique<QuickBadge>(m_qml, std::move(view));
}

QQuickWindow *QuickBadgePresenter::window(const Badge &badge)
{
    const auto *quick = dynamic_cast<const QuickBadge *>(&badge);
    return quick ? quick->view() : nullptr;
}
