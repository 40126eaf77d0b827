// The engine's light cues: recording from the light keys, firing lights, editing cues with
// undo, the ready-made button sets, and firing the cues that fall due while a show plays.
#include "PlayerEngine.h"

void PlayerEngine::lightKey(int button)
{
    Q_UNUSED(button);
}

void PlayerEngine::addCueAtPlayhead(int button)
{
    Q_UNUSED(button);
}

void PlayerEngine::fireLight(int button)
{
    Q_UNUSED(button);
}

void PlayerEngine::nudgeCue(const QUuid &id, double delta)
{
    Q_UNUSED(id);
    Q_UNUSED(delta);
}

void PlayerEngine::moveCue(const QUuid &id, double time)
{
    Q_UNUSED(id);
    Q_UNUSED(time);
}

void PlayerEngine::setCueButton(const QUuid &id, int button)
{
    Q_UNUSED(id);
    Q_UNUSED(button);
}

void PlayerEngine::deleteCue(const QUuid &id)
{
    Q_UNUSED(id);
}

void PlayerEngine::clearCues()
{
}

void PlayerEngine::undoCues()
{
}

void PlayerEngine::redoCues()
{
}

void PlayerEngine::applyLightPreset(LightPreset preset)
{
    Q_UNUSED(preset);
}

QString PlayerEngine::lightPresetTitle(LightPreset preset)
{
    Q_UNUSED(preset);
    return {};
}

void PlayerEngine::recordUndo()
{
}

void PlayerEngine::resetUndo()
{
}

void PlayerEngine::scheduleCues()
{
}

void PlayerEngine::fireDueCues()
{
}
