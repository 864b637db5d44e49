#pragma once
// The main window's design: its client size, the tab control that holds the pages (its tabs
// are those of Tabs.h), and Help and Close below it on the right, in keyboard order.

#include "program/Layout.h"

namespace program {

struct MainWindowDesign {
  static constexpr layout::Size ClientSize{497, 527};
  static constexpr const char* Name = "frmmain";
  static constexpr const char* TitleId = "23001";
  static constexpr layout::ControlDesign PageControl{
      "PageControl1", {6, 6, 482, 475}, layout::akAll};
  static constexpr layout::ControlDesign HelpButton{
      "btnhelp", {406, 494, 82, 24}, layout::akRight | layout::akBottom, "Help", "10004"};
  static constexpr layout::ControlDesign CloseButton{
      "btnclose", {317, 494, 82, 24}, layout::akRight | layout::akBottom, "Close", "10014"};
  // Not in the window's design: opens another Windows installation. At the
  // left of the bottom row, where the design has nothing, so every designed control keeps its
  // place; after Close in keyboard order.
  static constexpr layout::ControlDesign OpenButton{
      "btnopen", {6, 494, 82, 24}, layout::akLeft | layout::akBottom, "Open...", "23277"};
};

}  // namespace program
