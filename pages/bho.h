#pragma once
// Unit bho: the page of browser helper objects, the first tab of the main window.

#include "pages/AddonPage.h"

class QLabel;
class QMenu;

class Tfrmbho : public TAddonPage {
  Q_OBJECT
 public:
  explicit Tfrmbho(QWidget* owner);

  // The browser key of the machine's browser helper objects.
  static constexpr const char* BrowserKeyPath =
      "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

  QLabel* Label2 = nullptr;  // description label; hidden
  QMenu* PopupMenu1 = nullptr;
  QAction* BlockthisBHO1 = nullptr;  // the menu's one entry, bound to actblock

 protected:
  bool FillNode(RegRoot readRoot, const std::string& keyPath, const std::string& name,
                AddonNode& node) override;
  void vtree1MouseUp(Qt::MouseButton button, const QPoint& pos) override;
};
