#pragma once
// Unit main: the main window with its seven tabs, Help and Close.

#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;
class QTabWidget;

// Creates the page of one tab, owned by `owner`; empty when the tab has no page.
using TPageFactory = std::function<QWidget*(QWidget* owner)>;

// The page table: index i creates the page of tab i.
std::vector<TPageFactory> DefaultPageTable();

class Tfrmmain : public QWidget {
  Q_OBJECT
 public:
  explicit Tfrmmain(std::vector<TPageFactory> pageTable = DefaultPageTable(),
                    QWidget* parent = nullptr);

  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet4 = nullptr;
  QWidget* TabSheet5 = nullptr;
  QWidget* TabSheet6 = nullptr;
  QWidget* TabSheet7 = nullptr;
  QPushButton* btnhelp = nullptr;
  QPushButton* btnclose = nullptr;

  void FormCreate();
  void PageControl1Change(QObject* sender);
  void btnhelpClick();
  void btncloseClick();

  // The client size the window is designed for.
  static constexpr int DesignWidth = 497;
  static constexpr int DesignHeight = 527;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeControls();
  std::vector<TPageFactory> pageTable_;
};
