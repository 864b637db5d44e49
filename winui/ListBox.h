#pragma once
// A list of text lines, one of which may be chosen (the system's list box): the arrow keys and
// the mouse choose a line and run OnChange; choosing from code does not.

#include <functional>
#include <string>
#include <vector>

#include "winui/Container.h"

namespace winui {

class TListBox : public TControl {
 public:
  TListBox(TContainer& parent, std::string name, const RECT& design, int anchors);

  void SetItems(const std::vector<std::string>& lines);
  int Count() const;
  std::string Item(int index) const;
  // The chosen line, or -1.
  int ItemIndex() const;
  void SetItemIndex(int index);
  std::function<void()> OnChange;

 protected:
  bool HandleCommand(WORD code) override;
};

}  // namespace winui
