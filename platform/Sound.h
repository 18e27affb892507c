#pragma once
#include <QString>

// Plays a sound file when a player is available; otherwise, or when the file is missing,
// nothing happens.
namespace Sound {
void play(const QString& file);
}
