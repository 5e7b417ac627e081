#pragma once

// The frame `Main`: the MDI parent of the movie window and owner of the only menu bar. Its load
// handler is the start-up sequence.

#include "host/form.h"

#include <QString>

namespace app {

class Main : public host::Form {
    Q_OBJECT
  public:
    static inline const QString kClassName = QStringLiteral("Main");
    Main();

    QString SWFFile;      // the movie named on the command line
    int MovieZoom = 100;  // the zoom level of the View commands; starts at 100

  protected:
    void design() override;
    void Form_Load() override;  // start-up, in startup.cpp

  private:
    void connectHandlers();
};

// The frame's menu bar in display order.
const std::vector<host::MenuDesign>& mainMenuDesign();

}  // namespace app
