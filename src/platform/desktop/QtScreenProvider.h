// The screens of the running Qt GUI application: the primary screen first, then the others in
// Qt's order. Additions, removals and geometry changes are reported as they happen.
#pragma once

#include "ScreenProvider.h"

class QScreen;

class QtScreenProvider : public ScreenProvider {
    Q_OBJECT

public:
    explicit QtScreenProvider(QObject *parent = nullptr);

    QList<ScreenInfo> screens() const override;
    std::optional<QRect> firstScreenFrame() const override;

    static ScreenInfo describe(const QScreen &screen);

private:
    void watch(QScreen *screen);
};
