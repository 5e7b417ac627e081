#pragma once

// The support box `frmSupport`: names the hosted movie player, its engine's licence and two web
// addresses. Its only action is closing.

#include "host/form.h"

#include <QString>

namespace dialogs {

class frmSupport : public host::Form {
    Q_OBJECT
  public:
    static inline const QString kClassName = QStringLiteral("frmSupport");
    frmSupport();

  protected:
    void design() override;

  private:
    void cmdOk_Click();
};

}  // namespace dialogs
