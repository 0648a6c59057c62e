#pragma once

// The program's sound resources, by the number the window plays them with.
inline constexpr int kSoundDirectLost = 129;
inline constexpr int kSoundConnected = 132;
inline constexpr int kSoundDetection = 133;
inline constexpr int kSoundAlert = 134;
inline constexpr int kSoundExit = 135;
inline constexpr int kSoundBalloon = 140;
inline constexpr int kSoundBoxLost = 163;
inline constexpr int kSoundBoxConnected = 165;
