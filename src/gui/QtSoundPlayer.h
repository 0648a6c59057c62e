#pragma once

#include <QObject>
#include <map>
#include <memory>

#include "app/SoundPlayer.h"

class QSoundEffect;

// The window's sounds: the WAV resources built into the program, played with Qt Multimedia
// without waiting for their end. Main thread only. A machine without an audio output plays
// nothing, and says so once in the log at a debug level.
class CQtSoundPlayer : public QObject, public ISoundPlayer {
 public:
  CQtSoundPlayer();
  ~CQtSoundPlayer() override;
  void Play(int resource) override;

  // The resource path of a sound ("qrc:/sounds/133.wav"), whether or not it exists.
  static QString ResourceOf(int resource);
  static bool Exists(int resource);

 private:
  bool m_output = false;
  std::map<int, std::unique_ptr<QSoundEffect>> m_effects;
};
