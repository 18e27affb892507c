#pragma once

class IniFile;

// Settings of the workstation's Config.ini ([SysSet]) that several windows read, each read once
// here with its default and its bounds, so every reader sees the same value.
namespace LocalSettings {
constexpr int kDefaultNoteDays = 7;
constexpr int kDefaultAnomalyPercent = 30;

// "到期提醒--提前天数" (NoteDays): 0 or more, 7 when not set.
int noteDays(const IniFile& ini);
// "油耗异常--偏离阈值" (AnomalyPercent): 1 to 1000 %; anything that is no number leaves 30.
int anomalyPercent(const IniFile& ini);
}  // namespace LocalSettings
