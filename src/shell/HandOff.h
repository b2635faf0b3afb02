#pragma once

// The numbers windows leave each other in the program-wide hand-off values. They keep the numbers
// the shop's windows have always used, so a stored or logged value still reads the same.
namespace qinghe {

// One number a window leaves for the next (Program::handOffNumber). Other windows leave grid rows
// and job numbers in it as well.
namespace HandOffNumber {
inline constexpr int None = 0;         // set when the main window is prepared
inline constexpr int ExitReturn = 2;   // the exit window's "返回": the main window stays
inline constexpr int ExitNoBackup = 3; // the exit window's "不备份退出"
inline constexpr int LogOff = 11;      // a log-off is closing the main window
// The category the basic information window starts on.
inline constexpr int BrandsCategory = 1;
inline constexpr int FaultsCategory = 5;
inline constexpr int CausesCategory = 6;
} // namespace HandOffNumber

} // namespace qinghe
