#pragma once

#include <QApplication>

namespace host {

// The program's QApplication. Every handler is already guarded where it is connected; this is the
// last net, so that no exception ever unwinds through Qt's event loop.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace host
