// Program entry. Until the main window exists, a window that says what the program is.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(
      "Ferrowick: the browser add-on manager of the Tollery suite.\n"
      "It lists and blocks what has hooked itself into Internet Explorer.");
  label.setMargin(24);
  label.setWindowTitle("Ferrowick");
  label.show();
  return app.exec();
}
