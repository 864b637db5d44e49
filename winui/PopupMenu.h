#pragma once
// A popup menu of entries, each with a caption and an optional glyph; an entry linked to an
// action shows the action's caption and enabled state and runs it when chosen. The menu belongs
// to a container of ours, which draws the glyphs when the menu asks for them.

#include "winui/Win32.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "winui/Action.h"
#include "winui/ImageList.h"

namespace winui {

class TContainer;
class TPopupMenu;

class TMenuItem : public TActionLink {
 public:
  ~TMenuItem() override;
  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Shows image `index` of `images` before the caption.
  void SetGlyph(const TImageList& images, int index);
  int GlyphIndex() const { return glyph_; }

  std::function<void()> OnClick;
  // Runs the entry as choosing it does: its action, or OnClick.
  void Click();

  // Called by the menu's owner window for the glyph (the entry's bitmap is drawn on request).
  void MeasureGlyph(MEASUREITEMSTRUCT& measure) const;
  void DrawGlyph(const DRAWITEMSTRUCT& draw) const;

 protected:
  void ActionChanged(const TAction& action) override;

 private:
  friend class TPopupMenu;
  TMenuItem(TPopupMenu& menu, std::string name, UINT id);
  void Refresh();
  TPopupMenu& menu_;
  std::string name_;
  UINT id_;
  std::string caption_;
  bool enabled_ = true;
  const TImageList* images_ = nullptr;
  int glyph_ = -1;
};

class TPopupMenu {
 public:
  TPopupMenu(TContainer& owner, std::string name);
  ~TPopupMenu();
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;

  const std::string& Name() const { return name_; }
  HMENU Handle() const { return menu_; }
  TMenuItem* Add(std::string name);
  // A line between the entries before it and those added after it.
  void AddSeparator();
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Item(int index) const { return items_[static_cast<std::size_t>(index)].get(); }

  // Brings the entries' actions up to date, shows the menu at `screen` (screen coordinates) and
  // runs the entry chosen, if any.
  void Popup(POINT screen);

  // How a shown menu is tracked: returns the index of the chosen entry, or -1. Tests replace it
  // (an empty function restores the system's menu).
  using Tracker = std::function<int(TPopupMenu& menu, POINT screen)>;
  static void SetTracker(Tracker tracker);

 private:
  friend class TMenuItem;
  int TrackWithSystem(POINT screen);
  TContainer& owner_;
  std::string name_;
  HMENU menu_;
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace winui
