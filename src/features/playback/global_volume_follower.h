// How a player service follows the "preview.global_volume" setting: told each new value once
// the settings have one (not the first one known, nor a reload that changed nothing; while they
// reload or failed, the last known value stands).
#pragma once

#include <QObject>
#include <functional>

class PreviewSettings;

void followGlobalVolume(QObject *context, PreviewSettings *settings, std::function<void(double volume)> changed);
