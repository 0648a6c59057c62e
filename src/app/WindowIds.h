/*
 * Plain int constants shared by every file that posts or handles window messages, starts timers,
 * dispatches commands or picks images; the message ids are offsets from kWmUser.
 */
#pragma once

// Numbers of the window messages, timers and commands, as the rest of the system knows them.

inline constexpr int kWmUser = 0x400;
// The trailing numbers give each sum; 1026 is the message whose event carries a received text
// line.
inline constexpr int kMsgDirectText = kWmUser + 2;       // 1026
inline constexpr int kMsgDirectStatus = kWmUser + 3;     // 1027
// Shares the name but not the number of kCmdBoxState (1253).
inline constexpr int kMsgBoxState = kWmUser + 4;         // 1028
inline constexpr int kMsgFtpStatus = kWmUser + 10;       // 1034
inline constexpr int kMsgPaneRightClick = kWmUser + 20;  // 1044

// All timer and command ids below are distinct from one another.
inline constexpr int kTimerDaysToAdd = 33861;
inline constexpr int kTimerBackgroundExport = 34966;
inline constexpr int kTimerShowConfiguration = 22662;
inline constexpr int kTimerPing = 34137;
inline constexpr int kTimerOpeningQueries = 34146;
inline constexpr int kTimerVersionCheck = 8583;
inline constexpr int kTimerCounterRefresh = 17732;

inline constexpr int kCmdConnectBoxes = 1001;
inline constexpr int kCmdDirectToggle = 1003;
inline constexpr int kCmdConfiguration = 1005;
inline constexpr int kCmdExportAll = 1007;
inline constexpr int kCmdForgetAll = 1008;
inline constexpr int kCmdClearLog = 1009;
inline constexpr int kCmdClearDetections = 1011;
inline constexpr int kCmdClearSummary = 1012;
inline constexpr int kCmdImport = 1017;
inline constexpr int kCmdInsertDetection = 1018;
inline constexpr int kCmdLogDetections = 1037;
inline constexpr int kCmdLogLevel = 1042;
inline constexpr int kCmdConnectToggle = 1113;
inline constexpr int kCmdBoxMenuConnect = 1125;
inline constexpr int kCmdBoxMenuDisconnect = 1126;
inline constexpr int kCmdScrollDetections = 1248;
inline constexpr int kCmdBoxState = 1253;
// The two export dialogs have no number of their own: ours, out of the range above.
inline constexpr int kCmdExportLines = 90001;
// Far above 1253, the highest command id here, so they clash with none.
inline constexpr int kCmdExportDetections = 90002;

// Box state images.
inline constexpr int kImageBoxConnected = 159;
inline constexpr int kImageBoxReconnecting = 160;
inline constexpr int kImageBoxUndefined = 161;
inline constexpr int kImageBoxNotConnected = 162;

// Direct-connection toggle images.
inline constexpr int kImageDirectOn = 134;
inline constexpr int kImageDirectOff = 135;
inline constexpr int kImageDirectAttempt = 145;
