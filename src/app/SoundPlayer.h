#pragma once

// Plays the program's sound resources; the window plays them, the headless mode plays none.
class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  virtual void Play(int resource) = 0;
};

class CSilentSoundPlayer : public ISoundPlayer {
 public:
  void Play(int /*resource*/) override {}
};
