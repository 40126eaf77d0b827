// Badges that only record where they were put and whether they are still up.
#pragma once

#include "BadgePresenter.h"

#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <memory>

class FakeBadgePresenter : public BadgePresenter {
public:
    struct Shown {
        QRect frame;
        QString title;
        QString detail;
        bool up = true;
    };

    std::unique_ptr<Badge> showBadge(const QRect &frame, const QString &title, const QString &detail) override
    {
        shown->append({frame, title, detail});
        return std::make_unique<FakeBadge>(shown, shown->size() - 1);
    }

    int upCount() const
    {
        return int(std::count_if(shown->begin(), shown->end(), [](const Shown &badge) { return badge.up; }));
    }

    // Shared with the badges, which may outlive the presenter.
    const std::shared_ptr<QList<Shown>> shown = std::make_shared<QList<Shown>>();

private:
    class FakeBadge : public Badge {
    public:
        FakeBadge(std::shared_ptr<QList<Shown>> log, qsizetype at) : m_log(std::move(log)), m_at(at) {}
        ~FakeBadge() override { (*m_log)[m_at].up = false; }

    private:
        std::shared_ptr<QList<Shown>> m_log;
        qsizetype m_at;
    };
};
