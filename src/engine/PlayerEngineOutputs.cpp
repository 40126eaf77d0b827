// The engine's output targets, the window layout, going live and releasing, reacting to
// changes of the connected screens, and the monitor badges.
#include "PlayerEngine.h"

QList<std::pair<ScreenInfo, ScreenKey>> PlayerEngine::outputScreens() const
{
    return {};
}

void PlayerEngine::refreshTargets()
{
}

void PlayerEngine::layoutOutputs()
{
}

void PlayerEngine::screensChanged()
{
}

bool PlayerEngine::usesMainScreen() const
{
    return false;
}

QString PlayerEngine::screenSummary() const
{
    return {};
}

void PlayerEngine::identifyScreens()
{
}

void PlayerEngine::applyLive()
{
}

void PlayerEngine::refocusControl()
{
}
